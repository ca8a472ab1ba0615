/*
 * Offers the recorder settings and keeps the size field in step with the chosen disc-space option.
 * The first activation lists the recorders before the job's values are loaded, and the size field
 * is updated last. Leaving is handled by the base class.
 */
#include "CKPage_BType_DVDCD.h"

#include "CBackupManager.h"
#include "CDlg_CD_AdvSettings.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

const int kHelpImage = 13;
const int kDiscImage = 42;
const char kHelpTopic[] = "help/Backup/where%20to%20backup/CD-DVD/cd-dvd.htm";

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_BType_DVDCD, CKPageDestination)
    ON_BN_CLICKED(IDC_DVD_SPACE_DISC, &CKPage_BType_DVDCD::OnSpaceType)
    ON_BN_CLICKED(IDC_DVD_SPACE_FIXED, &CKPage_BType_DVDCD::OnSpaceType)
    ON_BN_CLICKED(IDC_DVD_OPTIONS, &CKPage_BType_DVDCD::OnOptions)
    ON_BN_CLICKED(IDC_DVD_HELP, &CKPage_BType_DVDCD::OnHelp)
END_MESSAGE_MAP()

CKPage_BType_DVDCD::CKPage_BType_DVDCD() : CKPageDestination(IDD_BTYPE_DVDCD, IDS_BTYPE_DVDCD, "CKPage_BType_DVDCD")
{
}

void CKPage_BType_DVDCD::DoDataExchange(CDataExchange* pDX)
{
    CKPageDestination::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DVD_HELP, m_btnHelp);
    DDX_Control(pDX, IDC_DVD_OPTIONS, m_btnOptions);
    DDX_Control(pDX, IDC_DVD_SPEEDS, m_btnSpeeds);
}

BOOL CKPage_BType_DVDCD::OnInitDialog()
{
    // The base call attaches the three image buttons through the data exchange, so styling has to
    // follow it.
    CKPageDestination::OnInitDialog();
    theGlobals.StyleToolButton(&m_btnHelp, kHelpImage);
    theGlobals.StyleToolButton(&m_btnOptions, kDiscImage);
    theGlobals.StyleToolButton(&m_btnSpeeds, kDiscImage);
    theBackupManager.m_ProjectDataManager.SetMediaTypes_DVD_Wnd(m_hWnd);
    return TRUE;
}

void CKPage_BType_DVDCD::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    // The recorders are listed once, behind a please-wait box.
    if (m_bFirstActivation)
        theBackupManager.DVD_InitCDDrives(TRUE);
    theBackupManager.m_ProjectDataManager.UpdateWndData();
    // Checking a radio button from code sends no click, so OnSpaceType cannot be relied on after
    // loading.
    UpdateSizeControls();
}

void CKPage_BType_DVDCD::UpdateSizeControls()
{
    // With the whole-disc choice checked the field is disabled; with it unchecked, including when
    // neither button is checked, it is enabled.
    GetDlgItem(IDC_DVD_SIZE)->EnableWindow(IsDlgButtonChecked(IDC_DVD_SPACE_DISC) != BST_CHECKED);
}

void CKPage_BType_DVDCD::OnSpaceType()
{
    UpdateSizeControls();
}

void CKPage_BType_DVDCD::OnOptions()
{
    int unit = static_cast<int>(SendDlgItemMessage(IDC_DVD_UNIT, CB_GETCURSEL));
    // CB_ERR means no recorder is selected, as with an empty list, and there is then no index to
    // give the dialog.
    if (unit == CB_ERR) {
        theBackupManager.ShowMessage(IDS_CD_NO_RECORDER);
        return;
    }
    CDlg_CD_AdvSettings dlg(this);
    // Set before DoModal so that the dialog already knows the recorder when it initialises.
    dlg.m_nUnitIndex = unit;
    dlg.DoModal();
}

void CKPage_BType_DVDCD::OnHelp()
{
    ShowHelpTopic(kHelpTopic);
}
