// KScript's application object: loads the resource module and runs the main
// window; the program ends when the window closes.
#pragma once
#include <afxwin.h>

class CScriptCompilerApp : public CWinApp
{
public:
    CScriptCompilerApp();
    BOOL InitInstance() override;
    int ExitInstance() override;

    HINSTANCE m_hResourceModule;
};
