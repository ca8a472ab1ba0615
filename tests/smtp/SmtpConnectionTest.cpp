/*
 * Runs CSMTPConnection against mail servers on the local machine and checks what they recorded.
 * Tests look up a server's port by name, note MessageCount before sending, and then read the
 * message of that number, since recorded messages count from zero. RecordingConnection gathers
 * errors and log lines along the way. The log hook is global, so one such connection should live
 * at a time. The tests of the CRAM-MD5 answer, name lookup, plain socket and dial-up library need
 * no servers.
 */
#include <winsock2.h>
#include <afx.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CSMTPConnection.h"
#include "MailLog.h"
#include "TestSupport.h"
#include "SmtpTestServers.h"

namespace {

using namespace smtptest;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body. Port
// gives 0 when the port file or the name is not found.
#define NEED_SERVERS()                                                         \
    if (Port("smtp") == 0)                                                     \
        GTEST_SKIP() << "no test mail servers (run through CTest)";

// Keeps every hook text and trace line, to look for leaks and warnings.
class RecordingConnection : public CSMTPConnection
{
public:
    // The hook is a plain function pointer, which a lambda can become only without captures; that
    // is why the lines are static. They are cleared here and not in the destructor.
    RecordingConnection()
    {
        SetTimeout(10000);  // a server that stays silent fails the test soon
        s_lines.clear();
        g_pfnMailLog = [](int level, const CString& line) {
            s_lines.push_back((level == MAIL_LOG_WARNING ? "W " : "- ") + std::string(line));
        };
    }
    ~RecordingConnection() override { g_pfnMailLog = NULL; }
    std::vector<std::string> m_errors;
    static std::vector<std::string> s_lines;

protected:
    // Errors are kept in the order they are reported, so m_errors[0] is the first failure and
    // back() the latest.
    void ReportError(const CString& text) override { m_errors.push_back(std::string(text)); }
};
std::vector<std::string> RecordingConnection::s_lines;

// The three kinds of recipient let a test check both the envelope order and that the Bcc address
// stays out of the mail. The second text line starts with a period, which has to be doubled for
// sending and arrive single.
void FillMessage(CMailMessage& m)
{
    m.SetCharset("utf-8");
    m.m_From = CMailAddress("Backup", "sender@example.org");
    m.m_sSubject = "Backup report";
    m.AddRecipient(CMailAddress("to@example.org"), CMailMessage::TO);
    m.AddRecipient(CMailAddress("cc@example.org"), CMailMessage::CC);
    m.AddRecipient(CMailAddress("bcc@example.org"), CMailMessage::BCC);
    m.SetText("The backup ended.\r\n.A line with a period\r\n");
    m.SetMime(TRUE);
}

TEST(SmtpConnection, EveryLoginDeliversWithRecipientsInOrder)
{
    NEED_SERVERS();
    // The two LOGIN forms pass on the password itself, so over a plain connection each must log
    // one warning. CRAM-MD5 sends a digest instead and logs none.
    const struct { int type; const char* login; int warnings; } kCases[] = {
        {CSMTPConnection::AUTH_NONE, "", 0},  // credentials stored but no AUTH sent
        {CSMTPConnection::AUTH_CRAM_MD5, kUser, 0},
        {CSMTPConnection::AUTH_LOGIN, kUser, 1},
        {CSMTPConnection::AUTH_LOGIN_PLAIN, kUser, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.type);
        // With n messages recorded, the next one gets number n, so this count is also the number
        // to read afterwards.
        int before = MessageCount();
        RecordingConnection smtp;
        ASSERT_TRUE(smtp.Connect("127.0.0.1", c.type, kUser, kPassword, Port("smtp"), "")) <<
            (smtp.m_errors.empty() ? "" : smtp.m_errors[0]);
        CMailMessage m;
        FillMessage(m);
        ASSERT_TRUE(smtp.SendMessage(m)) << std::string(smtp.GetLastResponse());
        EXPECT_TRUE(smtp.Disconnect());
        ASSERT_EQ(MessageCount(), before + 1);
        // The envelope names the Bcc recipient, as the server has to deliver to it, while the mail
        // text below must not.
        EXPECT_EQ(Recorded(before, ".env"),
                  "from sender@example.org\r\nto to@example.org\r\nto cc@example.org\r\n"
                  "to bcc@example.org\r\nlogin " + std::string(c.login) + "\r\n");
        std::string mail = Recorded(before, ".eml");
        EXPECT_NE(mail.find("\r\n.A line with a period\r\n"), std::string::npos);
        EXPECT_EQ(mail.find("bcc@"), std::string::npos);
        int warnings = 0;
        for (const std::string& line : RecordingConnection::s_lines)
            warnings += line[0] == 'W' && line.find("unencrypted") != std::string::npos;
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_TRUE(smtp.m_errors.empty());
    }
}

TEST(SmtpConnection, WrongPasswordFailsWithoutAMessage)
{
    NEED_SERVERS();
    const struct { int type; const char* text; } kCases[] = {
        {CSMTPConnection::AUTH_CRAM_MD5, "CSMTPConnection::CramLogin, AUTH CRAM-MD5 authentication was unsuccessful"},
        {CSMTPConnection::AUTH_LOGIN, "CSMTPConnection::AuthLogin, AUTH LOGIN authentication was unsuccessful"},
        {CSMTPConnection::AUTH_LOGIN_PLAIN, "CSMTPConnection::AuthLoginPlain, AUTH LOGIN PLAIN authentication was unsuccessful"},
    };
    // An unmistakable text, so that finding it in an error, a log line or the last response means
    // the password leaked there.
    const std::string wrong = "wrong-Secret-77";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.type);
        int before = MessageCount();
        RecordingConnection smtp;
        EXPECT_FALSE(smtp.Connect("127.0.0.1", c.type, kUser, wrong.c_str(), Port("smtp")));
        EXPECT_FALSE(smtp.IsConnected());
        ASSERT_FALSE(smtp.m_errors.empty());
        // The login failure has to be the first error; closing the connection may add more after
        // it.
        EXPECT_EQ(smtp.m_errors[0], c.text);
        EXPECT_EQ(MessageCount(), before);
        for (const std::string& text : smtp.m_errors)
            EXPECT_EQ(text.find(wrong), std::string::npos) << text;
        for (const std::string& text : RecordingConnection::s_lines)
            EXPECT_EQ(text.find(wrong), std::string::npos) << text;
        EXPECT_EQ(std::string(smtp.GetLastResponse()).find(wrong), std::string::npos);
    }
}

TEST(SmtpConnection, LargeAttachmentArrivesIdentical)
{
    NEED_SERVERS();
    std::string dir = qxtest::TestFolder();
    std::string data = qxtest::Noise(1024 * 1024, 5);
    qxtest::WriteFileBytes(dir + "\\big.bin", data);
    int before = MessageCount();
    RecordingConnection smtp;
    ASSERT_TRUE(smtp.Connect("127.0.0.1", CSMTPConnection::AUTH_CRAM_MD5, kUser, kPassword, Port("smtp")));
    CMailMessage m;
    FillMessage(m);
    ASSERT_EQ(m.AddAttachments((dir + "\\big.bin").c_str()), 1);
    ASSERT_TRUE(smtp.SendMessage(m));
    smtp.Disconnect();
    ASSERT_EQ(MessageCount(), before + 1);
    std::string mail = Recorded(before, ".eml");
    // The filename ends the part's headers, so the blank line after it leads straight into the
    // encoded data.
    size_t start = mail.find("filename=\"big.bin\"\r\n\r\n");
    ASSERT_NE(start, std::string::npos);
    start += strlen("filename=\"big.bin\"\r\n\r\n");
    // Base64 has no hyphen, so the first line starting with "--" is the next boundary.
    size_t end = mail.find("\r\n--", start);
    std::string coded = mail.substr(start, end - start);
    CBase64Converter b64;
    b64.Decode(coded.data(), static_cast<UINT>(coded.size()));
    // Checked first, because the comparison below reads data.size() bytes from the decoder's
    // buffer.
    ASSERT_GE(b64.GetBinarySize(), data.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing a megabyte of data twice.
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(b64.GetBinary()), data.size()) == data);
    std::string out = qxtest::OracleFolder();
    if (!out.empty()) {
        qxtest::WriteFileBytes(out + "\\big.eml", mail);
        qxtest::WriteFileBytes(out + "\\big.attachment", data);
    }
}

TEST(SmtpConnection, RepliesInPiecesAreReadWhole)
{
    NEED_SERVERS();
    int before = MessageCount();
    RecordingConnection smtp;
    smtp.SetPollPeriod(20);
    ASSERT_TRUE(smtp.Connect("127.0.0.1", CSMTPConnection::AUTH_NONE, "", "", Port("split")));
    CMailMessage m;
    FillMessage(m);
    ASSERT_TRUE(smtp.SendMessage(m));
    // The end-of-data reply of 300 bytes, both of its lines.
    EXPECT_EQ(std::string(smtp.GetLastResponse()), "250-" + std::string(280, 'q') + "\r\n250 queued");
    EXPECT_TRUE(smtp.Disconnect());
    EXPECT_EQ(MessageCount(), before + 1);
    // A second Disconnect has to return FALSE and report it, without touching the closed
    // connection.
    EXPECT_FALSE(smtp.Disconnect());
    ASSERT_FALSE(smtp.m_errors.empty());
    EXPECT_EQ(smtp.m_errors.back(), "CSMTPConnection::Disconnect, Already disconnected from SMTP server, doing nothing");
}

TEST(SmtpConnection, ServerThatNeverGreetsTimesOut)
{
    NEED_SERVERS();
    RecordingConnection smtp;
    // Replaces the 10 seconds set by the constructor. The limit of 5 seconds below leaves room for
    // a slow machine but would still catch the longer timeout.
    smtp.SetTimeout(300);
    smtp.SetPollPeriod(20);
    DWORD start = GetTickCount();
    EXPECT_FALSE(smtp.Connect("127.0.0.1", CSMTPConnection::AUTH_NONE, "", "", Port("silent")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAETIMEDOUT));
    // Unsigned subtraction stays right even if the tick count wraps to zero during the test.
    EXPECT_LT(GetTickCount() - start, 5000u);
    ASSERT_FALSE(smtp.m_errors.empty());
    EXPECT_EQ(smtp.m_errors[0], "CSMTPConnection::ReadResponse, Timed Out waiting for response from SMTP server");
    EXPECT_FALSE(smtp.IsConnected());
}

TEST(SmtpConnection, NoMessageIsRecordedWhenTheMailBreaksOff)
{
    NEED_SERVERS();
    std::string dir = qxtest::TestFolder();
    qxtest::WriteFileBytes(dir + "\\big.bin", qxtest::Noise(1024 * 1024, 9));
    qxtest::WriteFileBytes(dir + "\\gone.bin", "x");
    int before = MessageCount();
    {
        // The server hangs up during DATA.
        RecordingConnection smtp;
        ASSERT_TRUE(smtp.Connect("127.0.0.1", CSMTPConnection::AUTH_NONE, "", "", Port("drop")));
        CMailMessage m;
        FillMessage(m);
        m.AddAttachments((dir + "\\big.bin").c_str());
        EXPECT_FALSE(smtp.SendMessage(m));
    }
    {
        // An attachment that cannot be read: the data never ends, the server drops it.
        RecordingConnection smtp;
        ASSERT_TRUE(smtp.Connect("127.0.0.1", CSMTPConnection::AUTH_NONE, "", "", Port("smtp")));
        CMailMessage m;
        FillMessage(m);
        ASSERT_EQ(m.AddAttachments((dir + "\\gone.bin").c_str()), 1);
        // Deleted after attaching, so that the failure comes while the body is being sent.
        DeleteFileA((dir + "\\gone.bin").c_str());
        EXPECT_FALSE(smtp.SendMessage(m));
        // Once DATA has begun, ending it properly would deliver a cut-off message, so the client
        // has to drop the connection instead.
        EXPECT_FALSE(smtp.IsConnected());
        ASSERT_FALSE(smtp.m_errors.empty());
        // rfind with position 0 tests for a prefix; the rest of the message is left open.
        EXPECT_EQ(smtp.m_errors.back().rfind("CSMTPConnection::SendBodyPart, Failed in call to send body parts body", 0), 0u);
    }
    {
        // A sender that could carry a second command never reaches the server.
        RecordingConnection smtp;
        ASSERT_TRUE(smtp.Connect("127.0.0.1", CSMTPConnection::AUTH_NONE, "", "", Port("smtp")));
        CMailMessage m;
        FillMessage(m);
        // m_From is assigned directly and does not pass through AddRecipient, so SendMessage
        // itself has to fail on it.
        m.m_From = CMailAddress("x@example.org>\r\nRCPT TO:<evil@example.org");
        EXPECT_FALSE(smtp.SendMessage(m));
    }
    // Gives a server time to record a message it should not have accepted; counting at once could
    // miss it.
    Sleep(200);
    EXPECT_EQ(MessageCount(), before);
}

TEST(SmtpConnection, CramMd5AnswerOfRfc2195)
{
    // The answer is the user name, a space and the HMAC-MD5 of the challenge in lowercase hex,
    // keyed with the password. Name, challenge and result are the published example.
    EXPECT_STREQ(CSMTPConnection::CramMd5Answer("tim", "tanstaaftanstaaf",
                                                "<1896.697170952@postoffice.reston.mci.net>"),
                 "tim b913a602c7eda7a495b4e6e7334d3890");
    CBase64Converter b64;
    b64.Encode("tim b913a602c7eda7a495b4e6e7334d3890");
    EXPECT_STREQ(b64.GetText(), "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw");
}

TEST(SmtpConnection, UnresolvableHostFailsBeforeConnecting)
{
    RecordingConnection smtp;
    // The top-level name "invalid" is reserved and does not resolve, so the lookup fails without a
    // server being involved.
    EXPECT_FALSE(smtp.Connect("no-such-host.invalid", CSMTPConnection::AUTH_NONE, "", "", 25));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    ASSERT_EQ(smtp.m_errors.size(), 1u);
    EXPECT_EQ(smtp.m_errors[0].rfind("CSMTPConnection::Connect, Could not connect to the SMTP server no-such-host.invalid on port 25", 0), 0u);
}

}  // namespace

#include "CInternetDialup.h"

namespace {

TEST(InternetDialup, WinInetComesFromTheSystemFolder)
{
    // Must hold before the path is read: for a null module GetModuleFileNameA returns the path of
    // the program itself.
    ASSERT_NE(theDialup.GetModule(), nullptr);
    char loaded[MAX_PATH] = {}, system[MAX_PATH] = {};
    GetModuleFileNameA(theDialup.GetModule(), loaded, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    // Windows paths ignore case, so the full paths are compared without it.
    EXPECT_EQ(lstrcmpiA(loaded, (std::string(system) + "\\wininet.dll").c_str()), 0) << loaded;
}

TEST(MailClientSocket, CloseTwiceAndDottedHosts)
{
    CMailClientSocket socket;
    ASSERT_TRUE(socket.Create());
    // Nobody listens on port 1: a dotted address is tried at once, not looked up.
    EXPECT_FALSE(socket.Connect("127.0.0.1", 1, ""));
    // WSAEINVAL is the code a failed name lookup leaves, as the unresolvable host shows. Another
    // code means the address was really tried.
    EXPECT_NE(WSAGetLastError(), WSAEINVAL);
    socket.Close();
    socket.Close();
    BOOL readable = TRUE;
    // After Close the query itself has to fail, whatever the flag holds.
    EXPECT_FALSE(socket.IsReadable(readable));
}

}  // namespace

namespace {

TEST(SmtpConnection, UnknownLoginPromptsFailAtOnce)
{
    NEED_SERVERS();
    const struct { int type; const char* text; } kCases[] = {
        {CSMTPConnection::AUTH_LOGIN, "CSMTPConnection::AuthLogin, An unexpected request received when expecting username request"},
        {CSMTPConnection::AUTH_LOGIN_PLAIN, "CSMTPConnection::AuthLoginPlain, An unexpected request received when expecting username request"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.type);
        RecordingConnection smtp;
        smtp.SetTimeout(3000);
        smtp.SetPollPeriod(20);
        DWORD start = GetTickCount();
        EXPECT_FALSE(smtp.Connect("127.0.0.1", c.type, kUser, kPassword, Port("split")));
        // The limit lies below the 3000 ms timeout, so a client that waited for another reply
        // would fail here.
        EXPECT_LT(GetTickCount() - start, 2500u);  // no wait for a reply that never comes
        ASSERT_FALSE(smtp.m_errors.empty());
        EXPECT_EQ(smtp.m_errors[0], c.text);
    }
}

}  // namespace
