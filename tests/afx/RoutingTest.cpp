// Where messages go: a parent's map before its controls' wrappers, commands
// a dialog leaves alone on to its owners, window objects per thread, and the
// modal loop's idle messages.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "test_window_res.h"

namespace {

const UINT kIdList = 100;
const UINT kIdLabel = 101;
const UINT kIdHostCommand = 40001;

// A parent that owner-draws, sorts, frees and colours its controls itself.
class COwnerParent : public CWnd
{
public:
    std::vector<std::string> log;
    std::vector<ULONG_PTR> deleted;
    HBRUSH hBrush = (HBRUSH)::GetStockObject(BLACK_BRUSH);

protected:
    afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS)
    {
        log.push_back("draw");
        ::FillRect(lpDIS->hDC, &lpDIS->rcItem, (HBRUSH)::GetStockObject(GRAY_BRUSH));
    }
    afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMIS)
    {
        log.push_back("measure");
        lpMIS->itemHeight = 18;
    }
    afx_msg void OnDeleteItem(int, LPDELETEITEMSTRUCT lpDIS)
    {
        log.push_back("delete");
        deleted.push_back(lpDIS->itemData);
    }
    afx_msg int OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCIS)
    {
        log.push_back("compare");
        return lpCIS->itemData1 < lpCIS->itemData2 ? -1 : lpCIS->itemData1 > lpCIS->itemData2 ? 1 : 0;
    }
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT nCtlColor)
    {
        log.push_back("colour " + std::to_string(nCtlColor));
        return hBrush;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerParent, CWnd)
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_DELETEITEM()
    ON_WM_COMPAREITEM()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// A label that colours itself unless its parent does.
class CSelfColouredStatic : public CStatic
{
protected:
    afx_msg HBRUSH CtlColor(CDC*, UINT) { return (HBRUSH)::GetStockObject(WHITE_BRUSH); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfColouredStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

int Count(const std::vector<std::string>& log, const std::string& what)
{
    return (int)std::count(log.begin(), log.end(), what);
}

}  // namespace

TEST(Routing, ParentMapSeesItsControlsMessagesBeforeTheirWrappers)
{
    COwnerParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, NULL,
                                NULL));
    // A plain wrapper over an owner-drawn, sorted list that keeps data, not text.
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT, CRect(0, 0, 150, 120), &parent,
                            kIdList));
    EXPECT_EQ(1, Count(parent.log, "measure"));
    for (ULONG_PTR data : {30, 10, 20})
        list.AddString(reinterpret_cast<LPCSTR>(data));
    EXPECT_GE(Count(parent.log, "compare"), 2);
    EXPECT_EQ(10u, list.GetItemData(0));  // sorted by the parent's comparison
    EXPECT_EQ(30u, list.GetItemData(2));
    ::RedrawWindow(parent.m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_GE(Count(parent.log, "draw"), 3);

    CSelfColouredStatic label;
    ASSERT_TRUE(label.Create("label", WS_CHILD | WS_VISIBLE, CRect(0, 130, 100, 150), &parent, kIdLabel));
    HDC hDC = ::GetDC(parent.m_hWnd);
    EXPECT_EQ((LRESULT)parent.hBrush, parent.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)hDC, (LPARAM)label.m_hWnd));
    ::ReleaseDC(parent.m_hWnd, hDC);
    EXPECT_EQ(1, Count(parent.log, "colour 6"));

    // The parent frees the items' data as the list lets them go.
    list.ResetContent();
    std::sort(parent.deleted.begin(), parent.deleted.end());
    EXPECT_EQ((std::vector<ULONG_PTR>{10, 20, 30}), parent.deleted);
    list.DestroyWindow();
    label.DestroyWindow();
    parent.DestroyWindow();
}

namespace {

// The dialog that hosts a page: it handles a command the page has no entry for.
class CHostDlg : public CDialog
{
public:
    CHostDlg() : CDialog(IDD_TEST_DDX) {}
    int nHostCommands = 0;

protected:
    afx_msg void OnHostCommand() { ++nHostCommands; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostDlg, CDialog)
    ON_COMMAND(kIdHostCommand, &CHostDlg::OnHostCommand)
END_MESSAGE_MAP()

class CCommandThread : public CWinThread
{
public:
    std::vector<UINT> seen;
    BOOL OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO*) override
    {
        seen.push_back(nID);
        return nCode == 0;
    }
};

}  // namespace

TEST(Routing, CommandsTheDialogLeavesAloneGoToItsHostThenTheThread)
{
    CHostDlg host;
    ASSERT_TRUE(host.Create(IDD_TEST_DDX));
    CDialog page;
    ASSERT_TRUE(page.Create(IDD_TEST_DDX, &host));
    CCommandThread thread;
    CWinThread* pPrevious = AfxGetThread();
    AfxSetThread(&thread);

    page.SendMessage(WM_COMMAND, MAKEWPARAM(kIdHostCommand, 0), 0);  // menu item
    page.SendMessage(WM_COMMAND, MAKEWPARAM(kIdHostCommand, 1), 0);  // accelerator
    EXPECT_EQ(2, host.nHostCommands);
    EXPECT_TRUE(thread.seen.empty());

    // Nobody in the windows has it: the thread gets it last.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(kIdHostCommand + 1, 0), 0);
    EXPECT_EQ((std::vector<UINT>{kIdHostCommand + 1}), thread.seen);
    // Other control notifications and system commands stay with the dialog.
    HWND hEdit = ::GetDlgItem(page.m_hWnd, IDC_DDX_NAME);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(kIdHostCommand, EN_CHANGE), (LPARAM)hEdit);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(SC_CLOSE, 0), 0);
    EXPECT_EQ(2, host.nHostCommands);
    EXPECT_EQ(1u, thread.seen.size());

    AfxSetThread(pPrevious);
    page.DestroyWindow();
    host.DestroyWindow();
}

TEST(Routing, AWorkerFindsAWindowThroughATemporaryObjectOfItsOwn)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "dialog", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    CWnd* pSeen = NULL;
    CWnd* pPermanentSeen = &wnd;
    HWND hSeen = NULL;
    int tempsSeen = 0;
    std::thread worker([&] {
        pPermanentSeen = CWnd::FromHandlePermanent(wnd.m_hWnd);
        pSeen = CWnd::FromHandle(wnd.m_hWnd);
        hSeen = pSeen->m_hWnd;
        tempsSeen = AfxGetTemporaryWndCount();
    });
    worker.join();
    EXPECT_EQ(nullptr, pPermanentSeen);
    EXPECT_NE(&wnd, pSeen);
    EXPECT_EQ(wnd.m_hWnd, hSeen);
    EXPECT_EQ(1, tempsSeen);
    // The window's own thread still finds its object.
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    EXPECT_EQ(&wnd, CWnd::FromHandle(wnd.m_hWnd));
    wnd.DestroyWindow();
}

namespace {

class CKickIdleDlg : public CDialog
{
public:
    CKickIdleDlg() : CDialog(IDD_TEST_DDX) {}
    std::vector<LPARAM> counts;

protected:
    afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam)
    {
        EXPECT_EQ((WPARAM)MSGF_DIALOGBOX, wParam);
        counts.push_back(lParam);
        if (lParam == 2)
            EndDialog(IDOK);
        return lParam < 2;  // more idle work until the third
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKickIdleDlg, CDialog)
    ON_MESSAGE(WM_KICKIDLE, &CKickIdleDlg::OnKickIdle)
END_MESSAGE_MAP()

void CALLBACK CancelActiveWindow(HWND, UINT, UINT_PTR, DWORD)
{
    ::PostMessageA(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

TEST(Routing, ModalLoopKicksTheDialogWhenIdle)
{
    qxtest::AllowDialogs allow;
    CKickIdleDlg dlg;
    // Ends the dialog if idle time never reaches it.
    UINT_PTR timer = ::SetTimer(NULL, 0, 3000, CancelActiveWindow);
    EXPECT_EQ(IDOK, dlg.DoModal());
    ::KillTimer(NULL, timer);
    // Other messages may restart the count; the last idle time ran through.
    ASSERT_GE(dlg.counts.size(), 3u);
    EXPECT_EQ((std::vector<LPARAM>{0, 1, 2}), std::vector<LPARAM>(dlg.counts.end() - 3, dlg.counts.end()));
}

TEST(Routing, DestroyingTheMainWindowEndsTheThreadsLoop)
{
    qxtest::PumpMessages();
    CWinThread thread;
    CWinThread* pPrevious = AfxGetThread();
    AfxSetThread(&thread);
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    thread.m_pMainWnd = &main;
    thread.m_pActiveWnd = &main;
    main.DestroyWindow();
    EXPECT_EQ(nullptr, thread.m_pMainWnd);
    EXPECT_EQ(nullptr, thread.m_pActiveWnd);
    MSG msg;
    EXPECT_TRUE(::PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    AfxSetThread(pPrevious);

    // Any other window leaves the loop alone.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    other.DestroyWindow();
    EXPECT_FALSE(::PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
}
