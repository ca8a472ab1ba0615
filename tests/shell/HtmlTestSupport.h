// Helpers of the HTML control tests: the trace log captured, a parent window
// that keeps what the control posts to it, and clicks on a page's elements.
#pragma once
#include <afxwin.h>
#include <afxhtml.h>

#include <string>
#include <vector>

#include "CGlobals.h"
#include "CLogger.h"
#include "TestSupport.h"

namespace htmltest {

// Works for the length of a scope. Instances must end in reverse order of creation, because the
// destructor deletes whichever logger is global at that moment and puts back the pointer saved by
// its own constructor. The destructor's body runs before the members go, so the logger is gone
// before the lines its sink points to.
class LogCapture
{
public:
    LogCapture() : m_pPrevious(theGlobals.m_pLogger)
    {
        theGlobals.m_pLogger = new CLogger(new Sink(&lines), CLogger::LOG_INFO, 0);
    }
    ~LogCapture()
    {
        delete theGlobals.m_pLogger;
        theGlobals.m_pLogger = m_pPrevious;
    }
    // Counts lines, not occurrences: a line that holds the part twice still adds 1, and an empty
    // part matches every line.
    size_t Count(const std::string& part) const
    {
        size_t n = 0;
        for (const std::string& l : lines)
            n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    std::vector<std::string> lines;

private:
    // Reports itself as enabled whatever SetEnabled was told, so a captured line cannot be lost to
    // a switched-off sink.
    struct Sink : CLogSink
    {
        explicit Sink(std::vector<std::string>* p) : out(p) {}
        int Flush() override { return 0; }
        int Write(const std::string& text) override
        {
            out->push_back(text);
            return 0;
        }
        int SetBufferSize(int) override { return 0; }
        void SetEnabled(BOOL) override {}
        BOOL IsEnabled() override { return TRUE; }
        std::vector<std::string>* out;
    };
    CLogger* m_pPrevious;
};

// A top-level window that keeps the command texts (freeing their blocks, as
// the receiver must) and counts finished documents.
class CommandParent : public CWnd
{
public:
    BOOL CreateTop(int cx, int cy, const char* title = "html test")
    {
        return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorA(NULL, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1)), title,
                        WS_POPUP | WS_VISIBLE | WS_BORDER, CRect(20, 20, 20 + cx, 20 + cy), NULL, 0);
    }

    std::vector<std::string> commands;
    int documentsComplete = 0;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_USER + 121) {
            // The text is copied into a std::string before the block is unlocked and freed, so the
            // stored commands do not depend on it.
            auto hText = reinterpret_cast<HGLOBAL>(lParam);
            commands.push_back(static_cast<const char*>(::GlobalLock(hText)));
            ::GlobalUnlock(hText);
            ::GlobalFree(hText);
            *pResult = 0;
            return TRUE;
        }
        if (message == WM_USER + 122) {
            ++documentsComplete;
            *pResult = 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

inline HWND BrowserWindow(CHtmlBrowser* browser)
{
    return browser != nullptr ? browser->GetWindow() : NULL;
}

// The middle of a named element of the page, in the window's client area.
inline POINT ElementPoint(CHtmlBrowser* browser, const char* name)
{
    // EXPECT_NE records a failure but lets the test go on, so the explicit return below is what
    // keeps a null element away from GetElementRect.
    CHtmlElement* element = browser->GetElementByName(name);
    EXPECT_NE(element, nullptr) << name;
    if (element == nullptr)
        return POINT{-1, -1};
    RECT rc = browser->GetElementRect(element);
    EXPECT_FALSE(::IsRectEmpty(&rc)) << name;
    // A rectangle from (10, 20) to (50, 40) gives the point (30, 30).
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

inline POINT ScreenPoint(CHtmlBrowser* browser, const char* name)
{
    POINT pt = ElementPoint(browser, name);
    ::ClientToScreen(browser->GetWindow(), &pt);
    return pt;
}

inline void ClickElement(CHtmlBrowser* browser, const char* name)
{
    // Both messages are sent, not posted, so the window has handled press and release before the
    // pump runs for whatever they left in the queue.
    const POINT pt = ElementPoint(browser, name);
    ::SendMessageA(browser->GetWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageA(browser->GetWindow(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    qxtest::PumpMessages(20);
}

inline std::string ProgramPath()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, path, sizeof(path));
    return path;
}

inline std::string OwnPage(const char* name)
{
    return "res://" + ProgramPath() + "/" + name;
}

}  // namespace htmltest
