#pragma once
#include <afx.h>

// "0".."9", "A".."F" for 0..15.
char HexDigitChar(int value);

// Quoted-printable (RFC 2045) of a text up to its first zero byte: lines of
// at most 76 characters, soft breaks after a blank or a whole escape.
CString EncodeQuotedPrintable(const CString& text);
