/*
 * Throws a fault as a heap object, and builds its message from the string table entry for the code
 * plus the offending markup, if any was given.
 */
#include "CKException.h"

#include "KScriptResource.h"

namespace kscript {

void CKException::Throw(int code, const CString& detail)
{
    throw new CKException(code, detail);
}

CString CKException::CodeToText(int code)
{
    CString text;
    text.LoadString(IDS_KS_ERROR_BASE + code);
    return text;
}

CString CKException::GetReport() const
{
    CString report;
    if (m_strDetail.IsEmpty())
        report = CodeToText(m_nCode);
    else
        report.Format("%s\r\nIn Line:\r\n%s", CodeToText(m_nCode).GetString(), m_strDetail.GetString());
    return report;
}

}  // namespace kscript
