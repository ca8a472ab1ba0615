/*
 * Creates, centres and paints a small modeless window that lives as long as its object.
 */
#include "CDlg_OpeningBackup.h"

#include "LegacyResource.h"

namespace extractor {

CDlg_OpeningBackup::CDlg_OpeningBackup() : CDialog(IDD_X_OPENING_BACKUP, NULL)
{
}

CDlg_OpeningBackup::~CDlg_OpeningBackup()
{
    // The handle is NULL when Show was never called or failed, and then there is nothing to
    // destroy.
    if (GetSafeHwnd() != NULL)
        DestroyWindow();
}

BOOL CDlg_OpeningBackup::Show()
{
    if (!Create(IDD_X_OPENING_BACKUP, AfxGetMainWnd()))
        return FALSE;
    RECT box = {}, desktop = {};
    ::GetWindowRect(m_hWnd, &box);
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &desktop, 0);
    // Centres within the work area, which leaves out the taskbar: from 0 to 1280 with a box 300
    // wide, x is 490.
    const int x = desktop.left + ((desktop.right - desktop.left) - (box.right - box.left)) / 2;
    const int y = desktop.top + ((desktop.bottom - desktop.top) - (box.bottom - box.top)) / 2;
    ::SetWindowPos(m_hWnd, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::UpdateWindow(m_hWnd);
    return TRUE;
}

}  // namespace extractor
