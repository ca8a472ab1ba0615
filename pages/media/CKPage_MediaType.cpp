/*
 * Keeps four radio buttons, the destination sub-page below them and the job's media type in step.
 * On activation the job's values go into the controls, and ApplyChoice then treats them like a
 * click, so opening the page and choosing a type share one path. ApplyChoice asks the inner host
 * to switch and takes the host's answer as final. GetShownIndex tells which sub-page is really
 * visible.
 */
#include "CKPage_MediaType.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CKPage_BType_DVDCD.h"
#include "CKPage_BType_FTP.h"
#include "CKPage_BType_LocalLan.h"
#include "CKPage_BType_Removable.h"
#include "CTraceScope.h"
#include "CWizardHost.h"
#include "resource.h"

namespace {

const int kBackupPages = 1;  // side-bar group of the backup wizard
const int kSummaryMedia = 1;

CProjectDataManager& Job()
{
    return theBackupManager.m_ProjectDataManager;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_MediaType, CKPageFrame)
    ON_BN_CLICKED(IDC_MEDIA_LOCALLAN, &CKPage_MediaType::OnMediaType)
    ON_BN_CLICKED(IDC_MEDIA_REMOVABLE, &CKPage_MediaType::OnMediaType)
    ON_BN_CLICKED(IDC_MEDIA_FTP, &CKPage_MediaType::OnMediaType)
    ON_BN_CLICKED(IDC_MEDIA_DVDCD, &CKPage_MediaType::OnMediaType)
END_MESSAGE_MAP()

CKPage_MediaType::CKPage_MediaType()
    : CKPageFrame(IDD_MEDIA_TYPE, KPageCaption::TopLevel, IDS_WHERE_TO_BACKUP, "CKPage_MediaType"),
      m_nMediaType(-1),
      m_bSelfExtracting(FALSE),
      m_bApplying(FALSE)
{
    AddStaticTitle(&m_title);
}

void CKPage_MediaType::InsertSubPages(CKPropertiesPages& host)
{
    // In the order of the media-type index; each is created when first shown.
    host.InsertPage(IDD_BTYPE_LOCALLAN, new CKPage_BType_LocalLan, KPAGE_HIDEBAR, FALSE);
    host.InsertPage(IDD_BTYPE_REMOVABLE, new CKPage_BType_Removable, KPAGE_HIDEBAR, FALSE);
    host.InsertPage(IDD_BTYPE_FTP, new CKPage_BType_FTP, KPAGE_HIDEBAR, FALSE);
    host.InsertPage(IDD_BTYPE_DVDCD, new CKPage_BType_DVDCD, KPAGE_HIDEBAR, FALSE);
}

void CKPage_MediaType::DoDataExchange(CDataExchange* pDX)
{
    CKPageFrame::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MEDIA_TITLE, m_title);
    DDX_Radio(pDX, IDC_MEDIA_LOCALLAN, m_nMediaType);
    DDX_Check(pDX, IDC_MEDIA_SFX, m_bSelfExtracting);
}

BOOL CKPage_MediaType::OnInitDialog()
{
    if (!CKPageFrame::OnInitDialog())
        return FALSE;
    AddAnchor(GetDlgItem(IDC_KPAGE_HOST_PLACEHOLDER)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(m_title.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    Job().SetMediaTypesWnd(m_hWnd);
    return TRUE;
}

void CKPage_MediaType::ArmPrevious()
{
    // The cast gives NULL when the parent is not a CKPropertiesPages, and then no target is set.
    if (CKPropertiesPages* pMain = dynamic_cast<CKPropertiesPages*>(GetParent()))
        pMain->SetBtnPrivousPage(Job().m_dwLoadedJob ? IDD_PROJECT_SETTINGS_EDIT : IDD_PROJECT_SETTINGS);
}

void CKPage_MediaType::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    ArmPrevious();
    if (CKPropertiesPages* pMain = dynamic_cast<CKPropertiesPages*>(GetParent()))
        pMain->SetBtnNextPage(static_cast<UINT>(theBackupManager.m_nCurrentDataPage));
    if (CWizardHost* pWizard = GetWizardHost())
        pWizard->UpdateSideBarPage(kBackupPages, IDD_MEDIA_TYPE);
    m_nMediaType = Job().m_nMediaType;
    m_bSelfExtracting = Job().m_bSelfExtracting;
    // Must come before ApplyChoice, which reads the controls back. A tape job (index 4) matches
    // none of the four radios, so all stay clear and that read yields -1.
    UpdateData(FALSE);
    Job().UpdateWndData();
    ApplyChoice();
}

BOOL CKPage_MediaType::OnKillActive(int, UINT)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnKillActive"));
    if (LeaveWithJobData())
        return TRUE;
    // The host has used up its targets on this attempt.
    ArmPrevious();
    return FALSE;
}

int CKPage_MediaType::GetShownIndex()
{
    CKPropertiesPages* pHost = GetInnerHost();
    if (pHost == NULL)
        return -1;
    int index = pHost->GetCurrentIndex();
    // The style bit is tested because ApplyChoice hides a sub-page for a tape job without telling
    // the host, whose index alone proves nothing. It is the sub-page's own bit, so a hidden parent
    // does not matter.
    HWND hPage = pHost->GetPageHandleWnd(index);
    if (hPage == NULL || !(::GetWindowLongA(hPage, GWL_STYLE) & WS_VISIBLE))
        return -1;
    return index;
}

void CKPage_MediaType::CheckRadio(int nIndex)
{
    // Relies on the four radio ids being consecutive, in the order of the enum. An index outside 0
    // to 3, such as -1 or kTape, clears all four.
    for (int i = kLocalLan; i <= kDVDCD; ++i)
        CheckDlgButton(IDC_MEDIA_LOCALLAN + i, i == nIndex ? BST_CHECKED : BST_UNCHECKED);
}

void CKPage_MediaType::OnMediaType()
{
    // A message box of a refused switch gives the focus back to the radio
    // that was clicked, which clicks itself again: that is not a new choice.
    if (!m_bApplying)
        ApplyChoice();
}

void CKPage_MediaType::ApplyChoice()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("ApplyChoice"));
    m_bApplying = TRUE;
    // Saved before UpdateData overwrites the member, so that a tape job can get its type back
    // below.
    const int previous = m_nMediaType;
    UpdateData(TRUE);
    if (m_nMediaType < 0)
        m_nMediaType = previous;  // no radio (a tape job): the type stays
    CKPropertiesPages* pHost = GetInnerHost();
    if (pHost != NULL) {
        const int shown = GetShownIndex();
        if (m_nMediaType >= kLocalLan && m_nMediaType <= kDVDCD) {
            // The shown sub-page's leave check reads the radio: until the
            // switch is done it must name that sub-page.
            CheckRadio(shown);
            // With the local page shown (0) and FTP clicked (2), the radio is first set back to 0.
            // If SetPage(2) is refused, GetShownIndex gives 0 again and the member follows; if it
            // succeeds, the member stays 2 and CheckRadio below ticks FTP.
            if (!pHost->SetPage(m_nMediaType))
                m_nMediaType = GetShownIndex();
        } else if (shown >= 0) {
            ::ShowWindow(pHost->GetPageHandleWnd(shown), SW_HIDE);
        }
    }
    CheckRadio(m_nMediaType);
    GetDlgItem(IDC_MEDIA_SFX)->EnableWindow(m_nMediaType != kTape);
    // Called once the radios are final, because the summary is given this window.
    Job().UpdateSummary(kSummaryMedia, m_hWnd);
    m_bApplying = FALSE;
}
