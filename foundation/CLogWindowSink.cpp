/*
 * Shows log lines in a tree control inside a window that belongs to the thread running the
 * constructor. Write appends a line to m_queue and posts WM_LOG_LINES; WindowProc receives that
 * message on the owning thread, and ShowQueuedLines moves the whole queue into the tree. m_lock is
 * held while the queue is filled or drained. The window finds its sink through GWLP_USERDATA, set
 * while the window is being created and cleared by the destructor.
 */
#include "CLogWindowSink.h"

#include <afx.h>
#include <commctrl.h>

#include <algorithm>
#include <mutex>

namespace {

const char kClassName[] = "LoggerClass";
const char kWindowTitle[] = "Logger Window";

// AfxPrompt gets the message first; the box appears only when it answers AFX_PROMPT_SHOW.
void ShowError(LPCSTR text, LPCSTR caption)
{
    AFX_PROMPT prompt = {AFX_PROMPT::messageBox, NULL, text, caption, MB_OK, 0, 0};
    if (AfxPrompt(prompt) == AFX_PROMPT_SHOW)
        ::MessageBoxA(NULL, text, caption, MB_OK);
}

// Leaves the critical section in the destructor, so an early return or an exception cannot keep it
// held. The owning thread may enter the same section again without blocking.
class CLock
{
public:
    explicit CLock(CRITICAL_SECTION& cs) : m_cs(cs) { ::EnterCriticalSection(&m_cs); }
    ~CLock() { ::LeaveCriticalSection(&m_cs); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

}  // namespace

// Both handles start as NULL because CreateWindowExA already calls WindowProc with this sink
// before it returns, and the WM_SIZE and WM_SETFOCUS cases test m_hTree.
CLogWindowSink::CLogWindowSink(int lineLimit)
    : m_bFirstWrite(TRUE), m_nLineLimit(lineLimit), m_hWnd(NULL), m_hTree(NULL), m_bEnabled(TRUE)
{
    ::InitializeCriticalSection(&m_lock);

    HINSTANCE hInstance = ::GetModuleHandleA(NULL);
    WNDCLASSA wc = {};
    wc.style = CS_NOCLOSE | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorA(NULL, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // A system colour used as a class brush must be given as its index plus one, which keeps index
    // 0 apart from a NULL brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    // A second sink finds the class already there.
    ::RegisterClassA(&wc);

    // Without WS_VISIBLE the window stays hidden until the first Write. The last argument comes
    // back in WM_NCCREATE as lpCreateParams.
    m_hWnd = ::CreateWindowExA(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                               CW_USEDEFAULT, 600, 400, NULL, NULL, hInstance, this);
    if (m_hWnd == NULL) {
        ShowError("Error at window process creation!", "Error");
        return;
    }

    // The tree view class has to be registered before a WC_TREEVIEWA window can be created; once
    // per process is enough, however many sinks are built.
    static std::once_flag commonControls;
    std::call_once(commonControls, [] {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES};
        ::InitCommonControlsEx(&icc);
    });
    RECT rc = {};
    ::GetClientRect(m_hWnd, &rc);
    m_hTree = ::CreateWindowExA(0, WC_TREEVIEWA, "",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | TVS_NOTOOLTIPS |
                                    TVS_RTLREADING | TVS_LINESATROOT,
                                0, 0, rc.right, rc.bottom, m_hWnd, NULL, hInstance, NULL);
    // The outer window stays even when the tree is missing; ShowQueuedLines then just empties the
    // queue.
    if (m_hTree == NULL)
        ShowError("Error at window process creation! Cann't create Tree Control!!!", "Error!");
}

CLogWindowSink::~CLogWindowSink()
{
    {
        // The inner block ends the lock's life before DeleteCriticalSection, since a section must
        // not be left after it is deleted.
        CLock lock(m_lock);
        if (m_hWnd != NULL) {
            // Only the owning thread may destroy the window; from any other
            // thread it is cut loose and closes itself on its own thread.
            ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
            if (::GetWindowThreadProcessId(m_hWnd, NULL) == ::GetCurrentThreadId())
                ::DestroyWindow(m_hWnd);
            else
                ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
            m_hWnd = m_hTree = NULL;
        }
    }
    ::DeleteCriticalSection(&m_lock);
}

int CLogWindowSink::Write(const std::string& text)
{
    BOOL show = FALSE;
    HWND hWnd = NULL;
    {
        CLock lock(m_lock);
        m_queue.push_back(text);
        // The flag is read and cleared under the lock, so only one caller ever gets show as TRUE,
        // even when several threads write their first lines together.
        hWnd = m_hWnd;
        show = m_bFirstWrite;
        m_bFirstWrite = FALSE;
        // Posted inside the lock: the destructor takes the same lock before it gives up the
        // window, so the handle cannot be cleared between the test and the post.
        if (hWnd != NULL)
            ::PostMessageA(hWnd, WM_LOG_LINES, 0, 0);
    }
    if (show && hWnd != NULL) {
        // Showing a window of another thread synchronously would wait for it.
        if (::GetWindowThreadProcessId(hWnd, NULL) == ::GetCurrentThreadId()) {
            ::ShowWindow(hWnd, SW_SHOWDEFAULT);
            ::UpdateWindow(hWnd);
        } else {
            ::ShowWindowAsync(hWnd, SW_SHOWDEFAULT);
        }
    }
    return 0;
}

int CLogWindowSink::SetBufferSize(int size)
{
    CLock lock(m_lock);
    m_nLineLimit = size;
    return 0;
}

void CLogWindowSink::ShowQueuedLines()
{
    // One message drains everything queued so far. If three lines arrive before the first message
    // is handled, it shows all three and the other two find an empty queue.
    CLock lock(m_lock);
    if (m_hTree != NULL) {
        for (std::string& line : m_queue) {
            // The character after a line feed stays; only the feed becomes a blank.
            std::replace(line.begin(), line.end(), '\n', ' ');
            // Lines are added at the end, so the first root item is the oldest. With a limit of 3
            // and 3 items present, the oldest goes and the new line brings the count back to 3.
            if (static_cast<int>(::SendMessageA(m_hTree, TVM_GETCOUNT, 0, 0)) >= m_nLineLimit) {
                LPARAM first = ::SendMessageA(m_hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
                if (first != 0)
                    ::SendMessageA(m_hTree, TVM_DELETEITEM, 0, first);
            }
            TVINSERTSTRUCTA tvis = {};
            tvis.hParent = TVI_ROOT;
            tvis.hInsertAfter = TVI_LAST;
            tvis.item.mask = TVIF_TEXT;
            // The tree copies the text, so the queue can be cleared afterwards. For an empty line,
            // &line[0] points at the terminating NUL.
            tvis.item.pszText = &line[0];
            ::SendMessageA(m_hTree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tvis));
        }
    }
    m_queue.clear();
}

LRESULT CALLBACK CLogWindowSink::WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // This message still goes on to DefWindowProcA below, whose result lets the creation continue.
    // Messages that arrive before it find a NULL sink.
    if (msg == WM_NCCREATE) {
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    CLogWindowSink* pSink = reinterpret_cast<CLogWindowSink*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    // A C++ exception must not travel through the system's call into this procedure, so it ends
    // here.
    try {
        switch (msg) {
        case WM_LOG_LINES:
            if (pSink != NULL)
                pSink->ShowQueuedLines();
            return 0;
        case WM_SIZE:
            if (pSink != NULL && pSink->m_hTree != NULL)
                ::MoveWindow(pSink->m_hTree, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFOCUS:
            if (pSink != NULL && pSink->m_hTree != NULL)
                ::SetFocus(pSink->m_hTree);
            return 0;
        case WM_CLOSE:
            // The window has no close command; a close request only hides it
            // so the owning thread and the log go on. A window whose sink is
            // gone has nothing left to show.
            if (pSink == NULL)
                ::DestroyWindow(hWnd);
            else
                ::ShowWindow(hWnd, SW_HIDE);
            return 0;
        // No quit message is posted: the owning thread's message loop outlives this window.
        case WM_DESTROY:
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return ::DefWindowProcA(hWnd, msg, wParam, lParam);
}
