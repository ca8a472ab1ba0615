/*
 * Checks which addresses a link control agrees to open and how its state and colour follow. A
 * click sent to the control ends in the installed COutsideActions object; RecordedLinks takes that
 * place, so the tests note the request and launch nothing. The recorder is created before the
 * LinkFixture in each test, so it is still installed while the control is being destroyed.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CHLinkCtrl.h"
#include "COutsideActions.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

namespace {

// Installs itself for its own lifetime and puts the previous object back at the end. Several
// recorders must therefore end in reverse order, as local objects do.
class RecordedLinks : public COutsideActions
{
public:
    RecordedLinks() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedLinks() override { SetOutsideActions(m_pPrevious); }

    // The answer set in succeed is what the link takes as the outcome of opening.
    BOOL OpenLink(HWND hWndParent, LPCSTR url) override
    {
        opened.push_back(url);
        parents.push_back(hWndParent);
        return succeed;
    }
    void Execute(HWND, LPCSTR, LPCSTR file, LPCSTR, int) override { executed.push_back(file); }

    std::vector<std::string> opened;
    std::vector<HWND> parents;
    std::vector<std::string> executed;
    BOOL succeed = TRUE;

private:
    // Declared last on purpose of order: members are initialised as declared, so the records above
    // are ready when SetOutsideActions receives this object.
    COutsideActions* m_pPrevious;
};

struct LinkFixture
{
    CRecordingParent parent{0, 0};
    CHLinkCtrl link;

    LinkFixture()
    {
        EXPECT_TRUE(parent.CreateTop(300, 80));
        EXPECT_TRUE(link.Create("Visit us", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 10, 200, 30), &parent, 1301));
    }
    // The button message is handled directly; the pump afterwards delivers whatever it posted.
    void Click()
    {
        link.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        qxtest::PumpMessages(50);
    }
};

}  // namespace

TEST(HLinkCtrl, OpensWebAndMailAddressesOnly)
{
    struct Case
    {
        const char* target;
        const char* opened;  // NULL: refused
    } cases[] = {
        {"http://example.org/help", "http://example.org/help"},
        {"HTTPS://example.org", "HTTPS://example.org"},
        {"ftp://files.example.org/pub", "ftp://files.example.org/pub"},
        {"MailTo:support@example.org", "MailTo:support@example.org"},
        {"www.example.org", "http://www.example.org"},
        {"C:\\Windows\\system32\\notepad.exe", NULL},
        {"notepad", NULL},
        {"\\\\server\\share\\setup.exe", NULL},
        {"file:///C:/Windows/regedit.exe", NULL},
        {"javascript:alert(1)", NULL},
        {"wwwroot\\run.bat", NULL},
        {"", NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        RecordedLinks actions;
        LinkFixture f;
        f.link.SetHyperLink(c.target);
        f.Click();
        // Execute must stay unused for accepted addresses as well as refused ones.
        EXPECT_TRUE(actions.executed.empty());
        if (c.opened) {
            EXPECT_EQ(actions.opened, std::vector<std::string>{c.opened});
            EXPECT_EQ(actions.parents, std::vector<HWND>{f.parent.m_hWnd});
            EXPECT_EQ(f.link.GetState(), CHLinkCtrl::kVisited);
        } else {
            EXPECT_TRUE(actions.opened.empty());
            EXPECT_EQ(f.link.GetState(), CHLinkCtrl::kNormal);
        }
    }
}

TEST(HLinkCtrl, StateAndColourFollowOpeningAndHover)
{
    RecordedLinks actions;
    LinkFixture f;
    f.link.SetHyperLink("http://example.org");

    actions.succeed = FALSE;  // a failed open leaves the link unvisited
    f.Click();
    EXPECT_EQ(actions.opened.size(), 1u);
    EXPECT_EQ(f.link.GetState(), CHLinkCtrl::kNormal);

    // With the flag off a click opens nothing, so the count stays at 1 from the failed attempt.
    f.link.m_bOpenOnClick = FALSE;
    actions.succeed = TRUE;
    f.Click();
    EXPECT_EQ(actions.opened.size(), 1u);
    f.link.m_bOpenOnClick = TRUE;

    f.link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(f.link.GetState(), CHLinkCtrl::kHover);
    EXPECT_EQ(f.link.StateColour(), RGB(255, 0, 0));
    f.Click();  // opened while hovering: visited once the mouse leaves
    // The control is 190 pixels wide, so x = 500 is outside it. Until then the hover state hides
    // the visited one.
    f.link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 5));
    EXPECT_EQ(f.link.GetState(), CHLinkCtrl::kVisited);
    EXPECT_EQ(f.link.StateColour(), RGB(128, 0, 128));
    // The link must not keep the mouse captured after the pointer has left.
    EXPECT_EQ(::GetCapture(), (HWND)NULL);

    // The parent's colouring request comes back to the link: underlined, in its colour.
    HDC hDC = ::GetDC(f.link.m_hWnd);
    HBRUSH brush = (HBRUSH)f.parent.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)hDC, (LPARAM)f.link.m_hWnd);
    EXPECT_EQ(brush, (HBRUSH)::GetStockObject(NULL_BRUSH));
    EXPECT_EQ(::GetTextColor(hDC), RGB(128, 0, 128));
    LOGFONTA lf = {};
    ::GetObjectA(::GetCurrentObject(hDC, OBJ_FONT), sizeof(lf), &lf);
    EXPECT_TRUE(lf.lfUnderline);
    ::ReleaseDC(f.link.m_hWnd, hDC);
    // A static control without SS_NOTIFY lets mouse input fall through to its parent. The fixture
    // does not pass the style, so the control has to add it.
    EXPECT_TRUE(f.link.GetStyle() & SS_NOTIFY);
}
