/*
 * Hosts an HTML control in the place of a static and is driven by the commands its pages send.
 * Each command arrives as a kAppCommandMessage with a text block; OnPageCommand then shows the
 * second page or ends the dialog with the matching result.
 */
#include "CDlg_RestoreIdentityWizard.h"

#include "CGlobals.h"
#include "resource.h"

namespace {

const char kHelpTopic[] = "help/Restore/My%20Profile/outlookexpress.htm";
const char kFirstPage[] = "oewiz1.html";
const char kSecondPage[] = "oewiz2.html";

}  // namespace

CDlg_RestoreIdentityWizard::CDlg_RestoreIdentityWizard(CWnd* pParent)
    : CDialog(IDD_RESTORE_IDENTITY_WIZARD, pParent), m_bHtmlCreated(FALSE)
{
}

BEGIN_MESSAGE_MAP(CDlg_RestoreIdentityWizard, CDialog)
    ON_MESSAGE(CHtmlCtrl::kAppCommandMessage, &CDlg_RestoreIdentityWizard::OnPageCommand)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CDlg_RestoreIdentityWizard::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow(CWnd::GetDesktopWindow());
    m_bHtmlCreated = m_Html.CreateFromStatic(IDC_IDWIZ_PLACE, this);
    // Without the HTML control the dialog still opens, and m_strPage stays empty.
    if (m_bHtmlCreated) {
        m_Html.SetCancelRButton(TRUE);
        m_Html.SetCancelMouseSelect(TRUE);
        ShowPage(kFirstPage);
    }
    return TRUE;
}

void CDlg_RestoreIdentityWizard::ShowPage(const char* page)
{
    if (!m_bHtmlCreated)
        return;
    m_strPage = page;
    m_Html.NavigateRes(page, theGlobals.m_strPagesModule);
}

LRESULT CDlg_RestoreIdentityWizard::OnPageCommand(WPARAM, LPARAM lParam)
{
    // This handler owns the block passed in lParam and has to free it.
    HGLOBAL hText = reinterpret_cast<HGLOBAL>(lParam);
    if (hText == NULL)
        return 0;
    CString link;
    if (const char* p = static_cast<const char*>(::GlobalLock(hText))) {
        // The block size bounds the length, so text without a terminating zero is not read past
        // its end.
        link = CString(p, static_cast<int>(strnlen(p, ::GlobalSize(hText))));
        ::GlobalUnlock(hText);
    }
    ::GlobalFree(hText);

    // Only the part after the first colon counts: "x:KE_CANCEL" gives KE_CANCEL. Text without a
    // colon gives an empty command, which matches nothing.
    const int colon = link.Find(':');
    const CString command = colon >= 0 ? link.Mid(colon + 1) : CString();
    if (command.CompareNoCase("KE_IDEMPTY") == 0)
        EndDialog(IDOK);
    else if (command.CompareNoCase("KE_IDNOTEMPTY") == 0)
        ShowPage(kSecondPage);
    else if (command.CompareNoCase("KE_SYNC_GETIT") == 0)
        EndDialog(kNewIdentity);
    else if (command.CompareNoCase("KE_CANCEL") == 0)
        EndDialog(IDCANCEL);
    return 0;
}

BOOL CDlg_RestoreIdentityWizard::OnHelpInfo(HELPINFO*)
{
    theGlobals.ShowHelp(kHelpTopic);
    return TRUE;
}
