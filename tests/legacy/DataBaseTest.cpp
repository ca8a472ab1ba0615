// The data handler base: its item list read whole or not at all, the tree
// built from tree paths, 64-bit sizes.
#include <gtest/gtest.h>

#include <afxcmn.h>
#include <afxwin.h>

#include "CBackupTreeItem.h"
#include "CDataBase.h"
#include "Globals.h"
#include "LegacyTestSupport.h"
#include "TestSupport.h"

using namespace extractor;
using legacytest::Fixture;

namespace {

// The callers add the new record straight to a handler's list and do not delete it themselves.
CAddInfo* Record(const char* tree, DWORD size)
{
    CAddInfo* p = new CAddInfo;
    p->m_strTreePath = tree;
    p->m_nSize = size;
    return p;
}

}  // namespace

TEST(DataBase, DamagedListsLeaveTheListEmpty)
{
    struct Row
    {
        const char* file;
        int want;
        size_t boxes;
    };
    const Row rows[] = {
        {"run_fav\\job.qxr", 0, 1},            // not a list at all
        {"bad\\list_cut.kdat", 0, 1},
        {"bad\\treeobj_class.kdat", 0, 1},     // another class than the list's
        {"bad\\no_such.kdat", 0, 0},           // cannot be opened: a log line only
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        ResetDamageReports();
        CDataBase handler;
        handler.m_strListName = "list.kdat";
        // A record from before the load: the count of 0 below shows that a failed load also drops
        // old items instead of keeping them.
        handler.m_ItemList.Add(Record("old", 1));
        qxtest::ScriptedPrompts prompts;
        for (size_t i = 0; i < r.boxes; ++i)
            prompts.Answer(IDOK);
        EXPECT_EQ(r.want, handler.LoadDataInitilizationFile(Fixture(r.file).c_str()));
        EXPECT_EQ(0, handler.GetItemCount());
        // The number of boxes is part of the result: one for a damaged list, none for a file that
        // cannot be opened.
        EXPECT_EQ(r.boxes, prompts.Seen().size());
    }
    ResetDamageReports();
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    // The same rule one level lower: LoadObjectList, called directly with a cut file, returns
    // FALSE and leaves the caller's array empty.
    CObArray items;
    EXPECT_FALSE(LoadObjectList(Fixture("bad\\treeobj_cut.kdat").c_str(), "treeobj.kdat",
                                RUNTIME_CLASS(CBackupTreeItem), items));
    EXPECT_EQ(0, items.GetSize());
    ResetDamageReports();
}

TEST(DataBase, TreeFromTreePathsAndSizes)
{
    // The tree control is a child window and needs a real parent, which stays hidden.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "base", WS_POPUP, CRect(0, 0, 200, 200), NULL, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD, CRect(0, 0, 190, 190), &parent, 100));
    CDataBase handler;
    handler.m_ItemList.Add(Record("A\\B\\c.txt", 1));
    // Differs from the first path only in case, so it must land under the existing A and B, which
    // keep the spelling of the first record.
    handler.m_ItemList.Add(Record("a\\b\\d.txt", 2));
    handler.m_ItemList.Add(Record("X\\\\y.txt", 3));  // stops before the empty component
    handler.m_ItemList.Add(Record("", 4));            // no tree item
    handler.FillTree(tree.GetSafeHwnd(), TVI_ROOT);
    HTREEITEM a = tree.GetRootItem();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ("A", std::string(tree.GetItemText(a)));
    HTREEITEM b = tree.GetChildItem(a);
    ASSERT_NE(nullptr, b);
    // A second folder item here would mean that "b" had not been matched with "B".
    EXPECT_EQ(nullptr, tree.GetNextSiblingItem(b));
    EXPECT_EQ("B", std::string(tree.GetItemText(b)));
    std::vector<std::string> files;
    for (HTREEITEM f = tree.GetChildItem(b); f != NULL; f = tree.GetNextSiblingItem(f)) {
        files.push_back(tree.GetItemText(f).GetString());
        // File items carry non-zero item data and state image 1 from the fill.
        EXPECT_NE(0u, tree.GetItemData(f));
        EXPECT_EQ(INDEXTOSTATEIMAGEMASK(1), tree.GetItemState(f, TVIS_STATEIMAGEMASK));
    }
    EXPECT_EQ((std::vector<std::string>{"c.txt", "d.txt"}), files);
    HTREEITEM x = tree.GetNextSiblingItem(a);
    ASSERT_NE(nullptr, x);
    EXPECT_EQ("X", std::string(tree.GetItemText(x)));
    EXPECT_EQ(nullptr, tree.GetChildItem(x));
    EXPECT_EQ(nullptr, tree.GetNextSiblingItem(x));
    EXPECT_EQ(5u, tree.GetCount());  // A, B, c.txt, d.txt, X

    // Sizes add up past 32 bits.
    CDataBase big;
    // Three times 0xF0000000 is 0x2D0000000; a 32-bit sum would keep just 0xD0000000.
    for (int i = 0; i < 3; ++i)
        big.m_ItemList.Add(Record("f", 0xF0000000u));
    EXPECT_EQ(3ull * 0xF0000000ull, big.GetItemsSize());
    parent.DestroyWindow();
}

TEST(DataBase, FullTargetPaths)
{
    const struct
    {
        const char* path;
        BOOL ok;
    } rows[] = {
        {"C:\\Data\\a.txt", TRUE}, {"\\\\server\\share\\a.txt", TRUE}, {"C:\\Data\\..\\a.txt", FALSE},
        {"C:\\Data\\.\\a.txt", FALSE}, {"Data\\a.txt", FALSE}, {"\\Data\\a.txt", FALSE}, {"C:Data", FALSE},
        {"\\\\?\\C:\\a.txt", FALSE}, {"C:\\a\\b:c", FALSE}, {"C:/Data/a.txt", FALSE}, {"", FALSE},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.ok, IsFullTargetPath(r.path)) << r.path;
}
