// Follows the archive layer's actions for the window that shows a run.
// Nothing is sent while no window is attached.
#pragma once
#include <windows.h>
#include <afx.h>

class CWnd;

class CProgressNotifier
{
public:
    CProgressNotifier();
    virtual ~CProgressNotifier();

    // WM_ENGINE_NOTIFY with a status code; 0 when no window is attached.
    LRESULT SendNotify(int code, LPARAM value);

    CWnd* m_pWnd;
};
