// Conversions between the ANSI code page and UTF-16 for the text-file classes.
#pragma once
#include <windows.h>

// Code page -1 stands for the ANSI code page.
const UINT kAnsiCodePage = static_cast<UINT>(-1);

// Converts a zero-terminated narrow text (terminator included) into at most
// nCapacity wide characters, precomposed; TRUE on success.
BOOL AnsiToWide(const char* pszText, wchar_t* pszWide, int nCapacity, UINT nCodePage = kAnsiCodePage);

// Converts a zero-terminated wide text (terminator included) into at most
// nCapacity bytes; characters without a form in the code page become "#".
// Returns the bytes written (terminator included), 0 on failure.
int WideToAnsi(const wchar_t* pszWide, char* pszText, int nCapacity, UINT nCodePage = kAnsiCodePage);
