/*
 * Keeps an XML document as its raw text plus a table of records, which hold byte offsets into that
 * text and links to parent, first child and next sibling. Parse fills the table in one pass, and
 * the reading methods cut names, values and contents out of the text on demand. An edit changes
 * the text, shifts the offsets behind the change and keeps the links in step, so no new parse of
 * the document is needed. Record 0 stands for the document, and a link of 0 means none. The
 * current element and current child form the position from which finding and editing go on.
 */
#include "CXmlDocument.h"

#include "ScopedHandle.h"

#include <mbctype.h>
#include <string.h>

#include <new>

namespace {

// Offsets are ints; a bigger document is refused.
const int kMaxTextLength = 0x3FFFFFFF;
const char kCDataOpen[] = "<![CDATA[";
const int kCDataOpenLength = 9;
const char kCDataClose[] = "]]>";
const int kCDataMinLength = 12;  // "<![CDATA[" + "]]>"
const char kLineEnd[] = "\r\n";

// The length counts the bytes after the '&', with the semicolon, so a decoded entity takes 1 +
// length bytes of text: 4 for "&lt;".
struct Entity
{
    const char* name;  // after the '&'
    int length;
    char ch;
};
// Tried in this order when decoding.
const Entity kEntities[] = {
    {"lt;", 3, '<'}, {"amp;", 4, '&'}, {"gt;", 3, '>'}, {"apos;", 5, '\''}, {"quot;", 5, '"'},
};

// Byte classes of the tokenizer: white space and the seven delimiters.
enum : unsigned char { kOrdinary = 0, kSpace = 1, kDelimiter = 2 };

// Built at compile time, so finding a byte's class is one array access. The double quote has no
// class of its own: NextToken tests for it at the start of a token, and inside an ordinary run it
// is a byte like the others.
struct ByteClasses
{
    unsigned char cls[256] = {};
    constexpr ByteClasses()
    {
        for (unsigned char c : {' ', '\t', '\n', '\r'})
            cls[c] = kSpace;
        for (unsigned char c : {'<', '>', '=', '\\', '/', '?', '!'})
            cls[c] = kDelimiter;
    }
};
constexpr ByteClasses kClasses;

inline unsigned char ClassOf(char c)
{
    // Plain char may be signed, and a byte from 0x80 up would then index in front of the table.
    return kClasses.cls[static_cast<unsigned char>(c)];
}

inline bool IsSpace(char c)
{
    return ClassOf(c) == kSpace;
}

inline bool IsDelimiter(char c)
{
    return ClassOf(c) == kDelimiter;
}

}  // namespace

CXmlDocument::CXmlDocument()
{
    // An object can be built up by AddElement without any Parse, so the lead-byte table and record
    // 0 must be there from the start.
    InitLeadBytes();
    m_aRecords.assign(8, XmlElementRecord{});
}

CXmlDocument::~CXmlDocument() = default;

// ---------------------------------------------------------------------------
// Loading and saving

BOOL CXmlDocument::SetText(const char* pszText)
{
    // A NULL or oversized text leaves an empty document, on which Parse fails, so the old content
    // is gone in this case too.
    if (pszText == NULL || strlen(pszText) > static_cast<size_t>(kMaxTextLength))
        m_strText.Empty();
    else
        m_strText = pszText;
    return Parse();
}

BOOL CXmlDocument::LoadFile(const char* pszPath)
{
    if (pszPath == NULL)
        return FALSE;
    try {
        CScopedFile file(::CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
        LARGE_INTEGER size;
        if (!file.IsValid() || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxTextLength)
            return FALSE;
        // The size has been checked against kMaxTextLength, so neither this cast nor the one to
        // int loses anything.
        const DWORD cb = static_cast<DWORD>(size.QuadPart);
        CString strText;
        char* pBuffer = strText.GetBufferSetLength(static_cast<int>(cb));
        DWORD nTotal = 0;
        while (nTotal < cb) {
            DWORD nRead = 0;
            if (!::ReadFile(file.Get(), pBuffer + nTotal, cb - nTotal, &nRead, NULL))
                return FALSE;
            // The sharing mode lets others write, so the file may turn out shorter than its size
            // said; nTotal then marks the real end.
            if (nRead == 0)
                break;
            nTotal += nRead;
        }
        // The text ends at the first NUL, as it would when handed to SetText.
        strText.ReleaseBuffer(static_cast<int>(strnlen(pBuffer, nTotal)));
        // The member changes only after the whole file has been read, so a failure up to here
        // keeps the old document. A text that fails to parse has already replaced it.
        m_strText = std::move(strText);
    } catch (const std::bad_alloc&) {
        return FALSE;
    } catch (CException* e) {
        // MFC throws its exceptions by pointer, and the handler that ends one has to delete it.
        e->Delete();
        return FALSE;
    }
    return Parse();
}

BOOL CXmlDocument::SaveFile(const char* pszPath)
{
    if (pszPath == NULL)
        return FALSE;
    CScopedFile file(::CreateFileA(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, NULL));
    if (!file.IsValid())
        return FALSE;
    const char* p = m_strText;
    DWORD nLeft = static_cast<DWORD>(m_strText.GetLength());
    while (nLeft > 0) {
        DWORD nWritten = 0;
        // A write that succeeds with 0 bytes counts as a failure, since the loop would otherwise
        // never end.
        if (!::WriteFile(file.Get(), p, nLeft, &nWritten, NULL) || nWritten == 0)
            return FALSE;
        p += nWritten;
        nLeft -= nWritten;
    }
    return TRUE;
}

BOOL CXmlDocument::IsWellFormed() const
{
    // True while there is a live root, whether parsed or added; removing the root makes it FALSE
    // again.
    return IsElement(Rec(0).nFirstChild);
}

// ---------------------------------------------------------------------------
// Navigation

void CXmlDocument::ResetPosition()
{
    m_nCurElement = 0;
    m_nCurChild = 0;
    m_nDepth = 0;
}

// Looks from the sibling after the current element, or from the root when there is none, so
// repeated calls walk through all siblings of that name. When nothing matches, the position stays
// where it was.
BOOL CXmlDocument::FindElement(const char* pszName)
{
    int n;
    if (m_nCurElement == 0)
        n = Rec(0).nFirstChild;
    else if (IsElement(m_nCurElement))
        n = Rec(m_nCurElement).nNextSibling;
    else
        return FALSE;
    for (; IsElement(n); n = Rec(n).nNextSibling) {
        if (MatchName(n, pszName)) {
            m_nCurElement = n;
            m_nCurChild = 0;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CXmlDocument::FindChildElement(const char* pszName)
{
    // The root becomes current here and stays so even when no child matches afterwards.
    if (m_nCurElement == 0)
        FindElement(NULL);
    if (!IsElement(m_nCurElement) || Rec(m_nCurElement).nFirstChild == 0)
        return FALSE;
    int n;
    if (m_nCurChild == 0)
        n = Rec(m_nCurElement).nFirstChild;
    else if (IsElement(m_nCurChild) && Rec(m_nCurChild).nParent == m_nCurElement)
        n = Rec(m_nCurChild).nNextSibling;
    else
        return FALSE;
    for (; IsElement(n); n = Rec(n).nNextSibling) {
        if (MatchName(n, pszName)) {
            m_nCurChild = n;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CXmlDocument::EnterElement()
{
    // Without a current child the first one is entered.
    if (m_nCurChild == 0 && !FindChildElement(NULL))
        return FALSE;
    if (!IsElement(m_nCurChild))
        return FALSE;
    m_nCurElement = m_nCurChild;
    m_nCurChild = 0;
    ++m_nDepth;
    return TRUE;
}

BOOL CXmlDocument::LeaveElement()
{
    if (!IsElement(m_nCurElement) || m_nDepth == 0)
        return FALSE;
    // The element just left becomes the current child, so the next FindChildElement goes on with
    // the sibling after it. A loop that enters and leaves each child relies on this.
    m_nCurChild = m_nCurElement;
    m_nCurElement = Rec(m_nCurElement).nParent;
    --m_nDepth;
    return TRUE;
}

BOOL CXmlDocument::SavePosition(const char* pszName)
{
    if (m_nCurElement == 0 || pszName == NULL || *pszName == '\0')
        return FALSE;
    // Record numbers are stored, not offsets, so a saved position survives edits that move the
    // text. Between two calls of Parse a number is not given out again, so that of a removed
    // element fails IsElement instead of meaning another element.
    m_mapPositions[CString(pszName)] = XmlPosition{m_nCurElement, m_nCurChild, m_nDepth};
    return TRUE;
}

BOOL CXmlDocument::RestorePosition(const char* pszName)
{
    if (pszName == NULL)
        return FALSE;
    auto it = m_mapPositions.find(CString(pszName));
    if (it == m_mapPositions.end())
        return FALSE;
    m_nCurElement = it->second.nElement;
    m_nCurChild = it->second.nChild;
    m_nDepth = it->second.nDepth;
    return TRUE;
}

BOOL CXmlDocument::GetElementOffsets(int* pnStart, int* pnEnd) const
{
    if (!IsElement(m_nCurElement))
        return FALSE;
    if (pnStart != NULL)
        *pnStart = Rec(m_nCurElement).nTagStart;
    if (pnEnd != NULL)
        *pnEnd = Rec(m_nCurElement).nEndTagEnd;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Reading

CString CXmlDocument::GetChildText() const
{
    return GetTextAt(m_nCurChild);
}

CString CXmlDocument::GetChildAttribute(const char* pszName) const
{
    return GetAttributeAt(m_nCurChild, pszName);
}

CString CXmlDocument::GetChildSubDocument() const
{
    if (!IsElement(m_nCurChild))
        return CString();
    const XmlElementRecord& r = Rec(m_nCurChild);
    // The piece runs up to the next tag, so it includes the white space or text that follows the
    // element.
    return CString(static_cast<const char*>(m_strText) + r.nTagStart, r.nNextTag - r.nTagStart);
}

CString CXmlDocument::GetAttribute(const char* pszName) const
{
    return GetAttributeAt(m_nCurElement, pszName);
}

CString CXmlDocument::GetAttributeName(int n) const
{
    XmlToken tok;
    if (n < 0 || !BeginAttributeScan(m_nCurElement, tok))
        return CString();
    // Each call moves tok on to the next name. In <a x="1" y="2"> with n = 1, the first pass stops
    // at x and the second at y.
    for (int i = 0; i <= n; ++i) {
        if (!FindAttributeToken(tok, NULL, NULL))
            return CString();
    }
    return CString(static_cast<const char*>(m_strText) + tok.nFirst, tok.nLast - tok.nFirst + 1);
}

const XmlElementRecord& CXmlDocument::GetElementRecord(int nElement) const
{
    static const XmlElementRecord kNone = {};
    if (nElement < 0 || nElement >= m_nNextFree)
        return kNone;
    // The reference points into m_aRecords and holds only until an added element or a parse makes
    // the table grow.
    return Rec(nElement);
}

CString CXmlDocument::GetTagName(int nElement) const
{
    if (!IsElement(nElement))
        return CString();
    XmlToken tok = {-1, -1, Rec(nElement).nTagStart + 1, FALSE};
    NextToken(tok);
    if (tok.nFirst < 0 || tok.bString)
        return CString();
    return CString(static_cast<const char*>(m_strText) + tok.nFirst, tok.nLast - tok.nFirst + 1);
}

CString CXmlDocument::GetTextAt(int nElement) const
{
    // An element with children has no text here, even if there is some between them, and neither
    // has the <a/> form.
    if (!IsElement(nElement) || Rec(nElement).nFirstChild != 0 || IsEmptyElement(nElement))
        return CString();
    const char* p = m_strText;
    const int nStart = Rec(nElement).nStartTagEnd + 1;
    const int nEnd = Rec(nElement).nEndTagStart;  // content ends before it
    int i = nStart;
    // White space is skipped only to look for a CDATA section; plain text is returned from nStart,
    // with its leading white space.
    while (i < nEnd && IsSpace(p[i]))
        ++i;
    // The length test keeps memcmp within the content. The shortest section, "<![CDATA[]]>", has
    // just these 12 bytes and gives an empty text.
    if (nEnd - i >= kCDataMinLength && memcmp(p + i, kCDataOpen, kCDataOpenLength) == 0) {
        int nClose = i + kCDataOpenLength;
        // Raw bytes of the section; nothing after it is returned.
        if (FindString(nClose, kCDataClose, nEnd))
            return CString(p + i + kCDataOpenLength, nClose - i - kCDataOpenLength);
    }
    return UnescapeText(nStart, nEnd - 1);
}

CString CXmlDocument::GetAttributeAt(int nElement, const char* pszName) const
{
    XmlToken tok, value;
    if (pszName == NULL || *pszName == '\0' || !BeginAttributeScan(nElement, tok) ||
        !FindAttributeToken(tok, pszName, &value))
        return CString();
    return UnescapeText(value.nFirst, value.nLast);
}

// ---------------------------------------------------------------------------
// Editing through the position

BOOL CXmlDocument::AddElement(const char* pszName, const char* pszText)
{
    m_nCurChild = 0;
    int nNew;
    // Next to the root no element can stand, so the call goes to the document itself, where
    // InsertAt agrees only while there is no root.
    if (m_nCurElement == 0 || m_nCurElement == Rec(0).nFirstChild)
        nNew = AddElementAt(0, 0, pszName, pszText);
    else if (IsElement(m_nCurElement))
        nNew = AddElementAt(Rec(m_nCurElement).nParent, m_nCurElement, pszName, pszText);
    else
        nNew = 0;
    if (nNew == 0)
        return FALSE;
    m_nCurElement = nNew;
    return TRUE;
}

BOOL CXmlDocument::AddChildElement(const char* pszName, const char* pszText)
{
    int nAfter;
    if (!ChildAnchor(true, nAfter))
        return FALSE;
    int nNew = AddElementAt(m_nCurElement, nAfter, pszName, pszText);
    if (nNew == 0)
        return FALSE;
    // The new child becomes the current one, so a series of adds keeps its order and finds its
    // place without walking through the children.
    m_nCurChild = nNew;
    return TRUE;
}

BOOL CXmlDocument::InsertChildElement(const char* pszName, const char* pszText)
{
    int nAfter;
    if (!ChildAnchor(false, nAfter))
        return FALSE;
    int nNew = AddElementAt(m_nCurElement, nAfter, pszName, pszText);
    if (nNew == 0)
        return FALSE;
    // Since the new child becomes current, a series of inserts comes out reversed: x and then y
    // inserted before c give y, x, c.
    m_nCurChild = nNew;
    return TRUE;
}

static CString IntText(int nValue)
{
    CString strValue;
    strValue.Format("%d", nValue);
    return strValue;
}

BOOL CXmlDocument::AddAttribute(const char* pszName, const char* pszValue)
{
    return AddAttributeAt(m_nCurElement, pszName, pszValue);
}

BOOL CXmlDocument::AddAttribute(const char* pszName, int nValue)
{
    return AddAttributeAt(m_nCurElement, pszName, IntText(nValue));
}

BOOL CXmlDocument::AddChildAttribute(const char* pszName, const char* pszValue)
{
    return AddAttributeAt(m_nCurChild, pszName, pszValue);
}

BOOL CXmlDocument::AddChildAttribute(const char* pszName, int nValue)
{
    return AddAttributeAt(m_nCurChild, pszName, IntText(nValue));
}

BOOL CXmlDocument::SetAttribute(const char* pszName, const char* pszValue)
{
    return SetAttributeAt(m_nCurElement, pszName, pszValue);
}

BOOL CXmlDocument::SetAttribute(const char* pszName, int nValue)
{
    return SetAttributeAt(m_nCurElement, pszName, IntText(nValue));
}

BOOL CXmlDocument::SetChildAttribute(const char* pszName, const char* pszValue)
{
    return SetAttributeAt(m_nCurChild, pszName, pszValue);
}

BOOL CXmlDocument::SetChildAttribute(const char* pszName, int nValue)
{
    return SetAttributeAt(m_nCurChild, pszName, IntText(nValue));
}

BOOL CXmlDocument::AddChildSubDocument(const char* pszXml)
{
    int nAfter;
    if (!ChildAnchor(true, nAfter))
        return FALSE;
    int nNew = AddSubDocumentAt(m_nCurElement, nAfter, pszXml);
    if (nNew == 0)
        return FALSE;
    m_nCurChild = nNew;
    return TRUE;
}

BOOL CXmlDocument::InsertChildSubDocument(const char* pszXml)
{
    int nAfter;
    if (!ChildAnchor(false, nAfter))
        return FALSE;
    int nNew = AddSubDocumentAt(m_nCurElement, nAfter, pszXml);
    if (nNew == 0)
        return FALSE;
    m_nCurChild = nNew;
    return TRUE;
}

BOOL CXmlDocument::RemoveElement()
{
    if (!IsElement(m_nCurElement))
        return FALSE;
    // The position falls back to the preceding sibling, or to 0 when there is none.
    m_nCurElement = UnlinkElement(m_nCurElement);
    m_nCurChild = 0;
    return TRUE;
}

BOOL CXmlDocument::RemoveChildElement()
{
    if (!IsElement(m_nCurChild))
        return FALSE;
    // Falling back to the preceding child lets a loop of find and remove go on. With children b, c
    // and d, removing c makes b current, and the next FindChildElement starts at d; removing b
    // gives 0, and the search starts at the new first child.
    m_nCurChild = UnlinkElement(m_nCurChild);
    return TRUE;
}

// The sibling a new child of the current element goes after: the current
// child (or the last child) when adding, the one before the current child
// (or none: first) when inserting.
BOOL CXmlDocument::ChildAnchor(bool bAdd, int& nAfter) const
{
    nAfter = 0;
    if (!IsElement(m_nCurElement))
        return FALSE;
    if (m_nCurChild == 0) {
        if (bAdd)
            nAfter = LastChild(m_nCurElement);
        return TRUE;
    }
    if (!IsElement(m_nCurChild) || Rec(m_nCurChild).nParent != m_nCurElement)
        return FALSE;
    // With children b and c and c current, adding x gives b, c, x, while inserting it anchors on b
    // and gives b, x, c.
    nAfter = bAdd ? m_nCurChild : PreviousSibling(m_nCurChild);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Record-level editing

BOOL CXmlDocument::SetTextAt(int nElement, const char* pszText, BOOL bCData)
{
    // Replacing the content of an element with children would leave their records pointing at text
    // that is gone, so it is refused.
    if (!IsElement(nElement) || Rec(nElement).nFirstChild != 0)
        return FALSE;
    if (pszText == NULL)
        pszText = "";
    CString strContent;
    // A CDATA section ends at the first "]]>", so a text that contains one is written escaped
    // instead.
    if (bCData && FindInString(pszText, kCDataClose) == NULL)
        strContent = CString(kCDataOpen) + pszText + kCDataClose;
    else
        strContent = EscapeText(pszText, 0);
    if (IsEmptyElement(nElement)) {
        // <a/> becomes <a>content</a>: the '/' is replaced.
        const int nSlash = Rec(nElement).nEndTagStart;
        CString strReplace = ">" + strContent + "</" + GetTagName(nElement);
        // With "x" for <a/>, the '/' at 2 gives way to ">x</a" and the text becomes <a>x</a>. The
        // shift moves the final '>' from 3 to 7 but cannot know the two new tag borders, so the
        // lines below set them to 2 and 4.
        ShiftOffsets(nSlash, 1, ReplaceTextSpan(nSlash, 1, strReplace));
        Rec(nElement).nStartTagEnd = nSlash;
        Rec(nElement).nEndTagStart = nSlash + 1 + strContent.GetLength();
    } else {
        const int nStart = Rec(nElement).nStartTagEnd + 1;
        const int nLength = Rec(nElement).nEndTagStart - nStart;
        // With no content yet the length is 0 and this is a pure insertion: the end tag starts
        // right at nStart and moves, while the '>' one byte before it stays.
        ShiftOffsets(nStart, nLength, ReplaceTextSpan(nStart, nLength, strContent));
    }
    return TRUE;
}

BOOL CXmlDocument::SetAttributeAt(int nElement, const char* pszName, const char* pszValue)
{
    if (!IsElement(nElement) || !IsValidName(pszName))
        return FALSE;
    XmlToken tok, value;
    if (!BeginAttributeScan(nElement, tok) || !FindAttributeToken(tok, pszName, &value))
        return AddAttributeAt(nElement, pszName, pszValue);
    // Only the bytes between the quotes change; a value that does not close
    // inside the start tag is left alone.
    const int nQuote = value.nLast + 1;
    if (nQuote >= Rec(nElement).nStartTagEnd || m_strText[nQuote] != '"')
        return FALSE;
    // In <a id="5"> the value is byte 7 and the closing quote byte 8, so 1 byte is replaced. An
    // empty value has nLast one below nFirst, which gives length 0, an insertion between the
    // quotes.
    const int nLength = nQuote - value.nFirst;
    CString strValue = EscapeText(pszValue != NULL ? pszValue : "", 1);
    ShiftOffsets(value.nFirst, nLength, ReplaceTextSpan(value.nFirst, nLength, strValue));
    return TRUE;
}

BOOL CXmlDocument::AddAttributeAt(int nElement, const char* pszName, const char* pszValue)
{
    if (!IsElement(nElement) || !IsValidName(pszName))
        return FALSE;
    // Before the '/' of an empty element, else before the '>' of the start tag.
    const int nAt = IsEmptyElement(nElement) ? Rec(nElement).nEndTagStart : Rec(nElement).nStartTagEnd;
    CString strAttribute = CString(" ") + pszName + "=\"" +
                           EscapeText(pszValue != NULL ? pszValue : "", 1) + "\"";
    // The '/' or '>' at nAt moves with the text behind it, so the new attribute ends up inside the
    // start tag. The blank in front parts it from the name or the value before it.
    ShiftOffsets(nAt, 0, ReplaceTextSpan(nAt, 0, strAttribute));
    return TRUE;
}

int CXmlDocument::AddElementAt(int nParent, int nAfter, const char* pszName, const char* pszText)
{
    if (!IsValidName(pszName))
        return 0;
    const CString strEscaped = pszText != NULL ? EscapeText(pszText, 0) : CString();
    const int nName = static_cast<int>(strlen(pszName));
    CString strElement = "<" + CString(pszName);
    if (strEscaped.IsEmpty())
        strElement += "/>";
    else
        strElement += ">" + strEscaped + "</" + pszName + ">";
    strElement += kLineEnd;
    int nPos;
    // Must come before the new record is made: InsertAt shifts the offsets of all live records,
    // and those of the new element are already final. A refused insertion also uses up no record.
    if (!InsertAt(nParent, nAfter, strElement, nPos))
        return 0;
    const int nNew = NewElementRecord();
    XmlElementRecord& r = Rec(nNew);
    r.nTagStart = nPos;
    if (strEscaped.IsEmpty()) {
        r.nEndTagStart = nPos + 1 + nName;
        r.nStartTagEnd = r.nEndTagStart + 1;
        r.nEndTagEnd = r.nStartTagEnd;
    } else {
        // For name "a" and text "x" at 10 the text is <a>x</a> plus a line end: the start tag ends
        // at 12, the end tag runs from 14 to 14 + 2 + 1 = 17, and the next tag begins at 20.
        // Without text, <a/> has its '/' at 12 and its '>' at 13.
        r.nStartTagEnd = nPos + 1 + nName;
        r.nEndTagStart = r.nStartTagEnd + 1 + strEscaped.GetLength();
        r.nEndTagEnd = r.nEndTagStart + 2 + nName;
    }
    r.nNextTag = nPos + strElement.GetLength();
    LinkElement(nParent, nAfter, nNew);
    return nNew;
}

int CXmlDocument::AddSubDocumentAt(int nParent, int nAfter, const char* pszXml)
{
    if (pszXml == NULL)
        return 0;
    // Text before the first '<' is dropped, and a leading processing
    // instruction up to the '<' after its "?>".
    const char* pszFragment = FindInString(pszXml, "<");
    if (pszFragment == NULL)
        return 0;
    if (pszFragment[1] == '?') {
        const char* pszEnd = FindInString(pszFragment, ">");
        if (pszEnd != NULL && pszEnd[-1] == '?') {
            pszFragment = FindInString(pszEnd, "<");
            if (pszFragment == NULL)
                return 0;
        }
    }
    // The fragment is parsed on its own first: its records, moved to where
    // it lands, are those a parse in place would give, and a fragment that
    // does not parse never touches this document.
    CXmlDocument fragment;
    if (!fragment.SetText(pszFragment)) {
        // The fragment dies with this call, so its error message is copied out first.
        m_strError = fragment.m_strError;
        return 0;
    }
    int nPos;
    if (!InsertAt(nParent, nAfter, fragment.m_strText, nPos))
        return 0;
    // Taken before any record is added. With 5 as the next free number the base is 4, so fragment
    // record 1 becomes 5, and links inside the fragment move by the same 4.
    const int nBase = m_nNextFree - 1;  // fragment record i becomes nBase + i
    for (int i = 1; i < fragment.m_nNextFree; ++i) {
        const int n = NewElementRecord();
        XmlElementRecord r = fragment.Rec(i);
        r.nTagStart += nPos;
        r.nStartTagEnd += nPos;
        r.nEndTagStart += nPos;
        r.nEndTagEnd += nPos;
        r.nNextTag += nPos;
        // Only the fragment's root has parent 0, and it goes below nParent. In the two links that
        // follow, 0 means none and has to stay 0.
        r.nParent = r.nParent != 0 ? nBase + r.nParent : nParent;
        r.nFirstChild = r.nFirstChild != 0 ? nBase + r.nFirstChild : 0;
        r.nNextSibling = r.nNextSibling != 0 ? nBase + r.nNextSibling : 0;
        Rec(n) = r;
    }
    const int nNew = nBase + fragment.Rec(0).nFirstChild;
    LinkElement(nParent, nAfter, nNew);
    return nNew;
}

int CXmlDocument::UnlinkElement(int nElement)
{
    if (!IsElement(nElement))
        return 0;
    const int nParent = Rec(nElement).nParent;
    const int nPrevious = PreviousSibling(nElement);
    // Takes the element out of the sibling chain while its own links can still be read.
    if (nPrevious != 0)
        Rec(nPrevious).nNextSibling = Rec(nElement).nNextSibling;
    else
        Rec(nParent).nFirstChild = Rec(nElement).nNextSibling;
    const int nStart = Rec(nElement).nTagStart;
    // The cut reaches to the next tag, so the white space after the element goes with it.
    const int nLength = Rec(nElement).nNextTag - nStart;
    // The element and its descendants are marked dead so that nothing (a
    // saved position, the offset shift) uses their records again.
    std::vector<int> stack(1, nElement);
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        // Only nTagStart is overwritten, so the child and sibling links can still be followed
        // during this walk.
        for (int c = Rec(n).nFirstChild; c != 0; c = Rec(c).nNextSibling)
            stack.push_back(c);
        Rec(n).nTagStart = -1;
    }
    // The preceding sibling's next-tag offset equals nStart, which lies before the end of the cut.
    // It therefore stays, and now points at what came after the removed element.
    ShiftOffsets(nStart, nLength, ReplaceTextSpan(nStart, nLength, CString()));
    return nPrevious;
}

// Inserts an element's text where a new child of nParent after nAfter (0:
// first) goes and gives the offset where that text now starts. Parent 0
// stands for the document: allowed only while it has no root, and then the
// whole text is replaced.
BOOL CXmlDocument::InsertAt(int nParent, int nAfter, const CString& strElement, int& nElementPos)
{
    if (nParent == 0) {
        if (IsElement(Rec(0).nFirstChild) || nAfter != 0)
            return FALSE;
        m_strText = strElement;
        Rec(0) = XmlElementRecord{};
        nElementPos = 0;
        return TRUE;
    }
    if (!IsElement(nParent))
        return FALSE;
    // The anchor must be a live child of this very parent; otherwise the text and the links would
    // place the new element differently.
    if (nAfter != 0 && (!IsElement(nAfter) || Rec(nAfter).nParent != nParent))
        return FALSE;
    int nAt;
    // Each case picks the '<' in front of which the element belongs: the tag after nAfter, the
    // first child's own tag, or the parent's end tag. Text that a childless parent already holds
    // stays before the new element.
    if (nAfter != 0)
        nAt = Rec(nAfter).nNextTag;
    else if (Rec(nParent).nFirstChild != 0)
        nAt = Rec(Rec(nParent).nFirstChild).nTagStart;
    else if (!IsEmptyElement(nParent))
        nAt = Rec(nParent).nEndTagStart;
    else {
        // <p/> becomes <p>, a line break, the element and </p>.
        const int nSlash = Rec(nParent).nEndTagStart;
        CString strReplace = ">" + CString(kLineEnd) + strElement + "</" + GetTagName(nParent);
        ShiftOffsets(nSlash, 1, ReplaceTextSpan(nSlash, 1, strReplace));
        nElementPos = nSlash + 1 + static_cast<int>(strlen(kLineEnd));
        // Set after the shift, which would otherwise move them again. Putting <a/> with its line
        // end, 6 bytes, into <p/> gives nSlash 2, the element at 2 + 1 + 2 = 5 and the end tag
        // </p> at 11.
        Rec(nParent).nStartTagEnd = nSlash;
        Rec(nParent).nEndTagStart = nElementPos + strElement.GetLength();
        return TRUE;
    }
    ShiftOffsets(nAt, 0, ReplaceTextSpan(nAt, 0, strElement));
    nElementPos = nAt;
    return TRUE;
}

void CXmlDocument::LinkElement(int nParent, int nAfter, int nElement)
{
    XmlElementRecord& r = Rec(nElement);
    r.nParent = nParent;
    if (nAfter != 0) {
        // The successor is taken over before the predecessor is redirected; the other way round
        // the element would become its own next sibling.
        r.nNextSibling = Rec(nAfter).nNextSibling;
        Rec(nAfter).nNextSibling = nElement;
    } else {
        r.nNextSibling = Rec(nParent).nFirstChild;
        Rec(nParent).nFirstChild = nElement;
    }
}

int CXmlDocument::ReplaceTextSpan(int nOffset, int nLength, const CString& strText)
{
    const int nText = m_strText.GetLength();
    // Forces the span into the text; the length is cut after the offset because it depends on it.
    nOffset = nOffset < 0 ? 0 : (nOffset > nText ? nText : nOffset);
    nLength = nLength < 0 ? 0 : (nLength > nText - nOffset ? nText - nOffset : nLength);
    if (nLength > 0)
        m_strText.Delete(nOffset, nLength);
    if (!strText.IsEmpty())
        m_strText.Insert(nOffset, strText);
    // The change in length is reckoned with the length really removed, which is what ShiftOffsets
    // needs to stay in step with the text.
    return strText.GetLength() - nLength;
}

// Moves every offset behind an edit that replaced nLength bytes at nOffset.
// For a pure insertion (nLength 0) the offsets at nOffset move too, except a
// next-tag offset: the inserted text starts with the '<' it now points at.
void CXmlDocument::ShiftOffsets(int nOffset, int nLength, int nDelta)
{
    if (nDelta == 0)
        return;
    // Replacing the x in <a>x</a> by "yy" has nOffset 3, nLength 1 and nDelta 1, so nEnd is 4: the
    // end tag moves from 4 to 5 and its '>' from 7 to 8, while the start tag's '>' at 2 stays.
    const int nEnd = nOffset + nLength;
    for (int i = 1; i < m_nNextFree; ++i) {
        XmlElementRecord& r = m_aRecords[i];
        // Records of removed elements keep their -1, the mark by which IsElement knows them.
        if (r.nTagStart < 0)
            continue;
        if (r.nTagStart >= nEnd)
            r.nTagStart += nDelta;
        if (r.nStartTagEnd >= nEnd)
            r.nStartTagEnd += nDelta;
        if (r.nEndTagStart >= nEnd)
            r.nEndTagStart += nDelta;
        if (r.nEndTagEnd >= nEnd)
            r.nEndTagEnd += nDelta;
        if (nLength == 0 ? r.nNextTag > nOffset : r.nNextTag >= nEnd)
            r.nNextTag += nDelta;
    }
}

CString CXmlDocument::EscapeText(const char* pszText, int nFlag) const
{
    if (pszText == NULL)
        return CString();
    const int nText = static_cast<int>(strnlen(pszText, kMaxTextLength));
    // Starts with about a tenth more than the text needs unescaped and doubles when short. For
    // "a<<" the capacity is 10; after the first "&lt;" 5 bytes are used and 5 are left, so it
    // grows to 20.
    int nCapacity = nText + nText / 10 + 7;
    CString strOut;
    char* pOut = strOut.GetBuffer(nCapacity);
    int n = 0;
    for (int i = 0; i < nText;) {
        // The longest entities, "&quot;" and "&apos;", take 6 bytes, so with 6 free one turn of
        // the loop cannot overrun the buffer.
        if (nCapacity - n < 6) {
            nCapacity *= 2;
            pOut = strOut.GetBuffer(nCapacity);
        }
        const char c = pszText[i];
        const char* pszEntity = NULL;
        if (c == '<')
            pszEntity = "&lt;";
        else if (c == '&')
            pszEntity = "&amp;";
        else if (c == '>')
            pszEntity = "&gt;";
        else if (nFlag != 0 && c == '\'')
            pszEntity = "&apos;";
        else if (nFlag != 0 && c == '"')
            pszEntity = "&quot;";
        if (pszEntity != NULL) {
            for (; *pszEntity != '\0'; ++pszEntity)
                pOut[n++] = *pszEntity;
            ++i;
            continue;
        }
        // A multibyte character is copied whole.
        const int nChar = CharLength(pszText, i, nText);
        for (int k = 0; k < nChar; ++k)
            pOut[n++] = pszText[i++];
    }
    strOut.ReleaseBuffer(n);
    return strOut;
}

CString CXmlDocument::UnescapeText(int nFirst, int nLast) const
{
    const int nText = m_strText.GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nLast >= nText)
        nLast = nText - 1;
    // An inclusive end before the start is how an empty value or content arrives here.
    if (nLast < nFirst)
        return CString();
    const char* p = m_strText;
    CString strOut;
    // Decoding only shortens the text, so the length of the source is enough.
    char* pOut = strOut.GetBuffer(nLast - nFirst + 1);
    int n = 0;
    for (int i = nFirst; i <= nLast;) {
        if (p[i] == '&') {
            const Entity* pFound = NULL;
            for (const Entity& e : kEntities) {
                // The name must end by nLast, so an entity cut off by the end of the span is not
                // decoded with bytes from behind it.
                if (e.length <= nLast - i && memcmp(p + i + 1, e.name, e.length) == 0) {
                    pFound = &e;
                    break;
                }
            }
            if (pFound != NULL) {
                pOut[n++] = pFound->ch;
                // Goes past the whole entity, so its result is not decoded again: "&amp;lt;" gives
                // "&lt;" and not '<'.
                i += 1 + pFound->length;
            } else {
                // References outside the table, such as numeric ones, keep their '&' and come
                // through unchanged.
                pOut[n++] = p[i++];
            }
            continue;
        }
        const int nChar = CharLength(p, i, nLast + 1);
        for (int k = 0; k < nChar; ++k)
            pOut[n++] = p[i++];
    }
    strOut.ReleaseBuffer(n);
    return strOut;
}

// ---------------------------------------------------------------------------
// Parsing

BOOL CXmlDocument::Parse()
{
    // The position and the saved positions hold record numbers of the old table, which the parse
    // is about to give out anew.
    ResetPosition();
    m_mapPositions.clear();
    m_strError.Empty();
    // Read again for each parse, since the runtime's multibyte code page may have changed since
    // the last one.
    InitLeadBytes();
    // A first guess of one record for 64 bytes plus 8, so 6,400 bytes get 108; NewElementRecord
    // enlarges the table when that is too few.
    const size_t nWanted = static_cast<size_t>(m_strText.GetLength() / 64 + 8);
    if (m_aRecords.size() < nWanted)
        m_aRecords.resize(nWanted);
    m_nNextFree = 1;
    m_aRecords[0] = XmlElementRecord{};
    const int nRoot = ParseElement(0);
    // Both 0, an end tag where the root should be, and -1 count as failure. The table then shrinks
    // to record 0, so no half-parsed element can be reached.
    if (nRoot > 0) {
        Rec(0).nFirstChild = nRoot;
        return TRUE;
    }
    m_nNextFree = 1;
    Rec(0).nFirstChild = 0;
    return FALSE;
}

// Parses one element below nParent, starting at nParent's end-tag start.
// Returns its record, 0 when nParent's end tag comes first, -1 on error.
// Nesting is kept on a heap stack, not the call stack, so that no depth of
// input can overflow it.
int CXmlDocument::ParseElement(int nParent)
{
    struct Open
    {
        int nElement;
        int nLastChild;
    };
    std::vector<Open> open;
    int nTop = nParent;
    // For <a><b/></a>, a is pushed as record 1 and the search below it finds b as record 2, which
    // is complete and gets linked as a's first child. The next search starts at 6 + 1 = 7, meets
    // </a> and gives 0; a is popped, its end tag is read, and with the stack empty a is returned.
    for (;;) {
        bool bOpen = false;
        int n = ParseStartTag(nTop, bOpen);
        if (n < 0)
            return -1;
        if (n > 0 && bOpen) {
            open.push_back(Open{n, 0});
            nTop = n;
            continue;
        }
        if (n == 0) {
            if (open.empty())
                return 0;
            // The end tag belongs to the innermost open element. Once it is read, that element is
            // finished and is linked to its parent below just as an empty one is.
            n = open.back().nElement;
            open.pop_back();
            if (ParseEndTag(n) < 0)
                return -1;
        }
        if (open.empty())
            return n;
        Open& top = open.back();
        // Remembering the last child saves a walk along the siblings for each new one.
        if (top.nLastChild == 0)
            Rec(top.nElement).nFirstChild = n;
        else
            Rec(top.nLastChild).nNextSibling = n;
        top.nLastChild = n;
        // The next child is looked for after this one.
        Rec(top.nElement).nEndTagStart = Rec(n).nEndTagEnd + 1;
        nTop = top.nElement;
    }
}

// Finds the next start tag below nParent, passing over processing
// instructions, comments, CDATA sections and declarations. Returns the new
// record (bOpen when content and an end tag follow), 0 at an end tag, -1 on
// error.
int CXmlDocument::ParseStartTag(int nParent, bool& bOpen)
{
    // Taken before it is known whether a start tag follows, and given back when an end tag comes
    // first. References into the table must be fetched after this call, since it may move the
    // table.
    const int n = NewElementRecord();
    Rec(n).nParent = nParent;
    const char* p = m_strText;
    const int nText = m_strText.GetLength();
    // While an element is open, its nEndTagStart serves as the place where the scan goes on; it
    // ends up at the real end tag.
    int nPos = Rec(nParent).nEndTagStart;
    for (;;) {
        if (!FindChar(nPos, '<', nText))
            return SetParseError("Element tag not found", 0);
        Rec(nParent).nEndTagStart = nPos;
        XmlToken tok = {-1, -1, nPos + 1, FALSE};
        if (!NextToken(tok))
            return SetParseError("Abrupt end within tag", 0);
        if (tok.bString)
            return SetParseError("Tag starts with quote", 0);
        const char c = p[tok.nFirst];
        int nEnd = tok.nFirst + 1;
        if (c == '?' || c == '!') {
            const char* pszTerminator = "?>";
            // "<![" runs to "]]>", "<!-" to "-->" and any other "<!" to the next '>'.
            if (c == '!')
                pszTerminator = nEnd < nText && p[nEnd] == '[' ? "]]>" : (nEnd < nText && p[nEnd] == '-' ? "-->" : ">");
            if (!FindString(nEnd, pszTerminator, nText))
                return SetParseError("End of tag not found", 0);
            // FindString leaves nEnd at the start of the terminator. None of the terminators
            // contains a '<', so the next search goes past it.
            nPos = nEnd;
            continue;
        }
        if (c == '/') {
            DropElementRecord();
            return 0;
        }
        int nClose = tok.nNext;
        if (!FindChar(nClose, '>', nText))
            return SetParseError("End of tag not found", 0);
        XmlElementRecord& r = Rec(n);
        r.nTagStart = nPos;
        r.nStartTagEnd = nClose;
        // A '/' right before the '>' makes the element complete; otherwise ParseEndTag fills in
        // the end offsets later.
        bOpen = p[nClose - 1] != '/';
        if (bOpen) {
            r.nEndTagStart = nClose + 1;  // where the first child is looked for
        } else {
            r.nEndTagStart = nClose - 1;
            r.nEndTagEnd = nClose;
            int nNext = nClose + 1;
            // The result can be ignored: without a further '<', FindChar sets nNext to the end of
            // the text, which is the right value here.
            FindChar(nNext, '<', nText);
            r.nNextTag = nNext;
        }
        return n;
    }
}

// Reads the end tag of nElement: "</", its name, any strings, then '>'.
int CXmlDocument::ParseEndTag(int nElement)
{
    const int nText = m_strText.GetLength();
    int nLess = Rec(nElement).nEndTagStart;
    if (!FindChar(nLess, '<', nText))
        return SetParseError("End tag of %s element not found", nElement);
    Rec(nElement).nEndTagStart = nLess;
    // The name is read again from the start tag, since the records keep offsets and no names.
    XmlToken name = {-1, -1, Rec(nElement).nTagStart + 1, FALSE};
    NextToken(name);
    XmlToken tok = {-1, -1, nLess + 1, FALSE};
    int nTokens = 0;
    while (NextToken(tok)) {
        if (tok.bString)
            continue;
        ++nTokens;
        if (nTokens == 1 && !TokenIs(tok, "/"))
            return SetParseError("Expecting end tag of element %s", nElement);
        // For </a> the counted tokens are "/" and the name, and then ">" ends the loop. The names
        // are compared byte by byte, so case matters.
        if (nTokens == 2 && !SameToken(tok, name))
            return SetParseError("End tag does not correspond to %s", nElement);
        if (TokenIs(tok, ">"))
            break;
    }
    // A token that ends the text is read but not counted: "</a" cut off after
    // the name is incomplete, while "</a>" as the last bytes is accepted.
    if (nTokens < 2 || (tok.bString && tok.nLast < tok.nFirst))
        return SetParseError("End tag not completed for element %s", nElement);
    XmlElementRecord& r = Rec(nElement);
    r.nEndTagEnd = tok.nLast;
    int nNext = r.nEndTagEnd + 1;
    FindChar(nNext, '<', nText);
    r.nNextTag = nNext;
    return nElement;
}

int CXmlDocument::SetParseError(const char* pszFormat, int nElement)
{
    // The name is fetched before the record is dropped, because GetTagName accepts only numbers
    // still in use. Without an element the message is taken literally and not as a format.
    if (nElement != 0)
        m_strError.Format(pszFormat, static_cast<LPCSTR>(GetTagName(nElement)));
    else
        m_strError = pszFormat;
    DropElementRecord();
    return -1;
}

int CXmlDocument::NewElementRecord()
{
    // Grows by half plus one, from 8 to 13 for instance, which may move the table and leaves
    // earlier references to records invalid.
    if (static_cast<size_t>(m_nNextFree) >= m_aRecords.size())
        m_aRecords.resize(m_aRecords.size() + m_aRecords.size() / 2 + 1);
    // The slot may still hold values from an earlier parse or a dropped record, so it is cleared
    // before use.
    m_aRecords[m_nNextFree] = XmlElementRecord{};
    return m_nNextFree++;
}

void CXmlDocument::DropElementRecord()
{
    // Record 0 is never given back.
    if (m_nNextFree > 1)
        --m_nNextFree;
}

// ---------------------------------------------------------------------------
// Scanning

// Reads one token: a double-quoted string, a single delimiter byte, or a run
// of whole characters up to white space or a delimiter. TRUE only when a
// byte follows the token; at the end of the text first and last stay as
// they were.
BOOL CXmlDocument::NextToken(XmlToken& tok) const
{
    const char* p = m_strText;
    const int nText = m_strText.GetLength();
    int i = tok.nNext < 0 ? 0 : tok.nNext;
    while (i < nText && IsSpace(p[i]))
        ++i;
    if (i >= nText) {
        tok.nNext = nText;
        return FALSE;
    }
    if (p[i] == '"') {
        int nQuote = i + 1;
        // Without a closing quote nQuote becomes the end of the text, so the string takes all the
        // rest.
        FindChar(nQuote, '"', nText);
        // The offsets leave out the quotes, so an empty string has nLast one below nFirst.
        tok.nFirst = i + 1;
        tok.nLast = nQuote - 1;
        tok.bString = TRUE;
        tok.nNext = nQuote < nText ? nQuote + 1 : nText;
        return tok.nNext < nText;
    }
    tok.bString = FALSE;
    tok.nFirst = i;
    if (IsDelimiter(p[i])) {
        tok.nLast = i;
        tok.nNext = i + 1;
        return tok.nNext < nText;
    }
    int j = i;
    // Goes by whole characters, because the trail byte of a double-byte character can equal a
    // delimiter such as '\\' and must not end the token.
    while (j < nText && ClassOf(p[j]) == kOrdinary)
        j += CharLength(p, j, nText);
    tok.nLast = j - 1;
    tok.nNext = j;
    return j < nText;
}

BOOL CXmlDocument::FindChar(int& nPos, char ch, int nLimit) const
{
    const char* p = m_strText;
    if (nPos < 0)
        nPos = 0;
    if (nPos >= nLimit) {
        nPos = nLimit;
        return FALSE;
    }
    // Without lead bytes in the code page each byte is a character, and memchr can do the search.
    if (!m_bMultiByte) {
        const void* pFound = memchr(p + nPos, ch, nLimit - nPos);
        if (pFound == NULL) {
            nPos = nLimit;
            return FALSE;
        }
        nPos = static_cast<int>(static_cast<const char*>(pFound) - p);
        return TRUE;
    }
    while (nPos < nLimit) {
        if (p[nPos] == ch)
            return TRUE;
        nPos += CharLength(p, nPos, nLimit);
    }
    // Leaving nPos at the limit after a failure is relied on by callers that take it as the end of
    // the text.
    nPos = nLimit;
    return FALSE;
}

// Finds psz at or after nPos, wholly before nLimit.
BOOL CXmlDocument::FindString(int& nPos, const char* psz, int nLimit) const
{
    const char* p = m_strText;
    const int n = static_cast<int>(strlen(psz));
    while (FindChar(nPos, psz[0], nLimit)) {
        // Later starts would have even less room, so the search can end here.
        if (n > nLimit - nPos)
            break;
        if (memcmp(p + nPos, psz, n) == 0)
            return TRUE;
        // After a mismatch it moves on by one character only: in "--->" the search for "-->" fails
        // at 0 and succeeds at 1.
        nPos += CharLength(p, nPos, nLimit);
    }
    nPos = nLimit;
    return FALSE;
}

// strstr by whole characters, for texts handed in by the caller.
const char* CXmlDocument::FindInString(const char* psz, const char* pszWhat) const
{
    const size_t nWhat = strlen(pszWhat);
    for (int i = 0; psz[i] != '\0';) {
        if (strncmp(psz + i, pszWhat, nWhat) == 0)
            return psz + i;
        // The length of the text is not known here, so the limit just admits a trail byte;
        // CharLength's own test for NUL keeps the step from passing the terminator.
        i += CharLength(psz, i, i + 2);
    }
    return NULL;
}

BOOL CXmlDocument::TokenIs(const XmlToken& tok, const char* psz) const
{
    const int n = static_cast<int>(strlen(psz));
    // The lengths must agree, so "item" does not match "items", and a quoted string never matches.
    return !tok.bString && tok.nFirst >= 0 && tok.nLast - tok.nFirst + 1 == n &&
           memcmp(static_cast<const char*>(m_strText) + tok.nFirst, psz, n) == 0;
}

BOOL CXmlDocument::SameToken(const XmlToken& a, const XmlToken& b) const
{
    const int n = a.nLast - a.nFirst + 1;
    const char* p = m_strText;
    return a.nFirst >= 0 && b.nFirst >= 0 && n == b.nLast - b.nFirst + 1 &&
           memcmp(p + a.nFirst, p + b.nFirst, n) == 0;
}

// Positions tok on the element's tag name, ready for FindAttributeToken.
BOOL CXmlDocument::BeginAttributeScan(int nElement, XmlToken& tok) const
{
    if (!IsElement(nElement))
        return FALSE;
    tok = XmlToken{-1, -1, Rec(nElement).nTagStart + 1, FALSE};
    // The tag name itself is consumed here, so that FindAttributeToken does not take it for an
    // attribute.
    return NextToken(tok);
}

// Reads the start tag's tokens after tok. With a name: the attribute of that
// name, whose value is the string token two tokens after it (so only
// double-quoted values are found). Without: the next attribute name. A '>'
// or '/' token ends the search.
BOOL CXmlDocument::FindAttributeToken(XmlToken& tok, const char* pszName, XmlToken* pValue) const
{
    const char* p = m_strText;
    const bool bAny = pszName == NULL || *pszName == '\0';
    while (NextToken(tok)) {
        // Values are passed over, so the text of one cannot be taken for an attribute name.
        if (tok.bString)
            continue;
        const char c = p[tok.nFirst];
        if (c == '>' || c == '/')
            return FALSE;
        if (c == '=')
            continue;
        if (bAny)
            return TRUE;
        if (TokenIs(tok, pszName)) {
            // Works on a copy, so tok stays on the name. In id="5" the first step reads '=' and
            // the second the string.
            XmlToken value = tok;
            if (!NextToken(value) || !NextToken(value) || !value.bString)
                return FALSE;
            if (pValue != NULL)
                *pValue = value;
            return TRUE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Helpers

BOOL CXmlDocument::IsElement(int nElement) const
{
    // Fails for 0, for numbers beyond the table and for removed elements, whose nTagStart is -1.
    return nElement >= 1 && nElement < m_nNextFree && m_aRecords[nElement].nTagStart >= 0;
}

BOOL CXmlDocument::IsEmptyElement(int nElement) const
{
    // In <a/> the '/' is at 2 and the '>' at 3, so the test holds; in <a></a> the start tag ends
    // at 2 and the end tag begins at 3.
    return Rec(nElement).nStartTagEnd == Rec(nElement).nEndTagStart + 1;
}

BOOL CXmlDocument::MatchName(int nElement, const char* pszName) const
{
    // No name means any name, which is how the position methods step to the next element whatever
    // it is called.
    if (pszName == NULL || *pszName == '\0')
        return TRUE;
    XmlToken tok = {-1, -1, Rec(nElement).nTagStart + 1, FALSE};
    NextToken(tok);
    return TokenIs(tok, pszName);
}

// Names are written as they are, so one must read back as a single token.
BOOL CXmlDocument::IsValidName(const char* pszName) const
{
    if (pszName == NULL || *pszName == '\0')
        return FALSE;
    for (int i = 0; pszName[i] != '\0';) {
        const char c = pszName[i];
        // The quote is tested separately because it has the ordinary class.
        if (IsSpace(c) || IsDelimiter(c) || c == '"')
            return FALSE;
        i += CharLength(pszName, i, i + 2);
    }
    return TRUE;
}

int CXmlDocument::LastChild(int nElement) const
{
    int n = Rec(nElement).nFirstChild;
    while (n != 0 && Rec(n).nNextSibling != 0)
        n = Rec(n).nNextSibling;
    return n;
}

int CXmlDocument::PreviousSibling(int nElement) const
{
    int n = Rec(Rec(nElement).nParent).nFirstChild;
    // The first child has none before it, and 0 is also what InsertAt and LinkElement take as the
    // first place.
    if (n == nElement)
        return 0;
    while (n != 0 && Rec(n).nNextSibling != nElement)
        n = Rec(n).nNextSibling;
    return n;
}

// 2 for a lead byte with its trail byte before nLimit, else 1.
int CXmlDocument::CharLength(const char* p, int nPos, int nLimit) const
{
    // A lead byte at the limit or before a NUL counts as one byte, so a cut-off character cannot
    // carry a scan beyond its end.
    return m_bMultiByte && m_abLead[static_cast<unsigned char>(p[nPos])] && nPos + 1 < nLimit &&
                   p[nPos + 1] != '\0'
               ? 2
               : 1;
}

void CXmlDocument::InitLeadBytes()
{
    m_bMultiByte = false;
    for (int i = 0; i < 256; ++i) {
        m_abLead[i] = _ismbblead(i) != 0;
        // One lead byte in the code page is enough to switch FindChar to its slower way by
        // characters.
        m_bMultiByte = m_bMultiByte || m_abLead[i];
    }
}
