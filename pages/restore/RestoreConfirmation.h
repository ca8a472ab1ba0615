// The question asked before a restore starts: IDOK ("Restore Now") or
// IDCANCEL. One call so that the page does not depend on how the dialog is
// built.
#pragma once
#include <afxwin.h>

INT_PTR AskRestoreConfirmation(CWnd* pParent);
