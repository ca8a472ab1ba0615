/*
 * Builds the wire text of a tree of MIME parts. Each part produces its header, its body and a
 * closing line separately, and does not descend into its children, so the caller walks the tree. A
 * header opens with the boundary of the parent, while the closing line uses the part's own
 * boundary, which is the one its children open with. Parents own their children and children point
 * back to the parent, so copying a part has to rebuild these links.
 */
#include "CMailBodyPart.h"

#include <rpc.h>
#include <algorithm>
#include <string.h>

#include "QuotedPrintable.h"

namespace {

const int kBase64LineLength = 76;

CString NewBoundary()
{
    UUID uuid;
    UuidCreate(&uuid);
    RPC_CSTR text = NULL;
    CString boundary;
    if (UuidToStringA(&uuid, &text) == RPC_S_OK) {
        // The RPC runtime owns the text, so it is copied before it is released.
        boundary = reinterpret_cast<LPCSTR>(text);
        RpcStringFreeA(&text);
    }
    return boundary;
}

// The copy includes the terminating zero, but the length leaves it out. It is allocated with new[]
// to match the delete[] in the Free* functions.
BOOL Hand(const CString& s, char** text, int* length)
{
    *length = s.GetLength();
    *text = new char[*length + 1];
    memcpy(*text, (LPCSTR)s, *length + 1);
    return TRUE;
}

}  // namespace

CString ToMailCharset(const CString& ansi, const CString& charset)
{
    if (charset.CompareNoCase("utf-8") != 0 || ansi.IsEmpty())
        return ansi;
    // Each conversion runs twice, first to learn the size and then to fill the buffer. The
    // explicit input length keeps a terminating zero out of the counts.
    int wide = MultiByteToWideChar(CP_ACP, 0, ansi, ansi.GetLength(), NULL, 0);
    std::wstring w(wide, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, ansi.GetLength(), &w[0], wide);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, NULL, 0, NULL, NULL);
    CString utf8;
    LPSTR p = utf8.GetBufferSetLength(bytes);
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, p, bytes, NULL, NULL);
    utf8.ReleaseBuffer(bytes);
    return utf8;
}

// The first character counts as a line start, and after it only a line feed opens a new line:
// ".\r\n.a" becomes "..\r\n..a".
CString DoublePeriods(const CString& text)
{
    CString out;
    bool lineStart = true;
    for (int i = 0; i < text.GetLength(); ++i) {
        char ch = text[i];
        if (lineStart && ch == '.')
            out += '.';
        out += ch;
        lineStart = ch == '\n';
    }
    return out;
}

CMailBodyPart::CMailBodyPart() : m_sBoundary(NewBoundary()) {}

CMailBodyPart::CMailBodyPart(const CMailBodyPart& other)
{
    CopyFrom(other);
}

CMailBodyPart& CMailBodyPart::operator=(const CMailBodyPart& other)
{
    // CopyFrom clears the children before it reads those of the other part, so self-assignment
    // would lose them.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CMailBodyPart::~CMailBodyPart() = default;

// The coder is left out: it holds only working buffers and cannot be copied.
void CMailBodyPart::CopyFrom(const CMailBodyPart& other)
{
    m_sFilename = other.m_sFilename;
    m_sTitle = other.m_sTitle;
    m_sContentType = other.m_sContentType;
    m_sCharset = other.m_sCharset;
    m_sContentBase = other.m_sContentBase;
    m_sContentID = other.m_sContentID;
    m_sContentLocation = other.m_sContentLocation;
    m_sText = other.m_sText;
    m_pParent = other.m_pParent;
    m_sBoundary = other.m_sBoundary;
    m_bQuotedPrintable = other.m_bQuotedPrintable;
    m_children.clear();
    for (const auto& child : other.m_children) {
        // The copy constructor comes back here for each child, so the whole subtree is duplicated
        // and each copied child is then linked to its new owner.
        m_children.push_back(std::make_unique<CMailBodyPart>(*child));
        m_children.back()->m_pParent = this;
    }
}

void CMailBodyPart::SetText(const CString& text)
{
    CString s = text;
    // The order matters: pairs shrink to one line feed before lone carriage returns are turned, or
    // a pair would end up as two line ends. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    s.Replace("\r\n", "\n");
    s.Replace('\r', '\n');
    s.Replace("\n", "\r\n");
    m_sText = s;
    m_sContentType = "text/plain";
}

// Only the existence of the file is tested here. It is read in BuildBodyText, so it must still be
// there by then.
BOOL CMailBodyPart::AttachFile(const CString& path)
{
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    m_sFilename = path;
    // ReverseFind gives -1 when there is no separator, and Mid(0) then takes the whole path as
    // title.
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    m_sTitle = path.Mid(slash + 1);
    m_sContentType = "application/octet-stream";
    return TRUE;
}

void CMailBodyPart::SetContentID(const CString& id)
{
    m_sContentLocation.Empty();
    m_sContentID = id;
}

void CMailBodyPart::SetContentLocation(const CString& location)
{
    m_sContentID.Empty();
    m_sContentLocation = location;
}

// The tree gets its own copy, so later changes to the argument do not reach it. Children sit
// behind pointers and keep their address when the vector grows.
int CMailBodyPart::AddChild(const CMailBodyPart& part)
{
    m_children.push_back(std::make_unique<CMailBodyPart>(part));
    m_children.back()->m_pParent = this;
    return GetChildCount() - 1;
}

// Destroys the child with its subtree and moves later children down by one index.
void CMailBodyPart::RemoveChild(int index)
{
    if (index >= 0 && index < GetChildCount())
        m_children.erase(m_children.begin() + index);
}

CMailBodyPart* CMailBodyPart::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? m_children[index].get() : NULL;
}

CMailBodyPart* CMailBodyPart::FindChildByType(const CString& type) const
{
    for (const auto& child : m_children)
        if (child->m_sContentType == type)
            return child.get();
    return NULL;
}

BOOL CMailBodyPart::BuildHeaderText(char** text, int* length) const
{
    CString parentBoundary = m_pParent ? m_pParent->m_sBoundary : CString();
    const bool children = !m_children.empty();
    CString s;
    if (!m_sFilename.IsEmpty()) {
        if (children)
            s.Format("\r\n\r\n--%s\r\nContent-Type: %s; charset=%s; name=%s; Boundary=\"%s\"\r\n"
                     "Content-Transfer-Encoding: base64\r\n"
                     "Content-Disposition: attachment; filename=\"%s\"\r\n",
                     (LPCSTR)parentBoundary, (LPCSTR)m_sContentType, (LPCSTR)m_sCharset,
                     (LPCSTR)m_sTitle, (LPCSTR)m_sBoundary, (LPCSTR)m_sTitle);
        else
            s.Format("\r\n\r\n--%s\r\nContent-Type: %s; charset=%s; name=%s\r\n"
                     "Content-Transfer-Encoding: base64\r\n"
                     "Content-Disposition: attachment; filename=\"%s\"\r\n",
                     (LPCSTR)parentBoundary, (LPCSTR)m_sContentType, (LPCSTR)m_sCharset,
                     (LPCSTR)m_sTitle, (LPCSTR)m_sTitle);
    } else if (children) {
        s.Format("\r\n--%s\r\nContent-Type: %s; charset=%s; Boundary=\"%s\"\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n",
                 (LPCSTR)parentBoundary, (LPCSTR)m_sContentType, (LPCSTR)m_sCharset,
                 (LPCSTR)m_sBoundary);
    } else {
        s.Format("\r\n--%s\r\nContent-Type: %s; charset=%s\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n",
                 (LPCSTR)parentBoundary, (LPCSTR)m_sContentType, (LPCSTR)m_sCharset);
    }
    if (!m_sContentBase.IsEmpty())
        s += "Content-Base: " + m_sContentBase + "\r\n";
    if (!m_sContentID.IsEmpty())
        s += "Content-ID: " + m_sContentID + "\r\n";
    if (!m_sContentLocation.IsEmpty())
        s += "Content-Location: " + m_sContentLocation + "\r\n";
    // The empty line that separates the header from the body.
    s += "\r\n";
    return Hand(s, text, length);
}

BOOL CMailBodyPart::ReadAttachment(CString& base64Lines)
{
    HANDLE file = CreateFileA(m_sFilename, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER size;
    // Below 1 GB the coded text with its line ends stays under 2^31, as the int lengths require,
    // and the coder's buffer of twice the size still fits a UINT.
    BOOL ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x40000000;
    std::vector<BYTE> data;
    if (ok) {
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD done = 0;
        while (ok && done < data.size()) {
            DWORD got = 0;
            // A read of zero bytes means the file became shorter than measured and counts as a
            // failure.
            ok = ReadFile(file, data.data() + done, static_cast<DWORD>(data.size() - done), &got, NULL) &&
                 got != 0;
            done += got;
        }
    }
    // Saved because CloseHandle may change it.
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok) {
        SetLastError(error);
        return FALSE;
    }
    if (data.empty())
        return TRUE;
    m_Coder.Encode(data.data(), static_cast<UINT>(data.size()));
    LPCSTR coded = m_Coder.GetText();
    const int total = static_cast<int>(m_Coder.GetTextSize());
    // Rounds up: 100 bytes give 136 characters, so two lines of 76 and 60, and 140 characters with
    // the line ends.
    const int lines = (total + kBase64LineLength - 1) / kBase64LineLength;
    LPSTR out = base64Lines.GetBufferSetLength(total + 2 * lines);
    for (int from = 0; from < total; from += kBase64LineLength) {
        int n = std::min(kBase64LineLength, total - from);
        memcpy(out, coded + from, n);
        out += n;
        *out++ = '\r';
        *out++ = '\n';
    }
    base64Lines.ReleaseBuffer(total + 2 * lines);
    return TRUE;
}

// Lines of an attachment need no period doubling, as the Base64 alphabet has no period. After a
// failure the text stays NULL.
BOOL CMailBodyPart::BuildBodyText(char** text, int* length)
{
    *text = NULL;
    *length = 0;
    if (!m_sFilename.IsEmpty()) {
        CString lines;
        if (!ReadAttachment(lines))
            return FALSE;
        return Hand(lines, text, length);
    }
    // The charset comes first, because quoted-printable encodes the bytes that are sent. Periods
    // are doubled last, on the lines as they finally stand.
    CString body = ToMailCharset(m_sText, m_sCharset);
    if (m_bQuotedPrintable)
        body = EncodeQuotedPrintable(body);
    return Hand(DoublePeriods(body), text, length);
}

BOOL CMailBodyPart::BuildClosingText(char** text, int* length) const
{
    CString s;
    s.Format("\r\n--%s--", (LPCSTR)m_sBoundary);
    return Hand(s, text, length);
}
