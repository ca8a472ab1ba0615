#pragma once
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
#ifndef SECURITY_WIN32
#define SECURITY_WIN32
#endif
#include <security.h>

#include <memory>
#include <string>

// Blocking TCP client socket; failures leave their reason in WSAGetLastError.
// After StartTls every byte goes through the TLS session.
class CMailClientSocket
{
public:
    CMailClientSocket();
    CMailClientSocket(const CMailClientSocket&) = delete;
    CMailClientSocket& operator=(const CMailClientSocket&) = delete;
    virtual ~CMailClientSocket();

    BOOL Create();
    // Binds to the local address first when one is given (not NULL, not empty).
    BOOL Connect(LPCSTR host, int port, LPCSTR localAddress = NULL);
    // Goes on until every byte is out.
    BOOL Send(const char* data, int length);
    int Receive(char* buffer, int length);
    void Close();
    // Waits at most waitMs for data; FALSE when the poll itself fails.
    BOOL IsReadable(BOOL& readable, DWORD waitMs = 0);

    // The TLS handshake with the system's Schannel, then the server's
    // certificate checked for the host name against the trust store. Each
    // wait for the server is bounded by timeoutMs without data. FALSE with
    // the reason in *reason and the status in the last error.
    BOOL StartTls(LPCSTR host, DWORD timeoutMs, std::string* reason);
    BOOL IsTls() const;

    // The server's certificate chain checked for the host against the
    // system's trust store: 0 or the failing status.
    static DWORD CheckCertificate(PCCERT_CONTEXT certificate, LPCSTR host);

private:
    struct TlsSession;
    static BOOL Resolve(LPCSTR host, in_addr& address);
    BOOL SendRaw(const char* data, int length);
    // Reads what the socket holds into the TLS input; FALSE when closed or failed.
    BOOL ReadRaw(DWORD waitMs, BOOL& got);
    // Turns complete TLS records of the input into plain text.
    BOOL DecryptInput();
    // One handshake step over the input; its answer goes to the server
    // (WSAECONNABORTED when it could not be sent).
    SECURITY_STATUS HandshakeStep(bool first);

    SOCKET m_hSocket = INVALID_SOCKET;
    std::unique_ptr<TlsSession> m_pTls;
};
