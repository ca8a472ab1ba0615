// An exception wherever the system calls the program ends as one report (the
// text, the window's class, the message), or as a crash report; never as a
// silent death, a stack of boxes or a termination nobody hears of.
#include <afxwin.h>
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <string.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

std::vector<std::string> g_logged;

void RecordLine(LPCSTR lpszLine)
{
    g_logged.push_back(lpszLine);
}

// Collects the log seam's lines while it lives.
struct LogCapture
{
    AFX_LOG_SINK pPrevious;
    LogCapture() : pPrevious(AfxSetLogSink(RecordLine)) { g_logged.clear(); }
    ~LogCapture() { AfxSetLogSink(pPrevious); }
};

// Answers every report with OK; while the first is up, its window is painted
// again, as a real box's modal loop would.
class CRepaintingPrompts : public CPromptHandler
{
public:
    explicit CRepaintingPrompts(HWND hWnd) : m_hWnd(hWnd), m_pPrevious(AfxSetPromptHandler(this)) {}
    ~CRepaintingPrompts() override { AfxSetPromptHandler(m_pPrevious); }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        texts.push_back(prompt.lpszText);
        if (texts.size() == 1)
            ::RedrawWindow(m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        return IDOK;
    }
    std::vector<std::string> texts;

private:
    HWND m_hWnd;
    CPromptHandler* m_pPrevious;
};

class CFailingPaintWnd : public CWnd
{
public:
    int nPaints = 0;

protected:
    afx_msg void OnPaint()
    {
        ++nPaints;
        throw std::runtime_error("cannot paint");
    }
    afx_msg LRESULT OnToldUser(WPARAM, LPARAM) { AfxThrowUserException(); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFailingPaintWnd, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_APP, &CFailingPaintWnd::OnToldUser)
END_MESSAGE_MAP()

}  // namespace

TEST(Failure, APaintHandlerThatFailsAgainUnderItsReportAddsNoBox)
{
    LogCapture log;
    CFailingPaintWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, NULL, NULL));
    CRepaintingPrompts prompts(wnd.m_hWnd);
    ::RedrawWindow(wnd.m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(2, wnd.nPaints);
    ASSERT_EQ(1u, prompts.texts.size());
    EXPECT_EQ("cannot paint\n\n(CFailingPaintWnd, message 0x000F)", prompts.texts[0]);
    EXPECT_EQ(2u, g_logged.size());  // both failures are in the log
    // The failed paint does not come back at once.
    EXPECT_FALSE(::GetUpdateRect(wnd.m_hWnd, NULL, FALSE));

    // The user was told already: nothing more to show.
    wnd.SendMessage(WM_APP);
    EXPECT_EQ(1u, prompts.texts.size());
    wnd.DestroyWindow();
}

namespace {

class CFailingThread : public CWinThread
{
public:
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_APP + 5)
            throw std::runtime_error("cannot translate");
        return FALSE;
    }
    BOOL OnIdle(LONG) override
    {
        ::PostQuitMessage(5);
        throw std::runtime_error("cannot idle");
    }
};

}  // namespace

TEST(Failure, PreTranslateMessageAndOnIdleReportAndTheLoopGoesOn)
{
    qxtest::PumpMessages();
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    prompts.Answer(IDOK);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    CFailingThread thread;
    CWinThread* pPrevious = AfxGetThread();
    AfxSetThread(&thread);
    wnd.PostMessage(WM_APP + 5);
    EXPECT_TRUE(thread.PumpMessage());  // the message is dropped, the loop lives
    EXPECT_EQ(5, thread.Run());         // ends with the quit code posted before the failure
    AfxSetThread(pPrevious);
    wnd.DestroyWindow();
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ("cannot translate\n\n(CWnd, message 0x8005, PreTranslateMessage)", prompts.Seen()[0].text);
    EXPECT_EQ("cannot idle\n\n(CFailingThread, OnIdle)", prompts.Seen()[1].text);
}

namespace {

int CALLBACK ThrowingCompare(LPARAM lParam1, LPARAM lParam2, LPARAM)
{
    if (lParam1 == 2 || lParam2 == 2)
        throw std::runtime_error("cannot compare");
    return (int)(lParam1 - lParam2);
}

int g_timerCalls = 0;

void CALLBACK ThrowingTimer(HWND hWnd, UINT, UINT_PTR nID, DWORD)
{
    ++g_timerCalls;
    ::KillTimer(hWnd, nID);
    throw std::runtime_error("cannot tick");
}

}  // namespace

// In the 32-bit program an exception cannot pass the system's frames: without
// a catch at the callback's edge these end the process.
TEST(Failure, CallbacksTheSystemCallsStopExceptionsAtTheirEdge)
{
    AfxInitCommonControls(ICC_WIN95_CLASSES);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 200, 200, NULL, NULL));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 100, 100), &host, 1));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD, CRect(0, 0, 100, 100), &host, 2));
    for (int i = 1; i <= 3; ++i) {
        list.InsertItem(LVIF_TEXT | LVIF_PARAM, 0, "x", 0, 0, 0, i);
        TVINSERTSTRUCTA tvi = {};
        tvi.hParent = TVI_ROOT;
        tvi.hInsertAfter = TVI_FIRST;
        tvi.item.mask = TVIF_TEXT | TVIF_PARAM;
        tvi.item.pszText = const_cast<LPSTR>("x");
        tvi.item.lParam = i;
        tree.InsertItem(&tvi);
    }
    // The sort's caller gets the exception once the control is done.
    EXPECT_THROW(list.SortItems(ThrowingCompare, 0), std::runtime_error);
    TVSORTCB sort = {TVI_ROOT, ThrowingCompare, 0};
    EXPECT_THROW(tree.SortChildrenCB(&sort), std::runtime_error);

    // A timer procedure has no caller: it reports.
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    g_timerCalls = 0;
    host.SetTimer(7, 1, ThrowingTimer);
    for (DWORD start = ::GetTickCount(); g_timerCalls == 0 && ::GetTickCount() - start < 5000;)
        qxtest::PumpMessages(10);
    EXPECT_EQ(1, g_timerCalls);
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(0u, prompts.Seen()[0].text.find("cannot tick\n\n(CWnd, message 0x0113"));
    host.DestroyWindow();
}

namespace {

LONG WINAPI ExitAsCrashReport(EXCEPTION_POINTERS*)
{
    ::ExitProcess(77);
}

}  // namespace

// What a call of a pure virtual function comes to in this compiler's code.
extern "C" void __cxa_pure_virtual();

// Run as a child of the test below, with QX_FAILURE_CHILD naming the failure.
TEST(FailureChild, EndsTheProcess)
{
    char what[32] = "";
    if (::GetEnvironmentVariableA("QX_FAILURE_CHILD", what, sizeof(what)) == 0)
        GTEST_SKIP() << "runs as a child process";
    ::SetUnhandledExceptionFilter(ExitAsCrashReport);
    if (strcmp(what, "terminate") == 0)
        std::terminate();
    __cxa_pure_virtual();
}

TEST(Failure, WhatEndsTheProgramGoesToTheCrashReport)
{
    char exe[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, exe, MAX_PATH);
    for (const char* what : {"terminate", "pure call"}) {
        SCOPED_TRACE(what);
        ::SetEnvironmentVariableA("QX_FAILURE_CHILD", what);
        std::string command = std::string("\"") + exe + "\" --gtest_filter=FailureChild.EndsTheProcess";
        STARTUPINFOA si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(::CreateProcessA(exe, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
        ::SetEnvironmentVariableA("QX_FAILURE_CHILD", NULL);
        EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(pi.hProcess, 30000));
        DWORD code = 0;
        ::GetExitCodeProcess(pi.hProcess, &code);
        EXPECT_EQ(77u, code);  // the crash report's filter ran
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
}
