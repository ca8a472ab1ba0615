#include <windows.h>

#include "CDataOLManager.h"

BOOL IsOutlookRunning()
{
    return ::FindWindowA(NULL, "Microsoft Outlook") != NULL;
}

BOOL CloseOutlook(BOOL bUnattended)
{
    (void)bUnattended;
    return ::FindWindowA(NULL, "Microsoft Outlook") == NULL && ::FindWindowA("rctrl_renwnd32", NULL) == NULL;
}
