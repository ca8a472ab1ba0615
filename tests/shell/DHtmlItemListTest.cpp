/*
 * Checks a list whose items are elements of an HTML page shown in a browser window. ListFixture
 * creates the parent, then the browser window, and attaches the list to it; the order matters
 * because the list works on an existing window. Added items, clicks and selection changes reach
 * ListParent as WM_NOTIFY, which records them and returns the answer the test has chosen. Tests
 * compare that record with the list's own state and with the elements in the page. The last test
 * needs no window and reads the page from the program file.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "CDHtmlItemList.h"
#include "HtmlParser.h"
#include "HtmlTestSupport.h"
#include "TestSupport.h"

using namespace htmltest;

namespace {

const int kListId = 1201;

// The record behind lParam belongs to the sender and need not outlive the message, so it is copied
// twice: as raw bytes for the layout test and as a structure for the others. The element pointers
// inside are copied as pointers and own nothing.
struct SeenItemNotify
{
    int code;
    std::string bytes;  // the record as sent
    NMDHTMLITEMLIST record;
};

// Keeps every notification of the list and answers them as told.
class ListParent : public CWnd
{
public:
    BOOL CreateTop()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "list test", WS_POPUP | WS_VISIBLE, CRect(0, 0, 360, 300), NULL, 0);
    }
    std::vector<SeenItemNotify> seen;
    // Zero lets the list go on; a non-zero answer makes it stop at that notification.
    LRESULT vetoSelection = 0;
    LRESULT vetoClick = 0;

protected:
    // Catches the notification before the message maps see it. Returning TRUE marks it as handled,
    // and *pResult becomes the value the sender gets back. Notifications from other ids go on to
    // CWnd.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_NOTIFY && wParam == kListId) {
            auto* record = reinterpret_cast<NMDHTMLITEMLIST*>(lParam);
            const int code = static_cast<int>(record->hdr.code);
            seen.push_back({code, std::string(reinterpret_cast<const char*>(record), sizeof(*record)), *record});
            *pResult = code == CDHtmlItemList::kSelectionChanging ? vetoSelection
                       : code == CDHtmlItemList::kItemClicked     ? vetoClick
                                                                  : 0;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

struct ListFixture
{
    ListParent parent;
    HWND hControl = NULL;
    CDHtmlItemList list;

    // The page number is a parameter so that a test can ask for a page that does not exist.
    explicit ListFixture(int resourceId = CDHtmlItemList::kPageResource)
    {
        EXPECT_TRUE(parent.CreateTop());
        // The class must be registered before CreateWindowExA can find it by name.
        EXPECT_TRUE(CHtmlBrowser::RegisterWindowClass());
        // For a child window the menu argument is its id, which is the id ListParent looks for in
        // wParam.
        hControl = ::CreateWindowExA(0, CHtmlBrowser::kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 340, 280,
                                     parent.m_hWnd, (HMENU)(UINT_PTR)kListId, NULL, NULL);
        // Kept as a flag instead of being checked here, because one test expects the attachment to
        // fail.
        attached = list.Attach(hControl, resourceId) != FALSE;
    }
    CHtmlBrowser* Browser() { return CHtmlBrowser::FromWindow(hControl); }
    // Items are the element children of "inner", so the index is a position in the page. Without
    // that element the result is null.
    CHtmlElement* Item(int index)
    {
        CHtmlElement* inner = Browser()->GetElementByName("inner");
        return inner != nullptr ? inner->GetChild(index) : nullptr;
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const SeenItemNotify& s : parent.seen)
            codes.push_back(s.code);
        return codes;
    }
    bool attached = false;
};

}  // namespace

TEST(DHtmlItemList, AddsItemsInsideTheListPage)
{
    ListFixture f;
    ASSERT_TRUE(f.attached);
    // The address is made of the running program's path and the resource number, so the test
    // program has to carry the page too.
    EXPECT_EQ(f.Browser()->GetLocationURL(), "res://" + ProgramPath() + "/131");
    EXPECT_FALSE(f.Browser()->m_bRegisterAsDropTarget);
    EXPECT_TRUE(f.Browser()->m_bOffline);

    EXPECT_EQ(f.list.AddItem("<b>First</b> item"), 0);
    EXPECT_EQ(f.list.AddItem("Second"), 1);
    EXPECT_EQ(f.list.AddItem(""), 2);
    EXPECT_EQ(f.list.GetCount(), 3);
    // Adding items selects none of them.
    EXPECT_EQ(f.list.GetCurSel(), -1);
    ASSERT_EQ(f.Codes(), (std::vector<int>{-104, -104, -104}));
    for (int i = 0; i < 3; ++i) {
        const NMDHTMLITEMLIST& r = f.parent.seen[static_cast<size_t>(i)].record;
        // An added item has no old element. The old index is 0 here and not -1, so a receiver must
        // look at pElement1 to know whether there was an old item.
        EXPECT_EQ(r.pElement1, nullptr);
        EXPECT_EQ(r.pElement2, f.Item(i));
        EXPECT_EQ(r.nIndex2, i);
        EXPECT_EQ(r.nIndex1, 0);
    }
    // This markup is the link between page and list: the INDEX attribute holds the position, and
    // the four handlers pass the mouse events to the host object through window.external.
    EXPECT_EQ(f.Item(0)->GetOuterHTML(),
              "<DIV INDEX=\"0\" onclick=\"window.external.OnClick(this)\" onmouseover=\"window.external."
              "OnMouseOver(this)\" onmouseout=\"window.external.OnMouseOut(this)\" onmousemove=\"window."
              "external.OnMouseMove(this)\"><B>First</B> item</DIV>");

    // The paragraph becomes the first child of the body, outside "inner", so the next item still
    // gets index 3.
    EXPECT_TRUE(f.list.InsertHtmlAtTop("<p id=info>Choose one</p>"));
    EXPECT_EQ(f.Browser()->GetBody()->GetChild(0), f.Browser()->GetElementByName("info"));
    EXPECT_EQ(f.list.AddItem("Fourth"), 3);
}

// The parent may keep the old selection; otherwise the change is announced
// with the old and the new item, and clicks select through the same road.
TEST(DHtmlItemList, SelectionAsksTheParentFirst)
{
    ListFixture f;
    ASSERT_TRUE(f.attached);
    for (const char* text : {"one", "two", "three"})
        f.list.AddItem(text);
    // Drops the three -104 records, so the codes below come from selecting alone.
    f.parent.seen.clear();

    f.parent.vetoSelection = 1;
    // SetCurSel returns the previous selection, with -1 for none. A refused change and a first
    // successful one therefore both give -1 here, and GetCurSel is needed to tell them apart.
    EXPECT_EQ(f.list.SetCurSel(1), -1);
    EXPECT_EQ(f.list.GetCurSel(), -1);
    ASSERT_EQ(f.Codes(), std::vector<int>{-100});
    EXPECT_EQ(f.parent.seen[0].record.pElement1, nullptr);
    EXPECT_EQ(f.parent.seen[0].record.pElement2, f.Item(1));

    f.parent.vetoSelection = 0;
    f.parent.seen.clear();
    EXPECT_EQ(f.list.SetCurSel(1), -1);
    EXPECT_EQ(f.list.SetCurSel(2), 1);
    EXPECT_EQ(f.list.GetCurSel(), 2);
    // Each accepted change is a pair: -100 asks, -101 reports.
    ASSERT_EQ(f.Codes(), (std::vector<int>{-100, -101, -100, -101}));
    // Index 3 is the report of the second change, from item 1 to item 2.
    const NMDHTMLITEMLIST& changed = f.parent.seen[3].record;
    EXPECT_EQ(changed.pElement1, f.Item(1));
    EXPECT_EQ(changed.pElement2, f.Item(2));
    EXPECT_EQ(changed.nIndex1, 1);
    EXPECT_EQ(changed.nIndex2, 2);

    // A click on an item: -2 first; the parent's non-zero answer stops there.
    f.parent.seen.clear();
    f.parent.vetoClick = 1;
    ClickElement(f.Browser(), "inner");  // the middle of the list: the second item
    ASSERT_EQ(f.Codes(), std::vector<int>{-2});
    // The selection made before the click stands, and neither -100 nor -101 was sent.
    EXPECT_EQ(f.list.GetCurSel(), 2);
    f.parent.seen.clear();
    f.parent.vetoClick = 0;
    ClickElement(f.Browser(), "inner");
    // An accepted click runs through the same question and report as SetCurSel.
    ASSERT_EQ(f.Codes(), (std::vector<int>{-2, -100, -101}));
    EXPECT_EQ(f.parent.seen[0].record.pElement2, f.Item(1));
    EXPECT_EQ(f.list.GetCurSel(), 1);
}

TEST(DHtmlItemList, ItemDataIsCutToTheBufferAndFoundExactly)
{
    ListFixture f;
    ASSERT_TRUE(f.attached);
    for (const char* text : {"a", "b", "c", "d"})
        f.list.AddItem(text);
    // Items 0 and 2 get equal data so that the start index decides which one is found; item 3
    // stays without data, and index 4 is past the end.
    EXPECT_TRUE(f.list.SetItemData(0, "C:\\Jobs\\first"));
    EXPECT_TRUE(f.list.SetItemData(1, "second"));
    EXPECT_TRUE(f.list.SetItemData(2, "C:\\Jobs\\first"));
    EXPECT_FALSE(f.list.SetItemData(4, "none"));

    char buffer[8];
    // The filler shows whether anything is written beyond the size passed in.
    memset(buffer, 'x', sizeof(buffer));
    // A size of 5 leaves room for four characters and the terminator, so bytes 0 to 4 are used and
    // byte 5 keeps its filler.
    ASSERT_TRUE(f.list.GetItemData(0, buffer, 5));
    EXPECT_STREQ(buffer, "C:\\J");
    EXPECT_EQ(buffer[5], 'x');
    // With one byte there is room for the terminator alone, and the call still succeeds; a size of
    // 0 fails.
    ASSERT_TRUE(f.list.GetItemData(1, buffer, 1));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(f.list.GetItemData(1, buffer, 0));
    EXPECT_FALSE(f.list.GetItemData(3, buffer, sizeof(buffer)));  // no data set
    EXPECT_FALSE(f.list.GetItemData(9, buffer, sizeof(buffer)));

    // The search begins at the start item itself: from 0 it finds item 0, from 1 it passes on to
    // item 2, and from 3 it finds nothing, so it does not wrap round. Letter case counts. A start
    // of -1 is refused rather than taken as 0, since "second" would otherwise be found at 1.
    struct Case
    {
        int start;
        const char* data;
        int found;
    } cases[] = {
        {0, "C:\\Jobs\\first", 0}, {1, "C:\\Jobs\\first", 2}, {3, "C:\\Jobs\\first", -1},
        {0, "c:\\jobs\\first", -1}, {0, "second", 1},        {-1, "second", -1},
        {4, "second", -1},          {0, "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.list.FindItemData(c.start, c.data), c.found) << c.start << " " << c.data;
}

TEST(DHtmlItemList, ResetEmptiesTheListAndIndexesStartAgain)
{
    ListFixture f;
    ASSERT_TRUE(f.attached);
    f.list.AddItem("one");
    f.list.AddItem("two");
    f.list.SetCurSel(1);
    f.list.ResetContent();
    EXPECT_EQ(f.list.GetCount(), 0);
    EXPECT_EQ(f.list.GetCurSel(), -1);
    // The elements leave the page as well, not just the list's count.
    EXPECT_EQ(f.Browser()->GetElementByName("inner")->GetNodeCount(), 0u);
    EXPECT_EQ(f.list.FindItemData(0, "x"), -1);
    EXPECT_EQ(f.list.AddItem("again"), 0);
    EXPECT_EQ(CDHtmlItemList::GetElementIndex(f.Item(0)), 0);
    // Null and an element that is not an item both give -1, so a caller can pass either.
    EXPECT_EQ(CDHtmlItemList::GetElementIndex(nullptr), -1);
    EXPECT_EQ(CDHtmlItemList::GetElementIndex(f.Browser()->GetElementByName("inner")), -1);
}

// The record's layout, read back from the bytes the parent got.
TEST(DHtmlItemList, NotificationRecordBytes)
{
    ListFixture f;
    ASSERT_TRUE(f.attached);
    f.list.AddItem("one");
    f.list.AddItem("two");
    f.parent.seen.clear();
    f.list.SetCurSel(0);
    f.list.SetCurSel(1);
    // Two selections with a question and a report each make four records; the last is the report
    // of the change from item 0 to item 1.
    ASSERT_EQ(f.parent.seen.size(), 4u);
    const std::string& bytes = f.parent.seen[3].bytes;
    const size_t pointer = sizeof(void*);
    const size_t header = sizeof(NMHDR);
    // With 4-byte pointers the header takes 12 bytes, the two elements 8 and the two indexes 8,
    // which makes 28.
    if (pointer == 4) {
        EXPECT_EQ(sizeof(NMDHTMLITEMLIST), 28u);
    }
    EXPECT_EQ(offsetof(NMDHTMLITEMLIST, pElement1), header);
    EXPECT_EQ(offsetof(NMDHTMLITEMLIST, pElement2), header + pointer);
    // The new index comes before the old one, the reverse of the order of the two elements. A
    // receiver that relies on this layout breaks if the fields are swapped.
    EXPECT_EQ(offsetof(NMDHTMLITEMLIST, nIndex2), header + 2 * pointer);
    EXPECT_EQ(offsetof(NMDHTMLITEMLIST, nIndex1), header + 2 * pointer + 4);
    HWND from;
    int code, index1, index2;
    void *element1, *element2;
    memcpy(&from, bytes.data(), sizeof(from));
    // In NMHDR the code follows the window handle and the id, both as wide as a pointer.
    memcpy(&code, bytes.data() + 2 * pointer, 4);
    memcpy(&element1, bytes.data() + header, pointer);
    memcpy(&element2, bytes.data() + header + pointer, pointer);
    memcpy(&index2, bytes.data() + header + 2 * pointer, 4);
    memcpy(&index1, bytes.data() + header + 2 * pointer + 4, 4);
    EXPECT_EQ(from, f.hControl);
    EXPECT_EQ(code, -101);
    EXPECT_EQ(element1, f.Item(0));
    EXPECT_EQ(element2, f.Item(1));
    EXPECT_EQ(index1, 0);
    EXPECT_EQ(index2, 1);
}

TEST(DHtmlItemList, WithoutItsPageEveryOperationFails)
{
    ListFixture f(999);
    EXPECT_FALSE(f.attached);
    EXPECT_EQ(f.list.AddItem("x"), -1);
    EXPECT_EQ(f.list.SetCurSel(0), -1);
    EXPECT_EQ(f.list.FindItemData(0, "x"), -1);
    char buffer[4];
    EXPECT_FALSE(f.list.GetItemData(0, buffer, sizeof(buffer)));
    // The failed calls must not reach the parent either.
    EXPECT_TRUE(f.parent.seen.empty());

    // A list that was never attached fails in the same way as one whose page did not load.
    CDHtmlItemList unattached;
    EXPECT_EQ(unattached.AddItem("x"), -1);
    EXPECT_FALSE(unattached.InsertHtmlAtTop("x"));
}

// The program carries the list's page as its own HTML resource 131.
TEST(DHtmlItemList, ProgramCarriesTheListPage)
{
    const std::string program = ProgramPath();
    // Cuts the test program's file name off and looks for the other program in the same folder.
    const std::string qxrst = program.substr(0, program.rfind('\\')) + "\\QXRST.exe";
    // Loaded as a data file, the program is mapped for reading its resources and none of its code
    // runs.
    HMODULE hModule = ::LoadLibraryExA(qxrst.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(hModule, (HMODULE)NULL) << qxrst;
    HRSRC info = ::FindResourceA(hModule, MAKEINTRESOURCEA(131), MAKEINTRESOURCEA(23));
    ASSERT_NE(info, (HRSRC)NULL);
    // The text is copied before FreeLibrary takes the mapping away, and its length comes from
    // SizeofResource because resource data need not end in a zero.
    const std::string page(static_cast<const char*>(::LockResource(::LoadResource(hModule, info))),
                           ::SizeofResource(hModule, info));
    ::FreeLibrary(hModule);
    auto root = CHtmlParser::ParseDocument(page);
    CHtmlElement* outer = root->FindByName("outer");
    ASSERT_NE(outer, nullptr);
    // "inner" has to be the single child of "outer" and hold nothing, not even white space, since
    // items are counted by their place in it.
    ASSERT_EQ(outer->GetChildCount(), 1);
    EXPECT_EQ(outer->GetChild(0), root->FindByName("inner"));
    EXPECT_EQ(outer->GetChild(0)->GetNodeCount(), 0u);
    EXPECT_NE(page.find("window.external.OnInitialize()"), std::string::npos);
}
