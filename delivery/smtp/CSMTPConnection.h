#pragma once
#include "CMailClientSocket.h"  // WinSock before any <windows.h>

#include <afx.h>
#include <string>
#include "CMailMessage.h"

// A blocking SMTP client for one message at a time. Every failure passes one
// text to ReportError and returns FALSE; the details are in GetLastResponse
// and the thread's last error. The password never reaches either. When the
// EHLO reply offers STARTTLS, everything after it goes through TLS.
class CSMTPConnection
{
public:
    enum AuthType { AUTH_NONE = 0, AUTH_CRAM_MD5 = 1, AUTH_LOGIN = 2, AUTH_LOGIN_PLAIN = 3 };

    CSMTPConnection();
    CSMTPConnection(const CSMTPConnection&) = delete;
    CSMTPConnection& operator=(const CSMTPConnection&) = delete;
    virtual ~CSMTPConnection();

    BOOL Connect(LPCSTR host, int authType, LPCSTR user, LPCSTR password, int port = 25,
                 LPCSTR localAddress = NULL);
    BOOL Disconnect();
    BOOL SendMessage(CMailMessage& message);
    CString GetLastResponse() const { return m_sLastResponse; }
    int GetLastCode() const { return m_nLastCode; }
    BOOL IsConnected() const { return m_bConnected; }
    BOOL IsEncrypted() const { return m_Socket.IsTls(); }
    // Why the TLS the server offered could not be started; empty otherwise.
    CString GetTlsError() const { return m_sTlsError; }

    // Idle time allowed for a reply, and how long one wait for data lasts.
    void SetTimeout(DWORD ms) { m_dwTimeout = ms; }
    void SetPollPeriod(DWORD ms) { m_dwPollPeriod = ms; }
    void SetHeloHostname(const CString& name) { m_sHeloHostname = name; }

    static void ComputeHmacMd5(const char* data, int dataLength, const char* key, int keyLength,
                               BYTE digest[16]);
    // The CRAM-MD5 answer to a decoded challenge, before its Base64 coding.
    static CString CramMd5Answer(LPCSTR user, LPCSTR password, LPCSTR challenge);

protected:
    virtual BOOL ExpectResponse(int expectedCode);
    // Reads one whole reply, however its lines are cut into reads.
    virtual BOOL ReadResponse(int expectedCode);
    virtual void ReportError(const CString& text) { (void)text; }

    BOOL ConnectSMTP(LPCSTR heloName);
    BOOL ConnectESMTP(LPCSTR heloName, LPCSTR user, LPCSTR password, int authType);
    BOOL CramLogin(LPCSTR user, LPCSTR password);
    BOOL AuthLogin(LPCSTR user, LPCSTR password);
    BOOL AuthLoginPlain(LPCSTR user, LPCSTR password);
    BOOL SendRCPTForRecipient(const CMailAddress& recipient);
    BOOL SendBodyPart(CMailBodyPart* part, BOOL skipHeader);

private:
    BOOL SendText(const CString& text) { return m_Socket.Send(text, text.GetLength()); }
    void ReportWithError(LPCSTR format);
    void Abandon();
    CString PromptOf() const;
    BOOL OffersStartTls() const;
    BOOL StartTls(const CString& ehloCommand);

    CMailClientSocket m_Socket;
    BOOL m_bConnected = FALSE;
    CString m_sLastResponse;
    CString m_sHeloHostname = "auto";
    CString m_sHost;
    CString m_sTlsError;
    DWORD m_dwTimeout = 60000;
    DWORD m_dwPollPeriod = 250;
    int m_nLastCode = 0;
};
