// Calling hosted dispatch controls: the argument-type strings of
// CWnd::InvokeHelper and the exception a failed call throws.
#pragma once
#include "afxexcept.h"

// Argument types, one byte each; a member's list is their concatenation,
// as in  static const BYTE params[] = VTS_I4 VTS_BOOL;
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"  // passed as LPCSTR
#define VTS_BOOL "\x0B"  // passed as BOOL

class COleException : public CException
{
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(SCODE sc) : m_sc(sc) {}
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = NULL) override;
    SCODE m_sc;
};

[[noreturn]] void AfxThrowOleException(SCODE sc);
