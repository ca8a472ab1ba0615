/*
 * Encodes text as quoted-printable in two passes: bytes that may not stand for themselves become
 * =XX escapes, then the escaped text is cut into lines with soft breaks. Line ends in the input
 * are copied unchanged and start a new line.
 */
#include "QuotedPrintable.h"

namespace {

const int kMaxLine = 76;           // soft break "=" included
const int kMaxBeforeBreak = kMaxLine - 1;

bool StaysLiteral(BYTE ch)
{
    return (ch >= 0x21 && ch <= 0x3C) || (ch >= 0x3E && ch <= 0x7E) || ch == '\t' ||
           ch == '\n' || ch == '\r' || ch == ' ';
}

// Where a line of the escaped text that is too long ends (exclusive).
int BreakPoint(const CString& s, int start)
{
    // Searches backwards for a blank or the last digit of an escape, so that the cut falls right
    // behind it. Since i stays above start, the cut always moves forward.
    for (int i = start + kMaxBeforeBreak - 1; i > start; --i) {
        char ch = s[i];
        if (ch == ' ' || ch == '\t' || (i - 2 >= start && s[i - 2] == '='))
            return i + 1;
    }
    int cut = start + kMaxBeforeBreak;
    // Never split an escape: it starts at one of the two characters before the cut.
    if (s[cut - 1] == '=')
        return cut - 1;
    if (s[cut - 2] == '=')
        return cut - 2;
    return cut;
}

}  // namespace

char HexDigitChar(int value)
{
    return "0123456789ABCDEF"[value & 0x0F];
}

CString EncodeQuotedPrintable(const CString& text)
{
    CString escaped;
    for (LPCSTR p = text; *p != '\0'; ++p) {
        BYTE ch = static_cast<BYTE>(*p);
        if (StaysLiteral(ch)) {
            escaped += static_cast<char>(ch);
        } else {
            escaped += '=';
            escaped += HexDigitChar(ch >> 4);
            // HexDigitChar masks the high half away, so byte 0xE9 becomes "=E9".
            escaped += HexDigitChar(ch);
        }
    }

    CString out;
    const int length = escaped.GetLength();
    int start = 0;
    while (start < length) {
        int end = start;
        while (end < length && escaped[end] != '\r' && escaped[end] != '\n')
            ++end;
        // A line of exactly 76 characters stays whole; a longer one is cut to at most 75 plus the
        // "=".
        while (end - start > kMaxLine) {
            int cut = BreakPoint(escaped, start);
            out += escaped.Mid(start, cut - start);
            out += "=\r\n";
            start = cut;
        }
        out += escaped.Mid(start, end - start);
        while (end < length && (escaped[end] == '\r' || escaped[end] == '\n'))
            out += escaped[end++];
        start = end;
    }
    return out;
}
