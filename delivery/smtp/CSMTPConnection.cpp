/*
 * Speaks the client side of SMTP: connects, greets the server, moves to TLS when it is offered
 * after EHLO, logs in and sends messages over the open connection. A command goes out as a line,
 * and ExpectResponse then blocks until the whole reply is there. The reply stays in
 * m_sLastResponse, where OffersStartTls and PromptOf read it, so they must run before the next
 * command. m_bConnected tells whether the server can still be sent a QUIT. Connect has to succeed
 * before SendMessage, and Disconnect ends the dialogue.
 */
#include "CSMTPConnection.h"

#include <algorithm>

#include "MD5.h"
#include "MailLog.h"

namespace {

const char kTerminator[] = "\r\n";
const int kHostNameSize = 260;

// Gives 0 when the line does not begin with three digits; "250-SIZE" gives 2*100 + 5*10 + 0 = 250.
// The casts are needed because isdigit is undefined for negative char values.
int LineCode(const std::string& line)
{
    if (line.size() < 3 || !isdigit(static_cast<BYTE>(line[0])) ||
        !isdigit(static_cast<BYTE>(line[1])) || !isdigit(static_cast<BYTE>(line[2])))
        return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// A reply ends with a line whose code is not followed by a hyphen.
bool ReplyComplete(const std::string& data)
{
    // Without a line end at the back, the last line may still be growing.
    if (data.size() < 2 || data.compare(data.size() - 2, 2, kTerminator) != 0)
        return false;
    size_t end = data.size() - 2;
    // Looks for the line end before the final one, to cut out the last line. In "250-A\r\n250
    // B\r\n" end is 12, the earlier line end is at 5, start becomes 7 and the last line is "250
    // B": complete. "250-A\r\n" alone has no earlier line end, so start is 0 and the hyphen asks
    // for more.
    size_t start = data.rfind(kTerminator, end == 0 ? 0 : end - 1);
    start = (start == std::string::npos || start >= end) ? 0 : start + 2;
    std::string last = data.substr(start, end - start);
    return !(LineCode(last) != 0 && last.size() > 3 && last[3] == '-');
}

// Keeps the first error of a failed road across the clean-up that follows it.
struct ErrorKeeper
{
    // Read when the object is made, so it has to be declared before the first clean-up call. The
    // destructor puts the error back when the block is left, after everything else in it.
    DWORD error = GetLastError();
    ~ErrorKeeper() { SetLastError(error); }
};

}  // namespace

CSMTPConnection::CSMTPConnection() = default;

CSMTPConnection::~CSMTPConnection()
{
    // Disconnect waits for the answer to QUIT, so destroying a connected object can block until
    // the time-out.
    if (m_bConnected)
        Disconnect();
}

void CSMTPConnection::ComputeHmacMd5(const char* data, int dataLength, const char* key,
                                     int keyLength, BYTE digest[16])
{
    ::ComputeHmacMd5(data, dataLength, key, keyLength, digest);
}

// The answer is the user name, a space and the HMAC-MD5 digest as 32 lower-case hex digits, with
// the password as the key and the decoded challenge as the data. A digest byte 0x3A adds "3a": the
// high half first, then the low one.
CString CSMTPConnection::CramMd5Answer(LPCSTR user, LPCSTR password, LPCSTR challenge)
{
    BYTE digest[16];
    ComputeHmacMd5(challenge, lstrlenA(challenge), password, lstrlenA(password), digest);
    CString answer = user;
    answer += ' ';
    for (BYTE b : digest) {
        answer += "0123456789abcdef"[b >> 4];
        answer += "0123456789abcdef"[b & 0x0F];
    }
    // Unlike a memset of a buffer about to go out of scope, this call is not optimised away.
    SecureZeroMemory(digest, sizeof(digest));
    return answer;
}

// The format has to take the error number as its single argument. The error is read before
// anything else can change it and set again afterwards, so the caller still finds it after the
// report.
void CSMTPConnection::ReportWithError(LPCSTR format)
{
    DWORD error = GetLastError();
    CString text;
    text.Format(format, error);
    ReportError(text);
    SetLastError(error);
}

BOOL CSMTPConnection::Connect(LPCSTR host, int authType, LPCSTR user, LPCSTR password, int port,
                              LPCSTR localAddress)
{
    if (!m_Socket.Create()) {
        ReportWithError("CSMTPConnection::Connect, Failed to create client socket, GetLastError returns: %d\n");
        return FALSE;
    }
    if (!m_Socket.Connect(host, port, localAddress)) {
        // Kept aside because both the report and Close may change the last error before the caller
        // reads it.
        DWORD error = GetLastError();
        CString text;
        if (localAddress != NULL && *localAddress != '\0')
            text.Format("CSMTPConnection::Connect, Could not connect to the SMTP server %s on port %d from LocalAddress:%s, GetLastError returns: %d",
                        host, port, localAddress, error);
        else
            text.Format("CSMTPConnection::Connect, Could not connect to the SMTP server %s on port %d, GetLastError returns: %d",
                        host, port, error);
        ReportError(text);
        m_Socket.Close();
        SetLastError(error);
        return FALSE;
    }
    // Set as soon as the TCP connection stands, so that each later failure takes the road through
    // Disconnect. The host name is kept for StartTls, which has the certificate checked against
    // it.
    m_bConnected = TRUE;
    m_sHost = host;
    m_sTlsError.Empty();
    // The server speaks first; its 220 greeting has to be read before a command is sent, or it
    // would be taken for the answer to that command.
    if (!ExpectResponse(220)) {
        ReportError("CSMTPConnection::Connect, An unexpected SMTP login response was received");
        ErrorKeeper keep;
        Disconnect();
        return FALSE;
    }
    // The name found replaces "auto" in the member, so a later Connect on this object uses it
    // without asking again.
    if (m_sHeloHostname == "auto") {
        char name[kHostNameSize] = {};
        if (gethostname(name, sizeof(name)) == 0)
            m_sHeloHostname = name;
    }
    // Without a login a plain HELO is enough; each other authType goes through EHLO, whose reply
    // lists what the server offers.
    BOOL ok = authType == AUTH_NONE ? ConnectSMTP(m_sHeloHostname)
                                    : ConnectESMTP(m_sHeloHostname, user, password, authType);
    if (!ok) {
        ErrorKeeper keep;
        // A failed TLS handshake has already closed the socket through Abandon; calling Disconnect
        // then would only report that there is no connection.
        if (m_bConnected)
            Disconnect();
        ReportError("CSMTPConnection::Connect, An unexpected HELO/EHLO response was received");
        return FALSE;
    }
    return TRUE;
}

BOOL CSMTPConnection::ConnectSMTP(LPCSTR heloName)
{
    CString command;
    command.Format("HELO %s\r\n", heloName);
    if (!SendText(command)) {
        ReportError("CSMTPConnection::ConnectSMTP, An unexpected error occurred while sending the HELO command");
        return FALSE;
    }
    return ExpectResponse(250);
}

// The order matters: EHLO, then TLS if it is offered, then the login, so that user and password
// travel inside the TLS session whenever there is one. Once TLS has been offered, a failure to
// start it ends the login; there is no return to the clear connection.
BOOL CSMTPConnection::ConnectESMTP(LPCSTR heloName, LPCSTR user, LPCSTR password, int authType)
{
    CString command;
    command.Format("EHLO %s\r\n", heloName);
    if (!SendText(command)) {
        ReportError("CSMTPConnection::ConnectESMTP, An unexpected error occurred while sending the EHLO command");
        return FALSE;
    }
    if (!ExpectResponse(250)) {
        ReportError("CSMTPConnection::ConnectESMTP, An unexpected response was received occurred while sending the EHLO command");
        return FALSE;
    }
    if (OffersStartTls() && !StartTls(command))
        return FALSE;
    // Asked only after the TLS step, so the warnings below appear just when the login really goes
    // out in the clear.
    const BOOL clear = !m_Socket.IsTls();
    switch (authType) {
    case AUTH_CRAM_MD5:
        return CramLogin(user, password);
    case AUTH_LOGIN:
        if (clear)
            MailLog(MAIL_LOG_WARNING, "SMTP: AUTH LOGIN sends the login unencrypted across the network");
        return AuthLogin(user, password);
    case AUTH_LOGIN_PLAIN:
        if (clear)
            MailLog(MAIL_LOG_WARNING, "SMTP: AUTH LOGIN PLAIN sends the login unencrypted across the network");
        return AuthLoginPlain(user, password);
    // An unknown authType fails here, although the EHLO exchange itself went well.
    default:
        return FALSE;
    }
}

BOOL CSMTPConnection::OffersStartTls() const
{
    // The EHLO reply's lines: "250-STARTTLS" or "250 STARTTLS", any case.
    int start = 0;
    // ReadResponse has cut the final line end, so the last line finds no "\r\n" and runs to the
    // end of the string.
    while (start < m_sLastResponse.GetLength()) {
        int end = m_sLastResponse.Find("\r\n", start);
        if (end < 0)
            end = m_sLastResponse.GetLength();
        // Skips the three digits and the separator: "250-STARTTLS" leaves "STARTTLS". The whole
        // rest of the line has to match, so a longer keyword that merely begins like this does not
        // count.
        CString keyword = m_sLastResponse.Mid(start + 4, end - start - 4);
        keyword.Trim();
        if (end - start > 4 && keyword.CompareNoCase("STARTTLS") == 0)
            return TRUE;
        start = end + 2;
    }
    return FALSE;
}

// The server offered TLS: the rest of the dialogue, the login first, goes
// through it, and EHLO is asked again over it.
BOOL CSMTPConnection::StartTls(const CString& ehloCommand)
{
    if (!SendText("STARTTLS\r\n")) {
        ReportWithError("CSMTPConnection::StartTls, Failed in call to send STARTTLS command, GetLastError returns: %d");
        return FALSE;
    }
    // The handshake may begin only after the server's 220; until then both sides still speak plain
    // SMTP.
    if (!ExpectResponse(220)) {
        ReportError("CSMTPConnection::StartTls, An unexpected STARTTLS response was received");
        return FALSE;
    }
    std::string reason;
    if (!m_Socket.StartTls(m_sHost, m_dwTimeout, &reason)) {
        // Holds the handshake's status across the report and Abandon, so that the caller of
        // Connect can still read it.
        ErrorKeeper keep;
        m_sTlsError = reason.c_str();
        ReportError("CSMTPConnection::StartTls, " + m_sTlsError);
        // Nothing more can be said over a connection in this state.
        Abandon();
        return FALSE;
    }
    MailLog(MAIL_LOG_INFO, "SMTP: the connection to the server is encrypted (TLS)");
    // What the server listed before the handshake no longer counts under TLS, so the same EHLO
    // line is sent again and its reply replaces the old one in m_sLastResponse.
    if (!SendText(ehloCommand)) {
        ReportError("CSMTPConnection::ConnectESMTP, An unexpected error occurred while sending the EHLO command");
        return FALSE;
    }
    if (!ExpectResponse(250)) {
        ReportError("CSMTPConnection::ConnectESMTP, An unexpected response was received occurred while sending the EHLO command");
        return FALSE;
    }
    return TRUE;
}

// The text behind the code and its separator: "334 Password:" gives "Password:". A reply of four
// characters or fewer gives an empty prompt.
CString CSMTPConnection::PromptOf() const
{
    return m_sLastResponse.GetLength() > 4 ? m_sLastResponse.Mid(4) : CString();
}

// The server sends a base64 challenge with its 334, and the reply is one base64 line made by
// CramMd5Answer. The password itself is never sent, only a digest keyed with it.
BOOL CSMTPConnection::CramLogin(LPCSTR user, LPCSTR password)
{
    if (!SendText("AUTH CRAM-MD5\r\n")) {
        ReportError("CSMTPConnection::CramLogin, An unexpected error occurred while sending the AUTH command");
        return FALSE;
    }
    if (!ExpectResponse(334)) {
        ReportError("CSMTPConnection::CramLogin, Server does not support AUTH CRAM-MD5");
        return FALSE;
    }
    CBase64Converter coder;
    coder.Decode(PromptOf());
    // Copied out before the coder is used again for the answer. A prompt that decodes to nothing
    // counts as an empty challenge, and the server then decides with its 235 or a refusal.
    CString challenge = coder.GetBinary() ? reinterpret_cast<LPCSTR>(coder.GetBinary()) : "";
    CString answer = CramMd5Answer(user, password, challenge);
    coder.Encode(answer);
    CString line = CString(coder.GetText()) + "\r\n";
    if (!SendText(line)) {
        ReportError("CSMTPConnection::CramLogin, An unexpected error occurred while sending the username");
        return FALSE;
    }
    if (!ExpectResponse(235)) {
        ReportError("CSMTPConnection::CramLogin, AUTH CRAM-MD5 authentication was unsuccessful");
        return FALSE;
    }
    return TRUE;
}

// Two rounds of prompt and answer, all in base64. Each prompt has to decode to exactly "Username:"
// and then "Password:", case included; other wording ends the login before the value it asks for
// is sent.
BOOL CSMTPConnection::AuthLogin(LPCSTR user, LPCSTR password)
{
    if (!SendText("AUTH LOGIN\r\n")) {
        ReportError("CSMTPConnection::AuthLogin, An unexpected error occurred while sending the AUTH command");
        return FALSE;
    }
    if (!ExpectResponse(334)) {
        ReportError("CSMTPConnection::AuthLogin, Server does not support AUTH LOGIN");
        return FALSE;
    }
    CBase64Converter coder;
    coder.Decode(PromptOf());
    if (lstrcmpA(reinterpret_cast<LPCSTR>(coder.GetBinary()), "Username:") != 0 ||
        coder.GetBinary() == NULL) {
        ReportError("CSMTPConnection::AuthLogin, An unexpected request received when expecting username request");
        return FALSE;
    }
    coder.Encode(user);
    if (!SendText(CString(coder.GetText()) + "\r\n")) {
        ReportError("CSMTPConnection::AuthLogin, An unexpected error occurred while sending the username");
        return FALSE;
    }
    if (!ExpectResponse(334)) {
        ReportError("CSMTPConnection::AuthLogin, Server did not respond correctly to AUTH LOGIN username field");
        return FALSE;
    }
    coder.Decode(PromptOf());
    if (coder.GetBinary() == NULL ||
        lstrcmpA(reinterpret_cast<LPCSTR>(coder.GetBinary()), "Password:") != 0) {
        ReportError("CSMTPConnection::AuthLogin, An unexpected request received when expecting password request");
        return FALSE;
    }
    coder.Encode(password);
    if (!SendText(CString(coder.GetText()) + "\r\n")) {
        ReportError("CSMTPConnection::AuthLogin, An unexpected error occurred while sending the password");
        return FALSE;
    }
    if (!ExpectResponse(235)) {
        ReportError("CSMTPConnection::AuthLogin, AUTH LOGIN authentication was unsuccessful");
        return FALSE;
    }
    return TRUE;
}

// The same two rounds as AuthLogin, but prompts and answers are bare text without base64, so
// PromptOf is compared directly.
BOOL CSMTPConnection::AuthLoginPlain(LPCSTR user, LPCSTR password)
{
    if (!SendText("AUTH LOGIN PLAIN\r\n")) {
        ReportError("CSMTPConnection::AuthLoginPlain, An unexpected error occurred while sending the AUTH command");
        return FALSE;
    }
    if (!ExpectResponse(334)) {
        ReportError("CSMTPConnection::AuthLoginPlain, Server does not support AUTH LOGIN PLAIN");
        return FALSE;
    }
    // A prompt we do not know fails at once: a server that asked for
    // something else will never answer a line it did not ask for.
    if (PromptOf() != "Username:") {
        ReportError("CSMTPConnection::AuthLoginPlain, An unexpected request received when expecting username request");
        return FALSE;
    }
    if (!SendText(CString(user) + "\r\n")) {
        ReportError("CSMTPConnection::AuthLoginPlain, An unexpected error occurred while sending the username");
        return FALSE;
    }
    if (!ExpectResponse(334)) {
        ReportError("CSMTPConnection::AuthLoginPlain, Server did not response correctly to AUTH LOGIN PLAIN username field");
        return FALSE;
    }
    if (PromptOf() != "Password:") {
        ReportError("CSMTPConnection::AuthLoginPlain, An unexpected request received when expecting password request");
        return FALSE;
    }
    if (!SendText(CString(password) + "\r\n")) {
        ReportError("CSMTPConnection::AuthLoginPlain, An unexpected error occurred while sending the password");
        return FALSE;
    }
    if (!ExpectResponse(235)) {
        ReportError("CSMTPConnection::AuthLoginPlain, AUTH LOGIN PLAIN authentication was unsuccessful");
        return FALSE;
    }
    return TRUE;
}

BOOL CSMTPConnection::SendRCPTForRecipient(const CMailAddress& recipient)
{
    CString command;
    // The address goes into the command unchanged; AddRecipient has already refused those that
    // could split the line.
    command.Format("RCPT TO:<%s>\r\n", (LPCSTR)recipient.m_sEmailAddress);
    if (!SendText(command)) {
        ReportWithError("CSMTPConnection::SendRCPTForRecipient, Failed in call to send RCPT command, GetLastError returns: %d");
        return FALSE;
    }
    if (!ExpectResponse(250)) {
        // Set before the report so that a handler can read it, and again after it in case the
        // handler changed it. SendMessage does the same for its replies.
        SetLastError(ERROR_BAD_COMMAND);
        ReportError("CSMTPConnection::SendRCPTForRecipient, An unexpected RCPT response was received");
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    return TRUE;
}

// Sends header, body, children and closing text in the order in which WritePart puts them into a
// file. The root is sent with skipHeader, because GetHeader has already described it in the mail
// header.
BOOL CSMTPConnection::SendBodyPart(CMailBodyPart* part, BOOL skipHeader)
{
    char* text = NULL;
    int length = 0;
    if (!skipHeader) {
        // The block is freed whether or not the send worked; when the build fails, nothing is
        // sent.
        BOOL ok = part->BuildHeaderText(&text, &length) && m_Socket.Send(text, length);
        CMailBodyPart::FreeHeaderText(text);
        if (!ok) {
            ReportWithError("CSMTPConnection::SendBodyPart, Failed in call to send body parts header, GetLastError returns: %d");
            return FALSE;
        }
    }
    // Cleared because the header block is already freed: a build that failed without setting text
    // would otherwise have it freed a second time. The closing text below needs the same.
    text = NULL;
    BOOL ok = part->BuildBodyText(&text, &length) && m_Socket.Send(text, length);
    CMailBodyPart::FreeBodyText(text);
    if (!ok) {
        ReportWithError("CSMTPConnection::SendBodyPart, Failed in call to send body parts body, GetLastError returns: %d");
        return FALSE;
    }
    for (int i = 0; i < part->GetChildCount(); ++i)
        if (!SendBodyPart(part->GetChild(i), FALSE))
            return FALSE;
    if (part->GetChildCount() > 0) {
        text = NULL;
        ok = part->BuildClosingText(&text, &length) && m_Socket.Send(text, length);
        CMailBodyPart::FreeClosingText(text);
        if (!ok) {
            ReportWithError("CSMTPConnection::SendBodyPart, Failed in call to send body parts footer, GetLastError returns: %d");
            return FALSE;
        }
    }
    return TRUE;
}

// A message whose data never ended is dropped by the server: leave without QUIT.
void CSMTPConnection::Abandon()
{
    ErrorKeeper keep;
    // With the flag cleared, neither Connect nor the destructor tries to say QUIT on the closed
    // socket.
    m_bConnected = FALSE;
    m_Socket.Close();
}

BOOL CSMTPConnection::SendMessage(CMailMessage& message)
{
    const CString& sender = message.m_From.m_sEmailAddress;
    // Checked before the first command, so a bad sender costs no exchange and leaves the
    // connection ready for another message.
    if (!IsAcceptableMailAddress(sender)) {
        ReportError("CSMTPConnection::SendMessage, The sender address cannot be used: " + sender);
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    CString command;
    command.Format("MAIL FROM:<%s>\r\n", (LPCSTR)sender);
    if (!SendText(command)) {
        ReportWithError("CSMTPConnection::SendMessage, Failed in call to send MAIL command, GetLastError returns: %d");
        return FALSE;
    }
    if (!ExpectResponse(250)) {
        SetLastError(ERROR_BAD_COMMAND);
        ReportError("CSMTPConnection::SendMessage, An unexpected MAIL response was received");
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    // TO, CC and BCC are consecutive values, so one loop covers the three lists. BCC recipients
    // are named to the server here but not in the header. The first recipient refused ends the
    // whole send, before DATA.
    for (int kind = CMailMessage::TO; kind <= CMailMessage::BCC; ++kind)
        for (int i = 0; i < message.GetRecipientCount(kind); ++i)
            if (!SendRCPTForRecipient(message.GetRecipient(i, kind)))
                return FALSE;
    if (!SendText("DATA\r\n")) {
        ReportWithError("CSMTPConnection::SendMessage, Failed in call to send DATA command, GetLastError returns: %d");
        return FALSE;
    }
    if (!ExpectResponse(354)) {
        SetLastError(ERROR_BAD_COMMAND);
        ReportError("CSMTPConnection::SendMessage, An unexpected DATA response was received");
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    // After the 354 the server takes everything as message text up to the line with a single
    // period. A QUIT sent now would become part of the mail, so a failure while the content goes
    // out closes the socket through Abandon.
    if (!SendText(message.GetHeader())) {
        ReportWithError("CSMTPConnection::SendMessage, Failed in call to send the header, GetLastError returns: %d");
        Abandon();
        return FALSE;
    }
    if (!SendText("\r\n")) {
        ReportWithError("CSMTPConnection::SendMessage, Failed in call to send the header / body separator, GetLastError returns: %d");
        Abandon();
        return FALSE;
    }
    CMailBodyPart& root = message.GetRootPart();
    // Parts go out one by one through SendBodyPart. A plain message is converted to its charset
    // and has its periods doubled, so that a text line holding just a period does not end the mail
    // early.
    if (root.GetChildCount() > 0 || message.GetMime()) {
        if (!SendBodyPart(&root, TRUE)) {
            Abandon();
            return FALSE;
        }
    } else if (!SendText(DoublePeriods(ToMailCharset(root.GetText(), root.GetCharset())))) {
        ReportWithError("CSMTPConnection::SendMessage, Failed in call to send the message text, GetLastError returns: %d");
        Abandon();
        return FALSE;
    }
    // The leading line end closes the last text line, so that the period stands alone on its own
    // line.
    if (!SendText("\r\n.\r\n")) {
        ReportWithError("CSMTPConnection::SendMessage, Failed in call to send end of message indicator, GetLastError returns: %d");
        return FALSE;
    }
    // The server takes responsibility for the mail only with this 250; before it, the message does
    // not count as sent.
    if (!ExpectResponse(250)) {
        SetLastError(ERROR_BAD_COMMAND);
        ReportError("CSMTPConnection::SendMessage, An unexpected end of message response was received");
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    return TRUE;
}

// Succeeds only when the server answers QUIT with 221. Whatever it answers, the flag is cleared
// and the socket closed, so the object is disconnected afterwards even when FALSE comes back.
BOOL CSMTPConnection::Disconnect()
{
    BOOL ok = TRUE;
    if (m_bConnected) {
        if (!SendText("QUIT\r\n"))
            ReportWithError("CSMTPConnection::Disconnect, Failed in call to send QUIT command, GetLastError returns: %d");
        if (!ExpectResponse(221)) {
            SetLastError(ERROR_BAD_COMMAND);
            ReportError("CSMTPConnection::Disconnect, An unexpected QUIT response was received");
            SetLastError(ERROR_BAD_COMMAND);
            ok = FALSE;
        }
        m_bConnected = FALSE;
    } else {
        ReportError("CSMTPConnection::Disconnect, Already disconnected from SMTP server, doing nothing");
        ok = FALSE;
    }
    m_Socket.Close();
    return ok;
}

BOOL CSMTPConnection::ExpectResponse(int expectedCode)
{
    return ReadResponse(expectedCode);
}

// Collects data until ReplyComplete is satisfied, then looks for a line with the expected code. On
// success m_sLastResponse runs from that line to the end of the reply, so a multi-line EHLO answer
// is kept whole. When reading fails it holds what had arrived so far, and m_nLastCode still has
// the code of an earlier reply.
BOOL CSMTPConnection::ReadResponse(int expectedCode)
{
    std::string received;
    char chunk[4096];
    DWORD start = GetTickCount();
    while (!ReplyComplete(received)) {
        // The unsigned subtraction stays right when the tick count wraps around to zero.
        DWORD idle = GetTickCount() - start;
        if (idle > m_dwTimeout) {
            m_sLastResponse = CString(received.data(), static_cast<int>(received.size()));
            ReportError("CSMTPConnection::ReadResponse, Timed Out waiting for response from SMTP server");
            // Set after the report, so that the handler cannot replace the reason.
            WSASetLastError(WSAETIMEDOUT);
            return FALSE;
        }
        BOOL readable = FALSE;
        // idle is at most m_dwTimeout here, so the subtraction cannot go below zero. The extra 1
        // lets the last wait pass the limit: with a time-out of 60000 and idle at 59990 it is at
        // most 11 ms, where 10 would only reach the limit.
        if (!m_Socket.IsReadable(readable, std::min(m_dwPollPeriod, m_dwTimeout - idle + 1))) {
            m_sLastResponse = CString(received.data(), static_cast<int>(received.size()));
            return FALSE;
        }
        if (!readable)
            continue;
        int got = m_Socket.Receive(chunk, sizeof(chunk));
        if (got <= 0) {
            // A connection closed in order by the server is no socket error, so a reason has to be
            // set here.
            if (got == 0)
                WSASetLastError(WSAECONNRESET);
            m_sLastResponse = CString(received.data(), static_cast<int>(received.size()));
            return FALSE;
        }
        received.append(chunk, got);
        start = GetTickCount();  // the time-out counts from the last data
    }
    // Drops the final line end, which ReplyComplete has made sure of; otherwise the loop would see
    // an empty line after the last one.
    received.resize(received.size() - 2);
    size_t pos = 0;
    size_t lastLine = 0;
    while (pos <= received.size()) {
        size_t end = received.find(kTerminator, pos);
        if (end == std::string::npos)
            end = received.size();
        // Left at the code of the line looked at last, so after a mismatch callers can see what
        // the server really said; a line without a code gives 0.
        m_nLastCode = LineCode(received.substr(pos, end - pos));
        if (m_nLastCode == expectedCode) {
            m_sLastResponse = CString(received.data() + pos, static_cast<int>(received.size() - pos));
            return TRUE;
        }
        lastLine = pos;
        pos = end + 2;
    }
    // No line matched, so just the last line is kept: "550 No such user" when 250 was expected
    // stays as that text, with m_nLastCode at 550.
    m_sLastResponse = CString(received.data() + lastLine, static_cast<int>(received.size() - lastLine));
    WSASetLastError(WSAEPROTONOSUPPORT);
    return FALSE;
}
