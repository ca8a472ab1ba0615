#include "CKPage_DataFolderViewRes.h"

#include "AppResource.h"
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
END_MESSAGE_MAP()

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
    m_nLocationType = 0;
    m_strAlternate.Empty();
    UpdateData(FALSE);
    ShowLocationControls();
}

BOOL CKPage_DataFolderViewRes::OnKillActive(int, UINT)
{
    UpdateData(TRUE);
    theGlobals.m_Registry.m_nFoldersLocationType = m_nLocationType;
    theGlobals.m_Registry.m_strFoldersAlternate = m_strAlternate;
    return TRUE;
}

void CKPage_DataFolderViewRes::ShowLocationControls()
{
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
    UpdateData(TRUE);
    const CString folder = theGlobals.BrowseForFolder("");
    if (folder.IsEmpty())
        return;
    m_strAlternate = folder;
    UpdateData(FALSE);
}

void CKPage_DataFolderViewRes::OnAdvancedSettings()
{
    CDlg_MyFoldersAdvancedSettings dlg(AfxGetMainWnd());
    dlg.m_nReplace = theGlobals.m_Registry.m_nReplaceExisting;
    if (dlg.DoModal() == IDOK)
        theGlobals.m_Registry.m_nReplaceExisting = dlg.m_nReplace;
}

void CKPage_DataFolderViewRes::OnMyProfile()
{
    CKPropertiesPages* pMain = GetMainPages();
    if (pMain != NULL)
        pMain->PostMessage(WM_KPAGES_GOTOPAGE, 0, IDD_X_ITEMS);
}

void CKPage_DataFolderViewRes::OnMyPrograms()
{
    CKPropertiesPages* pMain = GetMainPages();
    if (pMain != NULL)
        pMain->PostMessage(WM_KPAGES_GOTOPAGE, 0, IDD_X_PROGRAMS);
}

void CKPage_DataFolderViewRes::OnPaint()
{
    CPaintDC dc(this);
    DrawPicture(dc, IDB_X_CORNER_FOLDERS, 0, 0);
}

}  // namespace extractor
