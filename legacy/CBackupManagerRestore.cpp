// The engine's opening of a picked backup and its restore run.
#include <afxwin.h>

#include "CBackupManager.h"
#include "CDlg_OpeningBackup.h"
#include "CItemsTreeWnd.h"
#include "CProjectDataManager.h"
#include "CZipException.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

// Asks for the folder of a volume that was not found. While it is empty nobody can be asked, and
// R_LocateFileAndOpenZip gives up with 10.
VolumePrompt g_volumePrompt;

// AddReportLine puts its lines in front of one of these markers, so a template needs both of them,
// each in its own section.
const char kInfoMarker[] = "<!--$RestoreInfo$-->";
const char kStatusMarker[] = "<!--$RestoreSt$-->";
const char kReportTemplate[] =
    "<html><head><title>Quillmoor 4.0 Restore Report</title></head><body>\r\n"
    "<h2>Quillmoor 4.0</h2>\r\n"
    "<h3>Restore File Information</h3>\r\n<!--$RestoreInfo$-->\r\n"
    "<h3>Restore Status</h3>\r\n<!--$RestoreSt$-->\r\n"
    "</body></html>\r\n";
// Extraction writes to the target's name with this suffix, and the result takes the target's name
// only when it is complete.
const char kPartSuffix[] = ".qxrpart";

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CString Res1(UINT id, const CString& arg)
{
    CString text;
    AfxFormatString1(text, id, arg);
    return text;
}

// Texts from the archive or the disc go into the HTML report as text.
CString HtmlText(const CString& text)
{
    // One pass over the source characters, so the ampersand of a replacement already written is
    // not replaced again. A newline becomes a line break, which keeps the lines of longer messages
    // apart.
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        switch (text[i]) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "<br>"; break;
        default: out += text[i];
        }
    }
    return out;
}

// The length of a file on disk, or -1 when it cannot be read.
LONGLONG FileLength(const CString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return -1;
    // The high part is widened before the shift, as a DWORD cannot be shifted by 32. High 1 and
    // low 5 give 4294967301.
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Piece k of a split member: the member name itself, then ".001", ".002" ...
CString PieceName(const CString& member, int k)
{
    if (k == 0)
        return member;
    CString name;
    // Three digits at least: piece 1 of "a.doc" is "a.doc.001", and piece 12 is "a.doc.012".
    name.Format("%s.%.3d", member.GetString(), k);
    return name;
}

// TRUE when the table holds a piece under that name with the same split name.
BOOL IsPieceOf(CCDTOCItemManager& toc, const CString& pieceName, const CString& splitName)
{
    // The name alone would not do: a separate file that happens to be called "data.001" must not
    // be joined to "data". The common split name tells the two cases apart.
    int global = -1, disc = -1;
    CCDObject object;
    return toc.FindPath(pieceName, global, disc) && toc.GetObject(object, static_cast<WORD>(global)) &&
           object.m_strSplitName == splitName;
}

// A drive without a disk gives INVALID_FILE_ATTRIBUTES as well, so a volume whose disk is not
// inserted counts as not there, and R_LocateFileAndOpenZip asks for it.
BOOL FileExists(const CString& path)
{
    const DWORD attr = ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Only shows the error; the exception still belongs to the caller, who deletes it.
void ShowOpenFailure(CException* e)
{
    char text[512] = {};
    e->GetErrorMessage(text, sizeof(text));
    CString message = text;
    message += "\n\n" + Res(IDS_X_OPEN_BACKUP_FAILED);
    PromptBox(message, MB_OK | MB_ICONERROR);
}

}  // namespace

// Hands back the earlier prompt, so that a caller can put it back when it is done.
VolumePrompt SetVolumePrompt(VolumePrompt prompt)
{
    VolumePrompt previous = g_volumePrompt;
    g_volumePrompt = prompt;
    return previous;
}

int CBackupManager::Initialize()
{
    m_Outlook.Initialize();
    m_OEManager.Initialize();
    m_Folders.Initialize();
    m_Fav.Initialize();
    m_WAB.Initialize();
    m_Programs.Initialize();
    m_Fonts.Initialize();
    m_Eudora.Initialize();
    m_Desktop.Initialize();
    m_Registry.Initialize();
    m_IE.Initialize();
    m_WinSettings.Initialize();
    m_MSN.Initialize();
    ClearAll();
    return 0;
}

void CBackupManager::SetMode(int mode)
{
    m_Outlook.SetMode(mode);
    m_OEManager.SetMode(mode);
    m_Folders.SetMode(mode);
    m_Fav.SetMode(mode);
    m_WAB.SetMode(mode);
    m_Programs.SetMode(mode);
    m_Fonts.SetMode(mode);
    m_Eudora.SetMode(mode);
    m_Desktop.SetMode(mode);
    m_Registry.SetMode(mode);
    m_IE.SetMode(mode);
    m_WinSettings.SetMode(mode);
    m_MSN.SetMode(mode);
    // The identities live in the map and not as members, so they are walked on their own. One
    // added later takes its mode from m_Outlook in AddIdentity.
    POSITION pos = m_Identities.GetStartPosition();
    while (pos != NULL) {
        CString key;
        CObject* p = NULL;
        m_Identities.GetNextAssoc(pos, key, p);
        static_cast<COEData*>(p)->SetMode(mode);
    }
}

int CBackupManager::Desktop_FillRestoreView(CItemsTreeWnd* pTree)
{
    const int result = m_Desktop.FillRestoreData();
    if (result != 0)
        return result;
    return m_Desktop.FillRestoreTree(pTree);
}

// Frees the tree rows' data and the stored items they point to. Rows filled before this call keep
// their old pointers, so the tree has to be filled again before its item data is used.
void CBackupManager::ClearAll()
{
    for (INT_PTR i = 0; i < m_ItemData.GetSize(); ++i)
        delete static_cast<CTreeItemData*>(m_ItemData.GetAt(i));
    m_ItemData.RemoveAll();
    for (INT_PTR i = 0; i < m_StoredItems.GetSize(); ++i)
        delete m_StoredItems.GetAt(i);
    m_StoredItems.RemoveAll();
    m_Outlook.ClearAll();
    DeleteIdentities();
    m_nRunTotal = 0;
    m_RunTypes.RemoveAll();
}

// Opens a picked backup and brings its index and item files to the work folder. Gives 0 when done,
// 9 for a path that does not exist, 10 while a run is going or when the archive cannot be opened,
// 11 without the right password and 17 when the table of contents does not load. The work folder
// and backup path of the last backup are given up before the new one is tried.
int CBackupManager::R_OpenFile(CString path)
{
    if (path.IsEmpty() || !PathExists(path))
        return 9;
    if (IsRunning())
        return 10;
    theProjectManager.DeleteWorkFolder();
    theProjectManager.SetBackupFile(path);
    m_strPstPath.Empty();
    m_strProfileName.Empty();
    m_Notifier.SetRunning();
    // The destructor resets the running event on each way out, the early returns included.
    struct Done
    {
        CProgressNotifier& n;
        ~Done() { n.m_RunningEvent.Reset(); }
    } done{m_Notifier};
    CDlg_OpeningBackup opening;
    opening.Show();

    if (!theProjectManager.m_bCDMode) {
        theProjectManager.SetPassword("");
        const int result = Zip_OpenZipFile(path);
        if (result != 0)
            return result;
    } else {
        // In CD mode no zip is opened: the table is read straight from the path, and the archive
        // object only gets its encryption settings for the extraction later.
        Zip_CloseZipFile();
        if (!R_LoadCDTableOfContents(path))
            return 17;
        m_ZipArchive.SetEncryption(theProjectManager.m_bPasswordProtected != FALSE, "");
        m_ZipArchive.SetEncryptionPassword(theProjectManager.m_bPasswordProtected ? theProjectManager.m_strArchivePassword
                                                                                 : CString());
    }
    m_ZipArchive.SetMode(theProjectManager.m_bCDMode ? CZipArchiveEx::modeCD : CZipArchiveEx::modeZip);

    CStringArray names;
    // A backup in volumes carries its table of contents inside the archive. Both index files must
    // be in the work folder before R_LoadCDTableOfContents can read them there.
    if (theProjectManager.m_nVolumeCount > 0) {
        names.Add("indexq.kix");
        names.Add("index.kix");
    }
    names.Add("maindata.ini");
    names.Add("treeobj.kdat");
    int result = 0;
    // Only 11, a bad password, goes round again. The first try runs with the empty password, so an
    // archive without one asks nothing, and the message about a wrong password waits until a typed
    // one has failed.
    for (int attempt = 0;; ++attempt) {
        result = Zip_ExtractFiles(names, "");
        if (result != 11) {
            if (result == 0 && !theProjectManager.m_bCDMode && theProjectManager.m_nVolumeCount > 0 &&
                !R_LoadCDTableOfContents(theProjectManager.GetWorkFolder()))
                return 17;
            break;
        }
        if (attempt > 0)
            AfxMessageBox(IDS_X_INCORRECT_PASSWORD, MB_OK | MB_ICONERROR);
        CString typed;
        if (!AskPassword(typed)) {
            // On cancel the last wrong password is forgotten, and the 11 still in result goes back
            // to the caller.
            theProjectManager.SetPassword("");
            break;
        }
        theProjectManager.SetPassword(typed);
        // GetBuffer gives this string a buffer of its own, so the wipe cannot reach the text
        // handed to SetPassword. It has to come before ReleaseBuffer sets the length to 0.
        SecureZeroMemory(typed.GetBuffer(typed.GetLength()), typed.GetLength());
        typed.ReleaseBuffer(0);
    }
    return result;
}

// Closes whatever archive is open and opens this one read-only. A bad password comes back as 11
// without a message; other failures are shown and come back as 10.
int CBackupManager::Zip_OpenZipFile(CString path)
{
    Zip_CloseZipFile();
    m_ZipArchive.SetCallback(NULL);
    m_ZipArchive.SetSpanCallback(&m_DiskChange);
    m_Notifier.m_pEngine = this;
    // With no window set, R_LocateFileAndOpenZip shows its open errors in a box; with one they go
    // to the report alone.
    m_Notifier.m_hWnd = NULL;
    // Inside a whole open the event stays set until the open ends.
    const BOOL inOpen = m_Notifier.m_RunningEvent.IsSet();
    m_Notifier.SetRunning();
    m_ZipArchive.SetAdvanced(1500000, 65536, 32768);
    try {
        m_ZipArchive.Open(path, ::CZipArchive::zipOpenReadOnly, 0);
        if (!theProjectManager.GetPassword().IsEmpty())
            m_ZipArchive.SetPassword(theProjectManager.GetPassword());
        if (theProjectManager.m_bPasswordProtected) {
            m_ZipArchive.SetEncryption(true, "");
            m_ZipArchive.SetEncryptionPassword(theProjectManager.m_strArchivePassword);
        }
    } catch (CZipException* e) {
        const int cause = e->m_iCause;
        if (cause != CZipException::badPassword)
            ShowOpenFailure(e);
        e->Delete();
        if (!inOpen)
            m_Notifier.Finish(1);
        return cause == CZipException::badPassword ? 11 : 10;
    } catch (CException* e) {
        ShowOpenFailure(e);
        e->Delete();
        if (!inOpen)
            m_Notifier.Finish(1);
        return 10;
    }
    if (!inOpen)
        m_Notifier.Finish(1);
    return 0;
}

// Opens a volume in place of the one open now and asks for its disk until the file is found. path
// comes back as the place where it was found. Gives 0, 10 for a cancel or a failed open, or 11 for
// a bad password; in CD mode there is nothing to open.
int CBackupManager::R_LocateFileAndOpenZip(CString& path)
{
    if (theProjectManager.m_bCDMode)
        return 0;
    while (!FileExists(path)) {
        const CString name = FileNamePart(path);
        CString folder = FolderPart(path);
        CString message;
        // GetDriveType wants the root with its backslash, "D:\" for "D:\set\b.002". A path without
        // a drive letter counts as unknown, and the prompt then gets an empty message.
        const UINT driveType = path.GetLength() >= 2 && path[1] == ':' ? ::GetDriveTypeA(path.Left(2) + "\\")
                                                                     : DRIVE_UNKNOWN;
        if (driveType == DRIVE_REMOVABLE || driveType == DRIVE_CDROM) {
            const int dot = name.ReverseFind('.');
            const CString ext = dot >= 0 ? name.Mid(dot + 1) : CString();
            if (ext.CompareNoCase("qxr") == 0) {
                message = Res1(IDS_X_INSERT_LAST_DISK, name);
            } else if (theProjectManager.m_bDisc) {
                message = Res1(IDS_X_INSERT_DISK_FILE, name);
            } else {
                CString number;
                // The numbers in the extensions start at 0 and the disks at 1: "b.002" asks for
                // disk 3. An extension that does not start with a digit gives 0 and asks for disk
                // 1.
                number.Format("%d", atoi(ext) + 1);
                AfxFormatString2(message, IDS_X_INSERT_DISK_MEMBER, number, name);
            }
        }
        // The prompt gets the present folder and can put another one in its place. The loop then
        // tests the new path, so a wrong folder leads to the next question and only a cancel ends
        // it.
        if (!g_volumePrompt || !g_volumePrompt(name, message, folder)) {
            AddReportLine(Res1(IDS_X_VOLUME_CANCELLED, name));
            return 10;
        }
        path = JoinFolder(folder, name);
    }
    // The open archive is closed only now that the new volume is in reach; a cancel above leaves
    // it open.
    Zip_CloseZipFile();
    m_ZipArchive.SetAdvanced(1500000, 65536, 32768);
    try {
        m_ZipArchive.Open(path, ::CZipArchive::zipOpenReadOnly, 0);
        if (!theProjectManager.GetPassword().IsEmpty())
            m_ZipArchive.SetPassword(theProjectManager.GetPassword());
        if (theProjectManager.m_bPasswordProtected) {
            m_ZipArchive.SetEncryption(true, "");
            m_ZipArchive.SetEncryptionPassword(theProjectManager.m_strArchivePassword);
        }
    } catch (CZipException* e) {
        const int cause = e->m_iCause;
        if (cause != CZipException::badPassword) {
            char text[512] = {};
            e->GetErrorMessage(text, sizeof(text));
            AddReportLine(text);
            if (m_Notifier.m_hWnd == NULL)
                ShowOpenFailure(e);
        }
        e->Delete();
        return cause == CZipException::badPassword ? 11 : 10;
    } catch (CException* e) {
        if (m_Notifier.m_hWnd == NULL)
            ShowOpenFailure(e);
        e->Delete();
        return 10;
    }
    return 0;
}

// Brings the named members to folder, or to the work folder when none is given. A name the archive
// does not hold is passed over, so 0 does not prove that each file is there. In CD mode nothing is
// extracted.
int CBackupManager::Zip_ExtractFiles(CStringArray& names, CString folder)
{
    if (theProjectManager.m_bCDMode)
        return 0;
    CWaitCursor wait;
    if (folder.IsEmpty())
        folder = theProjectManager.GetWorkFolder();
    if (theProjectManager.m_nVolumeCount > 0) {
        for (INT_PTR i = 0; i < names.GetSize(); ++i) {
            int index = -1, disc = -1;
            // Names that the table lacks or that lie on the disc already open need no change of
            // volume.
            if (!m_CDTOCItemManager.FindPath(names[i], index, disc) ||
                static_cast<DWORD>(disc) == m_CDTOCItemManager.m_nCurrentDisc)
                continue;
            CString volume = m_CDTOCItemManager.GetVolumeFileName(theProjectManager.GetBackupFile(), disc);
            const int result = R_LocateFileAndOpenZip(volume);
            if (result != 0) {
                // No disc has this number, so the next search opens its volume anew instead of
                // relying on an archive that may be closed.
                m_CDTOCItemManager.m_nCurrentDisc = static_cast<DWORD>(-1);
                return result;
            }
            m_CDTOCItemManager.m_nCurrentDisc = disc;
        }
    }
    if (m_ZipArchive.IsClosed())
        return 10;
    if (!theProjectManager.GetPassword().IsEmpty())
        m_ZipArchive.SetPassword(theProjectManager.GetPassword());
    try {
        for (INT_PTR i = 0; i < names.GetSize(); ++i) {
            const int index = m_ZipArchive.FindFile(names[i]);
            // The qualified call takes the base class's plain extraction, not the CZipArchiveEx
            // form with a part name and a real size that RestoreEntry uses.
            if (index >= 0)
                m_ZipArchive.CZipArchive::ExtractFile(static_cast<WORD>(index), folder, false, NULL, 65536);
        }
    } catch (CZipException* e) {
        const int cause = e->m_iCause;
        if (cause != CZipException::badPassword)
            ShowOpenFailure(e);
        e->Delete();
        return cause == CZipException::badPassword ? 11 : 10;
    } catch (CException* e) {
        ShowOpenFailure(e);
        e->Delete();
        return 10;
    }
    return 0;
}

// Closes the archive and lets no MFC exception out. When the usual close throws, a second one with
// afAfterException follows, and its failure is dropped. The error flag that RestoreEntry sets is
// cleared in any case, so it counts for one close.
void CBackupManager::Zip_CloseZipFile()
{
    if (!m_ZipArchive.IsClosed()) {
        try {
            m_ZipArchive.Close(m_bCloseAfterError ? ::CZipArchive::afWriteDir : ::CZipArchive::afNoException, true);
        } catch (CException* e) {
            e->Delete();
            try {
                m_ZipArchive.Close(::CZipArchive::afAfterException);
            } catch (CException* e2) {
                e2->Delete();
            }
        }
    }
    m_bCloseAfterError = FALSE;
}

BOOL CBackupManager::R_LoadCDTableOfContents(CString folder)
{
    // Emptied first, so that a failed load leaves no entries of the last backup behind. The path
    // index is read only when the main index has loaded.
    m_CDTOCItemManager.Reset();
    return m_CDTOCItemManager.LoadIndex(folder) && m_CDTOCItemManager.LoadPathIndex(folder);
}

// Fills m_StoredItems, from which R_FillDataView builds its rows. A load that throws is not passed
// on: the result is 0 either way, and the rows made without stored items still appear.
int CBackupManager::R_LoadTreeFile()
{
    try {
        const CString path = theProjectManager.GetMemberFile("treeobj.kdat", "", TRUE);
        LoadObjectList(path, "treeobj.kdat", RUNTIME_CLASS(CBackupTreeItem), m_StoredItems);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}

// The list is emptied in each mode but read again only in mode 1.
int CBackupManager::Fav_LoadList()
{
    m_Fav.ClearAll();
    if (m_Fav.GetMode() == 1)
        m_Fav.LoadList();
    return 0;
}

namespace {

// One item type with the caption and image of its row. Stored items of a type that is not in the
// table get no row, apart from type 2, which has its own branch.
struct TreeRow
{
    DWORD type;
    UINT caption;
    int image;
};
const TreeRow kTreeRows[] = {
    {0, IDS_X_ITEM_OUTLOOK, 10}, {13, IDS_X_ITEM_FAVORITES, 17}, {15, IDS_X_ITEM_WAB, 16},
    {24, IDS_X_ITEM_FONTS, 21}, {29, IDS_X_ITEM_EUDORA, 30}, {30, IDS_X_ITEM_DESKTOP, 32},
    {51, IDS_X_ITEM_REGISTRY, 41}, {52, IDS_X_ITEM_IE, 43}, {55, IDS_X_ITEM_WINSETTINGS, 44},
    {72, IDS_X_ITEM_MSN, 47},
};
const int kFixedState = CItemsTreeWnd::CHECK_FIXED;
const int kUnchecked = CItemsTreeWnd::CHECK_UNCHECKED;

}  // namespace

// Builds the tree from m_StoredItems, so the stored items have to be loaded before it is called.
int CBackupManager::R_FillDataView(CItemsTreeWnd* pTree)
{
    if (pTree == NULL)
        return 0;
    m_OEManager.ResetFlags();
    pTree->DeleteAllItems();
    if (theProjectManager.m_hImageList != NULL)
        TreeView_SetImageList(pTree->GetSafeHwnd(), theProjectManager.m_hImageList, TVSIL_NORMAL);
    // The data of each row goes into m_ItemData too, which owns it until ClearAll and by which
    // R_StartRestore recognises the rows.
    auto add = [&](const CString& text, int image, int state, HTREEITEM parent, CBackupTreeItem* pItem, int code) {
        CTreeItemData* pData = new CTreeItemData{pItem, code};
        m_ItemData.Add(pData);
        // The check box is a state image, and its index sits in bits 12 to 15 of the item state:
        // index 1 becomes 0x1000.
        return pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM, text, image,
                                 image, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK,
                                 reinterpret_cast<LPARAM>(pData), parent, TVI_LAST);
    };
    HTREEITEM root = add(m_strRootCaption, 29, kFixedState, TVI_ROOT, NULL, 3);
    HTREEITEM identities = NULL;
    for (INT_PTR i = 0; i < m_StoredItems.GetSize(); ++i) {
        CBackupTreeItem* pItem = static_cast<CBackupTreeItem*>(m_StoredItems.GetAt(i));
        if (pItem->m_nType == 2) {
            // The common parent row is made at the first identity, so a backup without identities
            // shows none.
            if (identities == NULL)
                identities = add(Res(IDS_X_ITEM_OE), 14, kUnchecked, root, NULL, 1);
            add(pItem->m_strText, 12, kUnchecked, identities, pItem, 2);
            continue;
        }
        for (const TreeRow& row : kTreeRows) {
            if (row.type != pItem->m_nType)
                continue;
            // A mail program that this computer lacks cannot be picked.
            const BOOL unavailable = (row.type == 0 && !IsOutlookAvailable()) ||
                                     (row.type == 29 && !IsEudoraAvailable()) || (row.type == 72 && !IsMSNAvailable());
            add(Res(row.caption), row.image, unavailable ? kFixedState : kUnchecked, root, pItem, row.type);
        }
    }
    // These two rows are fixed because their contents are picked on pages of their own. HandlerOf
    // knows neither 48 nor 22, and R_StartRestore asks folders and programs whether or not a row
    // is checked.
    add(Res(IDS_X_ITEM_FOLDERS), 26, kFixedState, root, NULL, 48);
    add(Res(IDS_X_ITEM_PROGRAMS), 18, kFixedState, root, NULL, 22);
    pTree->Expand(root, TVE_EXPAND);
    if (identities != NULL)
        pTree->Expand(identities, TVE_EXPAND);
    return 0;
}

int CBackupManager::R_FillFoldersView(CItemsTreeWnd* pTree)
{
    m_Folders.SetShellTree(pTree);
    if (pTree == NULL)
        return 0;
    pTree->DeleteAllItems();
    HTREEITEM root = pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE, m_strRootCaption, 0, 0,
                                       INDEXTOSTATEIMAGEMASK(kFixedState), TVIS_STATEIMAGEMASK, 0, TVI_ROOT, TVI_LAST);
    return m_Folders.FillRestoreData(root);
}

// Turns the checked rows into type codes and identity keys. Both lists keep the order of the tree:
// the second type 2 belongs to the second key.
int CBackupManager::R_StartRestore(HWND page, CItemsTreeWnd* pTree)
{
    CWordArray types;
    CStringArray identities;
    for (HTREEITEM item = pTree != NULL ? pTree->GetFirstCheckedItem() : NULL; item != NULL;
         item = pTree->GetNextCheckedItem(item)) {
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(pTree->GetItemData(item));
        // The item data is a bare pointer. It is looked up in m_ItemData before it is read, so a
        // row that carries other data, or none, is passed over.
        bool ours = false;
        for (INT_PTR i = 0; i < m_ItemData.GetSize() && !ours; ++i)
            ours = m_ItemData.GetAt(i) == pData;
        if (!ours)
            continue;
        types.Add(static_cast<WORD>(pData->nType));
        // A type 2 row without a stored item still adds an empty key, which keeps the two lists in
        // step.
        if (pData->nType == 2)
            identities.Add(pData->pItem != NULL ? pData->pItem->m_strText : CString());
    }
    return R_StartRestore(page, types, identities);
}

// ----------------------------------------------------------------- the run

// The program's own template (RT_HTML "RESTORE.HTML") when it has both
// markers, else the built-in one.
static CString ReportTemplate()
{
    HINSTANCE hModule = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hModule, "RESTORE.HTML", MAKEINTRESOURCEA(23));
    HGLOBAL hData = hRes != NULL ? ::LoadResource(hModule, hRes) : NULL;
    const char* pText = hData != NULL ? static_cast<const char*>(::LockResource(hData)) : NULL;
    if (pText != NULL) {
        // A resource has no closing null, so its length comes from SizeofResource.
        const CString text(pText, static_cast<int>(::SizeofResource(hModule, hRes)));
        if (text.Find(kInfoMarker) >= 0 && text.Find(kStatusMarker) >= 0)
            return text;
    }
    return kReportTemplate;
}

// Starts a new report with the information section as the place for new lines. R_StartRestore
// moves on to the status section just before the worker starts, so the preparation lines stand in
// the first one.
void CBackupManager::R_CreateLog()
{
    m_strReport = ReportTemplate();
    m_strMarker = kInfoMarker;
    CString line;
    line.Format("%s %s", static_cast<LPCSTR>(Res(IDS_X_REPORT_BACKUP_FILE)),
                static_cast<LPCSTR>(theProjectManager.GetBackupFile()));
    AddReportLine(line);
}

void CBackupManager::AddReportLine(const CString& text)
{
    if (m_strMarker.IsEmpty())
        return;
    // The line goes in front of the marker, which stays, so the lines keep the order of the calls.
    // Before the first R_CreateLog there is no marker, and lines are dropped.
    const int at = m_strReport.Find(m_strMarker);
    if (at < 0)
        return;
    m_strReport.Insert(at, HtmlText(text) + "<br>\r\n");
}

// The thread object outlives its thread because m_bAutoDelete is off, so its handle can still be
// asked after the end.
BOOL CBackupManager::IsRunning() const
{
    return m_pWorker != NULL && IsThreadRunning(m_pWorker->m_hThread);
}

// Type 2 and type 22 give NULL like an unknown type: they have one object for each identity or
// program, and RunWorker finds those itself.
CDataBase* CBackupManager::HandlerOf(int type)
{
    switch (type) {
    case 0:
        return &m_Outlook;
    case 29:
        return &m_Eudora;
    case 72:
        return &m_MSN;
    case 4:
        return &m_Folders;
    case 13:
        return &m_Fav;
    case 15:
        return &m_WAB;
    case 24:
        return &m_Fonts;
    case 30:
        return &m_Desktop;
    case 51:
        return &m_Registry;
    case 52:
        return &m_IE;
    case 55:
        return &m_WinSettings;
    default:
        return NULL;
    }
}

namespace {

// The caption of an item type in the run and its preparation line.
struct TypeTexts
{
    int type;
    UINT caption;
    UINT preparing;
};
const TypeTexts kTypeTexts[] = {
    {0, IDS_X_RESTORING_OUTLOOK, IDS_X_PREPARING_OUTLOOK},
    {29, IDS_X_RESTORING_EUDORA, IDS_X_PREPARING_EUDORA},
    {72, IDS_X_RESTORING_MSN, IDS_X_PREPARING_MSN},
    {4, IDS_X_RESTORING_FOLDERS, IDS_X_RESTORING_FOLDERS},
    {13, IDS_X_RESTORING_FAVORITES, IDS_X_PREPARING_FAVORITES},
    {15, IDS_X_RESTORING_WAB, IDS_X_PREPARING_WAB},
    {24, IDS_X_RESTORING_FONTS, IDS_X_PREPARING_FONTS},
    {30, IDS_X_RESTORING_DESKTOP, IDS_X_PREPARING_DESKTOP},
    {51, IDS_X_RESTORING_REGISTRY, IDS_X_PREPARING_REGISTRY},
    {52, IDS_X_RESTORING_IE, IDS_X_PREPARING_IE},
    {55, IDS_X_RESTORING_WINSETTINGS, IDS_X_PREPARING_WINSETTINGS},
};

// NULL for a type without fixed texts; identities and programs get a caption with their name in
// RunWorker.
const TypeTexts* TextsOf(int type)
{
    for (const TypeTexts& t : kTypeTexts)
        if (t.type == type)
            return &t;
    return NULL;
}

}  // namespace

int CBackupManager::R_StartRestore(HWND page, const CWordArray& checkedTypes)
{
    return R_StartRestore(page, checkedTypes, CStringArray());
}

// Prepares the checked types on the calling thread, then starts the worker. Besides 0 it gives 10
// when a run is going or the archive or the thread fails, 11 for a bad password, 13 when nothing
// is left to restore, 16 when a mail program stays open, or a handler's own nonzero result.
// m_RunTypes and m_IdentityNames must grow together, as RunWorker walks them in step.
int CBackupManager::R_StartRestore(HWND page, const CWordArray& checkedTypes, const CStringArray& identityKeys)
{
    if (IsRunning())
        return 10;
    if (m_pWorker != NULL) {
        // The last run's thread has ended but does not delete its own object, so that is done
        // here.
        delete m_pWorker;
        m_pWorker = NULL;
    }
    R_CreateLog();
    m_bCursorsChanged = FALSE;
    m_bProgramsFailed = FALSE;
    m_RunTypes.RemoveAll();
    m_IdentityNames.RemoveAll();
    m_nRunTotal = 0;
    INT_PTR identity = 0;
    for (INT_PTR i = 0; i < checkedTypes.GetSize(); ++i) {
        const int type = checkedTypes[i];
        if ((type == 0 && !CheckOutlookRunning()) || (type == 2 && !CheckOutlookExpressRunning()))
            return 16;
        if (type == 2) {
            const CString key = identity < identityKeys.GetSize() ? identityKeys[identity] : CString();
            // Counted before the lookup, so an identity that is not known does not shift the keys
            // of those behind it.
            ++identity;
            COEData* pData = GetIdentity(key);
            if (pData == NULL)
                continue;
            const int result = pData->R_StartRestore();
            if (result != 0)
                return result;
            m_IdentityNames.Add(key);
            m_RunTypes.Add(2);
            m_nRunTotal += pData->GetRestoreSize();
            continue;
        }
        // My Folders is left out here because it is asked below in any case; otherwise it could
        // stand in the run twice.
        CDataBase* pHandler = type == 4 ? NULL : HandlerOf(type);
        if (pHandler == NULL)
            continue;
        if (const TypeTexts* pTexts = TextsOf(type))
            AddReportLine(Res(pTexts->preparing));
        const int result = pHandler->R_StartRestore();
        if (result != 0)
            return result;
        m_RunTypes.Add(static_cast<WORD>(type));
        m_nRunTotal += pHandler->GetRestoreSize();
    }
    // My Folders is always asked. Its empty folders count though they have
    // no size.
    const int folders = m_Folders.R_StartRestore();
    if (folders != 0)
        return folders;
    if (m_Folders.m_RestoreList.GetSize() > 0) {
        AddReportLine(Res(IDS_X_RESTORING_FOLDERS));
        m_RunTypes.Add(4);
        m_nRunTotal += m_Folders.GetRestoreSize();
    }
    // My Programs is always asked, like My Folders: its fixed tree item
    // stands for the programs checked on their own page.
    const int programs = Programs_StartRestore();
    if (programs != 0)
        return programs;
    // Folders and programs are asked even when nothing is checked, so only here can the run be
    // known to be empty.
    if (m_RunTypes.GetSize() == 0)
        return 13;
    // The last run closed the archive: open the picked volume again.
    if (!theProjectManager.m_bCDMode && m_ZipArchive.IsClosed()) {
        CString path = theProjectManager.GetBackupFile();
        const int result = R_LocateFileAndOpenZip(path);
        if (result != 0)
            return result;
        // The picked file is the last volume and discs count from 0: of 3 discs, number 2 is now
        // open.
        if (m_CDTOCItemManager.m_nDiscCount > 0)
            m_CDTOCItemManager.m_nCurrentDisc = m_CDTOCItemManager.m_nDiscCount - 1;
    }

    m_strMarker = kStatusMarker;
    m_ZipArchive.SetCallback(&m_Notifier, ::CZipArchive::cbAll);
    m_ZipArchive.SetSpanCallback(&m_DiskChange);
    m_Notifier.m_pEngine = this;
    m_Notifier.m_hWnd = page;
    // A stop asked for before the worker looks is kept; only a new run clears it.
    m_Notifier.m_StopEvent.Reset();
    m_Notifier.SetRunning();
    m_ZipArchive.SetMode(theProjectManager.m_bCDMode ? CZipArchiveEx::modeCD : CZipArchiveEx::modeZip);
    m_bStop = FALSE;
    // A program that could not be prepared already counts, so such a run cannot end with the
    // success message.
    m_bRunFailed = m_bProgramsFailed;
    // When this variable names a path, the worker waits before each entry but the first until
    // something exists there. Unset, it leaves the gate empty and there is no wait.
    char gate[MAX_PATH] = "";
    ::GetEnvironmentVariableA("QXR_RESTORE_GATE", gate, MAX_PATH);
    m_strRunGate = gate;
    m_nEntriesInRun = 0;
    // Started suspended, so that m_bAutoDelete is off before the thread can end. Otherwise a short
    // run could delete the object while m_pWorker still points to it.
    m_pWorker = AfxBeginThread(_Restore, this, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    if (m_pWorker == NULL) {
        m_Notifier.m_RunningEvent.Reset();
        return 10;
    }
    m_pWorker->m_bAutoDelete = FALSE;
    m_pWorker->ResumeThread();
    return 0;
}

// Asks the worker to stop and returns when its thread has ended. RestoreEntry looks at the stop
// event as it accounts for an entry, so the wait can last as long as the file in hand. Windows go
// on getting their messages meanwhile.
void CBackupManager::Abort()
{
    if (!IsRunning())
        return;
    CWaitCursor wait;
    m_Notifier.m_StopEvent.Set();
    const HANDLE thread = m_pWorker->m_hThread;
    // With one handle, WAIT_OBJECT_0 + 1 means that messages are waiting. The end of the thread,
    // like a failed wait, ends the loop.
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            // The quit message goes back for the outer loop, but the thread is still waited for,
            // so it cannot outlive what the program frees next.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                ::WaitForSingleObject(thread, INFINITE);
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

// The engine is passed as a bare pointer, so it has to live until the thread ends; Abort waits for
// that.
UINT CBackupManager::_Restore(LPVOID pParam)
{
    CBackupManager* pEngine = static_cast<CBackupManager*>(pParam);
    try {
        pEngine->RunWorker();
    } catch (...) {
        // Nothing leaves the thread; the run is failed and its end reported.
        pEngine->m_bRunFailed = TRUE;
        pEngine->m_Notifier.Finish(1);
        pEngine->AddReportLine(Res(IDS_X_FINISHED_ERRORS));
        pEngine->m_Notifier.PostNotify(kNotifyFinishedFailed, 0);
        theProjectManager.SaveRestoreReport(pEngine->m_strReport);
    }
    return 0;
}

int CBackupManager::CompareRestoreEntries(CObject* a, CObject* b, LPARAM)
{
    CCDTOCItemManager& toc = theBackupManager.m_CDTOCItemManager;
    int ia = -1, da = -1, ib = -1, db = -1;
    if (!toc.FindPath(static_cast<const CAddInfo*>(a)->m_strMember, ia, da) ||
        !toc.FindPath(static_cast<const CAddInfo*>(b)->m_strMember, ib, db))
        return 0;
    // Ordering by disc keeps the volume changes few: entries on discs 1, 0, 1 are restored as 0,
    // 1, 1.
    if (da != db)
        return da < db ? -1 : 1;
    if (toc.IsContinued(ia))
        return 1;
    if (toc.IsContinued(ib))
        return -1;
    return 0;
}

// The body of the worker thread: takes the types in the order of m_RunTypes and gives their
// entries to RestoreEntry. A file that fails only marks the run, a stop ends it after the entry in
// hand, and a volume that cannot be opened ends it at once.
void CBackupManager::RunWorker()
{
    m_Notifier.PostNotify(kNotifyStarted, 0);
    BOOL volumeFailed = FALSE;
    INT_PTR identity = 0;
    for (INT_PTR t = 0; t < m_RunTypes.GetSize() && !m_bStop; ++t) {
        const int type = m_RunTypes[t];
        m_Notifier.SetRunning();
        CSortedObArray entries;
        entries.SetOwnsItems(TRUE);
        // Emptied for each type, so that the texts of one item do not reach
        // R_CheckAfterRestore_File with the entries of the next.
        m_strExtra1.Empty();
        m_strExtra2.Empty();
        // Each type 22 in the list stands for one program, and each call moves on to the next.
        CDataApplicationObject* pProgram = type == 22 ? Programs_NextInRun() : NULL;
        CDataBase* pHandler = pProgram != NULL ? pProgram : HandlerOf(type);
        CString caption;
        if (type == 2) {
            COEData* pData = identity < m_IdentityNames.GetSize() ? GetIdentity(m_IdentityNames[identity]) : NULL;
            ++identity;
            pHandler = pData;
            if (pData != NULL) {
                caption = Res1(IDS_X_RESTORING_IDENTITY, pData->m_strId);
                m_strExtra1 = pData->GetKeyStem();
                m_strExtra2 = pData->m_strTargetId;
            }
        } else if (type == 72) {
            m_strExtra1 = m_MSN.m_strSettingsTreePath;
            m_strExtra2 = m_MSN.GetSignInName(-1) + "|" + m_MSN.GetUserGuid(-1);
        }
        if (pHandler != NULL) {
            entries.Append(pHandler->m_RestoreList);
            // The entries now belong to the local list, which deletes them at the end of this
            // pass. The base class call only forgets the pointers in the handler's list and leaves
            // the objects alone.
            pHandler->m_RestoreList.CObArray::RemoveAll();
        }
        const TypeTexts* pTexts = TextsOf(type);
        if (pTexts != NULL)
            caption = Res(pTexts->caption);
        if (pProgram != NULL) {
            // Programs_NextInRun has already counted this program, so 1 means the first, and the
            // heading is written once.
            if (m_nNextProgram == 1)
                AddReportLine(Res(IDS_X_RESTORING_APPS));
            caption = Res1(IDS_X_RESTORING_APP, pProgram->m_csName);
            m_strExtra1 = pProgram->m_csProgramFolder;
        }
        m_Notifier.PostText(kNotifyCaption, caption);
        AddReportLine(caption);

        ULONGLONG itemTotal = 0;
        if (entries.GetSize() > 0) {
            // Only a backup in volumes or on discs needs the order by disc; a single archive keeps
            // the order of the handler.
            if (theProjectManager.m_nVolumeCount > 0 || theProjectManager.m_bCDMode) {
                entries.SetCompare(CompareRestoreEntries, 0);
                entries.Sort();
            }
            for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
                CAddInfo* pEntry = static_cast<CAddInfo*>(entries.GetAt(i));
                itemTotal += pEntry->m_nSize;
                int index = -1, disc = -1;
                if (theProjectManager.m_bCDMode && m_CDTOCItemManager.FindPath(pEntry->m_strMember, index, disc))
                    pEntry->m_nIndex = index;
            }
            m_Notifier.Reset(static_cast<DWORD>(itemTotal));
            m_Notifier.PostProgress();
            for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
                if (m_nEntriesInRun++ > 0)
                    WaitAtRunGate();
                // FALSE means a stop or a lost volume. A file that failed gives TRUE, and the next
                // one is tried.
                if (!RestoreEntry(*static_cast<CAddInfo*>(entries.GetAt(i)), type, volumeFailed))
                    break;
            }
            // The types behind this one are not tried either. The report and the notices are
            // finished here, since the return passes by the end of the method.
            if (volumeFailed) {
                AddReportLine(Res(IDS_X_FINISHED_ERRORS));
                theProjectManager.SaveRestoreReport(m_strReport);
                m_Notifier.PostNotify(kNotifyFinishedFailed, 0);
                m_Notifier.Finish(1);
                return;
            }
        }
        // Shortcuts, INI values and registration work on the program's files, so they follow its
        // entries, and a stopped run leaves them out.
        if (pProgram != NULL && !m_bStop)
            Programs_Finish(pProgram);
        // SPI_SETCURSORS reloads the system cursors, so it waits until the entries of the item are
        // done.
        if (m_bCursorsChanged)
            ::SystemParametersInfoA(SPI_SETCURSORS, 0, NULL, SPIF_SENDCHANGE);
        m_Notifier.PostNotify(kNotifyItemDone, static_cast<LPARAM>(itemTotal));
        m_Notifier.Finish(1);
    }
    Zip_CloseZipFile();
    m_Notifier.Finish(1);
    if (m_bStop) {
        // Abort or an aborted disc request (notification 26) ended the display.
        AddReportLine(Res(IDS_X_RUN_STOPPED));
    } else if (m_bRunFailed) {
        AddReportLine(Res(IDS_X_FINISHED_ERRORS));
        m_Notifier.PostNotify(kNotifyFinishedFailed, 0);
    } else {
        AddReportLine(Res(IDS_X_FINISHED_OK));
        m_Notifier.PostNotify(kNotifyFinished, 0);
    }
    // Saved after the closing line was added, so that the file holds the outcome too.
    theProjectManager.SaveRestoreReport(m_strReport);
}

// The stop event is watched in each round, so Abort does not hang on a gate that never opens.
void CBackupManager::WaitAtRunGate()
{
    while (!m_strRunGate.IsEmpty() && ::GetFileAttributesA(m_strRunGate) == INVALID_FILE_ATTRIBUTES &&
           !m_Notifier.m_StopEvent.WaitUntilSet(50)) {
    }
}

// Restores one entry: gathers its pieces in a part file, moves that to the target and runs the
// steps for its type. FALSE ends the item, after a stop or, with volumeFailed set, for a lost
// volume. A failure of this one file is reported and marks the run.
BOOL CBackupManager::RestoreEntry(CAddInfo& entry, int runType, BOOL& volumeFailed)
{
    const CString target = entry.m_strTarget;
    auto account = [&](ULONGLONG reported) -> BOOL {
        // Brings the progress up to the full size of the entry, however it ended: of 100 bytes
        // with 60 reported, 40 are added. The comparison keeps the unsigned difference from
        // wrapping when more was reported than the listing said.
        const DWORD rest = entry.m_nSize > reported ? static_cast<DWORD>(entry.m_nSize - reported) : 0;
        if (!m_Notifier.AddProgress(rest) || m_Notifier.m_StopEvent.IsSet())
            m_bStop = TRUE;
        return !m_bStop;
    };
    auto fail = [&](UINT id) {
        AddReportLine(Res1(id, entry.m_strMember));
        m_bRunFailed = TRUE;
    };
    // Refused before anything is written, so that no entry lands relative to the current folder.
    if (target.IsEmpty() || !IsFullTargetPath(target)) {
        fail(IDS_X_ENTRY_REFUSED);
        return account(0);
    }
    if (entry.m_bFolder) {
        if (CreateFolder(target) != 0)
            fail(IDS_X_FILE_FAILED);
        return account(0);
    }

    const BOOL cd = theProjectManager.m_bCDMode;
    const BOOL multi = !cd && theProjectManager.m_nVolumeCount > 0;
    const CString folder = FolderPart(target);
    const CString name = FileNamePart(target);
    const CString partFile = name + kPartSuffix;
    // The same folder means the same drive, so the move at the end is a rename and copies nothing.
    const CString partPath = JoinFolder(folder, partFile);
    ULONGLONG reported = 0;
    BOOL ok = TRUE;
    BOOL skipped = FALSE;
    CString splitName;
    // One pass for each piece. A file split in three comes as "a.doc", "a.doc.001" and
    // "a.doc.002"; an unsplit one leaves the loop after the first pass, since more stays FALSE.
    for (int k = 0; ok; ++k) {
        const CString partName = PieceName(entry.m_strMember, k);
        BOOL more = FALSE;
        DWORD realSize = entry.m_nSize;
        int index = -1;
        if (!cd && !multi) {
            if (k == 0)
                index = m_ZipArchive.FindFile(entry.m_strMember);
        } else {
            int global = -1, disc = -1;
            if (m_CDTOCItemManager.FindPath(partName, global, disc)) {
                CCDObject object;
                // Taken from the first piece and then valid for the whole file. Empty means that
                // the member is not split.
                if (k == 0 && m_CDTOCItemManager.GetObject(object, static_cast<WORD>(global)))
                    splitName = object.m_strSplitName;
                // The next piece is looked up by its name: the table need not
                // hold it right after this one.
                more = !splitName.IsEmpty() && IsPieceOf(m_CDTOCItemManager, PieceName(entry.m_strMember, k + 1),
                                                         splitName);
                // m_nSize is the length of the whole file, so a piece needs its own size from the
                // table. For an unsplit member m_nSize is right.
                if (more || k > 0)
                    realSize = m_CDTOCItemManager.GetObjectSize(global);
                // In CD mode the number in the table is the index itself. With volumes it counts
                // over the whole set, so the member is looked up by name in the open volume.
                if (cd) {
                    index = global;
                } else {
                    if (static_cast<DWORD>(disc) != m_CDTOCItemManager.m_nCurrentDisc) {
                        CString volume = m_CDTOCItemManager.GetVolumeFileName(theProjectManager.GetBackupFile(), disc);
                        if (R_LocateFileAndOpenZip(volume) != 0) {
                            m_CDTOCItemManager.m_nCurrentDisc = static_cast<DWORD>(-1);
                            ::DeleteFileA(partPath);
                            volumeFailed = TRUE;
                            return FALSE;
                        }
                        m_CDTOCItemManager.m_nCurrentDisc = disc;
                    }
                    index = m_ZipArchive.FindFile(partName);
                    // A later piece may stand in its volume under the plain member name, so that
                    // is tried as well.
                    if (index < 0 && k > 0)
                        index = m_ZipArchive.FindFile(entry.m_strMember);
                }
            } else if (!cd) {
                // A member that the table lacks may still be in the open volume. In CD mode there
                // is no such second place, and the entry fails.
                index = m_ZipArchive.FindFile(partName);
            }
        }
        if (index < 0) {
            ok = FALSE;
            break;
        }
        m_Notifier.PostText(kNotifyTarget, target);
        // Asked once, at the first piece and only when the member was found: the check may rename
        // or delete the existing file, which must not happen for an entry that cannot be
        // extracted.
        if (k == 0 && !R_CheckBeforeRestore_File(target, runType, static_cast<WORD>(index), entry.m_nType)) {
            skipped = TRUE;
            break;
        }
        if (k == 0) {
            CreateFolder(folder);
            ::DeleteFileA(partPath);
        }
        // The first piece starts the part file and the later ones are added to it. The flag is
        // cleared behind the handlers, so it does not reach the next file after an exception
        // either.
        m_ZipArchive.SetAppendOnExtract(k > 0);
        try {
            ok = m_ZipArchive.ExtractFile(static_cast<WORD>(index), folder, false, partFile, partName, realSize, 65536);
        } catch (CZipException* e) {
            const int cause = e->m_iCause;
            e->Delete();
            ok = FALSE;
            // An abort arrives as an exception. It becomes a stop of the run, so this file is not
            // reported as failed.
            if (cause == CZipException::abortedTest || cause == CZipException::abortedSafely ||
                cause == CZipException::abortedAction || cause == CZipException::aborted)
                m_bStop = TRUE;
            // Makes Zip_CloseZipFile close with afWriteDir instead of afNoException.
            if (cause != CZipException::abortedTest)
                m_bCloseAfterError = TRUE;
        } catch (CException* e) {
            e->Delete();
            ok = FALSE;
        }
        m_ZipArchive.SetAppendOnExtract(FALSE);
        // Summed over the pieces, so that account adds only what is still lacking.
        reported += m_Notifier.m_uTotalSoFar;
        if (!more)
            break;
    }
    if (skipped)
        return account(reported);
    // The parts are put together beside the target, which is replaced only
    // by the whole file.
    // A lost piece still ends the loop cleanly; only the length the listing
    // gives tells that the joined file is whole.
    if (ok && !splitName.IsEmpty() && FileLength(partPath) != static_cast<LONGLONG>(entry.m_nSize))
        ok = FALSE;
    // The file at the target is replaced only by this move. When it fails, that file stays and the
    // part file is deleted below.
    if (ok && !::MoveFileExA(partPath, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        ok = FALSE;
    if (!ok) {
        ::DeleteFileA(partPath);
        // After a stop an unfinished file is no failure of its own; the run is reported as
        // stopped.
        if (!m_bStop)
            fail(IDS_X_FILE_FAILED);
    } else {
        // These steps import or rewrite the file at its final path, so they run only when the
        // whole file has been moved there.
        R_CheckAfterRestore_File(target, entry.m_nType, m_strExtra1, m_strExtra2);
    }
    return account(reported);
}

}  // namespace extractor
