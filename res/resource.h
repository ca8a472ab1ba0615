// Resource ids shared by the code and the resource scripts.
#pragma once

// Version block text.
#define QX_VERSION_TEXT "1.0.0.0"
#define QX_VERSION_BINARY 1, 0, 0, 0

// Run-script and switch errors (exception codes 200 to 227).
#define IDS_KRS_NO_SCRIPT         864
#define IDS_KRS_NO_BACKUP_TAG     865
#define IDS_KRS_NO_MAIN_TAG       866
#define IDS_KRS_NO_JOB_NAME       867
#define IDS_KRS_NO_JOB_TYPE       868
#define IDS_KRS_BAD_INTEGER       869
#define IDS_KRS_BAD_BOOLEAN       870
#define IDS_KRS_NO_MEDIA_TAG      871
#define IDS_KRS_NO_LOCALLAN_TAG   872
#define IDS_KRS_NO_REMOVABLE_TAG  873
#define IDS_KRS_NO_FTP_TAG        874
#define IDS_KRS_NO_DVDCD_TAG      875
#define IDS_KRS_NO_TAPE_TAG       876
#define IDS_KRS_BAD_MEDIA_TYPE    877
#define IDS_KRS_NO_DATA_TAG       879
#define IDS_KRS_NO_MYFOLDERS_TAG  880
#define IDS_KRS_NO_MYPROFILE_TAG  881
#define IDS_KRS_JOB_NOT_LOADED    882
#define IDS_KRS_BAD_COMMAND_LINE  883
#define IDS_KRS_NO_OE_TAG         884
#define IDS_KRS_NO_PLAYLIST_TAG   885
#define IDS_KRS_NO_REGISTRY_TAG   886
#define IDS_KRS_NO_OUTLOOK_TAG    887
#define IDS_KRS_NO_MSN_TAG        888
#define IDS_KRS_NO_EUDORA_TAG     889
#define IDS_KRS_NO_SETTINGS_TAG   890
#define IDS_KRS_BAD_PASSWORD      891
#define IDS_KRS_NO_MYPROGRAMS_TAG 892

// The restore stub appended to by the self-extractor packager (type "SFX_EXE").
#define IDR_SFX_EXE 2269

// Job record: names, display texts of its settings.
#define IDS_NEW_BACKUP_JOB        4
#define IDS_BACKUP_CREATED_ON     5
#define IDS_MY_BACKUPS            13
#define IDS_MEDIA_LOCALLAN        26
#define IDS_MEDIA_REMOVABLE       27
#define IDS_MEDIA_FTP             28
#define IDS_MEDIA_DVDCD           29
#define IDS_MEDIA_TAPE            30
#define IDS_MY_RESTORE            102
#define IDS_APPLY_TO_ALL_FOLDERS  251
#define IDS_BACKUP_NORMAL         276
#define IDS_BACKUP_INCREMENTAL    277
#define IDS_BACKUP_MIRROR         278
#define IDS_BACKUP_UNAVAILABLE    279
#define IDS_WITHOUT_COMPRESSION   296
#define IDS_WITH_COMPRESSION      297
#define IDS_NO_SECURITY           298
#define IDS_ZIP_PASSWORD          299
#define IDS_AES_ENCRYPTION        300
#define IDS_AES_128_ENCRYPTION    653
#define IDS_AES_192_ENCRYPTION    654
#define IDS_AES_256_ENCRYPTION    655
