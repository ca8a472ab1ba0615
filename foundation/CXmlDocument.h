// A small XML document held as one ANSI text plus element records that point
// into it by offset. The parser is forgiving and non-validating; the caller
// walks the document with a current element and a current child element and
// edits the text in place. Nothing here throws on bad input: a failed parse
// returns FALSE with an error text, failed navigation leaves the position as
// it was, and edits that find no element to work on change nothing.
#pragma once
#include <afx.h>

#include <map>
#include <vector>

#include "XmlElementRecord.h"

class CXmlDocument
{
public:
    CXmlDocument();
    virtual ~CXmlDocument();

    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Loading, saving and state.
    BOOL SetText(const char* pszText);
    BOOL LoadFile(const char* pszPath);
    BOOL SaveFile(const char* pszPath);
    BOOL IsWellFormed() const;
    const CString& GetText() const { return m_strText; }
    const CString& GetParseError() const { return m_strError; }

    // Navigation. A NULL or empty name matches any element.
    void ResetPosition();
    BOOL FindElement(const char* pszName);
    BOOL FindChildElement(const char* pszName);
    BOOL EnterElement();
    BOOL LeaveElement();
    BOOL SavePosition(const char* pszName);
    BOOL RestorePosition(const char* pszName);
    BOOL GetElementOffsets(int* pnStart, int* pnEnd) const;
    int GetCurrentElement() const { return m_nCurElement; }
    int GetCurrentChild() const { return m_nCurChild; }
    int GetDepth() const { return m_nDepth; }

    // Reading.
    CString GetChildText() const;
    CString GetChildAttribute(const char* pszName) const;
    CString GetChildSubDocument() const;
    CString GetAttribute(const char* pszName) const;  // of the current element
    CString GetAttributeName(int n) const;            // of the current element
    CString GetTagName() const { return GetTagName(m_nCurElement); }
    CString GetTextAt() const { return GetTextAt(m_nCurElement); }

    // Editing.
    BOOL AddElement(const char* pszName, const char* pszText = NULL);
    BOOL AddChildElement(const char* pszName, const char* pszText = NULL);
    BOOL InsertChildElement(const char* pszName, const char* pszText = NULL);
    BOOL AddAttribute(const char* pszName, const char* pszValue);
    BOOL AddAttribute(const char* pszName, int nValue);
    BOOL AddChildAttribute(const char* pszName, const char* pszValue);
    BOOL AddChildAttribute(const char* pszName, int nValue);
    BOOL SetAttribute(const char* pszName, const char* pszValue);
    BOOL SetAttribute(const char* pszName, int nValue);
    BOOL SetChildAttribute(const char* pszName, const char* pszValue);
    BOOL SetChildAttribute(const char* pszName, int nValue);
    BOOL AddChildSubDocument(const char* pszXml);
    BOOL InsertChildSubDocument(const char* pszXml);
    BOOL RemoveElement();
    BOOL RemoveChildElement();

    // Record-level operations; element 0 and unknown indexes are refused.
    const XmlElementRecord& GetElementRecord(int nElement) const;
    CString GetTagName(int nElement) const;
    CString GetTextAt(int nElement) const;
    BOOL SetTextAt(int nElement, const char* pszText, BOOL bCData);
    CString GetAttributeAt(int nElement, const char* pszName) const;
    BOOL SetAttributeAt(int nElement, const char* pszName, const char* pszValue);
    BOOL AddAttributeAt(int nElement, const char* pszName, const char* pszValue);
    // nAfter 0 = first child. Return the new element's index, 0 when refused.
    int AddElementAt(int nParent, int nAfter, const char* pszName, const char* pszText);
    int AddSubDocumentAt(int nParent, int nAfter, const char* pszXml);
    // Returns the element's previous sibling, or 0.
    int UnlinkElement(int nElement);
    // nFlag 0: element text (< & >); else attribute values (also ' and ").
    CString EscapeText(const char* pszText, int nFlag) const;
    CString UnescapeText(int nFirst, int nLast) const;

private:
    struct XmlToken
    {
        int nFirst;   // first byte of the token
        int nLast;    // last byte; nFirst - 1 for an empty string
        int nNext;    // where the next token is looked for
        BOOL bString; // a double-quoted string: nFirst..nLast is its inside
    };
    struct XmlPosition
    {
        int nElement;
        int nChild;
        int nDepth;
    };

    BOOL Parse();
    int ParseElement(int nParent);
    int ParseStartTag(int nParent, bool& bOpen);
    int ParseEndTag(int nElement);
    int SetParseError(const char* pszFormat, int nElement);
    int NewElementRecord();
    void DropElementRecord();

    BOOL NextToken(XmlToken& tok) const;
    BOOL FindChar(int& nPos, char ch, int nLimit) const;
    BOOL FindString(int& nPos, const char* psz, int nLimit) const;
    const char* FindInString(const char* psz, const char* pszWhat) const;
    BOOL TokenIs(const XmlToken& tok, const char* psz) const;
    BOOL SameToken(const XmlToken& a, const XmlToken& b) const;
    BOOL BeginAttributeScan(int nElement, XmlToken& tok) const;
    BOOL FindAttributeToken(XmlToken& tok, const char* pszName, XmlToken* pValue) const;

    BOOL ChildAnchor(bool bAdd, int& nAfter) const;
    BOOL InsertAt(int nParent, int nAfter, const CString& strElement, int& nElementPos);
    void LinkElement(int nParent, int nAfter, int nElement);
    int ReplaceTextSpan(int nOffset, int nLength, const CString& strText);
    void ShiftOffsets(int nOffset, int nLength, int nDelta);

    BOOL IsElement(int nElement) const;
    BOOL IsEmptyElement(int nElement) const;
    BOOL MatchName(int nElement, const char* pszName) const;
    BOOL IsValidName(const char* pszName) const;
    int LastChild(int nElement) const;
    int PreviousSibling(int nElement) const;
    int CharLength(const char* p, int nPos, int nLimit) const;
    void InitLeadBytes();
    XmlElementRecord& Rec(int n) { return m_aRecords[n]; }
    const XmlElementRecord& Rec(int n) const { return m_aRecords[n]; }

    CString m_strText;
    int m_nDepth = 0;
    CString m_strError;
    std::vector<XmlElementRecord> m_aRecords;
    int m_nCurElement = 0;
    int m_nCurChild = 0;
    int m_nNextFree = 1;
    std::map<CString, XmlPosition> m_mapPositions;
    bool m_abLead[256];  // lead bytes of the multibyte code page
    bool m_bMultiByte = false;
};
