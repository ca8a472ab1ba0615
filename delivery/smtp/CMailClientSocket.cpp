#include "CMailClientSocket.h"

BOOL CMailClientSocket::Create()
{
    Close();
    m_hSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return m_hSocket != INVALID_SOCKET;
}

BOOL CMailClientSocket::Resolve(LPCSTR host, in_addr& address)
{
    address.s_addr = inet_addr(host);
    if (address.s_addr != INADDR_NONE)
        return TRUE;
    hostent* entry = gethostbyname(host);
    if (entry == NULL || entry->h_addrtype != AF_INET || entry->h_addr_list[0] == NULL) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    memcpy(&address, entry->h_addr_list[0], sizeof(address));
    return TRUE;
}

BOOL CMailClientSocket::Connect(LPCSTR host, int port, LPCSTR localAddress)
{
    if (localAddress != NULL && *localAddress != '\0') {
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        if (!Resolve(localAddress, local.sin_addr))
            return FALSE;
        if (bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == SOCKET_ERROR)
            return FALSE;
    }
    sockaddr_in server = {};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<u_short>(port));
    if (!Resolve(host, server.sin_addr))
        return FALSE;
    return connect(m_hSocket, reinterpret_cast<sockaddr*>(&server), sizeof(server)) != SOCKET_ERROR;
}

BOOL CMailClientSocket::Send(const char* data, int length)
{
    while (length > 0) {
        int sent = send(m_hSocket, data, length, 0);
        if (sent == SOCKET_ERROR)
            return FALSE;
        data += sent;
        length -= sent;
    }
    return TRUE;
}

int CMailClientSocket::Receive(char* buffer, int length)
{
    return recv(m_hSocket, buffer, length, 0);
}

void CMailClientSocket::Close()
{
    if (m_hSocket != INVALID_SOCKET) {
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}

BOOL CMailClientSocket::IsReadable(BOOL& readable, DWORD waitMs)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(m_hSocket, &set);
    timeval wait = {static_cast<long>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1000};
    int n = select(0, &set, NULL, NULL, &wait);
    if (n == SOCKET_ERROR)
        return FALSE;
    readable = n > 0;
    return TRUE;
}
