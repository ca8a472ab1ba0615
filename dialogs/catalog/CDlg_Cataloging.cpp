/*
 * Shows the catalogue copies that backup runs left, as a tree of jobs, runs and file lists beside
 * a list of details, and restores or opens files from them. FillTree loads the copies into
 * CDBManager objects owned by the run records; file lists and list rows only point into them.
 * Selecting a tree item refills the list. File commands find the run from the tree, open its
 * archive in the shared backup engine through OpenArchiveForEntry and hand the nodes to
 * m_QuickRestore. Records and catalogues stay in memory until the window is destroyed, even when
 * their tree item is gone.
 */
#include "CDlg_Cataloging.h"

#include <algorithm>
#include <vector>

#include "CArchiveInfoReader.h"
#include "CBackupManager.h"
#include "CBusyCounter.h"
#include "CCatalogNode.h"
#include "CCheckListCtrl.h"
#include "CCheckListRow.h"
#include "CDBManager.h"
#include "CDateTimeFormat.h"
#include "CDlg_PleaseWait.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "COutsideActions.h"
#include "CProjectData.h"
#include "CProjectDataManager.h"
#include "CTraceScope.h"
#include "CWaitCursorScope.h"
#include "EngineMessages.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const char kCatalogueCopyPrefix[] = "index_kix";
// Must equal the length of the prefix above, because it bounds the name comparison in
// AddBackupRuns.
const int kCatalogueCopyPrefixLength = 9;
const char kHelpTopic[] = "help/Cataloging/aboutcat.htm";
const int kInternalFileType = 76;  // the catalogue file itself

// Images of the program-wide image list.
const int kImageJob = 47;
const int kImageRun = 39;
const int kImageFiles = 50;

const int kSplitterLeftMargin = 100;
const int kSplitterRightMargin = 200;
const int kNameColumnWidth = 200;
const int kColumnWidth = 100;

// Engine codes.
const int kWrongPassword = 12;
const int kVolumeNotFound = 15;
const int kCatalogueNotLoaded = 18;

// List columns of the file lists.
enum { kColName = 0, kColSize = 1, kColDate = 2 };

// An inclusive range of item types that share one description.
struct TypeText
{
    int first;
    int last;
    UINT text;
};
// GetDataTypeText takes the first range that holds the type. The ranges do not overlap, and a type
// in a gap, such as 26 or 46, gets an empty text.
const TypeText kTypeTexts[] = {
    {2, 13, IDS_TREE_OUTLOOK},        {14, 14, IDS_DATA_FAVORITES},
    {15, 15, IDS_DATA_WAB},           {16, 24, IDS_TREE_OUTLOOK_EXPRESS},
    {25, 25, IDS_DATA_FONTS},         {27, 27, IDS_DATA_DESKTOP},
    {28, 41, IDS_DATA_EUDORA},        {42, 42, IDS_TREE_MY_FOLDERS},
    {43, 43, IDS_DATA_REGISTRY},      {44, 44, IDS_DATA_INTERNET_SETTINGS},
    {45, 45, IDS_DATA_INTERNET_COOKIES}, {47, 63, IDS_DATA_WINDOWS_SETTINGS},
    {64, 68, IDS_DATA_MSN},           {69, 75, IDS_TREE_MY_PROGRAMS},
    {76, 76, IDS_DATA_INTERNAL_FILE}, {78, 78, IDS_DATA_STREAM_FILE},
    {84, 84, IDS_DATA_MY_DOCUMENTS},  {85, 86, IDS_DATA_MEDIA_PLAYLISTS},
};

// A string that cannot be loaded gives an empty text.
CString Load(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

void Trace(int level, const CString& text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(level, text);
}

CString FormatTime(DWORD t)
{
    return theDateTimeFormat.FormatDateTime(CTime(static_cast<time_t>(t)));
}

// TPM_RETURNCMD makes the menu return the chosen command id instead of sending WM_COMMAND, so the
// right-click handlers run the command themselves. 0 means that nothing was chosen.
UINT DefaultTrackMenu(CMenu* pMenu, CPoint pt, CWnd* pOwner)
{
    return static_cast<UINT>(
        pMenu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, pt.x, pt.y, pOwner));
}

}  // namespace

// The right-click handlers show their menus through this replaceable function. A replacement has
// to return the chosen id, or 0, as DefaultTrackMenu does.
std::function<UINT(CMenu*, CPoint, CWnd*)> CDlg_Cataloging::s_fnTrackMenu = DefaultTrackMenu;

// Buttons and menu commands are not listed here because OnCommand dispatches them, and OnNotify
// picks out the splitter's messages before this map is searched.
BEGIN_MESSAGE_MAP(CDlg_Cataloging, CResizableDialog)
    ON_NOTIFY(TVN_SELCHANGED, IDC_CAT_TREE, &CDlg_Cataloging::OnSelChanged)
    ON_MESSAGE(WM_ITEMSTREE_RCLICK, &CDlg_Cataloging::OnTreeRightClick)
    ON_MESSAGE(WM_CHECKLIST_RCLICK, &CDlg_Cataloging::OnListRightClick)
    ON_MESSAGE(WM_CHECKLIST_DBLCLK, &CDlg_Cataloging::OnListDoubleClick)
    ON_MESSAGE(WM_QUICKRESTORE_DONE, &CDlg_Cataloging::OnQuickRestoreDone)
    ON_MESSAGE(WM_HELP, &CDlg_Cataloging::OnHelpMessage)
    ON_WM_SETCURSOR()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlg_Cataloging::CDlg_Cataloging(CWnd* pParent)
    : CResizableDialog(IDD_CATALOGING, pParent), m_strFileCount("0"), m_ullShownSize(0), m_bLoadedRunCatalogue(FALSE)
{
}

// OnDestroy has already emptied the array if the window went through it; records are freed here
// only when that did not happen.
CDlg_Cataloging::~CDlg_Cataloging()
{
    for (INT_PTR i = 0; i < m_arrItemData.GetSize(); i++)
        FreeItemData(static_cast<CCatalogItemData*>(m_arrItemData[i]));
    m_arrItemData.RemoveAll();
}

void CDlg_Cataloging::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CAT_COUNT, m_strFileCount);
    DDX_Text(pDX, IDC_CAT_SIZE, m_strTotalSize);
}

// Puts the tree, the splitter and the list in place of the template's placeholders, anchors them,
// and only then shows the window and loads the catalogues. A tree or list that cannot be created
// does not stop the dialog; the methods that use them test for it.
BOOL CDlg_Cataloging::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_Cataloging::OnInitDialog");
    CRect rect;
    // The placeholder lends the splitter its rectangle and its id. It is destroyed first, so that
    // IDC_CAT_SPLITTER, which OnNotify looks for, belongs to the splitter alone.
    if (CWnd* pPlace = GetDlgItem(IDC_CAT_SPLITTER)) {
        pPlace->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pPlace->DestroyWindow();
        m_splitter.Create(WS_CHILD | WS_VISIBLE, rect, this, IDC_CAT_SPLITTER);
        UpdateSplitterRange();
    }
    if (!CreateTree())
        Trace(CLogger::LOG_ERROR, "Failed to create Tree Control view");
    CreateListCtrl();

    AddAnchor(m_tree.GetSafeHwnd(), ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    AddAnchor(m_splitter.GetSafeHwnd(), ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    if (m_pList)
        AddAnchor(m_pList->GetSafeHwnd(), ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(::GetDlgItem(m_hWnd, IDC_CAT_LINE), ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    for (UINT id : {static_cast<UINT>(IDC_CAT_RESTORE), static_cast<UINT>(IDCANCEL)})
        AddAnchor(::GetDlgItem(m_hWnd, id), ANCHOR_BOTTOM_RIGHT);
    for (UINT id : {IDC_CAT_HELP, IDC_CAT_COUNT_LABEL, IDC_CAT_SIZE_LABEL, IDC_CAT_COUNT, IDC_CAT_SIZE})
        AddAnchor(::GetDlgItem(m_hWnd, id), ANCHOR_BOTTOM_LEFT);

    // Nothing to restore until a file list is shown.
    m_strTotalSize = theGlobals.FormatSize(0);
    SetDlgItemText(IDC_CAT_SIZE, m_strTotalSize);
    if (CWnd* pButton = GetDlgItem(IDC_CAT_RESTORE))
        pButton->EnableWindow(FALSE);

    // A dialog normally becomes visible only after this handler returns. It is shown here already,
    // so that the user sees it behind the wait box while FillTree loads.
    CenterWindow(CWnd::GetDesktopWindow());
    ShowWindow(SW_SHOW);
    FillTree();
    UpdateStatus();
    return TRUE;
}

BOOL CDlg_Cataloging::CreateTree()
{
    CRect rect;
    CWnd* pPlace = GetDlgItem(IDC_CAT_TREE_PLACE);
    if (pPlace == NULL)
        return FALSE;
    pPlace->GetWindowRect(&rect);
    ScreenToClient(&rect);
    const DWORD style =
        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS;
    m_tree.EnableCheckBoxs(FALSE);
    if (!m_tree.Create(style, rect, this, IDC_CAT_TREE))
        return FALSE;
    m_tree.Intilize();
    // A tree view does not destroy an image list it was given, so the program-wide list survives
    // this window.
    if (theGlobals.m_hImageList != NULL)
        TreeView_SetImageList(m_tree.m_hWnd, theGlobals.m_hImageList, TVSIL_NORMAL);
    return TRUE;
}

// On failure m_pList goes back to null, which is the state that OnSelChanged and the commands test
// for before they use the list.
BOOL CDlg_Cataloging::CreateListCtrl()
{
    CRect rect;
    if (CWnd* pPlace = GetDlgItem(IDC_CAT_LIST_PLACE)) {
        pPlace->GetWindowRect(&rect);
        ScreenToClient(&rect);
    }
    m_pList.reset(new CCheckListCtrl);
    // LVS_SHAREIMAGELISTS keeps the control from destroying its image lists along with itself.
    // Because of LVS_SINGLESEL, several files are picked by their check boxes and not by
    // selection.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                        LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED;
    if (!m_pList->Create(this, rect, style, IDC_CAT_LIST)) {
        m_pList.reset();
        return FALSE;
    }
    m_pList->EnableCheckBoxes(TRUE);
    m_pList->SetCompareFunc(&CDlg_Cataloging::CompareRows);
    return TRUE;
}

// Creates a tree record and enters it in m_arrItemData, which owns it; the tree item holds only a
// pointer in its lParam. Deleting a tree item therefore frees nothing, and pointers to its record
// stay valid until OnDestroy. Pass owns as 1 for just one record per catalogue.
CCatalogItemData* CDlg_Cataloging::NewItemData(BYTE kind, CDBManager* pCatalogue, int owns)
{
    CCatalogItemData* pData = new CCatalogItemData;
    pData->kind = kind;
    pData->pCatalogue = pCatalogue;
    pData->owns = owns;
    m_arrItemData.Add(pData);
    return pData;
}

// A run and its file lists hold the same pCatalogue, but only the run's record has owns set, so
// the catalogue is deleted once. The other records never look through the pointer here, so the
// records can be freed in any order.
void CDlg_Cataloging::FreeItemData(CCatalogItemData* pData)
{
    if (pData == NULL)
        return;
    if (pData->owns && pData->pCatalogue != NULL) {
        pData->pCatalogue->RemoveAll();
        delete pData->pCatalogue;
    }
    delete pData;
}

// Appends the item behind its siblings. If the insertion fails the result is NULL, and the record
// still belongs to m_arrItemData, so the caller has nothing to free.
HTREEITEM CDlg_Cataloging::InsertItem(HTREEITEM hParent, const CString& text, int image, CCatalogItemData* pData)
{
    TVINSERTSTRUCTA insert = {};
    insert.hParent = hParent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // The cast is needed because the structure's text member is not const. The control copies the
    // text during the message, so the string need not outlive the call.
    insert.item.pszText = const_cast<LPSTR>(text.GetString());
    insert.item.iImage = insert.item.iSelectedImage = image;
    insert.item.lParam = reinterpret_cast<LPARAM>(pData);
    return reinterpret_cast<HTREEITEM>(::SendMessageA(m_tree.m_hWnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Accepts a null item and a tree without a window, so callers can pass on what GetSelectedItem or
// GetParentItem gave them and test only the result.
CCatalogItemData* CDlg_Cataloging::GetItemData(HTREEITEM hItem) const
{
    if (hItem == NULL || m_tree.GetSafeHwnd() == NULL)
        return NULL;
    return reinterpret_cast<CCatalogItemData*>(m_tree.GetItemData(hItem));
}

// Adds a root item for each job that loads and has at least one catalogue copy that opens; other
// jobs do not appear. Painting of the tree is off until all items are in.
void CDlg_Cataloging::FillTree()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_Cataloging::FillTree");
    if (m_tree.GetSafeHwnd() == NULL)
        return;
    CWaitCursorScope wait;
    m_tree.SetRedraw(FALSE);
    CDlg_PleaseWait box(this);
    if (box.Create(IDD_PLEASE_WAIT, this)) {
        box.CenterWindow(CWnd::GetDesktopWindow());
        box.ShowWindow(SW_SHOW);
        box.SetMessage(IDS_LOADING_CATALOG);
        // Painted at once, because this method does not return to the message loop until the
        // catalogues are loaded.
        box.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    }

    CStringArray jobs;
    theGlobals.ListFolder(jobs, CProjectDataManager::GetJobFolderPath(CString(), TRUE), CString(), FALSE);
    for (INT_PTR i = 0; i < jobs.GetSize(); i++) {
        // The job is loaded only to find out whether it can be. The object is dropped at the end
        // of the pass, and what is shown of a run comes from the run's own catalogue.
        std::unique_ptr<CProjectData> pJob(new CProjectData);
        if (!theBackupManager.m_ProjectDataManager.LoadJobByName(pJob.get(), jobs[i]))
            continue;
        HTREEITEM hJob = InsertItem(TVI_ROOT, jobs[i], kImageJob, NewItemData(CCatalogItemData::kJob, NULL, 0));
        // The runs need an existing parent item, so the job goes in first and is taken out again
        // if it turns out to have none.
        if (hJob != NULL && !AddBackupRuns(hJob, jobs[i]))
            m_tree.DeleteItem(hJob);
    }

    m_tree.SetRedraw(TRUE);
    if (box.GetSafeHwnd() != NULL)
        box.DestroyWindow();
}

// Returns TRUE if at least one run was added under hJob. FillTree removes the job again on FALSE.
BOOL CDlg_Cataloging::AddBackupRuns(HTREEITEM hJob, const CString& jobName)
{
    const CString folder = CProjectDataManager::GetJobFolderPath(jobName, TRUE) + "\\";
    // The copies in name order, so runs are listed as they were made.
    CStringArray copies;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = ::FindFirstFileA(folder + "*.*", &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
                continue;
            // Only the start of the name is compared, without regard to case; the rest of the name
            // tells the copies apart and decides their order.
            if (_strnicmp(fd.cFileName, kCatalogueCopyPrefix, kCatalogueCopyPrefixLength) == 0)
                copies.Add(fd.cFileName);
        } while (::FindNextFileA(hFind, &fd));
        ::FindClose(hFind);
    }
    // FindFirstFile promises no particular order, hence the sort. It works on a vector because
    // std::sort needs random-access iterators, which CStringArray does not offer.
    std::vector<CString> names;
    for (INT_PTR i = 0; i < copies.GetSize(); i++)
        names.push_back(copies[i]);
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });

    BOOL added = FALSE;
    for (const CString& name : names) {
        CDBManager* pCatalogue = new CDBManager;
        // Until NewItemData has taken the catalogue over, it has no owner, so a copy that cannot
        // be opened is deleted by hand.
        if (!pCatalogue->Open(folder + name, FALSE)) {
            delete pCatalogue;
            continue;
        }
        CString run = "1.0";
        // Jobs that write a new archive on each run are numbered from 1: GetRunNumber() 0 is shown
        // as "1", 4 as "5". For other jobs the text stays "1.0".
        if (pCatalogue->m_JobData.m_bNewArchiveEachRun)
            run.Format("%d", pCatalogue->GetRunNumber() + 1);
        CString text;
        AfxFormatString2(text, IDS_CAT_BACKUP_RUN, run, FormatTime(pCatalogue->m_dwJobTime));
        HTREEITEM hRun = InsertItem(hJob, text, kImageRun, NewItemData(CCatalogItemData::kRun, pCatalogue, 1));
        // Nothing is deleted here: the record already owns the catalogue and is freed with
        // m_arrItemData.
        if (hRun == NULL)
            continue;
        AddRunCategories(hRun, pCatalogue);
        added = TRUE;
    }
    return added;
}

// Hangs the five file lists under a run. They borrow the run's catalogue, with owns 0, and hold no
// files themselves; OnSelChanged filters the catalogue when one of them is selected.
void CDlg_Cataloging::AddRunCategories(HTREEITEM hRun, CDBManager* pCatalogue)
{
    static const struct { BYTE kind; UINT text; } kCategories[] = {
        {CCatalogItemData::kAllFiles, IDS_CAT_ALL_FILES},
        {CCatalogItemData::kNewFiles, IDS_CAT_NEW_FILES},
        {CCatalogItemData::kUnchangedFiles, IDS_CAT_UNCHANGED_FILES},
        {CCatalogItemData::kModifiedFiles, IDS_CAT_MODIFIED_FILES},
        {CCatalogItemData::kDeletedFiles, IDS_CAT_DELETED_FILES},
    };
    for (const auto& category : kCategories)
        InsertItem(hRun, Load(category.text), kImageFiles, NewItemData(category.kind, pCatalogue, 0));
}

// Gives -1 when there is no tree, no selection or no record. That lies outside all kinds, so the
// callers' range tests fail without a special case.
int CDlg_Cataloging::SelectedKind() const
{
    const CCatalogItemData* pData = GetItemData(m_tree.GetSafeHwnd() != NULL ? m_tree.GetSelectedItem() : NULL);
    return pData != NULL ? pData->kind : -1;
}

// Rebuilds the list for the newly selected item: properties for a run, matching files for a file
// list, and an empty list without columns for a job. File rows point to nodes inside the run's
// catalogue, so they are valid only as long as that catalogue lives.
void CDlg_Cataloging::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_pList)
        return;
    CWaitCursorScope wait;
    m_pList->SetRedraw(FALSE);
    const CCatalogItemData* pData = GetItemData(m_tree.GetSelectedItem());
    const int kind = pData != NULL ? pData->kind : -1;
    SetListColumns(kind);
    // Reset before any row is added, because AddFileRow sums the file sizes into it.
    m_ullShownSize = 0;
    if (kind == CCatalogItemData::kRun) {
        ShowRunProperties(pData->pCatalogue);
    } else if (pData != NULL && pData->IsFileList() && pData->pCatalogue != NULL) {
        CDBManager& catalogue = *pData->pCatalogue;
        for (int i = 0; i < catalogue.GetNodeCount(); i++) {
            CCatalogNode* pNode = catalogue.GetNode(i);
            if (pNode == NULL || pNode->m_dwItemType == kInternalFileType)
                continue;
            // The kinds from kNewFiles on follow the order of the node states, so a subtraction
            // gives the state to look for: kModifiedFiles (5) minus kNewFiles (3) is 2. Reordering
            // the enum would make the lists show the wrong files.
            if (kind == CCatalogItemData::kAllFiles ||
                pNode->m_dwState == static_cast<DWORD>(kind - CCatalogItemData::kNewFiles))
                AddFileRow(pNode);
        }
    }
    m_pList->SetRedraw(TRUE);
    m_pList->Invalidate();
    UpdateStatus();
}

// Starts from an empty list every time, since runs and file lists need different columns. Check
// boxes are on only for files, because a property row cannot be restored.
void CDlg_Cataloging::SetListColumns(int kind)
{
    m_pList->DeleteAllItems();
    m_pList->DeleteAllColumns();
    if (kind == CCatalogItemData::kRun) {
        m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() | LVS_EX_GRIDLINES);
        m_pList->EnableCheckBoxes(FALSE);
        m_pList->AddColumn("Item", kNameColumnWidth);
        m_pList->AddColumn("Info", kNameColumnWidth);
    } else if (kind >= CCatalogItemData::kAllFiles && kind <= CCatalogItemData::kDeletedFiles) {
        m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() & ~LVS_EX_GRIDLINES);
        m_pList->EnableCheckBoxes(TRUE);
        // AddFileRow fills these columns by index, so both have to keep the same order: name,
        // size, date, data type, extension, source.
        m_pList->AddColumn(Load(IDS_CAT_COL_FILENAME), kNameColumnWidth);
        for (UINT id : {IDS_CAT_COL_SIZE, IDS_CAT_COL_DATE, IDS_CAT_COL_DATA_TYPE, IDS_CAT_COL_EXTENSION,
                        IDS_CAT_COL_SOURCE})
            m_pList->AddColumn(Load(id), kColumnWidth);
    }
}

void CDlg_Cataloging::ShowRunProperties(CDBManager* pCatalogue)
{
    if (pCatalogue == NULL)
        return;
    // These are the job settings held in the run's catalogue, which can differ from those the job
    // has now.
    const CProjectData& job = pCatalogue->m_JobData;
    const struct { UINT label; CString value; } kRows[] = {
        {IDS_CAT_JOB_NAME, job.m_csJobName},
        {IDS_CAT_JOB_DESCRIPTION, job.m_csDescription},
        {IDS_CAT_CREATION_DATE, theDateTimeFormat.FormatDateTime(job.m_tCreationTime)},
        {IDS_CAT_MODIFIED_DATE, theDateTimeFormat.FormatDateTime(job.m_tJobTime)},
        {IDS_CAT_MEDIA_TYPE, job.GetMediaTypeText()},
        {IDS_CAT_BACKUP_TYPE, job.GetBackupTypeText()},
        {IDS_CAT_COMPRESSION_TYPE, job.GetCompressionText()},
        {IDS_CAT_SECURITY_TYPE, job.GetSecurityText()},
        {IDS_CAT_ROLLBACK, Load(job.m_bNewArchiveEachRun ? IDS_ENABLED : IDS_DISABLED)},
    };
    for (const auto& row : kRows) {
        // The value 0 marks a row without a node: CompareRows then falls back to the list's own
        // comparison, and GetSelectedNode yields null.
        const int n = m_pList->AddItem(Load(row.label), 0);
        if (n >= 0)
            m_pList->SetItemText(row.value, n, 1);
    }
}

// Adds one file to the list and to the shown total; nodes with m_dwDirectory set get no row. The
// node pointer becomes the row's value, from which sorting and the restore commands get back to
// the node.
void CDlg_Cataloging::AddFileRow(CCatalogNode* pNode)
{
    if (pNode->m_dwDirectory)
        return;
    const CString source = pNode->m_csSourcePath;
    const CString name = FileNamePart(source);
    const int n = m_pList->AddItem(name, reinterpret_cast<DWORD_PTR>(pNode));
    if (n < 0)
        return;
    // Unchecked: state 1, kept as state + 1.
    m_pList->SetItemState(n, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
    // Counted only once the row exists, so that the total agrees with the rows on display.
    const ULONGLONG size = pNode->GetFileSize();
    m_ullShownSize += size;
    CString extension;
    // Takes the text behind the last dot: "a.tar.gz" gives "gz", and a name without a dot leaves
    // the column empty.
    const int dot = name.ReverseFind('.');
    if (dot >= 0)
        extension = name.Mid(dot + 1);
    m_pList->SetItemText(theGlobals.FormatSize(static_cast<__int64>(size)), n, kColSize);
    m_pList->SetItemText(FormatTime(pNode->m_dwLastWriteTime), n, kColDate);
    m_pList->SetItemText(GetDataTypeText(static_cast<int>(pNode->m_dwItemType)), n, 3);
    m_pList->SetItemText(extension, n, 4);
    m_pList->SetItemText(source, n, 5);
}

CString CDlg_Cataloging::GetDataTypeText(int itemType)
{
    for (const TypeText& t : kTypeTexts) {
        if (itemType >= t.first && itemType <= t.last)
            return Load(t.text);
    }
    return CString();
}

// Compares size and date by the node's numbers, because as text 10 would sort before 9. The other
// columns, and rows without a node, go to the list's own comparison.
int CALLBACK CDlg_Cataloging::CompareRows(LPARAM lRow1, LPARAM lRow2, LPARAM lColumn)
{
    const CCheckListRow* pRow1 = reinterpret_cast<const CCheckListRow*>(lRow1);
    const CCheckListRow* pRow2 = reinterpret_cast<const CCheckListRow*>(lRow2);
    if (pRow1 == NULL || pRow2 == NULL)
        return 0;
    const CCatalogNode* pNode1 = reinterpret_cast<const CCatalogNode*>(pRow1->m_dwValue);
    const CCatalogNode* pNode2 = reinterpret_cast<const CCatalogNode*>(pRow2->m_dwValue);
    if (pNode1 == NULL || pNode2 == NULL || (lColumn != kColSize && lColumn != kColDate))
        return CCheckListCtrl::CompareRows(lRow1, lRow2, lColumn);
    ULONGLONG a = lColumn == kColSize ? pNode1->GetFileSize() : pNode1->m_dwLastWriteTime;
    ULONGLONG b = lColumn == kColSize ? pNode2->GetFileSize() : pNode2->m_dwLastWriteTime;
    // Swapping the two values reverses the result, which gives the descending order.
    if (CCheckListCtrl::m_bSortDescending)
        std::swap(a, b);
    // Compared and not subtracted, because the difference of two 64-bit values may not fit into
    // the int result.
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Brings the count, the total size and the Restore button into line with the selected tree item.
// Without a selection it leaves them as they are, such as the zero size and disabled button that
// OnInitDialog set.
void CDlg_Cataloging::UpdateStatus()
{
    if (m_tree.GetSafeHwnd() == NULL || m_tree.GetSelectedItem() == NULL)
        return;
    const int kind = SelectedKind();
    const BOOL files = kind >= CCatalogItemData::kAllFiles && kind <= CCatalogItemData::kDeletedFiles && m_pList;
    if (files) {
        m_strFileCount.Format("%d", m_pList->GetItemCount());
        m_strTotalSize = theGlobals.FormatSize(static_cast<__int64>(m_ullShownSize));
    } else {
        m_strFileCount = "0";
        m_strTotalSize = theGlobals.FormatSize(0);
    }
    SetDlgItemText(IDC_CAT_COUNT, m_strFileCount);
    SetDlgItemText(IDC_CAT_SIZE, m_strTotalSize);
    // The button is enabled for any file list, even an empty one; RestoreCheckedFiles tests for
    // itself whether there is something to restore.
    if (CWnd* pButton = GetDlgItem(IDC_CAT_RESTORE))
        pButton->EnableWindow(files);
}

// Finds the run an item belongs to: the item itself if it is a run, the parent if it is a file
// list. A job has no single run and gives NULL, as does a null item.
HTREEITEM CDlg_Cataloging::GetRunItem(HTREEITEM hItem) const
{
    const CCatalogItemData* pData = GetItemData(hItem);
    if (pData == NULL)
        return NULL;
    if (pData->kind == CCatalogItemData::kRun)
        return hItem;
    if (pData->IsFileList()) {
        HTREEITEM hParent = m_tree.GetParentItem(hItem);
        const CCatalogItemData* pParent = GetItemData(hParent);
        return pParent != NULL && pParent->kind == CCatalogItemData::kRun ? hParent : NULL;
    }
    return NULL;
}

// The node belongs to the run's catalogue and must not be freed by the caller. The result is null
// without a list or a selected row.
CCatalogNode* CDlg_Cataloging::GetSelectedNode() const
{
    if (!m_pList)
        return NULL;
    const int row = m_pList->GetSelectedItem();
    return row >= 0 ? reinterpret_cast<CCatalogNode*>(m_pList->GetItemValue(row)) : NULL;
}

// Also FALSE for a null item or one without a catalogue, such as a job.
BOOL CDlg_Cataloging::IsTapeRun(HTREEITEM hRun) const
{
    const CCatalogItemData* pData = GetItemData(hRun);
    return pData != NULL && pData->pCatalogue != NULL &&
           pData->pCatalogue->m_JobData.m_nMediaType == CProjectData::MEDIA_TAPE;
}

// The neighbour is looked up first, because the handle is no longer valid after DeleteItem. The
// next sibling is preferred, then the previous one; if there is neither, the selection is left to
// the control. The item's record stays in m_arrItemData.
void CDlg_Cataloging::RemoveItem(HTREEITEM hItem)
{
    HTREEITEM hNext = m_tree.GetNextSiblingItem(hItem);
    if (hNext == NULL)
        hNext = m_tree.GetPrevSiblingItem(hItem);
    m_tree.DeleteItem(hItem);
    if (hNext != NULL)
        m_tree.SelectItem(hNext);
}

BOOL CDlg_Cataloging::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const int kind = SelectedKind();
    const BOOL fileList = kind >= CCatalogItemData::kAllFiles && kind <= CCatalogItemData::kDeletedFiles;
    HTREEITEM hSelected = m_tree.GetSafeHwnd() != NULL ? m_tree.GetSelectedItem() : NULL;
    switch (id) {
    case IDC_CAT_RESTORE:
    case ID_CAT_RESTORE_CHECKED:
        // NULL makes RestoreCheckedFiles work out the run from the tree selection.
        RestoreCheckedFiles(NULL);
        return TRUE;
    case ID_CAT_CHECK_ALL:
    case ID_CAT_CLEAR_ALL:
        // Outside a file list the command does nothing but still counts as handled.
        if (fileList && m_pList)
            m_pList->SetCheckAll(id == ID_CAT_CHECK_ALL ? CCheckListCtrl::CHECK_OP_CHECK : CCheckListCtrl::CHECK_OP_UNCHECK);
        return TRUE;
    case ID_CAT_DELETE_JOB:
        // The kind needs no test here, since DeleteJobFromCatalog ignores an item that is not a
        // job.
        DeleteJobFromCatalog(hSelected);
        return TRUE;
    case ID_CAT_RESTORE_RUN:
        if (kind == CCatalogItemData::kRun)
            RestoreBackupRun(hSelected);
        return TRUE;
    case ID_CAT_CLOSE:
        EndDialog(IDCANCEL);
        return TRUE;
    case IDC_CAT_HELP:
    case ID_CMD_HELP:
        ShowHelpTopic();
        return TRUE;
    default:
        break;
    }
    return CResizableDialog::OnCommand(wParam, lParam);
}

// Shows the menu of a job or a run and carries out the choice. The commands work on the item
// passed in wParam and not on the tree's selection. An exception is logged and ends here, so it
// does not pass into the window procedure.
LRESULT CDlg_Cataloging::OnTreeRightClick(WPARAM wParam, LPARAM)
{
    try {
        HTREEITEM hItem = reinterpret_cast<HTREEITEM>(wParam);
        const CCatalogItemData* pData = GetItemData(hItem);
        if (pData == NULL || (pData->kind != CCatalogItemData::kJob && pData->kind != CCatalogItemData::kRun))
            return 0;
        CMenu menu;
        if (!menu.LoadMenu(pData->kind == CCatalogItemData::kJob ? IDR_CAT_JOB_MENU : IDR_CAT_RUN_MENU))
            return 0;
        CMenu* pPopup = menu.GetSubMenu(0);
        if (pPopup == NULL)
            return 0;
        CPoint pt;
        ::GetCursorPos(&pt);
        const UINT chosen = s_fnTrackMenu(pPopup, pt, this);
        switch (chosen) {
        case ID_CAT_JOB_DELETE:
            DeleteJobFromCatalog(hItem);
            break;
        case ID_CAT_JOB_EXPAND:
            m_tree.Expand(hItem, TVE_EXPAND);
            break;
        case ID_CAT_JOB_COLLAPSE:
            m_tree.Expand(hItem, TVE_COLLAPSE);
            break;
        case ID_CAT_RUN_RESTORE:
            RestoreBackupRun(hItem);
            break;
        case ID_CAT_RUN_DELETE_JOB:
            // A run's menu can also delete the whole job, which is the run's parent item.
            DeleteJobFromCatalog(m_tree.GetParentItem(hItem));
            break;
        case ID_CAT_RUN_DELETE:
            DeleteBackupRun(hItem);
            break;
        default:
            break;
        }
    } catch (...) {
        Trace(CLogger::LOG_ERROR, "The catalogue's tree menu failed");
    }
    return 0;
}

// Shows the file menu for the selected row of a file list, with the entries greyed that do not
// apply to the run, and carries out the choice. It needs a selected row even for the commands on
// checked files.
LRESULT CDlg_Cataloging::OnListRightClick(WPARAM, LPARAM)
{
    try {
        const int kind = SelectedKind();
        if (!m_pList || kind < CCatalogItemData::kAllFiles || kind > CCatalogItemData::kDeletedFiles ||
            m_pList->GetSelectedItem() < 0)
            return 0;
        HTREEITEM hRun = GetRunItem(m_tree.GetSelectedItem());
        CMenu menu;
        if (!menu.LoadMenu(IDR_CAT_LIST_MENU))
            return 0;
        CMenu* pPopup = menu.GetSubMenu(0);
        if (pPopup == NULL)
            return 0;
        const CCatalogItemData* pRun = GetItemData(hRun);
        // A run that cannot be found counts as rolled back.
        const BOOL rollback = pRun == NULL || pRun->pCatalogue == NULL || pRun->pCatalogue->m_JobData.m_bNewArchiveEachRun;
        const UINT grey = MF_BYCOMMAND | MF_GRAYED;
        // Only the first matching case applies. Tape runs lose viewing and running; deleted files
        // of a job without a new archive per run lose everything but the check commands; otherwise
        // restoring checked files is greyed while nothing is checked.
        if (IsTapeRun(hRun)) {
            pPopup->EnableMenuItem(ID_CAT_FILE_VIEW, grey);
            pPopup->EnableMenuItem(ID_CAT_FILE_RUN, grey);
        } else if (!rollback && kind == CCatalogItemData::kDeletedFiles) {
            for (UINT id : {ID_CAT_FILE_RESTORE, ID_CAT_FILE_RESTORE_CHECKED, ID_CAT_FILE_PROPERTIES, ID_CAT_FILE_RUN,
                            ID_CAT_FILE_VIEW})
                pPopup->EnableMenuItem(id, grey);
        } else if (m_pList->GetCheckedCount() == 0) {
            pPopup->EnableMenuItem(ID_CAT_FILE_RESTORE_CHECKED, grey);
        }
        // Nothing behind the properties entry yet.
        pPopup->EnableMenuItem(ID_CAT_FILE_PROPERTIES, grey);
        CPoint pt;
        ::GetCursorPos(&pt);
        const UINT chosen = s_fnTrackMenu(pPopup, pt, this);
        switch (chosen) {
        case ID_CAT_FILE_RESTORE:
            // For a tape, both restore entries turn into a restore of the whole run, whatever is
            // selected or checked.
            if (IsTapeRun(hRun))
                RestoreBackupRun(hRun);
            else
                RestoreSelectedFile();
            break;
        case ID_CAT_FILE_RESTORE_CHECKED:
            if (IsTapeRun(hRun))
                RestoreBackupRun(hRun);
            else
                RestoreCheckedFiles(hRun);
            break;
        case ID_CAT_FILE_CHECK_ALL:
            m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
            break;
        case ID_CAT_FILE_CLEAR_ALL:
            m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_UNCHECK);
            break;
        case ID_CAT_FILE_RUN:
            OpenSelectedFile(FALSE);
            break;
        case ID_CAT_FILE_VIEW:
            OpenSelectedFile(TRUE);
            break;
        default:
            break;
        }
    } catch (...) {
        Trace(CLogger::LOG_ERROR, "The catalogue's file menu failed");
    }
    return 0;
}

LRESULT CDlg_Cataloging::OnListDoubleClick(WPARAM, LPARAM)
{
    return 0;
}

// Deletes the catalogue copies of the job's listed runs after a question and takes the job out of
// the tree. The job's settings and archives are not touched here. It is the lack of copies that
// keeps a job out of the tree the next time FillTree runs.
void CDlg_Cataloging::DeleteJobFromCatalog(HTREEITEM hJob)
{
    const CCatalogItemData* pData = GetItemData(hJob);
    if (pData == NULL || pData->kind != CCatalogItemData::kJob)
        return;
    if (AfxMessageBox(IDS_CAT_DELETE_JOB_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The files are deleted before RemoveItem, because their paths are reached through the run
    // items, which disappear together with the job item.
    for (HTREEITEM hRun = m_tree.GetChildItem(hJob); hRun != NULL; hRun = m_tree.GetNextSiblingItem(hRun)) {
        const CCatalogItemData* pRun = GetItemData(hRun);
        if (pRun != NULL && pRun->pCatalogue != NULL)
            ::DeleteFileA(pRun->pCatalogue->GetCataloguePath());
    }
    RemoveItem(hJob);
}

// Deletes the run's catalogue copy after a question, but not its archive. A failed deletion is
// logged, and the item leaves the tree in either case.
void CDlg_Cataloging::DeleteBackupRun(HTREEITEM hRun)
{
    const CCatalogItemData* pData = GetItemData(hRun);
    if (pData == NULL || pData->kind != CCatalogItemData::kRun || pData->pCatalogue == NULL)
        return;
    if (AfxMessageBox(IDS_CAT_DELETE_RUN_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!::DeleteFileA(pData->pCatalogue->GetCataloguePath()))
        Trace(CLogger::LOG_ERROR, "Failed to delete the catalogue copy " + pData->pCatalogue->GetCataloguePath());
    RemoveItem(hRun);
}

// Restores nothing itself: it opens the run's archive in the engine and ends the dialog with a
// result for the caller, either kResultRestore with the path in m_strResultPath or kResultTape. If
// the user declines or the archive cannot be opened, the dialog stays open.
void CDlg_Cataloging::RestoreBackupRun(HTREEITEM hRun)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_Cataloging::RestoreBackupRun");
    const CCatalogItemData* pData = GetItemData(hRun);
    if (pData == NULL || pData->kind != CCatalogItemData::kRun || pData->pCatalogue == NULL)
        return;
    // The question is left out while the home page is shown. Without a callback the page counts as
    // not shown, so the user is asked.
    const BOOL home = m_fnIsHomePageShown ? m_fnIsHomePageShown() : FALSE;
    if (!home && AfxMessageBox(IDS_CAT_RESTORE_RUN_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const CDBManager& catalogue = *pData->pCatalogue;
    const int media = catalogue.m_JobData.m_nMediaType;
    // Tape leaves before a path is built, since the code below looks for the archive as a file on
    // disk.
    if (media == CProjectData::MEDIA_TAPE) {
        EndDialog(kResultTape);
        return;
    }
    CBackupManager& engine = theBackupManager;
    CString path = catalogue.GetArchivePath();
    // With compression type 0 the archive path is treated as a folder, and the engine is given the
    // main file inside it.
    if (catalogue.m_JobData.m_nCompressionType == 0)
        path += "\\" + engine.m_ProjectDataManager.GetMainFileName();
    if (!PathExists(path) && engine.R_PromptForVolume(FileNamePart(path), path, media, -1, NULL) != IDOK)
        return;

    engine.R_InitializeRestore();
    CDlg_PleaseWait box(this);
    if (box.Create(IDD_PLEASE_WAIT, this)) {
        box.CenterWindow(CWnd::GetDesktopWindow());
        box.ShowWindow(SW_SHOW);
        box.SetMessage(IDS_LOADING_BACKUP);
        box.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    }
    // Stays FALSE both when the file cannot be opened and when its archive information cannot be
    // read.
    BOOL opened = FALSE;
    {
        CWaitCursorScope wait;
        if (engine.R_OpenFile(path) == 0) {
            CArchiveInfoReader reader;
            reader.SetParentWnd(NULL);
            opened = reader.ReadArchiveInfo();
        }
    }
    // The wait box is closed on either outcome, before EndDialog closes its parent.
    if (box.GetSafeHwnd() != NULL)
        box.DestroyWindow();
    if (opened) {
        m_strResultPath = path;
        EndDialog(kResultRestore);
    }
}

// Prepares the engine for extracting pNode: it finds the volume that holds the node, opens it and
// loads the run's catalogue into the engine's own m_DBManager. Returns 0 on success, otherwise a
// code for ShowOpenResult. The order matters, since each step runs only if the one before
// succeeded.
int CDlg_Cataloging::OpenArchiveForEntry(const CString& archivePath, CCatalogNode* pNode, CDBManager* pCatalogue)
{
    CBackupManager& engine = theBackupManager;
    // The node names its volume, which is looked for in the folder of archivePath: D:\b\one.zip
    // and a node in two.zip give D:\b\two.zip. With an empty archivePath the node's name is used
    // as it stands.
    CString volume = archivePath.IsEmpty() ? pNode->m_csArchiveFile
                                           : FolderPart(archivePath) + "\\" + pNode->m_csArchiveFile;
    if (pCatalogue->m_JobData.m_nCompressionType == 0)
        volume += "\\" + engine.m_ProjectDataManager.GetMainFileName();
    if (!PathExists(volume) &&
        engine.R_PromptForVolume(pNode->m_csArchiveFile, volume, pCatalogue->m_JobData.m_nMediaType,
                                 static_cast<int>(pNode->m_dwDisk), NULL) != IDOK)
        return kVolumeNotFound;
    int code = engine.R_InitializeRestore();
    if (code != 0)
        return code;
    code = engine.R_OpenFile(volume);
    if (code != 0)
        return code;
    // Set before the load, so that OnDestroy clears the engine's catalogue even if loading it
    // fails.
    m_bLoadedRunCatalogue = TRUE;
    if (!engine.m_DBManager.Open(pCatalogue->GetCataloguePath(), TRUE))
        return engine.Zip_ErrorReport(kCatalogueNotLoaded);
    return 0;
}

void CDlg_Cataloging::ShowOpenResult(int code)
{
    // The engine has already said what a wrong password means.
    if (code != 0 && code != kWrongPassword)
        theBackupManager.ShowError(code);
}

// The callers must have filled m_arrEntries and opened the archive before this call. The archive
// stays open during the restore, and OnQuickRestoreDone closes it.
void CDlg_Cataloging::StartQuickRestore(const CString& folder)
{
    m_QuickRestore.m_strTargetFolder = folder;
    m_QuickRestore.Start(this);
}

// Restores the one selected row, whatever is checked, into a folder the user picks. It does
// nothing while an earlier quick restore is running, because both would use the same entry list
// and the same engine.
void CDlg_Cataloging::RestoreSelectedFile()
{
    HTREEITEM hRun = GetRunItem(m_tree.GetSelectedItem());
    const CCatalogItemData* pRun = GetItemData(hRun);
    CCatalogNode* pNode = GetSelectedNode();
    if (pRun == NULL || pRun->pCatalogue == NULL || pNode == NULL || m_QuickRestore.IsRunning())
        return;
    CString folder;
    if (!CQuickRestoreMgr::SelectRestoreFolder(folder))
        return;
    int code;
    {
        // The inner block ends the wait cursor before an error message can appear.
        CWaitCursorScope wait;
        code = OpenArchiveForEntry(pRun->pCatalogue->GetArchivePath(), pNode, pRun->pCatalogue);
    }
    if (code != 0) {
        ShowOpenResult(code);
        return;
    }
    m_QuickRestore.ClearItems();
    // The nodes belong to the run's catalogue, so the manager must not own them; freeing them
    // there would leave the list rows with dangling pointers.
    m_QuickRestore.SetOwnsEntries(FALSE);
    m_QuickRestore.m_arrEntries.Add(pNode);
    StartQuickRestore(folder);
}

// Extracts the selected file into a new temporary folder, waits until that is done and opens the
// result, in Notepad if bNotepad is set, otherwise with the program registered for its type.
void CDlg_Cataloging::OpenSelectedFile(BOOL bNotepad)
{
    HTREEITEM hRun = GetRunItem(m_tree.GetSelectedItem());
    const CCatalogItemData* pRun = GetItemData(hRun);
    CCatalogNode* pNode = GetSelectedNode();
    if (pRun == NULL || pRun->pCatalogue == NULL || pNode == NULL || m_QuickRestore.IsRunning())
        return;
    const CString folder = theGlobals.CreateTempFolder(theBackupManager.m_ProjectDataManager.GetWorkFolder());
    if (folder.IsEmpty())
        return;
    int code;
    {
        CWaitCursorScope wait;
        code = OpenArchiveForEntry(pRun->pCatalogue->GetArchivePath(), pNode, pRun->pCatalogue);
    }
    if (code != 0) {
        ShowOpenResult(code);
        return;
    }
    m_QuickRestore.ClearItems();
    m_QuickRestore.SetOwnsEntries(FALSE);
    m_QuickRestore.m_arrEntries.Add(pNode);
    StartQuickRestore(folder);
    // The file can be opened only once it is completely written, so the method waits here before
    // it reads m_strLastFile.
    m_QuickRestore.m_evRunning.WaitUntilReset(INFINITE);
    // Only a file this run extracted is opened: nothing when the item failed.
    const CString file = m_QuickRestore.m_strLastFile;
    if (file.IsEmpty() || !PathExists(file))
        return;
    if (bNotepad) {
        char windows[MAX_PATH] = "";
        ::GetWindowsDirectoryA(windows, MAX_PATH);
        const CString notepad = CString(windows) + "\\notepad.exe";
        // The quotes keep a path with blanks together as one argument.
        GetOutsideActions().Execute(m_hWnd, "open", notepad, "\"" + file + "\"", SW_SHOWNORMAL);
    } else {
        GetOutsideActions().Execute(m_hWnd, "open", file, NULL, SW_SHOWNORMAL);
    }
}

// Restores the checked rows into a folder the user picks. With hRun NULL, as OnCommand calls it,
// the run comes from the tree selection, and a file list with a selected row is required; the list
// menu has tested this already and passes the run in.
void CDlg_Cataloging::RestoreCheckedFiles(HTREEITEM hRun)
{
    if (!m_pList)
        return;
    if (hRun == NULL) {
        const int kind = SelectedKind();
        if (kind < CCatalogItemData::kAllFiles || kind > CCatalogItemData::kDeletedFiles ||
            m_pList->GetSelectedItem() < 0)
            return;
        hRun = GetRunItem(m_tree.GetSelectedItem());
    }
    const CCatalogItemData* pRun = GetItemData(hRun);
    if (pRun == NULL || pRun->pCatalogue == NULL || m_pList->GetItemCount() == 0 || m_QuickRestore.IsRunning())
        return;
    // Tested before the folder is asked for, so that the user does not choose one for nothing.
    if (m_pList->GetCheckedCount() == 0)
        return;
    CString folder;
    if (!CQuickRestoreMgr::SelectRestoreFolder(folder))
        return;
    int code = 0;
    {
        CWaitCursorScope wait;
        m_QuickRestore.ClearItems();
        m_QuickRestore.SetOwnsEntries(FALSE);
        for (int i = 0; i < m_pList->GetItemCount(); i++) {
            if (m_pList->GetCheck(i) == CItemsTreeWnd::CHECK_CHECKED)
                m_QuickRestore.m_arrEntries.Add(reinterpret_cast<CCatalogNode*>(m_pList->GetItemValue(i)));
        }
        // GetNode(0) below needs at least one entry.
        if (m_QuickRestore.m_arrEntries.GetSize() == 0)
            return;
        // The first checked entry decides which volume is opened to begin with.
        code = OpenArchiveForEntry(pRun->pCatalogue->GetArchivePath(), m_QuickRestore.m_arrEntries.GetNode(0),
                                   pRun->pCatalogue);
    }
    if (code != 0) {
        m_QuickRestore.ClearItems();
        ShowOpenResult(code);
        return;
    }
    StartQuickRestore(folder);
}

// Ends what OpenArchiveForEntry began by closing the archive. The catalogue it loaded stays in the
// engine until OnDestroy. The arrow is set by hand because Windows asks for a new cursor only when
// the mouse moves.
LRESULT CDlg_Cataloging::OnQuickRestoreDone(WPARAM, LPARAM)
{
    theBackupManager.Zip_CloseZipFile();
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    return 0;
}

void CDlg_Cataloging::ShowHelpTopic()
{
    theGlobals.ShowHelp(kHelpTopic);
}

// F1 arrives as WM_HELP and opens the same topic as the help button; TRUE reports it as processed.
LRESULT CDlg_Cataloging::OnHelpMessage(WPARAM, LPARAM)
{
    ShowHelpTopic();
    return TRUE;
}

// Windows asks the parent before a child sets its cursor. Returning TRUE while the program is busy
// stops the tree and the list from replacing the wait cursor with their own.
BOOL CDlg_Cataloging::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (IsAppBusy()) {
        ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        return TRUE;
    }
    return CResizableDialog::OnSetCursor(pWnd, nHitTest, message);
}

// Keeps the splitter 100 pixels from the left edge and 200 from the right, so a client width of
// 700 allows 100 to 500. The range depends on the width and is set again in OnSize.
void CDlg_Cataloging::UpdateSplitterRange()
{
    if (m_splitter.GetSafeHwnd() == NULL)
        return;
    CRect client;
    GetClientRect(&client);
    m_splitter.SetRange(kSplitterLeftMargin, client.Width() - kSplitterRightMargin);
}

// WM_SIZE can arrive before OnInitDialog has created the splitter; UpdateSplitterRange then
// returns without doing anything.
void CDlg_Cataloging::OnSize(UINT nType, int cx, int cy)
{
    CResizableDialog::OnSize(nType, cx, cy);
    UpdateSplitterRange();
}

// Handles the splitter's move itself and leaves other notifications, TVN_SELCHANGED among them, to
// the base class and the message map. The tree changes by delta and the list by the opposite
// amount: a move of 30 widens the tree by 30 and narrows the list by 30.
BOOL CDlg_Cataloging::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != NULL && pHeader->idFrom == IDC_CAT_SPLITTER && pHeader->code == SPN_MOVED) {
        const int delta = reinterpret_cast<const SPLITTER_NOTIFY*>(lParam)->delta;
        CSplitterBar::ChangeWidth(&m_tree, delta, 1);
        if (m_pList)
            CSplitterBar::ChangeWidth(m_pList.get(), -delta, 2);
        // The anchors were recorded for the old layout, so they are renewed for the three windows
        // that the move affects.
        ReAddAnchor(m_tree.GetSafeHwnd());
        ReAddAnchor(m_splitter.GetSafeHwnd());
        if (m_pList)
            ReAddAnchor(m_pList->GetSafeHwnd());
        *pResult = 0;
        return TRUE;
    }
    return CResizableDialog::OnNotify(wParam, lParam, pResult);
}

// Takes things down from the users to what they use: list rows point to nodes, tree items to
// records, and records to the catalogues that hold the nodes. Resetting m_pList first also makes
// OnSelChanged return at once if emptying the tree changes the selection.
void CDlg_Cataloging::OnDestroy()
{
    if (m_pList) {
        m_pList->DestroyWindow();
        m_pList.reset();
    }
    if (m_tree.GetSafeHwnd() != NULL)
        m_tree.DeleteAllItems();
    for (INT_PTR i = 0; i < m_arrItemData.GetSize(); i++)
        FreeItemData(static_cast<CCatalogItemData*>(m_arrItemData[i]));
    m_arrItemData.RemoveAll();
    // The engine is shared with the rest of the program, so a run's catalogue that was loaded for
    // a restore must not stay in it once the dialog closes.
    if (m_bLoadedRunCatalogue) {
        theBackupManager.m_DBManager.RemoveAll();
        theBackupManager.m_DBManager.Reset();
        m_bLoadedRunCatalogue = FALSE;
    }
    CResizableDialog::OnDestroy();
}
