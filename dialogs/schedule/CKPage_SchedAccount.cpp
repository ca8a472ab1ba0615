/*
 * Collects the run-as account and creates the task from it and the shared schedule record.
 * OnSetActive shows the account fields for a domain account and hides them otherwise; OnFinish
 * checks the passwords only when the fields are visible. A created task closes the wizard, while a
 * failure leaves the page open for another try.
 */
#include "CKPage_SchedAccount.h"

#include "CGlobals.h"
#include "CScheduleSettings.h"
#include "CScheduledTask.h"
#include "resource.h"

namespace {

const int kAccountControls[] = {IDC_SCHED_ACCOUNT_LABEL, IDC_SCHED_PASSWORD_LABEL, IDC_SCHED_CONFIRM_LABEL,
                                IDC_SCHED_ACCOUNT_FRAME, IDC_SCHED_ACCOUNT,       IDC_SCHED_PASSWORD,
                                IDC_SCHED_CONFIRM};

// Overwrites the characters before letting go of the buffer; Empty alone would leave them in
// memory. SecureZeroMemory is used because the compiler may not drop it as a useless write.
void Wipe(CString& text)
{
    const int n = text.GetLength();
    if (n > 0) {
        ::SecureZeroMemory(text.GetBuffer(n), static_cast<SIZE_T>(n));
        // The buffer now holds zeros, so the length is set to 0 explicitly.
        text.ReleaseBuffer(0);
    }
    text.Empty();
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_SchedAccount, CKPage_SchedBase)
    ON_BN_CLICKED(IDC_SCHED_FINISH, &CKPage_SchedAccount::OnFinish)
    ON_BN_CLICKED(IDC_SCHED_CANCEL, &CKPage_SchedAccount::OnCancelWizard)
END_MESSAGE_MAP()

CKPage_SchedAccount::CKPage_SchedAccount() : CKPage_SchedBase(IDD_SCHED_ACCOUNT)
{
}

CKPage_SchedAccount::~CKPage_SchedAccount()
{
    Wipe(m_strPassword);
    Wipe(m_strConfirm);
}

void CKPage_SchedAccount::DoDataExchange(CDataExchange* pDX)
{
    CKPage_SchedBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCHED_FINISH, m_btnFinish);
    DDX_Control(pDX, IDC_SCHED_CANCEL, m_btnCancel);
    DDX_Text(pDX, IDC_SCHED_ACCOUNT, m_strAccount);
    DDX_Text(pDX, IDC_SCHED_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_SCHED_CONFIRM, m_strConfirm);
}

BOOL CKPage_SchedAccount::OnInitDialog()
{
    CKPage_SchedBase::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnFinish, -1);
    theGlobals.StyleNavButton(&m_btnCancel, -1);
    return TRUE;
}

void CKPage_SchedAccount::OnSetActive()
{
    if (CKPropertiesPages* pHost = GetHost())
        pHost->EnableNextButton(FALSE);
    // The labels and the frame are switched along with the edit fields.
    if (m_bFirstActivation) {
        const int show = IsDomainAccount() ? SW_SHOW : SW_HIDE;
        for (int id : kAccountControls) {
            if (CWnd* pControl = GetDlgItem(id))
                pControl->ShowWindow(show);
        }
    }
}

void CKPage_SchedAccount::OnFinish()
{
    if (!UpdateData(TRUE))
        return;
    CWnd* pAccount = GetDlgItem(IDC_SCHED_ACCOUNT);
    // Visibility carries the decision made in OnSetActive; with hidden fields no password is asked
    // for.
    if (pAccount != NULL && pAccount->IsWindowVisible()) {
        UINT problem = 0;
        int focus = 0;
        // The first problem found is the one reported: an empty password comes before an empty
        // confirmation.
        if (m_strPassword.IsEmpty()) {
            problem = IDS_SCHED_NO_PASSWORD;
            focus = IDC_SCHED_PASSWORD;
        } else if (m_strConfirm.IsEmpty()) {
            problem = IDS_SCHED_NO_CONFIRM;
            focus = IDC_SCHED_CONFIRM;
        } else if (m_strPassword != m_strConfirm) {
            // The focus stays where it is, as either field may hold the mistake. The comparison is
            // case-sensitive.
            problem = IDS_SCHED_PASSWORD_DIFFERS;
        }
        if (problem != 0) {
            AfxMessageBox(problem, MB_OK | MB_ICONERROR);
            if (focus != 0)
                GetDlgItem(focus)->SetFocus();
            return;
        }
    }
    theScheduleSettings.m_strComment.LoadString(IDS_SCHED_COMMENT);
    if (theScheduleSettings.CreateTask(m_strAccount, m_strPassword)) {
        AfxMessageBox(IDS_SCHED_CREATED, MB_OK);
        CloseWizard();
    } else {
        AfxMessageBox(IDS_SCHED_FAILED, MB_OK);
    }
}

void CKPage_SchedAccount::OnCancelWizard()
{
    CloseWizard();
}

void CKPage_SchedAccount::CloseWizard()
{
    CKPropertiesPages* pHost = GetHost();
    // The host's parent is the wizard dialog. A dialog turns WM_CLOSE into a cancel command by
    // default, so the modal result does not tell whether a task was created.
    if (pHost != NULL && pHost->GetParent() != NULL)
        pHost->GetParent()->SendMessage(WM_CLOSE);
}
