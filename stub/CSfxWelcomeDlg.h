// The stub's first window when it carries a backup: Extract copies the
// appended files into a new work folder, Cancel ends the program.
#pragma once
#include <afxwin.h>

#include "CKProgressCtrlX.h"
#include "CSfxArchive.h"

class CSfxWelcomeDlg : public CDialog
{
public:
    explicit CSfxWelcomeDlg(CWnd* pParent = NULL);

    // TRUE when the files were extracted and the index path is set.
    BOOL Extract();

    CString m_strIndexPath;
    CString m_strLibraryPath;  // the extracted special-folder library; "" for one entry

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    static void OnProgress(DWORD dwDoneLow, DWORD dwDoneHigh, LPVOID pContext);
    static void OnEntry(const CSfxFileEntry* pEntry, LPVOID pContext);

    CKProgressCtrlX m_ctlProgress;
    CSfxArchive m_Archive;
    int m_nShift;
};
