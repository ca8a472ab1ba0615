// The high-contrast flag of the application's colour scheme, as the UI classes
// read it. The library sits below the scheme's owner, so the application hands
// it a query at start-up; without one the system's own setting is asked.
#pragma once
#include <windows.h>

typedef BOOL (*PFNHIGHCONTRASTQUERY)();

BOOL IsHighContrastScheme();
// NULL goes back to asking the system. Returns the previous query.
PFNHIGHCONTRASTQUERY SetHighContrastQuery(PFNHIGHCONTRASTQUERY pfn);
