// String ids of the restore utility's resource module.
#pragma once

#define IDS_X_MAIN_FILE_DAMAGED 128    // "Failed to restore main backup file, ..."
#define IDS_X_OPEN_BACKUP_FAILED 129   // caption "Open Backup File failed"
#define IDS_X_INCORRECT_PASSWORD 220
#define IDS_X_INSERT_DISK_MEMBER 359
#define IDS_X_TRAILER_KEY_UNUSABLE 4200  // the archive is protected but the key setting is unusable
