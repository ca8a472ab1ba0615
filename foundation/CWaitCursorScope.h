// The application's wait cursor and the busy count for the life of a scope.
// Used on the user-interface thread.
#pragma once
#include <windows.h>

class CWaitCursorScope
{
public:
    CWaitCursorScope();
    ~CWaitCursorScope();
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;
};
