/*
 * Builds mail messages in memory or in a test folder and checks the text that comes out, with no
 * server involved. Parsed addresses go into a CMailMessage, whose header and body parts are read
 * back as strings through HeaderLine and Built. Dates depend on a clock function held in a static
 * member, which ClockOverride replaces for the length of a scope. The last test can also hand its
 * message to an outside reader.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CMailMessage.h"
#include "TestSupport.h"

namespace {

// Calls the given build method, which returns a buffer and its length. The copy goes by length,
// and the buffer must go back through FreeBodyText. "<failed>" keeps a failed build apart from an
// empty body.
std::string Built(CMailBodyPart& part, BOOL (CMailBodyPart::*build)(char**, int*))
{
    char* text = NULL;
    int length = 0;
    if (!(part.*build)(&text, &length))
        return "<failed>";
    std::string s(text, length);
    CMailBodyPart::FreeBodyText(text);
    return s;
}

// A fixed clock: Saturday 4 July 2026, 12:34:56 local time.
CMailMessage::Clock g_clock;
void FixedClock(CMailMessage::Clock* clock) { *clock = g_clock; }

// Replaces the message clock for one scope. m_old gets its value from its member initializer,
// which runs before the constructor body installs FixedClock, so the destructor can put the former
// source back.
struct ClockOverride
{
    explicit ClockOverride(LONG bias, LONG daylightBias = 0, DWORD zoneId = TIME_ZONE_ID_UNKNOWN)
    {
        g_clock = {};
        // SYSTEMTIME order: year, month, weekday, day, then the time. The 6 is Saturday (Sunday is
        // 0) and the 4 is the day of the month.
        g_clock.local = {2026, 7, 6, 4, 12, 34, 56, 0};
        g_clock.zone.Bias = bias;
        g_clock.zone.DaylightBias = daylightBias;
        g_clock.zoneId = zoneId;
        CMailMessage::s_pfnClock = FixedClock;
    }
    ~ClockOverride() { CMailMessage::s_pfnClock = m_old; }
    CMailMessage::ClockSource m_old = CMailMessage::s_pfnClock;
};

// Finds a header by its name at the start of a line and returns that line without its CRLF, or ""
// if there is none. The very first line has no CRLF before it, so it is compared separately.
// Folded continuation lines are not joined.
std::string HeaderLine(const std::string& header, const std::string& name)
{
    size_t at = header.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return header.compare(0, name.size() + 2, name + ": ") == 0 ? header.substr(0, header.find("\r\n")) : "";
    at += 2;
    return header.substr(at, header.find("\r\n", at) - at);
}

TEST(MailAddressList, Cases)
{
    // Commas and semicolons both separate, blank entries and "<>" add nothing, and spaces around
    // an address are trimmed. A misplaced bracket also discards the good address before it.
    const struct { const char* list; std::vector<std::pair<const char*, const char*>> want; } kCases[] = {
        {"a@x.org; Bob Smith <b@x.org>,  ", {{"", "a@x.org"}, {"Bob Smith", "b@x.org"}}},
        {" c@x.org ,, ;d@x.org", {{"", "c@x.org"}, {"", "d@x.org"}}},
        {"<> , Name <  e@x.org  >", {{"Name", "e@x.org"}}},
        {"a@x.org; Bob> <b@x.org", {}},   // ">" before "<" empties the whole list
        {"a@x.org; Bob <b@x.org", {}},    // "<" never closed
        {"", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.list);
        // Cleared first, so that an old error code cannot satisfy the check below.
        SetLastError(0);
        std::unique_ptr<CMailAddressArray> got(ParseAddressList(c.list));
        ASSERT_EQ(got->GetSize(), static_cast<int>(c.want.size()));
        for (int i = 0; i < got->GetSize(); ++i) {
            EXPECT_STREQ(got->GetAt(i).m_sFriendlyName, c.want[i].first);
            EXPECT_STREQ(got->GetAt(i).m_sEmailAddress, c.want[i].second);
        }
        if (c.want.empty() && *c.list != '\0') {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
        }
    }
}

TEST(MailMessage, OutsideTextNeverSplitsAHeaderLine)
{
    ClockOverride clock(0);
    CMailMessage m;
    m.m_From = CMailAddress("Backup\r\nBcc: evil@x.org", "me@x.org");
    // Each CR or LF turns into one space, so CRLF leaves two spaces and the lone LF leaves one.
    m.m_sSubject = "Report\r\nBcc: evil@x.org\nX: y";
    // Addresses that could carry a command or a header are refused.
    const char* kRefused[] = {"a@x.org\r\nRCPT TO:<evil@x.org>", "a b@x.org", "a<b@x.org",
                              "a>b@x.org", "a@x.org\t", ""};
    for (const char* address : kRefused) {
        SCOPED_TRACE(address);
        EXPECT_EQ(m.AddRecipient(CMailAddress(address)), -1);
    }
    EXPECT_EQ(m.AddRecipient(CMailAddress("Ann\nB", "ann@x.org"), CMailMessage::CC), 0);
    // The list itself parses, but two of its addresses contain a space and are dropped one by one;
    // the good one stays.
    m.AddRecipients("ok@x.org; bad @x.org; Name <also ok@x.org>", CMailMessage::TO);
    ASSERT_EQ(m.GetRecipientCount(CMailMessage::TO), 1);
    EXPECT_STREQ(m.GetRecipient(0).m_sEmailAddress, "ok@x.org");

    std::string header(m.GetHeader());
    EXPECT_EQ(HeaderLine(header, "Subject"), "Subject: Report  Bcc: evil@x.org X: y");
    EXPECT_EQ(HeaderLine(header, "From"), "From: \"Backup  Bcc: evil@x.org\" <me@x.org>");
    EXPECT_EQ(HeaderLine(header, "Cc"), "Cc: Ann B <ann@x.org>");
    EXPECT_EQ(header.find("\r\nBcc"), std::string::npos);
    EXPECT_EQ(header.find("\n\n"), std::string::npos);
    // Every CR and LF belongs to a line end.
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == '\n' || header[i] == '\r') {
            // The pair to compare starts one character back for an LF and at the character itself
            // for a CR.
            EXPECT_TRUE(header.compare(i - (header[i] == '\n'), 2, "\r\n") == 0) << i;
        }
    }
}

TEST(MailMessage, DateCarriesTheZoneOffset)
{
    // The offset is the negated bias, with the daylight bias added only under
    // TIME_ZONE_ID_DAYLIGHT. 300 with -60 gives 240 minutes, so -0400 in daylight time but -0500
    // in standard time.
    const struct { LONG bias, daylightBias; DWORD zoneId; const char* want; } kCases[] = {
        {-330, 0, TIME_ZONE_ID_UNKNOWN, "Sat, 04 Jul 2026 12:34:56 +0530"},
        {300, -60, TIME_ZONE_ID_STANDARD, "Sat, 04 Jul 2026 12:34:56 -0500"},
        {300, -60, TIME_ZONE_ID_DAYLIGHT, "Sat, 04 Jul 2026 12:34:56 -0400"},
        {0, 0, TIME_ZONE_ID_UNKNOWN, "Sat, 04 Jul 2026 12:34:56 +0000"},
        {-60, -60, TIME_ZONE_ID_DAYLIGHT, "Sat, 04 Jul 2026 12:34:56 +0200"},
        {210, 0, TIME_ZONE_ID_STANDARD, "Sat, 04 Jul 2026 12:34:56 -0330"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.want);
        ClockOverride clock(c.bias, c.daylightBias, c.zoneId);
        EXPECT_STREQ(CMailMessage::FormatDate(g_clock), c.want);
        CMailMessage m;
        EXPECT_EQ(HeaderLine(std::string(m.GetHeader()), "Date"), std::string("Date: ") + c.want);
    }
}

TEST(MailBodyPart, TextLinesStartingWithAPeriodAreDoubled)
{
    CMailBodyPart part;
    // A lone LF or CR also ends a line and comes out as CRLF. The period in "end." is not at a
    // line start and stays single, and no line end is added after the last line.
    part.SetText(".first\nsecond\r\n.third\r..\r\nend.");
    EXPECT_EQ(Built(part, &CMailBodyPart::BuildBodyText),
              "..first\r\nsecond\r\n..third\r\n...\r\nend.");
}

TEST(MailBodyPart, AttachmentIsBase64InLinesOf76)
{
    std::string dir = qxtest::TestFolder();
    // 57 bytes make 19 groups of 4 characters, one full line of 76. One more byte needs a padded
    // group of 4 on a second line. 1000 bytes make 334 groups: 17 full lines and 44 characters.
    const struct { size_t size; std::vector<size_t> lines; } kCases[] = {
        {57, {76}}, {0, {}}, {58, {76, 4}}, {1000, std::vector<size_t>(17, 76)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.size);
        std::string name = "a" + std::to_string(c.size);
        name += ".bin";
        std::string path = dir + "\\" + name;
        qxtest::WriteFileBytes(path, qxtest::Noise(c.size, 3));
        CMailBodyPart part;
        ASSERT_TRUE(part.AttachFile(path.c_str()));
        EXPECT_STREQ(part.GetContentType(), "application/octet-stream");
        EXPECT_STREQ(part.GetTitle(), name.c_str());
        std::string body = Built(part, &CMailBodyPart::BuildBodyText);
        std::string want;
        std::vector<size_t> lines = c.lines;
        if (c.size == 1000)
            lines.push_back(44);  // 1336 characters in all
        for (size_t n : lines)
            want.append(n, '?').append("\r\n");
        // The wildcards take over the characters of the body, so the comparison below tests line
        // lengths and line ends, not the encoded content.
        for (size_t i = 0; i < body.size() && i < want.size(); ++i)
            if (want[i] == '?')
                want[i] = body[i];
        EXPECT_EQ(body, want);
    }
    CMailBodyPart missing;
    EXPECT_FALSE(missing.AttachFile((dir + "\\none.bin").c_str()));
}

TEST(MailMessage, MimeModeAndTextParts)
{
    std::string dir = qxtest::TestFolder();
    qxtest::WriteFileBytes(dir + "\\one.txt", "1");
    qxtest::WriteFileBytes(dir + "\\two.txt", "2");
    CMailMessage m;
    m.SetText("plain");
    // The result counts the files added: the empty entry and the missing file are passed over
    // without failing the call.
    EXPECT_EQ(m.AddAttachments((" " + dir + "\\one.txt ;; " + dir + "\\missing.txt," + dir +
                                "\\two.txt").c_str()),
              2);
    EXPECT_TRUE(m.GetMime());
    ASSERT_EQ(m.GetPartCount(), 3);  // the earlier text came along as a part
    EXPECT_STREQ(m.GetRootPart().GetContentType(), "multipart/mixed");
    // With MIME on, setting the text again replaces the text of part 0 and adds no further part.
    m.SetText("second");
    m.SetText("third");
    ASSERT_EQ(m.GetPartCount(), 3);
    EXPECT_STREQ(m.GetPart(0)->GetText(), "third");
    EXPECT_EQ(m.GetPart(1)->GetParent(), &m.GetRootPart());
    m.SetMime(FALSE);
    EXPECT_EQ(m.GetPartCount(), 0);
}

TEST(MailMessage, UnreadableAttachmentFailsTheFile)
{
    std::string dir = qxtest::TestFolder();
    qxtest::WriteFileBytes(dir + "\\gone.txt", "x");
    CMailMessage m;
    // Attaching succeeds while the file exists; saving needs the file again, so deleting it in
    // between must fail the save.
    ASSERT_TRUE(m.AddAttachment((dir + "\\gone.txt").c_str()));
    DeleteFileA((dir + "\\gone.txt").c_str());
    EXPECT_FALSE(m.SaveToFile((dir + "\\mail.eml").c_str()));
}

// The whole message, read by Python's email package afterwards.
TEST(MailMessage, SavedMessageForPython)
{
    ClockOverride clock(300, -60, TIME_ZONE_ID_DAYLIGHT);
    std::string dir = qxtest::TestFolder();
    std::string attachment = qxtest::Noise(5000, 11);
    // The attachment starts with all 256 byte values, among them NUL, CR and LF.
    for (int i = 0; i < 256; ++i)
        attachment[i] = static_cast<char>(i);
    qxtest::WriteFileBytes(dir + "\\backup.html", attachment);

    const CString e(L"\u00e9");  // in the process's ANSI code page
    CMailMessage m;
    m.SetMime(TRUE);
    m.SetCharset("utf-8");
    m.m_From = CMailAddress("Backup " + e + "t" + e, "sender@example.org");
    // "=", "?" and "_" have a meaning of their own inside encoded header words, so they must be
    // escaped there.
    m.m_sSubject = "R" + e + "sum" + e + " = ok? _yes_";
    m.AddRecipients("to1@example.org; Ann Lee <to2@example.org>", CMailMessage::TO);
    // Without quotes the comma in this name would read as a separator between two addresses.
    m.AddRecipient(CMailAddress("Smith, John", "cc@example.org"), CMailMessage::CC);
    m.AddRecipient(CMailAddress("hidden@example.org"), CMailMessage::BCC);
    ASSERT_EQ(m.AddAttachments((dir + "\\backup.html").c_str()), 1);
    m.SetText("Caf" + e + " line one\r\n\r\n" + CString('x', 120) + "\r\nlast = line");
    std::string mail = dir + "\\mail.eml";
    ASSERT_TRUE(m.SaveToFile(mail.c_str()));

    std::string saved = qxtest::ReadFileBytes(mail);
    EXPECT_EQ(saved.find("hidden@"), std::string::npos);
    // The original attachment is written beside the mail, so that the decoded part can be compared
    // with it.
    std::string out = qxtest::OracleFolder();
    if (!out.empty()) {
        qxtest::WriteFileBytes(out + "\\mail.eml", saved);
        qxtest::WriteFileBytes(out + "\\mail.attachment", attachment);
    }
}

}  // namespace
