#include <afx.h>
#include <afxthread.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <new>
#include <string.h>
#include <thread>
#include <vector>

#include "CBusyCounter.h"
#include "CEventEx.h"
#include "CWaitCursorScope.h"

namespace {

int g_timerTicks = 0;
int g_posted = 0;

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD)
{
    g_timerTicks++;
}

LRESULT CALLBACK CountPosted(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP) {
        g_posted++;
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// A message-only window that counts WM_APP.
HWND MakeCounterWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountPosted;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "QxEventExCounter";
    RegisterClassA(&wc);
    return CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
}

// CPU time the calling thread has used, in milliseconds.
ULONGLONG ThreadCpuMs()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k = {{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u = {{user.dwLowDateTime, user.dwHighDateTime}};
    return (k.QuadPart + u.QuadPart) / 10000;
}

// Records the idle counts the wait runs through.
class CIdleRecorder : public CWinThread
{
public:
    BOOL OnIdle(LONG lCount) override
    {
        m_counts.push_back(lCount);
        return lCount < 2;
    }
    std::vector<LONG> m_counts;
};

void DrainQueue()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace

TEST(EventEx, StateChanges)
{
    CEventEx reset;
    CEventEx set(TRUE);
    EXPECT_FALSE(reset.IsSet());
    EXPECT_TRUE(set.IsSet());
    reset.Set();
    EXPECT_TRUE(reset.IsSet());
    EXPECT_TRUE(reset.IsSet());  // manual reset: a test does not clear it
    reset.Reset();
    EXPECT_FALSE(reset.IsSet());
    EXPECT_EQ(WaitForSingleObject(set, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // a real event handle
}

TEST(EventEx, WaitKeepsTheMessageLoopAliveUntilAnotherThreadSets)
{
    HWND hWnd = MakeCounterWindow();
    ASSERT_NE(hWnd, nullptr);
    g_timerTicks = 0;
    g_posted = 0;
    CEventEx done;
    PostMessageA(hWnd, WM_APP, 0, 0);
    UINT_PTR timer = SetTimer(NULL, 0, 30, CountTick);
    std::thread worker([&done] {
        Sleep(400);
        done.Set();
    });
    DWORD start = GetTickCount();
    ULONGLONG cpuStart = ThreadCpuMs();
    EXPECT_TRUE(done.WaitUntilSet(INFINITE));
    DWORD elapsed = GetTickCount() - start;
    ULONGLONG cpu = ThreadCpuMs() - cpuStart;
    worker.join();
    KillTimer(NULL, timer);
    DestroyWindow(hWnd);
    DrainQueue();

    EXPECT_EQ(g_posted, 1);
    EXPECT_GE(g_timerTicks, 3);
    EXPECT_GE(elapsed, 350u);
    EXPECT_LT(elapsed, 3000u);
    // The wait sleeps between messages instead of spinning.
    EXPECT_LT(cpu, 150u);
}

TEST(EventEx, WaitForResetSleepsUntilAnotherThreadResets)
{
    // The CPU clock must see a spin, or the checks below prove nothing. Spin
    // until it does: on a loaded machine the thread gets only part of the
    // wall time.
    ULONGLONG spinStart = ThreadCpuMs();
    for (DWORD t0 = GetTickCount(); ThreadCpuMs() - spinStart < 60 && GetTickCount() - t0 < 10000;) {
    }
    ASSERT_GE(ThreadCpuMs() - spinStart, 60u);

    CEventEx running(TRUE);
    std::thread worker([&running] {
        Sleep(300);
        running.Reset();
    });
    DWORD start = GetTickCount();
    ULONGLONG cpuStart = ThreadCpuMs();
    EXPECT_TRUE(running.WaitUntilReset(10000));
    DWORD elapsed = GetTickCount() - start;
    ULONGLONG cpu = ThreadCpuMs() - cpuStart;
    worker.join();
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, 3000u);
    EXPECT_LT(cpu, 150u);
}

TEST(EventEx, AlreadyInStateReturnsAfterOneRound)
{
    HWND hWnd = MakeCounterWindow();
    ASSERT_NE(hWnd, nullptr);
    g_posted = 0;
    CIdleRecorder recorder;
    CWinThread* previous = AfxGetThread();
    AfxSetThread(&recorder);
    CEventEx event;
    PostMessageA(hWnd, WM_APP, 0, 0);
    PostMessageA(hWnd, WM_APP, 0, 0);
    BOOL result = event.WaitUntilReset(INFINITE);
    AfxSetThread(previous);
    DestroyWindow(hWnd);
    EXPECT_TRUE(result);
    EXPECT_EQ(g_posted, 2);  // the queue was emptied first
    EXPECT_EQ(recorder.m_counts, (std::vector<LONG>{0, 1, 2}));
}

// A worker's last act is often to reset the event that its owner waits on,
// and the owner then destroys the object that holds the event. Set and Reset
// must be done with the event before any thread can see its new state: here
// the event's memory is wiped the moment the new state shows, so a late touch
// of the event (its lock, say) would crash the program.
TEST(EventEx, AThreadThatSeesTheNewStateMayDestroyTheEventAtOnce)
{
    alignas(CEventEx) unsigned char storage[sizeof(CEventEx)];
    for (int i = 0; i < 200; i++) {
        const bool set = i % 2 == 0;
        CEventEx* pEvent = new (storage) CEventEx(!set);
        std::thread worker([pEvent, set] {
            if (set)
                pEvent->Set();
            else
                pEvent->Reset();
        });
        while (pEvent->IsSet() != (set ? TRUE : FALSE)) {
        }
        pEvent->~CEventEx();
        memset(storage, 0, sizeof(storage));
        worker.join();
    }
}

TEST(EventEx, TimeOutAndQuit)
{
    CEventEx never;
    DWORD start = GetTickCount();
    EXPECT_FALSE(never.WaitUntilSet(200));
    DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 180u);
    EXPECT_LT(elapsed, 2000u);
    EXPECT_FALSE(never.WaitUntilSet(0));

    // A quit ends the wait and is posted again for the caller's own loop.
    PostQuitMessage(7);
    EXPECT_FALSE(never.WaitUntilSet(INFINITE));
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
}

namespace {

// A handler that holds a temporary window object across a wait that keeps the
// messages flowing.
class CWaitingWnd : public CWnd
{
public:
    HWND hOther = NULL;
    int nTempsBefore = 0;
    int nTempsAfter = 0;
    HWND hStillSeen = NULL;

protected:
    afx_msg LRESULT OnWait(WPARAM, LPARAM)
    {
        CWnd* pOther = CWnd::FromHandle(hOther);
        nTempsBefore = AfxGetTemporaryWndCount();
        CEventEx never;
        never.WaitUntilSet(30);
        nTempsAfter = AfxGetTemporaryWndCount();
        hStillSeen = pOther->m_hWnd;
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWaitingWnd, CWnd)
    ON_MESSAGE(WM_APP + 3, &CWaitingWnd::OnWait)
END_MESSAGE_MAP()

}  // namespace

TEST(EventEx, IdleTimeInsideAHandlerKeepsItsTemporaryObjects)
{
    CWinApp app;
    HWND hOther = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    CWaitingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, NULL, NULL));
    wnd.hOther = hOther;
    wnd.SendMessage(WM_APP + 3);
    EXPECT_GE(wnd.nTempsBefore, 1);
    EXPECT_EQ(wnd.nTempsBefore, wnd.nTempsAfter);
    EXPECT_EQ(hOther, wnd.hStillSeen);
    // Outside any handler, idle time frees them.
    app.OnIdle(0);
    EXPECT_EQ(0, AfxGetTemporaryWndCount());
    wnd.DestroyWindow();
    DestroyWindow(hOther);
}

TEST(BusyCounter, NestedScopesAndThreads)
{
    EXPECT_FALSE(IsAppBusy());
    {
        CWaitCursorScope outer;
        EXPECT_TRUE(IsAppBusy());
        {
            CWaitCursorScope inner;
            EXPECT_TRUE(IsAppBusy());
        }
        EXPECT_TRUE(IsAppBusy());
    }
    EXPECT_FALSE(IsAppBusy());

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([] {
            for (int i = 0; i < 2000; i++)
                g_BusyCounter.Increment();
            for (int i = 0; i < 2000; i++)
                g_BusyCounter.Decrement();
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(IsAppBusy());
    CBusyCounter own;
    own.Increment();
    EXPECT_TRUE(own.IsBusy());
    own.Decrement();
    EXPECT_FALSE(own.IsBusy());
}
