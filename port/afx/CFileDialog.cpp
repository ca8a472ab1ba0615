/*
 * Prepares an OPENFILENAME structure, runs the system's open or save dialog, and splits the chosen
 * path into name, title and extension. The constructor points m_ofn at buffers and strings inside
 * the object, so these must keep their addresses until the dialog has run. After DoModal() a
 * caller reads one path, or walks a multiple selection with GetNextPathName().
 */
#include "afxdlgs.h"

#include <string.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                         CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    memset(&m_ofn, 0, sizeof(m_ofn));
    m_szFileName[0] = '\0';
    m_szFileTitle[0] = '\0';
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof(m_szFileName);
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    m_ofn.hInstance = AfxGetResourceHandle();
    if (lpszDefExt != NULL) {
        // The structure holds only a pointer, so the text is copied into a member that outlives
        // the caller's argument.
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFileName != NULL)
        lstrcpynA(m_szFileName, lpszFileName, sizeof(m_szFileName));
    if (lpszFilter != NULL) {
        m_strFilter = ConvertFilter(lpszFilter);
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

// The dialog expects NUL-separated pairs ended by an extra NUL: "Text|*.txt||" becomes "Text",
// NUL, "*.txt", NUL, NUL. Hence std::string, which can carry embedded NULs.
std::string CFileDialog::ConvertFilter(LPCSTR lpszFilter)
{
    std::string filter(lpszFilter);
    for (char& ch : filter) {
        if (ch == '|')
            ch = '\0';
    }
    // A list written without the closing "||" still ends in two NULs.
    while (filter.size() < 2 || filter[filter.size() - 1] != '\0' || filter[filter.size() - 2] != '\0')
        filter.push_back('\0');
    return filter;
}

INT_PTR CFileDialog::DoModal()
{
    HWND hOwner = PreModal();
    AFX_PROMPT prompt = {AFX_PROMPT::dialog, hOwner, "CFileDialog", NULL, 0, 0, 0};
    int nAnswer = AfxPrompt(prompt);
    // Any other answer from AfxPrompt becomes the result, and the system dialog is not called.
    if (nAnswer != AFX_PROMPT_SHOW)
        return nAnswer;

    m_ofn.hwndOwner = hOwner;
    BOOL bOK = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    // The system returns zero both for a cancel and for an error, so both yield IDCANCEL.
    return bOK ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    // Each search gives -1 when nothing is found, so a bare name comes back whole through Mid(0).
    int nSlash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return path.Mid(nSlash + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    int nDot = name.ReverseFind('.');
    return nDot < 0 ? CString() : name.Mid(nDot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    int nDot = name.ReverseFind('.');
    return nDot < 0 ? name : name.Left(nDot);
}

// A multiple selection is stored as folder, then names, each NUL-ended, with an empty string last.
// For "C:\dir", "a.txt", "b.txt" the first call returns "C:\dir\a.txt" and moves pos to "b.txt";
// the second returns "C:\dir\b.txt" and sets pos to NULL.
CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    LPCSTR psz = reinterpret_cast<LPCSTR>(pos);
    if (psz == NULL)
        return CString();
    if (psz == m_ofn.lpstrFile) {
        // Only a folder followed by names is a multiple selection.
        LPCSTR pszNext = psz + strlen(psz) + 1;
        if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) == 0 || *pszNext == '\0') {
            pos = NULL;
            return m_ofn.lpstrFile;
        }
        psz = pszNext;
    }
    CString folder = m_ofn.lpstrFile;
    CString name = psz;
    psz += strlen(psz) + 1;
    pos = *psz == '\0' ? NULL : reinterpret_cast<POSITION>(const_cast<LPSTR>(psz));
    // A drive root such as "C:\" already ends in a backslash.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    return folder + name;
}
