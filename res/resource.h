// Resource ids shared by the code and the resource scripts.
#pragma once

// Version block text.
#define QX_VERSION_TEXT "1.0.0.0"
#define QX_VERSION_BINARY 1, 0, 0, 0

// Run-script and switch errors (exception codes 200 to 227).
#define IDS_KRS_NO_SCRIPT         864
// Strings are stored in bundles of 16 consecutive ids, so 864 to 879 share one bundle. The
// resource compiler rejects a second string with a number already used in the same language, which
// makes all IDS_ names one number space, whatever group they stand in.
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
// 878 is skipped, so the 28 codes 200 to 227 have 28 strings but no common offset: 200 + 664 is
// 864, while 227 + 664 is 891, one short of the last id. A code cannot be turned into its text by
// one addition.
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
// Strings, controls, dialogs and bitmaps are looked up separately, so equal numbers of different
// kinds do not clash: string 5 here and control 5, IDC_MANAGE_VIEW_LOG, exist side by side.
#define IDS_BACKUP_CREATED_ON     5
#define IDS_MY_BACKUPS            13
// The five names have the order of IDC_MEDIA_LOCALLAN to IDC_MEDIA_TAPE, 1990 apart: 2018 - 1990
// is 28, the FTP text. IDC_MEDIA_SFX does not fit the rule, since 2287 - 1990 is 297,
// IDS_WITH_COMPRESSION.
#define IDS_MEDIA_LOCALLAN        26
#define IDS_MEDIA_REMOVABLE       27
#define IDS_MEDIA_FTP             28
#define IDS_MEDIA_DVDCD           29
#define IDS_MEDIA_TAPE            30
#define IDS_MY_RESTORE            102
#define IDS_APPLY_TO_ALL_FOLDERS  251
// Normal, incremental and mirror match IDC_SETTINGS_NORMAL to IDC_SETTINGS_MIRROR, 1740 apart:
// 2017 - 1740 is 277. The next number is taken by the unavailable text, so a fourth type cannot
// simply continue the run.
#define IDS_BACKUP_NORMAL         276
#define IDS_BACKUP_INCREMENTAL    277
#define IDS_BACKUP_MIRROR         278
#define IDS_BACKUP_UNAVAILABLE    279
#define IDS_WITHOUT_COMPRESSION   296
#define IDS_WITH_COMPRESSION      297
#define IDS_NO_SECURITY           298
#define IDS_ZIP_PASSWORD          299
#define IDS_AES_ENCRYPTION        300
// The key lengths rise by 64 bits per id: 192 bits is 653 + (192 - 128) / 64 = 654. The general
// text IDS_AES_ENCRYPTION at 300 is not part of this run.
#define IDS_AES_128_ENCRYPTION    653
#define IDS_AES_192_ENCRYPTION    654
#define IDS_AES_256_ENCRYPTION    655

// Job manager messages and job list texts.
#define IDS_INVALID_NAME          14
#define IDS_INVALID_PATH          15
#define IDS_JOB_CREATED_ON        77
#define IDS_JOB_LAST_BACKUP       78
#define IDS_INVALID_PASSWORD      83
#define IDS_PASSWORD_MISMATCH     84
#define IDS_PASSWORD_TOO_SHORT    85
#define IDS_JOB_AVAILABLE         109
#define IDS_JOB_NOT_AVAILABLE     110
#define IDS_FTP_NO_HOST           289
#define IDS_DISC_VOLUME_LABEL     392
#define IDS_DVD_BAD_FIXED_SIZE    397
#define IDS_JOB_NAME_TOO_LONG     418
#define IDS_JOB_NAME_EXISTS       860
#define IDS_JOB_RENAME_FAILED     861
#define IDS_JOB_NAME_INVALID      955

// Backup wizard pages whose controls the job manager reads and writes.
#define IDD_PROJECT_SETTINGS      2002
#define IDD_PROJECT_CREATEJOB     2007
#define IDD_PROJECT_EDITJOB       2009
#define IDD_BTYPE_LOCALLAN        2015
#define IDD_BTYPE_REMOVABLE       2016
// A template id needs to differ only from other templates. 2017 is this page and also the control
// IDC_MEDIA_REMOVABLE, so a page cannot be inferred from a control number or the other way round.
#define IDD_BTYPE_DVDCD           2017
#define IDD_BTYPE_FTP             2021
#define IDD_BACKUP_SETTINGS       2033
#define IDD_MEDIA_TYPE            2174
#define IDD_PROJECT_SETTINGS_EDIT 2243

// A control id identifies a control only within its own dialog, and numbers come back from page to
// page: 2016 is IDC_MEDIA_LOCALLAN, IDC_DVD_SPACE_DISC and IDC_SETTINGS_NORMAL. A lookup through
// the wrong page's window can therefore return another control instead of failing.
#define IDC_PAGE_HOST             2004
#define IDC_JOB_NAME              1000
#define IDC_JOB_DESCRIPTION       1002
#define IDC_JOB_SHORTCUT          2240
#define IDC_JOB_LIST              2091
#define IDC_MEDIA_LOCALLAN        2016
#define IDC_MEDIA_REMOVABLE       2017
#define IDC_MEDIA_FTP             2018
#define IDC_MEDIA_DVDCD           2019
#define IDC_MEDIA_TAPE            2020
// Outside the run 2016 to 2020 above, so a range call from IDC_MEDIA_LOCALLAN to IDC_MEDIA_TAPE
// leaves this control out and it has to be named separately.
#define IDC_MEDIA_SFX             2287
#define IDC_LOCAL_FOLDER          2043
#define IDC_REMOVABLE_DRIVE       2196
#define IDC_REMOVABLE_ERASE       2197
#define IDC_FTP_HOST              2026
#define IDC_FTP_PORT              2027
#define IDC_FTP_USER              2028
#define IDC_FTP_PASSWORD          2029
#define IDC_FTP_FOLDER            2030
#define IDC_DVD_UNIT              2023
#define IDC_DVD_SIZE              2025
#define IDC_DVD_SPACE_DISC        2016
#define IDC_DVD_SPACE_FIXED       2017
#define IDC_DVD_ERASE             2197
#define IDC_DVD_PACKET            2219
// Three groups of choices have adjacent ids: type 2016 to 2018, compression 2019 and 2020,
// security 2036 to 2038. A call that takes a first and a last id, such as CheckRadioButton, must
// stay within one group; 2016 to 2020 would clear the compression choice along with the type.
#define IDC_SETTINGS_NORMAL       2016
#define IDC_SETTINGS_INCREMENTAL  2017
#define IDC_SETTINGS_MIRROR       2018
#define IDC_SETTINGS_NO_COMPRESS  2019
#define IDC_SETTINGS_COMPRESS     2020
#define IDC_SETTINGS_LEVEL        2092
#define IDC_SETTINGS_NO_SECURITY  2036
#define IDC_SETTINGS_ZIP_PASSWORD 2037
#define IDC_SETTINGS_AES          2038
#define IDC_SETTINGS_NEW_ARCHIVE  2108
#define IDC_SETTINGS_PASSWORD     2109
#define IDC_SETTINGS_CONFIRM      2110
#define IDC_SETTINGS_REPORT_ALWAYS 2188
#define IDC_SETTINGS_REPORT_ERRORS 2189
#define IDC_SETTINGS_MAIL_REPORT  2190

// Archive password prompts of the restore side.
#define IDS_INCORRECT_PASSWORD    86
#define IDS_MAX_PASSWORD_ATTEMPTS 929

// Engine error texts: string 539 + the engine's result code.
#define IDS_ENGINE_ERROR_BASE     539

// Backup report header: labels and values of the job's details.
#define IDS_LOG_JOB_NAME          36
#define IDS_ENABLED               410
#define IDS_DISABLED              411
#define IDS_LOG_JOB_CREATED       422
#define IDS_LOG_JOB_MODIFIED      423
#define IDS_LOG_JOB_DESCRIPTION   424
#define IDS_LOG_JOB_OUTPUT        425
#define IDS_LOG_BACKUP_TYPE       426
#define IDS_LOG_COMPRESSION_TYPE  427
#define IDS_LOG_MEDIA_TYPE        428
#define IDS_LOG_SECURITY_TYPE     429
#define IDS_LOG_ROLLBACK          430
// 430 is followed by 434 because IDS_READING_FONTS, IDS_SELECTED_ITEMS and IDS_SELECTED_ITEMS_SIZE
// hold 431 to 433. A gap inside a group is not a free number; check the whole header before taking
// one.
#define IDS_LOG_MEDIA_FREE        434

// Check-box images of the trees and lists (six 16-pixel images, magenta mask)
// and the text of a tree item whose children are being filled.
#define IDB_CHECKSTATES  2032
#define IDS_TREE_LOADING 646

// Shell tree: its context menu (first sub-menu) and commands, and the status
// text shown while a saved selection is applied.
#define IDR_SHELLTREE_MENU        2151
// 32803 to 32805 are also ID_FOLDERS_OPEN, ID_FOLDERS_EXPLORE and ID_FOLDERS_PROPERTIES. The same
// command number can come from either menu, and the window that receives it decides which handler
// runs.
#define ID_SHELLTREE_OPEN         32803
#define ID_SHELLTREE_EXPLORE      32804
#define ID_SHELLTREE_PROPERTIES   32805
// The number before this one, 32806, belongs to ID_FOLDERS_EXCLUDE_EMPTY, so a command added to
// this menu must not take it for a free one.
#define ID_SHELLTREE_ADDRULE      32807
#define ID_SHELLTREE_IMPORT       32810
#define ID_SHELLTREE_EXPORT       32811
#define IDS_POPULATING            647

// Collection totals in the run report.
#define IDS_SELECTED_ITEMS        432
#define IDS_SELECTED_ITEMS_SIZE   433

// Restore destination error: a missing drive or share of a restored file.
#define IDD_RESTORE_DESTINATION_ERROR 2072
#define IDC_NEW_LOCATION          1001
#define IDC_SELECT_NEW_LOCATION   2113
#define IDC_ORIGINAL_PATH         2126
#define IDC_ORIGINAL_DRIVE        2127

// Columns of the hidden program list.
#define IDS_PROGRAM_NAME          453
// The four headings are consecutive, so 453 plus a zero-based position gives one: 453 + 2 is 455,
// the sub-category. 457 is IDS_SHORTCUT_CREATED, so a fifth heading would break the run.
#define IDS_PROGRAM_CATEGORY      454
#define IDS_PROGRAM_SUBCATEGORY   455
#define IDS_PROGRAM_VERSION       456

// Registry handler: the tree text of a whole-registry export and its status.
#define IDS_REGISTRY_ENTIRE       156
#define IDS_REGISTRY_EXPORTING    157

// Insert-disk, locate-file, operation-progress and please-wait dialogs.
#define IDD_LOCATE_FILE            2077
#define IDD_PLEASE_WAIT            2138
#define IDD_OPERATION_PROGRESS     2159
#define IDD_INSERT_DISK            2160
#define IDI_INSERT_DISK            2018
#define IDI_INSERT_DISC            2019
#define IDI_INSERT_TAPE            2252
#define IDC_LOCATE_TREE_FRAME      2032
#define IDC_INSERT_BROWSE          2044
#define IDC_OPERATION_PROGRESS     2059
#define IDC_OPERATION_STATUS       2066
#define IDC_LOCATE_SEARCH_NAME     2093
// 2170 has two names, this one and IDC_PLEASE_WAIT_TEXT. One switch cannot hold a case for each,
// since equal case values do not compile.
#define IDC_STATUS_LABEL           2170
#define IDC_PLEASE_WAIT_TEXT       2170
#define IDC_OPERATION_ABORT        2194
#define IDC_INSERT_TEXT            2198
#define IDC_INSERT_ICON            2199
// Above 32767, so keep this id in an unsigned 16-bit or a wider type: as a signed short, 33332
// turns into -32204. WM_COMMAND carries a control id in 16 bits, which puts the upper bound at
// 65535.
#define IDC_LOCATE_TREE            33332
#define IDS_LOCATE_NOT_FOUND       105
#define IDS_LOADING_BACKUP         198
#define IDS_CANT_LOCATE_MEDIUM     218
#define IDS_SENDING_MAIL           267
#define IDS_MAIL_SENT              260
#define IDS_NO_VERIFICATION        645
// Disk and tape wordings have no common distance: the captions are 285 and 686 (401 apart), the
// number texts 287 and 689 (402), the labeled texts 464 and 687 (223). Choose each text by name
// when the medium changes.
#define IDS_INSERT_DISK_CAPTION    285
#define IDS_INSERT_DISK_WITH_FILE  286
#define IDS_INSERT_DISK_NUMBER     287
#define IDS_ANALYZING_DRIVES       307
#define IDS_INSERT_DISC_CAPTION    406
#define IDS_INSERT_DISK_LABELED    464
#define IDS_LABEL_A_DISK           465
// The run 636 to 641 lacks 639, which is IDS_OFM_NOT_RUNNING, listed with the main window's
// strings further down.
#define IDS_OFM_GETTING_STATUS     636
#define IDS_OFM_UNSYNC_RETRY       637
#define IDS_OFM_STATUS_OK          638
#define IDS_OFM_PREPARING_UNSYNC   640
#define IDS_OFM_PREPARING_SYNC     641
#define IDS_INSERT_TAPE_CAPTION    686
#define IDS_INSERT_TAPE_LABELED    687
#define IDS_LABEL_A_TAPE           688
#define IDS_INSERT_TAPE_NUMBER     689
#define IDS_PREPARING_DATA         899
#define IDS_LOADING_CATALOG        930

// Archive password prompt, trailer, opening an archive and the archive test.
#define IDD_PASSWORD               2065
// IDC_MA_PASSWORD has the same 2111, but so does IDC_SETTINGS_TIP_ROLLBACK, so the number alone
// does not tell that a control takes a password.
#define IDC_PASSWORD_EDIT          2111
#define IDS_OPEN_FAILED_CAPTION    63
// The test's texts fill 117 to 128 without a gap, and 129 is IDS_DATA_MSN, so the run cannot grow
// at its end. IDS_VERIFYING at 450 already lies outside it.
#define IDS_VERIFY_STARTING        117
#define IDS_VERIFY_TESTING         118
#define IDS_VERIFY_FILE_ERROR      119
#define IDS_VERIFY_TESTED          120
#define IDS_VERIFY_OK              121
#define IDS_VERIFY_FAILED          122
#define IDS_VERIFY_DONE_OK         123
#define IDS_VERIFY_DONE_ERRORS     124
#define IDS_VERIFY_FILE_SIZE       125
#define IDS_VERIFY_ABORTED         126
#define IDS_VERIFY_COMPLETE_MSG    127
// The number is shared with IDR_MAINFRAME, which is no string id by this definition; a string for
// the main frame cannot be added under 128 while this one holds it.
#define IDS_VERIFY_ERRORS_MSG      128
#define IDS_VERIFYING              450
#define IDS_IMPORT_OLD_ARCHIVE     959
// Restore tree, restore run and restore checks.
#define IDS_TREE_OUTLOOK           93
#define IDS_TREE_OUTLOOK_EXPRESS   94
#define IDS_TREE_MY_FOLDERS        185
#define IDS_TREE_MY_PROGRAMS       186
#define IDS_RESTORE_FILE_NAME      462
#define IDS_RESTORE_FAILED_FILE    106
#define IDS_RENAME_FAILED          195
#define IDS_RENAMED_FILE           196
#define IDS_FILTER_FAILED          669
#define IDS_CREATING_SHORTCUTS     953
// Preparing and restoring texts are often neighbours, 242 and 243 for the favorites, but not
// throughout: Outlook has 625 and 191, MSN 504 and 665, the play lists 233 and 235. Adding 1 to a
// preparing id is no substitute for the IDS_REST_ name; for Eudora, 409 + 1 would load
// IDS_ENABLED.
#define IDS_PREP_OUTLOOK           625
#define IDS_REST_OUTLOOK           191
#define IDS_PREP_FAVORITES         242
#define IDS_REST_FAVORITES         243
#define IDS_PREP_WAB               244
#define IDS_REST_WAB               245
// A restoring text without an IDS_PREP_ partner, so code that works through the pairs has to treat
// identities apart.
#define IDS_REST_IDENTITY          631
#define IDS_PREP_FONTS             238
#define IDS_REST_FONTS             239
#define IDS_PREP_DESKTOP           236
#define IDS_REST_DESKTOP           237
#define IDS_PREP_EUDORA            409
#define IDS_REST_EUDORA            664
#define IDS_PREP_MY_FOLDERS        463
#define IDS_REST_MY_FOLDERS        103
#define IDS_PREP_REGISTRY          240
#define IDS_REST_REGISTRY          241
#define IDS_PREP_IE                246
#define IDS_REST_IE                247
#define IDS_PREP_WINSETTINGS       248
#define IDS_REST_WINSETTINGS       249
#define IDS_PREP_MSN               504
#define IDS_REST_MSN               665
#define IDS_PREP_MY_PROGRAMS       533
#define IDS_REST_MY_PROGRAM        534
#define IDS_PREP_MY_DOCUMENTS      667
#define IDS_REST_MY_DOCUMENTS      668
#define IDS_PREP_PLAYLISTS         233
#define IDS_REST_PLAYLISTS         235


// "My Profile" category tree and the collection's reading lines.
#define IDS_DATA_BACKUP_ITEMS     6
#define IDS_DATA_MSN              129
#define IDS_DATA_EUDORA           130
#define IDS_DATA_REGISTRY         133
#define IDS_DATA_WINDOWS_SETTINGS 134
#define IDS_DATA_IE               136
#define IDS_DATA_FAVORITES        137
#define IDS_DATA_WAB              139
#define IDS_DATA_DESKTOP          141
#define IDS_DATA_FONTS            142
#define IDS_DATA_PLAYLISTS        200
// The reading lines follow neither the order nor the spacing of the IDS_DATA_ texts: fonts are 142
// and 431, the desktop 141 and 435. A new category needs both ids chosen by name. The lines for
// programs, 528 and 529, stand with the uninstall dialog's strings.
#define IDS_READING_FONTS         431
#define IDS_READING_DESKTOP       435
#define IDS_READING_WAB           436
#define IDS_READING_REGISTRY      437
#define IDS_READING_PLAYLISTS     438
#define IDS_READING_MY_FOLDERS    439
#define IDS_READING_IE            440
#define IDS_READING_FAVORITES     441
#define IDS_READING_WIN_SETTINGS  442
#define IDS_READING_MSN           500
#define IDS_READING_EUDORA        501
#define IDS_READING_MY_DOCUMENTS  666

// Backup run.
#define IDS_ABORT_BACKUP           37
#define IDS_BACKUP_FILE_ERROR      38
#define IDS_ACCESS_DENIED_SUFFIX   39
#define IDS_SET_PASSWORD_FAILED    82
#define IDS_INSERT_NEW_DISK        284
#define IDS_ERASING_MEDIA          288
#define IDS_INSERT_LAST_DISK       405
#define IDS_SHORTCUT_CREATED       457
#define IDS_SHORTCUT_FAILED        458
#define IDS_OPEN_FILES_LINK        642
#define IDS_FTP_LOG_HEADER         856
#define IDS_TAPE_NO_INDEX          908
#define IDS_OUTPUT_NOT_ARCHIVE     940

// Self-extracting archive step and its build.
#define IDS_SFX_STEP               931
#define IDS_SFX_APPENDED           932
#define IDS_SFX_CHECKED            933
#define IDS_SFX_DONE               934
#define IDS_SFX_FAILED             935
#define IDS_SFX_STUB_FAILED        936
// A second run, apart from 931 to 936. String ids may be any 16-bit number other than 0, so the
// jump is allowed, and these three still share one bundle, 9296 to 9311.
#define IDS_SFX_NO_STUB            9301
#define IDS_SFX_CANNOT_READ        9302
#define IDS_SFX_CANNOT_WRITE       9303

// Caption panels of the pages.
#define IDB_CAPTION_BAND           2005

// Application, relay dialog and Backup Monitor.
#define IDR_MAINFRAME              128
#define IDB_BUTTON_IMAGES          2083
#define IDB_MONITOR_BAND           2254
#define IDD_BACKUP_MONITOR         2059
#define IDD_RELAY                  2266
// Low numbers double as the standard button ids: 2 is IDCANCEL and 3 is IDABORT. Since 2 is
// IDC_MONITOR_HELP here, the IDCANCEL command that a dialog makes of the Esc key arrives with the
// help control's number.
#define IDC_MONITOR_LOG            3
#define IDC_MONITOR_HELP           2
// 2059 and 2066 are also the progress and status ids of the IDC_OPERATION_ and IDC_SB_ sets, and
// 2077 is IDC_SB_SKIPPED too. The abort ids do not follow this pattern: 2101 here, but 2194 and
// 2050 in the other two sets.
#define IDC_MONITOR_PROGRESS       2059
#define IDC_MONITOR_STATUS         2066
#define IDC_MONITOR_SKIPPED        2077
#define IDC_MONITOR_ABORT          2101
#define IDC_RELAY_SECONDS          2073
// 9 is the value of IDHELP, so a handler written for either name answers this control.
#define IDC_RELAY_HELP             9
#define IDS_REGISTRY_INIT_FAILED   1
#define IDS_VERIFYING_ITEM         33
#define IDS_ITEMS                  34
#define IDS_TASK_IN_PROGRESS       42
#define IDS_MON_ADDING             43
#define IDS_MON_BACKUP_COMPLETE    44
#define IDS_MON_BACKUP_INCOMPLETE  45
#define IDS_MON_PARSING            66
#define IDS_MON_PLEASE_WAIT        67
#define IDS_MON_VERIFYING_DATA     68
#define IDS_MON_STARTING_BACKUP    69
#define IDS_MON_ABORT              70
#define IDS_MON_CLOSE              71
#define IDS_MON_ABORTING           72
#define IDS_MON_ABORTED            73
#define IDS_MON_STARTING_IN        74
#define IDS_MON_CAPTION            75
#define IDS_MON_CAPTION_COUNTDOWN  76
#define IDS_MON_DELETING           412
#define IDS_MON_ADDING_ENCRYPTING  413
#define IDS_MON_UPDATING           414
#define IDS_MON_UPDATING_BACKUP    415
#define IDS_MON_PREPARING          416
#define IDS_MON_USER_DECLINED      670
#define IDS_MON_NEW_FILES          671
#define IDS_MON_SAME_FILES         672
#define IDS_MON_MISSING_FILES      673
#define IDS_MON_UPDATED_FILES      674
#define IDS_MON_SKIPPED_FILES      675
#define IDS_MON_FILES_PROCESSED    676
#define IDS_RELAY_SECONDS          926
#define IDS_MON_TOTAL_ITEMS        951
#define IDS_MON_TOTAL_SIZE         952

// CD/DVD writing: the write dialog and the recording engine's messages.
#define IDD_CD_COPY                2162
#define IDC_CD_RETRY               2214
#define IDC_CD_ANIMATE             2215
#define IDC_CD_PROGRESS            2217
#define IDC_CD_CANCEL              2222
#define IDC_CD_STATUS              2228
#define IDC_CD_LINK                2289
#define IDS_CD_ENGINE_FAILED       303
#define IDS_CD_WRITE_DONE          319
#define IDS_CD_RELOADING           321
#define IDS_CD_IMAGE_FAILED        391
#define IDS_CD_NO_DISC             394
#define IDS_CD_CANT_OPEN           395
#define IDS_CD_FILL_FAILED         398
#define IDS_CD_ERASE_DONE          402
#define IDS_CD_ERASING             403
#define IDS_CD_DISC_FULL           407
#define IDS_CD_NO_RECORDER         419
#define IDS_CD_ERASE_FAILED        695
#define IDS_CD_NOT_READY           900
#define IDS_SDK_ERROR              961
// The two numbers before this run, 963 and 964, are IDS_CD_DISC_UNREADABLE and IDS_CD_DRIVE_SPEED,
// listed with the write-speed and erase dialogs, so the disc messages are spread over two groups.
#define IDS_CD_WRITE_FAILED        965
#define IDS_CD_ADD_FAILED          966
#define IDS_CD_AFTER_ERASE         967
#define IDR_CD_ANIMATION           2167

// Custom split-size and FTP advanced settings dialogs.
#define IDS_BAD_SPLIT_SIZE         17
#define IDS_ENTER_PROXY_ADDRESS    292
#define IDS_ENTER_PROXY_USER       293
#define IDS_ENTER_PROXY_PASSWORD   294
#define IDD_CUSTOM_SPLIT_SIZE      2037
#define IDC_SPLIT_SIZE             2045
#define IDD_FTP_ADVANCED           2161
#define IDI_BROWSE_FOLDER          2148
// 2044 stands for browsing in several dialogs: IDC_INSERT_BROWSE, IDC_LOCAL_BROWSE, IDC_RB_BROWSE
// and IDC_OL_BROWSE have it too. Renumbering one of them separates it from code that relies on the
// common value.
#define IDC_FTPADV_BROWSE          2044
// These settings fill 2200 to 2213 without a gap. 2214 is IDC_CD_RETRY, but that belongs to
// another dialog and does not stop the number from being used in this one.
#define IDC_FTPADV_PASSIVE         2200
#define IDC_FTPADV_USE_PRECONFIG   2201
#define IDC_FTPADV_KEEP_LOCALLY    2202
#define IDC_FTPADV_USE_PROXY       2203
#define IDC_FTPADV_PROXY_ADDRESS   2204
#define IDC_FTPADV_PROXY_PORT      2205
#define IDC_FTPADV_PROXY_LOGIN     2206
#define IDC_FTPADV_PROXY_USER      2207
#define IDC_FTPADV_PROXY_PASSWORD  2208
#define IDC_FTPADV_RATE_LIMIT      2209
#define IDC_FTPADV_TIMEOUT         2210
#define IDC_FTPADV_RETRY           2211
#define IDC_FTPADV_STORE_PATH      2212
#define IDC_FTPADV_MAX_TRIES       2213

// CD/DVD write-speed and erase dialogs.
#define IDD_CD_ADV_SETTINGS        2170
#define IDC_CD_ADV_SPEED           2045
#define IDC_CD_ADV_UNIT            2232
#define IDD_ERASE_DISC             2168
#define IDC_ERASE_UNIT             2023
#define IDC_ERASE_STATUS           2066
// Not the 2059 that IDC_SB_PROGRESS, IDC_OPERATION_PROGRESS and IDC_MONITOR_PROGRESS share,
// although the status id above keeps their 2066. Code carried over from those dialogs must take
// the bar's id from this name.
#define IDC_ERASE_PROGRESS         2114
#define IDC_ERASE_BUTTON           2223
#define IDC_ERASE_MODE_QUICK       2224
#define IDC_ERASE_MODE_FULL        2225
#define IDS_CD_NOT_REWRITABLE      401
#define IDS_CD_READY_TO_ERASE      404
#define IDS_CD_NO_SPEED_CONTROL    421
#define IDS_CD_DISC_UNREADABLE     963
#define IDS_CD_DRIVE_SPEED         964

// My Programs: installed versions and their support (523 + support state),
// and a registry key of a definition that this computer does not have.
#define IDS_PROGRAM_REG_MISSING    521
#define IDS_PROGRAM_ALL_VERSIONS   522
// The base and the first text are the same string: state 0 gives 523, state 1 gives 524 (older)
// and state 2 gives 525 (newer). The order of the three must therefore match the numbering of the
// states, and a state outside 0 to 2 leads to an id that is no support text.
#define IDS_PROGRAM_SUPPORT_BASE   523
#define IDS_PROGRAM_SUPPORTED      523
#define IDS_PROGRAM_OLDER          524
#define IDS_PROGRAM_NEWER          525

// Page host: captions of its bar buttons.
#define IDS_KPAGES_PREVIOUS        89
#define IDS_KPAGES_NEXT            90
// Not a continuation of 89 and 90, as 91 is IDS_PANEL_ONLINE_SERVICES. The exit caption has to be
// loaded by name, not by counting on from the previous button.
#define IDS_KPAGES_EXIT            2290

// Item pages: the introduction page and the page of a program that is not installed.
#define IDS_ITEM_TUTORIALS         950
#define IDS_ITEM_NOT_AVAILABLE     471
#define IDS_ITEM_CANNOT_LOCATE     472
#define IDS_PROGRAM_OUTLOOK        145
#define IDS_PROGRAM_OE             144
#define IDS_PROGRAM_EUDORA         480
#define IDS_PROGRAM_MSN            479
#define IDD_ITEM_INTRO             2023
#define IDD_ITEM_NOT_AVAILABLE     2192
// Names and icons have no common order: OUTLOOK is 145 and 2089, OE 144 and 2193, MSN 479 and
// 2210, EUDORA 480 and 2211. Take both ids by name for each program.
#define IDI_MISSING_OUTLOOK        2089
#define IDI_MISSING_OE             2193
#define IDI_MISSING_MSN            2210
#define IDI_MISSING_EUDORA         2211
#define IDC_ITEM_BACKUP_TUTORIAL   2000
#define IDC_ITEM_RESTORE_TUTORIAL  2001
#define IDC_ITEM_TEXT              2003
#define IDC_ITEM_LINKS_TEXT        2004
#define IDC_ITEM_HELP              2109

// Main window: template, menu, pictures, About box and the image choice.
#define IDD_QXRPRO_DIALOG          102
#define IDD_ABOUTBOX               100
#define IDR_MAIN_MENU              2000
#define IDB_CORNER_HOME            2066
#define IDB_CORNER_WIZARD          2175
#define IDB_PAGES_FOOTER           2112
#define IDB_PAGES_PREVIOUS         2235
#define IDB_PAGES_NEXT             2236
#define IDB_ABOUT                  2265
#define IDC_ABOUT_WEB_LINK         2238
#define IDC_ABOUT_SUPPORT_LINK     2286
#define IDC_ABOUT_VERSION          2287
#define IDD_IMAGE_CHOICE           2248
#define IDC_IMAGE_CHOICE_LIST      2249
// A system menu command keeps its low four bits clear, because Windows uses them inside
// WM_SYSCOMMAND, and stays below 0xF000, where the system's own commands begin. The usual test
// masks the command with 0xFFF0 first, which leaves 0x0010 unchanged.
#define IDM_ABOUTBOX               0x0010
#define IDS_MAIN_EXIT_CONFIRM      8
#define IDS_PRODUCT_NAME           62
#define IDS_CONFIRM_HOME           80
#define IDS_ABOUT_MENU             459
#define IDS_CONFIRM_RESTORE        518
#define IDS_OFM_NOT_RUNNING        639
#define IDS_CONFIRM_BACKUP         694
#define IDS_CORNER_NAME            858
#define IDS_JOB_NOT_SAVED          969
// Commands begin at 32771, or 0x8003, inside the range 0x8000 to 0xDFFF that MFC sets aside for an
// application's own commands. Its predefined ids such as ID_FILE_OPEN start at 0xE000.
#define ID_CMD_BACKUP              32771
#define ID_CMD_RESTORE             32772
#define ID_CMD_EXIT                32774
#define ID_CMD_TEST                32775
#define ID_CMD_HELP                32776
#define ID_CMD_WELCOME             32777
#define ID_CMD_SCHEDULE            32781
#define ID_CMD_EXTRACT_EXE         32782
#define ID_CMD_ERASE_DISC          32783
#define ID_CMD_UNINSTALL           32784
#define ID_CMD_MANAGE_JOBS         32785
#define ID_CMD_PREFERENCES         32787
#define ID_CMD_NONE_1              32788
#define ID_CMD_NONE_2              32789
#define ID_CMD_WEB_SITE            32791
#define ID_CMD_ABOUT               32792
#define ID_CMD_SUPPORT             32795
// ID_HELP_ numbers are mixed with others. Between this one and ID_HELP_LAST, 32876, lie
// ID_CMD_HOME_CATALOGUE (32821), ID_CMD_MY_BACKUPS (32850) and the shell tree commands, so a
// handler for the whole interval would catch those as well.
#define ID_HELP_NEW_JOB            32796
#define ID_HELP_RUN_SCRIPT         32797
#define ID_CMD_HOME_CATALOGUE      32821
#define ID_CMD_NONE_3              32841
#define ID_CMD_NONE_4              32842
#define ID_CMD_NONE_5              32843
#define ID_CMD_MY_BACKUPS          32850
#define ID_CMD_RESTORE_OPEN        32854
#define ID_CMD_CATALOGUE           32855
#define ID_HELP_EDIT_JOB           32858
#define ID_HELP_LAST               32876
#define ID_CMD_IMPORT              32879

// Side bar: panel templates, captions, fold icons, buttons and texts.
#define IDD_PANEL_TOOLS            2048
#define IDD_PANEL_BACKUP_STEPS     2052
#define IDD_PANEL_BACKUP_SUMMARY   2053
#define IDD_PANEL_ONLINE_SERVICES  2068
#define IDD_PANEL_RESTORE          2120
#define IDI_PANEL_EXPANDED         2273
#define IDI_PANEL_COLLAPSED        2276
#define IDS_PANEL_TOOLS            51
#define IDS_PANEL_BACKUP_STEPS     52
#define IDS_PANEL_BACKUP_SUMMARY   53
#define IDS_LOAD_JOB_FAILED        54
#define IDS_SUM_JOB_NAME           56
#define IDS_SUM_MEDIA_TYPE         57
#define IDS_PANEL_ONLINE_SERVICES  91
#define IDS_PANEL_RESTORE          188
#define IDS_JOB_SAVED              250
#define IDS_SUM_SELECTED_DATA      268
#define IDS_SUM_ESTIMATED_SIZE     460
#define IDS_SUM_ESTIMATED_ITEMS    461
#define IDS_CONFIRM_OPEN_BACKUP    531
#define IDS_SUM_NONE               692
#define IDS_NO_SAVED_JOBS          855
// Step texts and step controls agree only for the first four: a control id less 1143 is its text,
// 2088 - 1143 = 945 for the settings. After that the orders part: control 2089 is the schedule,
// but text 946 is the start, and the schedule's text is 949.
#define IDS_STEP_JOB_INFO          942
#define IDS_STEP_MEDIA_TYPE        943
#define IDS_STEP_WHAT              944
#define IDS_STEP_SETTINGS          945
#define IDS_STEP_START             946
#define IDS_STEP_HOME              947
#define IDS_STEP_SAVE              948
#define IDS_STEP_SCHEDULE          949
#define IDS_SUM_NO_COMPRESSION     956
#define IDS_SUM_COMPRESSION        957
#define IDC_PANEL_SEPARATOR_1      2004
#define IDC_PANEL_SEPARATOR_2      2060
#define IDC_TOOLS_PREFERENCES      2157
#define IDC_TOOLS_TEST             2165
#define IDC_TOOLS_UPDATE           2010
#define IDC_TOOLS_SAVED_JOBS       2013
#define IDC_TOOLS_TUTORIAL         2164
#define IDC_STEP_JOB_INFO          2085
#define IDC_STEP_MEDIA_TYPE        2086
#define IDC_STEP_WHAT              2087
#define IDC_STEP_SETTINGS          2088
#define IDC_STEP_SCHEDULE          2089
#define IDC_STEP_START             2090
#define IDC_STEP_SAVE              2176
#define IDC_PANEL_HOME             2015
#define IDC_RESTORE_START          2249
#define IDC_RESTORE_OPEN           2017
// 2013 is also IDC_TOOLS_SAVED_JOBS. The two panels have templates of their own, so each must
// handle its own commands; a common parent given just the number could not tell them apart.
#define IDC_ONLINE_HOME            2013
#define IDC_ONLINE_STORE           2174
#define IDC_ONLINE_COMMUNITY       2009
#define IDC_ONLINE_LOGIN           2011
#define IDC_ONLINE_SUPPORT         2012
// Only the start of this range is named. The next command defined above it is
// ID_FOLDERS_INCLUDE_FIRST at 5500, which leaves 300 numbers, 5200 to 5499, before the two ranges
// would meet.
#define ID_SAVED_JOB_FIRST         5200

// Run-now-or-save question on the way to the start page.
#define IDD_RUN_NOW_OR_SAVE        2041
#define IDC_RUNNOW_TEXT            1000

// Backup wizard, home page.
#define IDD_HOME                   2001
#define IDC_HOME_BACKUP            2000
#define IDC_HOME_RESTORE           2001
#define IDC_HOME_CATALOGUE         2002
#define IDC_HOME_SAVED_JOBS        2003
// The same 2089 as IDC_STEP_SCHEDULE, and no continuation of the other home page controls, which
// run from 2000 to 2003.
#define IDC_HOME_SCHEDULE          2089
#define IDB_HOME_BAND              2113
// In most pairs the hot picture comes first and the normal one is one higher: 2132 and 2133 here.
// The catalogue pair is the other way round, normal 2136 and hot 2137, so a picture cannot be
// found by adding 1 to its partner for all five buttons.
#define IDB_HOME_BACKUP_HOT        2132
#define IDB_HOME_BACKUP            2133
#define IDB_HOME_RESTORE_HOT       2134
#define IDB_HOME_RESTORE           2135
#define IDB_HOME_CATALOGUE         2136
#define IDB_HOME_CATALOGUE_HOT     2137
#define IDB_HOME_SAVED_JOBS_HOT    2176
#define IDB_HOME_SAVED_JOBS        2177
#define IDB_HOME_SCHEDULE_HOT      2178
#define IDB_HOME_SCHEDULE          2179
#define IDS_NO_JOBS_TO_EDIT        81
#define IDS_HOME_BACKUP_TEXT       193
#define IDS_HOME_RESTORE_TEXT      194
#define IDS_HOME_CATALOGUE_TEXT    197
#define IDS_HOME_SAVED_JOBS_TEXT   448
#define IDS_HOME_SCHEDULE_TEXT     449

// Backup wizard, job pages and job dialogs.
#define IDC_JOB_NEW                 2001
#define IDC_JOB_SAVED               2002
#define IDC_JOB_TITLE               2003
#define IDC_JOB_PURGE               2006
#define IDC_JOB_MANAGE              2010
#define IDC_JOB_LOAD                2011
#define IDC_JOB_INFO                2012
#define IDS_JOB_PAGE_TITLE          2
#define IDS_CREATE_JOB_TITLE        3
#define IDS_JOB_LOADED              55
#define IDS_MANAGE_JOBS_COLUMN      79
#define IDS_DELETE_ALL_JOBS         158
#define IDS_RENAME_JOB_EXISTS       159
#define IDS_RENAME_JOB_FAILED       160
#define IDS_JOB_INFO_FAILED         295
#define IDS_LOAD_JOB_TITLE          656
#define IDS_EDIT_JOB_TITLE          659
#define IDS_OUTPUT_NAME_INVALID     954
#define IDD_MANAGE_JOBS             2061
#define IDC_MANAGE_PLACE            2060
#define IDC_MANAGE_LIST             5005
// 2 to 7 are also the values of IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES and IDNO. In this
// dialog a test for IDCANCEL is a test for IDC_MANAGE_DELETE, and the Esc key produces that same
// command number.
#define IDC_MANAGE_DELETE           2
#define IDC_MANAGE_DELETE_ALL       3
#define IDC_MANAGE_SHORTCUT         4
#define IDC_MANAGE_VIEW_LOG         5
#define IDC_MANAGE_RENAME           6
#define IDC_MANAGE_HELP             7
#define IDD_RENAME_JOB              2107
#define IDC_RENAME_NAME             2156
#define IDD_PURGE_SETTINGS          2013
#define IDC_PURGE_FOLLOW_JOB        2012
#define IDC_PURGE_FILE_NAME         2042
#define IDC_PURGE_TIME_STAMP        2175
#define IDC_PURGE_STAMP_FORMAT      2015
// The three rules are 2016 to 2018, and 2019 right after them is the runs field. A range call over
// the rules must end at IDC_PURGE_OLDER_THAN, and a fourth rule needs a number outside the run
// unless IDC_PURGE_RUNS moves.
#define IDC_PURGE_NONE              2016
#define IDC_PURGE_KEEP_RUNS         2017
#define IDC_PURGE_OLDER_THAN        2018
#define IDC_PURGE_RUNS              2019
#define IDC_PURGE_DAYS              2021
#define IDC_PURGE_RUNS_SPIN         2241
#define IDC_PURGE_DAYS_SPIN         2022
#define IDC_PURGE_RUNS_LABEL        2003
#define IDC_PURGE_DAYS_LABEL        2004

// Backup wizard, media type and destination pages.
#define IDS_WHERE_TO_BACKUP        11
#define IDS_SELECT_FOLDER          16
#define IDS_FTP_CONNECTED          290
#define IDS_FTP_CONNECT_FAILED     291
// FTP comes before removable here, the reverse of IDS_MEDIA_REMOVABLE and IDS_MEDIA_FTP. The
// distance to the media names therefore varies: 308 - 26 is 282, 309 - 28 is 281 and 310 - 27 is
// 283. Pick the page title by name.
#define IDS_BTYPE_LOCALLAN         308
#define IDS_BTYPE_FTP              309
#define IDS_BTYPE_REMOVABLE        310
#define IDS_BTYPE_DVDCD            311
#define IDC_MEDIA_TITLE            2003
#define IDC_LOCAL_BROWSE           2044
#define IDC_LOCAL_SPLIT            2006
#define IDC_REMOVABLE_NOTE         2003
#define IDC_FTP_TEST               2022
#define IDC_FTP_ADVANCED           2006
#define IDC_DVD_HELP               2109
#define IDC_DVD_OPTIONS            2220
#define IDC_DVD_SPEEDS             2221

// Backup wizard, data view and My Folders pages.
#define IDD_DATA_VIEW              2022
#define IDD_MY_FOLDERS             2031
#define IDC_DATA_TREE_PLACE        2032
#define IDC_DATA_HOST_PLACE        2033
#define IDC_FOLDERS_LIST_PLACE     2034
#define IDC_FOLDERS_FILTERS        2035
#define IDC_FOLDERS_SPLITTER       2079
#define IDC_FOLDERS_CLEAR_ALL      2145
#define IDC_FOLDERS_SELECT_ALL     2146
// 5000 to 5005 lie clear of the numbers around 2000 that the page's other controls use, so both
// sets can live in one window without a clash.
#define IDC_DATA_ITEM_TREE         5000
#define IDC_DATA_MY_FOLDERS        5001
#define IDC_DATA_MY_PROGRAMS       5002
#define IDC_DATA_MY_PROFILE        5003
#define IDC_FOLDERS_LIST           5004
#define IDC_FOLDERS_TREE           5005
#define IDB_DATA_TAB_FOLDERS       2025
#define IDB_DATA_TAB_PROGRAMS      2027
#define IDB_DATA_BAND_PROFILE      2028
#define IDB_DATA_TAB_PROFILE       2029
#define IDB_DATA_BAND_FOLDERS      2030
#define IDR_FOLDERS_MENU           2150
#define IDS_DATA_MY_PROFILE        859
#define ID_FOLDERS_INCLUDE_EMPTY   32800
#define ID_FOLDERS_RUN             32802
#define ID_FOLDERS_OPEN            32803
#define ID_FOLDERS_EXPLORE         32804
#define ID_FOLDERS_PROPERTIES      32805
#define ID_FOLDERS_EXCLUDE_EMPTY   32806
#define ID_FOLDERS_SELECT_ALL      32835
#define ID_FOLDERS_CLEAR_ALL       32836
#define ID_FOLDERS_FILES_ONLY      32837
#define ID_FOLDERS_FOLDERS_ONLY    32838
#define ID_FOLDERS_INVERSE         32839
// Include and exclude have parallel ranges 500 apart. Counting both ends, each holds 401 commands,
// so the position of an entry is the id less the first: 5512 is entry 12, and its exclude
// counterpart is 6012. An entry past 400 would fall outside its range.
#define ID_FOLDERS_INCLUDE_FIRST   5500
#define ID_FOLDERS_INCLUDE_LAST    5900
#define ID_FOLDERS_EXCLUDE_FIRST   6000
#define ID_FOLDERS_EXCLUDE_LAST    6400
// The column headings are 22400 to 22403 in the order name, size, type, modified. 22404 is an
// error text, so a fifth heading cannot take the next number without moving it.
#define IDS_FOLDERS_COL_NAME       22400
#define IDS_FOLDERS_COL_SIZE       22401
#define IDS_FOLDERS_COL_TYPE       22402
#define IDS_FOLDERS_COL_MODIFIED   22403
#define IDS_FOLDERS_BUILD_FAILED   22404

// Backup wizard, settings page and advanced settings.
#define IDS_PAGE_BACKUP_SETTINGS   12
#define IDC_SETTINGS_TITLE_TYPE    2003
#define IDC_SETTINGS_TITLE_COMPRESSION 2004
#define IDC_SETTINGS_TITLE_SECURITY 2005
#define IDC_SETTINGS_TITLE_ROLLBACK 2006
#define IDC_SETTINGS_TITLE_REPORT  2007
#define IDC_SETTINGS_PREFERENCES   2039
#define IDC_SETTINGS_ADVANCED      2040
#define IDC_SETTINGS_AES_HELP      2041
#define IDC_SETTINGS_LEVEL_LABEL   2106
#define IDC_SETTINGS_TIP_COMPRESSION 2107
#define IDC_SETTINGS_TIP_ROLLBACK  2111
// Only level 0 has a name; 20331 to 20339 are in use without one and will not turn up in a search
// for a define. Level 6, for example, is 20336.
#define IDS_SETTINGS_LEVEL_0       20330  // 20330..20339: items of the level combo, level 0 to 9
#define IDD_ADVANCED_BACKUP_SETTINGS 2155
#define IDC_ADVANCED_LABEL_TEXT    2003
#define IDC_ADVANCED_HELP_SECURITY 2008
#define IDC_ADVANCED_EXIT          2025
#define IDC_ADVANCED_SHUTDOWN      2061
// 2109 is a help id here, as it is for IDC_DVD_HELP and IDC_ITEM_HELP, but on the settings page
// the same number is IDC_SETTINGS_PASSWORD.
#define IDC_ADVANCED_HELP          2109
#define IDC_ADVANCED_LABEL         2230
#define IDC_ADVANCED_OWN_LABEL     2231

// Backup wizard, start page and verification.
#define IDD_START_BACKUP           2039
#define IDC_SB_PROGRESS            2059
#define IDC_SB_VIEW_LOG            2046
#define IDC_SB_TEST                2047
#define IDC_SB_HOME                2048
#define IDC_SB_EXIT                2049
#define IDC_SB_ABORT               2050
#define IDC_SB_LOG_ICON            2008
#define IDC_SB_LABEL_A             2062
#define IDC_SB_LABEL_B             2053
#define IDC_SB_SKIPPED             2077
#define IDC_SB_SKIPPED_LABEL       2058
// Has the value of IDC_ADVANCED_SHUTDOWN, so the option carries one number on the start page and
// in the advanced settings.
#define IDC_SB_SHUTDOWN            2061
#define IDC_SB_PANEL               2060
#define IDC_SB_JOB_NAME            2063
#define IDC_SB_DESTINATION         2064
#define IDC_SB_MEDIA               2065
#define IDC_SB_STATUS              2066
// The counters match the monitor's texts only in part: same, missing and updated are 1398 above
// IDS_MON_SAME_FILES to IDS_MON_UPDATED_FILES, 2070 - 1398 = 672, but new is 2067 against 671, a
// distance of 1396.
#define IDC_SB_NEW                 2067
#define IDC_SB_SAME                2070
#define IDC_SB_MISSING             2071
#define IDC_SB_UPDATED             2072
#define IDC_SB_BYTES               2069
#define IDC_SB_FILES               2074
#define IDC_SB_COMPRESSED_LABEL    2075
#define IDC_SB_COMPRESSED          2076
#define IDC_SB_ELAPSED             2073
#define IDC_SB_LABEL_C             2056
#define IDC_SB_LABEL_D             2057
#define IDD_VERIFICATION           2040
// The verification page assigns the start page's numbers differently. Its status is 2062, which is
// IDC_SB_LABEL_A there, while 2066, the start page's status, is the item count here. Code for one
// page must not be pointed at the other.
#define IDC_VER_STATUS             2062
#define IDC_VER_TOTAL_SIZE         2065
#define IDC_VER_ITEM_COUNT         2066
#define IDC_VER_ESTIMATE           2067
#define IDC_VER_FREE_SPACE         2075
#define IDC_VER_DISKS              2275
#define IDC_VER_DISKS_LABEL        2276
#define IDC_VER_START              2000
// 5009 and 5011 stay below the ranges that start at 5200, 5500 and 6000, so a range handler for
// those does not receive them.
#define ID_NODATATOBACKUP          5009
#define ID_NOENOUGH_SPACE          5011
#define IDS_VER_COMPLETE           40
#define IDS_VER_STARTING_IN        41
#define IDS_SB_OF                  95
#define IDS_VER_NO_DATA            396
#define IDS_SB_TITLE               447
#define IDS_VER_NO_CHANGES         663
// CDs and DVDs are neighbours, but disks are 862, since 855 is IDS_NO_SAVED_JOBS. The unit text
// cannot be reached by counting up from 853.
#define IDS_VER_CDS                853
#define IDS_VER_DVDS               854
#define IDS_VER_DISKS              862
#define IDS_SB_TAPE_NO_TEST        913
#define IDS_SB_FTP_NO_TEST         924

// My Programs: uninstall dialog.
#define IDD_UNINSTALL_PROGRAMS     2228
#define IDC_UNINSTALL_PLACE        2060
// The list and the place, 5005 and 2060, have the numbers of IDC_MANAGE_LIST and IDC_MANAGE_PLACE;
// 5005 is IDC_FOLDERS_TREE as well.
#define IDC_UNINSTALL_LIST         5005
#define IDC_UNINSTALL_BUTTON       2263
#define IDS_READING_MY_PROGRAMS    528
#define IDS_READING_PROGRAM        529
#define IDS_UNINSTALL_ASK          535
#define IDS_UNINSTALL_DONE         536
#define IDS_UNINSTALL_FAILED       537
// The last number before the engine error texts, which begin at 539 and rise with the result code.
// A string added to this group has to go elsewhere.
#define IDS_UNINSTALL_COLUMN       538
// The first id defined here above the engine error base, so it bounds the result codes that can
// have a text: code 82 gives 539 + 82 = 621, while code 83 would land on this message.
#define IDS_PROGRAMS_READ_FAILED   622
#define IDS_PROGRAMS_SAVE_FAILED   623
#define IDS_RESTORED_LIST_DAMAGED  1970

// Restore wizard, choose-backup page.
#define IDD_RESTORE_BROWSE          2054
#define IDC_RB_SELECT_FRAME         2004
#define IDC_RB_ARCHIVE_PATH         2093
#define IDC_RB_BROWSE               2044
#define IDC_RB_JOB_FRAME            2095
#define IDC_RB_JOB_NAME             2096
#define IDC_RB_JOB_DATE             2097
// 1002 is the time here but IDC_JOB_DESCRIPTION on the job page; the description of this page is
// 1003. Code that fills both pages must not carry the number over.
#define IDC_RB_JOB_TIME             1002
#define IDC_RB_JOB_DESCRIPTION      1003
#define IDC_RB_HELP                 2008
#define IDS_RB_TITLE                681
#define IDS_RB_JOB_TITLE            685

// Restore-side, mail-data and mail-server dialogs.
#define IDD_RESTORE_CONFIRMATION    2070
#define IDB_RESTORE_BANNER          2247
#define IDI_DESTINATION_ERROR       2074
#define IDD_OUTLOOK_RESTORE_OPTIONS 2131
#define IDC_OL_USE_FOR_ALL          2168
// The two location ids, 2167 and 2017, are far apart, and a range spanning them takes in 2024,
// 2044 and 2124 of this same dialog. Address each by its own name instead of through a range call.
#define IDC_OL_DEFAULT_LOCATION     2167
#define IDC_OL_CUSTOM_LOCATION      2017
#define IDC_OL_LOCATION             2124
#define IDC_OL_BROWSE               2044
#define IDC_OL_BACKUP_COPIES        2024
#define IDD_MSN_USERS               2216
#define IDC_MSN_USER_LIST           2121
#define IDD_CREATE_IDENTITY         2267
#define IDC_IDENTITY_NAME           1000
#define IDD_RESTORE_IDENTITY_WIZARD 2197
#define IDC_IDWIZ_PLACE             2060
#define IDD_FILE_INFORMATION        2191
#define IDC_FI_FOLDER_NAME          2248
#define IDC_FI_FILE_NAME            2042
#define IDC_FI_FILE_PATH            1002
#define IDC_FI_FILE_SIZE            1003
#define IDC_FI_MESSAGES             1004
#define IDD_MAIL_AUTHENTICATION     2153
#define IDC_MA_TYPE                 2191
#define IDC_MA_USER                 2192
#define IDC_MA_PASSWORD             2111
#define IDC_MA_USER_LABEL           2003
#define IDC_MA_PASSWORD_LABEL       2004
#define IDS_OL_PATH_NOT_FOUND       192
#define IDS_ENTER_USERNAME          265
#define IDS_ENTER_PASSWORD          266
#define IDS_IDENTITY_NAME_EMPTY     927
#define IDS_IDENTITY_NAME_EXISTS    928
// Apart from 927 and 928 because the numbers after them are taken: 929 is
// IDS_MAX_PASSWORD_ATTEMPTS and 930 is IDS_LOADING_CATALOG.
#define IDS_IDENTITY_CREATE_FAILED  3971
