/*
 * Runs the welcome dialog. The start-up choice travels from the registry settings through
 * m_nShowAtStart to the check box, and only OnOK carries it back, so cancelling leaves the setting
 * alone. Each link button has a small handler that opens either a help page or, through OpenURL, a
 * tutorial or the demonstration address. The banner is painted by the dialog itself in OnPaint.
 */
#include "CDlg_Welcome.h"

#include "CColorScheme.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

// Images of the shared 16-pixel list.
const int kFeaturesImage = 1;
const int kHowToImage = 2;
const int kTutorialImage = 57;
const int kDemoImage = 21;
// The corner picture starts this far left of the banner area's right edge.
const int kCornerOffset = 69;
const int kDialogBackgroundSlot = 2;

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_Welcome, CDialog)
    ON_WM_PAINT()
    ON_BN_CLICKED(IDC_WELCOME_FEATURES, &CDlg_Welcome::OnFeatures)
    ON_BN_CLICKED(IDC_WELCOME_HOWTO, &CDlg_Welcome::OnHowTo)
    ON_BN_CLICKED(IDC_WELCOME_BACKUP_TUTORIAL, &CDlg_Welcome::OnBackupTutorial)
    ON_BN_CLICKED(IDC_WELCOME_RESTORE_TUTORIAL, &CDlg_Welcome::OnRestoreTutorial)
    ON_BN_CLICKED(IDC_WELCOME_DEMO, &CDlg_Welcome::OnDemo)
END_MESSAGE_MAP()

CDlg_Welcome::CDlg_Welcome(CWnd* pParent) : CDialog(IDD_WELCOME, pParent), m_nShowAtStart(1) {}

void CDlg_Welcome::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WELCOME_RESTORE_TUTORIAL, m_btnRestoreTutorial);
    DDX_Control(pDX, IDC_WELCOME_DEMO, m_btnDemo);
    DDX_Control(pDX, IDC_WELCOME_BACKUP_TUTORIAL, m_btnBackupTutorial);
    DDX_Control(pDX, IDC_WELCOME_HOWTO, m_btnHowTo);
    DDX_Control(pDX, IDC_WELCOME_FEATURES, m_btnFeatures);
    DDX_Check(pDX, IDC_WELCOME_SHOW, m_nShowAtStart);
}

BOOL CDlg_Welcome::OnInitDialog()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_Welcome::OnInitDialog");
    // Set before the base call, whose data exchange copies the member into the check box; any
    // later and the box would show the constructor's 1.
    m_nShowAtStart = theGlobals.m_Registry.ShowWelcomeScreen ? 1 : 0;
    CDialog::OnInitDialog();
    ShowWindow(SW_SHOW);
    CenterWindow(GetDesktopWindow());
    // Styling follows the base call because DDX_Control attaches the button objects to their
    // windows there.
    theGlobals.StyleLinkButton(&m_btnFeatures, kFeaturesImage);
    theGlobals.StyleLinkButton(&m_btnHowTo, kHowToImage);
    theGlobals.StyleLinkButton(&m_btnBackupTutorial, kTutorialImage);
    theGlobals.StyleLinkButton(&m_btnRestoreTutorial, kTutorialImage);
    theGlobals.StyleLinkButton(&m_btnDemo, kDemoImage);
    return TRUE;
}

void CDlg_Welcome::OnOK()
{
    // A failed exchange keeps the dialog open and the setting unchanged.
    if (!UpdateData(TRUE))
        return;
    theGlobals.m_Registry.ShowWelcomeScreen = m_nShowAtStart ? 1 : 0;
    EndDialog(IDOK);
}

void CDlg_Welcome::OnPaint()
{
    // Constructed before any early return: it validates the update region, without which Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    CWnd* pBanner = GetDlgItem(IDC_WELCOME_BANNER);
    if (pBanner == NULL)
        return;
    CRect banner;
    pBanner->GetWindowRect(&banner);
    // GetWindowRect gives screen coordinates, while the DC draws in client ones.
    ScreenToClient(&banner);
    dc.FillSolidRect(&banner, theColors.GetColor(kDialogBackgroundSlot));
    // High contrast keeps the plain fill and leaves out both pictures.
    if (theColors.IsHighContrast())
        return;
    theGlobals.DrawBitmap(IDB_WELCOME_BANNER, &dc, 0, 0);
    // With banner.right at 500 the corner picture starts at x = 431.
    theGlobals.DrawBitmap(IDB_WELCOME_CORNER, &dc, banner.right - kCornerOffset, 0);
}

void CDlg_Welcome::OpenTutorial(const char* fileName)
{
    theGlobals.OpenURL(theGlobals.GetProgramFilePath(CString("Tutorials\\") + fileName), FALSE);
}

void CDlg_Welcome::OnFeatures()
{
    theGlobals.ShowHelp("help/Introduction/features.htm");
}

void CDlg_Welcome::OnHowTo()
{
    theGlobals.ShowHelp("help/howto.htm");
}

void CDlg_Welcome::OnBackupTutorial()
{
    OpenTutorial("t_QXR_backup.html");
}

void CDlg_Welcome::OnRestoreTutorial()
{
    OpenTutorial("t_QXR_restore.html");
}

void CDlg_Welcome::OnDemo()
{
    CString url;
    url.LoadString(IDS_WELCOME_DEMO_URL);
    theGlobals.OpenURL(url, FALSE);
}
