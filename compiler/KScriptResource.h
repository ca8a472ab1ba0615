// Resource ids of the definition compiler (KScript.exe and KScriptLang.dll).
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_KS_ABOUTBOX 100
#define IDS_KS_ABOUTBOX 101
#define IDD_KS_MAIN 102
#define IDS_KS_NO_SOURCE 102
// Error texts: string 103 + error code, codes 0 to 34.
#define IDS_KS_ERROR_BASE 103
#define IDS_KS_ERROR_LAST 137
#define IDR_KS_MAINFRAME 128

#define IDC_KS_SOURCE 1000
#define IDC_KS_BROWSE 1001
#define IDC_KS_COMPILE 1002
#define IDC_KS_RESULT 1004
#define IDC_KS_OUTPUT 1005
#define IDC_KS_UNIQUE 1006
#define IDC_KS_HELP 3

#define IDM_KS_ABOUTBOX 0x0010
#define IDS_KS_APP_TITLE 57344
