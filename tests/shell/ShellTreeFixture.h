// The shell tree over a fixture folder tree in the test's own folder:
// base\R\A\A1, base\R\A\A2, base\R\B, base\R\C\c.txt, base\R\f1.txt,
// base\R\f2.txt, and base\other beside R (so that ticking all of R never
// ticks all of base). Tests reach it through its item-id list, never through the
// desktop's layout.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "COutsideActions.h"
#include "CShellTreeCtrl.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"


const DWORD kShellTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

// Owns one item-id list and frees it when the holder goes out of scope. Copying is deleted because
// two holders of the same list would free it twice.
struct PidlHolder
{
    explicit PidlHolder(LPITEMIDLIST p = NULL) : pidl(p) {}
    ~PidlHolder() { CPidl::Free(pidl); }
    PidlHolder(const PidlHolder&) = delete;
    PidlHolder& operator=(const PidlHolder&) = delete;
    LPITEMIDLIST pidl;
};

class CRecordingActions : public COutsideActions
{
public:
    // Keeps the call as one line instead of running anything: "open" on "a.txt" with NULL
    // parameters and nShow 1 becomes "open|a.txt||1". Only parameters may be NULL, since verb and
    // file go straight into strings.
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int nShow) override
    {
        calls.push_back(std::string(verb) + "|" + file + "|" + (parameters ? parameters : "") + "|" +
                        std::to_string(nShow));
    }
    std::vector<std::string> calls;
};

// CreateDirectoryA makes just the last part of the path, so the parent must exist and the folder
// itself must not. A failed ASSERT returns from this helper alone; the caller runs on with the
// failure recorded.
inline void MakeFolder(const std::string& path)
{
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), NULL)) << path;
}

inline void MakeFile(const std::string& path)
{
    qxtest::WriteFileBytes(path, "data");
}

class ShellTree : public ::testing::Test
{
public:  // the scenario tables reach the helpers too
    ShellTree() : parent(ITN_CHECKCHANGED, ITN_CHECKCHANGED) {}

    // The parent window comes first because the tree is created as its child, and the folders are
    // made from the top down.
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTop(400, 400));
        tree = std::make_unique<CShellTreeCtrl>();
        ASSERT_TRUE(tree->Create(kShellTreeStyle, CRect(0, 0, 380, 380), &parent, 5005));
        tree->Intilize();
        tree->InitializeControl();
        tree->RefreshShellRoot(NULL, TRUE, FALSE);
        base = qxtest::TestFolder();
        root = base + "\\R";
        MakeFolder(root);
        MakeFolder(base + "\\other");
        MakeFolder(root + "\\A");
        MakeFolder(root + "\\A\\A1");
        MakeFolder(root + "\\A\\A2");
        MakeFolder(root + "\\B");
        MakeFolder(root + "\\C");
        MakeFile(root + "\\C\\c.txt");
        MakeFile(root + "\\f1.txt");
        MakeFile(root + "\\f2.txt");
    }
    void TearDown() override
    {
        // The child control is destroyed while its parent window still exists.
        tree.reset();
        parent.DestroyWindow();
    }

    // A fresh tree, as a later run of the program would have.
    void NewTree()
    {
        // The assignment deletes the old control, so each HTREEITEM taken from it is dead
        // afterwards. The folders on disk stay as they are.
        tree = std::make_unique<CShellTreeCtrl>();
        ASSERT_TRUE(tree->Create(kShellTreeStyle, CRect(0, 0, 380, 380), &parent, 5005));
        tree->Intilize();
        tree->InitializeControl();
        tree->RefreshShellRoot(NULL, TRUE, FALSE);
    }
    HTREEITEM Reach(const std::string& path, BOOL expand = TRUE)
    {
        // The holder keeps the list alive until FindItemByPidl has returned. A path without a list
        // gives NULL and a failure that doesn't stop the test.
        PidlHolder pidl(tree->PathToPidl(path.c_str()));
        EXPECT_NE(nullptr, pidl.pidl) << path;
        return pidl.pidl ? tree->FindItemByPidl(pidl.pidl, expand, NULL) : NULL;
    }
    HTREEITEM Child(HTREEITEM h, const char* text)
    {
        // Looks at direct children only and compares the text case-sensitively.
        for (HTREEITEM c = tree->GetChildItem(h); c; c = tree->GetNextSiblingItem(c)) {
            if (tree->GetItemText(c) == text)
                return c;
        }
        return NULL;
    }
    std::string Children(HTREEITEM h)
    {
        std::string s;
        for (HTREEITEM c = tree->GetChildItem(h); c; c = tree->GetNextSiblingItem(c))
            s += (s.empty() ? "" : " ") + std::string(tree->GetItemText(c));
        return s;
    }
    // Each file entry's name and state, as "f1.txt=2 f2.txt=1".
    std::string Files(HTREEITEM h)
    {
        std::string s;
        // An item without a record gives an empty string, because the loop condition tests the
        // pointer before the size.
        CShellFolderItem* pRecord = tree->GetItemRecord(h);
        for (INT_PTR i = 0; pRecord && i < pRecord->GetSize(); ++i) {
            CShellFileItem* f = pRecord->GetFile(i);
            s += (s.empty() ? "" : " ") + std::string(f->m_strDisplayName) + "=" + std::to_string(f->m_nCheckState);
        }
        return s;
    }
    int State(HTREEITEM h) { return (int)tree->GetItemCheckState(h); }
    // What the page does on a click: toggle, subtree, ancestors.
    void Click(HTREEITEM h)
    {
        // The toggle has to come first, so that the passes down and up run after the item has its
        // new state.
        tree->CheckItem(h, CItemsTreeWnd::CT_TOGGLE);
        tree->PropagateCheckToChildren(h);
        tree->UpdateParentStates(h);
    }
    void SetFile(HTREEITEM h, const char* name, int state)
    {
        CShellFolderItem* pRecord = tree->GetItemRecord(h);
        // Writes the state straight into the record, which by itself tells the tree nothing; the
        // refresh and the ancestor pass below follow for that reason. A name that isn't found
        // changes no file and raises no failure.
        for (INT_PTR i = 0; pRecord && i < pRecord->GetSize(); ++i) {
            if (pRecord->GetFile(i)->m_strDisplayName == name)
                pRecord->GetFile(i)->m_nCheckState = state;
        }
        tree->CheckItem(h, CItemsTreeWnd::CT_REFRESH);
        tree->UpdateParentStates(h);
    }

    CRecordingParent parent;
    // Declared after parent, so it is also destroyed before it if TearDown hasn't already done so.
    std::unique_ptr<CShellTreeCtrl> tree;
    std::string base;
    std::string root;
};

