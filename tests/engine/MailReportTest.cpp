// The report mail against the test mail servers that CTest starts
// (tests/smtp/smtp_servers.py): which runs mail, what the mail and the report
// say, and that the login password goes nowhere but to the server.
#include <winsock2.h>
#include <afx.h>
#include <wincrypt.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CLogger.h"
#include "EngineTestFixture.h"
#include "TestSupport.h"
#include "../smtp/SmtpTestServers.h"
#include "resource.h"

namespace {

using namespace smtptest;

// The trace log's lines while one lives.
class TraceCapture : public CLogSink
{
public:
    TraceCapture() : m_pPrevious(theGlobals.m_pLogger)
    {
        theGlobals.m_pLogger = new CLogger(this, CLogger::LOG_INFO, 1);
        theGlobals.m_pLogger->m_bOwnsSink = FALSE;  // the sink lives on the test's stack
    }
    ~TraceCapture() override
    {
        CLogger* mine = theGlobals.m_pLogger;
        theGlobals.m_pLogger = m_pPrevious;
        delete mine;
    }
    int Flush() override { return 0; }
    int Write(const std::string& text) override
    {
        m_text += text;
        return 0;
    }
    int SetBufferSize(int) override { return 0; }
    void SetEnabled(BOOL) override {}
    BOOL IsEnabled() override { return TRUE; }
    std::string m_text;

private:
    CLogger* m_pPrevious;
};

// The decoded bytes of the part named in a received message. Decoded by the
// system's own Base64 reader: the mail client's decoder counts padding as
// data, which would add zero bytes whenever the length is not a multiple of 3.
std::string AttachmentOf(const std::string& message, const std::string& name)
{
    size_t at = message.find("filename=\"" + name + "\"");
    if (at == std::string::npos)
        return "<none>";
    size_t start = message.find("\r\n\r\n", at);
    size_t end = message.find("\r\n\r\n--", start + 4);
    if (start == std::string::npos || end == std::string::npos)
        return "<cut>";
    const std::string text = message.substr(start + 4, end - start - 4);
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, NULL, &size, NULL,
                              NULL))
        return "<not base64>";
    std::string bytes(size, '\0');
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                              reinterpret_cast<BYTE*>(&bytes[0]), &size, NULL, NULL))
        return "<not base64>";
    bytes.resize(size);
    return bytes;
}

// backup.html as text (the file is UTF-16).
std::string ReportAsText(const std::string& bytes)
{
    if (bytes.size() < 2)
        return "";
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(bytes.data() + 2);
    const int chars = static_cast<int>(bytes.size() / 2 - 1);
    std::string text(static_cast<size_t>(chars) * 2 + 1, '\0');
    text.resize(WideCharToMultiByte(CP_ACP, 0, wide, chars, &text[0], static_cast<int>(text.size()), NULL, NULL));
    return text;
}

std::string LinesOf(const std::string& env, const char* key)
{
    std::string out;
    size_t pos = 0;
    while ((pos = env.find(key, pos)) != std::string::npos) {
        size_t end = env.find("\r\n", pos);
        out += env.substr(pos, end - pos) + "|";
        pos = end;
    }
    return out;
}

class MailReport : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        if (Port("smtp") == 0)
            GTEST_SKIP() << "no test mail servers (run through CTest)";
        m_saved = theGlobals.m_Registry;
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.SMTPEnable = 1;
        settings.SMTPServer = "127.0.0.1";
        settings.SMTPPort = Port("smtp");
        settings.SMTPFrom = "Nightly Robot <robot@example.org>";
        settings.SMTPTo = "admin@example.org; Second <second@example.org>";
        settings.SMTPSubject = "Backup report";
        settings.SMTPAttach = 1;
        settings.SmtpAuthType = 1;  // AUTH LOGIN
        settings.SmtpAuthName = kUser;
        settings.SmtpAuthPass = kPassword;

        CBackupManager& engine = theBackupManager;
        NewLocalJob("Mail Job", Out(), "Mail.qxr");
        Job().m_bMailReport = TRUE;
        Job().m_nReportCondition = 0;
        engine.Backup_CreateLog();
        engine.AddLogText("Stored C:\\Data\\a&b <1>.txt", 0);
        engine.m_KRSEngine.m_bExecute = TRUE;  // unattended: no box
        engine.m_Notifier.m_evStop.Reset();
    }
    void TearDown() override
    {
        if (Port("smtp") != 0) {
            theGlobals.m_Registry = m_saved;
            theBackupManager.m_KRSEngine.m_bExecute = FALSE;
            theBackupManager.m_dwMailTimeoutMs = 60000;
            ResetEngineRun();
        }
        EngineTestFixture::TearDown();
    }
    std::string BackupHtml() const
    {
        return ReportAsText(qxtest::ReadFileBytes(Job().GetJobFilePath("backup.html", FALSE).GetString()));
    }

    CMRegistryData m_saved;
};

TEST_F(MailReport, OnlyRunsThatAskForItMail)
{
    CBackupManager& engine = theBackupManager;
    struct Case
    {
        const char* name;
        int enable, option, condition;
        BOOL stopped, errors, mails;
    };
    const Case kCases[] = {
        {"mail switched off in the settings", 0, 1, 0, FALSE, TRUE, FALSE},
        {"job without the report option", 1, 0, 0, FALSE, TRUE, FALSE},
        {"only after errors, none", 1, 1, 1, FALSE, FALSE, FALSE},
        {"stopped by the user", 1, 1, 0, TRUE, TRUE, FALSE},
        {"only after errors, some", 1, 1, 1, FALSE, TRUE, TRUE},
        {"always", 1, 1, 0, FALSE, FALSE, TRUE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theGlobals.m_Registry.SMTPEnable = c.enable;
        Job().m_bMailReport = c.option;
        Job().m_nReportCondition = c.condition;
        if (c.stopped)
            engine.m_Notifier.m_evStop.Set();
        else
            engine.m_Notifier.m_evStop.Reset();
        const int before = MessageCount();
        EXPECT_TRUE(engine.SendReportMail(c.errors, 1, 1));
        EXPECT_EQ(before + (c.mails ? 1 : 0), MessageCount());
    }
    engine.m_Notifier.m_evStop.Reset();
}

TEST_F(MailReport, TheReportArrivesWithTheLogAsItWasAndTheReportSaysSo)
{
    CBackupManager& engine = theBackupManager;
    TraceCapture trace;
    // One character more is two bytes more of the UTF-16 report, so the
    // three tails end its Base64 form with each of none, one and two padding
    // characters, whatever the rest of the report holds.
    std::string mail, final, attached;
    for (const char* tail : {"", "+", "++"}) {
        SCOPED_TRACE(std::string("tail \"") + tail + "\"");
        engine.Backup_CreateLog();
        engine.AddLogText(CString("Stored C:\\Data\\a&b <1>.txt") + tail, 0);
        const int before = MessageCount();
        ASSERT_TRUE(engine.SendReportMail(FALSE, 0, 2));
        ASSERT_EQ(before + 1, MessageCount());

        const std::string env = Recorded(before, ".env");
        EXPECT_EQ("from robot@example.org|", LinesOf(env, "from "));
        EXPECT_EQ("to admin@example.org|to second@example.org|", LinesOf(env, "to "));
        mail = Recorded(before, ".eml");

        // The attachment is the report as it stood before the mail's lines:
        // an empty one and the line that says the mail went.
        attached = ReportAsText(AttachmentOf(mail, "backup.html"));
        EXPECT_NE(std::string::npos, attached.find(std::string("a&amp;b &lt;1&gt;.txt") + tail + "<")) << attached;
        const std::string added = "<br>" + std::string(Text(IDS_MAIL_SENT)) + "<br>";
        final = BackupHtml();
        const size_t at = final.find(added);
        ASSERT_NE(std::string::npos, at) << final;
        EXPECT_EQ(attached, std::string(final).erase(at, added.size()));
    }
    EXPECT_NE(std::string::npos, mail.find("From: Nightly Robot <robot@example.org>\r\n"));
    EXPECT_EQ(std::string::npos, mail.find("Reply-To:"));

    // The template's placeholders are filled in.
    EXPECT_NE(std::string::npos, mail.find("Mail Job")) << mail;
    for (const char* placeholder : {"[$jobname$]", "[$date$]", "[$time$]", "[$output$]", "[$bstatus$]", "[$vstatus$]"})
        EXPECT_EQ(std::string::npos, mail.find(placeholder)) << placeholder;

    // The login crossed the network in clear: one warning, and the password
    // in none of the trace log, the report and the mail.
    EXPECT_NE(std::string::npos, trace.m_text.find("unencrypted")) << trace.m_text;
    for (const std::string* text : std::vector<const std::string*>{&trace.m_text, &final, &mail, &attached})
        EXPECT_EQ(std::string::npos, text->find(kPassword));
}

TEST_F(MailReport, TheSenderSettingGivesNameAndAddress)
{
    struct Case
    {
        const char* setting;
        const char* envelope;
        const char* header;
    };
    const Case kCases[] = {
        {"Nightly Robot <robot@example.org>", "robot@example.org", "From: Nightly Robot <robot@example.org>\r\n"},
        {"robot@example.org", "robot@example.org", "From: \"robot@example.org\" <robot@example.org>\r\n"},
        // A name alone: the first recipient's address is the sender's.
        {"Quillmoor Backup", "admin@example.org", "From: Quillmoor Backup <admin@example.org>\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.setting);
        theGlobals.m_Registry.SMTPFrom = c.setting;
        theGlobals.m_Registry.SmtpAuthType = 2;  // CRAM-MD5
        const int before = MessageCount();
        CString error;
        ASSERT_TRUE(theBackupManager.SendEmail("127.0.0.1", Port("smtp"), c.setting, "admin@example.org", "Test", "",
                                               "", &error))
            << error.GetString();
        ASSERT_EQ(before + 1, MessageCount());
        EXPECT_EQ(std::string("from ") + c.envelope + "|", LinesOf(Recorded(before, ".env"), "from "));
        EXPECT_NE(std::string::npos, Recorded(before, ".eml").find(c.header)) << Recorded(before, ".eml");
    }
    // An address that would split the MAIL command is refused before any
    // connection: the server that never greets is not even asked.
    theBackupManager.m_dwMailTimeoutMs = 1500;
    CString error;
    EXPECT_FALSE(theBackupManager.SendEmail("127.0.0.1", Port("silent"), "Robot <robot@example.org\r\nRCPT TO:<x@y>>",
                                            "admin@example.org", "Test", "", "", &error));
    EXPECT_NE(-1, error.Find("The sender address cannot be used")) << error.GetString();
}

TEST_F(MailReport, AFailedMailIsAnEscapedErrorLineAndNoMessage)
{
    CBackupManager& engine = theBackupManager;
    engine.m_dwMailTimeoutMs = 1500;
    struct Case
    {
        const char* name;
        const char* server;
        const char* to;
        const char* inReport;
        int auth;
    };
    const Case kCases[] = {
        {"refused recipient", "smtp", "refused@example.org", "&lt;refused@example.org&gt; is not taken here", 0},
        {"no greeting", "silent", "admin@example.org", "Couldn't connect to server!, Error:10060", 0},
        {"dropped during the data", "drop", "admin@example.org", "Couldn't send message!", 0},
        // The server offers TLS with a certificate nobody vouches for.
        {"untrusted certificate", "tls-untrusted", "admin@example.org", "certificate is not trusted", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theGlobals.m_Registry.SMTPPort = Port(c.server);
        theGlobals.m_Registry.SMTPTo = c.to;
        theGlobals.m_Registry.SmtpAuthType = c.auth;
        engine.Backup_CreateLog();
        const int before = MessageCount();
        qxtest::ScriptedPrompts prompts;  // an unattended run shows no box
        EXPECT_FALSE(engine.SendReportMail(TRUE, 0, 0));
        EXPECT_TRUE(prompts.Seen().empty());
        EXPECT_EQ(before, MessageCount());
        const std::string report = BackupHtml();
        EXPECT_NE(std::string::npos, report.find(c.inReport)) << report;
        EXPECT_EQ(std::string::npos, report.find(Text(IDS_MAIL_SENT)));
    }
}

TEST_F(MailReport, AnAttendedRunShowsTheFailure)
{
    CBackupManager& engine = theBackupManager;
    engine.m_KRSEngine.m_bExecute = FALSE;
    theGlobals.m_Registry.SMTPTo = "refused@example.org";
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    EXPECT_FALSE(engine.SendReportMail(TRUE, 0, 0));
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_NE(std::string::npos, prompts.Seen()[0].text.find("is not taken here"));
    EXPECT_NE(0u, prompts.Seen()[0].type & MB_ICONERROR);
}

TEST_F(MailReport, AnAttachmentThatCannotBeReadSendsNothing)
{
    const CString path = WriteBelow(Folder(), "held.html", "<html>held</html>");
    HANDLE held = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    const int before = MessageCount();
    CString error;
    EXPECT_FALSE(theBackupManager.SendEmail("127.0.0.1", Port("smtp"), "robot@example.org", "admin@example.org",
                                            "Held", "body", path, &error));
    CloseHandle(held);
    EXPECT_EQ(before, MessageCount());
    EXPECT_EQ(0, error.Find("Couldn't send message!")) << error.GetString();
}

}  // namespace
