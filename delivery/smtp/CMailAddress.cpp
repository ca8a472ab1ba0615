/*
 * Turns typed address lists into mailboxes and mailboxes back into display text, and screens
 * single addresses by their characters.
 */
#include "CMailAddress.h"

CString CMailAddress::GetDisplayText() const
{
    if (m_sFriendlyName.IsEmpty())
        return m_sEmailAddress;
    CString text;
    text.Format("%s <%s>", (LPCSTR)m_sFriendlyName, (LPCSTR)m_sEmailAddress);
    return text;
}

CMailAddressArray* ParseAddressList(const CString& list)
{
    CMailAddressArray* result = new CMailAddressArray;
    int start = 0;
    const int length = list.GetLength();
    // The end position counts as a start too: "a," gives "a" and then an empty piece, which is
    // skipped below.
    while (start <= length) {
        int end = start;
        while (end < length && list[end] != ',' && list[end] != ';')
            ++end;
        CString piece = list.Mid(start, end - start);
        start = end + 1;

        CMailAddress entry;
        int open = piece.Find('<');
        // Find returns -1 for a missing ">", so an unclosed "<" also satisfies close < open.
        int close = piece.Find('>');
        if (open < 0) {
            entry.m_sEmailAddress = piece;
        } else if (close < open) {
            // A ">" before the "<", or a "<" that is never closed.
            result->clear();
            SetLastError(ERROR_INVALID_DATA);
            return result;
        } else {
            entry.m_sFriendlyName = piece.Left(open);
            entry.m_sEmailAddress = piece.Mid(open + 1, close - open - 1);
        }
        entry.m_sFriendlyName.Trim();
        entry.m_sEmailAddress.Trim();
        if (!entry.m_sEmailAddress.IsEmpty())
            result->Add(entry);
    }
    return result;
}

BOOL IsAcceptableMailAddress(const CString& address)
{
    if (address.IsEmpty())
        return FALSE;
    for (int i = 0; i < address.GetLength(); ++i) {
        // Without the cast, a signed char above 0x7F would be negative and fail the test for
        // control characters.
        BYTE ch = static_cast<BYTE>(address[i]);
        if (ch < 0x20 || ch == 0x7F || ch == ' ' || ch == '<' || ch == '>')
            return FALSE;
    }
    return TRUE;
}
