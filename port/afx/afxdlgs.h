// Common dialogs. DoModal asks the prompt seam first and shows the system
// dialog only when the seam answers AFX_PROMPT_SHOW.
#pragma once
#include "afxwin.h"
#include <commdlg.h>

#include <string>

class CCommonDialog : public CDialog
{
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd) : CDialog((UINT)0, pParentWnd) {}
};

class CFileDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter is "Text files|*.txt|All files|*.*||": pairs of a name and
    // its patterns, separated by '|'.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = NULL, LPCSTR lpszFileName = NULL,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = NULL,
                         CWnd* pParentWnd = NULL);

    OPENFILENAMEA m_ofn;

    // IDOK, IDCANCEL, or the seam's answer.
    INT_PTR DoModal() override;

    CString GetPathName() const { return m_ofn.lpstrFile; }
    CString GetFileName() const;   // name and extension
    CString GetFileExt() const;    // without the dot
    CString GetFileTitle() const;  // name without extension
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

    // With OFN_ALLOWMULTISELECT the buffer holds the folder and then each
    // name; these walk the full paths (one selected file: just its path).
    POSITION GetStartPosition() const { return (POSITION)m_ofn.lpstrFile; }
    CString GetNextPathName(POSITION& pos) const;

    // The filter as the system takes it: NUL-separated, ending in two NULs.
    static std::string ConvertFilter(LPCSTR lpszFilter);

protected:
    BOOL m_bOpenFileDialog;
    std::string m_strFilter;
    CString m_strDefExt;
    char m_szFileName[MAX_PATH];
    char m_szFileTitle[64];
};
