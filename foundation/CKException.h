// The program's own exception: an error code and a detail text, thrown by
// pointer and freed by the catcher with Delete(). Codes 100 to 102 are fatal
// errors, 200 and above run-script and switch errors.
#pragma once
#include <windows.h>
#include <afx.h>

class CKException : public CException
{
    DECLARE_DYNAMIC(CKException)
public:
    CKException(int code, CString detail);
    ~CKException() override;

    CString GetCodeText() const;
    // The code text, and the detail after "In Line:" when there is one.
    CString GetReport() const;

    static CString CodeToText(int code);
    static CString FormatCode(int code);
    // The system's text for GetLastError (with its line end); empty for 0.
    static CString GetLastErrorText();

    int m_nCode;
    CString m_strDetail;  // for a run script the offending line or value
};

// Text of an engine result code: string 539 + code of the resource module.
CString LoadErrorString(int code);
