// A text built line by line; every line ends in CR LF.
#pragma once
#include <windows.h>
#include <afx.h>

class CReportText
{
public:
    CReportText() {}
    virtual ~CReportText() {}

    // Every line goes through here, so a derived report decides where it lands.
    virtual void Append(LPCTSTR line);

    void AddLine(LPCTSTR line) { Append(line); }
    void AddString(UINT stringId);
    // Results longer than kMaxFormatLength characters are cut.
    void AddFormat(LPCTSTR format, ...);
    // FALSE for a null exception.
    BOOL AddException(CException* pException);

    const CString& GetText() const { return m_csText; }
    void Empty() { m_csText.Empty(); }

    enum { kMaxFormatLength = 2000, kMaxExceptionLength = 512 };

    CString m_csText;
};
