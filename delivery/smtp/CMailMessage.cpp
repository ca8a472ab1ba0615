/*
 * Holds one mail, builds its header and writes the whole mail to a file. A message begins as a
 * single text in the root part; the first attachment or part turns it into MIME, where the root
 * keeps a preamble and the text moves into a child. That switch removes the children there are, so
 * it has to come before a part is added, and AddPart sees to that. GetHeader builds the header
 * afresh from the current fields, without the blank line that ends it; SaveToFile adds that line
 * and then walks the part tree.
 */
#include "CMailMessage.h"

#include "MailLog.h"
#include "QuotedPrintable.h"

namespace {

const char kPreamble[] = "This is a multi-part message in MIME format";

// Fixed English names: the process's time locale is shared with other threads.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void SystemClock(CMailMessage::Clock* clock)
{
    GetLocalTime(&clock->local);
    // The id is kept beside the zone, since it tells which of the two extra biases holds now.
    clock->zoneId = GetTimeZoneInformation(&clock->zone);
}

// A header value may never end its line early.
CString OneLine(CString text)
{
    text.Replace('\r', ' ');
    text.Replace('\n', ' ');
    return text;
}

bool HasHighBytes(const CString& s)
{
    // Without the cast a signed char above 0x7F would be negative and never be found.
    for (int i = 0; i < s.GetLength(); ++i)
        if (static_cast<BYTE>(s[i]) > 0x7F)
            return true;
    return false;
}

bool NeedsQuotes(const CString& name)
{
    // A display name holding one of these characters may not stand bare and has to go in quotes.
    return name.FindOneOf("()<>[]:;@\\,.\"") >= 0;
}

void LogSkipped(const CString& address)
{
    CString line;
    // A refused address may hold line breaks, so it is flattened before it goes into the log.
    line.Format("Mail recipient \"%s\" skipped: not a usable address", (LPCSTR)OneLine(address));
    MailLog(MAIL_LOG_WARNING, line);
}

}  // namespace

CMailMessage::ClockSource CMailMessage::s_pfnClock = SystemClock;

CString CMailMessage::FormatDate(const Clock& clock)
{
    const SYSTEMTIME& t = clock.local;
    // Windows gives the minutes to add to local time to reach UTC, so the sum is negated to get
    // the offset east. Bias -60 with DaylightBias -60 in summer prints +0200; Bias 300 with
    // StandardBias 0 prints -0500.
    LONG bias = clock.zone.Bias +
                (clock.zoneId == TIME_ZONE_ID_DAYLIGHT ? clock.zone.DaylightBias
                                                       : clock.zone.StandardBias);
    LONG east = -bias;
    LONG magnitude = east < 0 ? -east : east;
    CString date;
    // The sign is printed apart, so hours and minutes come from the magnitude: 330 gives 05 and
    // 30. Month 1 maps to index 0 and month 12 to 11, and the remainders keep both table indexes
    // in range.
    date.Format("%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[t.wDayOfWeek % 7], t.wDay,
                kMonths[(t.wMonth + 11) % 12], t.wYear, t.wHour, t.wMinute, t.wSecond,
                east < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return date;
}

CMailMessage::CMailMessage() = default;
CMailMessage::~CMailMessage() = default;

const std::vector<CMailAddress>* CMailMessage::List(int kind) const
{
    // Doubles as the range check for kind: NULL means there is no such list to index.
    return kind >= TO && kind <= BCC ? &m_Recipients[kind] : NULL;
}

// Gives the index within its own list, or -1 for an unknown kind or a refused address. An address
// added twice is kept twice.
int CMailMessage::AddRecipient(const CMailAddress& recipient, int kind)
{
    if (List(kind) == NULL)
        return -1;
    if (!IsAcceptableMailAddress(recipient.m_sEmailAddress)) {
        LogSkipped(recipient.m_sEmailAddress);
        return -1;
    }
    m_Recipients[kind].push_back(recipient);
    return static_cast<int>(m_Recipients[kind].size()) - 1;
}

void CMailMessage::RemoveRecipient(int index, int kind)
{
    if (List(kind) != NULL && index >= 0 && index < GetRecipientCount(kind))
        m_Recipients[kind].erase(m_Recipients[kind].begin() + index);
}

CMailAddress CMailMessage::GetRecipient(int index, int kind) const
{
    if (List(kind) == NULL || index < 0 || index >= GetRecipientCount(kind))
        return CMailAddress();
    return m_Recipients[kind][index];
}

int CMailMessage::GetRecipientCount(int kind) const
{
    const std::vector<CMailAddress>* list = List(kind);
    return list ? static_cast<int>(list->size()) : 0;
}

BOOL CMailMessage::AddRecipients(const CString& list, int kind)
{
    std::unique_ptr<CMailAddressArray> parsed(ParseAddressList(list));
    for (const CMailAddress& address : *parsed)
        AddRecipient(address, kind);
    // TRUE even when addresses were skipped; GetRecipientCount tells how many went in.
    return TRUE;
}

BOOL CMailMessage::AddAttachment(const CString& path)
{
    CString trimmed = path;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return FALSE;
    CMailBodyPart part;
    // The file goes into a local part first, so a failure leaves the message as it was, its MIME
    // mode included.
    if (!part.AttachFile(trimmed))
        return FALSE;
    AddPart(part);
    return TRUE;
}

int CMailMessage::AddAttachments(const CString& list)
{
    int attached = 0;
    int start = 0;
    // Commas and semicolons split wherever they stand, so a path holding one cannot be given here.
    // "a.txt;b.txt" is cut at 0 to 5 and 6 to 11; then start is 12 and the loop ends.
    while (start <= list.GetLength()) {
        int end = start;
        while (end < list.GetLength() && list[end] != ',' && list[end] != ';')
            ++end;
        CString name = list.Mid(start, end - start);
        name.Trim();
        if (!name.IsEmpty() && AddAttachment(name))
            ++attached;
        start = end + 1;
    }
    return attached;
}

int CMailMessage::AddPart(const CMailBodyPart& part)
{
    SetMime(TRUE);
    return m_RootPart.AddChild(part);
}

void CMailMessage::SetMime(BOOL mime)
{
    // Compared as truth values, since a BOOL may hold any non-zero number. Without this exit each
    // AddPart would remove the parts added before it.
    if (!mime == !m_bMime)
        return;
    // Set before SetText is called below, which would otherwise overwrite the preamble instead of
    // making a text child.
    m_bMime = mime;
    while (m_RootPart.GetChildCount() > 0)
        m_RootPart.RemoveChild(0);
    if (mime) {
        CString text = m_RootPart.GetText();
        m_RootPart.SetText(kPreamble);
        m_RootPart.SetContentType("multipart/mixed");
        if (!text.IsEmpty())
            SetText(text);
    }
}

void CMailMessage::SetText(const CString& text)
{
    if (!m_bMime) {
        m_RootPart.SetText(text);
        return;
    }
    // An existing text child is refilled, so a repeated call does not add a second one.
    if (CMailBodyPart* part = m_RootPart.FindChildByType("text/plain")) {
        part->SetText(text);
        return;
    }
    m_RootPart.SetText(kPreamble);
    m_RootPart.SetContentType("multipart/mixed");
    CMailBodyPart part;
    part.SetCharset(m_RootPart.GetCharset());
    part.SetText(text);
    m_RootPart.AddChild(part);
}

void CMailMessage::SetHtmlText(const CString& html, const CString& baseUrl)
{
    if (CMailBodyPart* part = m_RootPart.FindChildByType("text/html")) {
        part->SetText(html);
        part->SetContentType("text/html");
        return;
    }
    m_RootPart.SetText(kPreamble);
    m_RootPart.SetContentType("multipart/related");
    CMailBodyPart part;
    part.SetCharset(m_RootPart.GetCharset());
    part.SetText(html);
    part.SetContentType("text/html");
    part.SetContentBase(baseUrl);
    m_RootPart.AddChild(part);
}

CString CMailMessage::GetHtmlText() const
{
    CMailBodyPart* first = m_RootPart.GetChild(0);
    return first != NULL && first->GetContentType() == "text/html" ? first->GetText() : CString();
}

CString CMailMessage::EncodeHeaderValue(const CString& value) const
{
    // The word names the charset, so its bytes must already be in it: "für Sie" in iso-8859-1
    // becomes =?iso-8859-1?q?f=FCr_Sie?=.
    CString converted = ToMailCharset(value, GetCharset());
    if (!HasHighBytes(converted))
        return converted;
    CString word = "=?" + GetCharset() + "?q?";
    for (int i = 0; i < converted.GetLength(); ++i) {
        BYTE ch = static_cast<BYTE>(converted[i]);
        // An encoded word may not hold a space, so an underscore stands for it, and a real
        // underscore has to be escaped below.
        if (ch == ' ') {
            word += '_';
        } else if (ch > 0x7F || ch == '=' || ch == '?' || ch == '_') {
            word += '=';
            word += HexDigitChar(ch >> 4);
            word += HexDigitChar(ch);
        } else {
            word += static_cast<char>(ch);
        }
    }
    return word + "?=";
}

// Only the display name is encoded: an encoded word may not hold the address.
CString CMailMessage::EncodedAddress(const CMailAddress& address) const
{
    CString name = OneLine(address.m_sFriendlyName);
    name.Trim();
    if (name.IsEmpty())
        return address.m_sEmailAddress;
    CString encoded = EncodeHeaderValue(name);
    // Quotes are for names that stayed plain; inside quotes an encoded word would not be decoded.
    if (encoded == ToMailCharset(name, GetCharset()) && NeedsQuotes(name)) {
        // Backslashes go first, or the ones put before the quotes would be doubled too.
        name.Replace("\\", "\\\\");
        name.Replace("\"", "\\\"");
        encoded = "\"" + name + "\"";
    }
    return encoded + " <" + address.m_sEmailAddress + ">";
}

// Does not check kind, so the caller must pass TO, CC or BCC. An empty list gives an empty string,
// by which GetHeader leaves out the Cc line.
CString CMailMessage::JoinAddresses(int kind) const
{
    CString joined;
    for (const CMailAddress& a : m_Recipients[kind]) {
        if (!joined.IsEmpty())
            joined += ",";
        joined += EncodedAddress(a);
    }
    return joined;
}

// No line names the BCC recipients; they reach the server only in RCPT commands. Subject and
// X-Mailer are flattened before encoding, so neither can begin a header line of its own.
CString CMailMessage::GetHeader()
{
    Clock clock = {};
    s_pfnClock(&clock);
    CString header, line;
    line.Format("From: %s\r\nTo: %s\r\n", (LPCSTR)EncodedAddress(m_From), (LPCSTR)JoinAddresses(TO));
    header += line;
    CString cc = JoinAddresses(CC);
    if (!cc.IsEmpty()) {
        line.Format("Cc: %s\r\n", (LPCSTR)cc);
        header += line;
    }
    line.Format("Subject: %s\r\nDate: %s\r\nX-Mailer: %s\r\n",
                (LPCSTR)EncodeHeaderValue(OneLine(m_sSubject)), (LPCSTR)FormatDate(clock),
                (LPCSTR)EncodeHeaderValue(OneLine(m_sXMailer)));
    header += line;
    if (m_bMime) {
        header += "Content-Transfer-Encoding: quoted-printable\r\n";
        if (m_RootPart.GetChildCount() == 0)
            line.Format("MIME-Version: 1.0\r\nContent-Type: %s\r\n",
                        (LPCSTR)m_RootPart.GetContentType());
        else
            line.Format("MIME-Version: 1.0\r\nContent-Type: %s; boundary=\"%s\"\r\n",
                        (LPCSTR)m_RootPart.GetContentType(), (LPCSTR)m_RootPart.GetBoundary());
    } else {
        line.Format("Content-Type: %s;\r\n\tcharset=%s\r\n", (LPCSTR)m_RootPart.GetContentType(),
                    (LPCSTR)m_RootPart.GetCharset());
    }
    header += line;
    if (!m_ReplyTo.m_sEmailAddress.IsEmpty()) {
        CMailAddress replyTo(OneLine(m_ReplyTo.m_sFriendlyName), m_ReplyTo.m_sEmailAddress);
        line.Format("Reply-To: %s\r\n", (LPCSTR)replyTo.GetDisplayText());
        header += line;
    }
    // The line end is put on here, so a line must be added without one; a second line end would
    // close the header early.
    for (INT_PTR i = 0; i < m_HeaderLines.GetSize(); ++i)
        header += m_HeaderLines[i] + "\r\n";
    return header;
}

namespace {

struct FileWriter
{
    HANDLE file;
    BOOL Write(const char* data, int length)
    {
        DWORD written = 0;
        // An empty text succeeds without touching the file; fewer bytes written than asked for is
        // a failure.
        return length == 0 ||
               (WriteFile(file, data, static_cast<DWORD>(length), &written, NULL) &&
                written == static_cast<DWORD>(length));
    }
    BOOL Write(const CString& s) { return Write(s, s.GetLength()); }
};

// Writes the part, its children depth first, then the closing text, which only a part with
// children has. Each block is freed before its write result is looked at, so a failed write does
// not leak it. SaveToFile skips the root's header because GetHeader has supplied it.
BOOL WritePart(FileWriter& out, CMailBodyPart* part, BOOL skipHeader)
{
    char* text = NULL;
    int length = 0;
    if (!skipHeader) {
        if (!part->BuildHeaderText(&text, &length))
            return FALSE;
        BOOL ok = out.Write(text, length);
        CMailBodyPart::FreeHeaderText(text);
        if (!ok)
            return FALSE;
    }
    if (!part->BuildBodyText(&text, &length))
        return FALSE;
    BOOL ok = out.Write(text, length);
    CMailBodyPart::FreeBodyText(text);
    if (!ok)
        return FALSE;
    for (int i = 0; i < part->GetChildCount(); ++i)
        if (!WritePart(out, part->GetChild(i), FALSE))
            return FALSE;
    if (part->GetChildCount() > 0) {
        if (!part->BuildClosingText(&text, &length))
            return FALSE;
        ok = out.Write(text, length);
        CMailBodyPart::FreeClosingText(text);
        return ok;
    }
    return TRUE;
}

}  // namespace

BOOL CMailMessage::SaveToFile(const CString& path)
{
    // An existing file is emptied here, and a failure later on leaves a partial file behind.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    FileWriter out{file};
    BOOL ok = out.Write(GetHeader()) && out.Write("\r\n", 2);
    if (ok) {
        if (m_RootPart.GetChildCount() > 0 || m_bMime)
            ok = WritePart(out, &m_RootPart, TRUE);
        else
            ok = out.Write(DoublePeriods(ToMailCharset(m_RootPart.GetText(), GetCharset())));
    }
    // Taken before CloseHandle, which could replace the reason of a failed write.
    DWORD error = GetLastError();
    if (!CloseHandle(file))
        ok = FALSE;
    if (!ok)
        SetLastError(error);
    return ok;
}

// Searches an upper-case copy so that the case of the tags does not matter, and applies the
// positions to the original. "<body id=x>Hi <b>you</b></body>" is cut to "Hi <b>you</b>" and ends
// as "Hi you". Without a body tag the text is taken from its start; a body tag that is never
// closed gives an empty result. Entities stay as written.
CString StripHtmlToText(const CString& html)
{
    CString upper = html;
    upper.MakeUpper();
    int begin = 0;
    int body = upper.Find("<BODY");
    if (body >= 0) {
        int close = upper.Find('>', body);
        begin = close >= 0 ? close + 1 : html.GetLength();
    }
    int end = upper.Find("</BODY", begin);
    CString text = html.Mid(begin, (end >= 0 ? end : html.GetLength()) - begin);
    for (;;) {
        int open = text.Find('<');
        if (open < 0)
            break;
        int close = text.Find('>', open);
        // A '<' with no '>' after it stays in the text; without this exit the loop would find it
        // forever.
        if (close < 0)
            break;
        text.Delete(open, close - open + 1);
    }
    text.Trim();
    return text;
}
