/*
 * Lets the user choose between backing up the whole registry and a list of keys, and lists an
 * archive's registry files for viewing or export. On the backup side each edit changes the list
 * control and the job's key list together, while the mode goes straight into a flag of the job.
 * The key browser reports picked keys by window message while it runs modally, and the rows added
 * that way are taken back unless it ends with OK. On the restore side a row's item value is a
 * pointer to its archive entry, which both buttons have extracted before they use the file.
 */
#include "CKPage_ItemRegistry.h"

#include <afxdlgs.h>
#include <shlwapi.h>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataRegistry.h"
#include "CDlg_RegistryKeyView.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "COutsideActions.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

const int kColumnWidth = 350;

CDataRegistry& Registry()
{
    return theBackupManager.m_DataRegistry;
}

CProjectDataManager& Job()
{
    return theBackupManager.m_ProjectDataManager;
}

// A missing string resource gives an empty text rather than an error.
CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The row's whole text: the list's own text is cut at 259 characters, a key
// path can be longer.
CString RowText(CCheckListCtrl& list, int row)
{
    // Column 0 of the stored texts is the key path; the control's own text serves only rows
    // without stored texts.
    if (CStringArray* pTexts = list.GetRowTexts(row))
        if (pTexts->GetSize() > 0)
            return pTexts->GetAt(0);
    return list.GetItemText(row, 0);
}

// Takes out the first equal entry at most. The comparison is case-sensitive, and a key that is not
// listed leaves the job unchanged.
void RemoveFirstKey(const CString& key)
{
    CStringList& keys = Job().m_listRegistryKeys;
    if (POSITION pos = keys.Find(key))
        keys.RemoveAt(pos);
}

CString NotepadPath()
{
    char windows[MAX_PATH] = "";
    // The result is 0 on failure and the size needed when the buffer is too small, so both cases
    // fall back to the bare program name.
    UINT n = ::GetWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return "notepad.exe";
    return CString(windows) + "\\notepad.exe";
}

// The loaded text is itself the format string, so a message passed here by id must take exactly
// one string argument, the path.
void ShowFailure(UINT id, const CString& path)
{
    CString text;
    text.Format(LoadText(id), path.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemRegistry, CKPageItem)
    ON_BN_CLICKED(IDC_REGISTRY_WHOLE, &CKPage_ItemRegistry::ShowForMode)
    ON_BN_CLICKED(IDC_REGISTRY_SELECTED, &CKPage_ItemRegistry::ShowForMode)
    ON_BN_CLICKED(IDC_REGISTRY_ADD, &CKPage_ItemRegistry::OnAddKeys)
    ON_BN_CLICKED(IDC_REGISTRY_REMOVE, &CKPage_ItemRegistry::OnRemoveKey)
    ON_BN_CLICKED(IDC_REGISTRY_CLEAR, &CKPage_ItemRegistry::OnClearKeys)
    ON_MESSAGE(WM_KEY_ADDED, &CKPage_ItemRegistry::OnKeyAdded)
END_MESSAGE_MAP()

CKPage_ItemRegistry::CKPage_ItemRegistry()
    : CKPageItem(IDD_ITEM_REGISTRY, IDS_REGISTRY_TITLE, "CKPage_ItemRegistry", KItemSelection::List,
                 IDC_REGISTRY_PLACE, -1),
      m_nMode(kModeWhole)
{
}

void CKPage_ItemRegistry::DoDataExchange(CDataExchange* pDX)
{
    // Not the family's: 2145 is a radio button here, not "Clear All".
    CKPageFrame::DoDataExchange(pDX);
    // The value is the zero-based position of the checked button, counted from IDC_REGISTRY_WHOLE,
    // so the buttons' order in the template has to match kModeWhole = 0 and kModeKeys = 1.
    DDX_Radio(pDX, IDC_REGISTRY_WHOLE, m_nMode);
    DDX_Control(pDX, IDC_REGISTRY_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_REGISTRY_REMOVE, m_btnRemove);
    DDX_Control(pDX, IDC_REGISTRY_CLEAR, m_btnClear);
}

BOOL CKPage_ItemRegistry::OnInitDialog()
{
    // Goes first because the code below reads the m_hWnd of buttons that the data exchange binds
    // to their members.
    CKPageItem::OnInitDialog();
    for (CImageButton* pButton : {&m_btnRemove, &m_btnAdd, &m_btnClear})
        theGlobals.StyleNavButton(pButton, -1);
    AddAnchor(GetDlgItem(IDC_REGISTRY_TEXT)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    for (CImageButton* pButton : {&m_btnRemove, &m_btnClear, &m_btnAdd})
        AddAnchor(pButton->m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_REGISTRY_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

void CKPage_ItemRegistry::AddListColumns(CCheckListCtrl& list)
{
    list.AddColumn(LoadText(IDS_REGISTRY_COLUMN), kColumnWidth);
}

void CKPage_ItemRegistry::OnSetActive()
{
    // Copied before the base call, since the answer is needed again after it and the base class
    // owns the flag.
    const BOOL bFirst = m_bFirstActivation;
    if (bFirst) {
        // The job decides the mode on the first activation only. The radio buttons must show it
        // before ShowForMode runs, because that reads them back and would otherwise write the
        // template's state into the job.
        m_nMode = Job().m_bWholeRegistry ? kModeWhole : kModeKeys;
        UpdateData(FALSE);
    }
    CKPageItem::OnSetActive();
    if (bFirst)
        ShowForMode();
}

void CKPage_ItemRegistry::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    // The list is filled through its window handle, so m_pList must exist before this is called.
    Registry().FillBackupData(m_pList->m_hWnd);
}

// Serves both radio buttons and the first activation: the buttons are the source, and the
// controls' visibility and the job follow them.
void CKPage_ItemRegistry::ShowForMode()
{
    UpdateData(TRUE);
    const int show = m_nMode == kModeKeys ? SW_SHOW : SW_HIDE;
    for (CImageButton* pButton : {&m_btnRemove, &m_btnAdd, &m_btnClear})
        pButton->ShowWindow(show);
    if (m_pList != NULL)
        m_pList->ShowWindow(show);
    // Only the flag changes. The rows and the job's key list stay, merely hidden, so switching to
    // the whole registry and back loses no key.
    Job().m_bWholeRegistry = m_nMode == kModeWhole;
}

void CKPage_ItemRegistry::OnAddKeys()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnAddKeys"));
    if (m_pList == NULL)
        return;
    m_arrAddedRows.RemoveAll();
    CDlg_RegistryKeyView dialog(NULL);
    // Makes this page the receiver of WM_KEY_ADDED, so OnKeyAdded fills m_arrAddedRows while
    // DoModal is still running.
    dialog.m_pNotifyWnd = this;
    if (dialog.DoModal() == IDOK)
        return;
    // Any result but IDOK undoes the additions, highest row first so that no deletion shifts a row
    // still to come. With rows 3, 4 and 5 added, deleting 3 first would turn 4 and 5 into 3 and 4.
    for (INT_PTR i = m_arrAddedRows.GetSize() - 1; i >= 0; --i) {
        const int row = static_cast<int>(m_arrAddedRows[i]);
        // The key has to be read before the row goes, as its text is the link to the job's entry.
        RemoveFirstKey(RowText(*m_pList, row));
        DeleteRow(row);
    }
    m_arrAddedRows.RemoveAll();
}

// Adds one key sent as ANSI text in lParam, which is copied at once. An empty key or one the job
// already lists adds no row and is not recorded, so a key chosen earlier survives when the browser
// is cancelled.
LRESULT CKPage_ItemRegistry::OnKeyAdded(WPARAM, LPARAM lParam)
{
    const CString key = lParam != 0 ? CString(reinterpret_cast<LPCSTR>(lParam)) : CString();
    if (m_pList == NULL || key.IsEmpty() || Job().m_listRegistryKeys.Find(key) != NULL)
        return 0;
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = m_pList->GetItemCount();
    item.pszText = const_cast<LPSTR>(key.GetString());
    item.iImage = CDataRegistry::kImageRegistry;
    const int row = m_pList->InsertItem(&item);
    // A failed insertion leaves the job and the recorded rows untouched; both are changed only
    // once the row exists.
    if (row < 0)
        return 0;
    // Backup rows carry no object, unlike the restore page's rows, whose value is an entry
    // pointer.
    m_pList->SetItemValue(row, 0);
    m_arrAddedRows.Add(static_cast<DWORD>(row));
    Job().m_listRegistryKeys.AddTail(key);
    return 0;
}

// Touches the control only; the caller has to take the key out of the job's list itself.
void CKPage_ItemRegistry::DeleteRow(int row)
{
    m_pList->DeleteItem(row);
}

void CKPage_ItemRegistry::OnRemoveKey()
{
    if (m_pList == NULL)
        return;
    const int row = m_pList->GetSelectedItem();
    if (row < 0)
        return;
    RemoveFirstKey(RowText(*m_pList, row));
    DeleteRow(row);
}

void CKPage_ItemRegistry::OnClearKeys()
{
    if (m_pList == NULL)
        return;
    // Runs from the last row down, so the indexes still to be visited stay valid.
    for (int row = m_pList->GetItemCount() - 1; row >= 0; --row)
        DeleteRow(row);
    Job().m_listRegistryKeys.RemoveAll();
    // Recorded row numbers mean nothing once the list is empty.
    m_arrAddedRows.RemoveAll();
}

// Restore page.

BEGIN_MESSAGE_MAP(CKPage_ItemRegistryRes, CKPageItem)
    ON_BN_CLICKED(IDC_REGISTRY_VIEW, &CKPage_ItemRegistryRes::OnViewKey)
    ON_BN_CLICKED(IDC_REGISTRY_EXPORT, &CKPage_ItemRegistryRes::OnExportKey)
END_MESSAGE_MAP()

CKPage_ItemRegistryRes::CKPage_ItemRegistryRes()
    : CKPageItem(IDD_ITEM_REGISTRY_RES, IDS_REGISTRY_TITLE, "CKPage_ItemRegistryRes", KItemSelection::List,
                 IDC_REGISTRY_PLACE, -1)
{
}

void CKPage_ItemRegistryRes::DoDataExchange(CDataExchange* pDX)
{
    // The family's exchange fits here, as this page does have the Select All and Clear All
    // buttons.
    CKPageItem::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REGISTRY_VIEW, m_btnView);
    DDX_Control(pDX, IDC_REGISTRY_EXPORT, m_btnExport);
}

BOOL CKPage_ItemRegistryRes::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    for (CImageButton* pButton : {&m_btnExport, &m_btnView})
        theGlobals.StyleNavButton(pButton, -1);
    AddAnchor(GetDlgItem(IDC_REGISTRY_TEXT)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_REGISTRY_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnView.m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(m_btnExport.m_hWnd, ANCHOR_BOTTOM_LEFT);
    return TRUE;
}

void CKPage_ItemRegistryRes::AddListColumns(CCheckListCtrl& list)
{
    list.AddColumn(LoadText(IDS_REGISTRY_COLUMN), kColumnWidth);
}

void CKPage_ItemRegistryRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    Registry().FillRestoreList(m_pList->m_hWnd);
}

// Sets *pRow on every path, to -1 when there is no list. NULL means no list, no selected row or a
// row without an entry.
CObjectInfo* CKPage_ItemRegistryRes::SelectedEntry(int* pRow)
{
    *pRow = -1;
    if (m_pList == NULL)
        return NULL;
    *pRow = m_pList->GetSelectedItem();
    if (*pRow < 0)
        return NULL;
    return reinterpret_cast<CObjectInfo*>(m_pList->GetItemValue(*pRow));
}

void CKPage_ItemRegistryRes::OnViewKey()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnViewKey"));
    int row;
    CObjectInfo* pEntry = SelectedEntry(&row);
    if (pEntry == NULL)
        return;
    CString path;
    // An empty folder: the run's work folder.
    if (theBackupManager.Zip_Extract(path, pEntry->GetArchivePath(), CString(), TRUE) != 0)
        return;
    // A result of 0 is not enough: the path must be set and the file must exist before notepad is
    // started with it.
    if (path.IsEmpty() || !::PathFileExistsA(path))
        return;
    // The quotes keep a path with spaces together as one argument.
    GetOutsideActions().Execute(m_hWnd, "open", NotepadPath(), "\"" + path + "\"", SW_SHOWNORMAL);
}

void CKPage_ItemRegistryRes::OnExportKey()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnExportKey"));
    int row;
    // Only makes sure there is something to export before a file is asked for; ExportRow fetches
    // the entry again from the row.
    if (SelectedEntry(&row) == NULL)
        return;
    // The program's relative paths must not follow the user's folder.
    CFileDialog dialog(FALSE, "reg", "", OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR,
                       "Registry Files (*.reg)|*.reg||", AfxGetMainWnd());
    // Needs a variable of its own: lpstrTitle stores just the pointer, which must stay valid until
    // DoModal returns.
    const CString title = LoadText(IDS_REGISTRY_EXPORT_TITLE);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return;
    ExportRow(row, dialog.GetPathName());
}

BOOL CKPage_ItemRegistryRes::ExportRow(int row, const CString& chosenPath)
{
    // Arguments that lead to no entry return FALSE without a message; messages start with the
    // extraction.
    if (m_pList == NULL || row < 0 || row >= m_pList->GetItemCount() || chosenPath.IsEmpty())
        return FALSE;
    CObjectInfo* pEntry = reinterpret_cast<CObjectInfo*>(m_pList->GetItemValue(row));
    if (pEntry == NULL)
        return FALSE;
    // Into the run's work folder first: the chosen folder may hold a file of
    // the name the entry has in the archive.
    CString extracted;
    if (theBackupManager.Zip_Extract(extracted, pEntry->GetArchivePath(), CString(), TRUE) != 0 ||
        extracted.IsEmpty() || !::PathFileExistsA(extracted)) {
        ShowFailure(IDS_REGISTRY_EXTRACT_FAILED, chosenPath);
        return FALSE;
    }
    char folder[MAX_PATH] = "";
    lstrcpynA(folder, chosenPath, MAX_PATH);
    ::PathRemoveFileSpecA(folder);
    // "C:\Out\keys.reg" has become "C:\Out", but a bare "keys.reg" leaves nothing, and "." then
    // stands for the current directory.
    if (folder[0] == '\0')
        lstrcpynA(folder, ".", MAX_PATH);
    // The copy is made beside the chosen file and takes its place whole.
    char temp[MAX_PATH] = "";
    // With 0 as its number the call picks an unused name and creates the empty file, so the copy
    // below must be allowed to overwrite it.
    if (!::GetTempFileNameA(folder, "qxr", 0, temp)) {
        ShowFailure(IDS_REGISTRY_SAVE_FAILED, chosenPath);
        return FALSE;
    }
    // Both files lie in one folder, so the move is a rename and the chosen file keeps its old
    // content until the copy is complete. If either step fails, the temporary file is removed.
    if (!::CopyFileA(extracted, temp, FALSE) ||
        !::MoveFileExA(temp, chosenPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileA(temp);
        ShowFailure(IDS_REGISTRY_SAVE_FAILED, chosenPath);
        return FALSE;
    }
    return TRUE;
}

void RegisterRegistryPages()
{
    // Both tables use the same type number, one for each direction. A templateId has to be the
    // template that the created page's constructor passes on.
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_REGISTRY;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemRegistry); };
    SetDataViewItemPage(CKPage_ItemRegistry::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_REGISTRY_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemRegistryRes); };
    SetRestoreItemPage(CKPage_ItemRegistry::kType, restore);
}
