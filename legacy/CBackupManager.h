// The restore utility's engine: here the archive object, the table of
// contents, the recognition of a picked backup (the trailer of a zip volume
// set or the descriptor of a CD backup) with its password check, and the
// whole-file decipher of CD members.
#pragma once
#include <afx.h>
#include <afxthread.h>

#include <functional>

#include "CBackupTreeItem.h"
#include "CCDTOCItemManager.h"
#include "CDataDesktop.h"
#include "CDataEudora.h"
#include "CDataFav.h"
#include "CDataFonts.h"
#include "CDataIE.h"
#include "CDataMyPrograms.h"
#include "CDataMSN.h"
#include "CDataOEManager.h"
#include "CDataOLManager.h"
#include "CDataRegistry.h"
#include "CDataShellFolders.h"
#include "CDataWAB.h"
#include "CDataWinSettings.h"
#include "CDiskChangeCallback.h"
#include "CProgressNotifier.h"
#include "CZipArchiveEx.h"
#include "COEData.h"

class CItemsTreeWnd;

namespace extractor {

// The password prompt (dialog 155): TRUE with the typed text for OK, FALSE
// for Cancel. Tests and the dialog code install theirs; without one the
// prompt is cancelled and a debug line says so.
typedef std::function<BOOL(CString& typed)> PasswordPrompt;
PasswordPrompt SetPasswordPrompt(PasswordPrompt prompt);
// Runs the installed password prompt; FALSE (cancelled) without one.
BOOL AskPassword(CString& typed);

// A missing volume: the insert-disk dialog (removable and CD-ROM drives) or
// the locate dialog, with the file name, the message (empty for the locate
// dialog) and the folder to look in. TRUE with the folder for OK, FALSE for
// Cancel; without a seam the request is cancelled.
typedef std::function<BOOL(const CString& name, const CString& message, CString& folder)> VolumePrompt;
VolumePrompt SetVolumePrompt(VolumePrompt prompt);

// The data of an item of the restore tree: the stored item (or none) and
// its data code.
struct CTreeItemData
{
    CBackupTreeItem* pItem;
    int nType;
};

class CBackupManager
{
public:
    enum { kTrailerSize = 80, kDescriptorSize = 128, kKeySize = 16 };

    CBackupManager();
    ~CBackupManager();

    // 1 when the backup may be opened (also without a trailer); 0 when the
    // file cannot be read, is damaged, cannot be deciphered with the key of
    // this installation, or the prompt was cancelled.
    int Zip_EndofFileRead(CString path);
    // The select-backup page's steps for a 128-byte descriptor: 1 with the
    // backup state set for CD mode and the backup file the descriptor's
    // folder; 0 as above.
    int ReadCDDescriptor(CString path);
    static BOOL IsCDDescriptor(CString path);
    // Sets the disc flag when path lies on a CD-ROM drive whose disc the
    // writer control reports as recordable; fails silently.
    void DiscTest(CString path);

    // 1 ok, 0 failure (a debug line says which). Keyed by the archive
    // password; with realSize the output ends there, else the padding stays
    // (maindata.ini drops its trailing zeros).
    int DecryptFile(CString source, CString target, DWORD realSize = 0);

    // Posts a run notification to the progress page when a run is active.
    void NotifyRun(UINT code);
    std::function<void(UINT code)> m_pfnNotify;

    // The 16-byte trailer key from "QXRExtractor.ini" in the program folder
    // ([Archive] TrailerKey, 32 hex digits, no zero byte). FALSE when missing
    // or malformed; that is logged once, without the value.
    BOOL LoadTrailerKey(BYTE key[kKeySize]);
    void ForgetTrailerKey() { m_bKeyLogged = FALSE; }

    // Engine object and opening a backup: 0 ok, 9 no such file, 10 error
    // shown or volume request cancelled, 11 wrong zip password, 17 table of
    // contents unreadable.
    int Initialize();
    void SetMode(int mode);
    void ClearAll();
    int R_OpenFile(CString path);
    int Zip_OpenZipFile(CString path);
    int R_LocateFileAndOpenZip(CString& path);
    int Zip_ExtractFiles(CStringArray& names, CString folder);
    void Zip_CloseZipFile();
    BOOL R_LoadCDTableOfContents(CString folder);
    int R_LoadTreeFile();
    int Fav_LoadList();
    // The restore tree of the stored items, with My Folders and My Programs.
    int R_FillDataView(CItemsTreeWnd* pTree);
    // The My Folders tree below a root item with the root caption.
    int R_FillFoldersView(CItemsTreeWnd* pTree);
    // The restore start from the checked items of that tree.
    int R_StartRestore(HWND page, CItemsTreeWnd* pTree);
    int Fav_GetItemCount() { return m_Fav.GetItemCount(); }
    int Desktop_FillRestoreView(CItemsTreeWnd* pTree);
    void Desktop_SetRestoreLocation(int alternative, CString folder) { m_Desktop.SetRestoreLocation(alternative, folder); }
    int Fonts_FillRestoreView() { return m_Fonts.FillRestoreList(); }
    int WAB_FillRestoreData() { m_WAB.FillRestoreData(); return 1; }
    CString WAB_GetBackedUpFileName() const { return m_WAB.m_strBackedUpName; }
    int IE_FillRestoreView() { return m_IE.FillRestoreList(); }
    int Registry_FillRestoreView() { return m_Registry.FillRestoreList(); }
    int WinSettings_FillRestoreView() { return m_WinSettings.FillRestoreList(); }
    // My Programs: 1 when the stored programs were read, else the
    // extraction's result; the list view of the My Programs page.
    int Programs_LoadList();
    int Programs_FillRestoreView(HWND list) { return m_Programs.FillRestoreList(list); }

    // The restore run. checkedTypes are the data codes of the checked items
    // of the restore tree in tree order. 0 the worker started, 13 nothing to
    // restore, else the failing handler's result.
    int R_StartRestore(HWND page, const CWordArray& checkedTypes);
    // identityKeys: the stored identity of each type 2 of checkedTypes, in order.
    int R_StartRestore(HWND page, const CWordArray& checkedTypes, const CStringArray& identityKeys);

    // The mail programs' pages.
    int AddIdentity(CString key, CString displayName);
    BOOL SetIdentityTarget(CString key, CString targetId, int index);
    COEData* GetIdentity(const CString& key) const;
    int OL_FillRestoreView(CItemsTreeWnd* pTree);
    int Eudora_FillRestoreView(CItemsTreeWnd* pTree, CString path);
    int MSN_FillRestoreView() { return m_MSN.FillRestoreList(); }
    CString MSN_GetSignInName(int index) const { return m_MSN.GetSignInName(index); }
    int MSN_SetRestoreAll(int all) { return m_MSN.SetRestoreAll(all); }
    CDataMSN* GetMSNHandler() { return &m_MSN; }
    BOOL IsOutlookAvailable() const { return m_Outlook.m_bAvailable; }
    BOOL IsEudoraAvailable() { return m_Eudora.IsAvailable(); }
    BOOL IsMSNAvailable() const { return m_MSN.IsAvailable(); }
    // Returns at once without a worker; else stops it and waits, pumping
    // messages, until it has ended.
    void Abort();
    BOOL IsRunning() const;
    void R_CreateLog();
    void AddReportLine(const CString& text);
    CString GetReportText() const { return m_strReport; }
    ULONGLONG GetRunTotal() const { return m_nRunTotal; }
    int GetRunItemCount() const { return static_cast<int>(m_RunTypes.GetSize()); }
    static int CompareRestoreEntries(CObject* a, CObject* b, LPARAM);

    // Existing targets and after-restore actions. A failed action is a
    // report line that fails the run; the result stays 1.
    BOOL R_CheckBeforeRestore_File(CString target, int runType, WORD index, int typeCode);
    int R_CheckAfterRestore_File(CString target, int typeCode, CString extra1, CString extra2);
    // FALSE when the user keeps the mail program open.
    BOOL CheckOutlookRunning();
    BOOL CheckOutlookExpressRunning();
    // Imports with the Windows folder's regedit, waiting for it.
    BOOL RunRegistryFile(CString path);
    // 1 when every find was replaced and the file put in place (or nothing
    // was found in a UTF-16 file); 0 with the file as it was.
    BOOL ReplaceRegFile(CString path, CString find, CString replace);

    CString m_strReport;
    CProgressNotifier m_Notifier;
    CDiskChangeCallback m_DiskChange;
    CCDTOCItemManager m_CDTOCItemManager;
    CString m_strRootCaption;
    CDataOEManager m_OEManager;
    CDataOLManager m_Outlook;
    CDataEudora m_Eudora;
    CDataMSN m_MSN;
    CMapStringToOb m_Identities;  // stored identity key -> COEData, owned
    CStringArray m_IdentityNames; // the identities of the run, in order
    CDataShellFolders m_Folders;
    CDataFav m_Fav;
    CDataWAB m_WAB;
    CDataFonts m_Fonts;
    CDataDesktop m_Desktop;
    CDataRegistry m_Registry;
    CDataIE m_IE;
    CDataWinSettings m_WinSettings;
    CObArray m_StoredItems;  // CBackupTreeItem, owned
    CPtrArray m_ItemData;    // CTreeItemData, owned
    CWordArray m_RunTypes;
    BOOL m_bCursorsChanged;
    ULONGLONG m_nRunTotal;
    BOOL m_bCloseAfterError;
    CZipArchiveEx m_ZipArchive;
    // The replace policy for existing My Folders targets: 0 keep, 1 replace
    // when the archived file is not older, 2 replace.
    int m_nReplacePolicy;
    BOOL m_bRenameIdentityFiles;  // keep existing identity files under numbered names
    BOOL m_bCopyAddressBook;      // keep an existing address book under a numbered name
    DWORD m_nCloseWaitMs;         // time a closed mail program gets to go
    CString m_strPstPath;         // the restored PST
    CString m_strProfileName;     // the Outlook profile of the restored accounts
    CDataMyPrograms m_Programs;
    // The after-restore step's two strings of the item type being restored.
    CString m_strExtra1;
    CString m_strExtra2;

private:
    static UINT _Restore(LPVOID pParam);
    void RunWorker();
    // One entry, all its parts: FALSE when the run must stop; failures mark
    // m_bRunFailed.
    BOOL RestoreEntry(CAddInfo& entry, int runType, BOOL& volumeFailed);
    CDataBase* HandlerOf(int type);
    // My Programs in a run: the preparation (checked programs, report lines
    // for those that cannot be prepared), the next prepared program for a
    // type 22, and the steps after its files.
    int Programs_StartRestore();
    CDataApplicationObject* Programs_NextInRun();
    void Programs_Finish(CDataApplicationObject* pProgram);
    int m_nNextProgram = 0;
    BOOL m_bProgramsFailed = FALSE;
    void DeleteIdentities();
    CString m_strMarker;
    CWinThread* m_pWorker;
    BOOL m_bStop;
    // Whole-program checks hold a run after its first entry until the file
    // named by QXR_RESTORE_GATE exists (or a stop comes), so that a stop or a
    // close certainly meets a run under way. Unset: no hold.
    CString m_strRunGate;
    int m_nEntriesInRun = 0;
    void WaitAtRunGate();
    BOOL m_bRunFailed;

    enum HeaderResult { headerOk, headerCancelled, headerFailed };
    // Deciphers the stored password of a trailer or descriptor and runs the
    // password check.
    HeaderResult CheckStoredPassword(const BYTE* enciphered, UINT length);
    BOOL PasswordCheck(const CString& stored);
    // Plain members stored only under ".bf0" names: the header says no
    // password, the members say otherwise.
    BOOL HasOnlyEncipheredMainFile(const CString& zipPath);

    BOOL m_bKeyLogged;
};

extern CBackupManager theBackupManager;

}  // namespace extractor
