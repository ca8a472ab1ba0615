#include "afxwin.h"
#include "afxwndstate.h"

BOOL CCmdTarget::OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*)
{
    return FALSE;
}

namespace {

// nCode: 1 begins a wait, -1 ends one, 0 shows the hourglass again after a box
// took the cursor away.
void DoWaitCursor(int nCode)
{
    AfxWndThreadState& ts = AfxGetWndThreadState();
    HCURSOR hcurWait = ::LoadCursorA(NULL, IDC_WAIT);
    if (nCode > 0) {
        if (ts.nWaitCursor++ == 0)
            ts.hcurWaitRestore = ::SetCursor(hcurWait);
        else
            ::SetCursor(hcurWait);
    } else if (nCode < 0) {
        if (ts.nWaitCursor > 0 && --ts.nWaitCursor == 0)
            ::SetCursor(ts.hcurWaitRestore != NULL ? ts.hcurWaitRestore : ::LoadCursorA(NULL, IDC_ARROW));
    } else if (ts.nWaitCursor > 0) {
        ::SetCursor(hcurWait);
    }
}

}  // namespace

void CCmdTarget::BeginWaitCursor()
{
    DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    DoWaitCursor(0);
}
