// The window through which the DVD writer control is driven. Every member
// is one call of the control's dispatch interface; failed calls throw
// COleException. Only the members the drive check calls are here.
#pragma once
#include <afxwin.h>

class CDVDWriterPro : public CWnd
{
    DECLARE_DYNCREATE(CDVDWriterPro)
public:
    static const CLSID& GetClsid();

    // Creates the control with the class id above; FALSE when it is not installed.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = NULL) override;

    BOOL InitDrives(BOOL bFlag);                 // 66: TRUE before the drives can be asked
    long GetDriveCount();                         // 23
    CString GetDriveLetter(long nIndex);          // 24: the letter alone, without ":\"
    BOOL SelectDrive(long nIndex);                // 27
    long GetSelectedDriveType();                  // 30: 1, 2, 3, 9 and 10 are CD/DVD drives
};
