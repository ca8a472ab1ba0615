/*
 * Calls the engine's two per-file checks, R_CheckBeforeRestore_File and R_CheckAfterRestore_File,
 * directly on hand-built CObjectInfo records, with no worker and no archive. The first check
 * decides from item type, settings and the file already on disk whether a restore may write; the
 * second imports registry files, notes cursor changes and brings back named streams. Results come
 * back through the return value, the files and registry, and the shared theBackupManager
 * (m_bRestoreErrors, m_arrRunReport, m_bCursorChanged). As that object and theGlobals outlive each
 * test, the fixture resets flags and puts settings back.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CNTFSStreamStore.h"
#include "CObjectInfo.h"
#include "RestoreFixture.h"
#include "TestSupport.h"

namespace {

// FILETIME counts 100 ns ticks from 1601 and the record's time counts seconds from 1970; the gap
// is 11644473600 seconds, times 10000000 ticks.
const ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;
const DWORD kRecordTime = 1300000000;  // 2011-03-13

void SetLastWriteTime(const CString& path, DWORD t)
{
    // The widening comes before the multiplication, which would overflow 32 bits. For 1300000000
    // the sum is 13000000000000000 + 116444736000000000 = 129444736000000000.
    ULONGLONG ticks = ULONGLONG(t) * 10000000ULL + kUnixEpochAsFileTime;
    // FILETIME holds the low half first, so the order of the two casts matters.
    FILETIME ft = {DWORD(ticks), DWORD(ticks >> 32)};
    HANDLE h = ::CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
    ::SetFileTime(h, NULL, NULL, &ft);
    ::CloseHandle(h);
}

}  // namespace

class RestoreChecksTest : public RestoreFixture
{
protected:
    void SetUp() override
    {
        RestoreFixture::SetUp();
        // The cases write to these settings in the shared globals, so the values found here are
        // kept and put back by the same index in TearDown.
        const CMRegistryData& s = theGlobals.m_Registry;
        m_saved[0] = s.RestoreFileType;
        m_saved[1] = s.WabSaveBackup;
        m_saved[2] = s.RenameOutlookExpress;
        theBackupManager.m_bRestoreErrors = FALSE;
    }
    void TearDown() override
    {
        CMRegistryData& s = theGlobals.m_Registry;
        s.RestoreFileType = m_saved[0];
        s.WabSaveBackup = m_saved[1];
        s.RenameOutlookExpress = m_saved[2];
        theBackupManager.m_bRestoreErrors = FALSE;
        // The cursor case leaves this flag set; a later test would otherwise start with it.
        theBackupManager.m_bCursorChanged = FALSE;
        RestoreFixture::TearDown();
    }
    int m_saved[3] = {};
};

TEST_F(RestoreChecksTest, ExistingFilesAreKeptOverwrittenOrRenamedByType)
{
    struct Case
    {
        const char* name;
        int type;
        const char* file;      // the restore path's name
        const char* existing;  // what is there now; NULL: nothing
        int age;               // existing file's time against the record's, seconds
        int restoreFileType, wab, renameOE;
        BOOL want;
        const char* after;     // the file after the check
        bool renamed;          // the existing file became the ".xbak" copy
    };
    // RestoreFileType is 0 keep, 1 newer only, 2 overwrite, and only the My Folders rows (type 42)
    // turn on it. "Newer only" is strict: at age 0 the file stays, at -1 the record is one second
    // newer and may be written. TRUE with "old" still there means the check leaves the file for
    // the later write to replace; TRUE with "<missing>" means it was renamed out of the way first.
    const Case kCases[] = {
        {"nothing there", 99, "n.txt", NULL, 0, 1, 1, 1, TRUE, "<missing>", false},
        {"My Folders, keep", 42, "m.txt", "old", -5, 0, 1, 1, FALSE, "old", false},
        {"My Folders, newer only, same time", 42, "m.txt", "old", 0, 1, 1, 1, FALSE, "old", false},
        {"My Folders, newer only, one second older", 42, "m.txt", "old", -1, 1, 1, 1, TRUE, "old", false},
        {"My Folders, newer only, newer", 42, "m.txt", "old", 60, 1, 1, 1, FALSE, "old", false},
        {"My Folders, overwrite", 42, "m.txt", "old", 60, 2, 1, 1, TRUE, "old", false},
        {"favourites kept", 14, "f.url", "old", -60, 2, 1, 1, FALSE, "old", false},
        {"fonts kept", 25, "x.ttf", "old", -60, 2, 1, 1, FALSE, "old", false},
        {"registry overwritten", 43, "r.reg", "old", 60, 0, 0, 0, TRUE, "old", false},
        {"unknown type kept", 99, "u.dat", "old", -60, 2, 1, 1, FALSE, "old", false},
        {"address book renamed first", 15, "a.wab", "old", 0, 1, 1, 1, TRUE, "<missing>", true},
        {"address book overwritten", 15, "a.wab", "old", 0, 1, 0, 1, TRUE, "old", false},
        {"mail folders renamed first", 18, "i.dbx", "old", 0, 1, 1, 1, TRUE, "<missing>", true},
        {"mail folders overwritten", 18, "i.dbx", "old", 0, 1, 1, 0, TRUE, "old", false},
        {"Outlook file renamed first", 5, "o.pst", "old", 0, 1, 1, 1, TRUE, "<missing>", true},
        {"Outlook .FAV deleted, not restored", 6, "Shortcuts.fav", "old", 0, 1, 1, 1, FALSE, "<missing>", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.RestoreFileType = c.restoreFileType;
        settings.WabSaveBackup = c.wab;
        settings.RenameOutlookExpress = c.renameOE;
        const CString folder = Folder() + "\\Checks";
        ::CreateDirectoryA(folder, NULL);
        const CString path = folder + "\\" + c.file;
        ::DeleteFileA(path);
        ::DeleteFileA(path + ".xbak");
        if (c.existing != NULL) {
            qxtest::WriteFileBytes(path.GetString(), c.existing);
            // The sum is done in signed arithmetic because ages can be negative: 1300000000 with
            // age -5 gives 1299999995.
            SetLastWriteTime(path, DWORD(int(kRecordTime) + c.age));
            // An older copy from an earlier restore gives way.
            qxtest::WriteFileBytes((path + ".xbak").GetString(), "older copy");
        }
        CObjectInfo record;
        record.m_nItemType = DWORD(c.type);
        record.m_tLastWrite = kRecordTime;
        record.SetRestorePath(path);

        EXPECT_EQ(c.want, theBackupManager.R_CheckBeforeRestore_File(&record));
        // An absent file reads as the text "<missing>", so one comparison covers kept, moved and
        // deleted files.
        EXPECT_EQ(c.after, qxtest::ReadFileBytes(path.GetString()));
        const std::string xbak = qxtest::ReadFileBytes((path + ".xbak").GetString());
        if (c.renamed) {
            // Finding "old" here shows that the rename also replaced the "older copy" written
            // above.
            EXPECT_EQ("old", xbak);
        } else if (c.existing != NULL) {
            EXPECT_EQ("older copy", xbak);
        }
        // Keeping a file, or deleting the .fav, is a normal outcome and must not mark the run as
        // failed.
        EXPECT_FALSE(theBackupManager.m_bRestoreErrors);
    }
}

TEST_F(RestoreChecksTest, RenameIsReportedAndAFailedOneKeepsTheFile)
{
    CBackupManager& engine = theBackupManager;
    theGlobals.m_Registry.WabSaveBackup = 1;
    const CString good = MakeFile("Checks\\good.wab", "old");
    const CString bad = MakeFile("Checks\\bad.wab", "old");
    // A folder with something in it cannot give way to the backup copy.
    MakeFile("Checks\\bad.wab.xbak\\inside.txt", "x");
    // One record serves both files; just its restore path changes. Type 15 with WabSaveBackup set
    // takes the rename branch.
    CObjectInfo record;
    record.m_nItemType = 15;

    record.SetRestorePath(good);
    EXPECT_TRUE(engine.R_CheckBeforeRestore_File(&record));
    EXPECT_FALSE(engine.m_bRestoreErrors);
    record.SetRestorePath(bad);
    EXPECT_FALSE(engine.R_CheckBeforeRestore_File(&record));
    // After the failed rename the check answers FALSE, so the user's only copy is not overwritten.
    EXPECT_EQ("old", qxtest::ReadFileBytes(bad.GetString()));
    EXPECT_TRUE(engine.m_bRestoreErrors);

    // Stops the test on a wrong count, since the next lines index both entries. The order is that
    // of the calls: the success first, then the failure.
    ASSERT_EQ(2, engine.m_arrRunReport.GetSize());
    EXPECT_STREQ("Renamed file " + good + " to " + good + ".xbak", engine.m_arrRunReport[0]);
    EXPECT_STREQ("Failed to rename file " + bad + " to " + bad + ".xbak", engine.m_arrRunReport[1]);
}

TEST_F(RestoreChecksTest, ExistingFolderIsLeftAlone)
{
    CObjectInfo record;
    record.m_nItemType = 42;
    record.m_bDirectory = TRUE;
    // Even with overwrite chosen, a folder that exists gives FALSE; a missing one gives TRUE, so
    // that it gets created.
    theGlobals.m_Registry.RestoreFileType = 2;
    record.SetRestorePath(Folder());
    EXPECT_FALSE(theBackupManager.R_CheckBeforeRestore_File(&record));
    record.SetRestorePath(Folder() + "\\Missing");
    EXPECT_TRUE(theBackupManager.R_CheckBeforeRestore_File(&record));
}

TEST_F(RestoreChecksTest, RestoredRegistryFileIsImportedWithinTheKeyOfItsItem)
{
    const char kKey[] = "Software\\QxRestoreChecksTest";
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    struct Case
    {
        const char* name;
        const char* treePath;
        const char* member;
        const char* section;  // below HKEY_CURRENT_USER\Software\QxRestoreChecksTest
        bool imported;
    };
    const Case kCases[] = {
        {"the item's key", "HKEY_CURRENT_USER\\Software\\QxRestoreChecksTest", "Reg\\regfile1.reg", "", true},
        {"below it", "HKEY_CURRENT_USER\\Software\\QxRestoreChecksTest", "Reg\\regfile1.reg", "\\Below", true},
        {"beside it", "HKEY_CURRENT_USER\\Software\\QxRestoreChecksTest\\A", "Reg\\regfile1.reg", "\\B", false},
        {"the whole registry", "Entire Registry", "Reg\\allreg.reg", "\\Whole", true},
        {"a tree path naming no key", "Entire Registry", "Reg\\regfile2.reg", "\\NoKey", false},
    };
    // The keys stay in the registry from case to case, so each case writes to a section of its own
    // and an earlier import cannot pass for a later one. In "beside it" the item covers ...\A
    // while the file writes ...\B, and is refused.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string(kKey) + c.section;
        const CString reg = MakeFile("Checks\\keys.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + key +
                                                             "]\r\n\"Restored\"=\"yes\"\r\n\r\n");
        CObjectInfo record;
        record.m_nItemType = 43;
        record.m_strTreePath = c.treePath;
        record.m_strArchivePath = c.member;
        record.SetRestorePath(reg);
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRestoreErrors = FALSE;
        // A refused import still returns 0; it shows in one report line and in m_bRestoreErrors.
        EXPECT_EQ(0, theBackupManager.R_CheckAfterRestore_File(&record, 0, 0));
        EXPECT_EQ(c.imported ? 0 : 1, theBackupManager.m_arrRunReport.GetSize());
        EXPECT_EQ(!c.imported, theBackupManager.m_bRestoreErrors != FALSE);

        HKEY hKey = NULL;
        // Stays empty when the key cannot be opened, which is what a refused import is compared
        // with.
        char value[32] = "";
        DWORD size = sizeof(value);
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
            ::RegQueryValueExA(hKey, "Restored", NULL, NULL, reinterpret_cast<BYTE*>(value), &size);
            ::RegCloseKey(hKey);
        }
        EXPECT_STREQ(c.imported ? "yes" : "", value);
    }
    // The last case is a refusal and leaves a report line and the error flag behind.
    theBackupManager.m_arrRunReport.RemoveAll();
    theBackupManager.m_bRestoreErrors = FALSE;
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
}

TEST_F(RestoreChecksTest, CursorSchemeIsNotedForTheEndOfTheRun)
{
    CObjectInfo record;
    record.m_nItemType = 60;
    record.SetRestorePath(Folder() + "\\arrow.cur");
    // Cleared first, so that the TRUE below can come from nothing but this check.
    theBackupManager.m_bCursorChanged = FALSE;
    EXPECT_EQ(0, theBackupManager.R_CheckAfterRestore_File(&record, 0, 0));
    EXPECT_TRUE(theBackupManager.m_bCursorChanged);
}

namespace {

// Named streams written during the check, kept in memory (Wine has none).
class RecordingStreamStore : public CNTFSStreamStore
{
public:
    // The store is global: constructing one of these swaps it in and the destructor puts the
    // previous one back, so instances must go in reverse order of creation.
    RecordingStreamStore() { m_pPrevious = SetNTFSStreamStore(this); }
    ~RecordingStreamStore() override { SetNTFSStreamStore(m_pPrevious); }
    BOOL WriteStream(const CString& streamPath, const BYTE* data, DWORD size) override
    {
        // The key is the full stream path, such as the file's path with ":Zone" behind it. The
        // size is passed because stream data may hold NUL bytes.
        written[streamPath.GetString()] = std::string(reinterpret_cast<const char*>(data), size);
        return TRUE;
    }
    // Wine reports no named-stream volumes: the store answers for the volume.
    BOOL SupportsNamedStreams(const CString& path) override
    {
        volumesAsked.push_back(path.GetString());
        return namedStreams;
    }
    std::map<std::string, std::string> written;
    std::vector<std::string> volumesAsked;
    BOOL namedStreams = TRUE;

private:
    CNTFSStreamStore* m_pPrevious;
};

}  // namespace

TEST_F(RestoreChecksTest, StreamsOfARestoredFileComeBackFromTheirMember)
{
    CBackupManager& engine = theBackupManager;
    // "notes.txt.streams" with the stream "Zone" holding "abc".
    const std::string companion = std::string(
        "\x01\x00"                         // stream count
        "\xFF\xFF\x00\x00\x0E\x00"         // new class, schema 0, name length 14
        "CNTFSStreamObj"                   //
        "\x00\x00\x00\x00"                 // reserved
        "\x04" "Zone"                      // name
        "\x03\x00\x00\x00" "abc",          // size 3 and the data
        2 + 6 + 14 + 4 + 5 + 7);
    // The explicit length, 38 bytes in all, is needed because the text holds NULs and would
    // otherwise end at its second byte. The size and "abc" are separate literals, since a, b and c
    // would be read as further hex digits of the escape before them.
    const CString served = MakeFile("Extracted\\notes.txt.streams", companion);
    std::vector<std::string> asked;
    // Stands in for the extraction: it notes the member asked for and hands out the prepared file.
    // It refers to locals of this test, and RestoreFixture::TearDown clears it.
    engine.m_fnExtractSeam = [&](CString& out, const CString& name, const CString& folder) {
        asked.push_back(name.GetString());
        EXPECT_TRUE(folder.IsEmpty());  // the work folder
        out = served;
        return 0;
    };
    const CString path = MakeFile("Out\\notes.txt", "text");
    CObjectInfo record;
    record.m_nItemType = 42;
    record.m_bHasStreams = TRUE;
    record.m_strStreamFile = "Streams\\notes.txt.streams";
    record.SetRestorePath(path);

    for (BOOL namedStreams : {TRUE, FALSE}) {
        SCOPED_TRACE(namedStreams ? "volume with named streams" : "volume without");
        asked.clear();
        // A new store for each pass, so the second one starts with nothing written.
        RecordingStreamStore store;
        store.namedStreams = namedStreams;
        EXPECT_EQ(0, engine.R_CheckAfterRestore_File(&record, 0, 0));
        // The question is put once, with the restored file's own path, whichever answer follows.
        EXPECT_EQ(std::vector<std::string>{path.GetString()}, store.volumesAsked);
        if (namedStreams) {
            EXPECT_EQ(std::vector<std::string>{"Streams\\notes.txt.streams"}, asked);
            EXPECT_EQ((std::map<std::string, std::string>{{(path + ":Zone").GetString(), "abc"}}), store.written);
        } else {
            // The member is not even extracted.
            EXPECT_TRUE(asked.empty());
            EXPECT_TRUE(store.written.empty());
        }
    }

    // A record without streams never asks for a member.
    RecordingStreamStore store;
    asked.clear();
    record.m_bHasStreams = FALSE;
    EXPECT_EQ(0, engine.R_CheckAfterRestore_File(&record, 0, 0));
    EXPECT_TRUE(asked.empty());
}
