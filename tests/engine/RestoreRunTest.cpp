/*
 * Runs whole restores through the engine's worker thread and checks the files, the notices to the
 * window and the restore log. A test packs sources with MakeArchive, adds records with AddRecord
 * or AddRegistryCategory, calls R_PreStartRestore and R_StartRestore, then pumps messages in
 * WaitForEnd until code 17. Archive, catalogue, records and notifier all belong to the global
 * theBackupManager, so TearDown waits for the worker before it empties them. The last test starts
 * no run and checks just the order in which records are sorted.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CCatalogNode.h"
#include "CCheckListCtrl.h"
#include "CObjectInfo.h"
#include "CTreeItemData.h"
#include "EngineMessages.h"
#include "EngineRunWindow.h"
#include "FileFunctions.h"
#include "RegistryTestSupport.h"
#include "RestoreFixture.h"
#include "TestSupport.h"

namespace {

// 100 ns ticks from 1601 to 1970.
const ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;

// Gives the time in whole seconds since 1970, the unit of a record's m_tLastWrite.
DWORD LastWriteTime(const CString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ::GetFileAttributesExA(path, GetFileExInfoStandard, &data);
    ULONGLONG ticks = (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // The fraction of a second is dropped: 129444736000000000 ticks give 1300000000.
    return DWORD((ticks - kUnixEpochAsFileTime) / 10000000ULL);
}

// Pumps until the restore's last code (17) came; TRUE when it came.
bool WaitForEnd(EngineRunWindow& page)
{
    // The notices reach the window as messages of this thread, so waiting without pumping would
    // not see them.
    const bool done = page.WaitFor({17}, 30000);
    // The worker resets its running event right before the last code.
    theBackupManager.m_Notifier.m_evRunning.WaitUntilReset(5000);
    // Delivers what is still queued, so that a notice behind the last code would show up in the
    // comparisons of Codes().
    qxtest::PumpMessages();
    return done;
}

}  // namespace

class RestoreRunTest : public RestoreFixture
{
protected:
    void SetUp() override
    {
        // Comes first because the paths below need the test folder and the work folder.
        RestoreFixture::SetUp();
        CBackupManager& engine = theBackupManager;
        m_savedJobName = engine.m_ProjectDataManager.m_csJobName;
        m_savedRestoreFileType = theGlobals.m_Registry.RestoreFileType;
        engine.m_ProjectDataManager.m_csJobName = "Restore Job";
        // The ampersand has a use: the log is HTML, and the first test looks for this name in its
        // escaped form.
        engine.m_ArchiveState.m_csArchivePath = Folder() + "\\Backup & Co.zip";
        engine.m_ArchiveState.m_byRestoreMode = CArchiveState::kZip;
        engine.m_ArchiveState.m_csCurrentVolume = engine.m_ArchiveState.m_csArchivePath;
        // The catalogue that the extraction looks every record up in.
        engine.m_DBManager.SetArchivePath(engine.m_ArchiveState.m_csArchivePath);
        // The cases follow each file's note.
        engine.m_Notifier.SetNoteInterval(0);
    }
    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        // The worker uses the objects emptied below, so it has to be finished before any of them
        // goes.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        // The tree is a child of m_hHost, which RestoreFixture::TearDown destroys, so it goes
        // first.
        m_restoreTree.reset();
        engine.Zip_CloseZipFile();
        engine.m_ZipArchive.SetCallback(NULL);
        // The page was a local of the test and its window is gone by now; the notifier must not
        // keep pointing to it.
        engine.m_Notifier.m_pWnd = NULL;
        engine.m_Notifier.m_evStop.Reset();
        // Single tests change how often the worker waits for a note and how far apart notes are;
        // both go back to the values used outside these tests.
        engine.m_Notifier.SetNoteSyncEvery(32);
        engine.m_Notifier.SetNoteInterval(CProgressNotifier::kNoteInterval);
        engine.R_DeleteRestoreUnits();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DBManager.RemoveAll();
        engine.m_DBManager.Reset();
        engine.m_ProjectDataManager.m_csJobName = m_savedJobName;
        theGlobals.m_Registry.RestoreFileType = m_savedRestoreFileType;
        // The base comes last, as it takes away the host window and the test folder's setup that
        // the steps above still rely on.
        RestoreFixture::TearDown();
    }

    // The source files and an archive that holds them under stored names.
    struct Source
    {
        // A borrowed pointer: the text behind it must live until MakeArchive has returned.
        const char* relative;
        std::string bytes;
    };
    void MakeArchive(const std::vector<Source>& files)
    {
        // A separate object writes the archive, so the engine's object is used for reading alone,
        // as in a real restore.
        CZipArchiveEx zip;
        zip.SetMode(CZipArchiveEx::modeZip);
        zip.Open(theBackupManager.m_ArchiveState.m_csArchivePath, CZipArchive::zipCreate);
        for (const Source& f : files) {
            const CString path = MakeFile(CString("Src\\") + f.relative, f.bytes);
            CZipAddNewFileInfo info(path, StoredName(f.relative));
            ASSERT_TRUE(zip.AddNewFile(info)) << f.relative;
        }
        // The zip's central directory is written on closing, so the engine can open the file only
        // after this.
        zip.Close();
        theBackupManager.m_ZipArchive.Open(theBackupManager.m_ArchiveState.m_csArchivePath,
                                           CZipArchive::zipOpenReadOnly);
    }
    static CString StoredName(const char* relative) { return CString("Src\\") + relative; }
    // fN.txt for N below the count, each holding "data of fN.txt", archived
    // and recorded for a restore into the folder.
    void ArchiveNumberedFiles(int count, const CString& target)
    {
        // Filled completely before c_str() is taken from any element: a growing vector moves its
        // strings, and pointers into short ones would dangle.
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back("f" + std::to_string(i) + ".txt");
        std::vector<Source> files;
        for (const std::string& n : names)
            files.push_back({n.c_str(), "data of " + n});
        // Has to come before the records, which are measured from the source files it writes.
        MakeArchive(files);
        for (const std::string& n : names)
            AddRecord(n.c_str(), target + "\\" + n.c_str());
    }

    // Adds a file to the archive under the name, as the backup stores its
    // control files (with their catalogue node); the engine's archive object
    // is open again afterwards.
    void AddToArchive(const CString& path, const CString& name, bool bControlFile = true)
    {
        // Registry exports pass false, since Catalogue adds the node for them from their own
        // record.
        if (bControlFile)
            theBackupManager.m_DBManager.AddFileNode(path, 76, name, CString());
        CBackupManager& engine = theBackupManager;
        // The reader is closed before the same file is opened for writing, and reopened at the end
        // so that it sees the new member.
        engine.Zip_CloseZipFile();
        CZipArchiveEx zip;
        zip.SetMode(CZipArchiveEx::modeZip);
        zip.Open(engine.m_ArchiveState.m_csArchivePath, CZipArchive::zipOpen);
        CZipAddNewFileInfo info(path, name);
        ASSERT_TRUE(zip.AddNewFile(info)) << name.GetString();
        zip.Close();
        engine.m_ZipArchive.Open(engine.m_ArchiveState.m_csArchivePath, CZipArchive::zipOpenReadOnly);
    }

    // The catalogue's node of a stored record, with the bytes of its source.
    static void Catalogue(CObjectInfo* pObject)
    {
        // Reads the size from the source file at this moment, so the file must still exist; tests
        // that delete their sources do so after AddRecord.
        CCatalogNode* pNode = theBackupManager.m_DBManager.AddNode(pObject, "", 0);
        const __int64 size = theGlobals.GetFileSize(pObject->m_strSourcePath);
        // A size of zero or below is stored as 0, as a negative one would turn into a huge
        // unsigned value.
        pNode->SetFileSize(size > 0 ? static_cast<ULONGLONG>(size) : 0);
    }

    // A My Folders record of a source file, to be restored to the path.
    CObjectInfo* AddRecord(const char* relative, const CString& restorePath)
    {
        // The file must have been written by MakeArchive already. The record returned may still be
        // changed: the failure tests give it another archive path after it was catalogued, so that
        // the name is found nowhere.
        const CString source = Folder() + "\\Src\\" + relative;
        CObjectInfo* pObject = new CObjectInfo;
        pObject->m_strSourcePath = source;
        pObject->m_strArchivePath = StoredName(relative);
        pObject->m_nItemType = 42;
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ::GetFileAttributesExA(source, GetFileExInfoStandard, &data);
        pObject->SetFileSize(data.nFileSizeLow, 0, 0);
        pObject->m_tLastWrite = LastWriteTime(source);
        pObject->m_dwAttributes = data.dwFileAttributes;
        pObject->SetRestorePath(restorePath);
        Catalogue(pObject);
        // The handler's list takes over the record; callers do not delete what they get back.
        theBackupManager.m_DataShellFolders.m_arrRestoreItems.Add(pObject);
        return pObject;
    }

    CString RestoreLogPath() const
    {
        return theBackupManager.m_ProjectDataManager.GetJobFilePath("restore.html", FALSE);
    }
    // The job's restore log (UTF-16 on disk) as ANSI text; "<missing>"
    // when there is none.
    std::string RestoreLog() const
    {
        const std::string bytes = qxtest::ReadFileBytes(RestoreLogPath().GetString());
        // A missing log, or one without the UTF-16 byte order mark, is handed on as it is, so a
        // test can compare with "<missing>".
        if (bytes == "<missing>" || bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0)
            return bytes;
        // Skips the two bytes of the mark and halves the rest, as wchar_t has two bytes on
        // Windows.
        const std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        // Two bytes for each UTF-16 unit leave room for double-byte ANSI code pages; the string is
        // cut to the real length afterwards.
        std::string out(wide.size() * 2, '\0');
        const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &out[0], int(out.size()), NULL, NULL);
        out.resize(size_t(n));
        return out;
    }

    // Registry exports stored in the archive under their members, the
    // handler's list that names them, the data view with the registry (and,
    // with favourites, a category this program cannot restore) ticked, and
    // the registry page's list with every export ticked.
    struct RegExport
    {
        const char* member;
        std::string text;
        const char* treePath;
    };
    // Builds what the registry restore needs in the order it depends on: exports packed and
    // catalogued, their record list packed, the tree file that names that list packed, then the
    // data view filled from the tree and the page's list filled last. The caller owns the list
    // control and must destroy its window and clear m_hList at the end.
    void AddRegistryCategory(const std::vector<RegExport>& exports, CCheckListCtrl& list, bool favourites)
    {
        CBackupManager& engine = theBackupManager;
        CObjectInfoArray records;
        for (const RegExport& e : exports) {
            const CString reg = MakeFile(CString("Export\\") + FileNamePart(e.member), e.text);
            AddToArchive(reg, e.member, false);
            CObjectInfo* pExport = new CObjectInfo;
            pExport->m_strSourcePath = reg;
            pExport->m_strArchivePath = e.member;
            pExport->m_strTreePath = e.treePath;
            pExport->m_nItemType = 43;
            pExport->SetFileSize(ULONGLONG(e.text.size()), 0, 0);
            Catalogue(pExport);
            records.Add(pExport);
        }
        // The file name, the archive member and the tree item below all use this one spelling;
        // they have to agree for the list to be found.
        const CString kdat = Folder() + "\\Export\\regsitry.kdat";
        {
            CFile file(kdat, CFile::modeCreate | CFile::modeWrite);
            // The archive buffers its output, so it is closed before the file, and both before
            // AddToArchive reads the result.
            CArchive ar(&file, CArchive::store);
            records.Serialize(ar);
            ar.Close();
            file.Close();
        }
        AddToArchive(kdat, "regsitry.kdat");
        // The text "Registry" is also what the loop below looks for when it ticks the category.
        engine.m_arrBackupTreeItems.Add(new CBackupTreeItem("regsitry.kdat", "Registry", 43));
        if (favourites)
            engine.m_arrBackupTreeItems.Add(new CBackupTreeItem("wab.kdat", "Windows Address Book (WAB)", 15));
        // Writes treeobj.kdat into the work folder, from where the next line packs it. All tree
        // items must have been added by now.
        ASSERT_EQ(0, engine.Backup_SaveTreeFile());
        AddToArchive(WorkFolder() + "\\treeobj.kdat", "treeobj.kdat");

        // Held in a member, because the ticks must still be there when the run starts, after this
        // helper has returned.
        m_restoreTree.reset(new RestoreTree(m_hHost));
        CItemsTreeWnd& tree = m_restoreTree->Tree();
        ASSERT_EQ(0, engine.R_FillDataView(m_restoreTree->Handle()));
        // Visits the direct children of the root, which are the categories, and ticks them by
        // their text.
        for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h != NULL; h = tree.GetNextSiblingItem(h)) {
            if (tree.GetItemText(h) == "Registry" || tree.GetItemText(h) == "Windows Address Book (WAB)")
                tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
        }
        ASSERT_TRUE(list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, 5010));
        list.AddColumn("Key", 150);
        ASSERT_EQ(0, engine.m_DataRegistry.FillRestoreList(list.m_hWnd));
    }

    std::unique_ptr<RestoreTree> m_restoreTree;

private:
    CString m_savedJobName;
    int m_savedRestoreFileType = 1;
};

TEST_F(RestoreRunTest, ChosenFilesComeBackByteIdenticalWhereverTheyGo)
{
    // The sizes of the chosen files add up to 5 + 300003 = 300008, the number expected below. The
    // second one ends in bytes that include a NUL, so its length is given explicitly.
    const std::vector<Source> files = {
        {"a.txt", "hello"},
        {"sub\\b.bin", std::string(300000, '\x5A') + std::string("\0\x01\x02", 3)},
        {"c.txt", "not chosen"},
    };
    struct Case
    {
        const char* name;
        bool original;
    };
    const Case kCases[] = {{"to the original place", true}, {"to another folder", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CBackupManager& engine = theBackupManager;
        // Writes all three sources anew in each pass, so the files deleted or restored in the
        // first pass do not matter in the second.
        MakeArchive(files);
        const CString src = Folder() + "\\Src";
        const CString target = c.original ? src : Folder() + "\\Elsewhere";
        AddRecord("a.txt", target + "\\a.txt");
        AddRecord("sub\\b.bin", target + "\\sub\\b.bin");
        // The originals go after AddRecord has read them; what is found there later must have come
        // from the archive.
        if (c.original) {
            ::DeleteFileA(src + "\\a.txt");
            ::DeleteFileA(src + "\\sub\\b.bin");
        }

        EngineRunWindow page;
        engine.R_PreStartRestore();
        ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
        ASSERT_TRUE(WaitForEnd(page));

        // Covers the first two files only; c.txt has no record and is checked on its own.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(files[i].bytes, qxtest::ReadFileBytes((target + "\\" + files[i].relative).GetString()));
        // Restoring to the original place leaves the unchosen source as it was; in the other
        // folder it must not appear.
        EXPECT_EQ(c.original ? "not chosen" : "<missing>", qxtest::ReadFileBytes((target + "\\c.txt").GetString()));
        EXPECT_EQ(0, page.Value(17));
        EXPECT_EQ(0, page.m_lastProgress);

        // Start, category text, range, each file's path, category total, end.
        const std::vector<int> want = {18, 14, 19, 15, 15, 16, 17};
        // Two files give two 15s. The whole list is compared, so an extra notice or one out of
        // order fails as well.
        EXPECT_EQ(want, page.Codes());
        EXPECT_EQ(103, page.Value(14));
        // The range sent before the files and the category total sent after them are the same sum,
        // 5 + 300003.
        EXPECT_EQ(300008, page.Value(19));
        EXPECT_EQ(300008, page.Value(16));
        EXPECT_EQ((std::vector<std::string>{(target + "\\a.txt").GetString(), (target + "\\sub\\b.bin").GetString()}),
                  page.NamesOf(15));
        EXPECT_EQ(300008u, engine.m_Notifier.m_ullRunDone);
        EXPECT_EQ(300008u, engine.GetTotalSize());
        EXPECT_EQ(2, engine.GetTotalFiles());

        // The log names the archive (escaped) and the category.
        const std::string log = RestoreLog();
        EXPECT_NE(std::string::npos, log.find("Restore File Name: " + std::string((Folder() + "\\Backup &amp; Co.zip").GetString())));
        EXPECT_NE(std::string::npos, log.find("Preparing My Folders data"));
        EXPECT_NE(std::string::npos, log.find("Restoring My Folders"));
        // The category's lines belong behind the marker in the log's template, so the position
        // counts, not just the presence.
        EXPECT_LT(log.find("<!--$RestoreInfo$-->"), log.find("Preparing My Folders data"));
        EXPECT_EQ(std::string::npos, log.find("Failed"));
        // An HTML parser we did not write reads the same lines back.
        const std::string oracle = qxtest::OracleFolder();
        if (!oracle.empty()) {
            // The index of the case, 0 or 1, keeps the files of the two passes apart.
            const std::string base = oracle + "\\restore-" + std::to_string(&c - kCases);
            qxtest::WriteFileBytes(base + ".html", log);
            // Here the name is written unescaped, as a parser should give it back.
            qxtest::WriteFileBytes(base + ".jobinfo", "Restore File Name: " + std::string(Folder() + "\\Backup & Co.zip") + "\n");
            // An empty report line is a lone "<br>": no text of its own
            // unless it comes first.
            qxtest::WriteFileBytes(base + ".status", "\nPreparing My Folders data\nRestoring My Folders\n");
        }

        // Makes room for the next pass: the archive is closed because it is created again under
        // the same name, and the old records and nodes would otherwise be restored and counted
        // twice.
        engine.Zip_CloseZipFile();
        engine.m_DataShellFolders.m_arrRestoreItems.RemoveAll();
        engine.m_DBManager.RemoveAll();
    }
}

// The worker restores from an archive that the engine's own backup wrote,
// catalogue and all.
TEST_F(RestoreRunTest, ArchiveTheEngineWroteComesBackThroughTheWorker)
{
    CBackupManager& engine = theBackupManager;
    // The archive comes from a real backup here, so MakeArchive is not used.
    NewLocalJob("Restore Job", Folder() + "\\Out", "own.qxr");
    const CString src = Folder() + "\\Own";
    const std::string big = qxtest::Noise(200000, 4);
    WriteBelow(src, "a.txt", "alpha");
    WriteBelow(src, "sub\\big.bin", big);
    engine.m_DataMainFiles.BuildSelectedItems();
    engine.EmptySourcePaths();
    engine.m_DataShellFolders.ClearAll();
    engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
    engine.m_DataShellFolders.S_AddFolder(src, TRUE);
    ASSERT_EQ(0, engine.m_DataShellFolders.BuildSelectedItems());
    engine.m_HtmlReport.Empty();
    engine.Backup_CreateLog();
    engine.CheckDestinationSpace(0);
    EngineRunWindow backup;
    ASSERT_EQ(0, engine.StartBackup(backup.Handle()));
    // Code 6 is the backup's last notice, as 17 is the restore's; its value of 0 is checked once
    // the worker has left.
    ASSERT_TRUE(backup.WaitFor({6}));
    engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
    ASSERT_EQ(0, backup.Value(6));
    // Taken before ResetEngineRun below, as the restore needs the path afterwards.
    const CString archive = engine.m_csWrittenArchivePath;

    // The collected records, restored into another folder.
    CObjectInfoArray records;
    // The records are copied because the collected ones belong to the handler and the engine is
    // reset before the restore. Folders are left out, which leaves the two files.
    for (INT_PTR i = 0; i < engine.m_DataShellFolders.m_arrItems.GetSize(); ++i) {
        const CObjectInfo* pItem = engine.m_DataShellFolders.m_arrItems[i];
        if (pItem->m_bDirectory)
            continue;
        CObjectInfo* pCopy = new CObjectInfo;
        pCopy->CopyFrom(*pItem);
        records.Add(pCopy);
    }
    ResetEngineRun();
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(archive));
    const CString back = Folder() + "\\Back";
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        // Just the file name is kept, so sub\big.bin comes back as Back\big.bin, without its
        // folder.
        records[i]->SetRestorePath(back + "\\" + FileNamePart(records[i]->m_strSourcePath));
        engine.m_DataShellFolders.m_arrRestoreItems.Add(records[i]);
    }
    // The base class's version empties the list without deleting the objects, which
    // m_arrRestoreItems now holds as well.
    records.CObArray::RemoveAll();  // the handler owns them now
    ASSERT_EQ(2, engine.m_DataShellFolders.m_arrRestoreItems.GetSize());

    EngineRunWindow page;
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
    ASSERT_TRUE(WaitForEnd(page));
    EXPECT_EQ(0, page.Value(17));
    EXPECT_EQ("alpha", qxtest::ReadFileBytes((back + "\\a.txt").GetString()));
    // Compared through EXPECT_TRUE, so that a failure does not print 200000 bytes.
    EXPECT_TRUE(big == qxtest::ReadFileBytes((back + "\\big.bin").GetString()));
}

TEST_F(RestoreRunTest, NothingTickedStartsNoWorker)
{
    EngineRunWindow page;
    // The code 26 tells the caller that there is nothing to restore; it is returned at once and
    // not sent as a notice.
    EXPECT_EQ(26, theBackupManager.R_StartRestore(page.Handle()));
    EXPECT_FALSE(theBackupManager.m_Notifier.m_evRunning.IsSet());
    // Gives a stray notice 50 ms to arrive before the list is expected to be empty.
    qxtest::PumpMessages(50);
    EXPECT_TRUE(page.m_notices.empty());
}

TEST_F(RestoreRunTest, FailedFileMakesTheRunFailButTheOthersAreRestored)
{
    CBackupManager& engine = theBackupManager;
    MakeArchive({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    const CString target = Folder() + "\\Out";
    AddRecord("a.txt", target + "\\a.txt");
    // Changed after AddRecord catalogued the right name, so neither the catalogue nor the archive
    // knows this one.
    AddRecord("b.txt", target + "\\b.txt")->m_strArchivePath = "Src\\gone.txt";  // not in the archive

    EngineRunWindow page;
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
    ASSERT_TRUE(WaitForEnd(page));
    EXPECT_EQ("alpha", qxtest::ReadFileBytes((target + "\\a.txt").GetString()));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes((target + "\\b.txt").GetString()));
    // One of several files failed: the category still closes, the run fails.
    EXPECT_EQ((std::vector<int>{18, 14, 19, 15, 15, 16, 17}), page.Codes());
    // The end code carries the result: 0 for a clean run, 1 as soon as one file failed.
    EXPECT_EQ(1, page.Value(17));
    EXPECT_EQ(1, page.m_lastProgress);
    const std::string log = RestoreLog();
    EXPECT_NE(std::string::npos, log.find("Failed to restore: Src\\gone.txt"));
}

TEST_F(RestoreRunTest, OnlyFileOfACategoryFailingStopsTheRun)
{
    CBackupManager& engine = theBackupManager;
    MakeArchive({{"a.txt", "alpha"}});
    // The same wrong name as in the test before, but here it is the category's single file, and
    // that makes the difference between going on and stopping.
    AddRecord("a.txt", Folder() + "\\Out\\a.txt")->m_strArchivePath = "Src\\gone.txt";

    EngineRunWindow page;
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
    ASSERT_TRUE(WaitForEnd(page));
    // Stopped: no closing step and no category total.
    EXPECT_EQ((std::vector<int>{18, 14, 19, 15, 17}), page.Codes());
    EXPECT_EQ(1, page.Value(17));
    // A stopped run still writes its log.
    EXPECT_NE("<missing>", RestoreLog());
}

// Files come faster than the window is told of them: it still hears of the
// first file of the category at once and of the last one before the category
// closes.
TEST_F(RestoreRunTest, HeldBackFileNotesStillNameTheFirstAndTheLastFile)
{
    CBackupManager& engine = theBackupManager;
    const CString target = Folder() + "\\Out";
    ArchiveNumberedFiles(6, target);

    // So long an interval that none passes during the run: the notes for f1 to f4 are held back,
    // and f0 and f5 get through by the rule for first and last.
    engine.m_Notifier.SetNoteInterval(600000);
    EngineRunWindow page;
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
    ASSERT_TRUE(WaitForEnd(page));
    EXPECT_EQ((std::vector<int>{18, 14, 19, 15, 15, 16, 17}), page.Codes());
    EXPECT_EQ((std::vector<std::string>{(target + "\\f0.txt").GetString(), (target + "\\f5.txt").GetString()}),
              page.NamesOf(15));
    EXPECT_EQ(0, page.Value(17));
    // Holding back notes must not hold back files: all six are on disk.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        EXPECT_EQ("data of " + name, qxtest::ReadFileBytes((target + "\\" + name.c_str()).GetString()));
    }
}

// The run asks a folder's listing whether a file is in the way; a file that
// comes into the folder after the listing still meets the rule for a file in
// the way, on the road through one handle and on the road by name.
TEST_F(RestoreRunTest, FileThatAppearsAfterItsFolderWasListedMeetsTheRuleOfAFileInTheWay)
{
    struct Case
    {
        const char* name;
        int restoreFileType;  // 0 keep, 2 overwrite
        int attributes;       // 0: the road by name
        bool restored;
    };
    // The rows pair the rule with the road: attributes 1 goes through one handle, 0 by name. The
    // late f2.txt must survive under "keep" on both.
    const Case kCases[] = {
        {"kept, one handle", 0, 1, false},
        {"overwritten, one handle", 2, 1, true},
        {"kept, by name", 0, 0, false},
    };
    CBackupManager& engine = theBackupManager;
    CMRegistryData& settings = theGlobals.m_Registry;
    // R_Attrib is not among the settings the fixtures restore, so the test puts it back itself.
    const int savedAttributes = settings.R_Attrib;
    const CString target = Folder() + "\\Out";
    const CString late = target + "\\f2.txt";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ArchiveNumberedFiles(4, target);
        // Clears what the last pass restored, as those files would be in the way under "keep".
        qxtest::RemoveTree(target.GetString());
        ::CreateDirectoryA(target, NULL);
        // The folder exists and has content before the run, so its listing is taken without f2.txt
        // in it.
        qxtest::WriteFileBytes((target + "\\other.txt").GetString(), "the user's other file");
        settings.RestoreFileType = c.restoreFileType;
        settings.R_Attrib = c.attributes;
        EngineRunWindow page;
        // The user saves f2.txt as it comes up, after the folder was listed.
        page.m_onNotice = [&](const EngineRunWindow::Notice& note) {
            if (note.code == 15 && note.text == late.GetString())
                qxtest::WriteFileBytes(late.GetString(), "the user's f2");
        };
        // The worker waits for each note to be handled. That puts the user's f2.txt on disk after
        // the listing and before the worker writes that file.
        engine.m_Notifier.SetNoteSyncEvery(1);
        engine.R_PreStartRestore();
        ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
        ASSERT_TRUE(WaitForEnd(page));
        // A file kept by the rule is no error: the run ends with 0 in all three rows.
        EXPECT_EQ(0, page.Value(17)) << RestoreLog();
        EXPECT_EQ(c.restored ? "data of f2.txt" : "the user's f2", qxtest::ReadFileBytes(late.GetString()));
        for (const char* other : {"f0.txt", "f1.txt", "f3.txt"})
            EXPECT_EQ(std::string("data of ") + other, qxtest::ReadFileBytes((target + "\\" + other).GetString()));
        WIN32_FIND_DATAA found;
        // No partly written file may be left, neither after a restore nor after a file was kept.
        HANDLE hFind = FindFirstFileA(target + "\\*.qxpart*", &found);
        EXPECT_EQ(INVALID_HANDLE_VALUE, hFind);
        if (hFind != INVALID_HANDLE_VALUE)
            FindClose(hFind);
    }
    settings.R_Attrib = savedAttributes;
}

TEST_F(RestoreRunTest, AbortStopsAtTheNextFileAndSkipsTheClosingStep)
{
    CBackupManager& engine = theBackupManager;
    // Built in three steps because Source borrows its name: contents first, then all names, then
    // the pointers once the vector of names has stopped growing.
    std::vector<Source> files;
    for (int i = 0; i < 20; ++i)
        files.push_back({nullptr, std::string(1000 + i, char('a' + i))});
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("f" + std::to_string(i) + ".txt");
    for (int i = 0; i < 20; ++i)
        files[i].relative = names[i].c_str();
    MakeArchive(files);
    const CString target = Folder() + "\\Out";
    for (const std::string& n : names)
        AddRecord(n.c_str(), target + "\\" + n.c_str());

    EngineRunWindow page;
    // The user presses Abort while the second file is announced; the stop
    // request is what Abort gives first.
    int announced = 0;
    // Runs in this thread while WaitForEnd pumps. The count makes it act on the second file,
    // f1.txt, alone.
    page.m_onNotice = [&](const EngineRunWindow::Notice& note) {
        if (note.code == 15 && ++announced == 2)
            engine.m_Notifier.m_evStop.Set();
    };
    // Each note is waited for, so the stop lands before the worker goes on
    // to the next file, however fast it is.
    engine.m_Notifier.SetNoteSyncEvery(1);
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
    ASSERT_TRUE(WaitForEnd(page));
    // Measures that Abort does not wait for a worker that has already ended.
    const DWORD start = ::GetTickCount();
    engine.Abort();  // the worker is done: returns at once
    EXPECT_LT(::GetTickCount() - start, 1000u);

    EXPECT_EQ(2, announced);
    // Two files were announced out of twenty, and the category total 16 is missing because the
    // stop skips the closing step.
    EXPECT_EQ((std::vector<int>{18, 14, 19, 15, 15, 17}), page.Codes());
    // An aborted run ends with the same value as a failed one.
    EXPECT_EQ(1, page.Value(17));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes((target + "\\f5.txt").GetString()));
    EXPECT_NE("<missing>", RestoreLog());
}

TEST_F(RestoreRunTest, TickedRegistryCategoryIsImportedBeforeMyFolders)
{
    const char kKey[] = "Software\\QxRestoreRunTest";
    ::RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    CBackupManager& engine = theBackupManager;
    // The archive has to exist before AddRegistryCategory, which opens it to add members.
    MakeArchive({{"a.txt", "alpha"}});
    CCheckListCtrl list;
    AddRegistryCategory({{"Reg\\keys.reg",
                          "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxRestoreRunTest]\r\n"
                          "\"Restored\"=\"by the run\"\r\n\r\n",
                          "HKEY_CURRENT_USER\\Software\\QxRestoreRunTest"}},
                        list, true);
    AddRecord("a.txt", Folder() + "\\Out\\a.txt");

    EngineRunWindow page;
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
    ASSERT_TRUE(WaitForEnd(page));

    // The address book's category is ticked too, but its page never read its
    // list: it passes with nothing to extract.
    EXPECT_EQ((std::vector<int>{18, 14, 19, 15, 16, 14, 19, 16, 14, 19, 15, 16, 17}), page.Codes());
    std::vector<LPARAM> categories;
    // Code 14 comes once for each category, so the values are collected from the notices in order.
    for (const EngineRunWindow::Notice& n : page.m_notices) {
        if (n.code == 14)
            categories.push_back(n.value);
    }
    // 241 is the registry, 245 the address book and 103 My Folders, which runs last although its
    // record is separate from the tree.
    EXPECT_EQ((std::vector<LPARAM>{241, 245, 103}), categories);
    EXPECT_EQ(0, page.Value(17));
    EXPECT_EQ("alpha", qxtest::ReadFileBytes((Folder() + "\\Out\\a.txt").GetString()));

    HKEY hKey = NULL;
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &hKey));
    char value[32] = "";
    DWORD size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, ::RegQueryValueExA(hKey, "Restored", NULL, NULL, reinterpret_cast<BYTE*>(value), &size));
    ::RegCloseKey(hKey);
    EXPECT_STREQ("by the run", value);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, kKey);

    const std::string log = RestoreLog();
    EXPECT_LT(log.find("Preparing Registry files..."), log.find("Preparing My Folders data"));
    EXPECT_EQ(std::string::npos, log.find("Wab\\"));
    list.DestroyWindow();
    // The list control is a local and its window is gone, so the handler must not keep the handle.
    engine.m_DataRegistry.m_hList = NULL;
    engine.m_DataRegistry.CDataBase::ClearAll();
}

TEST_F(RestoreRunTest, RegistryFilesReachingBeyondTheirKeyAreRefusedAndTheGenuineOneImported)
{
    qxtest::SavedKey saved(HKEY_CURRENT_USER, "Software\\QxRestoreRunTest", 0);
    HKEY hKey = NULL;
    // Made before the snapshot, so that "Kept" with its value "yes" is part of what must be
    // unchanged later. The size 4 counts the closing NUL.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_CURRENT_USER, "Software\\QxRestoreRunTest\\Kept", &hKey));
    ::RegSetValueExA(hKey, "Keep", 0, REG_SZ, reinterpret_cast<const BYTE*>("yes"), 4);
    ::RegCloseKey(hKey);
    const std::string kept = "[HKEY_CURRENT_USER\\Software\\QxRestoreRunTest\\Kept]\r\n";
    const char* const keptKey = "HKEY_CURRENT_USER\\Software\\QxRestoreRunTest\\Kept";
    const char kRun[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    // Joins the text of two queries, the test's own key and the Run key, so one comparison covers
    // both.
    auto snapshot = [&] {
        return qxtest::RunReg("query HKCU\\Software\\QxRestoreRunTest /s") +
               qxtest::RunReg(std::string("query ") + kRun);
    };
    const std::string before = snapshot();

    CBackupManager& engine = theBackupManager;
    // An archive without entries is enough; the exports are added to it next.
    MakeArchive({});
    CCheckListCtrl list;
    // The first file writes its own key and then another one, the second deletes its key, the
    // third deletes a value, and the fourth stays within its key. Three different reasons to act,
    // one file that may pass.
    AddRegistryCategory(
        {
            {"Reg\\regfile1.reg", "REGEDIT4\r\n\r\n" + kept + "\"New\"=\"1\"\r\n\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
                                  "\"QxEvil\"=\"C:\\\\evil.exe\"\r\n", keptKey},
            {"Reg\\regfile2.reg", "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\QxRestoreRunTest\\Kept]\r\n", keptKey},
            {"Reg\\regfile3.reg", "REGEDIT4\r\n\r\n" + kept + "\"Keep\"=-\r\n", keptKey},
            {"Reg\\regfile4.reg",
             "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxRestoreRunTest\\Genuine]\r\n\"Restored\"=\"yes\"\r\n",
             "HKEY_CURRENT_USER\\Software\\QxRestoreRunTest\\Genuine"},
        },
        list, false);

    EngineRunWindow page;
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
    ASSERT_TRUE(WaitForEnd(page));
    // Every file was extracted; three imports were refused: completed with errors.
    EXPECT_EQ((std::vector<int>{18, 14, 19, 15, 15, 15, 15, 16, 17}), page.Codes());
    EXPECT_EQ(1, page.Value(17));

    // The genuine key is checked and then deleted, so that the registry can be compared with the
    // snapshot taken before it existed.
    EXPECT_EQ("yes", qxtest::RegQuery("HKCU\\Software\\QxRestoreRunTest\\Genuine")["Restored"].data);
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QxRestoreRunTest\\Genuine");
    // A refused file is refused whole: the value "New" of the first one lies within its allowed
    // key and still must not appear.
    EXPECT_EQ(before, snapshot());

    const std::string log = RestoreLog();
    // The log gives the reason with the name, so each file is known to have been refused for its
    // own content.
    for (const char* refused : {"regfile1.reg: it writes outside", "regfile2.reg: it deletes",
                                "regfile3.reg: it deletes"}) {
        EXPECT_NE(std::string::npos, log.find(refused)) << refused;
    }
    EXPECT_EQ(std::string::npos, log.find("regfile4.reg:"));
    list.DestroyWindow();
    engine.m_DataRegistry.m_hList = NULL;
    engine.m_DataRegistry.CDataBase::ClearAll();
}

// An export the registry page refuses is not restored, and the run that
// restored everything else still ends with errors.
TEST_F(RestoreRunTest, RefusedNameEndsTheRunWithErrors)
{
    CBackupManager& engine = theBackupManager;
    MakeArchive({{"a.txt", "alpha"}});
    {
        CObjectInfoArray list;
        CObjectInfo* pExport = new CObjectInfo;
        // The part behind the last backslash is x:keys.reg, and the colon keeps it from being a
        // plain file name.
        pExport->m_strSourcePath = "C:\\Export\\x:keys.reg";  // no bare file name
        pExport->m_strArchivePath = "Reg\\keys.reg";
        pExport->m_strTreePath = "HKEY_CURRENT_USER\\Software\\QxRestoreRunTest";
        pExport->m_nItemType = 43;
        list.Add(pExport);
        // Writing an empty file first creates the Export folder; CFile then replaces the file with
        // the serialized list.
        const CString kdat = MakeFile("Export\\regsitry.kdat", "");
        CFile file(kdat, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
        ar.Close();
        file.Close();
        AddToArchive(kdat, "regsitry.kdat");
    }
    engine.m_arrBackupTreeItems.Add(new CBackupTreeItem("regsitry.kdat", "Registry", 43));
    ASSERT_EQ(0, engine.Backup_SaveTreeFile());
    AddToArchive(WorkFolder() + "\\treeobj.kdat", "treeobj.kdat");
    // A local tree will do here: it lives to the end of the test and goes before TearDown destroys
    // the host.
    RestoreTree restore(m_hHost);
    CItemsTreeWnd& tree = restore.Tree();
    ASSERT_EQ(0, engine.R_FillDataView(restore.Handle()));
    for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h != NULL; h = tree.GetNextSiblingItem(h))
        tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED), TVIS_STATEIMAGEMASK);
    CCheckListCtrl list;
    ASSERT_TRUE(list.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, 5010));
    list.AddColumn("Key", 150);
    // Filling the list still succeeds; the refused name shows up later, in the log and in the end
    // value.
    ASSERT_EQ(0, engine.m_DataRegistry.FillRestoreList(list.m_hWnd));
    AddRecord("a.txt", Folder() + "\\Out\\a.txt");

    EngineRunWindow page;
    engine.R_PreStartRestore();
    ASSERT_EQ(0, engine.R_StartRestore(page.Handle()));
    ASSERT_TRUE(WaitForEnd(page));
    EXPECT_EQ("alpha", qxtest::ReadFileBytes((Folder() + "\\Out\\a.txt").GetString()));
    EXPECT_NE(std::string::npos, RestoreLog().find("Refused to restore C:\\Export\\x:keys.reg"));
    // The one chosen file came back, so the 1 can be due to nothing but the refused export.
    EXPECT_EQ(1, page.Value(17));
    list.DestroyWindow();
    engine.m_DataRegistry.m_hList = NULL;
    engine.m_DataRegistry.CDataBase::ClearAll();
}

TEST_F(RestoreRunTest, RecordsAreOrderedByDiskWithSplitFilesLastOnEachDisk)
{
    CBackupManager& engine = theBackupManager;
    struct Stored
    {
        const char* name;
        int disk;
        bool split;
    };
    const Stored kStored[] = {
        {"a", 2, false}, {"b", 0, false}, {"c", 1, true}, {"d", 0, true},
        {"e", 1, false}, {"f", 0, false}, {"g", 2, true},
    };
    // Sized once and not grown afterwards, as the sorted array and the comparison work with the
    // addresses of its elements.
    std::vector<CObjectInfo> records(std::size(kStored));
    CSortedObArray working;
    // The records belong to the vector, so the array must not delete them.
    working.SetOwnsItems(FALSE);
    for (size_t i = 0; i < std::size(kStored); ++i) {
        records[i].m_strArchivePath = CString("Src\\") + kStored[i].name;
        CCatalogNode* pNode = engine.m_DBManager.AddNode(&records[i], "", 0);
        pNode->m_dwDisk = DWORD(kStored[i].disk);
        // A segment node is what makes a file count as split; the check below asks for the number
        // of segments in the same way.
        if (kStored[i].split)
            engine.m_DBManager.AddSegmentNode(pNode, &records[i], records[i].m_strArchivePath + ".001", 1);
        working.Add(&records[i]);
    }
    // The comparison is a plain function without an object, so the engine travels as the extra
    // value.
    working.SetCompare(CBackupManager::R_CompareRestoreItems, reinterpret_cast<LPARAM>(&engine));
    working.Sort();

    // Disk and split mark are compared instead of names, because b and f are both whole files on
    // disk 0 and their order is left open.
    std::vector<std::pair<int, bool>> order;
    for (INT_PTR i = 0; i < working.GetSize(); ++i) {
        CCatalogNode* pNode = engine.m_DBManager.FindNode(static_cast<CObjectInfo*>(working[i])->GetArchivePath());
        ASSERT_TRUE(pNode != NULL);
        order.emplace_back(int(pNode->m_dwDisk), pNode->m_Segments.GetSize() > 0);
    }
    // Disk 0 gives b and f, then the split d; disk 1 gives e, then c; disk 2 gives a, then g.
    const std::vector<std::pair<int, bool>> want = {{0, false}, {0, false}, {0, true}, {1, false},
                                                    {1, true},  {2, false}, {2, true}};
    EXPECT_EQ(want, order);
}
