/*
 * Records the notices and progress the engine sends to a hidden window, and runs a whole backup or
 * restore against such a window. WndProc adds to m_notices while the creating thread pumps
 * messages, so the query methods see nothing new between pumps. Both run functions start the
 * engine, wait for its closing notice, let the worker leave its running state and return the value
 * that notice carried.
 */
#include "EngineRunWindow.h"

#include "CBackupManager.h"
#include "EngineMessages.h"
#include "TestSupport.h"

EngineRunWindow::EngineRunWindow()
{
    // The class stays registered for the life of the process, and registering the same name twice
    // would fail, so later windows reuse it.
    static ATOM atom = 0;
    if (atom == 0) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "QxEngineRunWindow";
        atom = RegisterClassA(&wc);
    }
    m_hWnd = CreateWindowExA(0, "QxEngineRunWindow", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, GetModuleHandleA(NULL),
                             NULL);
    // Messages sent during creation arrive before this is set; WndProc then finds NULL and leaves
    // them to the default handler.
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

EngineRunWindow::~EngineRunWindow()
{
    DestroyWindow(m_hWnd);
}

LRESULT CALLBACK EngineRunWindow::WndProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp)
{
    EngineRunWindow* self = reinterpret_cast<EngineRunWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (self != NULL && msg == WM_ENGINE_NOTIFY) {
        const int code = static_cast<int>(wp);
        std::string text;
        if (code == 13) {
            // The receiver owns the text of a restore's file notice.
            CString* pText = reinterpret_cast<CString*>(lp);
            if (pText != NULL)
                text = pText->GetString();
            delete pText;
        } else if (lp != 0 && (code == 0 || code == 3 || code == 10 || code == 11 || code == 15 ||
                               (code >= 22 && code <= 24))) {
            text = reinterpret_cast<const char*>(lp);
        }
        // The raw lp is kept as the value. For code 13 it is a pointer already deleted above, so
        // use the text and never follow the value.
        self->m_notices.push_back({code, text, lp});
        if (self->m_onNotice)
            self->m_onNotice(self->m_notices.back());
        return 0;
    }
    if (self != NULL && msg == WM_ENGINE_PROGRESS) {
        // Keeps the low byte alone: an lp of 0x0250 gives 0x50, which is 80.
        self->m_lastProgress = static_cast<int>(lp & 0xFF);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wp, lp);
}

bool EngineRunWindow::Has(std::initializer_list<int> codes) const
{
    for (const Notice& n : m_notices) {
        for (int code : codes) {
            if (n.code == code)
                return true;
        }
    }
    return false;
}

// One of the codes is enough. The unsigned subtraction stays right when the tick count wraps: from
// 0xFFFFFFF0 to 0x10 is 32 ms. With ms at 0 the loop is not entered and the result is false.
bool EngineRunWindow::WaitFor(std::initializer_list<int> codes, DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (Has(codes)) {
            qxtest::PumpMessages(50);
            return true;
        }
        // Sleeps until a message arrives, but for 20 ms at most, so the time limit is still
        // checked when the window hears nothing.
        MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
        qxtest::PumpMessages();
    }
    return false;
}

std::vector<int> EngineRunWindow::Codes() const
{
    std::vector<int> codes;
    for (const Notice& n : m_notices)
        codes.push_back(n.code);
    return codes;
}

std::vector<std::string> EngineRunWindow::NamesOf(int code) const
{
    std::vector<std::string> names;
    for (const Notice& n : m_notices) {
        if (n.code == code)
            names.push_back(n.text);
    }
    return names;
}

int EngineRunWindow::Count(int code) const
{
    int count = 0;
    for (const Notice& n : m_notices)
        count += n.code == code;
    return count;
}

// Gives the first match when a code came more than once, and -1 when it never came.
LPARAM EngineRunWindow::Value(int code) const
{
    for (const Notice& n : m_notices) {
        if (n.code == code)
            return n.value;
    }
    return -1;
}

// Returns -100 if the backup did not start and -1 if notice 6 did not come in time, otherwise the
// value of that notice.
int RunCollectedBackup()
{
    CBackupManager& engine = theBackupManager;
    engine.m_HtmlReport.Empty();
    engine.Backup_CreateLog();
    engine.CheckDestinationSpace(0);
    EngineRunWindow window;
    if (engine.StartBackup(window.Handle()) != 0)
        return -100;
    if (!window.WaitFor({6}))
        return -1;
    // The window is destroyed on return, so the worker gets time to finish with it first.
    engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
    qxtest::PumpMessages(0);
    return static_cast<int>(window.Value(6));
}

int RunPreparedRestore()
{
    CBackupManager& engine = theBackupManager;
    EngineRunWindow window;
    engine.R_PreStartRestore();
    const int code = engine.R_StartRestore(window.Handle());
    // Moves start failures out of the way of run results: a code of 3 comes back as 4003.
    if (code != 0)
        return 4000 + code;
    if (!window.WaitFor({17}))
        return -1;
    engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
    qxtest::PumpMessages(0);
    return static_cast<int>(window.Value(17));
}
