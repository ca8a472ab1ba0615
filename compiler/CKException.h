// The compiler's own error: the code of the first fault in a definition
// source and, for some codes, the markup of the offending element. Thrown and
// caught by pointer; the catcher deletes it. Kept in its own namespace: the
// foundation library has an exception class of the same name.
#pragma once
#include <windows.h>
#include <afx.h>

namespace kscript {

class CKException
{
public:
    CKException(int code, const CString& detail) : m_strDetail(detail), m_nCode(code) {}

    [[noreturn]] static void Throw(int code, const CString& detail = CString());
    // The code's text of the resource module (string 103 + code).
    static CString CodeToText(int code);
    // The code's text, and the detail after "In Line:" when there is one.
    CString GetReport() const;

    CString m_strText;  // not used
    CString m_strDetail;
    int m_nCode;
};

}  // namespace kscript
