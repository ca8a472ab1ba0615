// STARTTLS against the test servers that require it (smtp_servers.py "tls"
// and "tls-untrusted"), with the servers' test authority trusted in the
// prefix's root store while a test runs.
#include <winsock2.h>
#include <afx.h>
#include <wincrypt.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CBase64Converter.h"
#include "CSMTPConnection.h"
#include "MailLog.h"
#include "TestSupport.h"
#include "SmtpTestServers.h"

namespace {

using namespace smtptest;

// The servers' authority in the current user's root store while it lives.
class TrustedTestAuthority
{
public:
    // Decodes the authority's PEM file and adds it to the store. A constructor cannot return a
    // failure, so when a step fails m_pCert stays NULL and Installed() tells the test.
    TrustedTestAuthority()
    {
        const std::string pem = qxtest::ReadFileBytes(ServerFolder() + "\\tls\\ca.pem");
        DWORD size = 0;
        // The first call has no buffer and just reports the size needed; the second one fills the
        // buffer.
        CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, NULL, &size,
                             NULL, NULL);
        std::vector<BYTE> der(size);
        if (size == 0 || !CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                                               der.data(), &size, NULL, NULL))
            return;
        m_hStore = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "Root");
        // Replacing lets the call succeed when an interrupted run left the certificate behind.
        // m_pCert receives the store's own entry, which the destructor needs in order to remove
        // it.
        if (m_hStore != NULL)
            CertAddEncodedCertificateToStore(m_hStore, X509_ASN_ENCODING, der.data(), size,
                                             CERT_STORE_ADD_REPLACE_EXISTING, &m_pCert);
    }
    ~TrustedTestAuthority()
    {
        // Deleting also frees the certificate context, even if it fails, so no separate free may
        // follow. The store is closed after that.
        if (m_pCert != NULL)
            CertDeleteCertificateFromStore(m_pCert);
        if (m_hStore != NULL)
            CertCloseStore(m_hStore, 0);
    }
    bool Installed() const { return m_pCert != NULL; }

private:
    HCERTSTORE m_hStore = NULL;
    PCCERT_CONTEXT m_pCert = NULL;
};

// Collects errors and log lines for the TLS tests. The static lines start empty with each new
// connection, and the destructor removes the global hook, so two of these must not overlap.
class TlsConnection : public CSMTPConnection
{
public:
    TlsConnection()
    {
        SetTimeout(10000);
        s_lines.clear();
        g_pfnMailLog = [](int level, const CString& line) {
            s_lines.push_back((level == MAIL_LOG_WARNING ? "W " : "- ") + std::string(line));
        };
    }
    ~TlsConnection() override { g_pfnMailLog = NULL; }
    std::vector<std::string> m_errors;
    static std::vector<std::string> s_lines;

protected:
    void ReportError(const CString& text) override { m_errors.push_back(std::string(text)); }
};
std::vector<std::string> TlsConnection::s_lines;

// Skips before the root store is touched. The authority is a local variable of the test body, so
// the certificate stays trusted until the test returns, also when an ASSERT ends it early.
#define NEED_TLS_SERVERS()                                                     \
    if (Port("tls") == 0)                                                      \
        GTEST_SKIP() << "no test mail servers (run through CTest)";            \
    TrustedTestAuthority authority;                                           \
    ASSERT_TRUE(authority.Installed());

TEST(SmtpTls, AnOfferedStartTlsCarriesTheLoginAndTheMail)
{
    NEED_TLS_SERVERS();
    // A TLS record holds at most 16384 bytes of data. These 300000 bytes become 400000 base64
    // characters, so the attachment has to cross at least 25 records.
    const std::string attachment = qxtest::Noise(300000, 19);
    const std::string path = qxtest::TestFolder() + "\\noise.bin";
    qxtest::WriteFileBytes(path, attachment);
    for (int type : {CSMTPConnection::AUTH_CRAM_MD5, CSMTPConnection::AUTH_LOGIN, CSMTPConnection::AUTH_LOGIN_PLAIN}) {
        SCOPED_TRACE(type);
        const int before = MessageCount();
        TlsConnection smtp;
        ASSERT_TRUE(smtp.Connect("localhost", type, kUser, kPassword, Port("tls"), ""))
            << (smtp.m_errors.empty() ? "" : smtp.m_errors[0]);
        EXPECT_TRUE(smtp.IsEncrypted());
        CMailMessage m;
        m.SetMime(TRUE);
        m.SetCharset("utf-8");
        m.m_From = CMailAddress("Backup", "sender@example.org");
        m.AddRecipient(CMailAddress("to@example.org"));
        m.m_sSubject = "Over TLS";
        m.SetText("Sent through TLS.\r\n");
        ASSERT_TRUE(m.AddAttachment(path.c_str()));
        ASSERT_TRUE(smtp.SendMessage(m)) << std::string(smtp.GetLastResponse());
        EXPECT_TRUE(smtp.Disconnect());
        ASSERT_EQ(MessageCount(), before + 1);
        // The server's own record confirms that the session was encrypted, besides what the client
        // says of itself.
        EXPECT_EQ(Recorded(before, ".env"),
                  "from sender@example.org\r\nto to@example.org\r\nlogin backup-user\r\ntls yes\r\n");
        // The attachment came through the records whole.
        const std::string mail = Recorded(before, ".eml");
        // Searching from the filename skips the blank lines of earlier headers and parts; the four
        // characters of the blank line are stepped over below.
        const size_t start = mail.find("\r\n\r\n", mail.find("filename=\"noise.bin\""));
        const size_t end = mail.find("\r\n\r\n--", start + 4);
        ASSERT_NE(end, std::string::npos);
        CBase64Converter coder;
        coder.Decode(mail.data() + start + 4, static_cast<UINT>(end - start - 4));
        // 300000 is a multiple of three, so the base64 text needs no padding and the whole decoded
        // size can be compared.
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(coder.GetBinary()), coder.GetBinarySize()) == attachment);
        // The login was encrypted: no warning about it.
        for (const std::string& line : TlsConnection::s_lines)
            EXPECT_EQ(line.find("unencrypted"), std::string::npos) << line;
    }
}

TEST(SmtpTls, ACertificateNotTrustedForTheHostStopsBeforeTheLogin)
{
    NEED_TLS_SERVERS();
    // One certificate does not come from the trusted authority; the other does but is issued for a
    // different name. Either fault alone must stop the connection.
    const struct { const char* name; const char* server; const char* host; } kCases[] = {
        {"signed by itself", "tls-untrusted", "localhost"},
        {"another host's name", "tls", "127.0.0.1"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const int before = MessageCount();
        TlsConnection smtp;
        const DWORD start = GetTickCount();
        EXPECT_FALSE(smtp.Connect(c.host, CSMTPConnection::AUTH_LOGIN, kUser, kPassword, Port(c.server), ""));
        // Half the 10 second timeout of the constructor, so waiting for one unanswered command
        // would already fail.
        EXPECT_LT(GetTickCount() - start, 5000u);  // no QUIT waits for an answer
        EXPECT_NE(smtp.GetTlsError().Find("not trusted"), -1) << std::string(smtp.GetTlsError());
        ASSERT_FALSE(smtp.m_errors.empty());
        // The certificate has to be the first error reported, ahead of the login, so the password
        // has not been sent.
        EXPECT_EQ(smtp.m_errors[0].rfind("CSMTPConnection::StartTls, TLS: the server's certificate", 0), 0u)
            << smtp.m_errors[0];
        EXPECT_FALSE(smtp.IsConnected());
        EXPECT_EQ(MessageCount(), before);
    }
}

}  // namespace
