/*
 * Encrypts a text into a byte block and back through the system's data protection API, keeping no
 * state between calls. Both methods forbid prompts, so a failure comes back as FALSE with the
 * output argument untouched.
 */
#include "CProtectedData.h"

#include <wincrypt.h>
#include <string.h>

BOOL CProtectedData::Protect(LPCSTR szText, CByteArray& blob)
{
    DATA_BLOB in;
    in.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(szText));
    // The terminator is left out, so Unprotect has to build its string from the returned length.
    in.cbData = static_cast<DWORD>(strlen(szText));
    DATA_BLOB out = {0, NULL};
    if (!::CryptProtectData(&in, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return FALSE;
    blob.SetSize(out.cbData);
    if (out.cbData != 0)
        memcpy(blob.GetData(), out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return TRUE;
}

BOOL CProtectedData::Unprotect(const BYTE* pData, DWORD cbData, CString& strText)
{
    DATA_BLOB in;
    in.pbData = const_cast<BYTE*>(pData);
    in.cbData = cbData;
    DATA_BLOB out = {0, NULL};
    if (!::CryptUnprotectData(&in, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return FALSE;
    if (out.cbData == 0)
        strText.Empty();
    else
        strText = CString(reinterpret_cast<LPCSTR>(out.pbData), static_cast<int>(out.cbData));
    ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return TRUE;
}
