// String ids of the restore utility's resource module.
#pragma once

#define IDS_X_MAIN_FILE_DAMAGED 128    // "Failed to restore main backup file, ..."
#define IDS_X_OPEN_BACKUP_FAILED 129   // caption "Open Backup File failed"
#define IDS_X_INCORRECT_PASSWORD 220
#define IDS_X_INSERT_DISK_MEMBER 359
#define IDS_X_TRAILER_KEY_UNUSABLE 4200  // the archive is protected but the key setting is unusable
#define IDS_X_RESTORING_FAVORITES 174
#define IDS_X_PREPARING_FAVORITES 237
#define IDS_X_FINISHED_OK 239
#define IDS_X_FINISHED_ERRORS 240
#define IDS_X_INSERT_DISK_FILE 360
#define IDS_X_FILE_FAILED 374        // a file could not be restored
#define IDS_X_VOLUME_CANCELLED 381   // a volume request was cancelled
#define IDS_X_INSERT_LAST_DISK 498
#define IDS_X_REPORT_BACKUP_FILE 553 // label of the backup path in the report
#define IDS_X_ENTRY_REFUSED 4201     // a stored name would leave its restore folder
#define IDS_X_RESTORING_FOLDERS 158
#define IDS_X_KEEPING_OLD_FILES 241
#define IDS_X_RENAMED_FILE 554
#define IDS_X_ACTION_FAILED 4202     // an after-restore action failed
#define IDS_X_RUN_STOPPED 4203       // last report line of a run that was stopped
#define IDS_X_RESTORING_WAB 157
#define IDS_X_RESTORING_FONTS 173
#define IDS_X_PREPARING_WAB 235
#define IDS_X_PREPARING_FONTS 236
#define IDS_X_PREPARING_DESKTOP 290
#define IDS_X_RESTORING_DESKTOP 292
#define IDS_X_PREPARING_IE 450
#define IDS_X_RESTORING_IE 451
#define IDS_X_ITEM_OUTLOOK 103
#define IDS_X_ITEM_OE 113
#define IDS_X_ITEM_FAVORITES 121
#define IDS_X_ITEM_WAB 123
#define IDS_X_ITEM_PROGRAMS 124
#define IDS_X_ITEM_FONTS 170
#define IDS_X_ITEM_EUDORA 264
#define IDS_X_ITEM_DESKTOP 265
#define IDS_X_ITEM_FOLDERS 318
#define IDS_X_ITEM_REGISTRY 397
#define IDS_X_ITEM_IE 413
#define IDS_X_ITEM_WINSETTINGS 414
#define IDS_X_ITEM_MSN 454
#define IDS_X_OE_RUNNING 216
#define IDS_X_EXIT_OUTLOOK 218
#define IDS_X_OE_STILL_OPEN 326
#define IDS_X_OUTLOOK_STILL_OPEN 328
#define IDS_X_INSERT_DISK_NUMBER 263
#define IDS_X_INSERT_CD_FILE 321
#define IDS_X_WS_WALLPAPERS 436
#define IDS_X_WS_APPEARANCE 437
#define IDS_X_WS_INTERNATIONAL 438
#define IDS_X_WS_KEYBOARD 439
#define IDS_X_WS_MOUSE 440
#define IDS_X_WS_CURSORS 441
#define IDS_X_WS_DIALUP 442
#define IDS_X_WS_POWER 443
#define IDS_X_WS_CONSOLE 444
#define IDS_X_WS_MULTIMEDIA 445
#define IDS_X_WS_ADVANCED 446
#define IDS_X_RESTORING_REGISTRY 449
#define IDS_X_PREPARING_REGISTRY 448
#define IDS_X_RESTORING_WINSETTINGS 452
#define IDS_X_PREPARING_WINSETTINGS 453

// My Programs and the opening box.
#define IDD_X_OPENING_BACKUP 374       // "Opening Backup File...Please Wait", modeless
#define IDC_X_OPENING_TEXT 4330
#define IDS_X_RESTORING_APPS 294
#define IDS_X_PREPARING_APPS 295
#define IDS_X_RESTORING_APP 296
#define IDS_X_CREATING_SHORTCUTS 297
#define IDS_X_OPENING_BACKUP 4331
#define IDS_X_PROGRAM_NOT_PREPARED 4332  // a checked program's items could not be read
#define IDS_X_SHORTCUT_FAILED 4333
#define IDS_X_INI_FAILED 4334
// Mail programs: Outlook, Outlook Express identities, Eudora, MSN.
#define IDS_X_RESTORING_OUTLOOK 156
#define IDS_X_DEFAULT_IDENTITY 177
#define IDS_X_PREPARING_OUTLOOK 233
#define IDS_X_PREPARING_OE 234
#define IDS_X_RESTORING_IDENTITY 238
#define IDS_X_PREPARING_EUDORA 288
#define IDS_X_RESTORING_EUDORA 289
#define IDS_X_MSN_MAIL 457
#define IDS_X_MSN_ADDRESS_BOOK 458
#define IDS_X_MSN_SETTINGS 459
#define IDS_X_MSN_ACCOUNTS 460
#define IDS_X_RESTORING_MSN 465
#define IDS_X_PREPARING_MSN 466
#define IDS_X_OE_LABEL_ID 32903      // the archived identity's id in the report
#define IDS_X_OE_LABEL_KEY 32904     // its key
#define IDS_X_OE_LABEL_TARGET 32905  // the identity it goes into
