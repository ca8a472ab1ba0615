/*
 * Checks how the backup engine reads a check tree, sends status text to a window and keeps item
 * sizes and run totals. The fixture creates a real tree in a popup window, gives the items records
 * that carry a type number, and points the engine at the tree; the tests then call the engine and
 * compare its answers or its public arrays. The engine holds plain pointers to the windows, so
 * several tests destroy a window while the pointer is still set to see that the engine copes. The
 * last two tests need no window and use an engine of their own.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "EngineMessages.h"
#include "JobTestFixture.h"
#include "resource.h"

namespace {

struct StatusText
{
    WPARAM itemType;
    std::string text;
    SIZE_T blockSize;  // as the heap reports it
    UINT flags;        // GlobalFlags of the block
};

// Stands in for the verification dialog: keeps what it was sent and frees
// the text block as a receiver must.
class CStatusReceiver : public CWnd
{
public:
    std::vector<StatusText> seen;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_ENGINE_STATUSTEXT) {
            HGLOBAL hText = reinterpret_cast<HGLOBAL>(lParam);
            // The text is copied into a std::string while the block is still locked, and size and
            // flags are read before the free, because the handle is dead afterwards.
            seen.push_back({wParam, static_cast<const char*>(::GlobalLock(hText)), ::GlobalSize(hText),
                            ::GlobalFlags(hText)});
            ::GlobalUnlock(hText);
            // GlobalFree returns NULL on success and the handle itself on failure, so this also
            // shows that the block was a valid one the receiver could own.
            EXPECT_EQ(NULL, ::GlobalFree(hText));
            *pResult = 1;
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// The engine's collection services against a real check tree standing for
// the data view.
class EngineCollect : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        // A fatal failure here skips the test body, but TearDown still runs, so TearDown has to
        // work with windows that were never created.
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "data view", WS_POPUP, CRect(0, 0, 300, 300), NULL, 0));
        ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 280, 280),
                                &parent, 5000));
        EXPECT_TRUE(tree.Intilize());
    }
    void TearDown() override
    {
        // The engine member outlives the windows, so its pointers are cleared before the parent,
        // and the tree with it, is destroyed.
        engine.m_pDataView = NULL;
        engine.m_pVerifyWnd = NULL;
        parent.DestroyWindow();
        JobTestFixture::TearDown();
    }

    // Appends a record and a tree item together, so the record's index equals the item's place in
    // the order of calls. The item carries no data until AttachRecords runs.
    HTREEITEM Add(const char* text, int type, UINT state, HTREEITEM hParent = TVI_ROOT)
    {
        records.push_back(CTreeItemData{0, type});
        // The state image index sits in bits 12 to 15 of the item state, so an index of 2 becomes
        // 0x2000; the mask limits the change to those bits.
        HTREEITEM hItem = tree.InsertItem(TVIF_TEXT | TVIF_STATE, text, 0, 0, INDEXTOSTATEIMAGEMASK(state),
                                          TVIS_STATEIMAGEMASK, 0, hParent, TVI_LAST);
        return hItem;
    }

    // The records must not move once items point at them.
    void AttachRecords(const std::vector<HTREEITEM>& items)
    {
        // Pairs by index: the list must hold the items in the order Add created them, and no more
        // items than there are records.
        for (size_t i = 0; i < items.size(); i++)
            tree.SetItemData(items[i], reinterpret_cast<DWORD_PTR>(&records[i]));
    }

    // Backup Items { Outlook { Work, Home } Registry Desktop(unticked) }
    void BuildDataView()
    {
        // Six records are added below. The reserve leaves room for two more before the vector
        // would reallocate and leave the item data pointing at freed memory.
        records.reserve(8);
        std::vector<HTREEITEM> items;
        HTREEITEM hRoot = Add("Backup Items", 0, CItemsTreeWnd::CHECK_FIXED);
        items.push_back(hRoot);
        HTREEITEM hOutlook = Add("Outlook (2002/2003)", 2, CItemsTreeWnd::CHECK_FIXED, hRoot);
        items.push_back(hOutlook);
        items.push_back(Add("Work", 3, CItemsTreeWnd::CHECK_CHECKED, hOutlook));
        // Two items share type 3, one ticked and one not, so a lookup by type alone can be told
        // apart from a lookup by name.
        items.push_back(Add("Home", 3, CItemsTreeWnd::CHECK_UNCHECKED, hOutlook));
        items.push_back(Add("Registry", 43, CItemsTreeWnd::CHECK_CHECKED, hRoot));
        items.push_back(Add("Desktop", 27, CItemsTreeWnd::CHECK_UNCHECKED, hRoot));
        AttachRecords(items);
        engine.m_pDataView = &tree;
    }

    CBackupManager engine;
    CWnd parent;
    CItemsTreeWnd tree;
    std::vector<CTreeItemData> records;
};

TEST_F(EngineCollect, TreeItemCheckedByTypeAndExactName)
{
    BuildDataView();
    struct Case
    {
        const char* name;
        int type;
        const char* text;
        BOOL want;
    };
    // An empty text matches any name, so type 3 is found through the ticked Work. With a text the
    // name must match exactly: Home exists but is unticked, and "work" matches nothing.
    const Case kCases[] = {
        {"ticked category, any name", 43, "", TRUE},
        {"ticked profile, any name", 3, "", TRUE},
        {"ticked profile by its name", 3, "Work", TRUE},
        {"unticked profile by its name", 3, "Home", FALSE},
        {"name compared with case", 3, "work", FALSE},
        {"unticked category", 27, "", FALSE},
        {"type not in the tree", 85, "", FALSE},
        {"fixed group is not ticked", 2, "", FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, engine.IsTreeItemChecked(c.type, c.text));
    }

    // First the pointer is still set but its window is gone, then the pointer is NULL; both must
    // read as not ticked. The later DestroyWindow in TearDown then finds no handle and does
    // nothing.
    parent.DestroyWindow();
    EXPECT_FALSE(engine.IsTreeItemChecked(43, ""));
    engine.m_pDataView = NULL;
    EXPECT_FALSE(engine.IsTreeItemChecked(43, ""));
}

TEST_F(EngineCollect, TreeItemNameFromTheDataView)
{
    BuildDataView();
    // An empty display name asks the engine to take the item's text from the tree, while a given
    // name such as "My Desktop" is kept although the tree has "Desktop".
    engine.AddBackupTreeItem("Registry.kdat", 43, "");
    engine.AddBackupTreeItem("Work.xdat", 3, "");
    engine.AddBackupTreeItem("Fonts.kdat", 25, "");
    engine.AddBackupTreeItem("Desktop.kdat", 27, "My Desktop");
    parent.DestroyWindow();
    engine.AddBackupTreeItem("Favorites.kdat", 14, "");

    struct Want
    {
        const char* file;
        const char* name;
        int type;
    };
    const Want kWant[] = {
        {"Registry.kdat", "Registry", 43},
        {"Work.xdat", "Work", 3},  // the first item of the type, ticked or not
        {"Fonts.kdat", "", 25},    // no item of that type
        {"Desktop.kdat", "My Desktop", 27},
        {"Favorites.kdat", "", 14},  // no tree window
    };
    // Fatal on purpose: with fewer entries than expected the loop below would index past the end.
    // Entries are compared in the order of the calls.
    ASSERT_EQ(static_cast<INT_PTR>(std::size(kWant)), engine.m_arrBackupTreeItems.GetSize());
    for (size_t i = 0; i < std::size(kWant); i++) {
        SCOPED_TRACE(kWant[i].file);
        auto* pItem = static_cast<CBackupTreeItem*>(engine.m_arrBackupTreeItems[i]);
        EXPECT_STREQ(kWant[i].file, pItem->m_strDataFileName);
        EXPECT_STREQ(kWant[i].name, pItem->m_strDisplayName);
        EXPECT_EQ(static_cast<DWORD>(kWant[i].type), pItem->m_nType);
    }
}

TEST_F(EngineCollect, StatusTextGoesToTheVerificationWindowOnly)
{
    // Nothing registered: nothing to send, nothing to leak.
    engine.SendStatusText("Reading Registry", 43);

    CStatusReceiver receiver;
    ASSERT_TRUE(receiver.CreateEx(0, AfxRegisterWndClass(0), "verify", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0));
    // The engine keeps a raw pointer to this local object, and TearDown clears it.
    engine.m_pVerifyWnd = &receiver;
    engine.SendStatusText("C:\\Data\\box.pst", 3);
    engine.SendStatusText("", 85);
    receiver.DestroyWindow();
    // The pointer is still set but the window is destroyed, so this text must not arrive: two
    // entries are expected, not three.
    engine.SendStatusText("after the window closed", 14);

    ASSERT_EQ(2u, receiver.seen.size());
    EXPECT_EQ(3u, receiver.seen[0].itemType);
    EXPECT_EQ("C:\\Data\\box.pst", receiver.seen[0].text);
    // The path has 15 characters, so the block must hold at least 2 * 15 + 2 = 32 bytes. It is a
    // lower bound because GlobalSize may report a rounded-up size.
    EXPECT_LE(2u * 15 + 2, receiver.seen[0].blockSize);
    EXPECT_EQ(0u, receiver.seen[0].flags & GMEM_DISCARDABLE);
    EXPECT_EQ(85u, receiver.seen[1].itemType);
    EXPECT_EQ("", receiver.seen[1].text);
    // By the same rule an empty text still needs 2 * 0 + 2 = 2 bytes.
    EXPECT_LE(2u, receiver.seen[1].blockSize);
}

TEST_F(EngineCollect, CategoryTotalsInTheReportAndTheSelection)
{
    // Each call appends three report lines, the count, the size and a blank one, and adds to the
    // running totals. A zero size is written as a bare 0, without a unit.
    engine.AddCategoryTotals(0, 0);
    engine.AddCategoryTotals(5ull << 30, 1200);
    engine.AddCategoryTotals(2048, 3);

    const CString items = Text(IDS_SELECTED_ITEMS);
    const CString size = Text(IDS_SELECTED_ITEMS_SIZE);
    EXPECT_STREQ("Selected items:", items);
    EXPECT_STREQ("Selected items size:", size);
    const CString kWant[] = {
        items + " 0", size + " 0", "",
        items + " 1200", size + " " + theGlobals.FormatSize(5ll << 30), "",
        items + " 3", size + " " + theGlobals.FormatSize(2048), "",
    };
    ASSERT_EQ(static_cast<INT_PTR>(std::size(kWant)), engine.m_arrRunReport.GetSize());
    for (size_t i = 0; i < std::size(kWant); i++)
        EXPECT_STREQ(kWant[i], engine.m_arrRunReport[i]) << i;
    // 5 GiB plus 2048 is 5368711168, which does not fit in 32 bits, so a truncated sum would show
    // here.
    EXPECT_EQ((5ull << 30) + 2048, engine.GetTotalSize());
    EXPECT_EQ(1203, engine.GetTotalFiles());
}

TEST(EngineItemSizes, SlotsAndNamedRecords)
{
    CBackupManager engine;
    // Slot values.
    engine.SetItemSize(3ull << 32, 7, "");  // My Folders, above 4 GiB
    engine.SetItemCount(10, 7, "");
    engine.SetItemSelected(TRUE, 7, "");
    engine.SetItemSize(500, 5, "");  // fonts, not selected
    engine.SetItemCount(2, 5, "");
    // Only selected slots count: the 500 bytes and 2 files of slot 5 are left out.
    EXPECT_EQ(3ull << 32, engine.GetSelectedSize());
    EXPECT_EQ(10, engine.GetSelectedCount());

    // Outlook: per-profile records; each named call zeroes the slot's own
    // value of its kind.
    engine.SetItemSize(900, 0, "");
    engine.SetItemCount(9, 0, "");
    engine.SetItemSelected(TRUE, 0, "");
    engine.SetItemSize(3ull << 31, 0, "Work");
    engine.SetItemCount(4, 0, "Work");
    engine.SetItemSelected(TRUE, 0, "Work");
    // Here the count comes before the size, the reverse of Work; either call may create the record
    // and the other must find it.
    engine.SetItemCount(6, 0, "Home");
    engine.SetItemSize(100, 0, "Home");
    engine.SetItemSelected(TRUE, 0, "Nobody");  // no record: only the slot flag is cleared
    engine.SetItemSize(3ull << 31, 0, "Work");  // again, the slot stays 0

    struct Case
    {
        const char* name;
        int category;
        const char* item;
        ULONGLONG size;
        LONGLONG count;
        BOOL selected;
    };
    // Named lookups ignore the category, so Work is found under 1 as well as 0. Unknown names and
    // category 15 give zeros instead of failing.
    const Case kCases[] = {
        {"My Folders slot", 7, "", 3ull << 32, 10, TRUE},
        {"fonts slot", 5, "", 500, 2, FALSE},
        {"Outlook slot zeroed", 0, "", 0, 0, FALSE},
        {"Work record", 0, "Work", 3ull << 31, 4, TRUE},
        {"Home record", 0, "Home", 100, 6, FALSE},
        {"key is the name alone", 1, "Work", 3ull << 31, 4, TRUE},
        {"name compared with case", 0, "work", 0, 0, FALSE},
        {"never added", 0, "Nobody", 0, 0, FALSE},
        {"category out of range", 15, "", 0, 0, FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.size, engine.GetItemSize(c.category, c.item));
        EXPECT_EQ(c.count, engine.GetItemCount(c.category, c.item));
        EXPECT_EQ(c.selected, engine.IsItemSelected(c.category, c.item));
    }
    // 12 GiB from slot 7 plus 6 GiB from Work, and 10 + 4 = 14 files. Home has a record but was
    // never selected, so its 100 bytes and 6 files are missing.
    EXPECT_EQ((3ull << 32) + (3ull << 31), engine.GetSelectedSize());
    EXPECT_EQ(14, engine.GetSelectedCount());

    // A negative count widens with its sign.
    engine.SetItemCount(-1, 3, "");
    // Widening through an unsigned type would give 4294967295 instead of -1.
    EXPECT_EQ(-1, engine.GetItemCount(3, ""));

    // Must empty both stores, the fixed slots and the map of named records.
    engine.ClearItemSizes();
    EXPECT_EQ(0u, engine.GetSelectedSize());
    EXPECT_EQ(0, engine.GetSelectedCount());
    EXPECT_EQ(0, engine.GetItemCount(0, "Work"));
    EXPECT_EQ(0, engine.GetItemCount(7, ""));
    EXPECT_EQ(0, engine.m_mapItemSizes.GetCount());
}

// A new engine starts with both events unsignalled and no windows, so a check of either event
// before first use reads as not stopped and not running.
TEST(EngineVerifyEvents, StartReset)
{
    CBackupManager engine;
    EXPECT_FALSE(engine.m_evVerifyStop.IsSet());
    EXPECT_FALSE(engine.m_evVerifyRunning.IsSet());
    EXPECT_EQ(nullptr, engine.m_pDataView);
    EXPECT_EQ(nullptr, engine.m_pVerifyWnd);
}

}  // namespace
