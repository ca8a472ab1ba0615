/*
 * Builds an HTML page by inserting lines into a template text. LoadTemplate supplies the text, the
 * insert tag marks the place, and AddBold and AddLink escape their text, wrap it in markup and
 * pass it to Append.
 */
#include "CHtmlReport.h"

#include "CGlobals.h"

void CHtmlReport::Append(LPCTSTR line)
{
    if (line == NULL || m_csInsertTag.IsEmpty())
        return;
    int at = m_csText.Find(m_csInsertTag);
    if (at < 0)
        return;
    CString inserted = line;
    inserted += "<br>";
    // The tag stays behind the new line, so the next insert lands after this one.
    m_csText.Insert(at, inserted);
}

void CHtmlReport::LoadTemplate(CString name, CString module)
{
    m_csText = theGlobals.LoadResourceText(module, name, "RT_HTML") + "\r\n";
}

void CHtmlReport::AddBold(LPCTSTR text)
{
    if (m_csInsertTag.IsEmpty())
        return;
    CString line = "<b>";
    line += EscapeHtml(text);
    line += "</b>";
    Append(line);
}

void CHtmlReport::AddLink(LPCTSTR text, LPCTSTR url)
{
    if (m_csInsertTag.IsEmpty())
        return;
    Append("<a href=\"" + EscapeHtml(url) + "\" target=\"_blank\">" + EscapeHtml(text) + "</a>");
}

CString CHtmlReport::EscapeHtml(const CString& text)
{
    CString out;
    // A single pass over the source, so the "&" of a reference just written is not escaped again.
    for (int i = 0; i < text.GetLength(); i++) {
        switch (text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += text[i]; break;
        }
    }
    return out;
}
