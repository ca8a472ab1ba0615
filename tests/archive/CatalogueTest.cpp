/*
 * Checks the catalogue's stored form byte by byte, the lookup of nodes by name, and the way a run
 * saves its catalogue. The layout tests put the expected bytes together from small builders, load
 * them through a file in the test folder and store the result again, so that reader and writer are
 * held against the same literal layout. The tests of the map add nodes either through AddNode,
 * which keeps the map up to date, or straight into m_Nodes, after which CreateMap has to run. The
 * save tests work on the global backup manager, so they change its job's fields and put them back
 * at the end.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDBManager.h"
#include "JobFileModel.h"
#include "JobTestFixture.h"
#include "CObjectInfo.h"
#include "FileFunctions.h"
#include "TestSupport.h"

namespace {

// Little-endian builders for the stored form.
std::string U32(DWORD v)
{
    // Copies the value's own memory, which on Windows is little-endian, as the archive writes it:
    // 0x01020304 gives the bytes 04 03 02 01.
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// One length byte and then the text. This holds below 255 characters only, as CArchive marks
// longer strings with 0xFF and a wider count; an empty text is a single zero byte.
std::string Text(const std::string& s)  // CArchive string form, short texts
{
    return std::string(1, static_cast<char>(s.size())) + s;
}

std::string Stored(CObject& object)
{
    CMemFile file;
    {
        // The archive buffers what it is given, so it is closed before the file's length is read;
        // otherwise the last bytes could be missing.
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    // The length is taken before Detach, which leaves the file empty and hands its buffer to the
    // caller.
    ULONGLONG size = file.GetLength();
    BYTE* data = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    // CMemFile allocates its buffer with malloc by default, so free is the matching release.
    free(data);
    return bytes;
}

// Fills the parts of a record these tests look at. The write time is a fixed number, so the stored
// bytes do not depend on the clock.
void Record(CObjectInfo& info, const char* source, const char* archivePath, ULONGLONG size, DWORD type)
{
    info.m_strSourcePath = source;
    info.m_strArchivePath = archivePath;
    info.SetFileSize(size, 0, 0);
    info.m_tLastWrite = 1700000000;
    info.m_nItemType = type;
}

// Goes through a real file because Open takes a path. The result is Open's own, FALSE when the
// bytes are refused.
BOOL LoadBytes(CDBManager& db, const std::string& bytes)
{
    std::string path = qxtest::TestFolder() + "\\index.kix";
    qxtest::WriteFileBytes(path, bytes);
    return db.Open(path.c_str(), TRUE);
}

// The job record a catalogue keeps: the job without its passwords, filter
// rules and reserved word, its registry keys in reverse order.
jobtest::JobFile CatalogueCopy(jobtest::JobFile job)
{
    // The job came in by value, so the caller's own JobFile keeps its passwords and its key order.
    job.f1_reserved = 0;
    job.f30_ftpPassword.clear();
    job.f41_proxyPassword.clear();
    job.f68_password.clear();
    std::reverse(job.f91_registryKeys.begin(), job.f91_registryKeys.end());
    job.f92_filters.clear();
    return job;
}

// A node whose every field differs from the others, and the bytes it makes;
// high tells one node's numbers from another's.
struct DistinctNode
{
    std::string tag;
    DWORD high;

    // The top byte tells the node and the low bytes the field: Word(9) with high 0x0C is
    // 0x0C000009. A value read into the wrong field or the wrong node therefore shows where it
    // came from.
    DWORD Word(DWORD field) const { return high << 24 | field; }
    std::string Name(const char* field) const { return tag + " " + field; }
    // The caller must pass exactly count nodes in children, each already in this same form; a node
    // without children takes an empty string and 0.
    std::string Bytes(const std::string& children, DWORD count) const
    {
        // The numbers are the fields' positions in the stored form. Positions 2 to 5 and 12 are
        // texts and 7 is the single byte, so those numbers never appear in a Word call.
        return U32(Word(1)) + Text(Name("name")) + Text(Name("entry")) + Text(Name("source")) +
               Text(Name("archive file")) + U32(Word(6))  // disk
               + std::string(1, static_cast<char>(high))   // reserved byte
               + U32(Word(8))                               // last-write time
               + U32(Word(9)) + U32(Word(10))               // size low, high
               + U32(Word(11))                              // item type
               + Text(Name("stored")) + U32(Word(13))       // stored name, segment
               + U32(Word(14)) + U32(Word(15))              // state, run
               + U32(Word(16))                              // directory flag
               + U32(count) + children;
    }
    // Checks the fields one by one, because storing the loaded node again would give the same
    // bytes even if reading and writing had swapped two fields in the same way.
    void Expect(const CCatalogNode& n) const
    {
        SCOPED_TRACE(tag);
        EXPECT_EQ(Word(1), n.m_dwReserved);
        EXPECT_EQ(CString(Name("name").c_str()), n.m_csName);
        EXPECT_EQ(CString(Name("entry").c_str()), n.m_csEntryName);
        EXPECT_EQ(CString(Name("source").c_str()), n.m_csSourcePath);
        EXPECT_EQ(CString(Name("archive file").c_str()), n.m_csArchiveFile);
        EXPECT_EQ(Word(6), n.m_dwDisk);
        EXPECT_EQ(static_cast<BYTE>(high), n.m_byReserved);
        EXPECT_EQ(Word(8), n.m_dwLastWriteTime);
        EXPECT_EQ(Word(9), n.m_dwSizeLow);
        EXPECT_EQ(Word(10), n.m_dwSizeHigh);
        EXPECT_EQ(Word(11), n.m_dwItemType);
        EXPECT_EQ(CString(Name("stored").c_str()), n.m_csStoredName);
        EXPECT_EQ(Word(13), n.m_dwSegment);
        EXPECT_EQ(Word(14), n.m_dwState);
        EXPECT_EQ(Word(15), n.m_dwRun);
        EXPECT_EQ(Word(16), n.m_dwDirectory);
    }
};

}  // namespace

// Pins down what surrounds the node list: six 32-bit words, the archive path, the job record and
// the node count. The same bytes are then loaded and stored again, so both directions are checked.
TEST(Catalogue, EmptyCatalogueIsHeaderJobAndZeroCount)
{
    const jobtest::JobFile job = jobtest::JobFile::Distinct();
    CProjectData record;
    job.Fill(record);
    CDBManager db;
    // The header fields are set after this assignment, so whatever it does to them cannot show in
    // the stored bytes.
    db = record;
    db.m_dwReserved = 0x0B000001;
    db.m_dwRunCount = 2;
    db.m_nRunNumber = 5;
    db.m_dwReservedCounter = 0x0B000004;
    db.m_nSessionNumber = 1;
    db.m_dwJobTime = 0x01020304;
    db.m_csArchivePath = "C:\\out\\Daily.qxr";

    std::string want = U32(0x0B000001)    // reserved word
                       + U32(2)           // completed runs
                       + U32(5)           // current run
                       + U32(0x0B000004)  // reserved counter
                       + U32(1)           // archive-file number
                       + U32(0x01020304)  // job time
                       + Text("C:\\out\\Daily.qxr")
                       + CatalogueCopy(job).Write()  // the job record as in JobSettings.dat
                       + U32(0);          // node count
    EXPECT_EQ(want, Stored(db));

    CDBManager loaded;
    ASSERT_TRUE(LoadBytes(loaded, want));
    // FALSE here means that there was nothing to map. The lookup below must still answer properly
    // without a map.
    EXPECT_FALSE(loaded.CreateMap());
    EXPECT_FALSE(loaded.HasNodes());
    // Both outputs start with values that a failed lookup must not leave behind: the index has to
    // become -1 and the file name empty.
    int index = 7;
    CString file = "x";
    EXPECT_EQ(CDBManager::kNotFound, loaded.FindNodeIndex("anything", index, file));
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_EQ(0x0B000001u, loaded.m_dwReserved);
    EXPECT_EQ(2u, loaded.GetRunCount());
    EXPECT_EQ(5, loaded.GetRunNumber());
    EXPECT_EQ(0x0B000004u, loaded.m_dwReservedCounter);
    EXPECT_EQ(1, loaded.GetSessionNumber());
    EXPECT_EQ(0x01020304u, loaded.m_dwJobTime);
    EXPECT_EQ(CString("C:\\out\\Daily.qxr"), loaded.GetArchivePath());
    // One field from inside the job record, to show that the record was read into m_JobData and
    // not merely skipped.
    EXPECT_EQ(CString("field 29"), loaded.m_JobData.m_csFTPUser);
    EXPECT_EQ(want, Stored(loaded));
}

// Gives each field of a node and of its child a value of its own. Loading must keep even a state
// of 0x0C00000E as it stands, without correcting it.
TEST(Catalogue, EveryNodeFieldIsReadAndWrittenInItsPlace)
{
    const DistinctNode node = {"node", 0x0C};
    const DistinctNode piece = {"piece", 0x0D};
    // Six header words, of which only the count of completed runs is not zero, and an empty
    // archive path.
    const std::string header = U32(0) + U32(1) + U32(0) + U32(0) + U32(0) + U32(0) + Text("");
    const std::string want = header + CatalogueCopy(jobtest::JobFile::Distinct()).Write() + U32(1) +
                             node.Bytes(piece.Bytes("", 0), 1);
    CDBManager loaded;
    ASSERT_TRUE(LoadBytes(loaded, want));
    ASSERT_EQ(1, loaded.GetNodeCount());
    node.Expect(*loaded.GetNode(0));
    ASSERT_EQ(1, loaded.GetNode(0)->m_Segments.GetSize());
    piece.Expect(*loaded.GetNode(0)->m_Segments.GetNode(0));
    // The lookup works straight after Open; the test makes no CreateMap call of its own.
    EXPECT_EQ(loaded.GetNode(0), loaded.FindNode("node name"));
    EXPECT_EQ(want, Stored(loaded));
}

// Stores a node by itself, with no catalogue around it. Its children follow the count in the same
// form as the node, each with a child count of its own.
TEST(Catalogue, NodeFormWithSegmentChildren)
{
    CCatalogNode node;
    node.m_csName = "F\\big.bin";
    node.m_csEntryName = "F\\big.bin";
    node.m_csSourcePath = "C:\\big.bin";
    node.m_csArchiveFile = "Daily.qxr";
    node.m_dwDisk = 0xFFFFFFFF;
    node.m_dwLastWriteTime = 0x11223344;
    // Four GiB and two bytes, so both halves of the size are in use: the low word is 2 and the
    // high word 1.
    node.SetFileSize(0x100000002ULL);
    node.m_dwItemType = 42;
    node.m_csStoredName = "big.bin";
    node.m_dwState = CCatalogNode::kUpdated;
    node.m_dwRun = 3;
    // Handed over to m_Segments below and therefore not deleted here.
    CCatalogNode* seg = new CCatalogNode;
    seg->m_csName = "F\\big.bin";
    seg->m_csEntryName = "F\\big.bin.001";
    seg->m_dwSegment = 1;
    node.m_Segments.Add(seg);

    // Only the two names and the segment number were set on the child. The rest shows a new node's
    // initial values: disk 0xFFFFFFFF, all others zero or empty.
    std::string child = U32(0) + Text("F\\big.bin") + Text("F\\big.bin.001") + Text("") + Text("")
                        + U32(0xFFFFFFFF) + std::string(1, '\0') + U32(0) + U32(0) + U32(0) + U32(0)
                        + Text("") + U32(1) + U32(0) + U32(0) + U32(0) + U32(0);
    // The state is stored as a plain number, and the 2 below is kUpdated. Renumbering the constant
    // would change the meaning of catalogues already on disc.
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

// Follows three records through a first run, a second run and a reload, with an encrypted file and
// one that has no archive path among them.
TEST(Catalogue, NodesNameEntriesAndRoundTrip)
{
    CDBManager db;
    // The first BeginRun makes run 0 the current one and the second makes it run 1; AddNode writes
    // that number into the nodes it touches.
    db.BeginRun();
    db.SetArchivePath("C:\\out\\Daily.qxr");
    db.SetDiskNumber(2);

    CObjectInfo plain, encrypted, noArchivePath;
    Record(plain, "C:\\docs\\a.txt", "MyFolders\\C\\docs\\a.txt", 10, 42);
    Record(encrypted, "C:\\docs\\b.txt", "MyFolders\\C\\docs\\b.txt", 20, 42);
    Record(noArchivePath, "C:\\loose\\c.txt", "", 30, 42);

    // The name a node is known by comes from the record's archive path. The entry name has the
    // same folder but ends in the stored name, so b.txt.kenc appears in the entry name and not in
    // the name.
    CCatalogNode* a = db.AddNode(&plain, "a.txt", 0);
    CCatalogNode* b = db.AddNode(&encrypted, "b.txt.kenc", 0);
    // With neither an archive path nor a stored name, both names are the file part of the source
    // path.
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
    // AddNode finds the node by its name and returns the same pointer, so the count stays at 3 and
    // pointers taken earlier in the test remain valid.
    EXPECT_EQ(a, db.AddNode(&plain, "a.txt", 0));
    EXPECT_EQ(DWORD(CCatalogNode::kUpdated), a->m_dwState);
    EXPECT_EQ(1u, a->m_dwRun);
    EXPECT_EQ(3, db.GetNodeCount());

    // A piece goes below its node. The number given is kept as it is, here 2, although this is the
    // only piece b has.
    CCatalogNode* seg = db.AddSegmentNode(b, &encrypted, "b.txt.kenc.002", 2);
    EXPECT_EQ(CString("MyFolders\\C\\docs\\b.txt.kenc.002"), seg->m_csEntryName);
    EXPECT_EQ(2u, seg->m_dwSegment);

    std::string path = qxtest::TestFolder() + "\\index.kix";
    qxtest::WriteFileBytes(path, Stored(db));
    CDBManager loaded;
    ASSERT_TRUE(loaded.Open(path.c_str(), TRUE));
    // Comparing the stored bytes covers the whole form at once; the lookups below then show that
    // the loaded map leads to the right node.
    EXPECT_EQ(Stored(db), Stored(loaded));
    int index = -1;
    CString archiveFile;
    EXPECT_EQ(0, loaded.FindNodeIndex("MyFolders\\C\\docs\\b.txt", index, archiveFile));
    // The record b was added second, so its index is 1, and the order of the nodes has survived
    // the reload.
    EXPECT_EQ(1, index);
    EXPECT_EQ(CString("Daily.qxr"), archiveFile);
    ASSERT_EQ(1, loaded.GetNode(1)->m_Segments.GetSize());
    EXPECT_EQ(CString(path.c_str()), loaded.GetCataloguePath());
}

// A record stored under a substitute name (a name the OEM code page cannot
// spell, a long name on disc) is known by its given name; its data, and each
// piece's, lies under the substitute, whatever the stored name given.
TEST(Catalogue, SubstituteNamedRecordIsKnownByItsGivenNameAndLiesUnderItsArchivePath)
{
    const char kGuid[] = "0123456789ABCDEF0123456789ABCDEF";
    const CString renamed = CString("KRename\\") + kGuid;
    const CString longName = CString("Src\\") + kGuid;
    struct Case
    {
        const char* road;
        CString archivePath;
        CString storedName;  // as the road hands it over
        CString entry;
    };
    const Case kCases[] = {
        {"zip", renamed, renamed, renamed},
        {"zip enciphered", renamed, renamed + ".kenc", renamed + ".kenc"},
        {"plain copy", renamed, "", renamed},
        {"plain copy enciphered", renamed, CString(kGuid) + ".kenc", renamed + ".kenc"},
        {"long name on disc", longName, "", longName},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.road);
        CDBManager db;
        db.BeginRun();
        CObjectInfo record;
        // A hex escape swallows any hex digits that follow it, so the characters right after \xE9
        // and \x80 must not be such digits.
        Record(record, "C:\\Src\\caf\xE9 \x80.txt", c.archivePath, 10, 42);
        // With a given name set, the node is named after it and the archive path decides only
        // where the data lies.
        record.m_strGivenName = "MyFolders\\C\\Src\\caf\xE9 \x80.txt";
        CCatalogNode* pNode = db.AddNode(&record, c.storedName, 0);
        EXPECT_EQ(record.m_strGivenName, pNode->m_csName);
        EXPECT_EQ(c.entry, pNode->m_csEntryName);
        EXPECT_EQ(pNode, db.FindNode(record.m_strGivenName));
        // The substitute must not become a second key, or one record could be reached under two
        // names.
        EXPECT_EQ(nullptr, db.FindNode(c.archivePath));

        // A piece bears the record's given name as well; only its entry name shows the substitute
        // and the piece's number.
        CCatalogNode* pPiece = db.AddSegmentNode(pNode, &record, c.archivePath + ".001", 1);
        EXPECT_EQ(record.m_strGivenName, pPiece->m_csName);
        EXPECT_EQ(c.archivePath + ".001", pPiece->m_csEntryName);
    }
}

TEST(Catalogue, MapKeepsTheLaterOfTwoNodesWithOneName)
{
    CDBManager db;
    for (int i = 0; i < 2; ++i) {
        CCatalogNode* node = new CCatalogNode;
        node->m_csName = "same";
        // Serves as a mark that tells the two otherwise equal nodes apart: the later one has run
        // 1.
        node->m_dwRun = static_cast<DWORD>(i);
        // Added past AddNode, which would have found the first node by its name and updated it
        // instead of making a second.
        db.m_Nodes.Add(node);
    }
    ASSERT_TRUE(db.CreateMap());
    ASSERT_NE(nullptr, db.FindNode("same"));
    EXPECT_EQ(1u, db.FindNode("same")->m_dwRun);
    EXPECT_EQ(nullptr, db.FindNode("SAME"));  // names compare exactly
}

// A run adds thousands of files to a catalogue that began empty: the map
// grows with them and loses none, and a name added again still finds the
// node it had, which keeps its place.
TEST(Catalogue, MapGrowsWithTheNodesARunAdds)
{
    CDBManager db;
    const int kFiles = 3000;
    // One record is filled again for each file. The sizes checked below are all different, so a
    // node must take over the values and not rely on the record.
    CObjectInfo info;
    for (int i = 0; i < kFiles; ++i) {
        CString name;
        // The number in the file name keeps the names distinct, while the remainder spreads them
        // over seven folders: 10 gives docs\d3\f10.txt.
        name.Format("docs\\d%d\\f%d.txt", i % 7, i);
        Record(info, "C:\\src\\f.txt", name, static_cast<ULONGLONG>(i), 42);
        db.AddNode(&info, CString(), 0);
    }
    // More than 1500 buckets for 3000 names. A table that stayed at its first small size would
    // still find them, but through ever longer chains.
    EXPECT_GT(db.m_mapPath.GetHashTableSize(), static_cast<UINT>(kFiles / 2));
    // The list and the map are counted separately, since a name lost from the map would still be
    // in the list.
    ASSERT_EQ(kFiles, db.GetNodeCount());
    ASSERT_EQ(kFiles, static_cast<int>(db.m_mapPath.GetCount()));
    for (int i = 0; i < kFiles; ++i) {
        CString name;
        name.Format("docs\\d%d\\f%d.txt", i % 7, i);
        int index = -1;
        CString archiveFile;
        // FindNodeIndex returns 0 when the name is found and puts its place in the list into
        // index.
        ASSERT_EQ(0, db.FindNodeIndex(name, index, archiveFile)) << name.GetString();
        EXPECT_EQ(i, index);
        EXPECT_EQ(static_cast<ULONGLONG>(i), db.GetNode(index)->GetFileSize());
    }
    // This is the name the loop made for 10, as 10 % 7 is 3. The record must therefore land on
    // node 10 and replace its size of 10 with 77.
    Record(info, "C:\\src\\f.txt", "docs\\d3\\f10.txt", 77, 42);
    CCatalogNode* again = db.AddNode(&info, CString(), 0);
    EXPECT_EQ(db.GetNode(10), again);
    EXPECT_EQ(77u, again->GetFileSize());
    EXPECT_EQ(kFiles, db.GetNodeCount());
}

// Dropping the first node moves the others down by one, so a map that still held the old places
// would answer with the wrong node or run past the end.
TEST(Catalogue, RemovedNodesGoAndTheMapFollows)
{
    CDBManager db;
    const char* names[] = {"first", "second", "third"};
    for (const char* name : names) {
        CCatalogNode* node = new CCatalogNode;
        node->m_csName = name;
        db.m_Nodes.Add(node);
    }
    // Marked before the map is built, so the map starts out with a node that is about to go.
    db.m_Nodes.GetNode(0)->m_dwState = CCatalogNode::kRemoved;
    ASSERT_TRUE(db.CreateMap());
    EXPECT_TRUE(db.RemoveDeletedNodes());
    ASSERT_EQ(2, db.GetNodeCount());
    EXPECT_EQ(nullptr, db.FindNode("first"));
    // The last node is the telling one: its place changes from 2 to 1.
    ASSERT_NE(nullptr, db.FindNode("third"));
    EXPECT_EQ(CString("third"), db.FindNode("third")->m_csName);
}

TEST(Catalogue, RenamingTheArchiveFileFollowsIntoNodesAndPath)
{
    CDBManager db;
    db.SetArchivePath("C:\\out\\Daily.tmp");
    // These two are locals, which is fine in a CObArray because it holds bare pointers and deletes
    // nothing. The nodes for the catalogue itself are made with new.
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
    // The call takes full paths while the nodes hold only the file name. It must reach the nodes
    // in the list passed in, the catalogue's own nodes, their pieces and the catalogue's archive
    // path, but leave nodes that name another archive file alone.
    db.RenameArchiveFile(&nodes, "C:\\out\\Daily.tmp", "C:\\out\\Daily.qxr");
    EXPECT_EQ(CString("Other.qxr"), kept.m_csArchiveFile);
    EXPECT_EQ(CString("Daily.qxr"), moved.m_csArchiveFile);
    EXPECT_EQ(CString("Daily.qxr"), pEarlier->m_csArchiveFile);
    EXPECT_EQ(CString("Daily.qxr"), pPiece->m_csArchiveFile);
    EXPECT_EQ(CString("C:\\out\\Daily.qxr"), db.GetArchivePath());
}

// Cuts or alters a good catalogue in several places and expects Open to answer FALSE each time,
// without an exception reaching the caller.
TEST(Catalogue, DamagedFilesAreRefused)
{
    CDBManager db;
    CObjectInfo info;
    Record(info, "C:\\docs\\a.txt", "MyFolders\\a.txt", 10, 42);
    db.AddNode(&info, "", 0);
    const std::string good = Stored(db);
    // The only node stands at the end of the file, so it starts at the total length less its own;
    // the four bytes before it are the node count.
    const size_t nodeStart = good.size() - Stored(*db.m_Nodes.GetNode(0)).size();

    std::string deep = good.substr(0, good.size() - 4);  // the node without its child count
    // Each round gives the open node a count of 1 and appends a child that again lacks its count,
    // six levels in all.
    for (int i = 0; i < 6; ++i)
        deep += U32(1) + Stored(*db.m_Nodes.GetNode(0)).substr(0, Stored(*db.m_Nodes.GetNode(0)).size() - 4);
    // Closes the innermost node. Every count now matches what follows it, so it is the depth of
    // the nesting that has to be refused.
    deep += U32(0);

    // With no archive path the header takes 25 bytes, six words and an empty text, so byte 10
    // falls in the third word and byte 40 in the job record. Nine bytes into the node is inside
    // its first text. The huge count replaces the real one with only one node behind it, so
    // loading must stop at the end of the data.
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
    // A file that does not exist is refused in the same way as a damaged one.
    CDBManager missing;
    EXPECT_FALSE(missing.Open((qxtest::TestFolder() + "\\none.kix").c_str(), TRUE));
}

// A node is stale when its run is older than the current one. The node index.kix with type 76 is
// as old as the stale ones but must stay; the test does not tell whether its name or its type
// protects it.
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
    // In the order of the seeds: both stale files go, index.kix stays in spite of its run 0, and
    // the touched file stays because its run is the current one.
    const DWORD want[] = {CCatalogNode::kRemoved, CCatalogNode::kAdded, CCatalogNode::kAdded,
                          CCatalogNode::kRemoved};
    for (int i = 0; i < db.GetNodeCount(); ++i)
        EXPECT_EQ(want[i], db.GetNode(i)->m_dwState) << i;

    EXPECT_TRUE(db.RemoveDeletedNodes());
    ASSERT_EQ(2, db.GetNodeCount());
    // The survivors close up: index.kix moves from place 1 to 0 and the touched file from 2 to 1,
    // and the map has to follow.
    EXPECT_EQ(CString("index.kix"), db.GetNode(0)->m_csName);
    ASSERT_NE(nullptr, db.FindNode("touched"));
    EXPECT_EQ(db.GetNode(1), db.FindNode("touched"));
}

// Gives the save tests the job fixture's set-up under a suite name of their own.
class CatalogueSaveTest : public JobTestFixture
{
};

TEST_F(CatalogueSaveTest, TapeRunSavesACopyAndPutsTheCatalogueFirst)
{
    // A reference to the engine's own job and not a copy, which is why the fields changed below
    // are saved first and put back at the end.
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
    // Marked by hand, so that the two saved catalogues differ: one still lists this node and the
    // other does not.
    db.AddNode(&gone, "", 0)->m_dwState = CCatalogNode::kRemoved;
    CObArray controls;
    CCatalogNode other;
    // Stands for an entry that is already in the list; the catalogue has to be put in front of it.
    controls.Add(&other);

    ASSERT_TRUE(db.SaveToArchive(2, 0, &controls));  // a Mirror run
    // The path of the job folder's copy is read only after this step.
    db.CommitJobFolderCopy(TRUE);
    ASSERT_EQ(2, controls.GetSize());
    CCatalogNode* saved = static_cast<CCatalogNode*>(controls[0]);
    EXPECT_EQ(CString("index.kix"), saved->m_csName);
    EXPECT_EQ(76u, saved->m_dwItemType);
    EXPECT_EQ(CString("Daily.qxr"), saved->m_csArchiveFile);

    CString copy = job.m_csCatalogueCopyPath;
    // Fourteen characters are the backslash, index_kix and .000; CompareNoCase gives 0 when they
    // are equal.
    EXPECT_EQ(0, copy.Right(14).CompareNoCase("\\index_kix.000")) << copy;
    // The job folder's copy is written before a Mirror run drops its removed
    // nodes; the archive's catalogue is written after.
    CDBManager inJobFolder, inArchive;
    ASSERT_TRUE(inJobFolder.Open(copy, TRUE));
    ASSERT_EQ(1, inJobFolder.GetNodeCount());
    EXPECT_EQ(DWORD(CCatalogNode::kRemoved), inJobFolder.GetNode(0)->m_dwState);
    // The node's source path names the catalogue file written for the archive, so the test can
    // open that file directly.
    ASSERT_TRUE(inArchive.Open(saved->m_csSourcePath, TRUE));
    EXPECT_EQ(0, inArchive.GetNodeCount());

    // Runs before the saved fields go back, while the job is still the test's own.
    job.DeleteWorkFolder(TRUE);
    job.m_csJobName = savedName;
    job.m_nMediaType = savedMedia;
    job.m_bNewArchiveEachRun = savedNewArchive;
    job.m_csCatalogueCopyPath.Empty();
}

namespace {

// Writes the start of the catalogue and then fails as a full disk does, the
// given number of times; later stores go through.
class CatalogueFailingToWrite : public CDBManager
{
public:
    void Serialize(CArchive& ar) override
    {
        // Loading is never disturbed, and once the failures are used up storing is the base
        // class's as well.
        if (!ar.IsStoring() || m_nFailures == 0) {
            CDBManager::Serialize(ar);
            return;
        }
        // Counted down before the throw, so that a later attempt can succeed.
        --m_nFailures;
        ar << m_dwReserved << m_dwRunCount;
        // Pushes the eight bytes out of the archive's buffer, so the failure leaves a real
        // beginning of a file behind and not just an empty one.
        ar.Flush();
        AfxThrowFileException(CFileException::diskFull);
    }

    // Failures still to come; at 0 the class behaves like its base.
    int m_nFailures = 0;
};

// Returns the names of the plain files in the folder, without subfolders, or an empty list if
// nothing can be found. They are sorted because FindFirstFile promises no order.
std::vector<std::string> FileNames(const CString& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(folder + "\\*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Saves one catalogue properly and then tries to replace it in two ways that must fail. Each time
// the old copy has to keep its bytes, nothing else may stay in the folder, and the run must be
// reported as failed.
TEST_F(CatalogueSaveTest, FailedCopyLeavesTheOldOneForTheNextRun)
{
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    CString savedName = job.m_csJobName;
    int savedMedia = job.m_nMediaType;
    BOOL savedNewArchive = job.m_bNewArchiveEachRun;
    job.m_csJobName = "QxCatalogueCopyTest";
    job.m_nMediaType = CProjectData::MEDIA_TAPE;  // no archive to add the catalogue to
    job.m_bNewArchiveEachRun = FALSE;             // every run writes the first copy again
    theGlobals.m_Registry.EnableCataloging = 1;

    CDBManager first;
    first.BeginRun();
    first.SetArchivePath("T:\\tape\\Daily.qxr");
    CObjectInfo kept;
    Record(kept, "C:\\kept.txt", "F\\kept.txt", 1, 42);
    first.AddNode(&kept, "", 0);
    CString copy;
    // Fills copy with the path of the file it wrote, which the rest of the test reads and tries to
    // replace.
    ASSERT_TRUE(first.SaveCopyToJobFolder(copy, 0));
    const std::string before = qxtest::ReadFileBytes(copy.GetString());
    const CString folder = FolderPart(copy);

    struct Case {
        const char* name;
        int failures;
        bool holdOldCopy;
    } const cases[] = {
        {"disk full while writing", 1, false},
        {"old copy held open", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The report and the flag belong to the global engine and would pile up over the cases;
        // the test expects exactly one report line from each.
        engine.m_arrRunReport.RemoveAll();
        engine.m_bRunFailed = FALSE;
        CatalogueFailingToWrite next;
        next.m_nFailures = c.failures;
        // Called twice, so this is run 1, the one that follows the run 0 saved above.
        next.BeginRun();
        next.BeginRun();
        next.SetArchivePath("T:\\tape\\Daily.qxr");
        CObjectInfo added;
        Record(added, "C:\\added.txt", "F\\added.txt", 2, 42);
        next.AddNode(&added, "", 0);
        // Held without delete sharing, the old copy cannot be replaced.
        HANDLE hOld = c.holdOldCopy ? CreateFileA(copy, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                                  OPEN_EXISTING, 0, NULL)
                                    : INVALID_HANDLE_VALUE;
        CObArray controls;
        EXPECT_TRUE(next.SaveToArchive(0, 1, &controls));  // the run's own catalogue is still written
        next.CommitJobFolderCopy(TRUE);                    // once the archive is finished
        // The handle stays open over both the save and the commit, so it is in the way whichever
        // of them replaces the file.
        if (hOld != INVALID_HANDLE_VALUE)
            CloseHandle(hOld);

        EXPECT_EQ(before, qxtest::ReadFileBytes(copy.GetString()));
        // A temporary file left by the failed attempt would show up here as a second name.
        EXPECT_EQ(std::vector<std::string>{"index_kix.000"}, FileNames(folder));
        EXPECT_TRUE(job.m_csCatalogueCopyPath.IsEmpty());
        // The save itself returned true, so this flag and the report line are what tell of the
        // lost copy.
        EXPECT_TRUE(engine.m_bRunFailed);
        ASSERT_EQ(1, engine.m_arrRunReport.GetSize());
        // Find gives 0 only when the line begins with this text; whatever follows it is left open.
        EXPECT_EQ(0, engine.m_arrRunReport[0].Find("Failed to create index.kix")) << engine.m_arrRunReport[0];

        // The next run starts from the old copy.
        CDBManager reopened;
        ASSERT_TRUE(reopened.Open(copy, TRUE));
        EXPECT_NE(nullptr, reopened.FindNode("F\\kept.txt"));
        EXPECT_EQ(nullptr, reopened.FindNode("F\\added.txt"));
    }

    // Written whole, the copy replaces the old one.
    CDBManager good;
    good.BeginRun();
    good.BeginRun();
    CObjectInfo added;
    Record(added, "C:\\added.txt", "F\\added.txt", 2, 42);
    good.AddNode(&added, "", 0);
    // Called directly, this puts the new copy in place at once; no commit follows here.
    ASSERT_TRUE(good.SaveCopyToJobFolder(copy, 1));
    EXPECT_EQ(std::vector<std::string>{"index_kix.000"}, FileNames(folder));
    CDBManager reopened;
    ASSERT_TRUE(reopened.Open(copy, TRUE));
    EXPECT_NE(nullptr, reopened.FindNode("F\\added.txt"));

    // The engine outlives the test, so the last case's report line and failure flag are cleared
    // for the tests that come after.
    engine.m_arrRunReport.RemoveAll();
    engine.m_bRunFailed = FALSE;
    job.DeleteWorkFolder(TRUE);
    job.m_csJobName = savedName;
    job.m_nMediaType = savedMedia;
    job.m_bNewArchiveEachRun = savedNewArchive;
    job.m_csCatalogueCopyPath.Empty();
}
