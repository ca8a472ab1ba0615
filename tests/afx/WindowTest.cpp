/*
 * Checks the window classes with real, hidden windows: message map dispatch, reflected
 * notifications, exceptions in handlers, the lifetime of window objects and the wait cursor. The
 * probe window writes what it handles into a log, and the buttons write into their parent's log,
 * so a single list shows who was asked and in which order. Tests that count temporary objects
 * first clear the temporary maps, since objects left by earlier code would change the counts.
 */
#include <afxwin.h>
#include <afxgdimaps.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

const UINT kMsgCustom = WM_APP + 7;
// Windows chooses this number at run time, so it needs ON_REGISTERED_MESSAGE in the map instead of
// a constant message entry.
const UINT kMsgRegistered = ::RegisterWindowMessageA("QxTestRegisteredMessage");
// The three button ids are consecutive because the parent's map covers them with one range, from
// kIdReflecting to kIdPassing. An id added outside that range would not reach the parent's
// handlers.
const UINT kIdReflecting = 300;
const UINT kIdPlain = 301;
const UINT kIdPassing = 302;
// The unsigned subtraction wraps to 0xFFFFFFFE, the form a negative code takes in the unsigned
// code field of NMHDR.
const UINT kNotifyCode = 0U - 2U;  // NM_CLICK

LPCSTR ProbeClass()
{
    return AfxRegisterWndClass(0, ::LoadCursorA(NULL, IDC_ARROW));
}

class CProbeWnd : public CWnd
{
public:
    std::vector<std::string> log;

    // Without WS_VISIBLE the window never shows on the screen, and as a popup it needs no parent.
    BOOL CreateProbe() { return CreateEx(0, ProbeClass(), "probe", WS_POPUP, 0, 0, 200, 100, NULL, NULL); }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        log.push_back("create");
        return CWnd::OnCreate(lpcs);
    }
    afx_msg void OnOne() { log.push_back("cmd 101"); }
    afx_msg void OnRange(UINT nID) { log.push_back("range " + std::to_string(nID)); }
    // The result depends on lParam, so one check covers both directions: 41 goes in and 42 must
    // come back.
    afx_msg LRESULT OnCustom(WPARAM wp, LPARAM lp)
    {
        log.push_back("custom " + std::to_string(wp));
        return lp + 1;
    }
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM) { return 77; }
    afx_msg void OnClicked(UINT nID) { log.push_back("parent clicked " + std::to_string(nID)); }
    // The result tells who answered: 9 is the parent's, 5 the reflecting button's.
    afx_msg void OnNotifyClick(UINT nID, NMHDR*, LRESULT* pResult)
    {
        log.push_back("parent notify " + std::to_string(nID));
        *pResult = 9;
    }
    afx_msg void OnDestroy()
    {
        log.push_back("destroy");
        CWnd::OnDestroy();
    }

    DECLARE_MESSAGE_MAP()
};

// Ranges include both ends, so 209 would still reach OnRange and 210 does not. The control and
// notify ranges see a button's message only when the button has not kept it for itself.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_WM_CREATE()
    ON_COMMAND(101, &CProbeWnd::OnOne)
    ON_COMMAND_RANGE(200, 209, &CProbeWnd::OnRange)
    ON_MESSAGE(kMsgCustom, &CProbeWnd::OnCustom)
    ON_REGISTERED_MESSAGE(kMsgRegistered, &CProbeWnd::OnRegistered)
    ON_CONTROL_RANGE(BN_CLICKED, kIdReflecting, kIdPassing, &CProbeWnd::OnClicked)
    ON_NOTIFY_RANGE(kNotifyCode, kIdReflecting, kIdPassing, &CProbeWnd::OnNotifyClick)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// A button that handles its own click and notification (reflected by the
// parent), and one that looks at the click but lets the parent have it too.
class CReflectButton : public CWnd
{
public:
    // Not owned, and it must be set before the first click or notification, because the handlers
    // use it without a check.
    std::vector<std::string>* pLog = NULL;
    BOOL bPassOn = FALSE;

protected:
    // In the EX form the return value decides the route: TRUE ends the handling here, FALSE lets
    // the parent have the click as well. bPassOn is therefore returned inverted.
    afx_msg BOOL OnReflectedClickEx()
    {
        pLog->push_back("child saw click");
        return !bPassOn;
    }
    // The plain reflect entry has no return value to pass the message on, so the parent never sees
    // a notification handled here.
    afx_msg void OnReflectedNotify(NMHDR*, LRESULT* pResult)
    {
        pLog->push_back("child notify");
        *pResult = 5;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectButton, CWnd)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CReflectButton::OnReflectedClickEx)
    ON_NOTIFY_REFLECT(kNotifyCode, &CReflectButton::OnReflectedNotify)
END_MESSAGE_MAP()

BOOL CreateButton(CWnd& button, CWnd& parent, UINT nID)
{
    return button.CreateEx(0, "BUTTON", "b", WS_CHILD | BS_PUSHBUTTON, CRect(0, 0, 50, 20), &parent, nID);
}

LRESULT SendClick(CWnd& parent, CWnd& child)
{
    // Builds what a clicked button sends: id in the low word, code in the high word, its handle in
    // lParam. The handle marks it as coming from a control; a menu or accelerator command has 0
    // there.
    return parent.SendMessage(WM_COMMAND, MAKEWPARAM(child.GetDlgCtrlID(), BN_CLICKED), (LPARAM)child.m_hWnd);
}

LRESULT SendNotify(CWnd& parent, CWnd& child)
{
    // The header can live on the stack because SendMessage returns only after the handlers have
    // finished with it.
    NMHDR nm = {child.m_hWnd, (UINT_PTR)child.GetDlgCtrlID(), kNotifyCode};
    return parent.SendMessage(WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
}

// One handler for each kind of exception the window procedure has to stop: the library's own, a
// standard one with a text, and a plain int that carries none.
class CThrowWnd : public CWnd
{
protected:
    afx_msg LRESULT OnThrowAfx(WPARAM, LPARAM) { AfxThrowNotSupportedException(); }
    afx_msg LRESULT OnThrowStd(WPARAM, LPARAM) { throw std::runtime_error("disk on fire"); }
    afx_msg LRESULT OnThrowInt(WPARAM, LPARAM) { throw 42; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowWnd, CWnd)
    ON_MESSAGE(WM_APP + 1, &CThrowWnd::OnThrowAfx)
    ON_MESSAGE(WM_APP + 2, &CThrowWnd::OnThrowStd)
    ON_MESSAGE(WM_APP + 3, &CThrowWnd::OnThrowInt)
END_MESSAGE_MAP()

class CFailCreateWnd : public CWnd
{
protected:
    // Throws while CreateEx is still running, so the failure has to come back as its FALSE result.
    afx_msg int OnCreate(LPCREATESTRUCT) { throw std::runtime_error("no resources"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFailCreateWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

// Deletes itself with its window, as the class library's frame windows do.
class CSelfDeletingWnd : public CWnd
{
public:
    // Static because it is read after the object is gone; the test sets it back to 0 before use.
    static int s_deleted;
    ~CSelfDeletingWnd() override { ++s_deleted; }

protected:
    // The last call an object gets for its window, so nothing touches it after the delete. Such
    // objects must come from new, and a pointer to one is dead once the window is destroyed.
    void PostNcDestroy() override { delete this; }
};
int CSelfDeletingWnd::s_deleted = 0;

}  // namespace

TEST(Window, MessageMapDispatch)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateProbe());
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(101, 0), 0);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(205, 1), 0);  // accelerator
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(210, 0), 0);  // outside the range
    EXPECT_EQ(wnd.SendMessage(kMsgCustom, 3, 41), 42);
    EXPECT_EQ(wnd.SendMessage(kMsgRegistered), 77);
    // Kept because DestroyWindow clears m_hWnd, and the old value is needed to check that the
    // handle map has forgotten it.
    HWND hWnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.m_hWnd, (HWND)NULL);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);
    // Command 210 leaves no line because no entry covers it, and the registered message none
    // because its handler does not log.
    std::vector<std::string> want = {"create", "cmd 101", "range 205", "custom 3", "destroy"};
    EXPECT_EQ(wnd.log, want);
}

TEST(Window, ReflectedNotificationsReachTheControlFirst)
{
    CProbeWnd parent;
    ASSERT_TRUE(parent.CreateProbe());
    CReflectButton reflecting;
    reflecting.pLog = &parent.log;
    CReflectButton passing;
    passing.pLog = &parent.log;
    passing.bPassOn = TRUE;
    CWnd plain;
    ASSERT_TRUE(CreateButton(reflecting, parent, kIdReflecting));
    ASSERT_TRUE(CreateButton(plain, parent, kIdPlain));
    ASSERT_TRUE(CreateButton(passing, parent, kIdPassing));
    // Drops what creating the windows logged, so the list below holds only clicks and
    // notifications.
    parent.log.clear();

    SendClick(parent, reflecting);
    SendClick(parent, plain);
    SendClick(parent, passing);
    EXPECT_EQ(SendNotify(parent, reflecting), 5);
    EXPECT_EQ(SendNotify(parent, plain), 9);
    // There is no "parent clicked 300": the reflecting button kept its click. The passing button's
    // click appears twice, first from the child and then from the parent.
    std::vector<std::string> want = {"child saw click",  "parent clicked 301", "child saw click",
                                     "parent clicked 302", "child notify",     "parent notify 301"};
    EXPECT_EQ(parent.log, want);
}

TEST(Window, SystemClassIsSubclassedAtCreation)
{
    CProbeWnd parent;
    ASSERT_TRUE(parent.CreateProbe());
    CWnd button;
    ASSERT_TRUE(CreateButton(button, parent, kIdPlain));
    // A difference shows that this one window was subclassed while the system's BUTTON class kept
    // its own procedure.
    EXPECT_NE(::GetWindowLongPtrA(button.m_hWnd, GWLP_WNDPROC), ::GetClassLongPtrA(button.m_hWnd, GCLP_WNDPROC));
    // Default processing goes to the button's own procedure.
    button.SetWindowText("Press");
    CString text;
    button.GetWindowText(text);
    EXPECT_STREQ(text, "Press");
    EXPECT_EQ(parent.GetDlgItem(kIdPlain), &button);
    EXPECT_EQ(parent.GetDescendantWindow(kIdPlain, TRUE), &button);
    parent.SendMessageToDescendants(WM_SETTEXT, 0, (LPARAM) "All");
    button.GetWindowText(text);
    EXPECT_STREQ(text, "All");
}

TEST(Window, ExceptionsStopAtTheWindowProcedure)
{
    qxtest::ScriptedPrompts prompts;
    // One answer for each of the three messages that throw; the failing creation further down
    // queues its own.
    for (int i = 0; i < 3; i++)
        prompts.Answer(IDOK);
    CThrowWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, ProbeClass(), "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    EXPECT_EQ(wnd.SendMessage(WM_APP + 1), 0);
    EXPECT_EQ(wnd.SendMessage(WM_APP + 2), 0);
    EXPECT_EQ(wnd.SendMessage(WM_APP + 3), 0);
    // One report each: the text, then the window's class and the message.
    ASSERT_EQ(prompts.Seen().size(), 3u);
    // WM_APP is 0x8000, so WM_APP + 1 is reported as 0x8001. The int has no text of its own and
    // gets the general sentence.
    EXPECT_EQ(prompts.Seen()[0].text, "An unsupported operation was attempted.\n\n(CThrowWnd, message 0x8001)");
    EXPECT_EQ(prompts.Seen()[1].text, "disk on fire\n\n(CThrowWnd, message 0x8002)");
    EXPECT_EQ(prompts.Seen()[2].text, "Internal application error.\n\n(CThrowWnd, message 0x8003)");
    EXPECT_TRUE(::IsWindow(wnd.m_hWnd));  // the window lives on

    // A failing WM_CREATE fails the creation and leaves nothing behind.
    prompts.Answer(IDOK);
    // wnd still has its window and is counted here and again at the end, so only an entry left by
    // the failed creation could change the number.
    int before = AfxGetPermanentWndCount();
    CFailCreateWnd failing;
    EXPECT_FALSE(failing.CreateEx(0, ProbeClass(), "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    EXPECT_EQ(failing.m_hWnd, (HWND)NULL);
    EXPECT_EQ(AfxGetPermanentWndCount(), before);
}

TEST(Window, TemporaryObjectsGoAtIdle)
{
    AfxUnlockTempMaps(TRUE);
    HWND hDesktop = ::GetDesktopWindow();
    // No object in this program owns the desktop window, so FromHandle has to make a temporary
    // one.
    CWnd* pTemp = CWnd::FromHandle(hDesktop);
    ASSERT_NE(pTemp, (CWnd*)NULL);
    EXPECT_EQ(pTemp->m_hWnd, hDesktop);
    EXPECT_EQ(CWnd::FromHandle(hDesktop), pTemp);  // one per handle
    EXPECT_EQ(CWnd::FromHandlePermanent(hDesktop), (CWnd*)NULL);
    EXPECT_EQ(AfxGetTemporaryWndCount(), 1);
    // Locks nest: after two of them the first unlock returns FALSE and keeps the object, and only
    // the second clears the map.
    AfxLockTempMaps();
    AfxLockTempMaps();
    EXPECT_FALSE(AfxUnlockTempMaps(TRUE));  // still locked once
    EXPECT_EQ(AfxGetTemporaryWndCount(), 1);
    EXPECT_TRUE(AfxUnlockTempMaps(TRUE));
    EXPECT_EQ(AfxGetTemporaryWndCount(), 0);
}

TEST(Window, AttachDetachAndSelfDeletion)
{
    HWND hWnd = ::CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE(hWnd, (HWND)NULL);
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(hWnd));
    CWnd other;
    EXPECT_FALSE(other.Attach(hWnd));  // one object per window
    EXPECT_EQ(CWnd::FromHandle(hWnd), &wnd);
    // Detach breaks the link but leaves the window alive, so the test has to destroy it by its raw
    // handle.
    EXPECT_EQ(wnd.Detach(), hWnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);
    ::DestroyWindow(hWnd);

    CSelfDeletingWnd::s_deleted = 0;
    // There is no delete in this test: DestroyWindow leads to PostNcDestroy, which deletes the
    // object. Afterwards only the static counter may be read.
    auto* pWnd = new CSelfDeletingWnd;
    ASSERT_TRUE(pWnd->CreateEx(0, ProbeClass(), "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    pWnd->DestroyWindow();
    EXPECT_EQ(CSelfDeletingWnd::s_deleted, 1);
}

TEST(Window, HundredsOfWindowsLeaveNothingBehind)
{
    // A balanced lock and unlock clears the temporary window objects, so the baselines below do
    // not include leftovers.
    AfxLockTempMaps();
    AfxUnlockTempMaps(TRUE);
    AfxDeleteTempGdiObjects();
    int permanentBefore = AfxGetPermanentWndCount();
    int tempObjectsBefore = AfxGetTemporaryHandleObjectCount();
    // Raw handles are kept apart because the objects lose theirs when the windows go, and the last
    // loop still has to ask about each of them.
    std::vector<HWND> made;
    // Declared outside the inner scope so that the objects outlive the parent window and can be
    // checked after it has gone.
    std::vector<std::unique_ptr<CWnd>> children;
    {
        CProbeWnd parent;
        ASSERT_TRUE(parent.CreateProbe());
        made.push_back(parent.m_hWnd);
        for (int i = 0; i < 300; i++) {
            auto child = std::make_unique<CWnd>();
            ASSERT_TRUE(CreateButton(*child, parent, 1000 + i));
            CDC* pDC = child->GetDC();
            child->ReleaseDC(pDC);
            HWND hRaw = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, parent.m_hWnd, NULL, NULL, NULL);
            CWnd::FromHandle(hRaw);  // a temporary object
            made.insert(made.end(), {child->m_hWnd, hRaw});
            // Has to come last in the pass: after the move, child is empty.
            children.push_back(std::move(child));
        }
        // 300 buttons and the parent make 301. The raw STATIC windows have only temporary objects
        // and do not count here.
        EXPECT_EQ(AfxGetPermanentWndCount(), permanentBefore + 301);
        // Destroys the even entries, 150 of the 300; the odd ones are left for the parent's end.
        for (size_t i = 0; i < children.size(); i += 2)
            children[i]->DestroyWindow();  // half explicitly, the rest with the parent
    }
    // The parent took the other half with it: their objects let go of them.
    for (size_t i = 1; i < children.size(); i += 2)
        EXPECT_EQ(children[i]->m_hWnd, (HWND)NULL) << i;
    children.clear();
    AfxLockTempMaps();
    AfxUnlockTempMaps(TRUE);
    AfxDeleteTempGdiObjects();
    qxtest::PumpMessages();
    EXPECT_EQ(AfxGetPermanentWndCount(), permanentBefore);
    EXPECT_EQ(AfxGetTemporaryWndCount(), 0);
    EXPECT_EQ(AfxGetTemporaryHandleObjectCount(), tempObjectsBefore);
    // 601 handles: the parent, 300 buttons and 300 raw windows.
    for (HWND h : made)
        EXPECT_FALSE(::IsWindow(h));
}

TEST(Window, WaitCursorNests)
{
    // The system cursors are shared, so loading one again gives the same handle; the comparisons
    // rely on that, and nothing has to be freed.
    HCURSOR hArrow = ::LoadCursorA(NULL, IDC_ARROW);
    HCURSOR hWait = ::LoadCursorA(NULL, IDC_WAIT);
    ::SetCursor(hArrow);
    {
        CWaitCursor outer;
        EXPECT_EQ(::GetCursor(), hWait);
        {
            // Ends at once. Its destructor must not bring the arrow back while the outer object is
            // still alive.
            CWaitCursor inner;
        }
        EXPECT_EQ(::GetCursor(), hWait);  // the outer wait still runs
    }
    EXPECT_EQ(::GetCursor(), hArrow);
}
