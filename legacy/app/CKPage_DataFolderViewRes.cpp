/*
 * Lets the user choose which stored folders and files to restore and where they go. The tree
 * drives the list: a selection or check in the tree refills the list through FillList, and a check
 * in the list is carried back to the tree. OnSetActive builds both controls on the first visit and
 * resets the location on each one. OnKillActive hands the location to the settings and the backup
 * manager, while the replace policy is handed over as soon as its dialog is confirmed.
 */
#include "CKPage_DataFolderViewRes.h"

#include "AppResource.h"
#include "CBackupManager.h"
#include "CDlg_MyFoldersAdvancedSettings.h"
#include "CRestoreUtilityDlg.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

BEGIN_MESSAGE_MAP(CKPage_DataFolderViewRes, CKPageDlg)
    ON_WM_PAINT()
    ON_CBN_SELCHANGE(IDC_X_LOCATION, &CKPage_DataFolderViewRes::OnLocationChanged)
    ON_BN_CLICKED(IDC_X_BROWSE, &CKPage_DataFolderViewRes::OnBrowse)
    ON_BN_CLICKED(IDC_X_ADVANCED, &CKPage_DataFolderViewRes::OnAdvancedSettings)
    ON_BN_CLICKED(IDC_X_MY_PROFILE, &CKPage_DataFolderViewRes::OnMyProfile)
    ON_BN_CLICKED(IDC_X_MY_PROGRAMS, &CKPage_DataFolderViewRes::OnMyPrograms)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_X_FOLDER_TREE, &CKPage_DataFolderViewRes::OnTreeCheck)
    ON_NOTIFY(TVN_SELCHANGED, IDC_X_FOLDER_TREE, &CKPage_DataFolderViewRes::OnTreeSelChanged)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_X_FILE_LIST, &CKPage_DataFolderViewRes::OnListCheck)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
                         LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED;

}  // namespace

CKPage_DataFolderViewRes::CKPage_DataFolderViewRes() : CKPageDlg(IDD_X_FOLDERS), m_nLocationType(0) {}

void CKPage_DataFolderViewRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageDlg::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_X_LOCATION, m_nLocationType);
    DDX_Text(pDX, IDC_X_ALTERNATE, m_strAlternate);
}

BOOL CKPage_DataFolderViewRes::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(kPageColor, TRUE);
    if (!m_btnProfile.SubclassDlgItem(IDC_X_MY_PROFILE, this) || !m_btnPrograms.SubclassDlgItem(IDC_X_MY_PROGRAMS, this))
        DebugPrintf("Fail to create Vidovod fils playlist button");
    m_btnProfile.SetImage(IDB_X_TAB_PROFILE);
    m_btnPrograms.SetImage(IDB_X_TAB_PROGRAMS);
    m_btnProfile.m_nBorderStyle = m_btnPrograms.m_nBorderStyle = 3;
    SubclassButton(m_btnAdvanced, this, IDC_X_ADVANCED);
    SubclassButton(m_btnBrowse, this, IDC_X_BROWSE, 26);
    // The order of the entries defines m_nLocationType, which DDX_CBIndex exchanges as an index: 0
    // is the original location, 1 the alternate and 2 the single folder.
    if (CComboBox* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_X_LOCATION)))
        for (LPCSTR entry : {"Original location", "Alternate", "Single folder"})
            pCombo->AddString(entry);
    return TRUE;
}

void CKPage_DataFolderViewRes::OnSetActive()
{
    CWaitCursor wait;
    CKPropertiesPages* pMain = GetMainPages();
    if (pMain != NULL) {
        pMain->SetBtnNextPage(IDD_X_START_RESTORE);
        pMain->EnablePreviousButton(FALSE);
    }
    // The controls are created on the first activation only. Later visits find the window and skip
    // this block, so the tree isn't filled again and the user's checks stay.
    if (m_Tree.GetSafeHwnd() == NULL) {
        if (m_Tree.Create(kCheckTreeStyle, PlaceOf(this, IDC_X_TREE_PLACE), this, IDC_X_FOLDER_TREE)) {
            m_Tree.Intilize();
            if (m_List.Create(this, PlaceOf(this, IDC_X_LIST_PLACE), kListStyle, IDC_X_FILE_LIST)) {
                m_List.AddColumn(Res(IDS_X_COLUMN_NAME), 220);
                m_List.AddColumn(Res(IDS_X_COLUMN_SIZE), 100);
                m_List.AddColumn("", 100);
                m_List.EnableCheckBoxes(TRUE);
                // The list needs to know the tree before OnListCheck can pass checks back to it.
                m_List.SetTree(&m_Tree);
            }
            // The tree is filled even if the list could not be created; FillList tests for the
            // list's window itself.
            theBackupManager.R_FillFoldersView(&m_Tree);
        } else {
            AfxMessageBox("Failed to create Tree Control view\n");
        }
    }
    m_nLocationType = 0;
    m_strAlternate.Empty();
    // Writes the reset values into the controls, so the combo box agrees with what
    // ShowLocationControls reads from the member.
    UpdateData(FALSE);
    ShowLocationControls();
}

void CKPage_DataFolderViewRes::FillList()
{
    if (m_List.GetSafeHwnd() == NULL)
        return;
    HTREEITEM item = m_Tree.GetSelectedItem();
    // With no item selected, or no file list for the item, the list is emptied so that it doesn't
    // keep the previous folder's files.
    CShellFileList* pFiles = item != NULL ? theBackupManager.m_Folders.GetFileList(item) : NULL;
    if (pFiles != NULL)
        m_List.FillFromTreeItem(pFiles, item);
    else
        m_List.DeleteAllItems();
}

void CKPage_DataFolderViewRes::OnTreeSelChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    FillList();
}

void CKPage_DataFolderViewRes::OnTreeCheck(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    HTREEITEM item = m_Tree.GetSelectedItem();
    if (item == NULL)
        return;
    // The check is spread to the children and files first, and the list is refilled afterwards so
    // that its boxes show the new state.
    m_Tree.CheckChildrenAndFiles(item);
    FillList();
}

void CKPage_DataFolderViewRes::OnListCheck(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // The opposite direction to OnTreeCheck: the tree follows a check made in the list.
    m_List.ApplyCheckToTree(-1);
}

void CKPage_DataFolderViewRes::OnDestroy()
{
    // The list goes first, because it was given a pointer to the tree in SetTree.
    if (m_List.GetSafeHwnd() != NULL)
        m_List.DestroyWindow();
    if (m_Tree.GetSafeHwnd() != NULL)
        m_Tree.DestroyWindow();
    CKPageDlg::OnDestroy();
}

BOOL CKPage_DataFolderViewRes::OnKillActive(int, UINT)
{
    // The members may be behind the controls, since text typed into the alternate box raises no
    // handler here. They are refreshed before being copied to both the settings and the folders
    // object.
    UpdateData(TRUE);
    theGlobals.m_Registry.m_nFoldersLocationType = m_nLocationType;
    theGlobals.m_Registry.m_strFoldersAlternate = m_strAlternate;
    theBackupManager.m_Folders.m_nLocationType = m_nLocationType;
    theBackupManager.m_Folders.m_strAlternateFolder = m_strAlternate;
    return TRUE;
}

void CKPage_DataFolderViewRes::ShowLocationControls()
{
    // Original location (0) needs no folder, so the label, box and Browse button are hidden; 1 and
    // 2 show them.
    const int show = m_nLocationType != 0 ? SW_SHOW : SW_HIDE;
    for (UINT id : {IDC_X_ALTERNATE_LABEL, IDC_X_ALTERNATE, IDC_X_BROWSE}) {
        CWnd* pWnd = GetDlgItem(id);
        if (pWnd != NULL)
            pWnd->ShowWindow(show);
    }
}

void CKPage_DataFolderViewRes::OnLocationChanged()
{
    UpdateData(TRUE);
    ShowLocationControls();
}

void CKPage_DataFolderViewRes::OnBrowse()
{
    // Both members are read first, because UpdateData(FALSE) below writes both back, including the
    // combo box's index.
    UpdateData(TRUE);
    const CString folder = theGlobals.BrowseForFolder("");
    // A cancelled browse leaves the alternate folder as it was typed or chosen before.
    if (folder.IsEmpty())
        return;
    m_strAlternate = folder;
    UpdateData(FALSE);
}

void CKPage_DataFolderViewRes::OnAdvancedSettings()
{
    CDlg_MyFoldersAdvancedSettings dlg(AfxGetMainWnd());
    dlg.m_nReplace = theGlobals.m_Registry.m_nReplaceExisting;
    if (dlg.DoModal() == IDOK) {
        // The policy is kept in two places, and both must change together: the settings value
        // seeds this dialog next time, and the manager holds its own copy.
        theGlobals.m_Registry.m_nReplaceExisting = dlg.m_nReplace;
        theBackupManager.m_nReplacePolicy = dlg.m_nReplace;
    }
}

void CKPage_DataFolderViewRes::OnMyProfile()
{
    PostGoToPage(IDD_X_ITEMS);
}

void CKPage_DataFolderViewRes::OnMyPrograms()
{
    PostGoToPage(IDD_X_PROGRAMS);
}

void CKPage_DataFolderViewRes::OnPaint()
{
    // Constructing CPaintDC validates the update region; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
    DrawPicture(dc, IDB_X_CORNER_FOLDERS, 0, 0);
}

}  // namespace extractor
