/*
 * Loads strings and dialog templates from the module this code is linked into. FTPModule supplies
 * the handle for both, and FTPFormat fills in the text that FTPString returns.
 */
#include "FTPModule.h"

#include <afxwin.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE FTPModule()
{
    // The linker places __ImageBase at the module's load address, which is also the value of its
    // HINSTANCE.
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

CString FTPString(UINT nID)
{
    CString text;
    LPCWSTR res = NULL;
    // With a buffer size of 0, LoadStringW hands back a pointer into the resource itself. That
    // text need not end in a zero, so the length n is passed to both conversions.
    int n = ::LoadStringW(FTPModule(), nID, reinterpret_cast<LPWSTR>(&res), 0);
    if (n <= 0 || res == NULL)
        return text;
    int cb = ::WideCharToMultiByte(CP_ACP, 0, res, n, NULL, 0, NULL, NULL);
    LPSTR buffer = text.GetBufferSetLength(cb);
    ::WideCharToMultiByte(CP_ACP, 0, res, n, buffer, cb, NULL, NULL);
    text.ReleaseBuffer(cb);
    return text;
}

CString FTPFormat(UINT nID, LPCSTR lpszArg)
{
    CString text;
    text.FormatMessage(FTPString(nID), lpszArg);
    return text;
}

CString FTPFormat(UINT nID, LPCSTR lpszArg1, LPCSTR lpszArg2)
{
    CString text;
    text.FormatMessage(FTPString(nID), lpszArg1, lpszArg2);
    return text;
}

BOOL FTPCreateDialog(CDialog* pDialog, UINT nIDTemplate, CWnd* pParent)
{
    HINSTANCE hInst = FTPModule();
    HRSRC hRes = ::FindResourceA(hInst, MAKEINTRESOURCEA(nIDTemplate), RT_DIALOG);
    HGLOBAL hTemplate = hRes != NULL ? ::LoadResource(hInst, hRes) : NULL;
    if (hTemplate == NULL)
        return FALSE;
    return pDialog->CreateIndirect(static_cast<LPCDLGTEMPLATE>(::LockResource(hTemplate)), pParent, hInst);
}
