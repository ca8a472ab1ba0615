/*
 * Shows the hourglass while CWaitCursor objects exist. Constructor, destructor and Restore send 1,
 * -1 and 0 through AfxDoWaitCursor, which goes to the application's virtual DoWaitCursor if there
 * is an application.
 */
#include "afxwin.h"
#include "afxwndstate.h"

namespace {

// Waits nest; the cursor from before the first one comes back after the last.
void PlainWaitCursor(int nCode)
{
    AfxWndThreadState& ts = AfxGetWndThreadState();
    HCURSOR hcurWait = ::LoadCursorA(NULL, IDC_WAIT);
    if (nCode > 0) {
        if (ts.nWaitCursor++ == 0)
            ts.hcurWaitRestore = ::SetCursor(hcurWait);
        else
            ::SetCursor(hcurWait);
    } else if (nCode < 0) {
        // Two nested waits count 1, 2, 1, 0, and the old cursor returns at 0. An extra end at 0
        // changes nothing.
        if (ts.nWaitCursor > 0 && --ts.nWaitCursor == 0)
            ::SetCursor(ts.hcurWaitRestore != NULL ? ts.hcurWaitRestore : ::LoadCursorA(NULL, IDC_ARROW));
    } else if (ts.nWaitCursor > 0) {
        ::SetCursor(hcurWait);
    }
}

}  // namespace

void AFXAPI AfxDoWaitCursor(int nCode)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL)
        pApp->DoWaitCursor(nCode);
    else
        PlainWaitCursor(nCode);
}

void CWinApp::DoWaitCursor(int nCode)
{
    PlainWaitCursor(nCode);
}

CWaitCursor::CWaitCursor()
{
    AfxDoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    AfxDoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    AfxDoWaitCursor(0);
}
