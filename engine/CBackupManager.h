#pragma once
#include <afx.h>
#include <afxtempl.h>

#include "CBackupRunState.h"
#include "CBackupTreeItem.h"
#include "CDBManager.h"
#include "CDiskChangeCallback.h"
#include "CFolderListing.h"
#include "CNotifierActionCallback.h"
#include "CDataBase.h"
#include "CDataMainFiles.h"
#include "CAutoExcludeArray.h"
#include "CDataRegistry.h"
#include "CDataDesktop.h"
#include "CDataFav.h"
#include "CDataFonts.h"
#include "CDataIE.h"
#include "CDataWinSettings.h"
#include "CDataMyDoc.h"
#include "CDataShellFolders.h"
#include "CDataMediaPlaylist.h"
#include "CDataMyPrograms.h"
#include "CDataMSN.h"
#include "CDataEudora.h"
#include "CDataWAB.h"
#include "CDataOEManager.h"
#include "CDataOLManager.h"
#include "CDiscUnitInfo.h"
#include "CRododEngine.h"
#include "CHtmlReport.h"
#include "CKRSEngine.h"
#include "CProgressNotifier.h"
#include "CProjectDataManager.h"
#include "CEventEx.h"
#include "CSortedObArray.h"
#include "CZipArchiveEx.h"
#include <afxthread.h>

#include <functional>

class CObjectInfo;
class CFTPSettings;
class CItemsTreeWnd;
struct CTreeItemData;
class CMenu;
class CWnd;

// One entry of the per-item size table.
struct ITEM_SIZE_INFO
{
    ULONGLONG size;
    BOOL selected;
    int count;
};

// The backup engine. Members are added as the subsystems that use them land.
// It is a data handler itself: its lists hold the main data tree's records.
class CBackupManager : public CDataBase
{
public:
    CBackupManager();
    ~CBackupManager() override;

    // The run-script engine of unattended runs; first so that it is built
    // before, and outlives, the handlers that ask it.
    CKRSEngine m_KRSEngine;

    // Lists the CD/DVD recorder units into m_arrCDUnits, starting the
    // recording engine when needed; with bShowWait a please-wait dialog is
    // shown meanwhile. FALSE when the recording engine cannot be started.
    BOOL DVD_InitCDDrives(BOOL bShowWait);

    // The CD/DVD recorder units, owned: a copy of the recording engine's
    // recorder list as the last enumeration found it.
    CTypedPtrArray<CObArray, CDiscUnitInfo*> m_arrCDUnits;
    // The recording engine (PRIMOSDK.dll), started on demand.
    CRododEngine m_CDEngine;

    // The backup being read: the volume file now open (zip) or the folder
    // that holds the stored files (plain copy).
    CString GetCurrentVolume() const { return m_ArchiveState.m_csCurrentVolume; }
    // Plain copy: the folder the current run copies its files into.
    CString m_csDestinationFolder;

    // The catalogue of the current archive.
    CDBManager m_DBManager;

    // TRUE when the archive being written continues a spanned set of
    // volumes: erasing the medium then frees its whole capacity.
    BOOL Zip_ContinuesSpannedSet() const { return m_bZipContinuesSpannedSet; }
    // The current run number of the catalogue.
    int GetCatalogueRunNumber() const { return m_DBManager.GetRunNumber(); }

    // A line of the run's report, also written to the trace log
    // (kind 0 information, 1 error, 2 warning; other kinds the report only).
    // The text is plain text: the HTML report gets it escaped.
    void AddLogText(CString text, int kind);
    void AddLogString(UINT stringId, int kind);
    void AddLogError(int code, int kind);
    // Message boxes of the engine. An unattended run shows none: the text
    // becomes an error line of the run report instead.
    void ShowMessage(UINT stringId);
    void ShowMessage(const CString& text);

    // Replaces every occurrence of a text (case-sensitive) in a registry
    // file, ANSI or UTF-16; the file keeps its name and encoding. 1 done, 0
    // failed (the file is then unchanged).
    BOOL ReplaceRegFile(CString file, CString find, CString replace);
    // Imports a registry file silently and waits for the registry editor.
    // The file may only write to the keys given and below them (bExpanded:
    // its path macros were expanded, so any left is unknown here). FALSE when
    // it is missing or refused, the editor cannot be started or reports a
    // failure; a refusal or failure is an error line and fails the restore.
    BOOL RunRegistryFile(CString file, const CStringArray& keys, BOOL bExpanded = FALSE);
    // Takes the place of the registry editor's run while set (tests): FALSE
    // when it could not start, else its exit code.
    std::function<BOOL(const CString& commandLine, DWORD* pExitCode)> m_fnRegeditSeam;
    // Starts the backup report from its template, with the job's details.
    int Backup_CreateLog();
    // Plays the sound of an engine event (0-6) as the settings say.
    void PlayEventSound(UINT event);
    // TRUE while a run started with the -e switch keeps the event sounds quiet.
    BOOL m_bSilentRun;
    // The HTML run report ("backup.html", "restore.html").
    CHtmlReport m_HtmlReport;

    // Start-up: the auto-exclude list and its lookup structures, then the
    // Open File Manager link and the CD/DVD recording engine. TRUE when the
    // CD/DVD drives were listed.
    BOOL InitializeOnStartup();
    void UninitializeOnExit();
    // "AutoEx.xdat" in the data folder. Load: FALSE when the file is missing
    // or cannot be opened (the list is left as it was), or is damaged (the
    // list is left empty). Save: FALSE when the file cannot be written.
    BOOL LoadAutoExclude();
    BOOL SaveAutoExclude();
    void LoadAutoExcludeDefaults();
    // Expands the list into the job manager's folder map and file list.
    void ApplyAutoExclude();
    static CString GetAutoExcludeFilePath();
    // Starts the recording engine unless it runs: TRUE when it runs. A
    // failure shows message 303 unless bQuiet (start-up: a trace line only).
    BOOL InitCDEngine(BOOL bQuiet = FALSE);
    void ReleaseCDEngine();
    BOOL m_bCDEngineFailureShown = FALSE;  // message 303 was shown for this failure
    CAutoExcludeArray m_arrAutoExclude;

    // Stops the running worker: sets the notifier's stop event and waits,
    // with the message loop running, until the worker has finished.
    void Abort();

    // The archive object of every run.
    CZipArchiveEx m_ZipArchive;
    // The backup run in progress, and the archive last opened for restore or test.
    CBackupRunState m_RunState;
    CArchiveState m_ArchiveState;
    // Follows the archive layer's actions for the window of the run.
    CProgressNotifier m_Notifier;
    // The report lines of the current run, in order.
    CStringArray m_arrRunReport;
    // What the current run wrote: the archive (the self-extractor when one
    // was built) and the further volume files, in order.
    CString m_csWrittenArchivePath;
    CStringArray m_arrWrittenVolumes;

    // TRUE while the Backup Monitor runs a job started by switches or a run
    // script: nothing is asked then.
    BOOL m_bUnattendedRun;
    // The current job.
    CProjectDataManager m_ProjectDataManager;
    // 0 create a new Outlook profile, 1 overwrite it, 2 append to it.
    int m_nOutlookRestoreMode;
    // 1 after the archive password was given wrong too often.
    DWORD m_dwPasswordExit;
    BOOL m_bZipContinuesSpannedSet;
    // Source paths of the current run, each with the first record that named
    // it. Compared byte by byte. Emptied when a run starts; the records in it
    // are told, so none refers back to a map that forgot it.
    CObjectInfo* FindSourcePath(const CString& path) const;
    void AddSourcePath(const CString& path, CObjectInfo* pObject);
    void ForgetSourcePath(const CString& path, const CObjectInfo* pObject);
    void EmptySourcePaths();

    // Archive trailer, opening an archive for restore, extraction and the
    // archive test. Results are engine error codes (0 success).
    int Zip_EndofFileWrite(CString path, UINT nOpenFlags);
    int Zip_EndofFileRead(CString path);
    int R_InitializeRestore();
    int R_ResetRestore();
    // Leaving the restore wizard: the archive is closed and its path, job
    // name, flags, password and catalogue are forgotten.
    int R_CloseBackup();
    int R_OpenFile(CString path);
    int R_LoadDBFile();
    int R_LocateFileAndOpenZip(CString path, BOOL bMustExist);
    int R_ReOpenFile(CString volumePath, CCatalogNode* pNode);
    // The dialog's answer (IDOK, IDCANCEL), 2 for a media type without one.
    int R_PromptForVolume(const CString& file, CString& path, int mediaType, int diskNumber, LPCTSTR folderName);
    int Zip_OpenZipFile(CString path);
    BOOL Zip_IsClosed();
    void LaunchImportTool(CString args);
    int StartTest(HWND hWnd, CString path, BOOL bPathIncludesName, BOOL bStandalone);
    static UINT _Test(LPVOID pNotifier);
    int Zip_TestFile(CString path, int nUnused, BOOL bLocate);
    // The archive password prompt: FALSE when it was cancelled (or nobody can
    // answer it); from the second attempt on "Incorrect password" comes first.
    BOOL AskArchivePassword(int attempt, CString& password);
    // After the last wrong password: the flag, the message and the main
    // window closed.
    void PasswordAttemptsExceeded();
    // Opens a zip volume read-only with the archive state's encryption;
    // throws what the archive layer throws.
    void Zip_OpenVolumeReadOnly(const CString& path);
    // The archive object's encryption as the archive state says, with the
    // job's password.
    void Zip_ApplyArchiveEncryption();
    // An archive that cannot be opened: an error box (an error line when
    // unattended).
    void ShowOpenError(const CString& text);
    // An exception's message, as the report shows it.
    static CString GetExceptionText(CException* e);
    // FALSE when a zip volume's central directory could not be written.
    BOOL Zip_CloseZipFile();
    // Zip_Extract's work on the open archive; an exception leaves its text.
    int Zip_ExtractObject(CString& outPath, const CString& name, CString target, BOOL bUseCatalogue,
                          BOOL bTargetIsFile, LPCSTR pszNewName, CObjectInfo* pObject, CString& errorText);
    // Into target\writeName, or into hOut (open on that file) when given,
    // which then leaves the entry's attributes in *pAttributes.
    int ExtractStoredEntry(const CString& stored, const CString& target, const CString& writeName,
                           DWORD plainLength, CString& errorText, HANDLE hOut = INVALID_HANDLE_VALUE,
                           DWORD* pAttributes = NULL);
    int ExtractInPlace(const CString& name, const CString& stored, const CString& target, const CString& fileName,
                       DWORD plainLength, const CCatalogNode& node, CObjectInfo& object, CString& outPath,
                       CString& errorText);
    // A name from an archive that stays inside the folder it is joined to
    // and names no device (IsSafeRelativeName).
    static BOOL IsNameInsideFolder(CString name);
    int TestStoredEntry(const CString& stored);
    // The name to look a catalogue's stored name up by in the zip.
    CString Zip_LookupName(const CString& stored);
    int ExtractStoredCopy(const CString& stored, const CString& target, const CString& writeName,
                          DWORD plainLength);
    CDiskChangeCallback m_DiskChangeCallback;
    CNotifierActionCallback m_NotifierCallback{&m_Notifier};  // the notifier as the archive's action callback

    // Extracts one member of the open archive; 0, or an engine error code
    // (12 wrong password, 13 no archive open).
    int Zip_Extract(CString& outPath, CString name, CString folder, BOOL bUseCatalogue = FALSE,
                    BOOL bTargetIsFile = FALSE, LPCSTR pszNewName = NULL, CObjectInfo* pObject = NULL);
    // Shows the text of an engine error code; returns the code.
    int Zip_ErrorReport(int code);

    // Converts a previous-version selection file into the current layout.
    BOOL QXR4_ImportData_ShellSel(CString oldPath, CString newPath);
    // Start-up offer to take over the previous version's settings and jobs:
    // FALSE only when the user declined.
    BOOL QXR4_CheckForImportData();
    // Settings, then jobs; TRUE.
    BOOL QXR4_ImportData();
    BOOL QXR4_ImportData_Registry();
    BOOL QXR4_ImportData_Jobs();
    // Copies the main tree's check states, renaming the old category keys.
    BOOL QXR4_ImportData_MainTree(CString oldPath, CString newPath);
    // Where the previous version kept one folder per job.
    static CString QXR4_GetDataFolder();
    // The import dialog shows its bar this long before the import runs.
    DWORD m_dwImportPause = 2000;

    // Takes the place of the archive in Zip_Extract while set (tests).
    std::function<int(CString& outPath, const CString& name, const CString& folder)> m_fnExtractSeam;
    // Called right before a file (piece -1) or a piece of a split file (0 the
    // first) is stored; tests change the source or raise a file exception.
    std::function<void(const CString& source, int piece)> m_fnBeforeStoreSeam;

    // Collection and verification. The handlers ask the data view (the check
    // tree the engine filled last) what is ticked, and report each item they
    // read to the verification window.
    BOOL IsTreeItemChecked(int type, CString name);
    CString GetTreeItemText(int type);
    void SendStatusText(CString text, int itemType);
    // Adds a "Selected items" block to the run report and the totals.
    void AddCategoryTotals(ULONGLONG size, int files);
    ULONGLONG GetTotalSize() const { return m_ullSelectedBytes; }
    int GetTotalFiles() const { return m_nSelectedFiles; }
    // An empty name takes the data view's text for the type.
    void AddBackupTreeItem(const CString& dataFileName, int type, CString name);

    CEventEx m_evVerifyStop;     // set to stop the collection; handlers then return 9
    CEventEx m_evVerifyRunning;  // set while the verification worker collects
    CItemsTreeWnd* m_pDataView;  // not owned
    CWnd* m_pVerifyWnd;          // not owned; receives WM_ENGINE_STATUSTEXT
    CSortedObArray m_arrBackupTreeItems;  // CBackupTreeItem, owned, in the order added
    ULONGLONG m_ullSelectedBytes;
    int m_nSelectedFiles;

    // Per-item size table: kItemSizeSlots category slots, and records by item
    // name (the category is not part of the key). A named value zeroes the
    // slot's own value of that kind so that nothing counts twice.
    enum { kItemSizeSlots = 15 };
    void SetItemSize(ULONGLONG size, int category, CString name);
    void SetItemCount(int files, int category, CString name);
    void SetItemSelected(BOOL selected, int category, CString name);
    ULONGLONG GetSelectedSize() const;
    int GetSelectedCount() const;
    LONGLONG GetItemCount(int category, CString name) const;
    using CDataBase::GetItemCount;
    ULONGLONG GetItemSize(int category, CString name) const;
    BOOL IsItemSelected(int category, CString name) const;
    void ClearItemSizes();
    ITEM_SIZE_INFO m_ItemSizes[kItemSizeSlots];
    CMapStringToPtr m_mapItemSizes;  // name -> ITEM_SIZE_INFO*, owned

    // Restore destination of a stored path: 0 where it came from (a missing
    // drive or share is asked for once and remembered), 1 the new folder with
    // the path below the root, 2 the new folder alone. 9 when the user
    // cancels; *target is set only on 0.
    int R_GetTargetFolder(CString sourcePath, CString* target, int mode, CString newFolder);
    // Roots found present, and folders chosen for missing roots; kept for
    // the life of the program, compared with case.
    CStringList m_lstCheckedRoots;
    CMapStringToString m_mapRedirectedRoots;

    // Hidden controls for a handler whose page was never shown: children of
    // the main window (or of a hidden window of the engine's own when there
    // is none). The caller destroys the window and deletes the object
    // (CWnd::FromHandlePermanent); NULL on failure.
    HWND Backup_CreateHiddenTempTree();
    HWND Backup_CreateHiddenShellTree();
    HWND Backup_CreateHiddenTempListCtrl();
    CWnd* GetHiddenControlParent();
    HWND m_hHiddenParent;

    // The text of an engine error code in a box; a report error line in an
    // unattended run.
    void ShowError(int code);

    CMapStringToPtr m_mapSourcePath;
    ULONGLONG m_ullVerifyBytes = 0;     // run totals: sizes of the files collected,
    int m_nVerifyFiles = 0;             // their number,
    ULONGLONG m_ullVerifyEstimate = 0;  // and their estimated stored size
    CString m_strLastError;             // last failed extraction: text and code
    int m_nLastError = 0;

    // Tree-object file "treeobj.kdat" and the restore tree built from it.
    // Save: 0, 35 when the file cannot be written, or AddMainFile's result.
    // Fill: 0, the extraction's code, or 36 when the file cannot be read.
    int Backup_SaveTreeFile();
    int R_FillDataView(HWND hTree);
    BOOL R_LoadTreeFile(const CString& path);
    HTREEITEM R_InsertTreeItem(HWND hTree, HTREEITEM hParent, const CString& text, int image, UINT state,
                               DWORD_PTR data, int type);
    DWORD_PTR R_GetMailTreeObject(CBackupTreeItem* pItem);
    // Outlook Express: an archived identity of the restore tree, and the
    // import of an identity's registry file for its target identity.
    DWORD_PTR R_AddArchivedIdentity(CBackupTreeItem* pItem);
    void R_ImportIdentityRegFile(CObjectInfo* pObject, DWORD_PTR data);

    // Restore run: the categories ticked in the restore tree are prepared on
    // the calling thread, then a worker extracts their restore lists and
    // writes "restore.html". R_StartRestore: 0 started, 26 nothing to
    // restore, or the first handler result that was not 0.
    int R_PreStartRestore();
    int R_CreateLog();
    int R_StartRestore(HWND hWnd);
    static UINT _Restore(LPVOID pParam);
    // Orders a category's records so that volumes are visited once: lower
    // disk first, split files last on their disk.
    static int R_CompareRestoreItems(CObject* a, CObject* b, LPARAM lParam);
    // Checks around each restored file and category: TRUE restore the file,
    // FALSE keep what is there.
    BOOL R_CheckBeforeRestore_File(CObjectInfo* pObject);
    int R_CheckAfterRestore_File(CObjectInfo* pObject, DWORD_PTR data, int nUnused);
    int R_CheckAfterRestore_Item(CTreeItemData* pItem);
    BOOL R_CanRestoreStreams(CString path);
    void R_DeleteRestoreUnits();
    // Extracts one record of the run and checks it afterwards: 0, or the
    // extraction's code; -3 when a file that came after its folder's
    // listing is kept by the check done again (R_RestoreFileOnce: one try).
    int R_RestoreFile(CObjectInfo* pObject, DWORD_PTR data);
    int R_RestoreFileOnce(CObjectInfo* pObject, DWORD_PTR data);
    CPtrArray m_arrRestoreUnits;  // CTreeItemData*, owned: the categories of the run, in order
    BOOL m_bCursorChanged = FALSE;  // a cursor scheme was restored: reload the cursors at the end
    BOOL m_bRestoreErrors = FALSE;  // an item of the run failed
    // While a restore runs, the check before each file asks the folder's
    // listing whether a file is in the way. A file found absent only there
    // is written without replacing anything (m_bWriteNewOnly); when that is
    // refused, the file is checked again by name.
    CFolderListing m_RestoreListing;
    // What an extraction under m_bWriteNewOnly answers when the name is taken.
    static const int kTargetInTheWay = -2;
    BOOL m_bListTargets = FALSE;
    BOOL m_bTargetUnlisted = FALSE;
    BOOL m_bWriteNewOnly = FALSE;

    // The archive's control files; every handler's ".kdat" goes here.
    CDataMainFiles m_DataMainFiles;
    CDataWinSettings m_DataWinSettings;
    CDataMyDoc m_DataMyDoc;
    CDataFav m_DataFav;
    CDataIE m_DataIE;
    CDataRegistry m_DataRegistry;
    CDataDesktop m_DataDesktop;
    CDataFonts m_DataFonts;
    // My Folders: the files and folders ticked in the shell tree.
    CDataShellFolders m_DataShellFolders;
    // Media playlists with their media files.
    CDataMediaPlaylist m_DataMediaPlaylist;
    // My Programs: last in the handler order.
    CDataMyPrograms m_DataMyPrograms;
    // Outlook Express identities and MSN users, as the restore dialogs ask them.
    CDataOEManager m_DataOEManager;
    CDataMSN m_DataMSN;
    CDataEudora m_DataEudora;
    CDataWAB m_DataWAB;
    // After "MSNSettings.reg" came back: imported below the key of the user
    // it was saved from, whose store root is then reset.
    void R_ImportMsnSettings(CObjectInfo* pObject);
    // Outlook: the MAPI profiles, backed up first among the profile handlers.
    CDataOLManager m_DataOLManager;
    // Restore side of the Outlook profiles (CBackupManagerOutlook.cpp): the
    // archived profile of a tree-item record, its rebuild after the
    // extraction (FALSE reports engine error 37), and the keys a restored
    // options or categories file may write.
    DWORD_PTR R_AddOutlookProfile(CBackupTreeItem* pItem);
    void R_ForgetArchivedProfiles();
    BOOL R_CreateOutlookProfile(CTreeItemData* pItem);
    static void GetOutlookSettingsKeys(int type, CStringArray& keys);

    // Open File Manager link (theOFMManager). Start-up: releases a snapshot
    // left over from an earlier run, or turns the link off for this program
    // run when the control program cannot be run. Sync takes the snapshot
    // before files are read (always TRUE); Unsync releases it whenever the
    // product is installed and its driver runs, enabled or not.
    void OFM_Start();
    BOOL IsOFMActive();
    BOOL OFM_Sync();
    BOOL OFM_Unsync();
    DWORD m_dwOFMRetryPause = 2000;  // ms after a failed start-up query; tests shorten it

    // Life cycle: a new job, between runs, and the workers.
    int Initialize();
    // Empties everything a job or a run left behind: lists, handlers,
    // totals, the tree-item list, the archive state and the size table.
    void ClearAll();
    // Replaces the live job with a new one unless bKeepJob; 1 when that
    // failed (reported), else 0. The text is not used.
    int InitializeBackup(BOOL bKeepJob, CString unused);
    // Starts an engine worker at the settings' priority with the notifier as
    // its parameter. A stop given before this run is forgotten now (and only
    // now). NULL when the thread could not start.
    CWinThread* BeginWorker(AFX_THREADPROC pfnWorker);
    CWinThread* m_pWorker = NULL;       // the last backup worker started; not owned
    int m_nCurrentDataPage = 0;         // the "My Profile" page shown last
    CStringList m_lstRestoreFolders;    // the restore's target-folder choice
    ULONGLONG m_ullVolumeCapacity = 0;  // last computed volume capacity
    // Set by every error line of the report (AddLogText kind 1): the run it
    // belongs to must end as failed. Cleared when a run's report starts
    // (Backup_CreateLog; a restore or test start clears it itself).
    BOOL m_bRunFailed = FALSE;

    // Collection and verification of the selection.
    // Fills the "My Profile" category tree and sets its ticks from the run
    // script or the job's "MainTree.xsel"; always 1.
    int FillDataView(HWND hTree);
    // Asks every handler for its selected items, in the fixed order; 0, 9
    // stopped, 32 no temporary tree could be made.
    int BuildSelectedItems();
    // A category without its handler in this program: an error line for each
    // element the run script names of it, or for the category when ticked.
    void ReportMissingHandler(const CString& label, int elementType, BOOL bTicked);
    // Checks the medium, starts the report and the verification worker,
    // which posts WM_ENGINE_VERIFYDONE to pWnd when it ends, wParam the
    // result of BuildSelectedItems (0 collected, 9 stopped, other: failed).
    // nTextId (-1: none) is a control of pWnd that gets the free-size text.
    BOOL VerifySelectedItems_Start(CWnd* pWnd, int nTextId);
    static UINT _Verify(LPVOID pParam);
    // What the verification worker runs; unset: BuildSelectedItems (checks
    // put a failing collection in its place).
    std::function<int()> m_fnCollectSelection;
    // Saves the job and every selection file (not in an unattended run,
    // which saves nothing and answers 0); non-zero when the job file was
    // not written.
    int SaveSelections();
    void Backup_SaveSelections();
    // Enables or greys every popup of the menu but the last (the main
    // window's menu when pMenu is NULL).
    void EnableMainMenu(BOOL bEnable, CMenu* pMenu = NULL);
    // TRUE when the free space of the job's medium is known; sizeText gets
    // it. Media that cannot be measured here (FTP, tape) pass unchecked.
    BOOL CheckMediaFreeSpace(CString& sizeText, BOOL bShowMessage);
    // Run-script hooks, wired to m_KRSEngine (tests replace them): TRUE when
    // the job is defined by a script, and whether the script selects a
    // data-tree item (item type, text, the item record's data).
    std::function<BOOL()> m_fnIsScriptDefinedJob;
    std::function<BOOL(int type, const CString& text, DWORD_PTR data)> m_fnScriptSelectsItem;
    // The elements of one kind that a script-defined job names
    // (CKRSEngine::GetScriptElements).
    std::function<void(int elementType, CStringArray& names)> m_fnScriptElements;
    // Points these hooks and My Folders' one at m_KRSEngine.
    void WireRunScriptHooks();

    // Job shortcut, shutdown and CD autorun.
    // "<folder>\<jobName>.lnk" starting this program with the job; TRUE
    // when it exists afterwards (an existing file is left alone).
    BOOL CreateJobShortCut(CString jobName, CString folder);
    void ShutdownComputer();
    // The CD auto-insert notification off at start, and back at exit to the
    // value read at start. Both do nothing unless the setting asks for it.
    DWORD DisableCDAutorun();
    void RestoreCDAutorun();
    BOOL m_bCDAutorunChanged = FALSE;  // DisableCDAutorun wrote the value
    BOOL m_bCDAutorunExisted = FALSE;  // the value was there before
    DWORD m_dwCDAutorun = 0;           // and held this

    // Backup run: destination check, the worker and its volumes, segments
    // and finish. Results are engine error codes (0 success).
    int CheckDestinationSpace(ULONGLONG ullNeeded);
    // 0 when the worker was started.
    int StartBackup(HWND hWnd);
    int Backup_CreateIniFile();
    int CreateShortcutStep();
    static UINT _Backup(LPVOID pParam);
    int CollectItems(CObArray& items);
    // 0 loaded, 23 none found (normal backup), 9 cancelled, else an error.
    int Zip_LoadDBBackup();
    int EraseRemovableMedia();
    void FinalizeBackupThread(int result);
    ULONGLONG CalcVolumeCapacity(int nFiles);
    ULONGLONG GetVolumeCapacity() const { return m_ullVolumeCapacity; }
    // 0, 8 try again, 39 the user gave up.
    int Zip_CheckSplitSize(ULONGLONG ullCapacity);
    int Zip_OpenCreateZipFile(BOOL bContinuing);
    int Zip_FinalizeBackup(CObArray* pRunNodes);
    int Zip_AddFile(CString source, CString targetFolder, CObArray* pRunNodes);
    int CompareWithCatalogue(CObjectInfo* pItem, BOOL& bChanged, BOOL& bFound);
    // The zip entry an earlier run stored the item under, as the archive
    // looks it up.
    CString Backup_EarlierEntryName(CObjectInfo* pItem);
    // Sends a finished archive file (zip job) or the run's copied files
    // (plain-copy job) to the job's FTP server: 0 sent, 41 nothing to send,
    // 42 failed (the FTP log and the reason are then in the run report).
    int Zip_UploadToFTP(CString path);
    // The job's FTP fields as the upload library takes them; the file list
    // is left alone. archivePath names the run's backup (its folder for a
    // plain copy).
    void MapFTPSettings(CFTPSettings& settings, const CString& archivePath);
    // The files one upload call sends: FALSE when there are none.
    BOOL AddFTPFiles(CFTPSettings& settings, const CString& path);
    // Volumes on an FTP server hold at most this many bytes; the error
    // dialog's countdown of the upload and its tick. Tests shorten them.
    ULONGLONG m_ullFTPVolumeCapacity = 2000000000ULL;
    int m_nFTPRetryCountdown = 60;
    UINT m_nFTPCountdownTick = 1000;
    // Writes the volumes (zip) or the run's nodes of this disc (plain copy)
    // to the job's recorder through the write dialog: 0 written or nothing
    // to do (packet writing), 46 not written.
    int Zip_CopyToCD(CStringArray* pFiles, CString* pBasePath, BOOL bLastDisc, CObArray* pNodes, BOOL bNoErase);
    // Points the notifier at the run's window again: a modal loop on the
    // worker frees the temporary window object it held.
    void RestoreNotifyWindow();
    int m_nFailedItems = 0;     // files of this run that could not be stored
    int m_nPrevBackupType = -1; // backup type of the previous run, -1 unknown
    // Steps of the backup worker.
    struct BackupRun;
    int Backup_Run();
    int Backup_WriteVolumes(BackupRun& run);
    int Backup_StoreItem(BackupRun& run, CObjectInfo* pItem);
    // Hands the archive the next small files it will add, to be read ahead.
    void Backup_ReadAhead(BackupRun& run);
    int Backup_StoreSegment(BackupRun& run, CObjectInfo* pItem);
    void Backup_EnterPieces(BackupRun& run);
    void Backup_ContinueFromPreviousRun();
    void Backup_PrepareArchive();
    void Backup_DiscardPartial();
    BOOL Backup_ReplaceCopyFolder(const CString& written, const CString& target);
    BOOL Backup_IsForeignOutput(const CString& path);
    int Backup_StoreCopySegment(BackupRun& run, CObjectInfo* pItem);
    ULONGLONG Backup_CopyRoom(const BackupRun& run);
    // Whether a new file goes whole into the plain copy's volume; if not,
    // either its first piece is set up or the volume ends.
    BOOL Backup_CopyFits(BackupRun& run, const CString& path, ULONGLONG size);
    void Backup_NotePreviousSet(const CString& archive);
    void Backup_RemovePreviousSet();
    BOOL Backup_LeaveMedium();
    // Called at the steps of a backup run that write or replace archive files
    // ("volume", "close", "catalogue", "trailer", "replace"), with the file;
    // tests make a step fail by throwing from it.
    std::function<void(const char* step, const CString& path)> m_fnRunStepSeam;
    void RunStep(const char* step, const CString& path)
    {
        if (m_fnRunStepSeam)
            m_fnRunStepSeam(step, path);
    }
    // A question of the run: an error line and the cancel answer when unattended.
    int AskUser(const CString& text, UINT type);
    static CString LoadText(UINT id);

    // Report mail. SendEmail sends one mail with the settings' server login
    // (the test text when the body is empty; attachments separated by "," or
    // ";"): FALSE with the reason in *error when it was not accepted.
    // SendReportMail mails the run report when the settings and the job ask
    // for it and records the outcome in the report: TRUE when no mail was due
    // or it was sent.
    BOOL SendEmail(CString server, int port, CString sender, CString recipients, CString subject, CString body,
                   CString attachments, CString* error);
    BOOL SendReportMail(BOOL errors, int backupStatus, int verifyStatus);
    DWORD m_dwMailTimeoutMs = 60000;  // idle time allowed for a server reply

    // Self-extracting archive: the restore stub (resource "SFX_EXE" of the
    // language module) written bare beside a backup, or built into one
    // executable with the run's archive appended behind it.
    enum SFXStep { kSFXNothing = 0, kSFXBuild = 1, kSFXStubOnly = 2 };
    struct SFXStepInput
    {
        BOOL bSelfExtracting;   // the job's option
        int nMediaType;
        BOOL bCompressed;       // zip, not a plain copy
        BOOL bSingleVolume;     // the run closed no volume
        BOOL bEnabled;          // setting SFXEnable
        CString strSizeLimit;   // setting SFXSize; "2GB" when it gives 0
        ULONGLONG ullSize;      // "shfolder.dll" and the archive together
    };
    // What follows a complete backup (or its passed test): build the
    // executable, write the bare stub beside the archive, or nothing.
    static int DecideSFXStep(const SFXStepInput& input);
    // The decision for the run just written; pSize (may be NULL) gets the
    // size of the executable it would build.
    int GetSFXStep(ULONGLONG* pSize);
    // The engine's part of the step for a decision: report tag and log lines,
    // then the build started or the bare stub written. TRUE only when a
    // build started; it ends with WM_ENGINE_NOTIFY 29 or 30 to hWnd.
    BOOL RunSFXStep(int step, HWND hWnd);
    // Writes "QXRZada_SFX.exe" into the folder (a new temporary folder below
    // the work folder when it is empty or missing). FALSE on any failure.
    BOOL CreateEXEFile_Extract(CString& stubPath, CString folder);
    // Starts the build worker; hWnd (may be NULL) receives its messages.
    BOOL CreateEXEFile_Append(HWND hWnd);
    static UINT _CreateSFX(LPVOID pNotifier);
    static void OnSFXProgress(DWORD dwDoneLow, DWORD dwDoneHigh, LPVOID pNotifier);
    // TRUE when the file ends with the self-extractor's end marker.
    static BOOL ValidateExeFile(const CString& path);
    // Bytes of the restore stub that the language module carries; 0 without one.
    static ULONGLONG GetSFXStubSize();
    BOOL AddSFXStubToList(CStringArray& files);
    int SFX_Build();
};

// Switches Windows 9x off; with EWX_FORCE the shell's "explorer.exe"
// processes are ended first. FALSE when the process functions are missing.
BOOL ShutdownWin9x(UINT flags);

extern CBackupManager theBackupManager;
