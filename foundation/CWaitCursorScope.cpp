#include <windows.h>

#include "CWaitCursorScope.h"

#include <afx.h>

#include "CBusyCounter.h"

// Any command target's wait cursor is the application's one.
CWaitCursorScope::CWaitCursorScope()
{
    CCmdTarget().BeginWaitCursor();
    g_BusyCounter.Increment();
}

CWaitCursorScope::~CWaitCursorScope()
{
    g_BusyCounter.Decrement();
    CCmdTarget().EndWaitCursor();
}
