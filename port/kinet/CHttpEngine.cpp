/*
 * Downloads one URL into a file on a worker thread. StartDownload sets the events and starts Run,
 * which calls Download and turns its result into the final state of the two events. Download opens
 * a WinINet session, connection and request in turn, checks the answer, then copies the body in
 * chunks to a temporary file that is renamed at the end. The stop event works both ways: Download
 * polls it between blocking calls, and Run sets it to report failure. Progress numbers are posted
 * to the parent window, while status texts are sent and waited for.
 */
#include "CHttpEngine.h"

#include <wininet.h>

#include <vector>

namespace {

const DWORD kChunkSize = 4096;     // small, so a stop is seen soon on a slow line
const UINT kSendTimeoutMs = 1000;  // a parent that does not answer does not hold the download

// Closes a WinINet handle at the end of its scope.
class CInetHandle
{
public:
    explicit CInetHandle(HINTERNET h = NULL) : m_h(h) {}
    ~CInetHandle()
    {
        if (m_h != NULL)
            InternetCloseHandle(m_h);
    }
    // A copy would close the same handle a second time.
    CInetHandle(const CInetHandle&) = delete;
    CInetHandle& operator=(const CInetHandle&) = delete;
    operator HINTERNET() const { return m_h; }

private:
    HINTERNET m_h;
};

}  // namespace

// Each kind of handle keeps its own copy of the time-outs.
void CHttpEngine::ApplyTimeouts(void* hInternet)
{
    // WinINet takes the address of each value, hence the locals. The receive time-out also serves
    // for sending.
    DWORD connect = s_dwConnectTimeout, receive = s_dwReceiveTimeout;
    InternetSetOptionA(hInternet, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof(connect));
    InternetSetOptionA(hInternet, INTERNET_OPTION_SEND_TIMEOUT, &receive, sizeof(receive));
    InternetSetOptionA(hInternet, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof(receive));
}

DWORD CHttpEngine::s_dwConnectTimeout = 30000;
DWORD CHttpEngine::s_dwReceiveTimeout = 30000;

CHttpEngine::CHttpEngine() : m_nMode(1), m_hParent(NULL), m_bStarted(FALSE) {}

CHttpEngine::~CHttpEngine()
{
    // Destroying a std::thread that is still joinable ends the process, so the join is required.
    // The stop is noticed between WinINet calls, so the wait can last as long as the call in
    // progress.
    if (m_thread.joinable()) {
        m_evStop.Set();
        m_thread.join();
    }
}

void CHttpEngine::SetTimeouts(DWORD dwConnect, DWORD dwReceive)
{
    s_dwConnectTimeout = dwConnect;
    s_dwReceiveTimeout = dwReceive;
}

BOOL CHttpEngine::StartDownload()
{
    // The flag is not cleared again, even after a failed start, so an object serves for one
    // download.
    if (m_bStarted)
        return FALSE;
    m_bStarted = TRUE;
    // Both events are set up before the thread exists, so a caller that looks right after the
    // return finds the download running. A stop requested before this point is wiped out by the
    // reset.
    m_evStop.Reset();
    m_evRunning.Set();
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (...) {
        m_evStop.Set();
        m_evRunning.Reset();
        return FALSE;
    }
    return TRUE;
}

void CHttpEngine::Run()
{
    BOOL ok = FALSE;
    try {
        // An exception that left the thread function would end the process, so it counts as a
        // failed download here. MFC exceptions are caught by pointer and must be freed with
        // Delete.
        ok = Download();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    // The stop event must tell the outcome before the running event ends.
    if (!ok)
        m_evStop.Set();
    m_evRunning.Reset();
}

void CHttpEngine::Status(UINT message, const CString& text)
{
    if (m_hParent == NULL)
        return;
    DWORD_PTR result = 0;
    // The text belongs to the caller, so it is sent rather than posted. If the window's own thread
    // is waiting in the destructor, it cannot answer, and the time-out lets this thread go on.
    SendMessageTimeoutA(m_hParent, message, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(text)), SMTO_NORMAL,
                        kSendTimeoutMs, &result);
}

void CHttpEngine::Progress(int percent)
{
    if (m_hParent != NULL)
        PostMessageA(m_hParent, WM_HTTP_PROGRESS, 0, percent);
}

BOOL CHttpEngine::Download()
{
    if (m_hParent != NULL)
        PostMessageA(m_hParent, WM_HTTP_RESET, 0, 0);
    Progress(0);

    char host[INTERNET_MAX_HOST_NAME_LENGTH] = "";
    char path[INTERNET_MAX_URL_LENGTH] = "";
    char extra[INTERNET_MAX_URL_LENGTH] = "";
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof(path);
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = sizeof(extra);
    if (m_strUrl.IsEmpty() || !InternetCrackUrlA(m_strUrl, 0, 0, &parts))
        return FALSE;
    const bool https = parts.nScheme == INTERNET_SCHEME_HTTPS;
    if (!https && parts.nScheme != INTERNET_SCHEME_HTTP)
        return FALSE;

    Status(WM_HTTP_STATUS_HOST, CString("Connecting to ") + host + "...");
    // The session, connection and request are closed in reverse order of declaration, so a child
    // handle goes before its parent.
    CInetHandle session(InternetOpenA(m_strName.IsEmpty() ? "KInet" : static_cast<LPCSTR>(m_strName),
                                      INTERNET_OPEN_TYPE_PRECONFIG, NULL, NULL, 0));
    if (session == NULL)
        return FALSE;
    ApplyTimeouts(session);
    CInetHandle connection(InternetConnectA(session, host, parts.nPort, NULL, NULL, INTERNET_SERVICE_HTTP, 0, 0));
    if (connection == NULL || m_evStop.IsSet())
        return FALSE;
    ApplyTimeouts(connection);
    CString object = CString(path) + extra;
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_KEEP_CONNECTION;
    if (https)
        flags |= INTERNET_FLAG_SECURE;
    CInetHandle request(HttpOpenRequestA(connection, "GET", object, NULL, NULL, NULL, flags, 0));
    if (request == NULL)
        return FALSE;
    ApplyTimeouts(request);
    if (!HttpSendRequestA(request, NULL, 0, NULL, 0) || m_evStop.IsSet())
        return FALSE;

    // Where the request ended up after redirects: https stays https.
    char finalUrl[INTERNET_MAX_URL_LENGTH] = "";
    DWORD urlSize = sizeof(finalUrl);
    if (https && (!InternetQueryOptionA(request, INTERNET_OPTION_URL, finalUrl, &urlSize) ||
                  _strnicmp(finalUrl, "https:", 6) != 0))
        return FALSE;

    DWORD status = 0, size = sizeof(status);
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, NULL) ||
        status != HTTP_STATUS_OK)
        return FALSE;
    ULONGLONG expected = 0;
    bool known = false;
    // The length is read as text because the numeric query yields 32 bits, too few for a body of 4
    // GB or more. Without the header, known stays false and no percentages are posted from the
    // loop.
    char lengthText[32] = "";
    size = sizeof(lengthText);
    if (HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, lengthText, &size, NULL)) {
        expected = _strtoui64(lengthText, NULL, 10);
        known = true;
    }

    Status(WM_HTTP_STATUS, "Downloading " + m_strName + "...");
    const CString temp = m_strLocalFile + ".download";
    HANDLE hFile = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    std::vector<BYTE> chunk(kChunkSize);
    ULONGLONG received = 0;
    int lastPercent = -1;
    bool ok = true;
    for (;;) {
        if (m_evStop.IsSet()) {
            ok = false;
            break;
        }
        DWORD got = 0;
        if (!InternetReadFile(request, chunk.data(), kChunkSize, &got)) {
            ok = false;
            break;
        }
        // A successful read of zero bytes marks the end of the body.
        if (got == 0)
            break;
        DWORD written = 0;
        if (!WriteFile(hFile, chunk.data(), got, &written, NULL) || written != got) {
            ok = false;
            break;
        }
        received += got;
        if (known && expected > 0) {
            // With 4096 of 10000 bytes received this gives 40. Posting on change alone keeps a
            // large body from filling the window's message queue.
            int percent = static_cast<int>(received >= expected ? 100 : received * 100 / expected);
            if (percent != lastPercent)
                Progress(lastPercent = percent);
        }
    }
    // A body that ends at 8192 of 10000 announced bytes fails here. The flush puts the data on
    // disk before the file gets its real name.
    ok = ok && !(known && received != expected) && FlushFileBuffers(hFile);
    CloseHandle(hFile);
    // The file was opened without sharing, so it must be closed before it can be renamed or
    // deleted.
    if (ok && !m_evStop.IsSet() && MoveFileExA(temp, m_strLocalFile, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Progress(100);
        return TRUE;
    }
    DeleteFileA(temp);
    return FALSE;
}
