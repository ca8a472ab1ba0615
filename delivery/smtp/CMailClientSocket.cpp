/*
 * Carries a mail session over a blocking IPv4 socket, in plain text at first and through Schannel
 * once StartTls has succeeded. Create must come before Connect, and Connect before StartTls; Send,
 * Receive and IsReadable then choose the plain or the encrypted path by IsTls. Encrypted input
 * moves in stages: ReadRaw appends received bytes to the session's input, DecryptInput turns
 * complete records into plain text, and Receive hands that out. The handshake uses the same input
 * buffer, so bytes that arrive early are kept.
 */
#include "CMailClientSocket.h"

#include <schannel.h>

#include <algorithm>
#include <vector>

// State of one TLS session. The two have flags tell the destructor which handles exist, so a
// handshake may stop at any step and still release what it acquired.
struct CMailClientSocket::TlsSession
{
    CredHandle cred = {};
    CtxtHandle context = {};
    bool haveCred = false;
    bool haveContext = false;
    bool ready = false;   // the handshake is done
    bool closed = false;  // the peer ended the session, or reading failed
    std::string host;
    SecPkgContext_StreamSizes sizes = {};
    std::string input;  // received records not yet decrypted
    std::string plain;  // decrypted text not yet handed out

    ~TlsSession()
    {
        // The context was made from the credentials, so it goes first.
        if (haveContext)
            DeleteSecurityContext(&context);
        if (haveCred)
            FreeCredentialsHandle(&cred);
    }
};

CMailClientSocket::CMailClientSocket() = default;

CMailClientSocket::~CMailClientSocket()
{
    Close();
}

// Drops an earlier socket together with its TLS session, so the object can be used for another
// connection.
BOOL CMailClientSocket::Create()
{
    Close();
    m_hSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return m_hSocket != INVALID_SOCKET;
}

// Tries dotted notation before a name lookup, and takes the first address the lookup returns. A
// failed lookup is reported as WSAEINVAL whatever its cause.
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

// A local address picks the outgoing interface; its port stays 0, so the system chooses one. On
// failure the socket remains open until Close or the next Create.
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

// send may take only part of the data, so the rest is offered again until nothing is left.
BOOL CMailClientSocket::SendRaw(const char* data, int length)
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

BOOL CMailClientSocket::Send(const char* data, int length)
{
    if (!IsTls())
        return SendRaw(data, length);
    const SecPkgContext_StreamSizes& sizes = m_pTls->sizes;
    // Header, data and trailer lie next to each other, so that a finished record goes out in one
    // piece.
    std::vector<char> record(sizes.cbHeader + sizes.cbMaximumMessage + sizes.cbTrailer);
    while (length > 0) {
        // With a maximum of 16384, a text of 40000 bytes goes out as records of 16384, 16384 and
        // 7232 bytes.
        const ULONG n = std::min<ULONG>(static_cast<ULONG>(length), sizes.cbMaximumMessage);
        char* header = record.data();
        // EncryptMessage works in place, so the caller's data is copied into the record first.
        memcpy(header + sizes.cbHeader, data, n);
        SecBuffer buffers[4] = {{sizes.cbHeader, SECBUFFER_STREAM_HEADER, header},
                                {n, SECBUFFER_DATA, header + sizes.cbHeader},
                                {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, header + sizes.cbHeader + n},
                                {0, SECBUFFER_EMPTY, NULL}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        SECURITY_STATUS status = EncryptMessage(&m_pTls->context, 0, &desc, 0);
        if (status != SEC_E_OK) {
            WSASetLastError(WSAECONNABORTED);
            return FALSE;
        }
        // The lengths are read back from the buffers, as encryption may set a trailer shorter than
        // the space reserved.
        if (!SendRaw(header, static_cast<int>(buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer)))
            return FALSE;
        data += n;
        length -= static_cast<int>(n);
    }
    return TRUE;
}

// On the encrypted path this waits in steps of one second, without an overall limit, until text
// arrives or the session closes. Text already decrypted is handed out before the closing shows as
// 0, the value recv gives at the end of a connection. What does not fit the buffer waits for the
// next call.
int CMailClientSocket::Receive(char* buffer, int length)
{
    if (!IsTls())
        return recv(m_hSocket, buffer, length, 0);
    while (m_pTls->plain.empty() && !m_pTls->closed) {
        BOOL readable = FALSE;
        if (!IsReadable(readable, 1000))
            return SOCKET_ERROR;
    }
    const int n = std::min<int>(length, static_cast<int>(m_pTls->plain.size()));
    memcpy(buffer, m_pTls->plain.data(), n);
    m_pTls->plain.erase(0, n);
    return n;
}

// May be called repeatedly, since both members return to their empty state.
void CMailClientSocket::Close()
{
    m_pTls.reset();
    if (m_hSocket != INVALID_SOCKET) {
        closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}

// Needs a TLS session, ready or not. A return of TRUE with got FALSE means the wait ran out; an
// ended or failed read sets got and marks the session closed.
BOOL CMailClientSocket::ReadRaw(DWORD waitMs, BOOL& got)
{
    got = FALSE;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(m_hSocket, &set);
    // 1500 ms becomes 1 second and 500000 microseconds.
    timeval wait = {static_cast<long>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1000};
    int n = select(0, &set, NULL, NULL, &wait);
    if (n == SOCKET_ERROR)
        return FALSE;
    if (n == 0)
        return TRUE;
    char chunk[16384];
    int received = recv(m_hSocket, chunk, sizeof(chunk), 0);
    got = TRUE;
    if (received <= 0)
        m_pTls->closed = true;
    else
        m_pTls->input.append(chunk, received);
    return TRUE;
}

// One read may bring several records or part of one, so this loops until the input is used up or
// its last record is incomplete.
BOOL CMailClientSocket::DecryptInput()
{
    TlsSession& tls = *m_pTls;
    while (!tls.input.empty()) {
        // DecryptMessage decrypts in place and relabels these four buffers, so the text and any
        // surplus point into tls.input.
        SecBuffer buffers[4] = {{static_cast<ULONG>(tls.input.size()), SECBUFFER_DATA, &tls.input[0]},
                                {0, SECBUFFER_EMPTY, NULL},
                                {0, SECBUFFER_EMPTY, NULL},
                                {0, SECBUFFER_EMPTY, NULL}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        SECURITY_STATUS status = DecryptMessage(&tls.context, &desc, 0, NULL);
        // The input stays as it is, and the next ReadRaw appends the rest of the record to it.
        if (status == SEC_E_INCOMPLETE_MESSAGE)
            return TRUE;
        if (status == SEC_I_CONTEXT_EXPIRED) {
            tls.closed = true;
            tls.input.clear();
            return TRUE;
        }
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE) {
            tls.closed = true;
            tls.input.clear();
            WSASetLastError(WSAECONNABORTED);
            return FALSE;
        }
        // The surplus is copied out before the swap, because its buffer still points into
        // tls.input.
        std::string extra;
        for (int i = 1; i < 4; ++i) {
            if (buffers[i].BufferType == SECBUFFER_DATA)
                tls.plain.append(static_cast<const char*>(buffers[i].pvBuffer), buffers[i].cbBuffer);
            else if (buffers[i].BufferType == SECBUFFER_EXTRA)
                extra.assign(static_cast<const char*>(buffers[i].pvBuffer), buffers[i].cbBuffer);
        }
        tls.input.swap(extra);
        // Handshake messages after the handshake (a TLS 1.3 session ticket)
        // go back to the security package.
        if (status == SEC_I_RENEGOTIATE) {
            SECURITY_STATUS step = HandshakeStep(false);
            if (step != SEC_E_OK && step != SEC_I_CONTINUE_NEEDED && step != SEC_E_INCOMPLETE_MESSAGE) {
                tls.closed = true;
                WSASetLastError(WSAECONNABORTED);
                return FALSE;
            }
            if (step == SEC_E_INCOMPLETE_MESSAGE)
                return TRUE;
        }
    }
    return TRUE;
}

// For TLS, readable means that decrypted text is ready. The socket alone cannot tell: text may
// already be waiting here, or only part of a record may have arrived, which leaves readable FALSE.
BOOL CMailClientSocket::IsReadable(BOOL& readable, DWORD waitMs)
{
    if (IsTls()) {
        TlsSession& tls = *m_pTls;
        BOOL got = FALSE;
        if (tls.plain.empty() && !tls.closed) {
            if (!ReadRaw(waitMs, got))
                return FALSE;
            // The result can be ignored, since a failure marks the session closed and so shows up
            // as its end.
            if (got)
                DecryptInput();
        }
        // A closed session is readable: the read then reports the end.
        readable = !tls.plain.empty() || tls.closed;
        return TRUE;
    }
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

// Feeds the received bytes to Schannel and sends what it answers. The first call has no input and
// creates the context; later calls continue it. Returns the Schannel status, or WSAECONNABORTED
// when the answer could not be sent.
SECURITY_STATUS CMailClientSocket::HandshakeStep(bool first)
{
    TlsSession& tls = *m_pTls;
    const ULONG wanted = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                         ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM;
    SecBuffer in[2] = {{static_cast<ULONG>(tls.input.size()), SECBUFFER_TOKEN, tls.input.empty() ? NULL : &tls.input[0]},
                       {0, SECBUFFER_EMPTY, NULL}};
    SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, in};
    SecBuffer out[1] = {{0, SECBUFFER_TOKEN, NULL}};
    SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
    ULONG attributes = 0;
    TimeStamp expiry;
    SECURITY_STATUS status = InitializeSecurityContextA(
        &tls.cred, first ? NULL : &tls.context, const_cast<LPSTR>(tls.host.c_str()), wanted, 0, 0,
        first ? NULL : &inDesc, 0, first ? &tls.context : NULL, &outDesc, &attributes, &expiry);
    if (first && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED))
        tls.haveContext = true;
    // Tested whatever the status, because a failed step can still produce an alert for the server.
    // Schannel allocated the token, hence FreeContextBuffer.
    if (out[0].pvBuffer != NULL) {
        BOOL sent = out[0].cbBuffer == 0 ||
                    SendRaw(static_cast<const char*>(out[0].pvBuffer), static_cast<int>(out[0].cbBuffer));
        FreeContextBuffer(out[0].pvBuffer);
        if (!sent)
            return WSAECONNABORTED;
    }
    // After SEC_E_INCOMPLETE_MESSAGE the input is left whole, so that more bytes can be added and
    // the step repeated.
    if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED) {
        // What the server sent beyond this step stays for the next one.
        std::string extra;
        // The surplus is counted from the end: if 200 of 900 bytes were not used, the last 200 are
        // kept.
        if (!first && in[1].BufferType == SECBUFFER_EXTRA)
            extra = tls.input.substr(tls.input.size() - in[1].cbBuffer);
        tls.input.swap(extra);
    }
    return status;
}

// Runs the handshake on the connected socket and then checks the certificate. The timeout applies
// to each wait for data, not to the handshake as a whole.
BOOL CMailClientSocket::StartTls(LPCSTR host, DWORD timeoutMs, std::string* reason)
{
    auto fail = [&](const char* what, DWORD status) {
        char text[200];
        wsprintfA(text, "%s (0x%08lX)", what, status);
        if (reason != NULL)
            *reason = text;
        // Dropping the session makes IsTls FALSE again but leaves the socket open. The error is
        // set afterwards, as releasing the handles may change it.
        m_pTls.reset();
        SetLastError(status);
        return FALSE;
    };
    m_pTls = std::make_unique<TlsSession>();
    TlsSession& tls = *m_pTls;
    SCHANNEL_CRED settings = {};
    settings.dwVersion = SCHANNEL_CRED_VERSION;
    // The certificate is checked below, against the host name we were given.
    settings.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    SECURITY_STATUS status = AcquireCredentialsHandleA(NULL, const_cast<LPSTR>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND,
                                                       NULL, &settings, NULL, NULL, &tls.cred, &expiry);
    if (status != SEC_E_OK)
        return fail("TLS is not available", status);
    tls.haveCred = true;

    tls.host = host;
    for (;;) {
        // The context does not exist until the first step succeeds, so its absence marks that
        // step.
        status = HandshakeStep(!tls.haveContext);
        if (status == SEC_E_OK)
            break;
        if (status != SEC_I_CONTINUE_NEEDED && status != SEC_E_INCOMPLETE_MESSAGE)
            return fail(status == WSAECONNABORTED ? "TLS handshake: the connection failed" : "TLS handshake failed", status);
        // Surplus input from the last step may already hold the next message, so waiting for the
        // server then would be needless.
        if (status == SEC_E_INCOMPLETE_MESSAGE || tls.input.empty()) {
            BOOL got = FALSE;
            if (!ReadRaw(timeoutMs, got))
                return fail("TLS handshake: the connection failed", WSAGetLastError());
            if (!got)
                return fail("TLS handshake: timed out waiting for the server", WSAETIMEDOUT);
            if (tls.closed)
                return fail("TLS handshake: the server closed the connection", WSAECONNRESET);
        }
    }
    // Send lays out its records by these sizes, so they must be known before the session is ready.
    status = QueryContextAttributesA(&tls.context, SECPKG_ATTR_STREAM_SIZES, &tls.sizes);
    if (status != SEC_E_OK)
        return fail("TLS session without sizes", status);
    PCCERT_CONTEXT certificate = NULL;
    status = QueryContextAttributesA(&tls.context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate);
    if (status != SEC_E_OK || certificate == NULL)
        return fail("TLS: the server sent no certificate", status != SEC_E_OK ? status : SEC_E_CERT_UNKNOWN);
    const DWORD check = CheckCertificate(certificate, host);
    CertFreeCertificateContext(certificate);
    if (check != 0)
        return fail("TLS: the server's certificate is not trusted for this host", check);
    // Set last: until the certificate has passed, IsTls stays FALSE and Send and Receive do not
    // use the session.
    tls.ready = true;
    return TRUE;
}

// Returns 0 when the chain is accepted for this host, otherwise an error code. The usage list asks
// for a certificate meant for server authentication.
DWORD CMailClientSocket::CheckCertificate(PCCERT_CONTEXT certificate, LPCSTR host)
{
    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof(para);
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = NULL;
    // The certificate's own store is searched for intermediate certificates. A chain can be built
    // even when it is not acceptable; that is judged by the policy check below.
    if (!CertGetCertificateChain(NULL, certificate, NULL, certificate->hCertStore, &para, 0, NULL, &chain))
        return GetLastError();
    WCHAR name[256] = L"";
    MultiByteToWideChar(CP_ACP, 0, host, -1, name, 256);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbStruct = sizeof(ssl);
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = name;
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof(policy);
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS result = {};
    result.cbSize = sizeof(result);
    BOOL ok = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &result);
    // A TRUE return only says that the check could be carried out; the verdict is in dwError.
    DWORD error = ok ? result.dwError : GetLastError();
    CertFreeCertificateChain(chain);
    return error;
}

// FALSE during the handshake as well, when a session exists but is not ready.
BOOL CMailClientSocket::IsTls() const
{
    return m_pTls != nullptr && m_pTls->ready;
}
