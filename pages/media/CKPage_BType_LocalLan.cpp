/*
 * Lets the user choose a backup folder and the volume size of a split archive, and hands both to
 * the job in theBackupManager. A browsed folder goes into the edit box first and the data manager
 * is then told to take the window's data, while the split size is written straight into the job's
 * fields. The data manager gets this window's handle in OnInitDialog.
 */
#include "CKPage_BType_LocalLan.h"

#include "CBackupManager.h"
#include "CDlg_CustomSplitSize.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

const int kBrowseImage = 19;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_BType_LocalLan, CKPageDestination)
    ON_BN_CLICKED(IDC_LOCAL_BROWSE, &CKPage_BType_LocalLan::OnBrowse)
    ON_BN_CLICKED(IDC_LOCAL_SPLIT, &CKPage_BType_LocalLan::OnSplitSize)
END_MESSAGE_MAP()

CKPage_BType_LocalLan::CKPage_BType_LocalLan()
    : CKPageDestination(IDD_BTYPE_LOCALLAN, IDS_BTYPE_LOCALLAN, "CKPage_BType_LocalLan")
{
}

void CKPage_BType_LocalLan::DoDataExchange(CDataExchange* pDX)
{
    CKPageDestination::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOCAL_BROWSE, m_btnBrowse);
    DDX_Control(pDX, IDC_LOCAL_SPLIT, m_btnSplit);
}

BOOL CKPage_BType_LocalLan::OnInitDialog()
{
    CKPageDestination::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnBrowse, kBrowseImage);
    theGlobals.StyleNavButton(&m_btnSplit, -1);
    AddAnchor(GetDlgItem(IDC_LOCAL_FOLDER)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(m_btnBrowse.m_hWnd, ANCHOR_TOP_RIGHT);
    theBackupManager.m_ProjectDataManager.SetMediaTypes_Local_Wnd(m_hWnd);
    return TRUE;
}

void CKPage_BType_LocalLan::OnBrowse()
{
    CString folder = theGlobals.BrowseForFolder("");
    // An empty result means no folder was chosen; the box and the job stay as they are.
    if (folder.IsEmpty())
        return;
    SetDlgItemText(IDC_LOCAL_FOLDER, folder);
    theBackupManager.m_ProjectDataManager.UpdateWndData_Leave(TRUE);
}

unsigned __int64 CKPage_BType_LocalLan::CapSplitSize(unsigned __int64 nSize)
{
    return nSize < CProjectData::kMaxSplitSize ? nSize : CProjectData::kMaxSplitSize;
}

void CKPage_BType_LocalLan::OnSplitSize()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSplitSize"));
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    CDlg_CustomSplitSize dlg(this);
    // The dialog opens with the job's present text; unless it ends with IDOK, neither split field
    // changes.
    dlg.m_csSizeText = job.m_csSplitSize;
    if (dlg.DoModal() != IDOK)
        return;
    job.m_csSplitSize = dlg.m_csSizeText;
    job.m_ullSplitSize = CapSplitSize(dlg.m_nSize);
}
