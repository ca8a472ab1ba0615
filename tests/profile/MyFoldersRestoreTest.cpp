/*
 * Checks the restore side of the folder handler: a file list saved by the backup side comes back
 * through the extraction seam, is shown as a check-box tree and becomes restore records.
 * SaveSampleList prepares the input, FillRestoreData builds the tree from it, the test sets ticks
 * on folders and file entries, and R_StartRestore turns those into target paths. The handler
 * points at a tree window that belongs to the test, so SetShellTree(NULL) is called before that
 * window goes away.
 */
#include "MyFoldersFixture.h"

#include <gtest/gtest.h>

#include "CObjectInfo.h"
#include "CRestoreShellTreeCtrl.h"
#include "TestSupport.h"

namespace {

// The child of hParent with that text, or NULL.
HTREEITEM FindChild(CTreeCtrl& tree, HTREEITEM hParent, const CString& text)
{
    for (HTREEITEM h = tree.GetChildItem(hParent); h != NULL; h = tree.GetNextSiblingItem(h)) {
        if (tree.GetItemText(h) == text)
            return h;
    }
    return NULL;
}

// Follows a backslash-separated path below hParent.
HTREEITEM FindPath(CTreeCtrl& tree, HTREEITEM hParent, const CString& path)
{
    // Goes down one level per path part: for "Docs\Sub Folder" the first round finds "Docs" and
    // moves start to 5, the second takes the rest. A part that is not found ends the loop with
    // NULL. An empty path would look for an item without text, so a caller that means hParent
    // itself must not come here.
    HTREEITEM hItem = hParent;
    int start = 0;
    while (hItem != NULL && start <= path.GetLength()) {
        int end = path.Find('\\', start);
        if (end < 0)
            end = path.GetLength();
        hItem = FindChild(tree, hItem, path.Mid(start, end - start));
        start = end + 1;
    }
    return hItem;
}

UINT StateOf(CTreeCtrl& tree, HTREEITEM hItem)
{
    // The state image index sits in bits 12 to 15, so image 5 is stored as 0x5000.
    return (tree.GetItemState(hItem, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12;
}

void SetState(CTreeCtrl& tree, HTREEITEM hItem, UINT state)
{
    tree.SetItemState(hItem, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
}

CShellFolderItem* RecordOf(CTreeCtrl& tree, HTREEITEM hItem)
{
    return reinterpret_cast<CShellFolderItem*>(tree.GetItemData(hItem));
}

CShellFileItem* FileOf(CShellFolderItem* pRecord, const CString& name)
{
    for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i) {
        if (pRecord->GetFile(i)->m_strDisplayName == name)
            return pRecord->GetFile(i);
    }
    return NULL;
}

// The restore page's tree; it frees the records the handler attached.
class RestoreTree
{
public:
    explicit RestoreTree(HWND hHost)
    {
        m_tree.EnableCheckBoxs(TRUE);
        m_tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(hHost), 5003);
        m_tree.Intilize();
    }
    ~RestoreTree() { m_tree.DestroyWindow(); }
    CRestoreShellTreeCtrl m_tree;
};

}  // namespace

class MyFoldersRestoreTest : public MyFoldersTest
{
protected:
    // Collects the sample tree and writes its list as an extracted
    // Myfolders.kdat would be; the engine's extraction hands that file out.
    void SaveSampleList()
    {
        m_root = MakeSampleTree();
        // A failed ASSERT in this helper returns to the calling test but does not end it.
        ASSERT_EQ(0, m_handler.AddFolderFiles(m_root, TRUE));
        // A stored name that climbs out of its folder.
        CObjectInfo* pEvil = new CObjectInfo;
        // The two parent steps cancel Docs and Tree, so this source path means evil.txt beside the
        // sample tree, while the tree path below still shows it inside Docs. Because they differ,
        // the tests can tell which one is displayed and which one is checked on restore.
        pEvil->m_strSourcePath = m_root + "\\Docs\\..\\..\\evil.txt";
        pEvil->m_strTreePath = m_root + "\\Docs\\evil.txt";
        pEvil->m_nItemType = 42;
        m_handler.m_arrItems.Add(pEvil);
        m_kdat = Folder() + "\\extracted.kdat";
        CFile file;
        ASSERT_TRUE(file.Open(m_kdat, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        m_handler.m_arrItems.Serialize(ar);
        // Closing the archive flushes its buffer into the file, so it has to come before the
        // file's own Close.
        ar.Close();
        file.Close();
        // With the collected records dropped, what the tests see later can only come from the
        // saved file.
        m_handler.ClearAll();
        theBackupManager.EmptySourcePaths();
        theBackupManager.m_ArchiveState.m_csJobName = "Saved Job";
        // Notes the requested name, hands out the prepared file and returns 0 for success. It
        // captures this, so TearDown has to clear it before the fixture is gone.
        theBackupManager.m_fnExtractSeam = [this](CString& outPath, const CString& name, const CString&) {
            m_extracted.push_back(name.GetString());
            outPath = m_kdat;
            return 0;
        };
    }

    CString m_root;
    CString m_kdat;
    std::vector<std::string> m_extracted;
};

TEST_F(MyFoldersRestoreTest, RestoreTreeFromTheSavedList)
{
    SaveSampleList();
    RestoreTree restore(m_hHost);
    CRestoreShellTreeCtrl& tree = restore.m_tree;
    m_handler.SetShellTree(tree.m_hWnd);
    ASSERT_TRUE(m_handler.FillRestoreData());
    ASSERT_EQ(1u, m_extracted.size());
    EXPECT_EQ("Myfolders.kdat", m_extracted[0]);

    HTREEITEM hTop = tree.GetRootItem();
    ASSERT_TRUE(hTop != NULL);
    EXPECT_STREQ("Saved Job", tree.GetItemText(hTop));
    EXPECT_EQ(5u, StateOf(tree, hTop));
    EXPECT_TRUE(tree.GetNextSiblingItem(hTop) == NULL);

    // Each part of the source path is an item of its own, the drive with its colon included.
    HTREEITEM hTree = FindPath(tree, hTop, m_root);
    ASSERT_TRUE(hTree != NULL);
    CShellFolderItem* pTreeRecord = RecordOf(tree, hTree);
    ASSERT_TRUE(pTreeRecord != NULL);
    EXPECT_TRUE(pTreeRecord->m_pObjectInfo == NULL);  // an intermediate folder
    EXPECT_TRUE(pTreeRecord->m_bFilesListed);

    // Folders are tree items, files entries of their folder's list.
    struct FolderCase
    {
        const char* relative;
        std::vector<const char*> files;
        BOOL stored;  // a record of its own (an empty folder)
    } kFolders[] = {
        {"", {"hidden.txt", "readonly.txt", "zero.bin"}, FALSE},
        {"Docs", {"a.txt", "Caf\xE9 \xFC.txt", "evil.txt"}, FALSE},
        {"Docs\\Sub Folder", {"deep.doc"}, FALSE},
        {"Empty", {}, TRUE},
        {"Logs", {"b.txt"}, FALSE},
    };
    // Docs\notes.tmp and Logs\a.log are absent because the rules kept them out of the saved list.
    // evil.txt appears under Docs because its tree path, not its source path, places it.
    for (const FolderCase& c : kFolders) {
        SCOPED_TRACE(c.relative);
        HTREEITEM hItem = *c.relative ? FindPath(tree, hTree, c.relative) : hTree;
        ASSERT_TRUE(hItem != NULL);
        EXPECT_EQ(1u, StateOf(tree, hItem));
        CShellFolderItem* pRecord = RecordOf(tree, hItem);
        ASSERT_TRUE(pRecord != NULL);
        EXPECT_EQ(c.stored, pRecord->m_pObjectInfo != NULL);
        ASSERT_EQ(INT_PTR(c.files.size()), pRecord->GetSize());
        for (const char* name : c.files) {
            SCOPED_TRACE(name);
            CShellFileItem* pFile = FileOf(pRecord, name);
            ASSERT_TRUE(pFile != NULL);
            CString folder = *c.relative ? m_root + "\\" + c.relative : m_root;
            EXPECT_STREQ(folder + "\\" + name, pFile->m_strPath);
            EXPECT_EQ(hItem, pFile->m_hFolderItem);
            EXPECT_EQ(1, pFile->m_nCheckState);
            ASSERT_TRUE(pFile->m_pObjectInfo != NULL);
            EXPECT_EQ(static_cast<__int64>(pFile->m_pObjectInfo->GetFileSize()), pFile->m_nSize);
            EXPECT_EQ(time_t(pFile->m_pObjectInfo->m_tLastWrite), pFile->m_tModified);
        }
    }
    EXPECT_TRUE(FindChild(tree, hTree, "Cache") == NULL);
    m_handler.SetShellTree(NULL);
}

TEST_F(MyFoldersRestoreTest, RestoreListWithTargetFolders)
{
    SaveSampleList();
    RestoreTree restore(m_hHost);
    CRestoreShellTreeCtrl& tree = restore.m_tree;
    m_handler.SetShellTree(tree.m_hWnd);
    ASSERT_TRUE(m_handler.FillRestoreData());
    HTREEITEM hTree = FindPath(tree, tree.GetRootItem(), m_root);
    ASSERT_TRUE(hTree != NULL);

    // Tree: partly ticked with one ticked file; Docs: ticked with its files
    // but the stored name that climbs out; Empty: ticked.
    SetState(tree, hTree, 3);
    // State 2 ticks a file entry; hidden.txt and readonly.txt stay at 1 and must not be restored.
    FileOf(RecordOf(tree, hTree), "zero.bin")->m_nCheckState = 2;
    // A stored record claiming to be a registry export is restored as a file.
    FileOf(RecordOf(tree, hTree), "zero.bin")->m_pObjectInfo->m_nItemType = 43;
    HTREEITEM hDocs = FindChild(tree, hTree, "Docs");
    // Sub Folder below keeps state 1, so deep.doc is not wanted although its parent is ticked.
    SetState(tree, hDocs, 4);
    FileOf(RecordOf(tree, hDocs), "a.txt")->m_nCheckState = 2;
    FileOf(RecordOf(tree, hDocs), "evil.txt")->m_nCheckState = 2;
    SetState(tree, FindChild(tree, hTree, "Empty"), 2);
    HTREEITEM hLogs = FindChild(tree, hTree, "Logs");
    FileOf(RecordOf(tree, hLogs), "b.txt")->m_nCheckState = 2;  // its folder is not ticked

    // With a root of C:\Work\Tree, Mid(3) gives Work\Tree, and mode 1 then rebuilds the original
    // path as newFolder\Work\Tree.
    const CString newFolder = Folder() + "\\Restored";
    // The path below the drive root.
    const CString below = m_root.Mid(3);
    struct Case
    {
        const char* name;
        int mode;
        CString targetRoot;  // where the sample tree lands
    } kCases[] = {
        {"the original place", 0, m_root},
        {"below a new folder", 1, newFolder + "\\" + below},
        {"the new folder alone", 2, newFolder},
    };
    // The ticks are set once and the same tree is restored in each mode. Each call therefore has
    // to start a new list, as one that kept growing would fail the count of three.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theGlobals.m_Registry.RestoreType = c.mode;
        theGlobals.m_Registry.RestoreLocation = newFolder;
        INT_PTR reportLines = theBackupManager.m_arrRunReport.GetSize();
        ASSERT_EQ(0, m_handler.R_StartRestore());

        struct Want
        {
            CString source;  // the stored record's source path
            CString folder;  // the target folder
            CString restore;
        };
        // Mode 2 drops a file's folder part: a.txt lands directly in newFolder, not in
        // newFolder\Docs, while the empty folder keeps its own name.
        const BOOL flat = c.mode == 2;
        std::vector<Want> want = {
            {m_root + "\\zero.bin", c.targetRoot, c.targetRoot + "\\zero.bin"},
            {m_root + "\\Docs\\a.txt", flat ? c.targetRoot : c.targetRoot + "\\Docs",
             (flat ? c.targetRoot : c.targetRoot + "\\Docs") + "\\a.txt"},
            {m_root + "\\Empty", c.targetRoot, c.targetRoot + "\\Empty"},
        };
        ASSERT_EQ(INT_PTR(want.size()), m_handler.GetRestoreCount());
        for (const Want& w : want) {
            SCOPED_TRACE(w.restore.GetString());
            const CObjectInfo* pFound = NULL;
            for (INT_PTR i = 0; i < m_handler.m_arrRestoreItems.GetSize(); ++i) {
                if (m_handler.m_arrRestoreItems[i]->m_strRestorePath == w.restore)
                    pFound = m_handler.m_arrRestoreItems[i];
            }
            ASSERT_TRUE(pFound != NULL);
            // In a restore record m_strSourcePath holds the target folder, whereas in the stored
            // list it names the file itself.
            EXPECT_STREQ(w.folder, pFound->m_strSourcePath);
            EXPECT_STREQ(CDataShellFolders::GetShellTreePath(w.source), pFound->m_strTreePath);
            EXPECT_EQ(42u, pFound->m_nItemType);
        }
        // The climbing name is refused with a line in the run report.
        ASSERT_EQ(reportLines + 1, theBackupManager.m_arrRunReport.GetSize());
        EXPECT_NE(-1, theBackupManager.m_arrRunReport[reportLines].Find("evil.txt"));
    }

    // An unattended restore to a drive that is not there is cancelled.
    FileOf(RecordOf(tree, hDocs), "a.txt")->m_pObjectInfo->m_strSourcePath = "Q:\\Missing\\a.txt";
    // Bit 0 of the mask is drive A, so Q is bit 16. The case proves something only on a machine
    // without that drive.
    ASSERT_EQ(0u, ::GetLogicalDrives() & (1u << ('Q' - 'A')));
    theGlobals.m_Registry.RestoreType = 0;
    theBackupManager.m_bUnattendedRun = TRUE;
    EXPECT_EQ(9, m_handler.R_StartRestore());
    theBackupManager.m_bUnattendedRun = FALSE;
    m_handler.SetShellTree(NULL);
}

TEST_F(MyFoldersRestoreTest, UnreadableListsLeaveTheRootAlone)
{
    SaveSampleList();
    std::string bytes = qxtest::ReadFileBytes(m_kdat.GetString());
    struct Case
    {
        const char* name;
        int extractResult;
        // The first case keeps the bytes intact, so only the result code can make it fail. The
        // last needs the explicit length 4, because a string built from the plain literal would
        // end at the first zero byte.
        std::string kdat;
    } kCases[] = {
        {"extraction fails", 13, bytes},
        {"damaged list", 0, bytes.substr(0, bytes.size() / 2)},
        {"null element", 0, std::string("\x01\x00\x00\x00", 4)},  // one element, the null tag
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        qxtest::WriteFileBytes(m_kdat.GetString(), c.kdat);
        // Replaces the seam set by SaveSampleList. It refers to this round's case, so it must not
        // be called after the round.
        theBackupManager.m_fnExtractSeam = [&](CString& outPath, const CString&, const CString&) {
            outPath = m_kdat;
            return c.extractResult;
        };
        RestoreTree restore(m_hHost);
        m_handler.SetShellTree(restore.m_tree.m_hWnd);
        EXPECT_FALSE(m_handler.FillRestoreData());
        // Only the root item may be left, and records read before the failure must not stay in the
        // handler.
        EXPECT_EQ(1u, restore.m_tree.GetCount());
        EXPECT_EQ(0, m_handler.GetItemCount());
        m_handler.SetShellTree(NULL);
    }
}
