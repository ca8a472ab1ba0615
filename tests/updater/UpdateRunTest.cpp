// Whole update runs in-process against the test HTTP server: lists and
// packages fetched, files checked, put in place, scheduled or refused.
#include <afx.h>
#include <gtest/gtest.h>
#include <wincrypt.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CHttpEngine.h"
#include "CUpdateManager.h"
#include "CUpdateObj.h"
#include "CUpdateSystem.h"
#include "CXMLFileObj.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "UpdateHelpers.h"
#include "UpdateTestSupport.h"

using namespace updtest;

namespace {

// Where component.dll enters its own path when it registers itself. The whole-run test reads the
// key to see that registration took place, and from which file.
const char kClassKey[] = "HKCR\\CLSID\\{6A1F3C52-9B0E-4D7A-8C21-5E3B7F9A0D14}\\InprocServer32";
// Windows keeps the moves delayed until restart here, in the value PendingFileRenameOperations.
const char kSessionManager[] = "HKLM\\System\\CurrentControlSet\\Control\\Session Manager";
const char kRunOnce[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The test CA among the machine's trusted roots, once per process.
void TrustTestCa()
{
    // Set before the attempt, so a failure is reported by the first test and not tried again by
    // the later ones. The ASSERT leaves just this function; the calling SetUp goes on.
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string der = qxtest::ReadFileBytes(Fixture("testca.cer"));
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
    ASSERT_TRUE(store != NULL);
    EXPECT_TRUE(CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                 static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                                 NULL));
    CertCloseStore(store, 0);
}

std::string Bytes(const char* fixture)
{
    return qxtest::ReadFileBytes(Fixture(fixture));
}

std::string Install(const std::string& folder, const char* name, const std::string& bytes)
{
    std::string path = folder + "\\" + name;
    qxtest::WriteFileBytes(path, bytes);
    return path;
}

// extra is raw XML placed inside the entry after the other fields, such as
// "<filetypeid>3</filetypeid>" for a component that registers itself.
std::string N(const char* file, const std::string& url, const char* extra = "")
{
    return FileEntry(Field("filename", file) + Field("updateaction", "N") + Field("downloadlocation", url) + extra);
}

// Counts log lines that contain ".zip", which leaves out the fetches of the .xml lists: two lists
// and four packages give 4.
size_t PackageRequests()
{
    std::vector<std::string> log = HttpServer::Requests();
    return std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find(".zip") != std::string::npos; });
}

// The test's folder but the update cache (in "appdata"), which a run fills.
std::map<std::string, std::string> TreeWithoutCache(const std::string& folder)
{
    auto tree = TreeFingerprint(folder);
    // rfind with position 0 is a test for the prefix, so the cache folder and what lies under it
    // are dropped. erase returns the next element, which keeps the iterator valid.
    for (auto it = tree.begin(); it != tree.end();)
        it = it->first.rfind("appdata", 0) == 0 ? tree.erase(it) : std::next(it);
    return tree;
}

// Windows paths ignore case, and the registry may hold them in another case than the test built
// them. The unsigned char parameter matters because tolower is undefined for negative values.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return s;
}

class RunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HttpServer::Available())
            GTEST_SKIP() << "no test HTTP server";
        TrustTestCa();
        // Short timeouts let the silent-server case fail within seconds. The setting is static and
        // outlives the test, so TearDown puts 30000 back.
        CHttpEngine::SetTimeouts(3000, 3000);
        FreshWorld();
    }
    // The old world goes first: the new one takes over its folder and keys.
    void FreshWorld()
    {
        // Two steps on purpose: reset(new UpdateWorld) alone would construct the new world while
        // the old one still stands. Tests that loop over cases call this to start each case from
        // the same state.
        m_world.reset();
        m_world.reset(new UpdateWorld);
        m_one = m_world->Install("qxupd1.exe");
        m_two = m_world->Install("qxupd2.exe");
    }
    void TearDown() override
    {
        m_world.reset();
        CHttpEngine::SetTimeouts(30000, 30000);
    }

    // One program whose list is served at one.xml.
    void ProgramOne(const std::vector<std::string>& files)
    {
        m_world->Descriptor("one.aupdate", "Program One", "{UPD-ONE}", "qxupd1.exe", m_world->ServeList("one.xml", files));
    }
    void ProgramTwo(const std::vector<std::string>& files)
    {
        m_world->Descriptor("two.aupdate", "Program Two", "{UPD-TWO}", "qxupd2.exe", m_world->ServeList("two.xml", files));
    }
    // Call this after the descriptors are written, since they are read here. GetResult then tells
    // how the run went. The tests below expect 0 for success, 1 when a list cannot be fetched, 2
    // when it is refused, 3 when a package is not downloaded or the run is cancelled, 4 when its
    // content is not accepted and 6 when the installation fails.
    BOOL RunUpdate()
    {
        theUpdateManager.ReadUpdateFiles();
        return theUpdateManager.Run(NULL);
    }

    std::unique_ptr<UpdateWorld> m_world;
    std::string m_one, m_two;
};

// Records what the installation asks and fails what it is told to.
class ScriptedSystem : public CUpdateSystem
{
public:
    // The flags are noted before the outcome is chosen, so refused moves appear in the record too.
    // With failMoves set the real move is not tried, and both an immediate and a delayed
    // replacement fail.
    BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) override
    {
        moves.push_back(flags);
        return failMoves ? FALSE : CUpdateSystem::MoveFileEx(from, to, flags);
    }
    // Noted and then really run, so the component is truly registered and unregistered during the
    // test.
    BOOL RunProgramAndWait(const CString& commandLine) override
    {
        commands.push_back(commandLine.GetString());
        return CUpdateSystem::RunProgramAndWait(commandLine);
    }
    bool failMoves = false;
    std::vector<DWORD> moves;
    std::vector<std::string> commands;
};

}  // namespace

TEST(UpdateStatus, AddressesAndNumbersAreHidden)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // The first and third rows agree on one rule: the text before the first digit stays and the
    // rest gives way to a fixed phrase. "Received 512 bytes" thus loses "bytes" as well. A host
    // name without digits and an empty text pass unchanged.
    const Case kCases[] = {
        {"Connecting to 10.1.2.3...", "Connecting to brannock servers..."},
        {"Connecting to update.example.com...", "Connecting to update.example.com..."},
        {"Received 512 bytes", "Received brannock servers..."},
        {"", ""},
    };
    for (const Case& c : kCases)
        EXPECT_STREQ(RewriteStatusText(c.in), c.out);
}

// The two accepted files depend on SetUp having added the test CA to the trusted roots. The
// refused ones cover a missing signature, content changed after signing, and a script.
TEST_F(RunFixture, SignaturesFromTheTestCa)
{
    CUpdateSystem& sys = CUpdateSystem::Default();
    EXPECT_TRUE(sys.VerifySignature(Fixture("signed.dll").c_str()));
    EXPECT_TRUE(sys.VerifySignature(Fixture("component.dll").c_str()));
    EXPECT_FALSE(sys.VerifySignature(Fixture("unsigned.dll").c_str()));
    EXPECT_FALSE(sys.VerifySignature(Fixture("tampered.dll").c_str()));
    EXPECT_FALSE(sys.VerifySignature(Fixture("script.vbs").c_str()));
}

// Two programs: "N" entries, "R" decided by version and by date, a "D"
// entry and a self-registering component.
TEST_F(RunFixture, WholeRunPutsEveryOutOfDateFileInPlace)
{
    const std::string signedDll = Bytes("signed.dll"), component = Bytes("component.dll");
    Install(m_one, "new.dll", "old new.dll");
    // The same DLL is installed under two names. The list asks for version 5.0.0 of ver.dll, which
    // makes it out of date, and for 2.0.9 of current.dll, which it already satisfies.
    Install(m_one, "ver.dll", Bytes("..\\upd_V2_0_9_100.dll"));
    std::string upToDate = Install(m_one, "current.dll", Bytes("..\\upd_V2_0_9_100.dll"));
    // Unusual attributes on the file that is up to date: they are compared after the run to show
    // that it was left alone altogether, not rewritten with the same content.
    const DWORD kKeep = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    SetFileAttributesA(upToDate.c_str(), kKeep);
    std::string dated = Install(m_one, "dated.txt", "old text");
    // One day short of the list's 5/3/2004, so dated.txt is replaced. fresh.txt, set to 2010, is
    // newer than the same date and must stay.
    SetModified(dated, 2004, 3, 4, 9);
    std::string gone = Install(m_one, "gone.txt", "to be deleted");
    std::string comp = Install(m_two, "comp.dll", component);
    std::string fresh = Install(m_two, "fresh.txt", "fresh");
    SetModified(fresh, 2010, 1, 1, 9);

    HttpServer::Put("p1/new.zip", MakeZip({Entry("NEW.DLL", signedDll)}));  // found without case
    // The entry is marked read-only in the package, which must not keep the DLL from being put in
    // place.
    HttpServer::Put("p1/ver.zip", MakeZip({Entry("ver.dll", signedDll, FILE_ATTRIBUTE_READONLY)}));
    HttpServer::Put("p1/current.zip", MakeZip({Entry("current.dll", signedDll)}));
    HttpServer::Put("p1/dated.zip", MakeZip({Entry("dated.txt", "new text")}));
    HttpServer::Put("p2/comp.zip", MakeZip({Entry("comp.dll", component)}));
    HttpServer::Put("p2/fresh.zip", MakeZip({Entry("fresh.txt", "never")}));
    ProgramOne({N("new.dll", HttpServer::Url("p1/new.zip")),
                FileEntry(Field("filename", "ver.dll") + Field("updateaction", "R") + Field("version", "5.0.0") +
                          Field("downloadlocation", HttpServer::Url("p1/ver.zip"))),
                FileEntry(Field("filename", "current.dll") + Field("updateaction", "R") + Field("version", "2.0.9") +
                          Field("downloadlocation", HttpServer::Url("p1/current.zip"))),
                FileEntry(Field("filename", "dated.txt") + Field("updateaction", "R") +
                          Field("modificationdt", "5/3/2004") + Field("downloadlocation", HttpServer::Url("p1/dated.zip"))),
                FileEntry(Field("filename", "gone.txt") + Field("updateaction", "D"))});
    // File type 3 makes the run register comp.dll after it is installed. The test checks this
    // further down through the class key.
    ProgramTwo({N("comp.dll", HttpServer::Url("p2/comp.zip"), "<filetypeid>3</filetypeid>"),
                FileEntry(Field("filename", "fresh.txt") + Field("updateaction", "R") +
                          Field("modificationdt", "5/3/2004") + Field("downloadlocation", HttpServer::Url("p2/fresh.zip")))});
    qxtest::RunReg("delete \"" + std::string(kClassKey).substr(0, strlen(kClassKey) - 16) + "\" /f");

    ASSERT_TRUE(RunUpdate()) << theUpdateManager.GetResult();
    EXPECT_EQ(theUpdateManager.GetResult(), 0);
    EXPECT_TRUE(theUpdateManager.HasDownloads());
    // No other process holds the files, so each one can be replaced at once and no restart is
    // called for.
    EXPECT_FALSE(g_bRestartNeeded);

    EXPECT_EQ(qxtest::ReadFileBytes(m_one + "\\new.dll"), signedDll);
    EXPECT_EQ(qxtest::ReadFileBytes(m_one + "\\ver.dll"), signedDll);
    EXPECT_EQ(qxtest::ReadFileBytes(dated), "new text");
    EXPECT_EQ(qxtest::ReadFileBytes(upToDate), Bytes("..\\upd_V2_0_9_100.dll"));
    EXPECT_EQ(GetFileAttributesA(upToDate.c_str()), kKeep);
    EXPECT_EQ(GetFileAttributesA(gone.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(qxtest::ReadFileBytes(fresh), "fresh");
    // The entry's DOS time (local) on all three times.
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A zip entry stores its time as local time without a zone, hence the conversion before
    // comparing. DOS times count in steps of two seconds; the 20 seconds here are even and so
    // survive exactly.
    ASSERT_TRUE(GetFileAttributesExA(dated.c_str(), GetFileExInfoStandard, &data));
    FILETIME local;
    SYSTEMTIME st;
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &st);
    EXPECT_EQ(std::vector<int>({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond}),
              std::vector<int>({2004, 3, 5, 13, 45, 20}));
    EXPECT_EQ(CompareFileTime(&data.ftCreationTime, &data.ftLastWriteTime), 0);
    // The component was registered from its new place.
    auto values = qxtest::RegQuery(kClassKey);
    ASSERT_EQ(values.count(""), 1u);
    EXPECT_EQ(Lower(values[""].data), Lower(comp));
    // For Python's zipfile: the packages, the installed files (times kept)
    // and which entry each one came from.
    const std::string oracle = qxtest::OracleFolder();
    // This part runs only when an oracle folder is set; otherwise the checks made in this process
    // stand alone.
    if (!oracle.empty()) {
        CreateDirectoryA(oracle.c_str(), NULL);
        std::string manifest;
        const struct
        {
            const char* package;
            // Spelled as in the archive, "NEW.DLL" and not "new.dll", because zipfile looks names
            // up with regard to case.
            const char* entry;
            std::string installed;
        } kInstalled[] = {{"p1/new.zip", "NEW.DLL", m_one + "\\new.dll"},
                          {"p1/ver.zip", "ver.dll", m_one + "\\ver.dll"},
                          {"p1/dated.zip", "dated.txt", dated},
                          {"p2/comp.zip", "comp.dll", comp}};
        int n = 0;
        for (const auto& f : kInstalled) {
            // n goes up in the second initializer, after the package name is built, so both names
            // share a number. The first row gives package0.zip and installed0, and its manifest
            // line is "package0.zip", "NEW.DLL" and "installed0" with tabs between.
            std::string package = "package" + std::to_string(n) + ".zip", copy = "installed" + std::to_string(n++);
            qxtest::WriteFileBytes(oracle + "\\" + package, HttpServer::Get(f.package));
            EXPECT_TRUE(CopyFileA(f.installed.c_str(), (oracle + "\\" + copy).c_str(), FALSE));
            manifest += package + "\t" + f.entry + "\t" + copy + "\n";
        }
        qxtest::WriteFileBytes(oracle + "\\installed.txt", manifest);
    }
    // Up-to-date files were never fetched.
    std::vector<std::string> log = HttpServer::Requests();
    EXPECT_EQ(std::count(log.begin(), log.end(), "GET /p1/current.zip"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "GET /p2/fresh.zip"), 0);
    // The four are new, ver, dated and comp. current and fresh were up to date, and gone.txt is a
    // deletion with nothing to fetch.
    EXPECT_EQ(PackageRequests(), 4u);
    qxtest::RunReg("delete \"HKCR\\CLSID\\{6A1F3C52-9B0E-4D7A-8C21-5E3B7F9A0D14}\" /f");
}

// A short list means nothing to do for its own program only.
TEST_F(RunFixture, ShortListSkipsOnlyItsProgram)
{
    Install(m_one, "new.dll", "old");
    HttpServer::Put("p1/new.zip", MakeZip({Entry("new.dll", Bytes("signed.dll"))}));
    // The descriptor's name sets its place beside one.aupdate: "zz" sorts after it and "aa"
    // before. Both orders are run, so that neither stopping at the short list nor forgetting the
    // program before it goes unnoticed.
    for (int order = 0; order < 2; order++) {
        SCOPED_TRACE(order == 0 ? "short list last" : "short list first");
        FreshWorld();
        Install(m_one, "new.dll", "old");
        HttpServer::Put("p1/new.zip", MakeZip({Entry("new.dll", Bytes("signed.dll"))}));
        ProgramOne({N("new.dll", HttpServer::Url("p1/new.zip"))});
        HttpServer::Put("short.xml", "<?xml version=\"1.0\"?><updates></updates>");  // 42 bytes
        m_world->Descriptor(order == 0 ? "zz.aupdate" : "aa.aupdate", "Short", "{UPD-SHORT}", "qxupd2.exe",
                            HttpServer::Url("short.xml"));
        ASSERT_TRUE(RunUpdate()) << theUpdateManager.GetResult();
        EXPECT_EQ(qxtest::ReadFileBytes(m_one + "\\new.dll"), Bytes("signed.dll"));
    }
}

TEST_F(RunFixture, ServerTroubleChangesNothing)
{
    struct Case
    {
        const char* name;
        const char* faultPath;
        const char* fault;
        const char* packageUrl;  // relative to the server, or absolute when it starts "http"
        // 1 means the list did not arrive, 3 that the package did not, and 4 that something
        // arrived but was no usable package, as with the HTML page. The last two rows inject no
        // fault: their addresses end without a file name, which counts as a failed download.
        int result;
    };
    const Case kCases[] = {
        {"list 404", "/one.xml", "404", "p1/new.zip", 1},
        {"list cut mid-body", "/one.xml", "cut", "p1/new.zip", 1},
        {"list server silent", "/one.xml", "silent", "p1/new.zip", 1},
        {"package cut mid-file", "/p1/new.zip", "cut", "p1/new.zip", 3},
        {"package 404", "/p1/new.zip", "404", "p1/new.zip", 3},
        {"HTML page as package", "/p1/new.zip", "html", "p1/new.zip", 4},
        {"package URL ends in /", "", "", "p1/", 3},
        {"package URL ends in ..", "", "", "p1/..", 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        Install(m_one, "new.dll", "old");
        Install(m_one, "other.dll", "other");
        HttpServer::Put("p1/new.zip", MakeZip({Entry("new.dll", Bytes("signed.dll"))}));
        // The deletion of other.dll needs no download and could be done at once. It is in the list
        // to show that no change is made to the program until its packages have been fetched and
        // accepted.
        ProgramOne({N("new.dll", HttpServer::Url(c.packageUrl)), FileEntry(Field("filename", "other.dll") + Field("updateaction", "D"))});
        if (*c.fault)
            HttpServer::Fault(c.faultPath, c.fault);
        // Taken after the files are installed and directly before the run, so a difference can
        // come only from the run itself.
        auto before = TreeFingerprint(m_one);
        EXPECT_FALSE(RunUpdate());
        EXPECT_EQ(theUpdateManager.GetResult(), c.result);
        EXPECT_EQ(TreeFingerprint(m_one), before);
    }
}

// The list and its package are ordinary ones; what differs is the address, which leads to the
// server's secure port. A certificate that is not trusted ends the run with 1, the same result as
// a list that cannot be reached.
TEST_F(RunFixture, HttpsListWithSelfSignedCertificateFailsTheRun)
{
    Install(m_one, "new.dll", "old");
    HttpServer::Put("one.xml", "<updates>" + N("new.dll", HttpServer::Url("p1/new.zip")) + "</updates>");
    HttpServer::Put("p1/new.zip", MakeZip({Entry("new.dll", Bytes("signed.dll"))}));
    m_world->Descriptor("one.aupdate", "Program One", "{UPD-ONE}", "qxupd1.exe",
                        "https://127.0.0.1:" + std::to_string(HttpServer::SecurePort()) + "/one.xml");
    auto before = TreeFingerprint(m_one);
    EXPECT_FALSE(RunUpdate());
    EXPECT_EQ(theUpdateManager.GetResult(), 1);
    EXPECT_EQ(TreeFingerprint(m_one), before);
}

// A list may not reach outside the program: nothing of it is fetched,
// written or deleted.
TEST_F(RunFixture, HostileListsAreRefusedBeforeAnyFetch)
{
    std::string outside = m_world->Folder() + "\\outside.dll";
    qxtest::WriteFileBytes(outside, "outside");
    // The first three try to write outside the program by a parent folder, an absolute path and
    // the Windows folder. The last two try to delete the file beside it, once by naming its folder
    // and once by stepping up from the program's own.
    const std::string kCases[] = {
        N("..\\x.dll", HttpServer::Url("p1/new.zip")),
        N("C:\\x.dll", HttpServer::Url("p1/new.zip")),
        N("x.dll", HttpServer::Url("p1/new.zip"), "<localpath>$$P_WIN$$</localpath>"),
        FileEntry(Field("filename", "outside.dll") + Field("localpath", m_world->Folder()) + Field("updateaction", "D")),
        FileEntry(Field("filename", "outside.dll") + Field("localpath", m_one + "\\..") + Field("updateaction", "D")),
    };
    for (const std::string& hostile : kCases) {
        SCOPED_TRACE(hostile);
        // Clears the server between cases, so that PackageRequests counts from zero each time.
        HttpServer::Reset();
        Install(m_one, "new.dll", "old");
        // The package also holds a signed x.dll, so a refusal cannot be put down to a missing or
        // unsigned file.
        HttpServer::Put("p1/new.zip", MakeZip({Entry("new.dll", Bytes("signed.dll")), Entry("x.dll", Bytes("signed.dll"))}));
        // The harmless entry comes first: one bad entry must stop the whole list, including the
        // entries before it.
        ProgramOne({N("new.dll", HttpServer::Url("p1/new.zip")), hostile});
        // Covers the whole test folder and not just m_one, because outside.dll lies above the
        // program. The cache is left out, since a run may write there.
        auto before = TreeWithoutCache(m_world->Folder());
        // This loop keeps the same world, so the program loaded by the previous case is removed
        // before RunUpdate reads the descriptor again.
        theUpdateManager.RemoveAllPrograms();
        EXPECT_FALSE(RunUpdate());
        EXPECT_EQ(theUpdateManager.GetResult(), 2);
        EXPECT_EQ(PackageRequests(), 0u);
        EXPECT_EQ(TreeWithoutCache(m_world->Folder()), before);
    }
}

TEST_F(RunFixture, UnverifiedProgramFilesAreNeverInstalled)
{
    struct Case
    {
        const char* name;
        const char* file;
        std::string bytes;
    };
    // The x.txt row shows that the content decides and not the extension: a module needs a
    // signature under any name, while the plain text files in other tests are installed without
    // one. Empty bytes mark the row that serves something other than a zip.
    const Case kCases[] = {
        {"unsigned DLL", "x.dll", Bytes("unsigned.dll")},
        {"DLL altered after signing", "x.dll", Bytes("tampered.dll")},
        {"unsigned script", "x.vbs", Bytes("script.vbs")},
        {"batch file", "x.bat", "@echo off\r\n"},
        {"module under a harmless name", "x.txt", Bytes("unsigned.dll")},
        {"not a zip", "x.dll", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        Install(m_one, "good.dll", "old good");
        Install(m_one, c.file, "old");
        HttpServer::Put("p1/good.zip", MakeZip({Entry("good.dll", Bytes("signed.dll"))}));
        HttpServer::Put("p1/bad.zip", c.bytes.empty() ? std::string("PK not really") : MakeZip({Entry(c.file, c.bytes)}));
        // The good package is listed first and must not be installed either. This holds only if
        // each file of the program is checked before the first one is put in place.
        ProgramOne({N("good.dll", HttpServer::Url("p1/good.zip")), N(c.file, HttpServer::Url("p1/bad.zip"))});
        auto before = TreeFingerprint(m_one);
        EXPECT_FALSE(RunUpdate());
        EXPECT_EQ(theUpdateManager.GetResult(), 4);
        EXPECT_EQ(TreeFingerprint(m_one), before);
    }
}

// A file extracted by an earlier run is not taken for this run's, and two
// packages with the same last name do not overwrite each other.
TEST_F(RunFixture, PackagesAndExtractedFilesAreThisRunsOwn)
{
    Install(m_one, "a.txt", "old a");
    Install(m_one, "b.txt", "old b");
    HttpServer::Put("p1/x/pkg.zip", MakeZip({Entry("a.txt", "new a")}));
    HttpServer::Put("p1/y/pkg.zip", MakeZip({Entry("b.txt", "new b")}));
    ProgramOne({N("a.txt", HttpServer::Url("p1/x/pkg.zip")), N("b.txt", HttpServer::Url("p1/y/pkg.zip"))});
    ASSERT_TRUE(RunUpdate()) << theUpdateManager.GetResult();
    EXPECT_EQ(qxtest::ReadFileBytes(m_one + "\\a.txt"), "new a");
    EXPECT_EQ(qxtest::ReadFileBytes(m_one + "\\b.txt"), "new b");

    // The next package lacks the file; the copy left in the cache must not
    // be installed.
    HttpServer::Put("p1/x/pkg.zip", MakeZip({Entry("other.txt", "other")}));
    // The cache path is asked for here because RemoveAllPrograms below takes the program out of
    // the manager.
    CUpdateObj* pProgram = theUpdateManager.GetProgram(0);
    qxtest::WriteFileBytes(pProgram->GetCachePath("a.txt").GetString(), "stale a");
    theUpdateManager.RemoveAllPrograms();
    EXPECT_FALSE(RunUpdate());
    // The run must fail for want of a.txt in the new package. Result 0 and "stale a" in the
    // program's folder would mean that the planted copy had been taken.
    EXPECT_EQ(theUpdateManager.GetResult(), 4);
    EXPECT_EQ(qxtest::ReadFileBytes(m_one + "\\a.txt"), "new a");
}

// A target another process holds open is left for the next start; a
// component then registers through RunOnce.
TEST_F(RunFixture, FilesInUseAreScheduled)
{
    std::string comp = Install(m_two, "held.dll", Bytes("component.dll"));
    std::string plain = Install(m_one, "held.txt", "old");
    HttpServer::Put("p1/held.zip", MakeZip({Entry("held.txt", "new")}));
    HttpServer::Put("p2/held.zip", MakeZip({Entry("held.dll", Bytes("component.dll"))}));
    ProgramOne({N("held.txt", HttpServer::Url("p1/held.zip"))});
    ProgramTwo({N("held.dll", HttpServer::Url("p2/held.zip"), "<filetypeid>3</filetypeid>")});

    std::vector<PROCESS_INFORMATION> holders;
    for (const std::string& target : {plain, comp}) {
        // The names follow the index: held.txt gets QxUpdHold0 and held.dll QxUpdHold1. The
        // release loop builds the same names from i, so the order of holders must not change in
        // between.
        std::string name = "QxUpdHold" + std::to_string(holders.size());
        HANDLE ready = CreateEventA(NULL, TRUE, FALSE, (name + "-ready").c_str());
        std::string cmd = "\"" + Fixture("..\\upd_holder.exe") + "\" \"" + target + "\" " + name;
        STARTUPINFOA si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessA(NULL, &cmd[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
        // The run may start only when both holders have their files open; otherwise a file could
        // still be replaced at once and nothing would be scheduled.
        ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
        CloseHandle(ready);
        holders.push_back(pi);
    }
    // Removes entries left from earlier, so that whatever is found after the run was put there by
    // it.
    qxtest::RunReg(std::string("delete \"") + kSessionManager + "\" /v PendingFileRenameOperations /f");

    // Files left for the restart do not make the run fail: it returns success and reports the need
    // through g_bRestartNeeded.
    EXPECT_TRUE(RunUpdate()) << theUpdateManager.GetResult();
    EXPECT_TRUE(g_bRestartNeeded);
    for (size_t i = 0; i < holders.size(); i++) {
        HANDLE release = OpenEventA(EVENT_MODIFY_STATE, FALSE, ("QxUpdHold" + std::to_string(i)).c_str());
        // Released after the run is over, since the files had to stay in use throughout. The wait
        // that follows makes sure that they are free before they are read.
        SetEvent(release);
        CloseHandle(release);
        WaitForSingleObject(holders[i].hProcess, 10000);
        CloseHandle(holders[i].hProcess);
        CloseHandle(holders[i].hThread);
    }
    EXPECT_EQ(qxtest::ReadFileBytes(plain), "old");  // not yet
    auto pending = qxtest::RegQuery(kSessionManager);
    ASSERT_EQ(pending.count("PendingFileRenameOperations"), 1u);
    std::string renames = Lower(pending["PendingFileRenameOperations"].data);
    EXPECT_NE(renames.find(Lower(plain)), std::string::npos) << renames;
    EXPECT_NE(renames.find(Lower(comp)), std::string::npos) << renames;
    auto runOnce = qxtest::RegQuery(kRunOnce);
    ASSERT_EQ(runOnce.count("Kelvaneheld.dll"), 1u);
    EXPECT_EQ(runOnce["Kelvaneheld.dll"].data, RegisterCommand(comp.c_str(), FALSE).GetString());
    // The line above compares with RegisterCommand, the program's own helper, and would agree with
    // a mistake in it. This one pins the literal text, down to the two spaces after /s.
    EXPECT_NE(Lower(runOnce["Kelvaneheld.dll"].data).find("\\system32\\regsvr32.exe\" /s  \""), std::string::npos);

    // The scheduled renames and the RunOnce command point at the test's files, so they are removed
    // before Windows can act on them at the next start.
    qxtest::RunReg(std::string("delete \"") + kSessionManager + "\" /v PendingFileRenameOperations /f");
    qxtest::RunReg(std::string("delete \"") + kRunOnce + "\" /v Kelvaneheld.dll /f");
    qxtest::RunReg("delete \"HKCR\\CLSID\\{6A1F3C52-9B0E-4D7A-8C21-5E3B7F9A0D14}\" /f");
}

// A file that can be neither replaced nor scheduled fails the run, and the
// old component is registered again.
TEST_F(RunFixture, ForcedInstallationFailure)
{
    std::string comp = Install(m_one, "comp.dll", Bytes("component.dll"));
    HttpServer::Put("p1/comp.zip", MakeZip({Entry("comp.dll", Bytes("component.dll"))}));
    ProgramOne({N("comp.dll", HttpServer::Url("p1/comp.zip"), "<filetypeid>3</filetypeid>")});
    ScriptedSystem sys;
    sys.failMoves = true;
    theUpdateManager.SetSystem(&sys);
    EXPECT_FALSE(RunUpdate());
    // sys is a local object, so the manager has to let go of it before the test returns. The
    // result stays readable afterwards.
    theUpdateManager.SetSystem(NULL);
    EXPECT_EQ(theUpdateManager.GetResult(), 6);
    EXPECT_STREQ(theUpdateManager.GetResultText(), "Failed to install");
    // The order shows the fallback: first a replacement at once, then, when that fails, one
    // delayed until restart. With both refused the installation gives up with 6.
    EXPECT_EQ(sys.moves, (std::vector<DWORD>{MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH,
                                             MOVEFILE_DELAY_UNTIL_REBOOT}));
    // TRUE builds the command that unregisters and FALSE the one that registers. The old file is
    // unregistered before the move and, as it stays in place, registered again after the failure.
    EXPECT_EQ(sys.commands, (std::vector<std::string>{RegisterCommand(comp.c_str(), TRUE).GetString(),
                                                      RegisterCommand(comp.c_str(), FALSE).GetString()}));
    EXPECT_FALSE(g_bRestartNeeded);
    qxtest::RunReg("delete \"HKCR\\CLSID\\{6A1F3C52-9B0E-4D7A-8C21-5E3B7F9A0D14}\" /f");
}

namespace {

// What Cancel does, from a timer that fires inside the run's wait.
void CALLBACK CancelLikeTheDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    // Timers repeat until they are killed, and a second call would cancel again, perhaps in a
    // later test.
    KillTimer(NULL, id);
    theUpdateManager.GetAbortEvent().Set();
    if (theUpdateManager.IsDownloadRunning()) {
        // Gives the download one second to end by itself; StopDownload is kept for one that is
        // still running after that.
        Sleep(1000);
        if (theUpdateManager.IsDownloadRunning())
            theUpdateManager.StopDownload();
    }
}

}  // namespace

TEST_F(RunFixture, CancelDuringASlowDownload)
{
    Install(m_one, "big.dll", "old");
    HttpServer::Put("p1/big.zip", MakeZip({Entry("big.dll", qxtest::Noise(300000, 5))}));
    HttpServer::Fault("/p1/big.zip", "slow");
    ProgramOne({N("big.dll", HttpServer::Url("p1/big.zip"))});
    auto before = TreeFingerprint(m_one);
    // The timer is set before the run because RunUpdate does not return until the run is over.
    // After 1500 ms the list should be read and the slow package on its way, so the cancel falls
    // into the download and the result is 3.
    SetTimer(NULL, 0, 1500, CancelLikeTheDialog);
    EXPECT_FALSE(RunUpdate());
    EXPECT_TRUE(theUpdateManager.GetAbortEvent().IsSet());
    EXPECT_EQ(theUpdateManager.GetResult(), 3);
    EXPECT_EQ(TreeFingerprint(m_one), before);
}
