#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CBackupManager.h"
#include "CDBManager.h"
#include "JobTestFixture.h"
#include "CObjectInfo.h"
#include "TestSupport.h"

namespace {

// Little-endian builders for the stored form.
std::string U32(DWORD v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

std::string Text(const std::string& s)  // CArchive string form, short texts
{
    return std::string(1, static_cast<char>(s.size())) + s;
}

std::string Stored(CObject& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    ULONGLONG size = file.GetLength();
    BYTE* data = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    free(data);
    return bytes;
}

void Record(CObjectInfo& info, const char* source, const char* archivePath, ULONGLONG size, DWORD type)
{
    info.m_strSourcePath = source;
    info.m_strArchivePath = archivePath;
    info.SetFileSize(size, 0, 0);
    info.m_tLastWrite = 1700000000;
    info.m_nItemType = type;
}

BOOL LoadBytes(CDBManager& db, const std::string& bytes)
{
    std::string path = qxtest::TestFolder() + "\\index.kix";
    qxtest::WriteFileBytes(path, bytes);
    return db.Open(path.c_str(), TRUE);
}

}  // namespace

TEST(Catalogue, EmptyCatalogueIsHeaderJobAndZeroCount)
{
    CDBManager db;
    db.m_dwRunCount = 2;
    db.m_nRunNumber = 5;
    db.m_nSessionNumber = 1;
    db.m_dwJobTime = 0x01020304;
    db.m_csArchivePath = "C:\\out\\Daily.qxr";

    std::string want = U32(0)             // reserved word
                       + U32(2)           // completed runs
                       + U32(5)           // current run
                       + U32(0)           // reserved counter
                       + U32(1)           // archive-file number
                       + U32(0x01020304)  // job time
                       + Text("C:\\out\\Daily.qxr")
                       + Stored(db.m_JobData)  // the job record as in JobSettings.dat
                       + U32(0);          // node count
    EXPECT_EQ(want, Stored(db));

    CDBManager loaded;
    ASSERT_TRUE(LoadBytes(loaded, want));
    EXPECT_FALSE(loaded.CreateMap());
    EXPECT_FALSE(loaded.HasNodes());
    int index = 7;
    CString file = "x";
    EXPECT_EQ(CDBManager::kNotFound, loaded.FindNodeIndex("anything", index, file));
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_EQ(5, loaded.GetRunNumber());
    EXPECT_EQ(1, loaded.GetSessionNumber());
}

TEST(Catalogue, NodeFormWithSegmentChildren)
{
    CCatalogNode node;
    node.m_csName = "F\\big.bin";
    node.m_csEntryName = "F\\big.bin";
    node.m_csSourcePath = "C:\\big.bin";
    node.m_csArchiveFile = "Daily.qxr";
    node.m_dwDisk = 0xFFFFFFFF;
    node.m_dwLastWriteTime = 0x11223344;
    node.SetFileSize(0x100000002ULL);
    node.m_dwItemType = 42;
    node.m_csStoredName = "big.bin";
    node.m_dwState = CCatalogNode::kUpdated;
    node.m_dwRun = 3;
    CCatalogNode* seg = new CCatalogNode;
    seg->m_csName = "F\\big.bin";
    seg->m_csEntryName = "F\\big.bin.001";
    seg->m_dwSegment = 1;
    node.m_Segments.Add(seg);

    std::string child = U32(0) + Text("F\\big.bin") + Text("F\\big.bin.001") + Text("") + Text("")
                        + U32(0xFFFFFFFF) + std::string(1, '\0') + U32(0) + U32(0) + U32(0) + U32(0)
                        + Text("") + U32(1) + U32(0) + U32(0) + U32(0) + U32(0);
    std::string want = U32(0)                  // reserved word
                       + Text("F\\big.bin")    // name
                       + Text("F\\big.bin")    // entry name
                       + Text("C:\\big.bin")   // source path
                       + Text("Daily.qxr")     // archive file
                       + U32(0xFFFFFFFF)       // disk
                       + std::string(1, '\0')  // reserved byte
                       + U32(0x11223344)       // last-write time
                       + U32(2) + U32(1)       // size low, high
                       + U32(42)               // item type
                       + Text("big.bin")       // stored name
                       + U32(0)                // segment
                       + U32(2)                // state
                       + U32(3)                // run
                       + U32(0)                // directory flag
                       + U32(1) + child;       // one child
    EXPECT_EQ(want, Stored(node));
}

TEST(Catalogue, NodesNameEntriesAndRoundTrip)
{
    CDBManager db;
    db.BeginRun();
    db.SetArchivePath("C:\\out\\Daily.qxr");
    db.SetDiskNumber(2);

    CObjectInfo plain, encrypted, noArchivePath;
    Record(plain, "C:\\docs\\a.txt", "MyFolders\\C\\docs\\a.txt", 10, 42);
    Record(encrypted, "C:\\docs\\b.txt", "MyFolders\\C\\docs\\b.txt", 20, 42);
    Record(noArchivePath, "C:\\loose\\c.txt", "", 30, 42);

    CCatalogNode* a = db.AddNode(&plain, "a.txt", 0);
    CCatalogNode* b = db.AddNode(&encrypted, "b.txt.kenc", 0);
    CCatalogNode* c = db.AddNode(&noArchivePath, "", 0);
    EXPECT_EQ(CString("MyFolders\\C\\docs\\a.txt"), a->m_csEntryName);
    EXPECT_EQ(CString("MyFolders\\C\\docs\\b.txt"), b->m_csName);
    EXPECT_EQ(CString("MyFolders\\C\\docs\\b.txt.kenc"), b->m_csEntryName);
    EXPECT_EQ(CString("c.txt"), c->m_csName);
    EXPECT_EQ(CString("c.txt"), c->m_csEntryName);
    EXPECT_EQ(CString("Daily.qxr"), a->m_csArchiveFile);
    EXPECT_EQ(0u, a->m_dwRun);
    EXPECT_EQ(2u, a->m_dwDisk);
    EXPECT_EQ(DWORD(CCatalogNode::kAdded), a->m_dwState);

    // Storing the same record again in a later run updates its node.
    db.BeginRun();
    EXPECT_EQ(a, db.AddNode(&plain, "a.txt", 0));
    EXPECT_EQ(DWORD(CCatalogNode::kUpdated), a->m_dwState);
    EXPECT_EQ(1u, a->m_dwRun);
    EXPECT_EQ(3, db.GetNodeCount());

    CCatalogNode* seg = db.AddSegmentNode(b, &encrypted, "b.txt.kenc.002", 2);
    EXPECT_EQ(CString("MyFolders\\C\\docs\\b.txt.kenc.002"), seg->m_csEntryName);
    EXPECT_EQ(2u, seg->m_dwSegment);

    std::string path = qxtest::TestFolder() + "\\index.kix";
    qxtest::WriteFileBytes(path, Stored(db));
    CDBManager loaded;
    ASSERT_TRUE(loaded.Open(path.c_str(), TRUE));
    EXPECT_EQ(Stored(db), Stored(loaded));
    int index = -1;
    CString archiveFile;
    EXPECT_EQ(0, loaded.FindNodeIndex("MyFolders\\C\\docs\\b.txt", index, archiveFile));
    EXPECT_EQ(1, index);
    EXPECT_EQ(CString("Daily.qxr"), archiveFile);
    ASSERT_EQ(1, loaded.GetNode(1)->m_Segments.GetSize());
    EXPECT_EQ(CString(path.c_str()), loaded.GetCataloguePath());
}

TEST(Catalogue, MapKeepsTheLaterOfTwoNodesWithOneName)
{
    CDBManager db;
    for (int i = 0; i < 2; ++i) {
        CCatalogNode* node = new CCatalogNode;
        node->m_csName = "same";
        node->m_dwRun = static_cast<DWORD>(i);
        db.m_Nodes.Add(node);
    }
    ASSERT_TRUE(db.CreateMap());
    ASSERT_NE(nullptr, db.FindNode("same"));
    EXPECT_EQ(1u, db.FindNode("same")->m_dwRun);
    EXPECT_EQ(nullptr, db.FindNode("SAME"));  // names compare exactly
}

TEST(Catalogue, RemovedNodesGoAndTheMapFollows)
{
    CDBManager db;
    const char* names[] = {"first", "second", "third"};
    for (const char* name : names) {
        CCatalogNode* node = new CCatalogNode;
        node->m_csName = name;
        db.m_Nodes.Add(node);
    }
    db.m_Nodes.GetNode(0)->m_dwState = CCatalogNode::kRemoved;
    ASSERT_TRUE(db.CreateMap());
    EXPECT_TRUE(db.RemoveDeletedNodes());
    ASSERT_EQ(2, db.GetNodeCount());
    EXPECT_EQ(nullptr, db.FindNode("first"));
    ASSERT_NE(nullptr, db.FindNode("third"));
    EXPECT_EQ(CString("third"), db.FindNode("third")->m_csName);
}

TEST(Catalogue, RenamingTheArchiveFileFollowsIntoNodesAndPath)
{
    CDBManager db;
    db.SetArchivePath("C:\\out\\Daily.tmp");
    CCatalogNode kept, moved;
    kept.m_csArchiveFile = "Other.qxr";
    moved.m_csArchiveFile = "Daily.tmp";
    CObArray nodes;
    nodes.Add(&kept);
    nodes.Add(&moved);
    // An entry of the catalogue and a piece of it, from an earlier run.
    CCatalogNode* pEarlier = new CCatalogNode;
    pEarlier->m_csArchiveFile = "Daily.tmp";
    CCatalogNode* pPiece = new CCatalogNode;
    pPiece->m_csArchiveFile = "Daily.tmp";
    pEarlier->m_Segments.Add(pPiece);
    db.m_Nodes.Add(pEarlier);
    db.RenameArchiveFile(&nodes, "C:\\out\\Daily.tmp", "C:\\out\\Daily.qxr");
    EXPECT_EQ(CString("Other.qxr"), kept.m_csArchiveFile);
    EXPECT_EQ(CString("Daily.qxr"), moved.m_csArchiveFile);
    EXPECT_EQ(CString("Daily.qxr"), pEarlier->m_csArchiveFile);
    EXPECT_EQ(CString("Daily.qxr"), pPiece->m_csArchiveFile);
    EXPECT_EQ(CString("C:\\out\\Daily.qxr"), db.GetArchivePath());
}

TEST(Catalogue, DamagedFilesAreRefused)
{
    CDBManager db;
    CObjectInfo info;
    Record(info, "C:\\docs\\a.txt", "MyFolders\\a.txt", 10, 42);
    db.AddNode(&info, "", 0);
    const std::string good = Stored(db);
    const size_t nodeStart = good.size() - Stored(*db.m_Nodes.GetNode(0)).size();

    std::string deep = good.substr(0, good.size() - 4);  // the node without its child count
    for (int i = 0; i < 6; ++i)
        deep += U32(1) + Stored(*db.m_Nodes.GetNode(0)).substr(0, Stored(*db.m_Nodes.GetNode(0)).size() - 4);
    deep += U32(0);

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"cut in the header", good.substr(0, 10)},
        {"cut in the job record", good.substr(0, 40)},
        {"cut in a node", good.substr(0, nodeStart + 9)},
        {"count beyond the nodes", good.substr(0, nodeStart - 4) + U32(0x7FFFFFFF) + good.substr(nodeStart)},
        {"children nested without end", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDBManager loaded;
        EXPECT_FALSE(LoadBytes(loaded, c.bytes));
    }
    CDBManager missing;
    EXPECT_FALSE(missing.Open((qxtest::TestFolder() + "\\none.kix").c_str(), TRUE));
}

TEST(Catalogue, NodesOfEarlierRunsNotTouchedAreMarkedRemoved)
{
    CDBManager db;
    struct Seed {
        const char* name;
        DWORD run;
        DWORD type;
    } seeds[] = {{"stale first", 0, 42}, {"index.kix", 0, 76}, {"touched", 1, 42}, {"stale last", 0, 42}};
    for (const Seed& s : seeds) {
        CCatalogNode* node = new CCatalogNode;
        node->m_csName = s.name;
        node->m_dwRun = s.run;
        node->m_dwItemType = s.type;
        db.m_Nodes.Add(node);
    }
    ASSERT_TRUE(db.CreateMap());

    db.PurgeStaleEntries(FALSE);  // the first run: nothing to compare with
    for (int i = 0; i < db.GetNodeCount(); ++i)
        EXPECT_EQ(DWORD(CCatalogNode::kAdded), db.GetNode(i)->m_dwState);

    db.BeginRun();
    db.BeginRun();  // previous run 0, current run 1
    db.PurgeStaleEntries(FALSE);
    const DWORD want[] = {CCatalogNode::kRemoved, CCatalogNode::kAdded, CCatalogNode::kAdded,
                          CCatalogNode::kRemoved};
    for (int i = 0; i < db.GetNodeCount(); ++i)
        EXPECT_EQ(want[i], db.GetNode(i)->m_dwState) << i;

    EXPECT_TRUE(db.RemoveDeletedNodes());
    ASSERT_EQ(2, db.GetNodeCount());
    EXPECT_EQ(CString("index.kix"), db.GetNode(0)->m_csName);
    ASSERT_NE(nullptr, db.FindNode("touched"));
    EXPECT_EQ(db.GetNode(1), db.FindNode("touched"));
}

class CatalogueSaveTest : public JobTestFixture
{
};

TEST_F(CatalogueSaveTest, TapeRunSavesACopyAndPutsTheCatalogueFirst)
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    CString savedName = job.m_csJobName;
    int savedMedia = job.m_nMediaType;
    BOOL savedNewArchive = job.m_bNewArchiveEachRun;
    job.m_csJobName = "QxCatalogueTest";
    job.m_nMediaType = CProjectData::MEDIA_TAPE;
    job.m_bNewArchiveEachRun = FALSE;
    theGlobals.m_Registry.EnableCataloging = 1;

    CDBManager db;
    db.BeginRun();
    db.SetArchivePath("T:\\tape\\Daily.qxr");
    CObjectInfo gone;
    Record(gone, "C:\\gone.txt", "F\\gone.txt", 1, 42);
    db.AddNode(&gone, "", 0)->m_dwState = CCatalogNode::kRemoved;
    CObArray controls;
    CCatalogNode other;
    controls.Add(&other);

    ASSERT_TRUE(db.SaveToArchive(2, 0, &controls));  // a Mirror run
    db.CommitJobFolderCopy(TRUE);
    ASSERT_EQ(2, controls.GetSize());
    CCatalogNode* saved = static_cast<CCatalogNode*>(controls[0]);
    EXPECT_EQ(CString("index.kix"), saved->m_csName);
    EXPECT_EQ(76u, saved->m_dwItemType);
    EXPECT_EQ(CString("Daily.qxr"), saved->m_csArchiveFile);

    CString copy = job.m_csCatalogueCopyPath;
    EXPECT_EQ(0, copy.Right(14).CompareNoCase("\\index_kix.000")) << copy;
    // The job folder's copy is written before a Mirror run drops its removed
    // nodes; the archive's catalogue is written after.
    CDBManager inJobFolder, inArchive;
    ASSERT_TRUE(inJobFolder.Open(copy, TRUE));
    ASSERT_EQ(1, inJobFolder.GetNodeCount());
    EXPECT_EQ(DWORD(CCatalogNode::kRemoved), inJobFolder.GetNode(0)->m_dwState);
    ASSERT_TRUE(inArchive.Open(saved->m_csSourcePath, TRUE));
    EXPECT_EQ(0, inArchive.GetNodeCount());

    job.DeleteWorkFolder(TRUE);
    job.m_csJobName = savedName;
    job.m_nMediaType = savedMedia;
    job.m_bNewArchiveEachRun = savedNewArchive;
    job.m_csCatalogueCopyPath.Empty();
}
