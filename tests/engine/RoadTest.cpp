// Whole runs through the engine as the pages drive them: a fixture tree of My
// Folders and a registry key is backed up with each kind of archive, restored
// to its place, below another folder and in part, and the archives tested.
// Files come back byte-identical with their time and attributes; the archives
// are left for Info-ZIP unzip and Python's zipfile (backup_archive_check.sh).
#include <afxwin.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BackupOracle.h"
#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CItemsTreeWnd.h"
#include "CRestoreShellTreeCtrl.h"
#include "CShellFileItem.h"
#include "CShellFolderItem.h"
#include "CTreeItemData.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "FileFunctions.h"
#include "RestoreArchiveFixture.h"
#include "TestSupport.h"

namespace {

// What maindata.ini holds for the job of these tests (its time is pinned).
const char kRoadMainData[] =
    "ProjectName=Road\n"
    "ProjectDescription=Every road\n"
    "ProjectDate=05/03/2004\n"
    "ProjectTime=02:07 PM\n";

const char kKey[] = "Software\\QxRoadTest";
const char kFullKey[] = "HKEY_CURRENT_USER\\Software\\QxRoadTest";
const int kTypeRegistry = 43;
// 2009-02-13 23:31:30: a whole even second, as the zip time keeps it.
const time_t kFileTime = 1234567890;

struct SourceFile
{
    const char* relative;
    std::string bytes;
    DWORD attributes;  // read-only and hidden as set on the source
};

const std::vector<SourceFile>& Fixture()
{
    static const std::vector<SourceFile> files = {
        {"a.txt", "alpha alpha alpha alpha", 0},
        {"empty.dat", "", 0},
        {"hidden.txt", "not shown", FILE_ATTRIBUTE_HIDDEN},
        {"readonly.txt", "do not change", FILE_ATTRIBUTE_READONLY},
        {"Sub Dir\\b.txt", "bravo", 0},
        // Bigger than the small volumes: it is split into pieces.
        {"Sub Dir\\noise.bin", qxtest::Noise(60000, 5), 0},
        {"Caf\xE9\\\xFC.txt", "umlaut", 0},
        // A name the OEM code page cannot spell: stored under a substitute
        // name, in pieces in small volumes and in split copies.
        {"caf\xE9 \x80.txt", qxtest::Noise(120000, 8), 0},
    };
    return files;
}
const char kEmptyFolder[] = "Empty Folder";

// The kinds of job of the acceptance runs.
struct JobKind
{
    const char* name;
    int compression;  // 1 zip, 0 plain copy
    int security;     // 0 none, 1 ZIP 2.0 password, 2 the program's own cipher
    const char* password;
    ULONGLONG splitSize;
};

using qxtest::FileTimeOf;
using qxtest::SetFileTimeTo;

const DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

// Another process holds the file open without sharing while this lives, as a
// mail program holds its store.
class HeldFile
{
public:
    explicit HeldFile(const CString& path)
    {
        m_hReady = CreateEventA(NULL, TRUE, FALSE, "QxRoadHeldFileReady");
        m_hRelease = CreateEventA(NULL, TRUE, FALSE, "QxRoadHeldFileRelease");
        char own[MAX_PATH] = "";
        GetModuleFileNameA(NULL, own, MAX_PATH);
        const CString program = FolderPart(own) + "\\fileholder.exe";
        std::string command = "\"" + std::string(program) + "\" \"" + std::string(path) +
                              "\" QxRoadHeldFileReady QxRoadHeldFileRelease";
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        if (CreateProcessA(program, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &m_pi))
            m_bHeld = WaitForSingleObject(m_hReady, 20000) == WAIT_OBJECT_0;
    }
    ~HeldFile()
    {
        SetEvent(m_hRelease);
        if (m_pi.hProcess != NULL) {
            WaitForSingleObject(m_pi.hProcess, 20000);
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
        }
        CloseHandle(m_hReady);
        CloseHandle(m_hRelease);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return m_bHeld; }

private:
    HANDLE m_hReady = NULL;
    HANDLE m_hRelease = NULL;
    PROCESS_INFORMATION m_pi = {};
    bool m_bHeld = false;
};

void RemoveTree(const CString& path)
{
    theGlobals.DeleteFolderContents(path, TRUE, TRUE);
    RemoveDirectoryA(path);
}

HTREEITEM FindByType(CItemsTreeWnd& tree, int type)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pRecord != NULL && static_cast<int>(pRecord->type) == type)
            return h;
    }
    return NULL;
}

}  // namespace

class RoadTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        m_saved = {settings.EnableCataloging, settings.Cata_Index, settings.AutoExclude, settings.R_Attrib,
                   settings.RestoreType};
        m_savedLocation = settings.RestoreLocation;
        settings.EnableCataloging = 1;
        settings.Cata_Index = 1;
        settings.AutoExclude = 0;
        settings.R_Attrib = 1;

        CBackupManager& engine = theBackupManager;
        engine.ClearAll();
        m_hHost = CreateWindowExA(0, "STATIC", "road test", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
        ASSERT_TRUE(m_hHost != NULL);
        ASSERT_TRUE(m_dataView.Create(WS_CHILD, CRect(0, 0, 200, 300), CWnd::FromHandle(m_hHost), 5000));
        m_dataView.Intilize();

        NewLocalJob("Road", Out(), "road.qxr");
        CProjectDataManager& job = Job();
        job.m_csDescription = "Every road";
        job.m_bWholeRegistry = FALSE;
        job.m_listRegistryKeys.RemoveAll();
        job.m_listRegistryKeys.AddTail(kFullKey);
        m_src = Folder() + "\\Src";
    }

    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        ResetEngineRun();
        engine.R_ResetRestore();
        engine.m_pDataView = NULL;
        engine.ClearAll();
        m_dataView.DestroyWindow();
        if (m_hHost != NULL)
            DestroyWindow(m_hHost);
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        CProjectDataManager& job = Job();
        job.SetPassword("");
        job.m_listRegistryKeys.RemoveAll();
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_saved[0];
        settings.Cata_Index = m_saved[1];
        settings.AutoExclude = m_saved[2];
        settings.R_Attrib = m_saved[3];
        settings.RestoreType = m_saved[4];
        settings.RestoreLocation = m_savedLocation;
        EngineTestFixture::TearDown();
    }


    void Write(const CString& relative, const std::string& bytes, DWORD attributes = 0)
    {
        SetFileAttributesA(m_src + "\\" + relative, FILE_ATTRIBUTE_NORMAL);
        const CString path = WriteBelow(m_src, relative, bytes);
        SetFileTimeTo(path, kFileTime);
        if (attributes != 0)
            SetFileAttributesA(path, attributes);
    }

    // The fixture tree and the registry key.
    void MakeSource()
    {
        for (const SourceFile& f : Fixture())
            Write(f.relative, f.bytes, f.attributes);
        SHCreateDirectoryExA(NULL, m_src + "\\" + kEmptyFolder, NULL);
        HKEY key = NULL;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key));
        RegSetValueExA(key, "Road", 0, REG_SZ, reinterpret_cast<const BYTE*>("value & more"), 13);
        RegCloseKey(key);
    }

    void UseKind(const JobKind& kind)
    {
        CProjectDataManager& job = Job();
        job.m_nCompressionType = kind.compression;
        job.m_nSecurity = kind.security;
        job.m_nAESKeyType = 2;
        job.SetPassword(kind.password);
        job.m_ullSplitSize = kind.splitSize != 0 ? kind.splitSize : 2000000000ULL;
    }

    // A whole backup as the verification and the start page do it: the
    // registry category ticked, My Folders from the selection; the result
    // of code 6.
    int Backup(EngineRunWindow& window, const std::function<void()>& afterCollection = {})
    {
        CBackupManager& engine = theBackupManager;
        Job().m_csJobOutputFilePath.Empty();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        m_dataView.DeleteAllItems();
        engine.FillDataView(m_dataView.m_hWnd);
        HTREEITEM hRegistry = FindByType(m_dataView, kTypeRegistry);
        if (hRegistry == NULL)
            return -200;
        m_dataView.CheckItem(hRegistry, CItemsTreeWnd::CT_CHECK);
        engine.m_bRunFailed = FALSE;
        if (engine.BuildSelectedItems() != 0)
            return -300;
        if (afterCollection)
            afterCollection();
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
        engine.CheckDestinationSpace(0);
        if (engine.StartBackup(window.Handle()) != 0)
            return -100;
        if (!window.WaitFor({6}))
            return -1;
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        return static_cast<int>(window.Value(6));
    }

    // The archive of the last run (for a plain copy its Main file).
    CString Archive() const
    {
        const CString written = theBackupManager.m_csWrittenArchivePath;
        if (Job().m_nCompressionType != 0)
            return written;
        return written + "\\" + Job().GetMainFileName();
    }

    // Opens the archive as the choose-backup page does and restores what is
    // ticked: the registry category and every My Folders item, or only the
    // file named. mode: the RestoreType setting. The result of code 17.
    int Restore(const JobKind& kind, int mode, const CString& location, const char* only = NULL,
                const std::function<void(const EngineRunWindow::Notice&)>& onNotice = {})
    {
        CBackupManager& engine = theBackupManager;
        engine.R_InitializeRestore();
        PromptScript prompts;
        if (kind.security == 2)
            prompts.Type(kind.password);
        Job().SetPassword("");
        int code = engine.R_OpenFile(Archive());
        if (code != 0)
            return 1000 + code;
        EXPECT_EQ(kind.security == 2 ? std::vector<std::string>{"CDlg_Password"} : std::vector<std::string>(),
                  prompts.m_seen);
        if (kind.security == 1)
            Job().SetPassword(kind.password);

        CItemsTreeWnd categories;
        categories.EnableCheckBoxs(TRUE);
        categories.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5002);
        categories.Intilize();
        code = engine.R_FillDataView(categories.m_hWnd);
        if (code != 0)
            return 2000 + code;
        CCheckListCtrl keys;
        keys.Create(CWnd::FromHandle(m_hHost), CRect(0, 0, 200, 100), WS_CHILD | LVS_REPORT, 5010);
        keys.AddColumn("Key", 150);
        if (only == NULL) {
            HTREEITEM hRegistry = FindByType(categories, kTypeRegistry);
            if (hRegistry == NULL)
                return -2;
            categories.SetItemState(hRegistry, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_CHECKED),
                                           TVIS_STATEIMAGEMASK);
            code = engine.m_DataRegistry.FillRestoreList(keys.m_hWnd);
            if (code != 0)
                return 3000 + code;
        }

        CRestoreShellTreeCtrl folders;
        folders.EnableCheckBoxs(TRUE);
        folders.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5003);
        folders.Intilize();
        engine.m_DataShellFolders.SetShellTree(folders.m_hWnd);
        if (!engine.m_DataShellFolders.FillRestoreData())
            return -3;
        Tick(folders, only);

        theGlobals.m_Registry.RestoreType = mode;
        theGlobals.m_Registry.RestoreLocation = location;
        EngineRunWindow window;
        window.m_onNotice = onNotice;
        engine.R_PreStartRestore();
        code = engine.R_StartRestore(window.Handle());
        int result = code != 0 ? 4000 + code : -1;
        if (code == 0 && window.WaitFor({17})) {
            engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
            qxtest::PumpMessages(0);
            result = static_cast<int>(window.Value(17));
        }
        engine.m_DataShellFolders.SetShellTree(NULL);
        engine.m_DataRegistry.m_hList = NULL;
        engine.m_pDataView = NULL;
        folders.DestroyWindow();
        keys.DestroyWindow();
        categories.DestroyWindow();
        engine.Zip_CloseZipFile();
        return result;
    }

    // Every folder of the restore tree with all its files, or the one file
    // named (relative to the source folder) and its folder half-ticked.
    void Tick(CRestoreShellTreeCtrl& tree, const char* only)
    {
        const CString wanted = only != NULL ? m_src + "\\" + only : CString();
        for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
            CShellFolderItem* pFolder = reinterpret_cast<CShellFolderItem*>(tree.GetItemData(h));
            UINT state = only == NULL ? 2 : 1;
            for (INT_PTR i = 0; pFolder != NULL && i < pFolder->GetSize(); ++i) {
                CShellFileItem* pFile = pFolder->GetFile(i);
                const BOOL bTick = only == NULL || pFile->m_strPath.CompareNoCase(wanted) == 0;
                pFile->m_nCheckState = bTick ? 2 : 1;
                if (bTick && only != NULL)
                    state = 3;
            }
            tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
        }
    }

    // The fixture's files below root: bytes, time and read-only/hidden.
    void ExpectFiles(const CString& root, const char* only = NULL)
    {
        for (const SourceFile& f : Fixture()) {
            SCOPED_TRACE(f.relative);
            const CString path = root + "\\" + f.relative;
            if (only != NULL && std::string(only) != f.relative) {
                EXPECT_FALSE(PathExists(path));
                continue;
            }
            const std::string bytes = qxtest::ReadFileBytes(path.GetString());
            EXPECT_TRUE(bytes == f.bytes) << bytes.size() << " bytes, not " << f.bytes.size();
            EXPECT_EQ(kFileTime, FileTimeOf(path));
            EXPECT_EQ(f.attributes, GetFileAttributesA(path) & kKeptAttributes);
        }
        if (only == NULL)
            EXPECT_TRUE(GetFileAttributesA(root + "\\" + kEmptyFolder) & FILE_ATTRIBUTE_DIRECTORY);
    }

    std::string RegistryValue() const
    {
        char value[64] = "<missing>";
        DWORD size = sizeof(value);
        RegGetValueA(HKEY_CURRENT_USER, kKey, "Road", RRF_RT_REG_SZ, NULL, value, &size);
        return value;
    }

    // Removes the source and the key, as a lost disk would.
    void LoseSource()
    {
        RemoveTree(m_src);
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    }

    static std::string RunReport()
    {
        std::string text;
        const CStringArray& report = theBackupManager.m_arrRunReport;
        for (INT_PTR i = 0; i < report.GetSize(); ++i)
            text += std::string(report[i]) + "\n";
        return text;
    }

    // The volumes of the last run in order, the archive last.
    std::vector<CString> Volumes() const
    {
        std::vector<CString> files;
        const CBackupManager& engine = theBackupManager;
        for (INT_PTR i = 0; i < engine.m_arrWrittenVolumes.GetSize(); ++i)
            files.push_back(engine.m_arrWrittenVolumes[i]);
        files.push_back(engine.m_csWrittenArchivePath);
        return files;
    }

    CString m_src;
    HWND m_hHost = NULL;
    CItemsTreeWnd m_dataView;

private:
    std::vector<int> m_saved;
    CString m_savedLocation;
};

TEST_F(RoadTest, EveryKindOfArchiveComesBackWholeToItsPlaceAndBelowAnotherFolder)
{
    const JobKind kKinds[] = {
        {"road-zip", 1, 0, "", 0},
        {"road-zip20", 1, 1, "s3cret pass", 0},
        {"road-kenc", 1, 2, "Kelp-42-forest", 0},
        {"road-copy", 0, 0, "", 0},
        {"road-volumes", 1, 0, "", 25000},
        {"road-kenc-volumes", 1, 2, "Kelp-42-forest", 25000},
    };
    for (const JobKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        RemoveTree(Out());
        CreateDirectoryA(Out(), NULL);
        MakeSource();
        UseKind(kind);
        EngineRunWindow backup;
        ASSERT_EQ(0, Backup(backup));
        EXPECT_EQ(0, backup.Count(10)) << "no file failed";
        const std::vector<CString> volumes = Volumes();
        if (kind.splitSize != 0) {
            EXPECT_GE(volumes.size(), 3u) << "the big file spans volumes";
        }
        BackupHandOver handOver{kind.name, volumes, m_src, kRoadMainData,
                                kind.security == 1 ? kind.password : NULL, kind.security == 2};
        HandOverBackup(handOver);

        LoseSource();
        ASSERT_EQ(0, Restore(kind, 0, CString()));
        ExpectFiles(m_src);
        EXPECT_EQ("value & more", RegistryValue());

        const CString elsewhere = Folder() + "\\Elsewhere";
        RemoveTree(elsewhere);
        ASSERT_EQ(0, Restore(kind, 1, elsewhere));
        // The path below the drive root, below the new folder.
        ExpectFiles(elsewhere + "\\" + m_src.Mid(3));
        RemoveTree(elsewhere);
        RemoveTree(m_src);
    }
}

TEST_F(RoadTest, ChosenItemsAloneComeBack)
{
    const JobKind kind = {"road-chosen", 1, 0, "", 25000};
    MakeSource();
    UseKind(kind);
    EngineRunWindow backup;
    ASSERT_EQ(0, Backup(backup));
    for (const char* only : {"Sub Dir\\noise.bin", "readonly.txt"}) {
        SCOPED_TRACE(only);
        LoseSource();
        ASSERT_EQ(0, Restore(kind, 0, CString(), only));
        ExpectFiles(m_src, only);
        EXPECT_EQ("<missing>", RegistryValue()) << "the registry was not ticked";
    }
}

TEST_F(RoadTest, AnotherFolderWithoutALocationRestoresNothingOverTheOriginals)
{
    const JobKind kind = {"road-no-location", 1, 0, "", 0};
    MakeSource();
    UseKind(kind);
    EngineRunWindow backup;
    ASSERT_EQ(0, Backup(backup));
    // The originals changed since: a restore onto them would show.
    for (const SourceFile& f : Fixture())
        Write(f.relative, "changed " + f.bytes, f.attributes);
    // Restored files replace what is there, and the current folder is on the
    // files' drive, where a rooted target lands.
    const int savedFileType = theGlobals.m_Registry.RestoreFileType;
    theGlobals.m_Registry.RestoreFileType = 2;
    char saved[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, saved);
    SetCurrentDirectoryA(m_src);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // The registry comes back; every file is refused, with a line.
        EXPECT_EQ(1, Restore(kind, mode, CString()));
        EXPECT_NE(std::string::npos, RunReport().find("not a full path")) << RunReport();
        for (const SourceFile& f : Fixture())
            EXPECT_EQ("changed " + f.bytes, qxtest::ReadFileBytes((m_src + "\\" + f.relative).GetString()))
                << f.relative;
    }
    SetCurrentDirectoryA(saved);
    theGlobals.m_Registry.RestoreFileType = savedFileType;
}

TEST_F(RoadTest, SessionJobsRestoreTheLatestTree)
{
    struct Case
    {
        const char* name;
        int backupType;  // 1 incremental, 2 mirror
        ULONGLONG splitSize;
    };
    const Case kCases[] = {
        {"incremental", 1, 0},
        {"incremental in volumes", 1, 25000},
        {"mirror", 2, 0},
        {"mirror in volumes", 2, 25000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RemoveTree(Out());
        CreateDirectoryA(Out(), NULL);
        RemoveTree(m_src);
        MakeSource();
        const JobKind kind = {c.name, 1, 0, "", c.splitSize};
        UseKind(kind);
        // A job of its own: its folder keeps a copy of the catalogue that an
        // incremental run compares with.
        Job().m_csJobName.Format("Road %d", static_cast<int>(&c - kCases));
        Job().m_nBackupType = c.backupType;
        Job().m_bNewArchiveEachRun = FALSE;
        EngineRunWindow first;
        ASSERT_EQ(0, Backup(first));

        // A changed file (content and time) and a new one.
        Write("a.txt", "alpha, second version", 0);
        SetFileTimeTo(m_src + "\\a.txt", kFileTime + 3600);
        Write("Sub Dir\\new.bin", qxtest::Noise(30000, 9));
        EngineRunWindow second;
        ASSERT_EQ(0, Backup(second));
        const std::vector<std::string> changed = second.NamesOf(11);
        EXPECT_NE(changed.end(), std::find(changed.begin(), changed.end(), std::string(m_src + "\\a.txt")));
        EXPECT_EQ(changed.end(), std::find(changed.begin(), changed.end(), std::string(m_src + "\\Sub Dir\\b.txt")));

        RemoveTree(m_src);
        ASSERT_EQ(0, Restore(kind, 0, CString())) << RunReport();
        EXPECT_EQ("alpha, second version", qxtest::ReadFileBytes((m_src + "\\a.txt").GetString()));
        EXPECT_EQ(kFileTime + 3600, FileTimeOf(m_src + "\\a.txt"));
        EXPECT_TRUE(qxtest::Noise(30000, 9) == qxtest::ReadFileBytes((m_src + "\\Sub Dir\\new.bin").GetString()));
        EXPECT_TRUE(Fixture()[5].bytes == qxtest::ReadFileBytes((m_src + "\\Sub Dir\\noise.bin").GetString()));
        EXPECT_EQ("bravo", qxtest::ReadFileBytes((m_src + "\\Sub Dir\\b.txt").GetString()));
    }
}

namespace {

using FolderImage = std::map<std::string, std::string>;

// Every file below folder with its bytes, by its name relative to folder.
void TakeImage(const CString& folder, const CString& relative, FolderImage& image)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(folder + "\\" + relative + "*", &data);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            TakeImage(folder, relative + name + "\\", image);
        else
            image[(relative + name).GetString()] = qxtest::ReadFileBytes((folder + "\\" + relative + name).GetString());
    } while (FindNextFileA(h, &data));
    FindClose(h);
}

FolderImage ImageOf(const CString& folder)
{
    FolderImage image;
    TakeImage(folder, CString(), image);
    return image;
}

// Makes a step of the backup run fail: it throws a file error, or gives the
// stop a user gives, at its nth call once the step "after" has been passed.
struct StepFault
{
    const char* step;
    int nth;
    const char* after;  // NULL: counted from the run's start
    bool stop;          // Abort instead of a failure

    void Install() const
    {
        StepFault fault = *this;
        auto calls = std::make_shared<int>(0);
        auto armed = std::make_shared<bool>(after == NULL);
        theBackupManager.m_fnRunStepSeam = [fault, calls, armed](const char* step, const CString& path) {
            if (fault.after != NULL && strcmp(step, fault.after) == 0)
                *armed = true;
            if (!*armed || strcmp(step, fault.step) != 0 || ++*calls != fault.nth)
                return;
            if (fault.stop)
                theBackupManager.m_Notifier.m_evStop.Set();
            else
                AfxThrowFileException(CFileException::diskFull, -1, path);
        };
    }
};

const std::string kForeign = "a file of the user's own that only looks like a volume";

}  // namespace

// Second runs of a split job that fail or are stopped at points where the
// previous archive could be harmed: every file of the first run's set stays
// byte for byte and the first backup restores whole; a finished run then
// replaces that set, and a file that merely carries a volume's name stays.
class ReplaceTest : public RoadTest
{
protected:
    struct Case
    {
        const char* name;
        int compression;
        ULONGLONG splitSize;
        StepFault fault;
        const char* errorLine;  // a part of the report's error line; NULL: none asked for
    };

    // The fixture, a file that takes several volumes, and the user's file.
    void FirstRun(const Case& c)
    {
        RemoveTree(Out());
        CreateDirectoryA(Out(), NULL);
        RemoveTree(m_src);
        MakeSource();
        Write("Sub Dir\\big.bin", qxtest::Noise(150000, 21));
        m_foreign = Out() + (c.compression == 1 ? "\\road.002" : "\\road.old");
        qxtest::WriteFileBytes(m_foreign.GetString(), kForeign);
        const JobKind kind = {c.name, c.compression, 0, "", c.splitSize};
        UseKind(kind);
        Job().m_csJobName.Format("Replace %s", c.name);
        EngineRunWindow first;
        ASSERT_EQ(0, Backup(first)) << RunReport();
        m_firstArchive = theBackupManager.m_csWrittenArchivePath;
        m_firstImage = ImageOf(Out());
        // A new version of two files for the runs that follow.
        Write("a.txt", "alpha, second version", 0);
        SetFileTimeTo(m_src + "\\a.txt", kFileTime + 3600);
        Write("Sub Dir\\big.bin", qxtest::Noise(170000, 22));
    }

    void ExpectFirstBackupWhole()
    {
        LoseSource();
        theBackupManager.m_csWrittenArchivePath = m_firstArchive;
        const JobKind kind = {"first", Job().m_nCompressionType, 0, "", 0};
        ASSERT_EQ(0, Restore(kind, 0, CString())) << RunReport();
        ExpectFiles(m_src);
        EXPECT_TRUE(qxtest::Noise(150000, 21) == qxtest::ReadFileBytes((m_src + "\\Sub Dir\\big.bin").GetString()));
    }

    // The second run fails as the case says; a third one finishes.
    void FailThenFinish(const Case& c)
    {
        ASSERT_EQ(kForeign, qxtest::ReadFileBytes(m_foreign.GetString())) << "the first run leaves it";

        c.fault.Install();
        theBackupManager.m_arrRunReport.RemoveAll();
        EngineRunWindow second;
        const int result = Backup(second);
        theBackupManager.m_fnRunStepSeam = nullptr;
        EXPECT_EQ(1, result);
        if (c.errorLine != NULL) {
            EXPECT_NE(std::string::npos, RunReport().find(c.errorLine)) << RunReport();
        }
        // Nothing of the failed run is left either.
        EXPECT_TRUE(m_firstImage == ImageOf(Out()));
        ExpectFirstBackupWhole();

        // A finished run takes the archive's place; of the first set only
        // what the new one wrote under the same name is left.
        Write("a.txt", "alpha, second version", 0);
        SetFileTimeTo(m_src + "\\a.txt", kFileTime + 3600);
        Write("Sub Dir\\big.bin", qxtest::Noise(170000, 22));
        EngineRunWindow third;
        ASSERT_EQ(0, Backup(third)) << RunReport();
        EXPECT_EQ(kForeign, qxtest::ReadFileBytes(m_foreign.GetString()));
        if (c.compression == 1) {
            FolderImage expected;
            for (const CString& volume : Volumes())
                expected[FileNamePart(volume).GetString()] = qxtest::ReadFileBytes(volume.GetString());
            expected[FileNamePart(m_foreign).GetString()] = kForeign;
            FolderImage now = ImageOf(Out());
            EXPECT_EQ(expected.size(), now.size());
            EXPECT_TRUE(expected == now) << "only the new set and the user's file";
        } else {
            EXPECT_FALSE(PathExists(Out() + "\\road.partial"));
        }
        RemoveTree(m_src);
        const JobKind kind = {"third", c.compression, 0, "", 0};
        ASSERT_EQ(0, Restore(kind, 0, CString())) << RunReport();
        EXPECT_EQ("alpha, second version", qxtest::ReadFileBytes((m_src + "\\a.txt").GetString()));
        EXPECT_TRUE(qxtest::Noise(170000, 22) == qxtest::ReadFileBytes((m_src + "\\Sub Dir\\big.bin").GetString()));
        EXPECT_EQ("bravo", qxtest::ReadFileBytes((m_src + "\\Sub Dir\\b.txt").GetString()));
    }

    CString m_foreign;
    CString m_firstArchive;
    FolderImage m_firstImage;
};

TEST_F(ReplaceTest, FailedOrStoppedRunKeepsThePreviousArchive)
{
    const Case kCases[] = {
        {"zip stopped at its second volume", 1, 25000, {"volume", 2, NULL, true}, NULL},
        {"zip volume without central directory", 1, 25000, {"close", 1, NULL, false}, "Failed to write the archive"},
        {"zip last volume without central directory", 1, 25000, {"close", 1, "catalogue", false},
         "Failed to write the archive"},
        {"zip catalogue not stored", 1, 25000, {"catalogue", 1, NULL, false}, "Failed to store the catalogue"},
        {"copy stopped at its second volume", 0, 100000, {"volume", 2, NULL, true}, NULL},
        {"copy catalogue not stored", 0, 100000, {"catalogue", 1, NULL, false}, "Failed to store the catalogue"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FirstRun(c);
        if (HasFatalFailure())
            return;
        FailThenFinish(c);
        if (HasFatalFailure())
            return;
    }
}

// A run that fits on the one disk in the drive treats it as a folder.
TEST_F(ReplaceTest, FailedRunOnOneRemovableDiskKeepsThePreviousArchive)
{
    const Case kCases[] = {
        {"removable zip", 1, 0, {"catalogue", 1, NULL, false}, "Failed to store the catalogue"},
        {"removable copy", 0, 0, {"catalogue", 1, NULL, false}, "Failed to store the catalogue"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Job().m_nMediaType = CProjectData::MEDIA_REMOVABLE;
        Job().m_csRemovableDrive = Out();
        Job().m_bRemovableErase = FALSE;
        // Nobody is asked for the first disk.
        theBackupManager.m_bUnattendedRun = TRUE;
        FirstRun(c);
        if (HasFatalFailure())
            return;
        FailThenFinish(c);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ReplaceTest, PlainCopySplitsBySplitSize)
{
    const Case c = {"road-copy-volumes", 0, 100000, {}, NULL};
    FirstRun(c);
    if (HasFatalFailure())
        return;
    // No stored file is larger than a volume; the big ones lie in pieces.
    const CString copy = m_firstArchive;
    const FolderImage stored = ImageOf(copy);
    int pieces = 0;
    for (const auto& file : stored) {
        EXPECT_LE(file.second.size(), 100000u) << file.first;
        if (file.first.find("big.bin.0") != std::string::npos || file.first.find("noise.bin.0") != std::string::npos)
            ++pieces;
    }
    EXPECT_GE(pieces, 3) << "big.bin takes at least four pieces";
    EXPECT_EQ(120u, qxtest::ReadFileBytes((copy + "\\" + Job().GetMainFileName()).GetString()).size());

    RemoveTree(m_src);
    MakeSource();
    Write("Sub Dir\\big.bin", qxtest::Noise(150000, 21));
    BackupHandOver handOver{c.name, {copy}, m_src,
                            "ProjectName=Replace road-copy-volumes\n"
                            "ProjectDescription=Every road\n"
                            "ProjectDate=05/03/2004\n"
                            "ProjectTime=02:07 PM\n"};
    HandOverBackup(handOver);
    ExpectFirstBackupWhole();
}

// The second run of a killed pair, in a process of its own: it backs up the
// source named by the parent into the parent's folder and, at the step asked
// for, leaves a mark and waits to be killed.
TEST_F(ReplaceTest, DISABLED_KilledRunChild)
{
    char out[MAX_PATH] = "", src[MAX_PATH] = "", mark[MAX_PATH] = "", step[64] = "", kind[16] = "";
    if (GetEnvironmentVariableA("QX_KILL_OUT", out, MAX_PATH) == 0)
        GTEST_SKIP() << "run by KilledRunKeepsThePreviousArchive";
    GetEnvironmentVariableA("QX_KILL_SRC", src, MAX_PATH);
    GetEnvironmentVariableA("QX_KILL_MARK", mark, MAX_PATH);
    GetEnvironmentVariableA("QX_KILL_STEP", step, sizeof(step));
    GetEnvironmentVariableA("QX_KILL_KIND", kind, sizeof(kind));
    m_src = src;
    const int compression = atoi(kind);
    Job().m_csLocalLanPath = out;
    const JobKind job = {"killed", compression, 0, "", compression == 1 ? 25000ULL : 100000ULL};
    UseKind(job);
    const std::string markPath = mark;
    const std::string wanted = step;
    auto calls = std::make_shared<int>(0);
    theBackupManager.m_fnRunStepSeam = [markPath, wanted, calls](const char* name, const CString&) {
        // "volume" is the second volume's opening: the first is written.
        const int nth = wanted == "volume" ? 2 : 1;
        if (wanted != name || ++*calls != nth)
            return;
        qxtest::WriteFileBytes(markPath, name);
        Sleep(INFINITE);
    };
    EngineRunWindow second;
    Backup(second);
    ADD_FAILURE() << "not killed";
}

TEST_F(ReplaceTest, KilledRunKeepsThePreviousArchive)
{
    struct Kill
    {
        const char* name;
        int compression;
        const char* step;
    };
    const Kill kKills[] = {
        {"zip killed after its first volume", 1, "volume"},
        {"zip killed before a central directory", 1, "close"},
        {"zip killed before its trailer", 1, "trailer"},
        {"zip killed before it replaces the archive", 1, "replace"},
        {"copy killed after its first volume", 0, "volume"},
        {"copy killed before it replaces the copy", 0, "replace"},
    };
    for (const Kill& k : kKills) {
        SCOPED_TRACE(k.name);
        const Case c = {"killed", k.compression, k.compression == 1 ? 25000ULL : 100000ULL, {}, NULL};
        FirstRun(c);
        if (HasFatalFailure())
            return;
        const CString mark = Folder() + "\\killed.mark";
        DeleteFileA(mark);
        SetEnvironmentVariableA("QX_KILL_OUT", Out());
        SetEnvironmentVariableA("QX_KILL_SRC", m_src);
        SetEnvironmentVariableA("QX_KILL_MARK", mark);
        SetEnvironmentVariableA("QX_KILL_STEP", k.step);
        SetEnvironmentVariableA("QX_KILL_KIND", k.compression == 1 ? "1" : "0");
        const bool marked = KillChildAtMark("ReplaceTest.DISABLED_KilledRunChild", mark);
        SetEnvironmentVariableA("QX_KILL_OUT", NULL);
        ASSERT_TRUE(marked) << "the second run reached " << k.step;

        // Every file of the first set as it was; what the killed run left
        // beside it carries names of its own.
        const FolderImage now = ImageOf(Out());
        for (const auto& file : m_firstImage) {
            const auto found = now.find(file.first);
            ASSERT_NE(now.end(), found) << file.first;
            EXPECT_TRUE(found->second == file.second) << file.first;
        }
        ExpectFirstBackupWhole();
    }
}

TEST_F(RoadTest, TestOfTheArchivePassesAndADamagedOneNamesItsEntries)
{
    const JobKind kind = {"road-test", 1, 0, "", 0};
    MakeSource();
    UseKind(kind);
    EngineRunWindow backup;
    ASSERT_EQ(0, Backup(backup));
    const CString archive = Archive();
    theBackupManager.Zip_CloseZipFile();

    EngineRunWindow good;
    ASSERT_EQ(0, theBackupManager.StartTest(good.Handle(), archive, TRUE, TRUE));
    ASSERT_TRUE(good.WaitForTestEnd());
    EXPECT_EQ(25, good.m_notices.back().code);
    EXPECT_TRUE(good.NamesOf(23).empty());

    // One byte of the big file's stored data changed: its entry fails, the
    // others pass.
    std::string bytes = qxtest::ReadFileBytes(archive.GetString());
    const size_t header = bytes.find("noise.bin");
    ASSERT_NE(std::string::npos, header);
    bytes[header + 200] = static_cast<char>(bytes[header + 200] ^ 0x55);
    qxtest::WriteFileBytes(archive.GetString(), bytes);
    EngineRunWindow bad;
    ASSERT_EQ(0, theBackupManager.StartTest(bad.Handle(), archive, TRUE, TRUE));
    ASSERT_TRUE(bad.WaitForTestEnd());
    ASSERT_EQ(1u, bad.NamesOf(23).size());
    EXPECT_NE(std::string::npos, bad.NamesOf(23)[0].find("noise.bin"));
    EXPECT_EQ(26, bad.m_notices.back().code);
    EXPECT_FALSE(bad.NamesOf(24).empty()) << "the sound entries still pass";
}

// A file that a mirror run cannot read keeps the copy of the earlier run; a
// file gone from its source leaves the catalogue.
TEST_F(RoadTest, MirrorKeepsTheLastCopyOfAFileItCouldNotRead)
{
    const JobKind kind = {"road-mirror-locked", 1, 0, "", 0};
    MakeSource();
    UseKind(kind);
    Job().m_csJobName = "Road mirror";
    Job().m_nBackupType = 2;
    Job().m_bNewArchiveEachRun = FALSE;
    EngineRunWindow first;
    ASSERT_EQ(0, Backup(first));

    const CString locked = m_src + "\\a.txt";
    Write("a.txt", "alpha, second version");
    SetFileTimeTo(locked, kFileTime + 3600);
    ASSERT_TRUE(DeleteFileA(m_src + "\\Sub Dir\\b.txt"));
    {
        HeldFile held(locked);
        ASSERT_TRUE(held.Held());
        EngineRunWindow second;
        EXPECT_EQ(1, Backup(second));
        EXPECT_EQ(std::vector<std::string>{locked.GetString()}, second.NamesOf(10));
        EXPECT_NE(std::string::npos, RunReport().find(locked.GetString()));
    }

    RemoveTree(m_src);
    EXPECT_EQ(0, Restore(kind, 0, CString())) << RunReport();
    EXPECT_EQ(Fixture()[0].bytes, qxtest::ReadFileBytes(locked.GetString()));
    bool bGoneListed = false;
    const CDBManager& catalogue = theBackupManager.m_DBManager;
    for (int i = 0; i < catalogue.GetNodeCount(); ++i)
        bGoneListed |= catalogue.GetNode(i)->m_csSourcePath.CompareNoCase(m_src + "\\Sub Dir\\b.txt") == 0;
    EXPECT_FALSE(bGoneListed);
}

// Files that change between the listing and the storing, a medium that is
// full in the middle of a split file, and a split file whose source goes:
// what comes back is exactly what was stored, or the run names the file.
TEST_F(RoadTest, FilesThatChangeWhileStoredRestoreTheBytesStored)
{
    const char kNoise[] = "Sub Dir\\noise.bin";
    const int N = 99;  // no such piece
    struct Case
    {
        const char* name;
        int compression;  // 1 zip, 0 plain copy
        int security;
        ULONGLONG splitSize;
        const char* changed;  // the file rewritten after the listing, or NULL
        std::string bytes;
        int fullAtPiece;      // the medium is full when this piece starts
        int goneAtPiece;      // the source is gone when this piece starts
    };
    const Case kCases[] = {
        {"enciphered file grows", 1, 2, 0, "a.txt", "alpha alpha alpha alpha, and what was added later", N, N},
        {"enciphered file shrinks", 1, 2, 0, "a.txt", "alp", N, N},
        {"enciphered plain copy grows", 0, 2, 0, "a.txt", "alpha alpha alpha alpha, and what was added later", N, N},
        {"enciphered plain copy shrinks", 0, 2, 0, "a.txt", "alp", N, N},
        {"split file grows", 1, 2, 25000, kNoise, qxtest::Noise(90000, 7), N, N},
        {"split file shrinks", 1, 2, 25000, kNoise, qxtest::Noise(35000, 7), N, N},
        {"split file shrinks below one piece", 1, 0, 25000, kNoise, qxtest::Noise(700, 7), N, N},
        {"medium full in a continuing piece", 1, 0, 25000, NULL, "", 2, N},
        {"enciphered, medium full in a continuing piece", 1, 2, 25000, NULL, "", 1, N},
        {"source gone before a continuing piece", 1, 2, 25000, NULL, "", N, 1},
    };
    CBackupManager& engine = theBackupManager;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RemoveTree(Out());
        CreateDirectoryA(Out(), NULL);
        RemoveTree(m_src);
        MakeSource();
        const JobKind kind = {c.name, c.compression, c.security, c.security == 2 ? "Kelp-42-forest" : "", c.splitSize};
        UseKind(kind);
        bool bFull = false;
        engine.m_fnBeforeStoreSeam = [&](const CString& source, int piece) {
            if (source.Find("noise.bin") < 0)
                return;
            if (piece == c.goneAtPiece)
                DeleteFileA(source);
            if (piece == c.fullAtPiece && !bFull) {
                bFull = true;
                AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, source);
            }
        };
        EngineRunWindow backup;
        const int result = Backup(backup, [&] {
            if (c.changed != NULL)
                Write(c.changed, c.bytes);
        });
        engine.m_fnBeforeStoreSeam = nullptr;
        const bool bGone = c.goneAtPiece != N;
        const CString noisePath = m_src + "\\" + kNoise;
        EXPECT_EQ(bGone ? 1 : 0, result) << RunReport();
        EXPECT_EQ(bGone ? std::vector<std::string>{noisePath.GetString()} : std::vector<std::string>{},
                  backup.NamesOf(10));
        EXPECT_EQ(c.fullAtPiece != N, bFull);

        LoseSource();
        EXPECT_EQ(bGone ? 1 : 0, Restore(kind, 0, CString())) << RunReport();
        for (const SourceFile& f : Fixture()) {
            SCOPED_TRACE(f.relative);
            const std::string bytes = qxtest::ReadFileBytes((m_src + "\\" + f.relative).GetString());
            if (bGone && std::string(f.relative) == kNoise)
                EXPECT_EQ("<missing>", bytes);
            else if (c.changed != NULL && std::string(f.relative) == c.changed)
                EXPECT_TRUE(bytes == c.bytes) << bytes.size() << " bytes, not " << c.bytes.size();
            else
                EXPECT_TRUE(bytes == f.bytes) << bytes.size() << " bytes, not " << f.bytes.size();
        }
    }
    RemoveTree(m_src);
}

// A restore over the user's files that fails, is refused or is stopped leaves
// every file it did not finish as the user had it.
TEST_F(RoadTest, FailedRestoreLeavesTheUsersFilesAsTheyWere)
{
    const std::string big = qxtest::Noise(400000, 3);
    struct Case
    {
        const char* name;
        int security;
        const char* restorePassword;
        bool damage;  // bytes of the big file's entry changed
        bool abort;   // Abort while the big file is extracted
    };
    const Case kCases[] = {
        {"damaged entry", 0, "", true, false},
        {"wrong password", 1, "not the password", false, false},
        {"abort", 0, "", false, true},
    };
    CBackupManager& engine = theBackupManager;
    const int savedFileType = theGlobals.m_Registry.RestoreFileType;
    theGlobals.m_Registry.RestoreFileType = 2;  // overwrite what is there
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RemoveTree(Out());
        CreateDirectoryA(Out(), NULL);
        RemoveTree(m_src);
        MakeSource();
        Write("big.bin", big);
        const JobKind kind = {c.name, 1, c.security, c.security == 1 ? "s3cret pass" : "", 0};
        UseKind(kind);
        EngineRunWindow backup;
        ASSERT_EQ(0, Backup(backup));
        if (c.damage) {
            std::string bytes = qxtest::ReadFileBytes(Archive().GetString());
            const size_t at = bytes.find("big.bin");
            ASSERT_NE(std::string::npos, at);
            bytes[at + 5000] = static_cast<char>(bytes[at + 5000] ^ 0x55);
            qxtest::WriteFileBytes(Archive().GetString(), bytes);
        }

        // The user's own versions, newer than the backup.
        const std::string mine = "the user's own big file";
        Write("big.bin", mine);
        Write("a.txt", "the user's a");
        const CString bigPath = m_src + "\\big.bin";
        auto onNotice = [&](const EngineRunWindow::Notice& note) {
            // The tree was read with the right password; the files meet another.
            if (note.code == 18 && *c.restorePassword != '\0')
                Job().SetPassword(c.restorePassword);
            // The user presses Abort as the big file comes up: the stop
            // request is what Abort gives first.
            if (c.abort && note.code == 15 && note.text == bigPath.GetString())
                engine.m_Notifier.m_evStop.Set();
        };
        // The note that stops the run is waited for, so the stop lands before
        // the worker is done with the file, however fast it is.
        engine.m_Notifier.SetNoteSyncEvery(c.abort ? 1 : 32);
        engine.m_Notifier.SetNoteInterval(0);
        const int result = Restore(kind, 0, CString(), c.abort ? "big.bin" : NULL, onNotice);
        engine.m_Notifier.SetNoteSyncEvery(32);
        engine.m_Notifier.SetNoteInterval(CProgressNotifier::kNoteInterval);
        EXPECT_EQ(1, result) << RunReport();
        EXPECT_EQ(mine, qxtest::ReadFileBytes(bigPath.GetString()));
        if (c.security == 1)
            EXPECT_EQ("the user's a", qxtest::ReadFileBytes((m_src + "\\a.txt").GetString()));
        // No part of an unfinished file is left beside it.
        WIN32_FIND_DATAA found;
        HANDLE hFind = FindFirstFileA(m_src + "\\*.qxpart*", &found);
        EXPECT_EQ(INVALID_HANDLE_VALUE, hFind);
        if (hFind != INVALID_HANDLE_VALUE)
            FindClose(hFind);
    }
    theGlobals.m_Registry.RestoreFileType = savedFileType;
    RemoveTree(m_src);
}

// An Abort given while an incremental run opens the previous archive ends the
// run before it writes anything, and the previous archive stays as it was.
TEST_F(RoadTest, AbortWhileThePreviousArchiveIsOpenedStopsTheRun)
{
    const JobKind kind = {"road-abort-start", 1, 2, "Kelp-42-forest", 0};
    CBackupManager& engine = theBackupManager;
    MakeSource();
    UseKind(kind);
    Job().m_csJobName = "Road abort";
    Job().m_nBackupType = 1;
    Job().m_bNewArchiveEachRun = FALSE;
    EngineRunWindow first;
    ASSERT_EQ(0, Backup(first));
    const CString archive = Archive();
    const std::string before = qxtest::ReadFileBytes(archive.GetString());

    // Opening it does not forget an Abort given before.
    engine.m_Notifier.m_evStop.Set();
    EXPECT_EQ(0, engine.Zip_LoadDBBackup());
    EXPECT_TRUE(engine.m_Notifier.m_evStop.IsSet());
    engine.m_Notifier.m_evStop.Reset();

    // The password is asked for again, and the user presses Abort meanwhile.
    struct AbortWhileAsked : PromptScript
    {
        int Prompt(const AFX_PROMPT& prompt) override
        {
            theBackupManager.m_Notifier.m_evStop.Set();
            return PromptScript::Prompt(prompt);
        }
    };
    AbortWhileAsked prompts;
    prompts.Type(kind.password);
    Write("a.txt", "alpha, second version");
    SetFileTimeTo(m_src + "\\a.txt", kFileTime + 3600);
    EngineRunWindow second;
    EXPECT_EQ(1, Backup(second, [] { Job().SetPassword(""); }));
    EXPECT_EQ(1u, prompts.m_seen.size());
    EXPECT_NE(std::string::npos, RunReport().find("Abort Backup"));
    EXPECT_TRUE(second.NamesOf(0).empty() && second.NamesOf(11).empty()) << "nothing was stored";
    EXPECT_TRUE(before == qxtest::ReadFileBytes(archive.GetString()));
    engine.m_Notifier.m_evStop.Reset();
}
