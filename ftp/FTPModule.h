// The library loads its dialogs, strings and icon from its own module by
// handle: switching the process-wide resource module would change what the
// program's other threads load.
#pragma once
#include <windows.h>

#include <afx.h>

class CDialog;
class CWnd;

HINSTANCE FTPModule();
CString FTPString(UINT nID);
// "%1" of string nID filled with the argument.
CString FTPFormat(UINT nID, LPCSTR lpszArg);
CString FTPFormat(UINT nID, LPCSTR lpszArg1, LPCSTR lpszArg2);
// A modeless dialog from the library's template.
BOOL FTPCreateDialog(CDialog* pDialog, UINT nIDTemplate, CWnd* pParent);
