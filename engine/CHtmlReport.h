// The HTML run report: a page template whose lines are inserted, in order,
// just before an insertion tag. Lines are markup; callers escape the outside
// text they put into them (EscapeHtml).
#pragma once
#include "CReportText.h"

class CHtmlReport : public CReportText
{
public:
    CHtmlReport() {}

    // Inserts the line and "<br>" before the first occurrence of the tag;
    // nothing without a tag, with a tag the text lacks, or for a null line.
    void Append(LPCTSTR line) override;

    // The text becomes the template (an "RT_HTML" resource of the module)
    // and CR LF; an earlier text is discarded.
    void LoadTemplate(CString name, CString module);
    void SetInsertTag(CString tag) { m_csInsertTag = tag; }
    const CString& GetInsertTag() const { return m_csInsertTag; }

    void AddBold(LPCTSTR text);
    void AddLink(LPCTSTR text, LPCTSTR url);

    // "&", "<", ">" and '"' as character references.
    static CString EscapeHtml(const CString& text);

    CString m_csInsertTag;
};
