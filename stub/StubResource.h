// Resource ids of the restore stub's own dialogs; the rest of its resources
// are the main program's (res/resource.h).
#pragma once

#define IDD_SFX_WELCOME     2291
#define IDC_SFX_PROGRESS    2114
#define IDC_SFX_STATIC_TEXT 2292
