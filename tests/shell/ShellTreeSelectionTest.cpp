/*
 * Checks that the ticks in a shell tree survive being saved to a file and applied to a new tree.
 * The tests tick items over real folders and call SaveSelections, then either read the archive's
 * records directly or go through LoadSelections and ApplySelections, in that order. Between saving
 * and applying, some tests add or remove files and folders to see how the saved states meet a
 * changed disk. The logger, the selection setting, the verification window and its stop event are
 * globals, so the code that changes them also puts them back.
 */
#include "CShellTreeCtrl.h"

#include <gtest/gtest.h>

#include <functional>

#include "CBackupManager.h"
#include "CFileSelectionItem.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CShellSelectionItem.h"
#include "EngineMessages.h"
#include "OwnedObjectList.h"
#include "ShellTreeFixture.h"

namespace {

// Keeps the trace log's lines while it lives.
class LogCapture
{
public:
    // Swaps the global logger for one whose sink appends to this object's own vector. The sink
    // holds a plain pointer to that vector, so the object must outlive the logger it installs.
    LogCapture()
    {
        struct Sink : CLogSink
        {
            explicit Sink(std::vector<std::string>* p) : lines(p) {}
            int Flush() override { return 0; }
            int Write(const std::string& text) override
            {
                lines->push_back(text);
                return 0;
            }
            int SetBufferSize(int) override { return 0; }
            void SetEnabled(BOOL) override {}
            BOOL IsEnabled() override { return TRUE; }
            std::vector<std::string>* lines;
        };
        m_pPrevious = theGlobals.m_pLogger;
        theGlobals.m_pLogger = new CLogger(new Sink(&lines), CLogger::LOG_INFO, 0);
    }
    ~LogCapture()
    {
        // This body runs before the members are destroyed, so a write made while the logger is
        // being deleted still finds the vector. Nested captures must end in reverse order, as each
        // restores the logger it found.
        delete theGlobals.m_pLogger;
        theGlobals.m_pLogger = m_pPrevious;
    }
    // The part has to lie within a single written text; a phrase spread over two writes isn't
    // found.
    bool Has(const std::string& part) const
    {
        for (const std::string& l : lines) {
            if (l.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    CLogger* m_pPrevious;
};

// Stands in for the verification window: keeps each status text and frees
// its block, as the real receiver does.
class CStatusWindow : public CWnd
{
public:
    struct Status
    {
        WPARAM itemType;
        std::string text;
    };
    std::vector<Status> seen;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        // Handled ahead of the MFC message map. lParam carries a global memory handle that the
        // receiver must free, and the text is copied into a string while the block is still
        // locked.
        if (message == WM_ENGINE_STATUSTEXT) {
            auto hText = reinterpret_cast<HGLOBAL>(lParam);
            seen.push_back({wParam, static_cast<const char*>(GlobalLock(hText))});
            GlobalUnlock(hText);
            GlobalFree(hText);
            *pResult = 1;
            // TRUE tells MFC that the message is handled, so the 1 in pResult becomes the sender's
            // result.
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

class ShellTreeSelection : public ShellTree
{
public:
    // The base fixture runs first because the selection path is built from its folder. The setting
    // is remembered here since tests overwrite the global one.
    void SetUp() override
    {
        ShellTree::SetUp();
        selection = base + "\\ShellV2.xsel";
        selType = theGlobals.m_Registry.MyFoldersSelType;
    }
    void TearDown() override
    {
        theGlobals.m_Registry.MyFoldersSelType = selType;
        ShellTree::TearDown();
    }
    // The records of a selection file, read with the archive's own classes.
    void ReadBack(const std::string& path, CObArray& items)
    {
        // The CFile constructor throws if the file can't be opened, so call this only after a
        // successful save. The caller releases the loaded objects with DeleteOwnedObjects.
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        LoadOwnedObjects(ar, items, RUNTIME_CLASS(CShellSelectionItem));
    }
    // Compares paths without regard to case, as Windows does. The result still belongs to the
    // array and dies with its objects.
    CShellSelectionItem* Record(CObArray& items, const std::string& path)
    {
        for (INT_PTR i = 0; i < items.GetSize(); ++i) {
            auto* p = static_cast<CShellSelectionItem*>(items[i]);
            if (p->m_strPath.CompareNoCase(path.c_str()) == 0)
                return p;
        }
        return NULL;
    }
    static std::string List(const CObArray& list)
    {
        std::string s;
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            auto* p = static_cast<CFileSelectionItem*>(list[i]);
            std::string path(p->m_strPath);
            // Keeps what follows the last backslash, so "R\f1.txt" in state 2 gives "f1.txt=2".
            // Without a backslash rfind returns npos, npos + 1 wraps to 0, and the whole name
            // stays.
            s += (s.empty() ? "" : " ") + path.substr(path.rfind('\\') + 1) + "=" + std::to_string(p->m_nCheckState);
        }
        return s;
    }

    std::string selection;
    int selType = 1;
};

// Ticking f1.txt and B but not A leaves R partly checked (3), so one save covers a partly checked
// folder, a fully checked one and one that must have no record.
TEST_F(ShellTreeSelection, SaveWritesOneRecordPerMarkedFolder)
{
    HTREEITEM r = Reach(root);
    HTREEITEM b = Child(r, "B");
    SetFile(r, "f1.txt", 2);
    Click(b);
    ASSERT_EQ(3, State(r));
    ASSERT_TRUE(tree->SaveSelections(selection.c_str()));

    // The class library's object array: a u16 count, then the first record
    // with the new-class tag 0xFFFF, schema 0, the name's length and the name.
    std::string bytes = qxtest::ReadFileBytes(selection);
    // The 27 bytes are the 2-byte count plus 25 for the tag: 2 + 2 + 2 and the 19 (0x13) letters
    // of the name. The length is passed explicitly because the literal contains zeros, and the
    // literal is split because the C of the name would otherwise be read as part of the hex
    // escape.
    ASSERT_GT(bytes.size(), 27u);
    EXPECT_EQ(std::string("\xFF\xFF\x00\x00\x13\x00" "CShellSelectionItem", 25), bytes.substr(2, 25));

    CObArray items;
    ReadBack(selection, items);
    int marked = 0;
    // Counts items in states 2 to 4 over the whole tree, not just below R, because the ancestors
    // of R get records as well.
    for (HTREEITEM h = tree->GetRootItem(); h; h = tree->GetNextItemEx(h))
        marked += State(h) >= 2 && State(h) <= 4;
    EXPECT_EQ(marked, (int)items.GetSize()) << "the ancestors are partly checked too";
    // The count is stored low byte first. The casts keep bytes above 0x7F from turning negative.
    EXPECT_EQ(marked, (unsigned char)bytes[0] + 256 * (unsigned char)bytes[1]);

    CShellSelectionItem* pR = Record(items, root);
    ASSERT_NE(nullptr, pR);
    EXPECT_EQ(3u, pR->m_nCheckState);
    EXPECT_EQ(0u, pR->m_bSubFoldersUnchecked);
    EXPECT_EQ("A=1 B=2 C=1", List(pR->m_arrSubFolders));
    EXPECT_EQ(2u, pR->m_nFilesMode) << "checked and unchecked files";
    EXPECT_EQ("f1.txt=2 f2.txt=1", List(pR->m_arrFiles));
    // Equal sizes are expected first, since memcmp below reads that many bytes from both lists.
    EXPECT_EQ(CPidl::GetSize(tree->GetItemPidl(r)), CPidl::GetSize(pR->m_pidl.m_pidl));
    EXPECT_EQ(0, memcmp(tree->GetItemPidl(r), pR->m_pidl.m_pidl, CPidl::GetSize(pR->m_pidl.m_pidl)));

    CShellSelectionItem* pB = Record(items, root + "\\B");
    ASSERT_NE(nullptr, pB);
    EXPECT_EQ(2u, pB->m_nCheckState);
    // B was ticked without being filled, so the flag depends on whether its item claims to have
    // children.
    EXPECT_EQ(tree->ItemHasChildren(b) ? 1u : 0u, pB->m_bSubFoldersUnchecked) << "never filled";
    EXPECT_EQ(1u, pB->m_nFilesMode) << "checked, files never listed";
    EXPECT_EQ(0, pB->m_arrFiles.GetSize());
    EXPECT_EQ(nullptr, Record(items, root + "\\A"));
    // This ends the life of pR and pB too, which is why pR is looked up again after the next read.
    DeleteOwnedObjects(items);

    // The whole file list once every file is ticked.
    SetFile(r, "f2.txt", 2);
    ASSERT_TRUE(tree->SaveSelections(selection.c_str()));
    ReadBack(selection, items);
    pR = Record(items, root);
    ASSERT_NE(nullptr, pR);
    EXPECT_EQ(1u, pR->m_nFilesMode);
    EXPECT_EQ("f1.txt=2 f2.txt=2", List(pR->m_arrFiles));
    DeleteOwnedObjects(items);
}

TEST_F(ShellTreeSelection, RoundTripBySelectionSetting)
{
    struct Scenario
    {
        const char* name;
        std::function<void(ShellTreeSelection*)> tick;
    };
    const Scenario kScenarios[] = {
        {"whole folder",
         [](ShellTreeSelection* t) {
             HTREEITEM r = t->Reach(t->root);
             t->tree->EnsureItemPopulated(t->Child(r, "A"));
             t->Click(r);
         }},
        {"some files", [](ShellTreeSelection* t) { t->SetFile(t->Reach(t->root), "f1.txt", 2); }},
        {"sub-folders only",
         [](ShellTreeSelection* t) {
             HTREEITEM r = t->Reach(t->root);
             for (const char* name : {"A", "B", "C"})
                 t->Click(t->Child(r, name));
         }},
        {"one sub-folder of A", [](ShellTreeSelection* t) { t->Click(t->Child(t->Reach(t->root + "\\A"), "A1")); }},
    };
    // After the save, f3.txt appears in R and new.txt in A.
    struct Case
    {
        // An index into kScenarios.
        int scenario;
        int selType;
        int wantR;  // R's state after applying
        const char* wantRFiles;
        const char* wantAFiles;
    };
    // For f3.txt, setting 0 leaves it unticked in each scenario, setting 2 ticks it in each, and
    // setting 1 ticks it only where all of R was ticked. Under setting 2, f1.txt and f2.txt turn
    // ticked as well when no file of R was ticked at saving (scenarios 2 and 3), while scenario 1
    // keeps f2.txt=1. new.txt follows A alone: ticked in scenarios 0 and 2, unticked in 1 and 3,
    // whatever the setting.
    const Case kCases[] = {
        {0, 0, 4, "f1.txt=2 f2.txt=2 f3.txt=1", "new.txt=2"},
        {0, 1, 4, "f1.txt=2 f2.txt=2 f3.txt=2", "new.txt=2"},
        {0, 2, 4, "f1.txt=2 f2.txt=2 f3.txt=2", "new.txt=2"},
        {1, 0, 3, "f1.txt=2 f2.txt=1 f3.txt=1", "new.txt=1"},
        {1, 1, 3, "f1.txt=2 f2.txt=1 f3.txt=1", "new.txt=1"},
        {1, 2, 3, "f1.txt=2 f2.txt=1 f3.txt=2", "new.txt=1"},
        {2, 0, 3, "f1.txt=1 f2.txt=1 f3.txt=1", "new.txt=2"},
        {2, 1, 3, "f1.txt=1 f2.txt=1 f3.txt=1", "new.txt=2"},
        {2, 2, 3, "f1.txt=2 f2.txt=2 f3.txt=2", "new.txt=2"},
        {3, 0, 3, "f1.txt=1 f2.txt=1 f3.txt=1", "new.txt=1"},
        {3, 1, 3, "f1.txt=1 f2.txt=1 f3.txt=1", "new.txt=1"},
        {3, 2, 3, "f1.txt=2 f2.txt=2 f3.txt=2", "new.txt=1"},  // A: files mode 3, not all sub-folders
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(kScenarios[c.scenario].name) + ", setting " + std::to_string(c.selType));
        // Removes what the case before added, ahead of NewTree, so that the tree being saved
        // doesn't list the late files. In the first round there is nothing to delete and the
        // result is ignored.
        DeleteFileA((root + "\\f3.txt").c_str());
        DeleteFileA((root + "\\A\\new.txt").c_str());
        NewTree();
        kScenarios[c.scenario].tick(this);
        ASSERT_TRUE(tree->SaveSelections(selection.c_str()));
        MakeFile(root + "\\f3.txt");
        MakeFile(root + "\\A\\new.txt");

        // The second tree is built after the late files exist and knows nothing of the ticks, so
        // what it shows comes from the file.
        NewTree();
        theGlobals.m_Registry.MyFoldersSelType = c.selType;
        ASSERT_TRUE(tree->LoadSelections(selection.c_str()));
        EXPECT_GT(tree->GetSelectionCount(), 0);
        ASSERT_TRUE(tree->ApplySelections(FALSE));
        HTREEITEM r = Reach(root, FALSE);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(c.wantR, State(r));
        EXPECT_EQ(c.wantRFiles, Files(r));
        HTREEITEM a = Child(r, "A");
        // A must be filled before its files can be listed; Files would return an empty string for
        // an item without a record.
        tree->EnsureItemPopulated(a);
        EXPECT_EQ(c.wantAFiles, Files(a));
        EXPECT_TRUE(tree->ApplySelections(FALSE)) << "the held selection can be applied again";
    }
}

TEST_F(ShellTreeSelection, NothingCheckedDeletesTheFile)
{
    HTREEITEM b = Child(Reach(root), "B");
    Click(b);
    ASSERT_TRUE(tree->SaveSelections(selection.c_str()));
    // The second click toggles B back, so nothing is marked. FALSE then means that no selection
    // was saved, and the file of the earlier save must be gone.
    Click(b);
    EXPECT_FALSE(tree->SaveSelections(selection.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(selection.c_str()));
    EXPECT_FALSE(tree->SaveSelections(selection.c_str())) << "and nothing to delete";
}

TEST_F(ShellTreeSelection, UnreadableFilesKeepTheHeldSelection)
{
    Click(Child(Reach(root), "B"));
    ASSERT_TRUE(tree->SaveSelections(selection.c_str()));
    ASSERT_TRUE(tree->LoadSelections(selection.c_str()));
    // Each failed load below must leave this count unchanged. The test compares the number of
    // records, not their content.
    const int held = tree->GetSelectionCount();
    ASSERT_GT(held, 0);
    const std::string good = qxtest::ReadFileBytes(selection);

    struct Case
    {
        const char* name;
        std::string bytes;  // empty: no file at all
    };
    std::string badState = good;
    // Skips the 2-byte count, the 25-byte class tag and 4 bytes of the record. 9 lies above the
    // states 1 to 4 seen in these tests.
    badState[2 + 25 + 4] = 9;  // the first record's check state
    // The unknown class is a well-formed start: count 1, new-class tag, schema 0, length 5 and a
    // name that no class has, 13 bytes in all. The 0x7F bytes would read as a count of 0x7F7F, or
    // 32639 records, in a file of 64 bytes.
    const Case kCases[] = {
        {"missing file", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"unknown class", std::string("\x01\x00\xFF\xFF\x00\x00\x05\x00" "CNope", 13)},
        {"not an archive", std::string(64, '\x7F')},
        {"state out of range", badState},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a line logged by an earlier one can't satisfy the check.
        LogCapture log;
        std::string path = base + "\\" + c.name + ".xsel";
        if (!c.bytes.empty())
            qxtest::WriteFileBytes(path, c.bytes);
        EXPECT_FALSE(tree->LoadSelections(path.c_str()));
        EXPECT_EQ(held, tree->GetSelectionCount());
        // For the missing file only the FALSE result and the kept selection are required, not a
        // log line.
        if (!c.bytes.empty()) {
            EXPECT_TRUE(log.Has("Failed to load/open selections")) << "reported";
        }
    }
}

TEST_F(ShellTreeSelection, DeletedSavedFolderIsSkippedWithALogLine)
{
    HTREEITEM a = Reach(root + "\\A");
    Click(Child(a, "A1"));
    ASSERT_EQ(3, State(a));
    ASSERT_TRUE(tree->SaveSelections(selection.c_str()));
    // A1 goes after the save, so the file holds a record for a folder that the next tree can't
    // find.
    ASSERT_TRUE(RemoveDirectoryA((root + "\\A\\A1").c_str()));

    NewTree();
    LogCapture log;
    ASSERT_TRUE(tree->LoadSelections(selection.c_str()));
    EXPECT_TRUE(tree->ApplySelections(FALSE));
    a = Reach(root + "\\A", FALSE);
    // Only the unticked A2 is left under A, so a state worked out from the children would not be
    // 3.
    EXPECT_EQ(3, State(a)) << "A keeps its own saved state; A1's is not passed up";
    EXPECT_EQ("A2", Children(a));
    EXPECT_TRUE(log.Has("skipped"));
    EXPECT_TRUE(log.Has("A1"));
}

TEST_F(ShellTreeSelection, ReportStopsAfterTheFirstStatusText)
{
    Click(Child(Reach(root), "B"));
    ASSERT_TRUE(tree->SaveSelections(selection.c_str()));
    NewTree();
    ASSERT_TRUE(tree->LoadSelections(selection.c_str()));

    CStatusWindow verify;
    // A popup without WS_VISIBLE stays hidden but can still receive messages.
    ASSERT_TRUE(verify.CreateEx(0, AfxRegisterWndClass(0), "verify", WS_POPUP, CRect(0, 0, 10, 10), NULL, 0));
    CWnd* pPrevious = theBackupManager.m_pVerifyWnd;
    // The global points to a local window, so it must be put back before that window is destroyed.
    theBackupManager.m_pVerifyWnd = &verify;
    struct Case
    {
        const char* name;
        bool stop;
    };
    const Case kCases[] = {{"running", false}, {"stopped", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        verify.seen.clear();
        // The event is set before the run starts, yet one status is still expected: the stop takes
        // effect after the first text and makes ApplySelections return FALSE.
        if (c.stop)
            theBackupManager.m_evVerifyStop.Set();
        EXPECT_EQ(!c.stop, tree->ApplySelections(TRUE) != FALSE);
        // Cleared at once, so that a later run doesn't stop on a leftover signal.
        theBackupManager.m_evVerifyStop.Reset();
        ASSERT_FALSE(verify.seen.empty());
        if (c.stop)
            EXPECT_EQ(1u, verify.seen.size());
        else
            EXPECT_EQ((size_t)tree->GetSelectionCount(), verify.seen.size());
        // The first record is the top-most marked folder: its text is the
        // first status.
        const std::string& first = verify.seen[0].text;
        EXPECT_EQ(0u, verify.seen[0].itemType);
        // Position 0 means that the text begins with this phrase.
        EXPECT_EQ(0u, first.find("Populating : ")) << first;
        EXPECT_NE(std::string::npos, first.find("...Please wait")) << first;
    }
    theBackupManager.m_pVerifyWnd = pPrevious;
    verify.DestroyWindow();
}

}  // namespace
