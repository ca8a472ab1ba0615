// The update program: one modal wizard dialog, then the program ends.
#pragma once
#include <afxwin.h>

class CUpdateApp : public CWinApp
{
public:
    BOOL InitInstance() override;
};
