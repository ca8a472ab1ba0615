/*
 * Shows the archived folders in a tree and the selected folder's contents in a list, keeps their
 * ticks in step, and stores where restored files should go in the registry settings. The first
 * activation builds both panes and has the shared shell-folder object fill the tree; after that,
 * tree selection drives the list, and ticks travel in both directions. The list's menu commands
 * bypass the wizard and use a quick restore session that works in the background. That session
 * needs this page and the tree's records, so it must be waited for before the panes are destroyed.
 */
#include "CKPage_DataFolderViewRes.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CDlg_PleaseWait.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CMemoryDC.h"
#include "COutsideActions.h"
#include "CProjectData.h"
#include "CRestoreListEntry.h"
#include "CRestoreShellListCtrl.h"
#include "CRestoreShellTreeCtrl.h"
#include "CShellFileItem.h"
#include "CTraceScope.h"
#include "CWizardHost.h"
#include "DataPageParts.h"
#include "FileFunctions.h"
#include "LaterDialogs.h"
#include "resource.h"

namespace {

const int kBrowseImage = 19;
const int kCheckedState = 2;  // a row ticked as a whole

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

void LogError(const char* lpszText)
{
    // Without a logger the message is dropped.
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, lpszText);
}

BOOL IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_DataFolderViewRes, CKPageFrame)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_COLORS_CHANGED, &CKPage_DataFolderViewRes::OnColorsChanged)
    ON_BN_CLICKED(IDC_DATA_MY_PROFILE, &CKPage_DataFolderViewRes::OnMyProfile)
    ON_BN_CLICKED(IDC_DATA_MY_PROGRAMS, &CKPage_DataFolderViewRes::OnMyPrograms)
    ON_CBN_SELCHANGE(IDC_RESF_RESTORE_TO, &CKPage_DataFolderViewRes::OnRestoreToChanged)
    ON_BN_CLICKED(IDC_RESF_BROWSE, &CKPage_DataFolderViewRes::OnBrowse)
    ON_BN_CLICKED(IDC_RESF_OPTIONS, &CKPage_DataFolderViewRes::OnRestoreOptions)
    ON_NOTIFY(TVN_SELCHANGED, IDC_FOLDERS_TREE, &CKPage_DataFolderViewRes::OnSelChangedTree)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_FOLDERS_TREE, &CKPage_DataFolderViewRes::OnTreeCheckChange)
    ON_NOTIFY(CLN_CHECKCHANGED, IDC_FOLDERS_LIST, &CKPage_DataFolderViewRes::OnListCheckChange)
    ON_NOTIFY(SPN_MOVED, IDC_FOLDERS_SPLITTER, &CKPage_DataFolderViewRes::OnSplitterMoved)
    ON_MESSAGE(WM_CHECKLIST_DBLCLK, &CKPage_DataFolderViewRes::OnListDblClk)
    ON_MESSAGE(WM_CHECKLIST_RCLICK, &CKPage_DataFolderViewRes::OnListContextMenu)
END_MESSAGE_MAP()

CKPage_DataFolderViewRes::CKPage_DataFolderViewRes()
    : CKPageFrame(IDD_RESTORE_FOLDERS, KPageCaption::TopLevel, 0, "CKPage_DataFolderViewRes"),
      m_nRestoreTo(-1),
      m_hBand(NULL)
{
}

CKPage_DataFolderViewRes::~CKPage_DataFolderViewRes()
{
    // Waiting comes first, since the worker may still be using what the next lines destroy.
    if (m_pQuickRestore != NULL)
        m_pQuickRestore->WaitUntilDone();
    DestroyPanes();
    DeleteDataPageBand(m_hBand);
}

BOOL CKPage_DataFolderViewRes::IsFullPath(const CString& path)
{
    const int n = path.GetLength();
    // The separator is required: "C:\" passes, but "C:work" depends on the current folder of drive
    // C and fails. The cast keeps characters above 127 from reaching isalpha as negative values,
    // which it does not accept.
    if (n >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && IsSeparator(path[2]))
        return TRUE;
    // "\\server\share": both names present.
    if (n < 5 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2]))
        return FALSE;
    int i = 2;
    while (i < n && !IsSeparator(path[i]))
        ++i;
    // Here i stands on the separator after the server name, or at n if there is none. For "\\a\b"
    // i is 3 and 'b' follows, so the path passes; for "\\srv\" i is 5, nothing follows, and it
    // fails.
    return i + 1 < n && !IsSeparator(path[i + 1]);
}

void CKPage_DataFolderViewRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RESF_OPTIONS, m_btnOptions);
    DDX_CBIndex(pDX, IDC_RESF_RESTORE_TO, m_nRestoreTo);
    DDX_Text(pDX, IDC_RESF_ALTERNATE, m_strAlternate);
    DDX_Control(pDX, IDC_RESF_BROWSE, m_btnBrowse);
}

BOOL CKPage_DataFolderViewRes::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnInitDialog"));
    CKPageFrame::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnBrowse, kBrowseImage);
    theGlobals.StyleNavButton(&m_btnOptions, -1);
    LoadImages();
    CreateDataPageButton(m_btnMyProfile, this, IDC_DATA_MY_PROFILE, IDS_DATA_MY_PROFILE, CRect(2, 0, 106, 25),
                         IDB_DATA_TAB_PROFILE, CRect(11, 6, 89, 23), "Failed to create My Profile Button");
    CreateDataPageButton(m_btnMyPrograms, this, IDC_DATA_MY_PROGRAMS, IDS_TREE_MY_PROGRAMS, CRect(213, 0, 317, 25),
                         IDB_DATA_TAB_PROGRAMS, CRect(214, 6, 309, 23), "Failed to create My Programs Button");

    CRect rcClient;
    GetClientRect(&rcClient);
    // Measured now because the placeholder is destroyed before the real bar is created.
    const CRect rcSplitter = DataPageChildRect(this, IDC_FOLDERS_SPLITTER);
    // The placeholder gives the bar its place and id.
    GetDlgItem(IDC_FOLDERS_SPLITTER)->DestroyWindow();
    if (m_splitter.Create(WS_CHILD | WS_VISIBLE, rcSplitter, this, IDC_FOLDERS_SPLITTER)) {
        // The limits are client coordinates for the bar: in a client area 640 wide it can go from
        // 100 to 440, which keeps the minimum widths of tree and list.
        m_splitter.SetRange(rcClient.left + kMinTreeWidth, rcClient.right - kMinListWidth);
        AddAnchor(m_splitter.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    }
    AddAnchor(GetDlgItem(IDC_DATA_TREE_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_FOLDERS_LIST_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    const UINT kBottomLeft[] = {IDC_RESF_RESTORE_TO, IDC_RESF_RESTORE_TO_LABEL, IDC_RESF_ALTERNATE_LABEL,
                                IDC_RESF_ALTERNATE, IDC_RESF_BROWSE};
    for (UINT nID : kBottomLeft)
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(m_btnOptions.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    if (CWnd* pHeading = GetDlgItem(IDC_RESTORE_HEADING))
        AddAnchor(pHeading->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    // The stub has no preferences to lead to.
    if (IsRestoreStubWizard())
        m_btnOptions.ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CKPage_DataFolderViewRes::LoadImages()
{
    // Frees an earlier bitmap first, so loading again does not leak it.
    DeleteDataPageBand(m_hBand);
    m_hBand = LoadDataPageBand(IDB_DATA_BAND_FOLDERS);
    return TRUE;
}

BOOL CKPage_DataFolderViewRes::CreateRestoreTree()
{
    const CRect rc = DataPageChildRect(this, IDC_DATA_TREE_PLACE);
    std::unique_ptr<CRestoreShellTreeCtrl> pTree(new CRestoreShellTreeCtrl);
    // WS_VISIBLE is left out; OnSetActive shows the pane once the splitter has its starting place.
    const DWORD dwStyle = WS_CHILD | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS;
    if (!pTree->Create(dwStyle, rc, this, IDC_FOLDERS_TREE)) {
        LogError("Failed to create Restore Tree Shell Control");
        return FALSE;
    }
    pTree->Intilize();
    AddAnchor(pTree->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    // The member is set only now, so a failed creation leaves it NULL, and notifications sent
    // during set-up are ignored by the handlers that test it.
    m_pTree = std::move(pTree);
    return TRUE;
}

BOOL CKPage_DataFolderViewRes::CreateRestoreList()
{
    const CRect rc = DataPageChildRect(this, IDC_FOLDERS_LIST_PLACE);
    std::unique_ptr<CRestoreShellListCtrl> pList(new CRestoreShellListCtrl);
    if (!pList->Create(this, rc, kFolderListStyle, IDC_FOLDERS_LIST))
        return FALSE;
    PrepareFolderList(*pList);
    // The list gets a plain pointer to the tree. The tree must therefore be created before the
    // list and destroyed after it.
    pList->SetTree(m_pTree.get());
    AddAnchor(pList->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    m_pList = std::move(pList);
    return TRUE;
}

void CKPage_DataFolderViewRes::DestroyPanes()
{
    CDataShellFolders& folders = theBackupManager.m_DataShellFolders;
    // The shared object is cleared only if it still refers to this page's tree; a tree registered
    // by someone else is left alone.
    if (m_pTree != NULL && folders.GetShellTree() == m_pTree.get())
        folders.SetShellTree(NULL);
    // The list goes first because it points to the tree. With m_pList already empty, selection
    // changes sent while the tree is being destroyed are ignored. Either pane may be NULL here, as
    // on the first activation.
    DestroyAnchoredChild(m_pList.get());
    m_pList.reset();
    DestroyAnchoredChild(m_pTree.get());
    m_pTree.reset();
}

void CKPage_DataFolderViewRes::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    CWaitCursor wait;
    ActivateRestoreDataPage(this, kNextPageId, kPreviousPageId, kPageId);

    // When the flag is clear, the panes and the ticks in them stay as the user left them.
    if (m_bFirstActivation) {
        DestroyPanes();
        // Without both panes there is nothing to fill; the restore-to
        // choice below still works.
        if (CreateRestoreTree() && CreateRestoreList()) {
            if (m_splitter.m_hWnd != NULL) {
                const CRect rcSplitter = DataPageChildRect(this, &m_splitter);
                m_splitter.SetWindowPos(NULL, kSplitterStart, rcSplitter.top, 0, 0,
                                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                // The rectangle was taken before the bar moved, so its left edge is the old
                // position. A bar that stood at 200 gives a delta of 20, which widens the tree by
                // 20 and narrows the list by as much.
                MoveSplitter(kSplitterStart - rcSplitter.left);
                m_splitter.ShowWindow(SW_SHOW);
            }
            m_pTree->ShowWindow(SW_SHOW);
            m_pList->ShowWindow(SW_SHOW);

            // The box is only a courtesy: if it cannot be created, the data is filled in all the
            // same.
            CDlg_PleaseWait box(AfxGetMainWnd());
            if (box.Create(IDD_PLEASE_WAIT, AfxGetMainWnd())) {
                box.CenterWindow(CWnd::GetDesktopWindow());
                box.SetMessage(IDS_PREPARING_DATA);
                box.ShowWindow(SW_SHOW);
                // Painted at once, because no messages are dispatched here to paint it before the
                // filling starts.
                box.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
            }
            CDataShellFolders& folders = theBackupManager.m_DataShellFolders;
            // FillRestoreData is given no tree, so the target has to be registered before the
            // call.
            folders.SetShellTree(m_pTree->m_hWnd);
            folders.FillRestoreData();
            if (box.GetSafeHwnd() != NULL)
                box.DestroyWindow();
        } else {
            DestroyPanes();
        }
    }

    CMRegistryData& settings = theGlobals.m_Registry;
    m_nRestoreTo = settings.RestoreType;
    m_strAlternate = settings.RestoreLocation;
    CComboBox* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_RESF_RESTORE_TO));
    const int nChoices = pCombo != NULL ? pCombo->GetCount() : 0;
    // A stored choice that the combo does not offer, such as -1 or 3 with three items, becomes the
    // original place. The same happens when the combo is missing, as the count is then 0.
    if (m_nRestoreTo < 0 || m_nRestoreTo >= nChoices)
        m_nRestoreTo = kOriginal;
    // The remembered folder may have been deleted or be a file by now; in either case the default
    // folder takes its place.
    const DWORD dwAttributes = ::GetFileAttributesA(m_strAlternate);
    if (m_strAlternate.IsEmpty() || dwAttributes == INVALID_FILE_ATTRIBUTES ||
        (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        m_strAlternate = GetDefaultRestoreFolder();
    // Has to precede ShowAlternateControls, which reads the controls back into the members and
    // would otherwise replace the values just set.
    UpdateData(FALSE);
    ShowAlternateControls();
}

BOOL CKPage_DataFolderViewRes::OnKillActive(int, UINT nNewTemplateID)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnKillActive"));
    UpdateData(TRUE);
    const BOOL bAlternate = m_nRestoreTo == kAlternate || m_nRestoreTo == kSingleFolder;
    // The restore builds targets below this folder: one that hangs on the
    // current drive or folder could put files over their originals.
    if (bAlternate && nNewTemplateID == kNextPageId && !IsFullPath(m_strAlternate)) {
        AfxMessageBox(IDS_INVALID_PATH, MB_OK | MB_ICONERROR);
        if (CWnd* pEdit = GetDlgItem(IDC_RESF_ALTERNATE))
            pEdit->SetFocus();
        // The refused attempt keeps the user here, so the page's next and previous targets are set
        // again for the next try.
        KeepDataPageTargets(this, kNextPageId, kPreviousPageId);
        return FALSE;
    }
    theGlobals.m_Registry.RestoreType = m_nRestoreTo;
    // Choosing the original place leaves the last folder in the settings, ready for when another
    // choice is made.
    if (bAlternate)
        theGlobals.m_Registry.RestoreLocation = m_strAlternate;
    return TRUE;
}

void CKPage_DataFolderViewRes::ShowAlternateControls()
{
    UpdateData(TRUE);
    // Both the other-folder and the single-folder choice need a path, so only kOriginal hides the
    // controls.
    const int nShow = m_nRestoreTo != kOriginal ? SW_SHOW : SW_HIDE;
    const UINT kControls[] = {IDC_RESF_ALTERNATE_LABEL, IDC_RESF_ALTERNATE, IDC_RESF_BROWSE};
    for (UINT nID : kControls) {
        if (CWnd* pControl = GetDlgItem(nID))
            pControl->ShowWindow(nShow);
    }
}

// Fits the panes to a bar that has already moved; the callers move the bar, not this method. A
// positive delta means to the right: the tree grows and the list shrinks by the same amount.
void CKPage_DataFolderViewRes::MoveSplitter(int nDelta)
{
    if (m_pTree == NULL || m_pList == NULL)
        return;
    CSplitterBar::ChangeWidth(m_pTree.get(), nDelta, 1);   // right edge
    CSplitterBar::ChangeWidth(m_pList.get(), -nDelta, 2);  // left edge
    // An anchor keeps the margins from the moment it was added. Without removing and adding them
    // again, the next resize would put the panes and the bar back in their old layout.
    RemoveAnchor(m_pTree->m_hWnd);
    RemoveAnchor(m_pList->m_hWnd);
    AddAnchor(m_pTree->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    AddAnchor(m_pList->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    if (m_splitter.m_hWnd != NULL) {
        RemoveAnchor(m_splitter.m_hWnd);
        AddAnchor(m_splitter.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_LEFT);
    }
    m_pList->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Invalidate(TRUE);
    UpdateWindow();
}

void CKPage_DataFolderViewRes::OnSplitterMoved(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    MoveSplitter(reinterpret_cast<SPLITTER_NOTIFY*>(pNMHDR)->delta);
}

void CKPage_DataFolderViewRes::OnSize(UINT nType, int cx, int cy)
{
    CKPageFrame::OnSize(nType, cx, cy);
    // Size messages also arrive before the controls exist and while the window has no area; there
    // is nothing to arrange then.
    if (nType == SIZE_MINIMIZED || !m_bInitDone || m_splitter.m_hWnd == NULL || cx == 0 || cy == 0)
        return;
    const CRect rcSplitter = DataPageChildRect(this, &m_splitter);
    // Keeps the list from being squeezed when the window narrows. With cx 500 and a bar from 396
    // to 400, only 100 remain, so the bar goes to 500 - 200 - 4 = 296 and the panes follow by
    // -100. A shortfall of up to 2 pixels is tolerated.
    if (cx - rcSplitter.right < kMinListWidth - 2) {
        const int nLeft = cx - kMinListWidth - rcSplitter.Width();
        m_splitter.SetWindowPos(NULL, nLeft, rcSplitter.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        MoveSplitter(nLeft - rcSplitter.left);
    }
    // The right limit depends on the width, so it is renewed on each resize that gets this far.
    m_splitter.SetRange(kMinTreeWidth, cx - kMinListWidth);
}

void CKPage_DataFolderViewRes::OnRestoreToChanged()
{
    ShowAlternateControls();
}

void CKPage_DataFolderViewRes::OnBrowse()
{
    const CString folder = theGlobals.BrowseForFolder(CString());
    if (folder.IsEmpty())
        return;
    // Reads the controls first, so that writing back changes the folder and nothing else.
    UpdateData(TRUE);
    m_strAlternate = folder;
    UpdateData(FALSE);
}

void CKPage_DataFolderViewRes::OnRestoreOptions()
{
    CString page;
    // The dialog takes its starting page as text.
    page.Format("%d", kPreferencesRestorePage);
    RunLaterDialog(LaterDialog::Preferences, page);
}

void CKPage_DataFolderViewRes::OnSelChangedTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM hItem = reinterpret_cast<NMTREEVIEW*>(pNMHDR)->itemNew.hItem;
    // No item is selected, or a pane is still being built or already gone.
    if (m_pTree == NULL || m_pList == NULL || hItem == NULL)
        return;
    if (CShellFolderItem* pRecord = m_pTree->GetFolderRecord(hItem))
        m_pList->FillFromTreeItem(pRecord, hItem);
}

void CKPage_DataFolderViewRes::OnTreeCheckChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM hCaret = m_pTree != NULL ? m_pTree->GetSelectedItem() : NULL;
    if (hCaret == NULL || m_pList == NULL)
        return;
    // The order matters: the children take the new tick first, the list is then refilled from
    // them, and the parents are worked out last from the finished state below. The starting point
    // is the selected item, not one named by the notification.
    m_pTree->PropagateCheckToChildren(hCaret);
    if (CShellFolderItem* pRecord = m_pTree->GetFolderRecord(hCaret))
        m_pList->FillFromTreeItem(pRecord, hCaret);
    m_pTree->UpdateParentStates(hCaret);
}

void CKPage_DataFolderViewRes::OnListCheckChange(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (m_pList != NULL)
        m_pList->ApplyCheckToTree(-1);
}

LRESULT CKPage_DataFolderViewRes::OnListDblClk(WPARAM, LPARAM lParam)
{
    const int nRow = (int)lParam;
    if (m_pList == NULL || nRow < 0 || nRow >= m_pList->GetItemCount())
        return 0;
    // A row without a tree item, such as a file, does nothing. For a folder, selecting its item
    // sends TVN_SELCHANGED, and OnSelChangedTree then fills the list, so no refill is needed here.
    const CRestoreListEntry* pEntry = m_pList->GetEntry(nRow);
    if (pEntry != NULL && pEntry->GetTreeItem() != NULL)
        m_pTree->SelectItem(pEntry->GetTreeItem());
    return 0;
}

void CKPage_DataFolderViewRes::PrepareListMenu(CMenu& popup)
{
    if (m_pList == NULL || m_pList->GetCheckedCount() == 0)
        popup.EnableMenuItem(ID_RESF_RESTORE_CHECKED, MF_BYCOMMAND | MF_GRAYED);
    // The shared menu's file properties have nothing to show on this page.
    popup.EnableMenuItem(ID_RESF_PROPERTIES, MF_BYCOMMAND | MF_GRAYED);
}

LRESULT CKPage_DataFolderViewRes::OnListContextMenu(WPARAM, LPARAM)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_RESTORE_FOLDERS_MENU))
        return 0;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (pPopup == NULL)
        return 0;
    PrepareListMenu(*pPopup);
    CPoint pt;
    ::GetCursorPos(&pt);
    // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND, so the command has to be
    // run from here; 0 means the menu was dismissed.
    const UINT nCommand = pPopup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, this);
    if (nCommand != 0)
        RunListCommand(nCommand);
    return 0;
}

CObjectInfo* CKPage_DataFolderViewRes::RowFile(int nRow) const
{
    // A negative row is allowed, so callers can pass GetSelectedItem without checking for "no
    // selection".
    const CRestoreListEntry* pEntry = m_pList != NULL && nRow >= 0 ? m_pList->GetEntry(nRow) : NULL;
    const CShellFileItem* pFile = pEntry != NULL ? pEntry->GetFile() : NULL;
    return pFile != NULL ? pFile->m_pObjectInfo : NULL;
}

BOOL CKPage_DataFolderViewRes::QuickRestore(const std::vector<CObjectInfo*>& files, const CString& folder)
{
    if (files.empty())
        return FALSE;
    // One session serves all quick restores of this page; the items of the previous run are
    // cleared below before new ones are added.
    if (m_pQuickRestore == NULL)
        m_pQuickRestore = NewQuickRestoreSession();
    if (m_pQuickRestore == NULL)
        return FALSE;
    CWaitCursor wait;
    m_pQuickRestore->ClearItems();
    m_pQuickRestore->SetTargetFolder(folder);
    for (CObjectInfo* pObject : files)
        m_pQuickRestore->AddFile(pObject);
    // Returns while the worker may still be running; a caller that needs the result must wait for
    // it, as ExtractSelectedFile does.
    return m_pQuickRestore->Start(this);
}

CString CKPage_DataFolderViewRes::ExtractSelectedFile()
{
    CObjectInfo* pObject = m_pList != NULL ? RowFile(m_pList->GetSelectedItem()) : NULL;
    if (pObject == NULL)
        return CString();
    const CString folder = theGlobals.CreateTempFolder(theBackupManager.m_ProjectDataManager.GetWorkFolder());
    if (folder.IsEmpty() || !QuickRestore({pObject}, folder))
        return CString();
    // QuickRestore returned TRUE, so the session exists. The wait blocks this page until the file
    // is written, and only then is its path asked for.
    m_pQuickRestore->WaitUntilDone();
    const CString extracted = m_pQuickRestore->GetLastFile();
    // A failed or stopped run leaves nothing to open.
    const DWORD dwAttributes = extracted.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(extracted);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return CString();
    return extracted;
}

void CKPage_DataFolderViewRes::RunListCommand(UINT nCommand)
{
    if (m_pList == NULL)
        return;
    switch (nCommand) {
    case ID_RESF_RESTORE_SELECTED: {
        CObjectInfo* pObject = RowFile(m_pList->GetSelectedItem());
        if (pObject == NULL)
            return;
        const CString folder = theGlobals.BrowseForFolder(CString());
        if (!folder.IsEmpty())
            QuickRestore({pObject}, folder);
        return;
    }
    case ID_RESF_RESTORE_CHECKED: {
        if (m_pList->GetItemCount() == 0)
            return;
        const CString folder = theGlobals.BrowseForFolder(CString());
        if (folder.IsEmpty())
            return;
        std::vector<CObjectInfo*> files;
        for (int nRow = 0; nRow < m_pList->GetItemCount(); ++nRow) {
            // Folder rows give NULL and are skipped even when ticked, so this command restores
            // only files listed directly in the shown folder.
            CObjectInfo* pObject = RowFile(nRow);
            if (pObject != NULL && m_pList->GetCheck(nRow) == kCheckedState)
                files.push_back(pObject);
        }
        // With no ticked files the vector is empty and QuickRestore returns without starting
        // anything.
        QuickRestore(files, folder);
        return;
    }
    case ID_RESF_CHECK_ALL:
        // The argument is not a yes/no flag: 0 goes with this command and 1 with the clearing one.
        m_pList->CheckAll(0);
        return;
    case ID_RESF_CLEAR_ALL:
        m_pList->CheckAll(1);
        return;
    case ID_RESF_RUN: {
        const CString extracted = ExtractSelectedFile();
        if (!extracted.IsEmpty())
            GetOutsideActions().Execute(m_hWnd, "open", extracted, NULL, SW_SHOWNORMAL);
        return;
    }
    case ID_RESF_VIEW_NOTEPAD: {
        const CString extracted = ExtractSelectedFile();
        if (extracted.IsEmpty())
            return;
        char windows[MAX_PATH] = "";
        ::GetWindowsDirectoryA(windows, MAX_PATH);
        // The full path avoids starting some other notepad.exe that a search would find first.
        const CString notepad = CString(windows) + "\\notepad.exe";
        // Quoted because the temporary path may contain spaces, which would split it into several
        // arguments.
        GetOutsideActions().Execute(m_hWnd, "open", notepad, "\"" + extracted + "\"", SW_SHOWNORMAL);
        return;
    }
    default:
        return;
    }
}

void CKPage_DataFolderViewRes::OnMyProfile()
{
    GoToDataPage(this, kMyProfilePageId);
}

void CKPage_DataFolderViewRes::OnMyPrograms()
{
    GoToDataPage(this, kMyProgramsPageId);
}

void CKPage_DataFolderViewRes::OnPaint()
{
    CPaintDC dc(this);
    // Drawn through a second device context to avoid flicker. Being declared after dc, it is
    // destroyed first and so never outlives the context it was built on.
    CMemoryDC mem(&dc);
    ClipChildren(&mem);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, GetPageBackground());
    // This page's own tab is painted rather than being a button: its 106 to 210 fills the gap
    // between the profile button, which ends at 106, and the programs button, which starts at 213.
    PaintDataPageBand(&mem, rc, m_hBand, CRect(106, 0, 210, 25), IDS_TREE_MY_FOLDERS);
}

LRESULT CKPage_DataFolderViewRes::OnColorsChanged(WPARAM, LPARAM)
{
    SetBackgroundColor(Slot(2), TRUE);
    SetTextColor(Slot(3), TRUE);
    Invalidate();
    return 0;
}

void CKPage_DataFolderViewRes::OnDestroy()
{
    // The worker reports to this page and reads the tree's records.
    if (m_pQuickRestore != NULL)
        m_pQuickRestore->WaitUntilDone();
    CKPageFrame::OnDestroy();
    // The destructor repeats this cleanup, so both calls have to cope with a page that is already
    // cleared.
    DeleteDataPageBand(m_hBand);
    DestroyPanes();
}
