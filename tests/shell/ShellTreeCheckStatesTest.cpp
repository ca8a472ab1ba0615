/*
 * Exercises the rules that give a folder item its check state, on a plain tree control whose items
 * and records are made by hand, so no folder on disk is involved. Add stores the state as the
 * item's state image number and a pointer to the record as its item data; the object under test
 * works on that tree. States 1 and 2 are unchecked and checked, 3 and 4 are the same two marks on
 * an item with something checked below, and 5 is fixed. Tests apply one operation or a click's
 * whole sequence, then read the states back.
 */
#include "CShellCheckStates.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CItemsTreeWnd.h"
#include "ShellTestSupport.h"

namespace {

typedef CShellCheckStates S;

class ShellTreeChecks : public ::testing::Test
{
protected:
    // A range of 0 to 0 keeps the recorder practically silent, as these tests look at states and
    // not at notifications.
    ShellTreeChecks() : parent(0, 0) {}

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTop(320, 320));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                CRect(0, 0, 300, 300), &parent, 5005));
        tree.Intilize();
    }
    void TearDown() override
    {
        // The window goes first: its items hold bare pointers to the records, which must outlive
        // them.
        parent.DestroyWindow();
        records.clear();
    }

    // A folder item with a hand-made record: its state, its child flag and
    // its file entries' states.
    HTREEITEM Add(HTREEITEM hParent, int state, bool childFlag = false, std::vector<int> files = {})
    {
        // Each record has its own allocation, so the pointer stored in the item stays valid when
        // the vector grows.
        records.push_back(std::make_unique<CShellFolderItem>());
        for (int f : files) {
            auto* pFile = new CShellFileItem;
            pFile->m_nCheckState = f;
            records.back()->AddFile(pFile);
        }
        TVINSERTSTRUCTA ins = {};
        ins.hParent = hParent;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
        ins.item.pszText = const_cast<char*>("folder");
        ins.item.cChildren = childFlag ? 1 : 0;
        ins.item.lParam = reinterpret_cast<LPARAM>(records.back().get());
        ins.item.state = INDEXTOSTATEIMAGEMASK(state);
        // Without this mask the control would ignore the state bits given above.
        ins.item.stateMask = TVIS_STATEIMAGEMASK;
        HTREEITEM h = tree.InsertItem(&ins);
        if (hParent != TVI_ROOT) {
            // Adding a child sets no flag by itself; the shell tree always has one then.
            TVITEMA flag = {};
            flag.mask = TVIF_CHILDREN;
            flag.hItem = hParent;
            flag.cChildren = 1;
            tree.SetItem(&flag);
        }
        return h;
    }
    // One digit per file entry in record order, so entries in states 2 and 1 read "21".
    std::string Files(HTREEITEM h)
    {
        std::string s;
        auto* pRecord = reinterpret_cast<CShellFolderItem*>(tree.GetItemData(h));
        for (INT_PTR i = 0; i < pRecord->GetSize(); ++i)
            s += std::to_string(pRecord->GetFile(i)->m_nCheckState);
        return s;
    }

    CRecordingParent parent;
    CItemsTreeWnd tree;
    std::vector<std::unique_ptr<CShellFolderItem>> records;
};

TEST_F(ShellTreeChecks, CheckOperationsOnEveryState)
{
    // Expected state after each op, for the states 0 to 5 in order.
    struct Case
    {
        int op;
        // Indexed by the state before the operation: toggling state 3 gives want[3], which is 4.
        int want[6];
    };
    const Case kCases[] = {
        {S::kOpCheck, {0, 2, 2, 4, 4, 5}},
        {S::kOpUncheck, {0, 1, 1, 3, 3, 5}},
        {S::kOpToggle, {0, 2, 1, 4, 3, 5}},
    };
    S checks(tree, FALSE);
    for (const Case& c : kCases) {
        for (int state = 0; state <= 5; ++state) {
            SCOPED_TRACE("op " + std::to_string(c.op) + " on state " + std::to_string(state));
            HTREEITEM h = Add(TVI_ROOT, state);
            // The call succeeds even where nothing changes, as for states 0 and 5; only a missing
            // item makes it fail.
            EXPECT_TRUE(checks.CheckItem(h, c.op));
            EXPECT_EQ(c.want[state], checks.GetState(h));
        }
    }
    EXPECT_FALSE(checks.CheckItem(NULL, S::kOpToggle));
}

TEST_F(ShellTreeChecks, ComputedStateTable)
{
    struct Case
    {
        const char* name;
        int own;
        std::vector<int> children;
        std::vector<int> files;
        // Tells "no sub-folders" from "sub-folders not filled yet". With two checked files and no
        // child items the backup side gives 2 either way, but the restore side gives 3 when the
        // flag is set.
        bool childFlag;
        int want;         // backup side
        // Differs from the backup side in three rows: where a fixed file stands beside a checked
        // one, with or without checked children, and where the children were never filled. There
        // the restore side says partly checked.
        int wantRestore;  // restore side
    };
    const Case kCases[] = {
        {"all children checked gives 4, not 2", 1, {2, 2}, {}, true, 4, 4},
        {"one checked child", 2, {2, 1}, {}, true, 3, 3},
        {"a partly checked child", 1, {3, 4}, {}, true, 3, 3},
        {"checked children and an unchecked file", 1, {2, 4}, {2, 1}, true, 3, 3},
        {"checked children and checked files", 1, {2, 4}, {2, 2}, true, 4, 4},
        {"fixed children count as checked beside a checked one", 1, {5, 2}, {}, true, 4, 4},
        {"fixed file entries count as checked beside checked children", 1, {2}, {5, 2}, true, 4, 3},
        {"no checked child but a checked file", 2, {1, 0}, {1, 2}, true, 3, 3},
        {"nothing checked below", 4, {1, 0}, {1}, true, 1, 1},
        {"only fixed children keep the state", 3, {5, 5}, {2}, true, 3, 3},
        {"files only, all checked", 1, {}, {2, 4}, false, 2, 2},
        {"files only, some checked", 2, {}, {2, 1}, false, 3, 3},
        {"files only, none checked", 2, {}, {1, 1}, false, 1, 1},
        {"files only, checked and fixed", 1, {}, {5, 2}, false, 2, 3},
        {"files only, all fixed", 2, {}, {5, 5}, false, 1, 1},
        {"files all checked, children never filled", 1, {}, {2, 2}, true, 2, 3},
        {"neither children nor files keep the state", 3, {}, {}, true, 3, 3},
        {"a fixed item stays fixed", 5, {2, 2}, {2}, true, 5, 5},
    };
    for (int restore = 0; restore <= 1; ++restore) {
        S checks(tree, restore);
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (restore ? " (restore side)" : ""));
            HTREEITEM h = Add(TVI_ROOT, c.own, c.childFlag, c.files);
            for (int child : c.children)
                Add(h, child);
            // Computed before the recompute below overwrites the item's own state, which several
            // rows expect to be kept.
            EXPECT_EQ(restore ? c.wantRestore : c.want, checks.ComputeItemState(h));
            EXPECT_TRUE(checks.CheckItem(h, S::kOpRecompute));
            EXPECT_EQ(restore ? c.wantRestore : c.want, checks.GetState(h)) << "recompute writes the state";
        }
    }
}

// What the page's check handler does after a click: the subtree follows and
// the ancestors are recomputed.
TEST_F(ShellTreeChecks, ToggledChildLeavesParentPartlyOrFullyChecked)
{
    S checks(tree, FALSE);
    HTREEITEM top = Add(TVI_ROOT, 1, true, {1});
    HTREEITEM a = Add(top, 1, true);
    HTREEITEM a1 = Add(a, 1, false, {1, 1});
    HTREEITEM b = Add(top, 1, true);  // never filled
    // The order matters: the item is toggled first because its new mark is what the subtree
    // copies, and the ancestors come last because they are computed from the finished subtree.
    auto click = [&](HTREEITEM h) {
        checks.CheckItem(h, S::kOpToggle);
        checks.PropagateCheckToChildren(h);
        checks.UpdateParentStates(h);
    };

    click(top);
    EXPECT_EQ(4, checks.GetState(top)) << "children all checked";
    EXPECT_EQ(4, checks.GetState(a));
    EXPECT_EQ(2, checks.GetState(a1));
    EXPECT_EQ(2, checks.GetState(b)) << "an empty child only takes the mark";
    EXPECT_EQ("2", Files(top));
    EXPECT_EQ("22", Files(a1));

    struct Step
    {
        HTREEITEM item;
        int wantTop;
        int wantA;
    };
    // Each step starts from the result of the one before. Unticking a1 leaves a with nothing
    // checked, so a is 1, while b is still checked, so top is 3. Ticking a1 again brings both back
    // to 4. Unticking b touches only top.
    const Step kSteps[] = {{a1, 3, 1}, {a1, 4, 4}, {b, 3, 4}, {b, 4, 4}, {a, 3, 1}, {a, 4, 4}};
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        click(kSteps[i].item);
        EXPECT_EQ(kSteps[i].wantTop, checks.GetState(top)) << "3 or 4, never back to 2";
        EXPECT_EQ(kSteps[i].wantA, checks.GetState(a));
    }

    click(top);  // 4 -> 3, and everything below follows the unchecked mark
    EXPECT_EQ(1, checks.GetState(top));
    EXPECT_EQ(1, checks.GetState(a));
    EXPECT_EQ(1, checks.GetState(a1));
    EXPECT_EQ(1, checks.GetState(b));
    EXPECT_EQ("1", Files(top));
    EXPECT_EQ("11", Files(a1));
}

TEST_F(ShellTreeChecks, FixedStateSurvivesEveryOperation)
{
    S checks(tree, FALSE);
    HTREEITEM top = Add(TVI_ROOT, 1, true);
    // A fixed item in the middle, with a file of its own and a child below, so that changes can
    // come at it from above, from below and from its files.
    HTREEITEM fixed = Add(top, 5, true, {1});
    HTREEITEM inner = Add(fixed, 1, false, {1});
    for (int op = 0; op <= 3; ++op) {
        checks.CheckItem(fixed, op);
        EXPECT_EQ(5, checks.GetState(fixed)) << "op " << op;
    }
    checks.CheckItem(top, S::kOpCheck);
    checks.PropagateCheckToChildren(top);
    EXPECT_EQ(5, checks.GetState(fixed)) << "propagation";
    checks.SetChildStates(top, 2);
    EXPECT_EQ(5, checks.GetState(fixed)) << "set child states";
    checks.CheckItem(inner, S::kOpCheck);
    // Starts below the fixed item, so the walk up has to pass through it.
    checks.UpdateParentStates(inner);
    EXPECT_EQ(5, checks.GetState(fixed)) << "recomputation of ancestors";
    checks.SetFileStates(fixed, 2);
    EXPECT_EQ(5, checks.GetState(fixed)) << "file states";
    EXPECT_EQ("2", Files(fixed)) << "its files still take the state";
}

TEST_F(ShellTreeChecks, ChildAndFileStates)
{
    S checks(tree, FALSE);
    HTREEITEM top = Add(TVI_ROOT, 2, true, {1, 1});
    HTREEITEM c1 = Add(top, 1);
    HTREEITEM c2 = Add(top, 3, true);
    HTREEITEM grand = Add(c2, 1);

    // The value is written as it is: c2 goes from 3 to 2 although it has a child, since no state
    // is computed here.
    checks.SetChildStates(top, 0);
    EXPECT_EQ(2, checks.GetState(c1)) << "0 means the item's own state";
    EXPECT_EQ(2, checks.GetState(c2));
    EXPECT_EQ(1, checks.GetState(grand)) << "direct children only";
    EXPECT_EQ("11", Files(top)) << "no files";
    EXPECT_EQ(2, checks.GetState(top)) << "nothing recomputed";

    // Again 0 takes top's own state, 2. The recomputation then finds both children and both files
    // checked, which makes 4.
    checks.SetFileStates(top, 0);
    EXPECT_EQ("22", Files(top));
    EXPECT_EQ(4, checks.GetState(top)) << "recomputed: children and files checked";

    // The children are still checked and the files no longer are, hence 3.
    checks.SetFileStates(top, 1);
    EXPECT_EQ("11", Files(top));
    EXPECT_EQ(3, checks.GetState(top));
}

}  // namespace
