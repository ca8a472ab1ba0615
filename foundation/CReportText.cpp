/*
 * Collects report lines in one string: AddString, AddFormat and AddException each build a text and
 * pass it to the virtual Append, which adds the line end.
 */
#include "CReportText.h"

#include <stdarg.h>
#include <stdio.h>

void CReportText::Append(LPCTSTR line)
{
    // A null line adds nothing, not even an empty line.
    if (line == NULL)
        return;
    m_csText += line;
    m_csText += "\r\n";
}

void CReportText::AddString(UINT stringId)
{
    CString text;
    text.Format(stringId);
    Append(text);
}

void CReportText::AddFormat(LPCTSTR format, ...)
{
    // The extra byte holds the terminator when the text fills the whole limit.
    char buffer[kMaxFormatLength + 1];
    va_list args;
    va_start(args, format);
    // _vsnprintf leaves the buffer unterminated when the text is cut.
    _vsnprintf(buffer, kMaxFormatLength, format, args);
    va_end(args);
    buffer[kMaxFormatLength] = 0;
    Append(buffer);
}

BOOL CReportText::AddException(CException* pException)
{
    if (pException == NULL)
        return FALSE;
    char message[kMaxExceptionLength + 1] = "";
    pException->GetErrorMessage(message, kMaxExceptionLength);
    message[kMaxExceptionLength] = 0;
    Append(message);
    return TRUE;
}
