// Secrets kept in settings and job files, protected for the current Windows
// user with the platform's data protection.
#pragma once
#include <afx.h>

class CProtectedData
{
public:
    // The text's bytes (no terminator) as a protected block.
    static BOOL Protect(LPCSTR szText, CByteArray& blob);
    // FALSE when the block is damaged or was protected for another user.
    static BOOL Unprotect(const BYTE* pData, DWORD cbData, CString& strText);
};
