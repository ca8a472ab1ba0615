/*
 * Converts zero-terminated text between a code page and UTF-16, with kAnsiCodePage standing for
 * the system's current ANSI page. The length -1 makes the terminator part of the conversion.
 */
#include <windows.h>

#include "AnsiWideConversion.h"

namespace {

UINT ResolveCodePage(UINT nCodePage)
{
    return nCodePage == kAnsiCodePage ? GetACP() : nCodePage;
}

// Code pages whose conversions refuse flags and a default character.
bool TakesNoFlags(UINT nCodePage)
{
    return nCodePage == CP_UTF8 || nCodePage == CP_UTF7 || (nCodePage >= 50220 && nCodePage <= 50229) ||
           nCodePage == 52936 || nCodePage == 54936 || (nCodePage >= 57002 && nCodePage <= 57011);
}

}  // namespace

BOOL AnsiToWide(const char* pszText, wchar_t* pszWide, int nCapacity, UINT nCodePage)
{
    UINT cp = ResolveCodePage(nCodePage);
    // With a flag these pages would fail with ERROR_INVALID_FLAGS.
    DWORD flags = TakesNoFlags(cp) ? 0 : MB_PRECOMPOSED;
    return MultiByteToWideChar(cp, flags, pszText, -1, pszWide, nCapacity) != 0;
}

int WideToAnsi(const wchar_t* pszWide, char* pszText, int nCapacity, UINT nCodePage)
{
    UINT cp = ResolveCodePage(nCodePage);
    if (TakesNoFlags(cp))
        return WideCharToMultiByte(cp, 0, pszWide, -1, pszText, nCapacity, NULL, NULL);
    // Characters the page lacks become "#". The result counts the terminator, so "abc" gives 4; 0
    // means failure.
    return WideCharToMultiByte(cp, WC_COMPOSITECHECK, pszWide, -1, pszText, nCapacity, "#", NULL);
}
