/*
 * Runs a dialog whose choices are links in an embedded HTML page. A link arrives as a window
 * message carrying a global memory block; OnAppCommand copies and frees it, and OnCommandLink
 * turns the text into a page change or an end code for DoModal.
 */
#include "CDlg_RestoreIdentityWizard.h"

#include "AppResource.h"
#include "Globals.h"

namespace extractor {

namespace {

const UINT kHtmlPlace = 1073;

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_RestoreIdentityWizard, CDialog)
    ON_MESSAGE(CHtmlCtrl::kAppCommandMessage, &CDlg_RestoreIdentityWizard::OnAppCommand)
END_MESSAGE_MAP()

CDlg_RestoreIdentityWizard::CDlg_RestoreIdentityWizard(CWnd* pParent)
    : CDialog(IDD_X_IDENTITY_WIZARD, pParent), m_pHtml(NULL)
{
}

BOOL CDlg_RestoreIdentityWizard::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow(CWnd::GetDesktopWindow());
    m_pHtml = new CHtmlCtrl;
    if (!m_pHtml->CreateFromStatic(kHtmlPlace, this)) {
        // The control deletes itself with its window, but here creation failed, so it is deleted
        // by hand. The dialog still opens, without a page.
        delete m_pHtml;
        m_pHtml = NULL;
        return TRUE;
    }
    m_pHtml->SetCancelRButton(TRUE);
    m_pHtml->SetCancelMouseSelect(TRUE);
    m_pHtml->NavigateRes("oewiz1.html", theGlobals.m_Registry.m_strProgramFile);
    return TRUE;
}

BOOL CDlg_RestoreIdentityWizard::OnCommandLink(const CString& link)
{
    // What follows the first colon is the command: "KEVENT:KE_CANCEL" gives "KE_CANCEL". A link
    // without a colon is taken whole.
    const int colon = link.Find(':');
    const CString command = colon >= 0 ? link.Mid(colon + 1) : link;
    if (command.CompareNoCase("KE_IDEMPTY") == 0) {
        EndDialog(IDOK);
    } else if (command.CompareNoCase("KE_IDNOTEMPTY") == 0) {
        if (m_pHtml != NULL)
            m_pHtml->NavigateRes("oewiz2.html", theGlobals.m_Registry.m_strProgramFile);
    } else if (command.CompareNoCase("KE_SYNC_GETIT") == 0) {
        EndDialog(kSynchronise);
    } else if (command.CompareNoCase("KE_CANCEL") == 0) {
        EndDialog(IDCANCEL);
    } else {
        return FALSE;
    }
    return TRUE;
}

LRESULT CDlg_RestoreIdentityWizard::OnAppCommand(WPARAM, LPARAM lParam)
{
    // The handler owns the block and frees it even when locking fails; an empty link then matches
    // no command.
    HGLOBAL hText = reinterpret_cast<HGLOBAL>(lParam);
    if (hText == NULL)
        return 0;
    CString link;
    if (LPCSTR text = static_cast<LPCSTR>(::GlobalLock(hText))) {
        link = text;
        ::GlobalUnlock(hText);
    }
    ::GlobalFree(hText);
    OnCommandLink(link);
    return 0;
}

}  // namespace extractor
