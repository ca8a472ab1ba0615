// Backups burned to disc through the stand-in recorder (PRIMOSDK.dll): whole
// runs whose write dialog runs on the backup worker, the failures a burn can
// meet, and the wrapper's enumeration and progress record on their own. The
// discs are read back through the letter the prefix gives the recorder.
#include <afxwin.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CCatalogNode.h"
#include "CKException.h"
#include "DiscTestFixture.h"

namespace {

using namespace disctest;

TEST_F(DiscWriteTest, EnumerationListsRecordersOnlyWithTheirDisplayText)
{
    CBackupManager& engine = theBackupManager;
    ASSERT_TRUE(engine.DVD_InitCDDrives(FALSE));
    ASSERT_EQ(1, engine.m_arrCDUnits.GetSize());
    const CDiscUnitInfo& unit = *engine.m_arrCDUnits[0];
    EXPECT_EQ(CString("K"), unit.m_csDriveLetter);
    EXPECT_EQ(CString("K:\\"), unit.m_csRoot);
    EXPECT_EQ(CString("K: (h1 id0) Stand-in"), unit.m_csDisplayText);
    EXPECT_EQ(0x0100004Bu, unit.m_dwUnitAddress);
    EXPECT_EQ(2, engine.m_CDEngine.GetUnitCount()) << "the reader counts as a unit";
    EXPECT_EQ(1, engine.m_CDEngine.GetRecorderCount());

    // The job model reads the disc through the wrapper.
    CString text;
    ASSERT_TRUE(engine.CheckMediaFreeSpace(text, TRUE));
    EXPECT_EQ(2295104LL * 2048, Job().GetDiscFreeSize());
    EXPECT_EQ(516, Job().GetDiscMediaCode());
}

TEST_F(DiscWriteTest, ZipRunSpanningTwoDiscsWritesEachDiscAndStubOnTheLast)
{
    MakeSource();
    Write("Sub Dir\\more.bin", qxtest::Noise(300000, 9));
    Job().m_bSelfExtracting = TRUE;
    // Room for about 400,000 bytes above the small reserve of 1.5 MiB and
    // the restore stub that the last disc takes.
    m_blankFree = std::to_string((1572864 + 400000 + CBackupManager::GetSFXStubSize()) / 2048);
    m_unit["Free"] = m_blankFree;
    m_unit["Medium"] = "519";
    m_unit["Kind"] = "519";
    WriteConfig();
    Job().m_dwDiscCopyCache = 1600;
    Job().m_nDiscCopyMediaType = 519;

    PromptScript prompts;
    int inserted = 0;
    prompts.m_onInsertDisk = [&] {
        // Disc 1 is full: a blank disc goes in.
        ++inserted;
        PutInBlankDisc(Folder() + "\\Disc1");
        return IDOK;
    };
    EngineRunWindow sink;
    ASSERT_EQ(0, Run(sink)) << ReportText();
    EXPECT_EQ(1, inserted);

    // Disc 1 holds the first volume, disc 2 (still in the drive, read through
    // its letter) the last one and the restore program.
    std::vector<CString> volumes;
    CFileFind find;
    for (BOOL more = find.FindFile(Folder() + "\\Disc1\\road.*"); more;) {
        more = find.FindNextFile();
        volumes.push_back(find.GetFilePath());
    }
    ASSERT_EQ(1u, volumes.size());
    const CString last = CString(kLetter) + "\\road.qxr";
    ASSERT_TRUE(PathExists(last));
    EXPECT_TRUE(PathExists(CString(kLetter) + "\\QXRZada_SFX.exe"));
    EXPECT_EQ(DRIVE_CDROM, GetDriveTypeA("K:\\"));
    EXPECT_NE(0u, GetFileAttributesA(last) & FILE_ATTRIBUTE_READONLY) << "burnt files are read-only";
    volumes.push_back(last);

    // The image: label, DVD file system, no caching for a DVD kind, the
    // stored speed for the matching medium, in whole multiples.
    EXPECT_EQ(std::string(Job().GetDiscVolumeLabel().GetString()), Ini(m_record, "Image", "Label"));
    EXPECT_EQ(std::to_string(1024 | 0x5005000 | 0x10000), Ini(m_record, "Image", "Flags"));
    EXPECT_EQ("0", Ini(m_record, "Image", "Swap"));
    EXPECT_EQ("16", Ini(m_record, "Image", "Speed"));
    EXPECT_EQ(std::to_string(0xA0), Ini(m_record, "Image", "WriteFlags"));
    HandOver("disc-span", volumes);
}

TEST_F(DiscWriteTest, PlainCopyRunBurnsTheFilesUnderTheBackupFolderName)
{
    MakeSource();
    // A name the OEM code page cannot spell.
    const CString renamed = m_src + "\\caf\xE9 \x80.txt";
    Write("caf\xE9 \x80.txt", "non-OEM name");
    Job().m_nCompressionType = 0;
    m_unit["Medium"] = "514";
    m_unit["Kind"] = "514";
    WriteConfig();
    Job().m_dwDiscCopyCache = 1600;
    Job().m_nDiscCopyMediaType = 519;  // chosen for another medium: not used
    PromptScript prompts;
    EngineRunWindow sink;
    ASSERT_EQ(0, Run(sink)) << ReportText();

    // The files lie on the disc under the backup's folder, byte for byte.
    std::vector<std::string> disc;
    std::function<void(const CString&)> walk = [&](const CString& dir) {
        CFileFind f;
        for (BOOL more = f.FindFile(dir + "\\*"); more;) {
            more = f.FindNextFile();
            if (f.IsDots())
                continue;
            if (f.IsDirectory())
                walk(f.GetFilePath());
            else
                disc.push_back(f.GetFilePath().GetString());
        }
    };
    walk(CString(kLetter));
    auto has = [&](const char* tail, const std::string& bytes) {
        for (const std::string& p : disc) {
            if (p.size() >= strlen(tail) && p.compare(p.size() - strlen(tail), strlen(tail), tail) == 0)
                return qxtest::ReadFileBytes(p) == bytes;
        }
        return false;
    };
    EXPECT_TRUE(has("\\Src\\a.txt", "alpha alpha alpha alpha")) << disc.size();
    EXPECT_TRUE(has("\\Src\\Sub Dir\\b.txt", "bravo"));
    EXPECT_TRUE(has("\\Src\\Sub Dir\\noise.bin", qxtest::Noise(300000, 7)));

    // The non-OEM name lies under its substitute name only, written from a
    // copy under a plain GUID name that is gone once the disc is written.
    std::vector<std::string> substitutes;
    for (const std::string& p : disc) {
        EXPECT_EQ(std::string::npos, p.find("caf\xE9")) << p;
        const size_t at = p.find("\\KRename\\");
        if (at != std::string::npos)
            substitutes.push_back(p);
    }
    ASSERT_EQ(1u, substitutes.size());
    const std::string& onDisc = substitutes[0];
    const std::string guid = onDisc.substr(onDisc.rfind('\\') + 1);
    EXPECT_EQ(32u, guid.size());
    EXPECT_EQ(guid.size(), strspn(guid.c_str(), "0123456789abcdefABCDEF")) << guid;
    EXPECT_EQ("non-OEM name", qxtest::ReadFileBytes(onDisc));
    const CString copy = Ini(m_record, "Files", onDisc.substr(strlen(kLetter)).c_str()).c_str();
    const CString work = Job().GetWorkFolder();
    EXPECT_EQ(0, copy.Left(work.GetLength()).CompareNoCase(work)) << copy.GetString();
    EXPECT_EQ(32, FileNamePart(copy).GetLength()) << copy.GetString();
    EXPECT_FALSE(PathExists(copy));
    EXPECT_EQ("non-OEM name", qxtest::ReadFileBytes(renamed.GetString()));
    // A CD medium: Joliet, cached (the work folder's drive has room), the
    // drive's own speed.
    EXPECT_EQ(std::to_string(512 | 0x5005000 | 0x10000), Ini(m_record, "Image", "Flags"));
    EXPECT_EQ("4294967295", Ini(m_record, "Image", "Swap"));
    EXPECT_EQ("0", Ini(m_record, "Image", "Speed"));
    ASSERT_FALSE(disc.empty());
    // The backup's folder: the first level below the disc's root.
    const std::string first = disc.front().substr(0, disc.front().find('\\', 3));
    HandOver("disc-copy", {CString(first.c_str())});
}

// A plain-copy node whose stored name differs from its name (the job model's
// substitute for a name outside the OEM code page) reaches the recorder as a
// copy under a plain GUID name, and the disc holds it under the stored name;
// the copy is gone once the dialog closes. When the copy cannot be made the
// file is an error line and the rest is written.
TEST_F(DiscWriteTest, PlainCopyNodeWithANonOemNameIsReadThroughItsGuidCopy)
{
    const CString name = "caf\xE9 cr\xE8me.txt";
    const CString stored = "Src\\0123456789ABCDEF0123456789ABCDEF";
    ASSERT_TRUE(HasNonOemChars(name));
    CBackupManager& engine = theBackupManager;
    ASSERT_TRUE(engine.DVD_InitCDDrives(FALSE));
    EngineRunWindow sink;
    engine.m_RunState.m_hNotifyWnd = sink.Handle();
    qxtest::AllowDialogs allow;
    struct Case
    {
        const char* name;
        bool sourceThere;
    };
    const Case kCases[] = {{"copy made", true}, {"copy fails", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theGlobals.DeleteFolderContents(m_disc, TRUE, TRUE);
        Write("a.txt", "alpha");
        Write(name, "non-OEM name");
        const CString source = m_src + "\\" + name;
        if (!c.sourceThere)
            DeleteFileA(source);
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
        sink.m_notices.clear();

        CCatalogNode plain, renamed;
        plain.m_csName = plain.m_csEntryName = "Src\\a.txt";
        plain.m_csSourcePath = m_src + "\\a.txt";
        renamed.m_csName = "Src\\" + name;
        renamed.m_csEntryName = stored;
        renamed.m_csSourcePath = source;
        CObArray nodes;
        nodes.Add(&plain);
        nodes.Add(&renamed);
        CDiscUnitInfo unit(*engine.m_arrCDUnits[0]);
        CDlg_CDCopy_Rodod dialog(NULL);
        dialog.m_pCatalogNodes = &nodes;
        dialog.m_pUnit = &unit;
        dialog.SetSourcePath("C:\\Backups\\Road");
        EXPECT_EQ(IDOK, dialog.DoModal());

        // What the recorder was given: the stored name in the image, read
        // from a GUID copy in the job's work folder.
        const CString imagePath = "\\Backups\\Road\\" + stored;
        const CString copy = Ini(m_record, "Files", imagePath).c_str();
        EXPECT_EQ(m_src + "\\a.txt", CString(Ini(m_record, "Files", "\\Backups\\Road\\Src\\a.txt").c_str()));
        EXPECT_EQ("alpha", qxtest::ReadFileBytes((CString(kLetter) + "\\Backups\\Road\\Src\\a.txt").GetString()));
        if (c.sourceThere) {
            const CString work = Job().GetWorkFolder();
            EXPECT_EQ(0, copy.Left(work.GetLength()).CompareNoCase(work)) << copy.GetString();
            const CString copyName = FileNamePart(copy);
            EXPECT_EQ(32, copyName.GetLength()) << copyName.GetString();
            EXPECT_EQ(copyName.GetLength(), static_cast<int>(strspn(copyName, "0123456789abcdefABCDEF")));
            EXPECT_EQ("non-OEM name", qxtest::ReadFileBytes((CString(kLetter) + imagePath).GetString()));
            // No GUID copy is left, and the original is untouched.
            EXPECT_FALSE(PathExists(copy));
            EXPECT_FALSE(PathExists(FolderPart(copy)));
            EXPECT_EQ("non-OEM name", qxtest::ReadFileBytes(source.GetString()));
            EXPECT_EQ(0, sink.Count(10));
        } else {
            EXPECT_EQ("", std::string(copy)) << "the file is left off the disc";
            EXPECT_FALSE(PathExists(CString(kLetter) + imagePath));
            EXPECT_TRUE(ReportHas("Failed to rename file " + source)) << ReportText();
            EXPECT_EQ(std::vector<std::string>{std::string(source)}, sink.NamesOf(10));
        }
        EXPECT_FALSE(PathExists(CString(kLetter) + "\\Backups\\Road\\Src\\" + name));
        BOOL ready = FALSE;
        engine.m_CDEngine.MoveMedium(unit.m_dwUnitAddress, FALSE, FALSE, &ready);
    }
}

TEST_F(DiscWriteTest, EraseFirstEmptiesTheDiscAndPacketWritingNeedsNoDialog)
{
    MakeSource();
    qxtest::WriteFileBytes((m_disc + "\\old.txt").GetString(), "old session");
    m_unit["Used"] = "5000";
    m_unit["Sessions"] = "1";
    WriteConfig();
    Job().m_bDiscErase = TRUE;
    PromptScript prompts;
    EngineRunWindow sink;
    ASSERT_EQ(0, Run(sink)) << ReportText();
    EXPECT_EQ("1", Ini(m_record, "Erase", "Mode"));
    EXPECT_FALSE(PathExists(m_disc + "\\old.txt"));
    EXPECT_TRUE(PathExists(CString(kLetter) + "\\road.qxr"));
    // A write ends at the first poll that finds the recorder done (and the
    // status read after it); an erase waits three ticks more (DiscDialogsTest).
    EXPECT_EQ("2", Ini(m_record, "Status", "PollsAfterEnd"));

    // Packet writing: the archive is on the disc already.
    Job().m_bDiscPacketWriting = TRUE;
    EXPECT_EQ(0, theBackupManager.Zip_CopyToCD(NULL, NULL, TRUE, NULL, FALSE));
}

// The engine restores a zip run from the disc, read through its letter,
// byte for byte.
TEST_F(DiscWriteTest, ZipRunOnDiscRestoresByteForByte)
{
    MakeSource();
    PromptScript prompts;
    EngineRunWindow sink;
    ASSERT_EQ(0, Run(sink)) << ReportText();
    ResetEngineRun();

    CBackupManager& engine = theBackupManager;
    engine.R_InitializeRestore();
    ASSERT_EQ(0, engine.R_OpenFile(CString(kLetter) + "\\road.qxr"));
    ASSERT_EQ(0, engine.R_LoadDBFile());
    const CString target = Folder() + "\\Restored";
    std::map<std::string, std::string> restored;
    for (int i = 0; i < engine.m_DBManager.GetNodeCount(); ++i) {
        const CCatalogNode* pNode = engine.m_DBManager.GetNode(i);
        if (pNode == NULL || pNode->m_dwDirectory || pNode->m_dwItemType == 76)
            continue;
        CString out;
        ASSERT_EQ(0, engine.Zip_Extract(out, pNode->m_csName, target, TRUE)) << pNode->m_csName.GetString();
        restored[FileNamePart(pNode->m_csName).GetString()] = qxtest::ReadFileBytes(out.GetString());
    }
    engine.Zip_CloseZipFile();
    ASSERT_EQ(3u, restored.size());
    EXPECT_EQ("alpha alpha alpha alpha", restored["a.txt"]);
    EXPECT_EQ("bravo", restored["b.txt"]);
    EXPECT_TRUE(restored["noise.bin"] == qxtest::Noise(300000, 7)) << restored["noise.bin"].size();
}

TEST_F(DiscWriteTest, SessionAndFileSystemOfTheImageFollowTheMedium)
{
    MakeSource();
    theGlobals.m_Registry.CDWXP_ImportSessions = 1;
    struct Case
    {
        const char* medium;
        int joliet;
        const char* session;
        DWORD fileSystem;
    };
    // DVD kinds 518, 519 and 521 always get 1024; CDs 512 with Joliet, else 256.
    const Case kCases[] = {{"521", 0, "1", 1024}, {"514", 1, "3", 512}, {"514", 0, "3", 256}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.medium) + (c.joliet ? " Joliet" : ""));
        theGlobals.m_Registry.CDWXP_IncludeJoliet = c.joliet;
        m_unit["Medium"] = m_unit["Kind"] = c.medium;
        m_unit["Sessions"] = "3";
        WriteConfig();
        PromptScript prompts;
        EngineRunWindow sink;
        ASSERT_EQ(0, Run(sink)) << ReportText();
        EXPECT_EQ(c.session, Ini(m_record, "Image", "Session"));
        EXPECT_EQ(std::to_string(c.fileSystem | 0x5005000 | 0x10000), Ini(m_record, "Image", "Flags"));
        ResetEngineRun();
    }
}

// A failure stops the run with the message the user must see, and nothing
// is claimed as written.
TEST_F(DiscWriteTest, MediumChecksStopTheRunWithTheirMessage)
{
    MakeSource();
    struct Case
    {
        const char* name;
        std::function<void(std::map<std::string, std::string>& sdk, std::map<std::string, std::string>& unit)> setup;
        UINT message;
    };
    const Case kCases[] = {
        {"engine cannot start", [](auto& sdk, auto&) { sdk["Init"] = "3"; sdk["PlainInit"] = "3"; },
         IDS_CD_ENGINE_FAILED},
        {"no recorder at the job's index", [](auto&, auto&) { Job().m_nDiscUnitIndex = 1; }, IDS_CD_NO_RECORDER},
        {"no disc", [](auto&, auto& unit) { unit["Disc"] = "0"; }, IDS_CD_NO_DISC},
        {"full disc", [](auto&, auto& unit) { unit["Free"] = "0"; }, IDS_CD_DISC_FULL},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theBackupManager.ReleaseCDEngine();
        c.setup(m_sdk, m_unit);
        WriteConfig();
        PromptScript prompts;
        prompts.m_answer = [](const AFX_PROMPT& p, const std::string&) { return AfxPromptCancelAnswer(p.nType); };
        EngineRunWindow sink;
        EXPECT_EQ(-100, Run(sink));
        std::vector<std::string> seen = prompts.Seen();
        ASSERT_EQ(1u, seen.size()) << "one message, once";
        CString want = Text(c.message);
        if (c.message == IDS_CD_NO_DISC)
            AfxFormatString1(want, IDS_CD_NO_DISC, "K:\\");
        EXPECT_EQ(std::string(want.GetString()), seen[0]);
        m_sdk.erase("Init");
        m_sdk.erase("PlainInit");
        m_unit["Disc"] = "1";
        m_unit["Free"] = "2295104";
        Job().m_nDiscUnitIndex = 0;
    }

    // A recorder that is gone by the time of the write: an error line, 46.
    theBackupManager.ReleaseCDEngine();
    WriteConfig();
    ASSERT_TRUE(theBackupManager.DVD_InitCDDrives(FALSE));
    Job().m_nDiscUnitIndex = 3;
    CStringArray files;
    files.Add(m_src + "\\a.txt");
    EXPECT_EQ(46, theBackupManager.Zip_CopyToCD(&files, NULL, TRUE, NULL, FALSE));
    EXPECT_TRUE(ReportHas(Text(IDS_CD_NO_RECORDER)));
}

TEST_F(DiscWriteTest, NoDiscAnsweredWithRetryGoesOnOnceTheDiscIsIn)
{
    MakeSource();
    m_unit["Disc"] = "0";
    WriteConfig();
    PromptScript prompts;
    prompts.m_answer = [&](const AFX_PROMPT&, const std::string&) {
        m_unit["Disc"] = "1";
        WriteConfig();
        return IDRETRY;
    };
    EngineRunWindow sink;
    EXPECT_EQ(0, Run(sink)) << ReportText();
    EXPECT_EQ(1u, prompts.Seen().size());
}

TEST_F(DiscWriteTest, FileThatCannotBeAddedIsAnErrorLineButTheDiscIsWritten)
{
    MakeSource();
    Job().m_nCompressionType = 0;
    m_sdk["MissingSource"] = "b.txt";
    WriteConfig();
    PromptScript prompts;
    EngineRunWindow sink;
    EXPECT_EQ(1, Run(sink));
    CString line;
    AfxFormatString1(line, IDS_CD_ADD_FAILED, m_src + "\\Sub Dir\\b.txt");
    EXPECT_TRUE(ReportHas(line)) << ReportText();
    EXPECT_EQ(1, sink.Count(10));
    EXPECT_EQ("1", Ini(m_config, "Unit K", "Sessions")) << "the rest was burnt";
}

TEST_F(DiscWriteTest, WriteErrorsAreReportedAfterTheWriteMessage)
{
    MakeSource();
    struct Case
    {
        const char* name;
        const char* key;
        std::string detail;
    };
    const Case kCases[] = {
        {"SDK error", "WriteErrorAt", "PrimoSDK_RunningStatus failed with error 31 PRIMOSDK_WRITEERROR"},
        {"drive sense data", "SenseAt", "Error reported from drive: SC/SQ=0c/00"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_unit.erase("WriteErrorAt");
        m_unit.erase("SenseAt");
        m_unit[c.key] = "100";
        WriteConfig();
        PromptScript prompts;
        std::string shown;
        prompts.m_answer = [&](const AFX_PROMPT& p, const std::string& text) {
            shown = text;
            // The dialog then waits for Close.
            PostMessageA(FindWriteDialog(), WM_COMMAND, IDC_CD_CANCEL, 0);
            return AfxPromptCancelAnswer(p.nType);
        };
        EngineRunWindow sink;
        EXPECT_EQ(1, Run(sink));
        const std::string want = std::string(Text(IDS_CD_WRITE_FAILED).GetString()) + "\n" + c.detail;
        EXPECT_EQ(0u, shown.find(want)) << shown;
        EXPECT_TRUE(ReportHas(Text(IDS_CD_WRITE_FAILED))) << ReportText();
        EXPECT_TRUE(ReportHas(c.detail.c_str()));
        EXPECT_TRUE(ReportHas(LoadErrorString(46)));
        EXPECT_FALSE(PathExists(m_disc + "\\road.qxr")) << "nothing claimed as written";
        ResetEngineRun();
    }
}

TEST_F(DiscWriteTest, RetryWithANewDiscAfterAFailedWriteSucceeds)
{
    MakeSource();
    m_unit["WriteErrorAt"] = "100";
    WriteConfig();
    PromptScript prompts;
    prompts.m_answer = [&](const AFX_PROMPT&, const std::string&) {
        m_unit.erase("WriteErrorAt");
        WriteConfig();
        PostMessageA(FindWriteDialog(), WM_COMMAND, IDC_CD_RETRY, 0);
        return IDOK;
    };
    EngineRunWindow sink;
    EXPECT_EQ(0, Run(sink)) << ReportText();
    EXPECT_EQ(1u, prompts.Seen().size());
    EXPECT_TRUE(PathExists(m_disc + "\\road.qxr"));
}

TEST_F(DiscWriteTest, CancelDuringAWriteAbortsItAndLeavesCloseAndRetry)
{
    MakeSource();
    m_sdk["SectorsPerPoll"] = "2";
    WriteConfig();
    PromptScript prompts;
    prompts.m_answer = [](const AFX_PROMPT& p, const std::string&) { return AfxPromptCancelAnswer(p.nType); };
    std::string closeCaption;
    BOOL retryEnabled = FALSE;
    EngineRunWindow sink;
    const int result = Run(sink, [&] {
        HWND hDlg = NULL;
        ASSERT_TRUE(PumpUntil([&] {
            hDlg = FindWriteDialog();
            return hDlg != NULL && ControlText(hDlg, IDC_CD_STATUS).rfind("Writing - Sectors: ", 0) == 0;
        }));
        // Looked at by a person: the dialog in the middle of a write.
        qxtest::SaveWindowShot(hDlg, "disc_write_during_write");
        PostMessageA(hDlg, WM_COMMAND, IDC_CD_CANCEL, 0);
        ASSERT_TRUE(PumpUntil([&] { return ControlText(hDlg, IDC_CD_CANCEL) == "Close"; }));
        closeCaption = ControlText(hDlg, IDC_CD_CANCEL);
        retryEnabled = IsWindowEnabled(GetDlgItem(hDlg, IDC_CD_RETRY));
        PostMessageA(hDlg, WM_COMMAND, IDC_CD_CANCEL, 0);
    });
    EXPECT_EQ(1, result) << "the run ends, as failed";
    EXPECT_EQ("Close", closeCaption);
    EXPECT_TRUE(retryEnabled);
    EXPECT_NE("", Ini(m_record, "Status", "Aborted")) << "the SDK was asked to abort";
    EXPECT_TRUE(ReportHas(LoadErrorString(46)));
    EXPECT_FALSE(PathExists(m_disc + "\\road.qxr"));
}

TEST_F(DiscWriteTest, UnattendedRunBurnsWithoutInputAndAFailedWriteEndsAtOnce)
{
    MakeSource();
    theBackupManager.m_bUnattendedRun = TRUE;
    CCancelAllPrompts unattended([](const AFX_PROMPT& p, void*) {
        theBackupManager.AddLogText(p.lpszText != NULL ? p.lpszText : "dialog", 1);
    });
    CPromptHandler* pPrevious = AfxSetPromptHandler(&unattended);
    EngineRunWindow sink;
    EXPECT_EQ(0, Run(sink)) << ReportText();
    EXPECT_TRUE(PathExists(m_disc + "\\road.qxr"));
    HandOver("disc-unattended", {m_disc + "\\road.qxr"});

    theGlobals.DeleteFolderContents(m_disc, TRUE, TRUE);
    m_unit["WriteErrorAt"] = "100";
    m_unit["Sessions"] = "0";
    WriteConfig();
    ResetEngineRun();
    EngineRunWindow sink2;
    EXPECT_EQ(1, Run(sink2));
    EXPECT_TRUE(ReportHas(Text(IDS_CD_WRITE_FAILED)));
    AfxSetPromptHandler(pPrevious);
}

std::vector<UINT> g_mediaMessages;

LRESULT CALLBACK MediaWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DISC_MEDIA_ARRIVED || msg == WM_DISC_MEDIA_REMOVED)
        g_mediaMessages.push_back(msg);
    return DefWindowProcA(h, msg, wp, lp);
}

TEST_F(DiscWriteTest, MediaMessagesOnlyThroughTheStreamFileSystemAndTheSpeedList)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MediaWndProc;
    wc.lpszClassName = "QxDiscMediaSink";
    RegisterClassA(&wc);
    HWND hWnd = CreateWindowA("QxDiscMediaSink", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
    ASSERT_TRUE(hWnd != NULL);
    struct Case
    {
        const char* name;
        const char* init;
        std::vector<UINT> messages;
    };
    const Case kCases[] = {
        {"stream file system", "1025", {WM_DISC_MEDIA_REMOVED, WM_DISC_MEDIA_ARRIVED}},
        {"plain init: no callback", "3", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_sdk["Init"] = c.init;
        m_sdk["PlainInit"] = "1028";
        WriteConfig();
        CRododEngine cd;
        cd.m_nReadyPoll = 1;
        ASSERT_EQ(0, cd.Initialize());
        cd.EnumerateUnits();
        ASSERT_EQ(1, cd.GetRecorderListSize());
        cd.SetWindow(hWnd);
        g_mediaMessages.clear();
        DWORD unit = cd.GetRecorder(0).m_dwUnitAddress;
        BOOL ready = FALSE;
        cd.MoveMedium(unit, TRUE, TRUE, NULL);
        cd.MoveMedium(unit, FALSE, TRUE, &ready);
        EXPECT_TRUE(ready);
        EXPECT_EQ(c.messages, g_mediaMessages);
        CDWordArray speeds;
        cd.GetSpeedList(&unit, speeds);
        ASSERT_EQ(2, speeds.GetSize());
        EXPECT_EQ(400u, speeds[0]);
        EXPECT_EQ(800u, speeds[1]);
        EXPECT_TRUE(cd.Uninitialize());
    }
    DestroyWindow(hWnd);
}

// The progress record, poll by poll, with a clock the test moves.
TEST_F(DiscWriteTest, ProgressRecordAsATableOfPolls)
{
    CRododEngine cd;
    time_t now = 1000;
    cd.m_fnNow = [&] { return now; };
    struct Poll
    {
        time_t t;
        DWORD current;
        DWORD percent;
        DWORD mode;
        DWORD speed;
    };
    struct Case
    {
        const char* name;
        DWORD kind;
        DWORD startMode;
        DWORD total;
        std::vector<Poll> polls;
    };
    const Case kCases[] = {
        // CD: the rate of the last interval in multiples of 75 sectors/s.
        {"CD write", 514, 0, 100000,
         {{1001, 0, 0, 0, 0},
          {1002, 3000, 3, 0, 0},        // measurement starts above 2048
          {1004, 9000, 9, 0, 40},       // 6000 in 2 s = 3000/s = 40x
          {1005, 9750, 9, 0, 10},       // 750 in 1 s: the last interval, 10x
          {1006, 9000, 9, 0, 10},       // a step back never lowers the percentage
          {1007, 99500, 99 > 98 ? 98 : 99, 0, 10},  // near the end: capped, no new rate
          {1008, 100000, 98, 2, 10}}},  // at the total: mode 2, still 98
        // DVD: multiples of 638 sectors/s, at least 1 while sectors move.
        {"DVD write", 516, 0, 2000000,
         {{1001, 3000, 0, 0, 0}, {1003, 3100, 0, 0, 1}, {1004, 10756, 0, 0, 12}}},
        // Verify: mode 3 stays.
        {"verify", 514, 3, 50000, {{1001, 3000, 6, 3, 0}, {1002, 50000, 98, 3, 0}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDiscProgressInfo r = {};
        r.dwStartTime = 1000;
        r.dwMode = c.startMode;
        r.dwMediumKind = c.kind;
        for (const Poll& p : c.polls) {
            SCOPED_TRACE(p.current);
            now = p.t;
            cd.GetProgressRecord() = r;
            cd.UpdateProgressRecord(cd.GetProgressRecord(), p.current, c.total);
            r = cd.GetProgressRecord();
            EXPECT_EQ(p.percent, r.dwPercent);
            EXPECT_EQ(p.mode, r.dwMode);
            EXPECT_EQ(p.speed, r.dwSpeed);
            EXPECT_LE(r.dwPercent, 98u);
        }
    }
}

TEST_F(DiscWriteTest, EstimateSecondsPerKindNeverDividesByZero)
{
    CRododEngine cd;
    struct Case
    {
        DWORD kind;
        DWORD speed;
        DWORD sectors;
        int seconds;
    };
    const Case kCases[] = {
        {514, 10, 75000, 100 + 11 + 12},
        {516, 4, 638 * 4 * 1000, 1000 + 17 + 20},  // t = 1000 > 165
        {516, 4, 638 * 4 * 10, 0 + 20},            // 2t - 165 < 0 counts as 0
        {517, 2, 638 * 2 * 50, 50},
        {518, 2, 638 * 2 * 50, 53},
        {519, 2, 675 * 2 * 50, 105},
        {521, 2, 675 * 2 * 50, 55},
        {528, 5, 675 * 5 * 50, 55},
        {999, 3, 75 * 3 * 40, 40},
        {514, 0, 75000, -1},
        {516, 0, 75000, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        cd.GetProgressRecord().dwMediumKind = c.kind;
        cd.GetProgressRecord().dwSpeed = c.speed;
        EXPECT_EQ(c.seconds, cd.EstimateSeconds(c.sectors));
    }
}

}  // namespace
