#include <afx.h>
#include <afxmt.h>
#include <afxthread.h>
#include <afxwin.h>
#include <afxgdimaps.h>
#include <gtest/gtest.h>


#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Waits end as soon as what they wait for happens; only a failure waits this
// long (a busy machine can make threads start late under Wine).
const DWORD kWait = 10000;

struct WorkerData
{
    LPVOID seenParam = NULL;
    CWinThread* seenThread = NULL;
    int seenPriority = 0;
    CEvent done;
};

UINT RecordAndSignal(LPVOID pParam)
{
    WorkerData* d = static_cast<WorkerData*>(pParam);
    d->seenParam = pParam;
    d->seenThread = AfxGetThread();
    d->seenPriority = ::GetThreadPriority(::GetCurrentThread());
    d->done.SetEvent();
    return 7;
}

// Takes ownership of a thread object that does not delete itself.
struct Joined
{
    explicit Joined(CWinThread* p) : thread(p) {}
    ~Joined()
    {
        // A thread still running would touch its object when it ends.
        if (thread != NULL && ::WaitForSingleObject(thread->m_hThread, 0) == WAIT_OBJECT_0)
            delete thread;
    }
    DWORD Wait()
    {
        DWORD code = 0xDEAD;
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread->m_hThread, kWait));
        ::GetExitCodeThread(thread->m_hThread, &code);
        return code;
    }
    CWinThread* thread;
};

CWinThread* BeginSuspended(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL)
{
    CWinThread* p = AfxBeginThread(proc, param, priority, 0, CREATE_SUSPENDED);
    if (p != NULL)
        p->m_bAutoDelete = FALSE;
    return p;
}

}  // namespace

TEST(Thread, WorkerRunsWithItsParameter)
{
    WorkerData d;
    CWinThread* p = AfxBeginThread(RecordAndSignal, &d);
    ASSERT_TRUE(p != NULL);
    ASSERT_TRUE(d.done.Lock(kWait));
    EXPECT_EQ(&d, d.seenParam);
    EXPECT_TRUE(d.seenThread != NULL);
    EXPECT_TRUE(AfxGetThread() == NULL);  // the test's own thread has no object
}

TEST(Thread, SuspendedWorkerGivesItsExitCodeAndPriority)
{
    WorkerData d;
    Joined j(BeginSuspended(RecordAndSignal, &d, THREAD_PRIORITY_BELOW_NORMAL));
    ASSERT_TRUE(j.thread != NULL);
    EXPECT_FALSE(d.done.Lock(20));  // not started yet
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, j.thread->GetThreadPriority());
    EXPECT_EQ(1u, j.thread->ResumeThread());  // the previous suspend count
    EXPECT_EQ(7u, j.Wait());
    EXPECT_EQ(j.thread, d.seenThread);
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, d.seenPriority);
    EXPECT_EQ(j.thread->m_hThread, static_cast<HANDLE>(*j.thread));
}

namespace {

std::atomic<int> g_destroyed{0};

class CCountedThread : public CWinThread
{
public:
    CCountedThread(AFX_THREADPROC proc, LPVOID param, CEvent* gone) : CWinThread(proc, param), m_pGone(gone) {}
    ~CCountedThread() override
    {
        ++g_destroyed;
        m_pGone->SetEvent();
    }

private:
    CEvent* m_pGone;
};

UINT ReturnAtOnce(LPVOID)
{
    return 0;
}

UINT EndEarly(LPVOID pParam)
{
    AfxEndThread(9);
    *static_cast<int*>(pParam) = 1;  // never reached
    return 0;
}

UINT Throw(LPVOID pParam)
{
    if (pParam != NULL)
        AfxThrowUserException();
    throw std::runtime_error("worker failed");
}

}  // namespace

TEST(Thread, AutoDeleteObjectGoesWithItsThread)
{
    g_destroyed = 0;
    CEvent gone(FALSE, TRUE);
    CCountedThread* p = new CCountedThread(ReturnAtOnce, NULL, &gone);
    ASSERT_TRUE(p->CreateThread());
    ASSERT_TRUE(gone.Lock(kWait));
    EXPECT_EQ(1, g_destroyed);

    // A failed or ended thread with the flag cleared stays for its owner.
    gone.ResetEvent();
    CCountedThread* kept = new CCountedThread(ReturnAtOnce, NULL, &gone);
    kept->m_bAutoDelete = FALSE;
    ASSERT_TRUE(kept->CreateThread());
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(kept->m_hThread, kWait));
    EXPECT_EQ(1, g_destroyed);
    delete kept;
    EXPECT_EQ(2, g_destroyed);
}

TEST(Thread, EndThreadAndEscapingExceptions)
{
    struct Case { const char* name; AFX_THREADPROC proc; LPVOID param; DWORD want; };
    int reached = 0;
    int flag = 1;
    const Case kCases[] = {
        {"AfxEndThread", EndEarly, &reached, 9},
        {"class-library exception", Throw, &flag, 0xFFFFFFFF},
        {"standard exception", Throw, NULL, 0xFFFFFFFF},
    };
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Joined j(BeginSuspended(c.proc, c.param));
        ASSERT_TRUE(j.thread != NULL);
        j.thread->ResumeThread();
        EXPECT_EQ(c.want, j.Wait());
    }
    EXPECT_EQ(0, reached);
    // The user was told of the failure once; a CUserException had told them already.
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(0u, prompts.Seen()[0].text.find("worker failed\n\n(Thread "));
}

namespace {

// A user-interface thread: its message loop runs until WM_QUIT.
class CLoopThread : public CWinThread
{
    DECLARE_DYNCREATE(CLoopThread)
public:
    CLoopThread() { m_bAutoDelete = FALSE; }

    BOOL InitInstance() override
    {
        MSG msg;
        ::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);  // makes the queue
        m_ready.SetEvent();
        return TRUE;
    }
    int ExitInstance() override { return CWinThread::ExitInstance() + 100; }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_APP) {
            m_nSeen += static_cast<int>(pMsg->wParam);
            CWnd::FromHandle(::GetDesktopWindow());  // a temporary object, as handlers make them
            m_nTempsMade = AfxGetTemporaryWndCount();
        }
        return CWinThread::PreTranslateMessage(pMsg);
    }
    BOOL OnIdle(LONG lCount) override
    {
        if (lCount == 0)
            ++m_nIdleRuns;
        BOOL bMore = CWinThread::OnIdle(lCount);
        m_nTempsAfterIdle = AfxGetTemporaryWndCount();
        m_idle.SetEvent();
        return bMore;
    }

    CEvent m_ready;
    CEvent m_idle;
    std::atomic<int> m_nSeen{0};
    std::atomic<int> m_nIdleRuns{0};
    std::atomic<int> m_nTempsMade{0};
    std::atomic<int> m_nTempsAfterIdle{-1};
};

IMPLEMENT_DYNCREATE(CLoopThread, CWinThread)

}  // namespace

TEST(Thread, UserInterfaceThreadRunsItsLoopUntilQuit)
{
    Joined j(AfxBeginThread(RUNTIME_CLASS(CLoopThread)));
    ASSERT_TRUE(j.thread != NULL);
    CLoopThread* t = static_cast<CLoopThread*>(j.thread);
    ASSERT_TRUE(t->m_ready.Lock(kWait));
    ASSERT_TRUE(t->m_idle.Lock(kWait));  // idle once the queue ran dry
    int idleBefore = t->m_nIdleRuns;
    EXPECT_TRUE(t->PostThreadMessage(WM_APP, 2, 0));
    EXPECT_TRUE(t->PostThreadMessage(WM_APP, 3, 0));
    ASSERT_TRUE(t->m_idle.Lock(kWait));  // idle again after the messages
    EXPECT_TRUE(t->PostThreadMessage(WM_QUIT, 5, 0));
    EXPECT_EQ(105u, j.Wait());  // PostQuitMessage's code through ExitInstance
    EXPECT_EQ(5, t->m_nSeen);
    EXPECT_GT(t->m_nIdleRuns, idleBefore);
    // Its idle time freed the temporary objects its messages made.
    EXPECT_EQ(1, t->m_nTempsMade);
    EXPECT_EQ(0, t->m_nTempsAfterIdle);

    EXPECT_TRUE(AfxBeginThread(RUNTIME_CLASS(CObject)) == NULL);  // not a thread class
}

TEST(Thread, EventResetModes)
{
    CEvent autoReset;
    EXPECT_FALSE(autoReset.Lock(0));
    EXPECT_TRUE(autoReset.SetEvent());
    EXPECT_TRUE(autoReset.Lock(0));
    EXPECT_FALSE(autoReset.Lock(0));  // the wait took it

    CEvent manual(FALSE, TRUE);
    manual.SetEvent();
    EXPECT_TRUE(manual.Lock(0));
    EXPECT_TRUE(manual.Lock(0));
    manual.ResetEvent();
    DWORD start = ::GetTickCount();
    EXPECT_FALSE(manual.Lock(30));
    EXPECT_GE(::GetTickCount() - start, 20u);
    manual.PulseEvent();  // nobody waits: it stays reset
    EXPECT_FALSE(manual.Lock(0));

    CEvent initially(TRUE, TRUE);
    EXPECT_TRUE(initially.Lock(0));

    // The same name is the same event.
    CEvent a(FALSE, TRUE, "QxThreadTestEvent");
    CEvent b(FALSE, TRUE, "QxThreadTestEvent");
    a.SetEvent();
    EXPECT_TRUE(b.Lock(0));
}

namespace {

struct WaitData
{
    CEvent* event;
    DWORD timeout;
    BOOL got;
};

UINT WaitOnEvent(LPVOID pParam)
{
    WaitData* d = static_cast<WaitData*>(pParam);
    d->got = d->event->Lock(d->timeout);
    return 0;
}

}  // namespace

TEST(Thread, AutoResetEventReleasesOneWaiter)
{
    CEvent ev;
    WaitData w1 = {&ev, kWait, FALSE};
    WaitData w2 = {&ev, 100, FALSE};
    Joined first(BeginSuspended(WaitOnEvent, &w1));
    first.thread->ResumeThread();
    Sleep(20);
    ev.SetEvent();
    first.Wait();
    EXPECT_TRUE(w1.got);
    Joined second(BeginSuspended(WaitOnEvent, &w2));
    second.thread->ResumeThread();
    second.Wait();
    EXPECT_FALSE(w2.got);  // the first waiter reset it
}

namespace {

struct CounterData
{
    CSyncObject* lock;
    int rounds;
    int counter;
};

UINT AddUnderLock(LPVOID pParam)
{
    CounterData* d = static_cast<CounterData*>(pParam);
    for (int i = 0; i < d->rounds; ++i) {
        CSingleLock lock(d->lock, TRUE);
        if (!lock.IsLocked())
            return 1;
        int v = d->counter;
        if (i % 10 == 0)
            ::Sleep(0);  // invites the other thread in, were the lock broken
        d->counter = v + 1;
    }
    return 0;
}

}  // namespace

TEST(Thread, SingleLockKeepsACounterConsistent)
{
    CCriticalSection cs;
    CMutex mutex;
    struct Case { const char* name; CSyncObject* lock; int rounds; } const kCases[] = {
        {"critical section", &cs, 2000},
        {"mutex", &mutex, 300},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CounterData d = {c.lock, c.rounds, 0};
        Joined a(BeginSuspended(AddUnderLock, &d));
        Joined b(BeginSuspended(AddUnderLock, &d));
        a.thread->ResumeThread();
        b.thread->ResumeThread();
        EXPECT_EQ(0u, a.Wait());
        EXPECT_EQ(0u, b.Wait());
        EXPECT_EQ(2 * c.rounds, d.counter);
    }

    CSingleLock lock(&cs);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Unlock());  // nothing held: still TRUE
    EXPECT_TRUE(static_cast<CRITICAL_SECTION*>(cs) == &cs.m_sect);
}

namespace {

// Takes the mutex and ends without giving it back.
UINT TakeMutex(LPVOID pParam)
{
    return static_cast<CMutex*>(pParam)->Lock(10) ? 1 : 0;
}

}  // namespace

TEST(Thread, MutexIsOwnedByOneThread)
{
    CMutex mutex(TRUE);  // owned by this thread
    {
        Joined j(BeginSuspended(TakeMutex, &mutex));
        j.thread->ResumeThread();
        EXPECT_EQ(0u, j.Wait());
    }
    EXPECT_TRUE(mutex.Unlock());
    Joined j(BeginSuspended(TakeMutex, &mutex));
    j.thread->ResumeThread();
    EXPECT_EQ(1u, j.Wait());  // taken, then abandoned when that thread ended
    CSingleLock lock(&mutex);
    EXPECT_TRUE(lock.Lock(0));  // an abandoned mutex still counts as acquired
}

TEST(Thread, SemaphoreCounts)
{
    CSemaphore sem(2, 3);
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_FALSE(sem.Lock(0));
    LONG prev = -1;
    EXPECT_TRUE(sem.Unlock(2, &prev));
    EXPECT_EQ(0, prev);
    EXPECT_TRUE(sem.Unlock());
    EXPECT_FALSE(sem.Unlock());  // past the maximum of 3

    CSingleLock a(&sem, TRUE), b(&sem, TRUE), c(&sem, TRUE), d(&sem);
    EXPECT_TRUE(a.IsLocked() && b.IsLocked() && c.IsLocked());
    EXPECT_FALSE(d.Lock(0));
    EXPECT_TRUE(c.Unlock(1, &prev));
    EXPECT_EQ(0, prev);
    EXPECT_TRUE(d.Lock(0));
}

TEST(Thread, MultiLockWaitsForAnyOrAll)
{
    CEvent first(FALSE, TRUE), second(FALSE, TRUE);
    CSemaphore sem(0, 1);
    CSyncObject* objects[] = {&first, &second, &sem};

    CMultiLock any(objects, 3);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), any.Lock(0, FALSE));
    second.SetEvent();
    EXPECT_EQ(WAIT_OBJECT_0 + 1, any.Lock(0, FALSE));
    EXPECT_FALSE(any.IsLocked(0));
    EXPECT_TRUE(any.IsLocked(1));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), any.Lock(0, TRUE));

    first.SetEvent();
    sem.Unlock();
    CMultiLock all(objects, 3, TRUE);
    EXPECT_TRUE(all.IsLocked(0) && all.IsLocked(1) && all.IsLocked(2));
    EXPECT_TRUE(all.Unlock(1));  // gives the semaphore back
    EXPECT_FALSE(all.IsLocked(2));
    EXPECT_TRUE(sem.Lock(0));

    PostThreadMessageA(::GetCurrentThreadId(), WM_APP, 0, 0);
    CMultiLock msgs(objects + 2, 1);
    EXPECT_EQ(WAIT_OBJECT_0 + 1, msgs.Lock(kWait, FALSE, QS_POSTMESSAGE));
    MSG msg;
    EXPECT_TRUE(::PeekMessageA(&msg, NULL, WM_APP, WM_APP, PM_REMOVE));
}

namespace {

// Makes temporary objects of every kind, as handlers on a worker do.
UINT UseTheLayer(LPVOID)
{
    HWND hDesktop = ::GetDesktopWindow();
    CWnd* pDesktop = CWnd::FromHandle(hDesktop);
    CDC* pDC = pDesktop->GetDC();
    pDC->SelectStockObject(WHITE_BRUSH);
    CGdiObject::FromHandle(::GetStockObject(BLACK_PEN));
    pDesktop->ReleaseDC(pDC);
    HMENU hMenu = ::CreatePopupMenu();
    CMenu::FromHandle(hMenu);
    ::DestroyMenu(hMenu);
    return 0;
}

DWORD WINAPI UseTheLayerRaw(LPVOID pParam)
{
    return UseTheLayer(pParam);
}

// Takes small blocks as soon as others free them and fills them, as a busy
// program's other threads do: memory a thread's end reads after it was freed
// then holds rubbish.
DWORD WINAPI ChurnSmallBlocks(LPVOID pParam)
{
    const std::atomic<bool>& stop = *static_cast<std::atomic<bool>*>(pParam);
    std::vector<void*> held(64, nullptr);
    for (size_t n = 0; !stop; ++n) {
        size_t slot = n % held.size();
        free(held[slot]);
        size_t size = 4 + (n % 16) * 4;
        held[slot] = malloc(size);
        if (held[slot] != NULL)
            memset(held[slot], 0xA5, size);
    }
    for (void* p : held)
        free(p);
    return 0;
}

}  // namespace

// Run by the test below as a program of its own.
TEST(Thread, DISABLED_WorkersThatUsedTheLayerEnd)
{
    const int before = AfxGetTemporaryHandleObjectCount();
    std::atomic<bool> stop{false};
    HANDLE hChurn = ::CreateThread(NULL, 0, ChurnSmallBlocks, &stop, 0, NULL);
    ASSERT_TRUE(hChurn != NULL);
    for (int i = 0; i < 16; ++i) {
        Joined j(BeginSuspended(UseTheLayer, NULL));
        ASSERT_TRUE(j.thread != NULL);
        j.thread->ResumeThread();
        EXPECT_EQ(0u, j.Wait());
        // Threads the layer did not start end the same way.
        HANDLE h = ::CreateThread(NULL, 0, UseTheLayerRaw, NULL, 0, NULL);
        ASSERT_TRUE(h != NULL);
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(h, kWait));
        ::CloseHandle(h);
    }
    stop = true;
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hChurn, kWait));
    ::CloseHandle(hChurn);
    // Each thread's temporary objects went with it.
    EXPECT_EQ(before, AfxGetTemporaryHandleObjectCount());
}

// A thread's per-thread state of the layer is freed as the thread ends, never
// by the runtime's thread_local destructors (which ran on freed memory and
// could leave the runtime's lock held, so the program never ended).
TEST(Thread, TheProgramEndsAfterWorkersThatUsedTheLayer)
{
    char self[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, self, MAX_PATH);
    std::string command = std::string("\"") + self +
                          "\" --gtest_brief=1 --gtest_also_run_disabled_tests"
                          " --gtest_filter=Thread.DISABLED_WorkersThatUsedTheLayerEnd";
    STARTUPINFOA si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
    DWORD waited = ::WaitForSingleObject(pi.hProcess, 60000);
    if (waited != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 9);
    DWORD code = 0xDEAD;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    EXPECT_EQ(WAIT_OBJECT_0, waited) << "the program did not end";
    EXPECT_EQ(0u, code);
}
