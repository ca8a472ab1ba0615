// Whole restore runs through the engine on the built backups: open, list,
// worker, notifications, report; existing targets; stopping.
#include <gtest/gtest.h>

#include <set>

#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "CZipException.h"
#include "FileFunctions.h"
#include "LegacyTestSupport.h"
#include "TestSupport.h"

using namespace extractor;
using legacytest::Fixture;

namespace {

// Both lists are filled by the window procedure, which runs on the thread that created the window.
// The test reads them on that same thread, so no lock is needed.
std::vector<UINT> g_notes;
std::vector<std::string> g_targets;

// Records each notification code in order of arrival. For a caption or a target, lParam is a
// CString on the heap that the receiver owns: it is copied if wanted and then deleted here. For
// other codes lParam is not touched.
LRESULT CALLBACK SinkProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_RESTORE_NOTIFY) {
        g_notes.push_back(static_cast<UINT>(wParam));
        if (wParam == kNotifyCaption || wParam == kNotifyTarget) {
            CString* pText = reinterpret_cast<CString*>(lParam);
            if (wParam == kNotifyTarget)
                g_targets.push_back(pText->GetString());
            delete pText;
        }
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// The progress page's stand-in: a window that records the notifications.
struct Sink
{
    Sink()
    {
        // Registering the class again for a later Sink fails without harm, since the first
        // registration remains.
        WNDCLASSA wc = {};
        wc.lpfnWndProc = SinkProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "QxLegacyRunSink";
        RegisterClassA(&wc);
        // A message-only window has no place on screen and still receives posted messages, which
        // is all the run needs.
        hWnd = CreateWindowExA(0, "QxLegacyRunSink", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
        // Clearing happens only when a Sink is built. A second run on the same Sink has to clear
        // g_notes itself.
        g_notes.clear();
        g_targets.clear();
    }
    ~Sink() { DestroyWindow(hWnd); }
    // Pumps until the run posts its last word; a hang fails the test.
    bool WaitEnd()
    {
        const DWORD deadline = GetTickCount() + 60000;
        while (GetTickCount() < deadline) {
            // Posted notifications reach SinkProc only while this thread pumps, so the wait is a
            // loop of short pumps and not one long sleep.
            qxtest::PumpMessages(20);
            if (!theBackupManager.IsRunning()) {
                // The worker can post its last notification after the pump above and end before
                // the check. One more pass empties the queue; without it the final code might be
                // missing from g_notes.
                qxtest::PumpMessages(0);
                return true;
            }
        }
        ADD_FAILURE() << "the restore run did not end";
        // The worker is stopped so that it does not run on into the next test, while the false
        // result ends the calling test through its ASSERT.
        theBackupManager.Abort();
        return false;
    }
    HWND hWnd;
};

// Keeps the results of opening and of loading the favourites list apart, so a test can tell which
// step failed; 0 is success for both.
struct Opened
{
    int open;
    int list;
};

// Brings the shared manager to the point where a run can start: reset, trailer key, end of file,
// open, then the favourites list. The calling tests work on theBackupManager afterwards; only the
// two result codes are returned.
Opened OpenBackup(const std::string& fixture, const char* file = "job.qxr")
{
    legacytest::ResetBackup();
    legacytest::UseTrailerKey(legacytest::TestKeyHex().c_str());
    const std::string path = Fixture(fixture + "\\" + file);
    // Lives until the function returns, so its answers are ready for each of the calls below that
    // may ask for a password.
    legacytest::PasswordScript passwords;
    // The choice goes by folder name: run_fav_prot, run_multi_prot and run_fav_bad get the
    // password, the others get none.
    if (fixture.find("prot") != std::string::npos || fixture.find("bad") != std::string::npos)
        passwords.Type("Secret123");
    EXPECT_EQ(1, theBackupManager.Zip_EndofFileRead(path.c_str()));
    // The tests read Restore.html back from this folder after a run.
    CreateFolder(theProjectManager.GetAppDataPath(""));
    Opened o;
    o.open = theBackupManager.R_OpenFile(path.c_str());
    theBackupManager.SetMode(1);
    o.list = theBackupManager.Fav_LoadList();
    return o;
}

// A set gives the names in sorted order, so comparisons do not depend on the order in which
// Windows lists them. A folder that does not exist gives an empty set, like an empty folder.
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0)
            names.insert(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

struct RunCase
{
    const char* fixture;
    UINT last;       // 6 clean, 9 with errors
    const char* reportLine;
    std::vector<const char*> failed;  // members named in the report
};

}  // namespace

// Runs each fixture to its end and checks the result from four sides: the notifications, the
// hashes of the restored files, the folders around the target, and the saved report. A fixture
// that ends clean is then restored a second time without being opened again.
TEST(RestoreRun, EveryFileEqualsTheManifest)
{
    const RunCase cases[] = {
        {"run_fav", kNotifyFinished, "Finished restoring your files successfully", {}},
        {"run_fav_prot", kNotifyFinished, "Finished restoring your files successfully", {}},
        {"run_multi", kNotifyFinished, "Finished restoring your files successfully", {}},
        {"run_multi_prot", kNotifyFinished, "Finished restoring your files successfully", {}},
        // The continuation is found by its name wherever the table holds it.
        {"run_multi_misplaced", kNotifyFinished, "Finished restoring your files successfully", {}},
        // The piece after the last one of a file is another file's first.
        {"run_multi_twins", kNotifyFinished, "Finished restoring your files successfully", {}},
        {"run_fav_bad", kNotifyFinishedFailed, "Finished restoring your files with errors",
         {"Fav\\gone.txt", "Fav\\short.bin"}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The favourites lie two levels below root, so a name that climbs out with ".." leaves its
        // trace in home or in out, where the listings below would show it.
        const std::string root = qxtest::TestFolder() + "\\out";
        const std::string favorites = root + "\\home\\Favorites";
        qxtest::ScriptedPrompts prompts;
        const Opened o = OpenBackup(c.fixture);
        ASSERT_EQ(0, o.open);
        ASSERT_EQ(0, o.list);
        ASSERT_GT(theBackupManager.Fav_GetItemCount(), 0);
        // Set after the list is loaded and before the start, so that the run writes below the test
        // folder and not into the user's real favourites.
        theBackupManager.m_Fav.m_strFavoritesFolder = favorites.c_str();

        Sink sink;
        CWordArray types;
        // 13 selects the favourites, the part that the report heads with "Restoring Windows
        // Favorites".
        types.Add(13);
        ASSERT_EQ(0, theBackupManager.R_StartRestore(sink.hWnd, types));
        ASSERT_TRUE(sink.WaitEnd());
        // The size is asserted first because front and back need a list that is not empty.
        ASSERT_GE(g_notes.size(), 4u);
        EXPECT_EQ(kNotifyStarted, g_notes.front());
        EXPECT_EQ(c.last, g_notes.back());
        // The other ending must not occur anywhere: a run expected to end with 6 may hold no 9,
        // and the reverse.
        EXPECT_EQ(0, std::count(g_notes.begin(), g_notes.end(), c.last == 6 ? 9u : 6u));

        // The manifest gives a target path and a SHA-256 for each file, so the whole content is
        // compared without keeping a copy of it in the test.
        for (const legacytest::ManifestEntry& e : legacytest::Manifest(c.fixture)) {
            SCOPED_TRACE(e.member);
            EXPECT_EQ(e.sha256, legacytest::Sha256OfFile(favorites + "\\" + e.target));
        }
        // No part file is left beside a target.
        for (const std::string& t : g_targets)
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((t + ".qxrpart").c_str())) << t;
        // True for names that do not begin with "run_multi". Only those backups are expected to
        // bring back an empty folder, which no file in it would create.
        if (std::string(c.fixture).find("run_multi") != 0) {
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((favorites + "\\empty dir").c_str()));
        }
        // Hostile names were refused: nothing beside the favourites folder.
        EXPECT_EQ(std::set<std::string>{"home"}, Listing(root));
        EXPECT_EQ(std::set<std::string>{"Favorites"}, Listing(root + "\\home"));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("C:\\escaped"));

        const std::string report = qxtest::ReadFileBytes(theProjectManager.GetAppDataPath("Restore.html").GetString());
        EXPECT_NE(std::string::npos, report.find(c.reportLine));
        EXPECT_NE(std::string::npos, report.find("Restoring Windows Favorites"));
        for (const char* m : c.failed)
            EXPECT_NE(std::string::npos, report.find(std::string("Failed to restore the file ") + m)) << m;
        // Only the damaged backup holds names with markup characters and names that must be
        // refused, so these checks are limited to it.
        if (std::string(c.fixture) == "run_fav_bad") {
            // Names from the backup are text in the report, not markup.
            EXPECT_NE(std::string::npos, report.find("Failed to restore the file Fav\\&lt;b&gt;x.txt"));
            EXPECT_EQ(std::string::npos, report.find("<b>"));
            // If an oracle folder is set, the report is also saved there; without one the test
            // checks the same things.
            const std::string oracle = qxtest::OracleFolder();
            if (!oracle.empty())
                qxtest::WriteFileBytes(oracle + "\\Restore.html", report);
            // Each search starts one character past the last hit, so every line is counted once.
            // The exact count catches a refused name that is missing from the report as well as
            // one reported twice.
            size_t refused = 0;
            for (size_t at = report.find("Refused to restore"); at != std::string::npos;
                 at = report.find("Refused to restore", at + 1))
                ++refused;
            EXPECT_EQ(4u, refused);
        }
        theBackupManager.Abort();  // after a run: at once
        if (c.last == kNotifyFinished) {
            // Once more from the same open backup, over the restored files.
            qxtest::RemoveTree(root);
            // The Sink is reused; without this, back() could still show the end of the first run.
            g_notes.clear();
            ASSERT_EQ(0, theBackupManager.R_StartRestore(sink.hWnd, types));
            ASSERT_TRUE(sink.WaitEnd());
            ASSERT_FALSE(g_notes.empty());
            EXPECT_EQ(kNotifyFinished, g_notes.back());
            for (const legacytest::ManifestEntry& e : legacytest::Manifest(c.fixture))
                EXPECT_EQ(e.sha256, legacytest::Sha256OfFile(favorites + "\\" + e.target)) << "again " << e.member;
        }
        qxtest::RemoveTree(root);
    }
}

TEST(RestoreRun, MissingVolumeEndsWithErrors)
{
    const std::string root = qxtest::TestFolder();
    const Opened o = OpenBackup("run_multi_gone");
    ASSERT_EQ(0, o.open);
    theBackupManager.m_Fav.m_strFavoritesFolder = (root + "\\Favorites").c_str();
    std::vector<std::string> asked;
    // Plays a user who refuses the volume: it notes the name and returns FALSE. The list is read
    // only after WaitEnd, when the worker no longer adds to it.
    SetVolumePrompt([&asked](const CString& name, const CString&, CString&) {
        asked.push_back(name.GetString());
        return FALSE;
    });
    Sink sink;
    CWordArray types;
    types.Add(13);
    ASSERT_EQ(0, theBackupManager.R_StartRestore(sink.hWnd, types));
    ASSERT_TRUE(sink.WaitEnd());
    // The callback holds a reference to a local variable, so it is taken out before the test
    // returns.
    SetVolumePrompt(nullptr);
    // One entry means that the volume was asked for once and that the refusal was accepted without
    // a second request.
    EXPECT_EQ(std::vector<std::string>{"job.001"}, asked);
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(kNotifyFinishedFailed, g_notes.back());
    EXPECT_EQ(0, std::count(g_notes.begin(), g_notes.end(), 6u));
    // The file before the missing volume is restored; the split one is not.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((root + "\\Favorites\\a\\split.bin").c_str()));
    // The piece before the gap had been available, so the unfinished part file is looked for as
    // well.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((root + "\\Favorites\\a\\split.bin.qxrpart").c_str()));
    const std::string report = qxtest::ReadFileBytes(theProjectManager.GetAppDataPath("Restore.html").GetString());
    EXPECT_NE(std::string::npos, report.find("Finished restoring your files with errors"));
    EXPECT_NE(std::string::npos, report.find("job.001"));
    qxtest::RemoveTree(root);
}

// A split file whose continuation is missing, or whose pieces do not add up
// to the listed size, is a failed entry: the file already in its place is
// kept and no part is left beside it.
TEST(RestoreRun, SplitFileShortOfTheListingFails)
{
    // Both faults, a missing continuation and pieces that add up to too little, must give exactly
    // the same outcome.
    for (const char* fixture : {"run_multi_lost", "run_multi_short"}) {
        SCOPED_TRACE(fixture);
        const std::string root = qxtest::TestFolder();
        const std::string split = root + "\\Favorites\\a\\split.bin";
        ASSERT_EQ(0, OpenBackup(fixture).open);
        theBackupManager.m_Fav.m_strFavoritesFolder = (root + "\\Favorites").c_str();
        CreateFolder((root + "\\Favorites\\a").c_str());
        // A three-byte file stands in the target's place. If the run replaced it with what it had
        // gathered, or removed it before the pieces were complete, "old" would be gone.
        qxtest::WriteFileBytes(split, "old");
        Sink sink;
        CWordArray types;
        types.Add(13);
        ASSERT_EQ(0, theBackupManager.R_StartRestore(sink.hWnd, types));
        ASSERT_TRUE(sink.WaitEnd());
        ASSERT_FALSE(g_notes.empty());
        EXPECT_EQ(kNotifyFinishedFailed, g_notes.back());
        EXPECT_EQ(0, std::count(g_notes.begin(), g_notes.end(), 6u));
        const std::string kept = qxtest::ReadFileBytes(split);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not the whole content
        // of a large file.
        EXPECT_TRUE(kept == "old") << kept.size() << " bytes";
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((split + ".qxrpart").c_str()));
        // The whole file beside it is restored.
        EXPECT_EQ("\x01", qxtest::ReadFileBytes(root + "\\Favorites\\a\\one.bin"));
        const std::string report = qxtest::ReadFileBytes(theProjectManager.GetAppDataPath("Restore.html").GetString());
        EXPECT_NE(std::string::npos, report.find("Failed to restore the file Fav\\a\\split.bin"));
        EXPECT_NE(std::string::npos, report.find("Finished restoring your files with errors"));
        qxtest::RemoveTree(root);
    }
}

TEST(RestoreRun, NothingCheckedAndAbortWithoutWorker)
{
    // A path that does not exist gives 9 here, a file that is no archive gives 10 in a later test,
    // and neither leaves the running event set.
    EXPECT_EQ(9, theBackupManager.R_OpenFile("C:\\no\\such\\job.qxr"));
    EXPECT_FALSE(theBackupManager.IsRunning());
    theBackupManager.Abort();  // returns at once after a failed open
    EXPECT_FALSE(theBackupManager.m_Notifier.m_RunningEvent.IsSet());
    Sink sink;
    CWordArray none;
    // No item belongs to type 99, so the start is refused. The 13 returned below is a result code
    // and has nothing to do with the item type 13 used for the favourites.
    none.Add(99);
    EXPECT_EQ(13, theBackupManager.R_StartRestore(sink.hWnd, none));
    EXPECT_FALSE(theBackupManager.IsRunning());
}

TEST(RestoreRun, AbortStopsTheRunWithoutFinalNotification)
{
    const std::string root = qxtest::TestFolder();
    // This backup lacks a volume, which gives the test a fixed moment: the worker is sure to stop
    // and ask, and Abort can be called just then.
    ASSERT_EQ(0, OpenBackup("run_multi_gone").open);
    theBackupManager.m_Fav.m_strFavoritesFolder = (root + "\\Favorites").c_str();
    // The worker asks for a volume; while it waits the user presses Abort,
    // then the volume turns up. The prompt waits for the stop at most 10 s,
    // so a stop that never comes ends the run instead of hanging it.
    CEventEx asked(FALSE);
    // Runs while the test thread waits at the event. Setting asked wakes the test, its Abort sets
    // the stop event, and only then does this function go on. It hands over the folder and returns
    // TRUE, so the volume is there and the stop alone can end the run.
    SetVolumePrompt([&asked](const CString&, const CString&, CString& folder) {
        asked.Set();
        theBackupManager.m_Notifier.m_StopEvent.WaitUntilSet(10000);
        folder = Fixture("run_multi").c_str();
        return TRUE;
    });
    Sink sink;
    CWordArray types;
    types.Add(13);
    ASSERT_EQ(0, theBackupManager.R_StartRestore(sink.hWnd, types));
    // Abort must not come before the worker has reached the prompt, or the test would check an
    // easier case than the one intended.
    ASSERT_TRUE(asked.WaitUntilSet(30000));
    theBackupManager.Abort();
    // Checked right after Abort returns, with no pump or wait between: Abort itself has to see the
    // worker off.
    EXPECT_FALSE(theBackupManager.IsRunning());
    // A final notification could still sit in the queue. It is fetched now, as otherwise finding
    // no 6 and no 9 would prove nothing.
    qxtest::PumpMessages(0);
    // Taken out once the worker has ended, because the callback refers to the local event.
    SetVolumePrompt(nullptr);
    EXPECT_FALSE(theBackupManager.m_Notifier.m_RunningEvent.IsSet());
    EXPECT_EQ(0, std::count(g_notes.begin(), g_notes.end(), 6u));
    EXPECT_EQ(0, std::count(g_notes.begin(), g_notes.end(), 9u));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((root + "\\Favorites\\a\\split.bin").c_str()));
    // The report is saved without an end line.
    const std::string report = qxtest::ReadFileBytes(theProjectManager.GetAppDataPath("Restore.html").GetString());
    EXPECT_EQ(std::string::npos, report.find("Finished restoring"));
    qxtest::RemoveTree(root);
}

TEST(RestoreRun, ExistingTargetsByRunTypeAndPolicy)
{
    qxtest::ScriptedPrompts prompts;
    ASSERT_EQ(0, OpenBackup("run_fav").open);
    // The check takes the entry's index in the archive so that it can compare times; the target's
    // name on disk is free.
    const int index = theBackupManager.m_ZipArchive.FindFile("Fav\\docs\\hello.txt");
    ASSERT_GE(index, 0);
    CZipFileHeader header;
    ASSERT_TRUE(theBackupManager.m_ZipArchive.GetFileInfo(header, static_cast<WORD>(index)));
    // The rows give ages relative to this time, so the test does not depend on when the fixture
    // was built.
    const time_t archived = header.GetTime();
    const std::string root = qxtest::TestFolder();
    const std::string target = root + "\\hello.txt";

    struct Row
    {
        int runType;
        int policy;
        int age;  // existing file's time minus the archived one, seconds; 99 none
        BOOL want;
    };
    // For type 4, policy 0 keeps the existing file, 1 replaces it unless it is newer, and 2
    // replaces even a newer one: under policy 1, ages -10 and 0 give TRUE and 10 gives FALSE.
    // Types 13 and 30 replace even under policy 0, while 24 and 51 refuse even under policy 2. The
    // last row has no existing file, so type 24 passes.
    const Row rows[] = {
        {4, 0, -10, FALSE}, {4, 1, -10, TRUE}, {4, 1, 0, TRUE}, {4, 1, 10, FALSE}, {4, 2, 10, TRUE},
        {22, 0, 0, FALSE}, {13, 0, 0, TRUE}, {30, 0, 0, TRUE}, {24, 2, 0, FALSE}, {51, 2, 0, FALSE},
        {24, 0, 99, TRUE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.runType << "/" << r.policy << "/" << r.age);
        // Each row starts without the file, which is what age 99 needs and keeps an earlier row's
        // time from lingering.
        DeleteFileA(target.c_str());
        if (r.age != 99) {
            qxtest::WriteFileBytes(target, "old");
            // A negative age makes the existing file older than the archived one. Zip's DOS times
            // move in steps of two seconds, so 10 seconds is well clear of rounding.
            const CTime when(archived + r.age);
            ASSERT_TRUE(SetFileTimeAndAttributes(target.c_str(), &when, NULL));
        }
        theBackupManager.m_nReplacePolicy = r.policy;
        EXPECT_EQ(r.want, theBackupManager.R_CheckBeforeRestore_File(target.c_str(), r.runType,
                                                                    static_cast<WORD>(index), 0));
        if (r.age != 99) {
            EXPECT_EQ("old", qxtest::ReadFileBytes(target));  // the check itself never writes
        }
    }
    // The policy belongs to the shared manager, so it is set to 1 again for the tests that follow.
    theBackupManager.m_nReplacePolicy = 1;
    theBackupManager.m_ZipArchive.SetMode(CZipArchiveEx::modeZip);
    qxtest::RemoveTree(root);
}

// Opening: the members taken into the work folder, the zip password asked
// for after the first failed extraction (220 only before later prompts),
// the stored item list, and no running event left behind.
TEST(OpenBackupFile, MembersPasswordsAndItemList)
{
    struct Case
    {
        const char* fixture;
        std::vector<std::string> typed;
        int want;
        std::vector<std::string> members;  // in the work folder afterwards
        size_t boxes220;
        size_t stored;                     // items of treeobj.kdat
    };
    // In the third row "wrong" fails, box 220 appears once, and the second password opens the
    // backup. Cancelling at that second prompt gives 11 after the same one box. Cancelling at the
    // first gives 11 with no box, as no password has failed yet.
    const Case cases[] = {
        {"run_fav", {}, 0, {"favorites.kdat", "maindata.ini", "treeobj.kdat"}, 0, 1},
        {"run_multi", {}, 0, {"favorites.kdat", "index.kix", "indexq.kix", "maindata.ini", "treeobj.kdat"}, 0, 1},
        {"zip_trad", {"wrong", "Zip Secret"}, 0, {"maindata.ini"}, 1, 0},
        {"zip_trad", {"wrong", legacytest::PasswordScript::kCancel}, 11, {}, 1, 0},
        {"zip_trad", {legacytest::PasswordScript::kCancel}, 11, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        legacytest::ResetBackup();
        legacytest::UseTrailerKey(legacytest::TestKeyHex().c_str());
        const std::string path = Fixture(std::string(c.fixture) + "\\job.qxr");
        ASSERT_EQ(1, theBackupManager.Zip_EndofFileRead(path.c_str()));
        legacytest::PasswordScript passwords;
        for (const std::string& t : c.typed)
            passwords.Type(t);
        qxtest::ScriptedPrompts prompts;
        // Only as many answers are queued as boxes are expected, and the count is checked again
        // after the open.
        for (size_t i = 0; i < c.boxes220; ++i)
            prompts.Answer(IDOK);
        EXPECT_EQ(c.want, theBackupManager.R_OpenFile(path.c_str()));
        EXPECT_EQ(c.boxes220, prompts.Seen().size());
        for (const qxtest::SeenPrompt& p : prompts.Seen())
            EXPECT_EQ(qxtest::ResourceText(220).GetString(), p.text);
        EXPECT_FALSE(theBackupManager.m_Notifier.m_RunningEvent.IsSet());
        // Nothing else is taken out on open (Favorites comes with the page).
        std::set<std::string> want(c.members.begin(), c.members.end());
        // This member is taken out by the favourites list, which the test never loads. Erasing a
        // name that is not in the set does nothing, so the zip_trad rows need no special case.
        want.erase("favorites.kdat");
        EXPECT_EQ(want, Listing(theProjectManager.GetWorkFolder().GetString()));
        theBackupManager.ClearAll();
        // Reads the stored items again from treeobj.kdat; the rows without that member expect
        // none.
        theBackupManager.R_LoadTreeFile();
        EXPECT_EQ(static_cast<INT_PTR>(c.stored), theBackupManager.m_StoredItems.GetSize());
        theBackupManager.Abort();
    }
    theBackupManager.Zip_CloseZipFile();
}

TEST(OpenBackupFile, UnreadableTableOfContentsGives17)
{
    // The suffix makes this a neighbour of the test folder and not a part of it, so the test has
    // to remove it itself, before and after.
    const std::string disc = qxtest::TestFolder() + ".disc";
    qxtest::RemoveTree(disc);
    CreateFolder(disc.c_str());
    // Everything except the path index comes from the good disc, so the cut indexq.kix is the only
    // thing that can fail.
    for (const char* f : {"index.kix", "backup.qxd", "maindata.ini", "treeobj.kdat"})
        CopyFileA(Fixture(std::string("cd_plain\\") + f).c_str(), (disc + "\\" + f).c_str(), FALSE);
    CopyFileA(Fixture("bad\\toc\\indexq_cut.kix").c_str(), (disc + "\\indexq.kix").c_str(), FALSE);
    legacytest::ResetBackup();
    legacytest::UseTrailerKey(legacytest::TestKeyHex().c_str());
    // A disc backup is introduced by its descriptor file and not by the end of an archive, and
    // what is opened next is the folder.
    ASSERT_EQ(1, theBackupManager.ReadCDDescriptor((disc + "\\backup.qxd").c_str()));
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);  // the damaged path index
    // The index loads, the path index reports its damage with box 128, and the open turns that
    // failure into 17.
    EXPECT_EQ(17, theBackupManager.R_OpenFile(disc.c_str()));
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ(qxtest::ResourceText(128).GetString(), prompts.Seen()[0].text);
    EXPECT_FALSE(theBackupManager.m_Notifier.m_RunningEvent.IsSet());
    theBackupManager.Abort();  // at once after a failed open
    // The backup is let go before its folder is deleted, since Windows does not remove files that
    // are held open.
    legacytest::ResetBackup();
    qxtest::RemoveTree(disc);
}

TEST(OpenBackupFile, NotAnArchiveShowsTheLibraryTextAnd10)
{
    legacytest::ResetBackup();
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    EXPECT_EQ(10, theBackupManager.R_OpenFile(Fixture("bad\\toc\\index_cut.kix").c_str()));
    ASSERT_EQ(1u, prompts.Seen().size());
    // Searched for within the box and not compared with it, because the library's own words share
    // the same message.
    EXPECT_NE(std::string::npos, prompts.Seen()[0].text.find(qxtest::ResourceText(129).GetString()));
    EXPECT_FALSE(theBackupManager.m_Notifier.m_RunningEvent.IsSet());
    // The archive must not stay half open after the failure, as the next open uses the same
    // object.
    EXPECT_TRUE(theBackupManager.m_ZipArchive.IsClosed());
    theBackupManager.Abort();
    legacytest::ResetBackup();
}

// Registry keys and Windows settings: the checked keys imported (an
// unchecked one not), both exports of a group imported, the group's sound
// file put into the Windows media folder.
TEST(RestoreRun, RegistryAndWindowsSettings)
{
    qxtest::ScriptedPrompts prompts;
    ASSERT_EQ(0, OpenBackup("run_settings").open);
    ASSERT_EQ(0, theBackupManager.Registry_FillRestoreView());
    ASSERT_EQ(2u, theBackupManager.m_Registry.m_RowChecked.size());
    // The second key is unchecked so that its absence from the registry can be tested after the
    // run; its row exists, as the size was asserted just before.
    theBackupManager.m_Registry.m_RowChecked[1] = FALSE;
    ASSERT_EQ(0, theBackupManager.WinSettings_FillRestoreView());
    ASSERT_EQ(2u, theBackupManager.m_WinSettings.m_Rows.size());
    // The order of the rows matters too: the checks expect type 57 first and type 65 second.
    EXPECT_EQ(57u, theBackupManager.m_WinSettings.m_Rows[0].type);
    EXPECT_EQ(65u, theBackupManager.m_WinSettings.m_Rows[1].type);
    Sink sink;
    CWordArray types;
    // Both kinds of item go through one run, so a single final notification covers them.
    types.Add(51);
    types.Add(55);
    ASSERT_EQ(0, theBackupManager.R_StartRestore(sink.hWnd, types));
    ASSERT_TRUE(sink.WaitEnd());
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(kNotifyFinished, g_notes.back());

    // The expected value of A1 and the place of the sound file both depend on where Windows is
    // installed on this machine.
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // Tells a missing key from a missing value by its text; the check on the unchecked key needs
    // "<no key>". The last byte of the buffer stays zero, so the string ends even if the stored
    // data has no terminator.
    auto value = [](const char* key, const char* name) {
        HKEY h = NULL;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return std::string("<no key>");
        char buffer[MAX_PATH] = {};
        DWORD size = sizeof(buffer) - 1;
        const LONG r = RegQueryValueExA(h, name, NULL, NULL, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(h);
        return r == ERROR_SUCCESS ? std::string(buffer) : std::string("<no value>");
    };
    EXPECT_EQ("1", value("Software\\QxLegacyReg", "One"));
    EXPECT_EQ("<no key>", value("Software\\QxLegacyReg2", "Two"));
    // Compared without regard to case, since Windows paths may be spelled either way.
    EXPECT_STRCASEEQ((std::string(windows) + "\\one").c_str(), value("Software\\QxLegacyWS", "A1").c_str());
    EXPECT_EQ("2", value("Software\\QxLegacyWS", "A2"));
    // at() throws on an empty manifest, which ends the test with a failure and not with a read
    // past the end.
    const legacytest::ManifestEntry wav = legacytest::Manifest("run_settings").at(0);
    // The target is relative to the Windows folder here, while the favourites tests put theirs
    // below the favourites folder.
    const std::string media = std::string(windows) + "\\" + wav.target;
    EXPECT_EQ(wav.sha256, legacytest::Sha256OfFile(media));
    // The file went into the real Windows folder, outside the test's own, so no tree removal would
    // take it away.
    DeleteFileA(media.c_str());
    // The unchecked key is in the list as well, so nothing stays behind if it was imported after
    // all.
    for (const char* key : {"Software\\QxLegacyReg", "Software\\QxLegacyReg2", "Software\\QxLegacyWS"})
        RegDeleteTreeA(HKEY_CURRENT_USER, key);
}
