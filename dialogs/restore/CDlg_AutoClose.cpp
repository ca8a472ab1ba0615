/*
 * Asks a mail program to close, once per timer tick, while a countdown runs. OnInitDialog picks
 * the program's name from m_nClient and starts the timer; OnTimer looks for the window, posts
 * WM_CLOSE and decides when to end. DoModal wraps this in a temporary prompt handler so that the
 * dialog is shown.
 */
#include "CDlg_AutoClose.h"

#include "CGlobals.h"
#include "CLogger.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_AutoClose, CDialog)
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {

class ShowAutoClose : public CPromptHandler
{
public:
    explicit ShowAutoClose(CPromptHandler* pNext) : m_pNext(pNext) {}
    int Prompt(const AFX_PROMPT& prompt) override
    {
        // Answers for this one dialog template and passes other prompts to the earlier handler;
        // with no earlier handler they are shown.
        if (prompt.kind == AFX_PROMPT::dialog && prompt.nIDTemplate == IDD_AUTO_CLOSE)
            return AFX_PROMPT_SHOW;
        return m_pNext != NULL ? m_pNext->Prompt(prompt) : AFX_PROMPT_SHOW;
    }

private:
    CPromptHandler* m_pNext;
};

}  // namespace

CDlg_AutoClose::CDlg_AutoClose(CWnd* pParent)
    : CDialog(IDD_AUTO_CLOSE, pParent), m_nClient(-1), m_nTimeout(60), m_nElapsed(0), m_nTickMs(1000)
{
}

INT_PTR CDlg_AutoClose::DoModal()
{
    CPromptHandler* pPrevious = AfxGetPromptHandler();
    ShowAutoClose show(pPrevious);
    AfxSetPromptHandler(&show);
    INT_PTR result = CDialog::DoModal();
    // show lives on the stack, so the earlier handler must be back in place before this method
    // returns.
    AfxSetPromptHandler(pPrevious);
    return result;
}

HWND CDlg_AutoClose::FindOutlookWindow()
{
    // Tries the exact window title first, then the window class with whatever title it has.
    HWND hWnd = ::FindWindowA(NULL, "Microsoft Outlook");
    return hWnd != NULL ? hWnd : ::FindWindowA("rctrl_renwnd32", NULL);
}

HWND CDlg_AutoClose::FindOutlookExpressWindow()
{
    HWND hWnd = ::FindWindowA("Outlook Express Browser Class", NULL);
    return hWnd != NULL ? hWnd : ::FindWindowA("Outlook Express", NULL);
}

BOOL CDlg_AutoClose::OnInitDialog()
{
    CDialog::OnInitDialog();
    UINT nClientName;
    if (m_nClient == kOutlookExpress)
        nClientName = IDS_TREE_OUTLOOK_EXPRESS;
    else if (m_nClient == kOutlook)
        nClientName = IDS_TREE_OUTLOOK;
    else {
        // No timer has been started on this path, so there is none to stop.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    CString name, text;
    name.LoadString(nClientName);
    AfxFormatString1(text, IDS_AUTOCLOSE_TRYING, name);
    SetDlgItemText(IDC_AUTOCLOSE_MESSAGE, text);
    SetTimer(kTimerId, m_nTickMs, NULL);
    return TRUE;
}

void CDlg_AutoClose::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    HWND hClient = m_nClient == kOutlook ? FindOutlookWindow() : FindOutlookExpressWindow();
    // The search comes before the request, so success is noticed on a later tick than the WM_CLOSE
    // that caused it. Even with no program running, the dialog stays open until the first tick.
    if (hClient == NULL) {
        KillTimer(kTimerId);
        EndDialog(IDOK);
        return;
    }
    ::PostMessageA(hClient, WM_CLOSE, 0, 0);
    // With a time-out of 60, tick 1 shows 59 and tick 60 shows 0; tick 61 makes 61 > 60 and gives
    // up.
    m_nElapsed++;
    if (m_nElapsed > m_nTimeout) {
        KillTimer(kTimerId);
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "The mail program did not close in time");
        EndDialog(IDCANCEL);
        return;
    }
    CString seconds, text;
    seconds.Format("%d", m_nTimeout - m_nElapsed);
    AfxFormatString1(text, IDS_AUTOCLOSE_KEEP_TRYING, seconds);
    SetDlgItemText(IDC_AUTOCLOSE_COUNTDOWN, text);
}

void CDlg_AutoClose::OnClose()
{
    KillTimer(kTimerId);
    CDialog::OnClose();
}

BOOL CDlg_AutoClose::OnHelpInfo(HELPINFO*)
{
    theGlobals.ShowHelp(CString());
    return TRUE;
}
