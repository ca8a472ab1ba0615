#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

const UINT kMsgCustom = WM_APP + 7;
const UINT kMsgRegistered = ::RegisterWindowMessageA("QxTestRegisteredMessage");

class CProbeWnd : public CWnd
{
public:
    std::vector<std::string> log;

    BOOL CreateProbe(CWnd* pParent = NULL)
    {
        LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursorA(NULL, IDC_ARROW));
        DWORD style = pParent != NULL ? WS_CHILD : WS_POPUP;
        return CreateEx(0, cls, "probe", style, 0, 0, 200, 100, pParent != NULL ? pParent->m_hWnd : NULL, NULL);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        log.push_back("create");
        return CWnd::OnCreate(lpcs);
    }
    afx_msg void OnOne() { log.push_back("cmd 101"); }
    afx_msg void OnRange(UINT nID) { log.push_back("range " + std::to_string(nID)); }
    afx_msg LRESULT OnCustom(WPARAM wp, LPARAM lp)
    {
        log.push_back("custom " + std::to_string(wp));
        return lp + 1;
    }
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM) { return 77; }
    afx_msg void OnDestroy()
    {
        log.push_back("destroy");
        CWnd::OnDestroy();
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_WM_CREATE()
    ON_COMMAND(101, &CProbeWnd::OnOne)
    ON_COMMAND_RANGE(200, 209, &CProbeWnd::OnRange)
    ON_MESSAGE(kMsgCustom, &CProbeWnd::OnCustom)
    ON_REGISTERED_MESSAGE(kMsgRegistered, &CProbeWnd::OnRegistered)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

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
    HWND hWnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.m_hWnd, (HWND)NULL);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), (CWnd*)NULL);
    std::vector<std::string> want = {"create", "cmd 101", "range 205", "custom 3", "destroy"};
    EXPECT_EQ(wnd.log, want);
}
