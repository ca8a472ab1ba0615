// The log window read back through the tree view's own messages.
#include <afx.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CLogWindowSink.h"
#include "CLogger.h"
#include "TestSupport.h"

namespace {

// The sink's window is the only one of its class while a test runs.
HWND LogWindow()
{
    // FindWindowA looks among the desktop's top-level windows by class and title and gives NULL
    // when none fits, so the helper needs no access to the sink's own members.
    return ::FindWindowA("LoggerClass", "Logger Window");
}

// The tree is looked up as a direct child by control class. With a NULL parent FindWindowExA would
// search the desktop's children instead, so call this while a sink exists.
HWND LogTree()
{
    return ::FindWindowExA(LogWindow(), NULL, WC_TREEVIEWA, NULL);
}

// Follows the root items from the first through TVGN_NEXT, so the result is the top-level items in
// display order. An empty tree gives an empty vector, and so does a missing one, because a message
// sent to a NULL window returns 0.
std::vector<std::string> TreeLines()
{
    std::vector<std::string> lines;
    HWND tree = LogTree();
    LPARAM item = ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    while (item != 0) {
        // The control copies the item's text here and cuts it to cchTextMax characters, the
        // closing null included, so a line longer than 1023 characters would come back shortened.
        char text[1024] = "";
        TVITEMA tvi = {};
        tvi.mask = TVIF_TEXT;
        tvi.hItem = reinterpret_cast<HTREEITEM>(item);
        tvi.pszText = text;
        tvi.cchTextMax = sizeof(text);
        ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
        lines.push_back(text);
        item = ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, item);
    }
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LogWindowSink, WindowAndTreeAsBuilt)
{
    CLogWindowSink sink(10);
    HWND wnd = LogWindow();
    ASSERT_NE(nullptr, wnd);
    HWND tree = LogTree();
    ASSERT_NE(nullptr, tree);

    // Building the sink must not put a window on the screen; the first line written does that.
    EXPECT_FALSE(::IsWindowVisible(wnd));
    EXPECT_EQ(nullptr, ::GetWindow(wnd, GW_OWNER));
    // Compared through a mask because Windows adds bits of its own, such as WS_CLIPSIBLINGS on a
    // top-level window.
    const LONG_PTR style = ::GetWindowLongPtrA(wnd, GWL_STYLE);
    EXPECT_EQ(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
              style & (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN));
    RECT rc;
    ::GetWindowRect(wnd, &rc);
    // These are outer sizes, frame and caption included; a RECT's right and bottom edges lie just
    // outside the window, so plain differences give 600 and 400.
    EXPECT_EQ(600, rc.right - rc.left);
    EXPECT_EQ(400, rc.bottom - rc.top);
    // Compared without a mask, so one more class style would fail here. CS_NOCLOSE takes Close
    // away from the user, but a WM_CLOSE message can still arrive, which a later test covers.
    EXPECT_EQ(CS_NOCLOSE | CS_HREDRAW | CS_VREDRAW, ::GetClassLongPtrA(wnd, GCL_STYLE));

    const LONG_PTR treeStyle = ::GetWindowLongPtrA(tree, GWL_STYLE);
    const LONG_PTR wantTree = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_NOTOOLTIPS | TVS_RTLREADING |
                              TVS_LINESATROOT;
    EXPECT_EQ(wantTree, treeStyle & wantTree);

    // The first line shows the window.
    sink.Write("first\n");
    // No messages are pumped after Write, so the window must be shown during the call itself,
    // although the line's text still waits in the queue.
    EXPECT_TRUE(::IsWindowVisible(wnd));

    // The tree fills the client area whatever the window's size.
    ::SetWindowPos(wnd, NULL, 0, 0, 450, 300, SWP_NOMOVE | SWP_NOZORDER);
    // GetWindowRect answers in screen coordinates and GetClientRect from 0,0, so the tree's width
    // and height are compared rather than its corners.
    RECT client, treeRect;
    ::GetClientRect(wnd, &client);
    ::GetWindowRect(tree, &treeRect);
    EXPECT_EQ(client.right, treeRect.right - treeRect.left);
    EXPECT_EQ(client.bottom, treeRect.bottom - treeRect.top);
}

TEST(LogWindowSink, TheTreeKeepsTheNewestLines)
{
    // One Write makes one tree item however many feeds it holds: "x\ny\n" comes back as the single
    // item "x y ".
    struct Case
    {
        const char* name;
        int limit;
        Lines writes;
        Lines want;
    };
    const Case kCases[] = {
        {"under the limit", 3, {"a", "b"}, {"a", "b"}},
        {"a fourth line removes the first", 3, {"a", "b", "c", "d"}, {"b", "c", "d"}},
        {"always the newest three", 3, {"a", "b", "c", "d", "e", "f", "g"}, {"e", "f", "g"}},
        {"every feed becomes a blank", 3, {"x\ny\n", "\n\n"}, {"x y ", "  "}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop so that its destructor removes the window before the next case;
        // otherwise LogWindow could find the previous case's window.
        CLogWindowSink sink(c.limit);
        for (const std::string& line : c.writes)
            sink.Write(line);
        // Nothing reaches the tree until the window's thread runs its queue.
        EXPECT_EQ(Lines(), TreeLines());
        qxtest::PumpMessages();
        EXPECT_EQ(c.want, TreeLines());
    }
}

TEST(LogWindowSink, ANewLimitTakesEffectWithTheNextLine)
{
    CLogWindowSink sink(5);
    // Four lines stay under the limit of 5, so nothing has been dropped when the limit falls to 2.
    for (const char* line : {"1", "2", "3", "4"})
        sink.Write(line);
    qxtest::PumpMessages();
    EXPECT_EQ(0, sink.SetBufferSize(2));
    sink.Write("5");
    qxtest::PumpMessages();
    // Each new line removes one old one; lines already there are not cut back.
    EXPECT_EQ(Lines({"2", "3", "4", "5"}), TreeLines());
}

TEST(LogWindowSink, LoggerLinesEndInABlank)
{
    CLogger logger(new CLogWindowSink(20), CLogger::LOG_INFO, 1);
    // Only the two ends of the finished line are compared below; what stands between the process
    // number and the level is left open.
    logger.LogLine(CLogger::LOG_WARNING, "disk almost full");
    qxtest::PumpMessages();
    Lines lines = TreeLines();
    ASSERT_EQ(1u, lines.size());
    const std::string tail = "Level :  LOG WARNING : Message : disk almost full ";
    ASSERT_GE(lines[0].size(), tail.size());
    EXPECT_EQ(tail, lines[0].substr(lines[0].size() - tail.size()));
    // rfind with position 0 can match only at the very start, so 0 means the line begins with this
    // text and npos means it does not.
    EXPECT_EQ(0u, lines[0].rfind("Process : 0x", 0));
}

TEST(LogWindowSink, LinesFromOtherThreadsReachTheTree)
{
    // The limit of 100 is well above the 30 lines written, so none is dropped and the count can be
    // exact.
    CLogWindowSink sink(100);
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([&sink, t] {
            for (int i = 0; i < 10; ++i)
                sink.Write("thread " + std::to_string(t) + " line " + std::to_string(i) + "\n");
        });
    // join blocks this thread, which owns the window, without running its queue. Write therefore
    // must not wait for the window's thread, or the writers and this loop would wait for each
    // other for good.
    for (std::thread& w : writers)
        w.join();
    qxtest::PumpMessages();

    Lines lines = TreeLines();
    ASSERT_EQ(30u, lines.size());
    // Each thread's lines keep their order.
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        // Lines of different threads may interleave in any way, so each thread is followed by
        // itself: next is the number its next line must carry, and ends at 10 when none is lost or
        // doubled.
        int next = 0;
        const std::string prefix = "thread " + std::to_string(t) + " line ";
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) == 0) {
                EXPECT_EQ(prefix + std::to_string(next++) + " ", line);
            }
        }
        EXPECT_EQ(10, next);
    }
    EXPECT_TRUE(::IsWindowVisible(LogWindow()));
}

// The window belongs to this thread, so SendMessageA runs its window procedure to the end before
// returning. Hiding must also leave the tree's items alone: "before " is still there at the end.
TEST(LogWindowSink, ACloseRequestOnlyHidesTheWindow)
{
    CLogWindowSink sink(10);
    sink.Write("before\n");
    qxtest::PumpMessages();
    HWND wnd = LogWindow();
    ASSERT_TRUE(::IsWindowVisible(wnd));

    ::SendMessageA(wnd, WM_CLOSE, 0, 0);
    qxtest::PumpMessages();
    EXPECT_TRUE(::IsWindow(wnd));
    EXPECT_FALSE(::IsWindowVisible(wnd));

    // No WM_QUIT was posted: the thread's loop goes on, and so does the log.
    MSG msg;
    // WM_QUIT belongs to the thread rather than to a window, hence the NULL handle; PM_NOREMOVE
    // only looks and leaves the queue as it is.
    EXPECT_FALSE(::PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    sink.Write("after\n");
    qxtest::PumpMessages();
    EXPECT_EQ(Lines({"before ", "after "}), TreeLines());
}

// The handle is kept outside the inner scope so that it can be tested after the destructor. No
// messages are pumped in between, so the window must be gone when the destructor returns.
TEST(LogWindowSink, TheWindowGoesWithTheSink)
{
    HWND wnd;
    {
        CLogWindowSink sink(10);
        wnd = LogWindow();
        ASSERT_NE(nullptr, wnd);
    }
    EXPECT_FALSE(::IsWindow(wnd));
}

// Switching the flag off changes what IsEnabled returns but does not stop Write; callers that want
// silence have to test the flag themselves.
TEST(LogWindowSink, EnabledFlagIsOnlyStored)
{
    CLogWindowSink sink(10);
    EXPECT_TRUE(sink.IsEnabled());
    sink.SetEnabled(FALSE);
    EXPECT_FALSE(sink.IsEnabled());
    sink.Write("still shown");
    EXPECT_EQ(0, sink.Flush());
    qxtest::PumpMessages();
    EXPECT_EQ(Lines({"still shown"}), TreeLines());
}
