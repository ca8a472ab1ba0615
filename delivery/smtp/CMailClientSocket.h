#pragma once
#include <winsock2.h>
#include <windows.h>

// Blocking TCP client socket; failures leave their reason in WSAGetLastError.
class CMailClientSocket
{
public:
    CMailClientSocket() = default;
    CMailClientSocket(const CMailClientSocket&) = delete;
    CMailClientSocket& operator=(const CMailClientSocket&) = delete;
    virtual ~CMailClientSocket() { Close(); }

    BOOL Create();
    // Binds to the local address first when one is given (not NULL, not empty).
    BOOL Connect(LPCSTR host, int port, LPCSTR localAddress = NULL);
    // Goes on until every byte is out.
    BOOL Send(const char* data, int length);
    int Receive(char* buffer, int length);
    void Close();
    // Waits at most waitMs for data; FALSE when the poll itself fails.
    BOOL IsReadable(BOOL& readable, DWORD waitMs = 0);

private:
    static BOOL Resolve(LPCSTR host, in_addr& address);

    SOCKET m_hSocket = INVALID_SOCKET;
};
