/*
 * Feeds HTML strings to the parser and pages to a real browser window, then compares the resulting
 * tree, text, boxes and events with fixed expectations. The parser and element tests work on
 * strings alone and read the tree back as serialised HTML. The browser tests build a
 * BrowserFixture, whose Recorder turns callbacks into strings in one list, so the order of
 * navigation events and script calls can be compared as a whole. Clicks, keys and scrolling go
 * through the window itself, and the layout boxes and hit tests show what came of them.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlBrowser.h"
#include "HtmlElement.h"
#include "HtmlParser.h"
#include "HtmlTestSupport.h"
#include "TestSupport.h"

using namespace htmltest;

namespace {

// Takes the root's first child as the HTML element and serialises the first BODY below it. The
// result is a string of its own, so it outlives the tree, which is freed on return. With no HTML
// element or no BODY the marker text comes back, and a comparison then fails with a readable
// message.
std::string BodyOf(const std::string& html)
{
    auto root = CHtmlParser::ParseDocument(html);
    CHtmlElement* htmlElement = root->GetChild(0);
    for (int i = 0; htmlElement != nullptr && i < htmlElement->GetChildCount(); ++i) {
        if (htmlElement->GetChild(i)->IsTag("BODY"))
            return htmlElement->GetChild(i)->GetInnerHTML();
    }
    return "<no body>";
}

// A browser window in a parent, with a sink that records and may cancel.
class Recorder : public CHtmlBrowserEvents
{
public:
    void BeforeNavigate(const std::string& url, bool* pCancel) override
    {
        // Recorded before the decision, so a cancelled navigation still leaves its "before" entry.
        // The match below is on the exact URL, with case and slashes as given.
        events.push_back("before " + url);
        *pCancel = url == cancelURL;
    }
    void NavigateComplete(const std::string& url) override { events.push_back("navigated " + url); }
    void DocumentComplete(const std::string& url) override { events.push_back("complete " + url); }
    void ExternalCall(const std::string& name, CHtmlElement* element) override
    {
        // Only the id goes into the event, so the list holds plain text and keeps no element
        // pointer after the page is replaced.
        std::string id;
        element->GetAttribute("id", &id);
        events.push_back("external " + name + " " + id);
    }
    std::vector<std::string> events;
    std::string cancelURL;
};

// Puts the browser at 10,10 in a parent that is 20 larger each way. The browser object is reached
// through its window: once that window is destroyed, the browser pointer must not be used.
struct BrowserFixture
{
    CommandParent parent;
    HWND hWnd = NULL;
    CHtmlBrowser* browser = nullptr;
    Recorder sink;

    explicit BrowserFixture(int cx = 400, int cy = 300)
    {
        EXPECT_TRUE(parent.CreateTop(cx + 20, cy + 20));
        // Has to come before CreateWindowExA, which needs the class name to be known. Several
        // tests build a fixture in one process, so this must report success on later calls too.
        EXPECT_TRUE(CHtmlBrowser::RegisterWindowClass());
        // For a child window the menu argument is the control id, here 7.
        hWnd = ::CreateWindowExA(0, CHtmlBrowser::kClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, cx, cy,
                                 parent.m_hWnd, (HMENU)7, NULL, NULL);
        browser = CHtmlBrowser::FromWindow(hWnd);
        EXPECT_NE(browser, nullptr);
        // One object takes both roles, so navigation events and external calls land in the same
        // list in the order they happen.
        browser->SetEvents(&sink);
        browser->SetExternal(&sink);
    }
    // Joins the text boxes in layout order with single spaces, so the result does not depend on
    // where lines wrap. Boxes of other kinds are skipped: an input's value is in a field box and
    // does not appear here.
    std::string PageText()
    {
        std::string text;
        for (const CHtmlLayout::Box& box : browser->GetLayout().GetBoxes()) {
            if (box.kind == CHtmlLayout::kText)
                text += (text.empty() ? "" : " ") + box.text;
        }
        return text;
    }
    // Finds the first box that lies in the named element or in a descendant of it, by climbing
    // from the box's element through its parents. An unknown name gives a null element, which the
    // climb cannot match, so it ends in the failure below. The pointer refers to the layout's own
    // box; use it before the page is laid out again.
    const CHtmlLayout::Box* BoxOf(const char* name)
    {
        CHtmlElement* element = browser->GetElementByName(name);
        for (const CHtmlLayout::Box& box : browser->GetLayout().GetBoxes()) {
            for (CHtmlElement* e = box.element; e != nullptr; e = e->GetParent()) {
                if (e == element)
                    return &box;
            }
        }
        ADD_FAILURE() << "no box of " << name;
        return nullptr;
    }
};

}  // namespace

TEST(HtmlParser, ForgivingHtmlGivesTheTreeBrowsersGive)
{
    struct Case
    {
        const char* html;
        const char* body;
    } cases[] = {
        {"<p>one<p>two", "<P>one</P><P>two</P>"},
        {"<b>bold <i>both</b> italic</i>", "<B>bold <I>both</I></B> italic"},
        {"<ul><li>a<li>b</ul>after", "<UL><LI>a</LI><LI>b</LI></UL>after"},
        {"<table><tr><td>1<td>2<tr><td>3</table>",
         "<TABLE><TR><TD>1</TD><TD>2</TD></TR><TR><TD>3</TD></TR></TABLE>"},
        {"a &amp; b &lt;c&gt; &#65;&#x42; &bogus; & end", "a &amp; b &lt;c&gt; AB &amp;bogus; &amp; end"},
        {"<script>if (a<b) document.write('<p>x</p>')</script>shown",
         "<SCRIPT>if (a<b) document.write('<p>x</p>')</SCRIPT>shown"},
        {"<!-- <p>hidden</p> --><br/>text<!unknown>", "<BR>text"},
        {"text</div></span>more", "textmore"},
        {"<div><span>open", "<DIV><SPAN>open</SPAN></DIV>"},
        {"1 < 2 <> 3", "1 &lt; 2 &lt;&gt; 3"},
        {"<DIV ID=x Class='c' data=\"q &amp; r\" disabled>t</DIV>",
         "<DIV ID=\"x\" Class=\"c\" data=\"q &amp; r\" disabled=\"\">t</DIV>"},
        {"<html><head><title>T</title></head><body>in body</body></html>", "in body"},
        {"<input type=text value=v><img src=a.gif alt='A picture'>",
         "<INPUT type=\"text\" value=\"v\"><IMG src=\"a.gif\" alt=\"A picture\">"},
        {"<a href=\"x.html", "<A href=\"x.html\"></A>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(BodyOf(c.html), c.body);
    }
}

// The 20000 open tags have no end tags, so parsing, searching, serialising and freeing all have to
// cope with such input without running out of stack.
TEST(HtmlParser, DeepNestingAndEndlessInputStayBounded)
{
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<div>";
    deep += "bottom";
    auto root = CHtmlParser::ParseDocument(deep);
    EXPECT_NE(root->FindByName("none"), root.get());  // walks the whole tree without trouble
    // Only the survival of the innermost text is checked; how deep the tree really gets is left
    // open.
    EXPECT_NE(BodyOf(deep).find("bottom"), std::string::npos);
    // An unclosed title takes the rest of the input as its text. With no head element in the
    // source it ends up in the body.
    EXPECT_EQ(BodyOf("<title>only a title"), "<TITLE>only a title</TITLE>");
}

TEST(HtmlElement, InnerHtmlAndInsertAdjacentHtml)
{
    auto root = CHtmlParser::ParseDocument("<div id=list><p id=mid>m</p></div>");
    CHtmlElement* mid = root->FindByName("mid");
    CHtmlElement* list = root->FindByName("list");
    ASSERT_NE(mid, nullptr);
    EXPECT_TRUE(mid->InsertAdjacentHTML("BeforeBegin", "<i>1</i>"));
    EXPECT_TRUE(mid->InsertAdjacentHTML("afterbegin", "2"));
    EXPECT_TRUE(mid->InsertAdjacentHTML("beforeEnd", "<b>3</b>"));
    EXPECT_TRUE(mid->InsertAdjacentHTML("afterEnd", "<u>4</u>tail"));
    EXPECT_FALSE(mid->InsertAdjacentHTML("inside", "x"));
    EXPECT_EQ(list->GetInnerHTML(), "<I>1</I><P id=\"mid\">2m<B>3</B></P><U>4</U>tail");
    // Child counts and indexes cover elements only: I, P and U make three, and the text "tail" is
    // left out.
    EXPECT_EQ(list->GetChildCount(), 3);
    EXPECT_EQ(list->GetChild(2)->GetTagName(), "U");
    EXPECT_EQ(list->GetInnerText(), "12m34tail");

    // Replaces all content of the list, so mid is no longer part of it and must not be used from
    // here on. The second div has no end tag and still becomes a child of its own.
    list->SetInnerHTML("<div a=1>x</div><div a=2>y");
    EXPECT_EQ(list->GetChildCount(), 2);
    std::string a;
    // The attribute was written as "a"; the lookup ignores case.
    EXPECT_TRUE(list->GetChild(1)->GetAttribute("A", &a));
    EXPECT_EQ(a, "2");
    list->SetInnerHTML("");
    // A child count of zero would not show that text is gone too, so the node count is checked.
    EXPECT_EQ(list->GetNodeCount(), 0u);

    // With no parent there is nowhere to put a following sibling, so the call has to report
    // failure.
    CHtmlElement alone("DIV");
    EXPECT_FALSE(alone.InsertAdjacentHTML("afterEnd", "x"));
}

// Pages from the program's resources (by name and by number), local files,
// about:blank; other addresses are recorded, not fetched; the sink may cancel.
TEST(HtmlBrowser, LoadsResourcesFilesAndBlankAndRecordsTheRest)
{
    BrowserFixture f;
    const std::string folder = qxtest::TestFolder();
    // The byte order mark marks the file as UTF-8. Its two bytes C3 A9 must come back as the
    // single byte E9, and the mark itself must not show up in the text.
    qxtest::WriteFileBytes(folder + "\\page.htm", "\xEF\xBB\xBF<p id=p>caf\xC3\xA9</p>");
    // This file is not HTML, so "<hello>" has to appear as text instead of being taken for a tag.
    qxtest::WriteFileBytes(folder + "\\mail.eml", "Subject: <hello>\r\n\r\nBody & more\r\n");
    // The res rows reach a page by name, where case does not matter, or by number. In "/23/%23131"
    // the 23 is the resource type RT_HTML, and %23 decodes to "#", so "#131" means number 131 as
    // in the row before. Pipe and device paths fail just as a missing file or a folder does.
    struct Case
    {
        std::string url;
        CHtmlNavigation::Outcome outcome;
        const char* text;  // the page's text, NULL: not checked
    } cases[] = {
        {OwnPage("second.html"), CHtmlNavigation::kLoaded, "Second page Reached by a link. Back"},
        {"RES://" + ProgramPath() + "/SECOND.HTML", CHtmlNavigation::kLoaded, "Second page Reached by a link. Back"},
        {"res://" + ProgramPath() + "/131", CHtmlNavigation::kLoaded, ""},
        {"res://" + ProgramPath() + "/23/%23131", CHtmlNavigation::kLoaded, ""},
        {folder + "\\page.htm", CHtmlNavigation::kLoaded, "caf\xE9"},
        {"file:///" + folder + "\\mail.eml", CHtmlNavigation::kLoaded, "Subject: <hello> Body & more"},
        {"about:blank", CHtmlNavigation::kLoaded, ""},
        {"http://www.example.org/", CHtmlNavigation::kNotFetched, ""},
        {"mailto:someone@example.org", CHtmlNavigation::kNotFetched, ""},
        {OwnPage("missing.html"), CHtmlNavigation::kFailed, NULL},
        {"res://" + folder + "\\none.dll/x.html", CHtmlNavigation::kFailed, NULL},
        {folder + "\\missing.html", CHtmlNavigation::kFailed, NULL},
        {"\\\\.\\pipe\\nobody", CHtmlNavigation::kFailed, NULL},
        {"file://./NUL", CHtmlNavigation::kFailed, NULL},
        {folder, CHtmlNavigation::kFailed, NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        f.sink.events.clear();
        // True is returned for a loaded page only; an address that is recorded but not fetched
        // gives false as well.
        EXPECT_EQ(f.browser->Navigate(c.url), c.outcome == CHtmlNavigation::kLoaded);
        EXPECT_EQ(f.browser->GetNavigations().back().url, c.url);
        EXPECT_EQ(f.browser->GetNavigations().back().outcome, c.outcome);
        // The location moves to the new URL and all three events arrive even when loading fails.
        EXPECT_EQ(f.browser->GetLocationURL(), c.url);
        EXPECT_EQ(f.sink.events, (std::vector<std::string>{"before " + c.url, "navigated " + c.url,
                                                          "complete " + c.url}));
        if (c.text != NULL)
            EXPECT_EQ(f.PageText(), c.text);
    }
    // A cancelled navigation keeps the page it was asked from.
    f.sink.cancelURL = OwnPage("second.html");
    EXPECT_FALSE(f.browser->Navigate(OwnPage("second.html")));
    EXPECT_EQ(f.browser->GetNavigations().back().outcome, CHtmlNavigation::kCancelled);
    // The folder is the URL of the table's last row. A row added after it would change what is
    // expected here.
    EXPECT_EQ(f.browser->GetLocationURL(), folder);
}

TEST(HtmlBrowser, LinksResolveAgainstThePage)
{
    BrowserFixture f;
    // A relative link replaces the last part of the page's address. An href with its own scheme or
    // drive letter is returned unchanged, and so is "x.html" on about:blank, which has no folder
    // to start from.
    struct Case
    {
        std::string page;
        const char* href;
        std::string resolved;
    } cases[] = {
        {OwnPage("commands.html"), "second.html", OwnPage("second.html")},
        {OwnPage("commands.html"), "KEVENT:KE_NEXT", "KEVENT:KE_NEXT"},
        {"C:\\pages\\a.html", "b.html", "C:\\pages\\b.html"},
        {"file:///C:/pages/a.html", "sub/b.html", "file:///C:/pages/sub/b.html"},
        {"C:\\pages\\a.html", "D:\\other.html", "D:\\other.html"},
        {"about:blank", "x.html", "x.html"},
        {"http://www.example.org/a/b.html", "c.html", "http://www.example.org/a/c.html"},
    };
    for (const Case& c : cases) {
        // The result is ignored because these pages need not exist: a failed navigation still sets
        // the location, and that is the base for resolving.
        f.browser->Navigate(c.page);
        EXPECT_EQ(f.browser->ResolveURL(c.href), c.resolved) << c.page << " " << c.href;
    }
}

// The page is shown as text without tags: headings bold, links underlined and
// coloured, images by their alt text; the element at a point is named.
TEST(HtmlBrowser, LaysOutReadableTextAndNamesTheElementAtAPoint)
{
    BrowserFixture f(300, 400);
    // The page mixes what must show (nested link, alt text, field) with what must not (script
    // source, a hidden paragraph). The long paragraph is there to wrap in a window 300 wide.
    const char page[] =
        "<h1 id=h>Heading</h1><p id=p>Some <a id=a href='second.html'>linked <b>words</b></a> and "
        "<img id=i alt='A picture'> then a long run of words that must wrap onto further lines of the page.</p>"
        "<div id=item onclick=\"window.external.OnClick(this)\">an item</div>"
        "<p><a id=script href='javascript:go()'>script</a> <a id=anchor href='#top'>top</a></p>"
        "<script>hidden()</script><p style='display: none'>not shown</p><p>Name <input id=field value=typed></p>";
    const std::string folder = qxtest::TestFolder();
    qxtest::WriteFileBytes(folder + "\\layout.html", page);
    ASSERT_TRUE(f.browser->Navigate(folder + "\\layout.html"));

    const POINT heading = ElementPoint(f.browser, "h");
    EXPECT_EQ(f.browser->ElementFromPoint(heading), f.browser->GetElementByName("h"));
    const POINT link = ElementPoint(f.browser, "a");
    CHtmlElement* atLink = f.browser->ElementFromPoint(link);
    ASSERT_NE(atLink, nullptr);
    // The link holds a nested B, so the hit may be on either element; Closest climbs to the A.
    EXPECT_EQ(atLink->Closest("A"), f.browser->GetElementByName("a"));
    EXPECT_EQ(f.browser->ElementFromPoint(ElementPoint(f.browser, "field")), f.browser->GetElementByName("field"));
    // This point is inside the window but below the content, which gives the body. The next one is
    // left of the window and gives null.
    EXPECT_EQ(f.browser->ElementFromPoint(POINT{150, 390}), f.browser->GetBody());
    EXPECT_EQ(f.browser->ElementFromPoint(POINT{-5, 10}), nullptr);

    EXPECT_EQ(f.PageText(),
              "Heading Some linked words and A picture then a long run of words that must wrap onto further "
              "lines of the page. an item script top Name");
    LOGFONTA lf = {};
    const CHtmlLayout::Box* box = f.BoxOf("h");
    ASSERT_NE(box, nullptr);
    ::GetObjectA(box->font, sizeof(lf), &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // The link's first box carries "linked", the text ahead of the nested B.
    box = f.BoxOf("a");
    ASSERT_NE(box, nullptr);
    ::GetObjectA(box->font, sizeof(lf), &lf);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_EQ(box->colour, RGB(0, 0, 204));
    box = f.BoxOf("field");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, CHtmlLayout::kField);
    EXPECT_EQ(box->text, "typed");

    RECT area = f.browser->GetElementRect(f.browser->GetElementByName("p"));
    // Three lines of at least 13 pixels make 39. The right edge must also stay within the window's
    // width of 300.
    EXPECT_GE(area.bottom - area.top, 3 * 13) << "the long paragraph wraps onto three lines";
    EXPECT_LE(area.right, 300);

    // A click on an element with a window.external handler reaches the sink;
    // a click on the link then navigates.
    f.sink.events.clear();
    ClickElement(f.browser, "item");
    EXPECT_EQ(f.sink.events, std::vector<std::string>{"external OnClick item"});
    // The javascript: and "#top" links must not even add an entry to the navigations, so the count
    // is compared as well as the location.
    const size_t navigations = f.browser->GetNavigations().size();
    ClickElement(f.browser, "script");
    ClickElement(f.browser, "anchor");
    EXPECT_EQ(f.browser->GetNavigations().size(), navigations);
    EXPECT_EQ(f.browser->GetLocationURL(), folder + "\\layout.html");
    ClickElement(f.browser, "a");
    // Only the location is checked, not the outcome, since this test writes no second.html.
    EXPECT_EQ(f.browser->GetLocationURL(), folder + "\\second.html");
}

// A page longer than the window scrolls, and the element at a point follows.
TEST(HtmlBrowser, LongPagesScroll)
{
    BrowserFixture f(300, 200);
    std::string page;
    for (int i = 0; i < 60; ++i)
        page += "<p id=p" + std::to_string(i) + ">Paragraph " + std::to_string(i) + "</p>";
    const std::string folder = qxtest::TestFolder();
    qxtest::WriteFileBytes(folder + "\\long.html", page);
    ASSERT_TRUE(f.browser->Navigate(folder + "\\long.html"));
    // This point is in window coordinates and is reused after scrolling, so a different element
    // there means the page has moved.
    const POINT top = ElementPoint(f.browser, "p0");
    EXPECT_EQ(f.browser->ElementFromPoint(top), f.browser->GetElementByName("p0"));
    // GetScrollInfo needs the structure's size and the wanted fields filled in beforehand.
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(f.hWnd, SB_VERT, &si));
    EXPECT_GT(si.nMax, 200);

    ::SendMessageA(f.hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    CHtmlElement* shown = f.browser->ElementFromPoint(top);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, f.browser->GetElementByName("p0"));
    // Element rectangles follow the scroll position, so a negative bottom means that p0 is wholly
    // above the window.
    EXPECT_LT(f.browser->GetElementRect(f.browser->GetElementByName("p0")).bottom, 0);
    EXPECT_EQ(f.browser->ElementFromPoint(ElementPoint(f.browser, "p15")), f.browser->GetElementByName("p15"));
    ASSERT_TRUE(::GetScrollInfo(f.hWnd, SB_VERT, &si));
    EXPECT_GT(si.nPos, 0);

    ::SendMessageA(f.hWnd, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(f.browser->ElementFromPoint(ElementPoint(f.browser, "p59")), f.browser->GetElementByName("p59"));
    ::SendMessageA(f.hWnd, WM_KEYDOWN, VK_HOME, 0);
    // SendMessage returns after the key is handled, so the position can be tested at once; finding
    // p0 again shows the page is back at its start.
    EXPECT_EQ(f.browser->ElementFromPoint(top), f.browser->GetElementByName("p0"));
}

TEST(HtmlBrowser, DestroyingTheWindowFreesTheBrowser)
{
    // Counted against a starting value, so browsers alive elsewhere do not matter.
    const long before = CHtmlBrowser::GetLiveCount();
    {
        BrowserFixture f;
        EXPECT_EQ(CHtmlBrowser::GetLiveCount(), before + 1);
        ::DestroyWindow(f.hWnd);
        EXPECT_EQ(CHtmlBrowser::FromWindow(f.hWnd), nullptr);
    }
    // The fixture's own teardown has run by now. The count must be back at exactly its start, so
    // the browser is neither kept nor counted down twice.
    EXPECT_EQ(CHtmlBrowser::GetLiveCount(), before);
}
