// The application-wide objects, defined together so that they are built in
// this order at start-up and destroyed in the reverse order at exit: the
// globals first, as the others may use them while they are built.
#include "CBackupFilterManager.h"
#include "CColorScheme.h"
#include "CDateTimeFormat.h"
#include "CGlobals.h"
#include "HighContrastQuery.h"

CGlobals theGlobals;
CColorScheme theColors;
CDateTimeFormat theDateTimeFormat;
CBackupFilterManager theFilterManager;

// The UI classes read the scheme's high-contrast flag through this query.
static const PFNHIGHCONTRASTQUERY s_pfnPreviousQuery =
    SetHighContrastQuery([]() -> BOOL { return theColors.IsHighContrast(); });
