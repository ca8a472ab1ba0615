// Backups burned to disc through the stand-in recorder (PRIMOSDK.dll): whole
// runs whose write dialog runs on the backup worker, the failures a burn can
// meet, and the wrapper's enumeration and progress record on their own. The
// stand-in burns into a folder that the prefix shows as drive K:, a CD-ROM
// drive of the prefix; the discs are read back through that letter.
#include <afxwin.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BackupOracle.h"
#include "CBackupManager.h"
#include "CDlg_CDCopy_Rodod.h"
#include "CRododEngine.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "CKException.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

const char kLetter[] = "K:";
const char kDialogCaption[] = "Writing to CD/DVD";

// Answers every box and dialog through a callback, on whatever thread asks.
class PromptScript : public CPromptHandler
{
public:
    PromptScript() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~PromptScript() override { AfxSetPromptHandler(m_pPrevious); }

    int Prompt(const AFX_PROMPT& prompt) override
    {
        // The run asks for each disc; the test says when another one is in.
        if (prompt.kind == AFX_PROMPT::dialog && prompt.nIDTemplate == IDD_INSERT_DISK)
            return m_onInsertDisk ? m_onInsertDisk() : IDOK;
        std::string text = prompt.lpszText != NULL ? prompt.lpszText : "";
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(prompt.kind == AFX_PROMPT::dialog ? "dialog " + std::to_string(prompt.nIDTemplate)
                                                               : text);
        }
        if (m_answer)
            return m_answer(prompt, text);
        ADD_FAILURE() << "unexpected prompt: " << text;
        return prompt.kind == AFX_PROMPT::dialog ? IDCANCEL : AfxPromptCancelAnswer(prompt.nType);
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

    std::function<int(const AFX_PROMPT&, const std::string&)> m_answer;
    std::function<int()> m_onInsertDisk;

private:
    CPromptHandler* m_pPrevious;
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

std::string Ini(const CString& path, const char* section, const char* key)
{
    char buf[512] = "";
    GetPrivateProfileStringA(section, key, "", buf, sizeof(buf), path);
    return buf;
}

BOOL CALLBACK FindWriteDialogProc(HWND h, LPARAM lp)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char caption[128] = "";
    GetWindowTextA(h, caption, sizeof(caption));
    if (pid == GetCurrentProcessId() && strcmp(caption, kDialogCaption) == 0 && IsWindowVisible(h)) {
        *reinterpret_cast<HWND*>(lp) = h;
        return FALSE;
    }
    return TRUE;
}

// The write dialog of this process, or NULL.
HWND FindWriteDialog()
{
    HWND found = NULL;
    EnumWindows(FindWriteDialogProc, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string ControlText(HWND hDlg, int id)
{
    char buf[512] = "";
    GetDlgItemTextA(hDlg, id, buf, sizeof(buf));
    return buf;
}

// Pumps the test thread until the condition holds; FALSE after ms.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 30000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        qxtest::PumpMessages(5);
    }
    return true;
}

// The dialog's client area as a 24-bit BMP file.
void SaveScreenshot(HWND hWnd, const std::string& path)
{
    RECT rc;
    GetWindowRect(hWnd, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    HDC hScreen = GetDC(NULL);
    HDC hMem = CreateCompatibleDC(hScreen);
    HBITMAP hBmp = CreateCompatibleBitmap(hScreen, w, h);
    HGDIOBJ old = SelectObject(hMem, hBmp);
    BitBlt(hMem, 0, 0, w, h, hScreen, rc.left, rc.top, SRCCOPY);
    SelectObject(hMem, old);
    BITMAPINFOHEADER bi = {sizeof(bi), w, h, 1, 24, BI_RGB};
    const int stride = ((w * 3 + 3) / 4) * 4;
    std::string pixels(static_cast<size_t>(stride) * h, '\0');
    GetDIBits(hMem, hBmp, 0, h, &pixels[0], reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
    BITMAPFILEHEADER bf = {0x4D42, static_cast<DWORD>(sizeof(bf) + sizeof(bi) + pixels.size()), 0, 0,
                           sizeof(bf) + sizeof(bi)};
    std::string bytes(reinterpret_cast<const char*>(&bf), sizeof(bf));
    bytes.append(reinterpret_cast<const char*>(&bi), sizeof(bi));
    bytes += pixels;
    qxtest::WriteFileBytes(path, bytes);
    DeleteObject(hBmp);
    DeleteDC(hMem);
    ReleaseDC(NULL, hScreen);
}

class DiscWriteTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        m_nCataloging = settings.EnableCataloging;
        m_nAutoExclude = settings.AutoExclude;
        m_nImportSessions = settings.CDWXP_ImportSessions;
        m_nJoliet = settings.CDWXP_IncludeJoliet;
        m_nCache = settings.CDWXP_CacheImage;
        m_nFinalize = settings.CDWXP_FinalizeDisc;
        settings.CDWXP_FinalizeDisc = 1;
        settings.EnableCataloging = 0;
        settings.AutoExclude = 0;
        settings.CDWXP_ImportSessions = 0;
        settings.CDWXP_IncludeJoliet = 1;
        settings.CDWXP_CacheImage = 1;

        m_config = Folder() + "\\primosdk.ini";
        m_record = m_config + ".image";
        // The prefix shows this folder as drive K: (tools/lib.sh).
        m_disc = "C:\\qxdiscs\\k";
        CreateDirectoryA("C:\\qxdiscs", NULL);
        CreateDirectoryA(m_disc, NULL);
        theGlobals.DeleteFolderContents(m_disc, TRUE, TRUE);
        SetEnvironmentVariableA("QX_PRIMOSDK_CONFIG", m_config);
        m_unit = {{"Host", "1"},        {"Id", "0"},       {"Type", "516"},        {"Medium", "516"},
                  {"Kind", "516"},      {"Erasable", "1"}, {"Free", "2295104"},    {"Used", "0"},
                  {"Sessions", "0"},    {"Disc", "1"},     {"Speeds", "400,800"}, {"Description", "Stand-in"}};
        m_sdk = {{"Units", "K,C2"}, {"SectorsPerPoll", "400"}};
        WriteConfig();
        CRododEngine& cd = theBackupManager.m_CDEngine;
        theBackupManager.ReleaseCDEngine();
        cd.m_nTimerPeriod = 5;
        cd.m_nStartDelay = 0;
        cd.m_nReadyPoll = 1;
        CDlg_CDCopy_Rodod::s_nReloadWait = 0;
        CDlg_CDCopy_Rodod::s_nEjectWait = 0;

        NewLocalJob("DiscRoad", Out(), "road.qxr");
        CProjectDataManager& job = Job();
        job.m_csDescription = "Disc road";
        job.m_nMediaType = CProjectData::MEDIA_DVDCD;
        job.m_nDiscUnitIndex = 0;
        job.m_bDiscErase = FALSE;
        job.m_bDiscPacketWriting = FALSE;
        job.m_nDiscSpaceType = 0;
        m_src = Folder() + "\\Src";
    }

    void TearDown() override
    {
        ResetEngineRun();
        theBackupManager.ReleaseCDEngine();
        for (INT_PTR i = 0; i < theBackupManager.m_arrCDUnits.GetSize(); ++i)
            delete theBackupManager.m_arrCDUnits[i];
        theBackupManager.m_arrCDUnits.RemoveAll();
        theGlobals.DeleteFolderContents(m_disc, TRUE, TRUE);
        SetEnvironmentVariableA("QX_PRIMOSDK_CONFIG", NULL);
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_nCataloging;
        settings.AutoExclude = m_nAutoExclude;
        settings.CDWXP_ImportSessions = m_nImportSessions;
        settings.CDWXP_IncludeJoliet = m_nJoliet;
        settings.CDWXP_CacheImage = m_nCache;
        settings.CDWXP_FinalizeDisc = m_nFinalize;
        EngineTestFixture::TearDown();
    }

    // The unit file: [SDK], unit K (the recorder) and C2 (a reader without
    // a letter, to show that only recorders are listed).
    void WriteConfig()
    {
        std::string text = "[SDK]\r\n";
        for (const auto& kv : m_sdk)
            text += kv.first + "=" + kv.second + "\r\n";
        text += "[Unit K]\r\nFolder=" + std::string(m_disc.GetString()) + "\r\n";
        for (const auto& kv : m_unit)
            text += kv.first + "=" + kv.second + "\r\n";
        text += "[Unit C2]\r\nLetter=-\r\nHost=0\r\nId=3\r\nType=517\r\nDescription=Reader\r\n";
        qxtest::WriteFileBytes(m_config.GetString(), text);
        // The stand-in notices a change by the file's time.
        HANDLE h = CreateFileA(m_config, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            FILETIME ft;
            GetSystemTimeAsFileTime(&ft);
            ULARGE_INTEGER t = {{ft.dwLowDateTime, ft.dwHighDateTime}};
            t.QuadPart += ++m_configTick * 10000000ULL;
            ft.dwLowDateTime = t.LowPart;
            ft.dwHighDateTime = t.HighPart;
            SetFileTime(h, NULL, NULL, &ft);
            CloseHandle(h);
        }
    }
    // A new blank disc in the drive: the old one's files move aside.
    void PutInBlankDisc(const CString& keepAs)
    {
        CopyTree(m_disc, keepAs);
        theGlobals.DeleteFolderContents(m_disc, TRUE, TRUE);
        m_unit["Free"] = m_blankFree;
        m_unit["Used"] = "0";
        m_unit["Sessions"] = "0";
        WriteConfig();
    }

    void Write(const CString& rel, const std::string& bytes) { WriteBelow(m_src, rel, bytes); }
    void MakeSource()
    {
        Write("a.txt", "alpha alpha alpha alpha");
        Write("Sub Dir\\b.txt", "bravo");
        Write("Sub Dir\\noise.bin", qxtest::Noise(300000, 7));
    }

    void Collect()
    {
        CBackupManager& engine = theBackupManager;
        engine.m_DataMainFiles.BuildSelectedItems();
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        ASSERT_EQ(0, engine.m_DataShellFolders.BuildSelectedItems());
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
    }

    // What the verification checks before a run: the recorders and the
    // disc's room. FALSE when it stops the run.
    BOOL CheckMedium()
    {
        CBackupManager& engine = theBackupManager;
        if (!engine.DVD_InitCDDrives(FALSE))
            return FALSE;
        CString text;
        return engine.CheckMediaFreeSpace(text, TRUE);
    }

    // A whole run; the result of code 6, -100 when the medium check stopped it.
    int Run(EngineRunWindow& sink, const std::function<void()>& whileRunning = nullptr)
    {
        CBackupManager& engine = theBackupManager;
        Collect();
        if (!CheckMedium())
            return -100;
        engine.CheckDestinationSpace(0);
        if (engine.StartBackup(sink.Handle()) != 0)
            return -101;
        if (whileRunning)
            whileRunning();
        const bool ended = sink.WaitFor({6}, 60000);
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        return ended ? static_cast<int>(sink.Value(6)) : -1;
    }

    static std::string ReportText() { return theBackupManager.m_HtmlReport.GetText().GetString(); }
    static bool ReportHas(const CString& text) { return ReportText().find(text.GetString()) != std::string::npos; }

    void HandOver(const char* name, const std::vector<CString>& files)
    {
        BackupHandOver handOver{name, files, m_src,
                                "ProjectName=DiscRoad\n"
                                "ProjectDescription=Disc road\n"
                                "ProjectDate=05/03/2004\n"
                                "ProjectTime=02:07 PM\n",
                                NULL, FALSE, NULL};
        HandOverBackup(handOver);
        // 7-Zip tests these volumes too.
        const char* oracle = getenv("QX_BACKUP_ORACLE");
        if (oracle != NULL && *oracle != '\0')
            qxtest::WriteFileBytes(std::string(oracle) + "\\" + name + ".7z", "");
    }

    CString m_config, m_record, m_disc, m_src;
    std::map<std::string, std::string> m_unit, m_sdk;
    std::string m_blankFree = "2295104";
    int m_configTick = 0;
    int m_nCataloging = 0, m_nAutoExclude = 0, m_nImportSessions = 0, m_nJoliet = 0, m_nCache = 0, m_nFinalize = 0;
};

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
    // Room for about 400,000 bytes above the small reserve of 1.5 MiB.
    m_blankFree = std::to_string((1572864 + 400000) / 2048);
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

    // Packet writing: the archive is on the disc already.
    Job().m_bDiscPacketWriting = TRUE;
    EXPECT_EQ(0, theBackupManager.Zip_CopyToCD(NULL, NULL, TRUE, NULL, FALSE));
}

TEST_F(DiscWriteTest, ImportedSessionsOfTheDiscAreOneSessionOnMedium521)
{
    MakeSource();
    theGlobals.m_Registry.CDWXP_ImportSessions = 1;
    struct Case
    {
        const char* medium;
        const char* session;
        DWORD fileSystem;
    };
    const Case kCases[] = {{"521", "1", 1024}, {"514", "3", 512}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.medium);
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
        const char* shot = getenv("QX_DISC_SCREENSHOT");
        if (shot != NULL && *shot != '\0')
            SaveScreenshot(hDlg, shot);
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
