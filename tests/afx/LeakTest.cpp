// Opening and closing dialogs again and again leaves nothing behind: no
// window, no map entry, no temporary object, in the window's thread or in the
// workers that fed it.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxgdimaps.h>
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "test_controls_res.h"

namespace {

// Posted by the worker as its last message and mapped to OnWorkerDone; a number from WM_APP up
// cannot collide with the system's own messages.
const UINT kMsgWorkerDone = WM_APP + 40;

// Every control wrapper over the controls' template, filled as a page fills
// them; with a worker, the progress bar is fed from another thread.
class CEveryControlDlg : public CDialog
{
public:
    explicit CEveryControlDlg(CWnd* pParent) : CDialog(IDD_TEST_CONTROLS, pParent) {}

    CTreeCtrl m_tree;
    CListCtrl m_list;
    CComboBox m_combo;
    CListBox m_listBox;
    CEdit m_edit;
    CProgressCtrl m_progress;
    CEdit m_buddy;
    CSpinButtonCtrl m_spin;
    CDateTimeCtrl m_date;
    CTabCtrl m_tab;
    CButton m_check;
    CButton m_ownerDraw;
    CStatic m_static;
    // The tree only borrows this list and does not free it, so the window has to go before this
    // member does.
    CImageList m_images;
    // Written and read in the dialog's own thread only, because the worker posts a message instead
    // of setting it; that is why it needs no lock.
    BOOL m_bWorkerDone = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_TEST_TREE, m_tree);
        DDX_Control(pDX, IDC_TEST_LIST, m_list);
        DDX_Control(pDX, IDC_TEST_COMBO, m_combo);
        DDX_Control(pDX, IDC_TEST_LISTBOX, m_listBox);
        DDX_Control(pDX, IDC_TEST_EDIT, m_edit);
        DDX_Control(pDX, IDC_TEST_PROGRESS, m_progress);
        DDX_Control(pDX, IDC_TEST_BUDDY, m_buddy);
        DDX_Control(pDX, IDC_TEST_SPIN, m_spin);
        DDX_Control(pDX, IDC_TEST_DATE, m_date);
        DDX_Control(pDX, IDC_TEST_TAB, m_tab);
        DDX_Control(pDX, IDC_TEST_CHECK, m_check);
        DDX_Control(pDX, IDC_TEST_OWNERDRAW, m_ownerDraw);
        DDX_Control(pDX, IDC_TEST_STATIC, m_static);
    }
    BOOL OnInitDialog() override
    {
        // The base call comes first because it runs DoDataExchange, which ties the wrappers to
        // their controls; before that m_tree and the others have no window to fill.
        CDialog::OnInitDialog();
        m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
        m_tree.SetImageList(&m_images, TVSIL_NORMAL);
        HTREEITEM hRoot = m_tree.InsertItem("root");
        m_tree.InsertItem("child", hRoot);
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
        m_list.InsertItem(0, "row");
        m_combo.AddString("one");
        m_listBox.AddString("two");
        m_edit.SetWindowText("text");
        m_tab.InsertItem(0, "tab");
        m_progress.SetRange(0, 100);
        // Temporary objects of this thread, as handlers make them.
        GetDlgItem(IDC_TEST_STATIC)->GetFont();
        CDC* pDC = GetDC();
        pDC->SelectStockObject(BLACK_PEN);
        ReleaseDC(pDC);
        return TRUE;
    }
    afx_msg LRESULT OnWorkerDone(WPARAM, LPARAM)
    {
        m_bWorkerDone = TRUE;
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEveryControlDlg, CDialog)
    ON_MESSAGE(kMsgWorkerDone, &CEveryControlDlg::OnWorkerDone)
END_MESSAGE_MAP()

// Talks to the dialog through its handle only; the objects it finds are its
// own temporaries.
UINT FeedProgress(LPVOID pParam)
{
    HWND hDlg = static_cast<HWND>(pParam);
    CWnd* pDlg = CWnd::FromHandle(hDlg);
    HWND hProgress = pDlg->GetDlgItem(IDC_TEST_PROGRESS)->GetSafeHwnd();
    // Eleven positions, 0 to 100, are posted rather than sent, so the worker never waits for the
    // dialog's thread. Posts from one thread to another keep their order, so once kMsgWorkerDone
    // is handled the bar has already been given 100.
    for (int pos = 0; pos <= 100; pos += 10) {
        ::PostMessageA(hProgress, PBM_SETPOS, pos, 0);
        // A DC from GetDC must be released by the thread that took it, so each turn of the loop
        // pairs the two calls here.
        CDC* pDC = CWnd::FromHandle(hProgress)->GetDC();
        pDC->SelectStockObject(WHITE_BRUSH);
        CWnd::FromHandle(hProgress)->ReleaseDC(pDC);
    }
    CMenu::FromHandle(::GetSystemMenu(hDlg, FALSE));
    ::PostMessageA(hDlg, kMsgWorkerDone, 0, 0);
    return 0;
}

struct Counts
{
    int windows;
    int permanent;
    int temporaryWindows;
    int temporaryHandleObjects;
    qxtest::GuiCounts gui;
    // Decides whether a leak is noticed: a field added to the struct has to be added here, and to
    // the output operator so that a failure shows it.
    bool operator==(const Counts& o) const
    {
        return windows == o.windows && permanent == o.permanent && temporaryWindows == o.temporaryWindows &&
               temporaryHandleObjects == o.temporaryHandleObjects && gui == o.gui;
    }
};

// Lets a failed EXPECT_EQ print both snapshots in words; gtest finds it because it stands in the
// same namespace as Counts.
std::ostream& operator<<(std::ostream& os, const Counts& c)
{
    return os << "windows " << c.windows << ", permanent " << c.permanent << ", temporary windows "
              << c.temporaryWindows << ", temporary handle objects " << c.temporaryHandleObjects << ", " << c.gui;
}

// lParam points to a running total that is only added to, so the caller must start it at zero.
// Returning FALSE would end the enumeration at the first window.
BOOL CALLBACK CountWindow(HWND hWnd, LPARAM lParam)
{
    ++*reinterpret_cast<int*>(lParam);
    ::EnumChildWindows(hWnd, CountWindow, lParam);
    return TRUE;
}

// Must run in the thread that made the dialogs, since only the calling thread's windows are
// enumerated. The host window is in each snapshot alike and cancels out.
Counts Measure()
{
    Counts c = {};
    ::EnumThreadWindows(::GetCurrentThreadId(), CountWindow, (LPARAM)&c.windows);
    c.permanent = AfxGetPermanentWndCount();
    c.temporaryWindows = AfxGetTemporaryWndCount();
    c.temporaryHandleObjects = AfxGetTemporaryHandleObjectCount();
    c.gui = qxtest::CountGuiObjects();
    return c;
}

}  // namespace

// The counts the leak tests compare see a brush and a window that are left
// behind on purpose (the system's own count answers 0 under Wine).
TEST(Leak, TheObjectCountsSeeALeakedBrushAndWindow)
{
    qxtest::GuiCounts before = qxtest::CountGuiObjects();
    ASSERT_GT(before.gdi, 0) << "the GDI handle table was not found";
    HBRUSH hBrush = ::CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(before.gdi + 1, qxtest::GdiObjectCount());
    ::DeleteObject(hBrush);
    EXPECT_EQ(before.gdi, qxtest::GdiObjectCount());
    ::GetStockObject(GRAY_BRUSH);
    EXPECT_EQ(before.gdi, qxtest::GdiObjectCount()) << "stock objects are not counted";

    HWND hWnd = ::CreateWindowExA(0, "STATIC", "leak", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    HWND hChild = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, hWnd, NULL, NULL, NULL);
    ASSERT_NE(nullptr, hChild);
    EXPECT_EQ(before.user + 2, qxtest::UserObjectCount());
    // The lock keeps the wrapper alive while it is counted: two windows and one wrapper make
    // before.user + 3. Destroying the parent below also takes its child, so the counts come back
    // to the start.
    AfxLockTempMaps();
    CWnd::FromHandle(hWnd);  // a temporary wrapper counts until the maps are let go
    EXPECT_EQ(before.user + 3, qxtest::UserObjectCount());
    AfxUnlockTempMaps();
    ::DestroyWindow(hWnd);
    EXPECT_EQ(before, qxtest::CountGuiObjects());
}

TEST(Leak, TwentyRoundsOfADialogWithEveryControlLeaveWhatTheSecondLeft)
{
    AfxInitCommonControls(ICC_WIN95_CLASSES | ICC_DATE_CLASSES);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 640, 480, NULL, NULL));
    CWinThread idle;  // the thread's idle time, as its message loop runs it
    for (bool withWorker : {false, true}) {
        SCOPED_TRACE(withWorker ? "fed by a worker" : "alone");
        // Each pass gets its own baseline, taken after round 2, so that things made once in round
        // 1 and kept do not pass for a leak. One object lost per round would show as a difference
        // of 18 in round 20.
        Counts second = {};
        for (int round = 1; round <= 20; ++round) {
            std::vector<HWND> made;
            {
                // The inner block ends the dialog object, with its wrappers and image list, before
                // anything is measured.
                CEveryControlDlg dlg(&host);
                ASSERT_TRUE(dlg.Create(IDD_TEST_CONTROLS, &host));
                made.push_back(dlg.m_hWnd);
                for (HWND h = ::GetWindow(dlg.m_hWnd, GW_CHILD); h != NULL; h = ::GetWindow(h, GW_HWNDNEXT))
                    made.push_back(h);
                if (withWorker) {
                    // Started suspended so that m_bAutoDelete is cleared before the worker can
                    // finish; otherwise the object could delete itself while its handle is still
                    // being waited on. The test then owns it and deletes it.
                    CWinThread* pWorker = AfxBeginThread(FeedProgress, dlg.m_hWnd, THREAD_PRIORITY_NORMAL, 0,
                                                         CREATE_SUSPENDED);
                    ASSERT_NE(nullptr, pWorker);
                    pWorker->m_bAutoDelete = FALSE;
                    pWorker->ResumeThread();
                    // With one handle, WAIT_OBJECT_0 means the worker has ended and WAIT_OBJECT_0
                    // + 1 that messages are waiting, so they are pumped and the wait begins again.
                    // Ten seconds without either also ends the loop.
                    while (::MsgWaitForMultipleObjects(1, &pWorker->m_hThread, FALSE, 10000, QS_ALLINPUT) ==
                           WAIT_OBJECT_0 + 1)
                        qxtest::PumpMessages();
                    delete pWorker;
                    // The worker's last posts can arrive just as it ends, when the loop stops
                    // without pumping, so the queue is emptied once more before the results are
                    // checked.
                    qxtest::PumpMessages();
                    EXPECT_TRUE(dlg.m_bWorkerDone);
                    EXPECT_EQ(100, dlg.m_progress.GetPos());
                }
                dlg.DestroyWindow();
            }
            qxtest::PumpMessages();
            // Idle time follows the last messages and comes before Measure, so temporaries
            // awaiting cleanup are not counted as leaks.
            idle.OnIdle(0);
            for (HWND h : made)
                EXPECT_FALSE(::IsWindow(h));
            Counts now = Measure();
            if (round == 2)
                second = now;
            if (round == 20)
                EXPECT_EQ(second, now);
        }
    }
    host.DestroyWindow();
}

TEST(Leak, AMenuObjectTakingAnotherMenuLetsTheFirstGo)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // Kept aside because the object forgets this handle when it takes the second menu.
    HMENU hFirst = menu.m_hMenu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_FALSE(::IsMenu(hFirst));
    EXPECT_NE(&menu, CMenu::FromHandle(hFirst));  // no stale entry names the object
    EXPECT_EQ(&menu, CMenu::FromHandle(menu.m_hMenu));
    // Looking up handles can leave temporary objects in this thread's maps; they are dropped here
    // so that they do not reach later tests.
    AfxDeleteTempGdiObjects();
}
