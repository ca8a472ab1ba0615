// The pre-backup verification dialog on a real window: the engine's
// collection is replaced by a script that posts what the worker would, and
// the boxes are answered through the prompt seam.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CBackupManager.h"
#include "CDlg_Verification.h"
#include "CGlobals.h"
#include "CKException.h"
#include "EngineMessages.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// The dialog posts this to itself behind the collection's own messages. Posted messages keep their
// order, so by the time it is handled the status texts and the finished message have already
// changed the controls.
const UINT kReadTexts = WM_APP + 51;
// A result of its own, distinct from IDOK and IDCANCEL, so a test can tell that the dialog was
// still open and waiting when its texts were read.
const int kClosedByTest = 99;
const ULONGLONG kMiB = 1024ULL * 1024ULL;

// Boxes are recorded and answered OK; the dialog under test is shown.
class RecordedBoxes : public CPromptHandler
{
public:
    // The handler is in force from construction to destruction and then gives way to the one it
    // replaced, so objects of this kind must be destroyed in the reverse order of their creation.
    RecordedBoxes() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~RecordedBoxes() override { AfxSetPromptHandler(m_pPrevious); }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        // The dialog comes through the same seam as the message boxes. It is passed on to be shown
        // and not recorded, so the tests can count the boxes alone.
        if (prompt.kind == AFX_PROMPT::dialog)
            return AFX_PROMPT_SHOW;
        // A null text is stored as an empty string, because a std::string cannot be built from a
        // null pointer.
        texts.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        return IDOK;
    }
    std::vector<std::string> texts;

private:
    CPromptHandler* m_pPrevious;
};

// Copies the text into movable global memory and hands back the unlocked handle, the form in which
// a status text travels in LPARAM. The block is not freed here; the handle goes out with the
// message.
HGLOBAL TextBlock(const char* text)
{
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    memcpy(::GlobalLock(h), text, strlen(text) + 1);
    ::GlobalUnlock(h);
    return h;
}

// What the collection worker would post, and what the engine answers.
struct Script
{
    // What StartCollection returns; FALSE plays a worker that could not be started.
    BOOL starts = TRUE;
    BOOL finishes = TRUE;          // posts WM_ENGINE_VERIFYDONE with 0
    int files = 3;                 // totals the collection leaves
    // The two sizes are kept apart: bytes is the total the dialog shows, estimate is what the
    // number of discs or disks is worked out from.
    ULONGLONG bytes = 3000, estimate = 2000;
    // The answer of the space check. With 0 the verification goes on; another value, such as the
    // 53 used below, makes it end with kNoSpace.
    int spaceResult = 0;
    ULONGLONG capacity = 0;
    std::vector<std::pair<int, std::string>> statusTexts;  // item type, text
    BOOL readAfterDone = TRUE;     // read the texts after the verification ended, then close
};

// Replaces the calls that would start the worker or ask the disk, while the message handling under
// test stays that of the base class. The script is copied, so one script can serve several
// dialogs.
class ScriptedVerification : public CDlg_Verification
{
public:
    explicit ScriptedVerification(const Script& script) : m_script(script)
    {
        // A tick of 10 ms lets a countdown from 3 run out in a few hundredths of a second. The
        // value is set before the window exists, so it is in place when the first timer starts.
        m_nTickMs = 10;
        m_nStatusMs = 0;
    }
    // Staying at 0 proves that the dialog gave up before it asked for a collection.
    int m_nCollections = 0;
    // The controls are gone once DoModal returns, so their texts and states are copied here while
    // the window still exists.
    CString m_strStatus, m_strDisks, m_strStart, m_strItems, m_strSize;
    BOOL m_bStartEnabled = FALSE, m_bStartDefault = FALSE, m_bDisksShown = FALSE;
    std::vector<CString> m_captions;  // of Start, each countdown tick
    std::function<void(ScriptedVerification&)> m_fnAfterInit;
    const char* m_pszShot = nullptr;  // photographed when the texts are read

protected:
    BOOL OnInitDialog() override
    {
        // The base class goes first, so the hook finds the controls set up.
        BOOL result = CDlg_Verification::OnInitDialog();
        if (m_fnAfterInit)
            m_fnAfterInit(*this);
        return result;
    }
    BOOL StartCollection() override
    {
        // Everything the worker would send is queued here at once from the dialog's own thread.
        // PostMessage does not wait, so the handlers run after this function has returned.
        m_nCollections++;
        CBackupManager& engine = theBackupManager;
        // The totals must be in the engine before WM_ENGINE_VERIFYDONE is handled, because the
        // dialog takes its figures from there.
        engine.m_nVerifyFiles = m_script.files;
        engine.m_ullVerifyBytes = m_script.bytes;
        engine.m_ullVerifyEstimate = m_script.estimate;
        SetDlgItemText(IDC_VER_FREE_SPACE, "1.00 GB");
        for (const auto& status : m_script.statusTexts)
            PostMessage(WM_ENGINE_STATUSTEXT, status.first, reinterpret_cast<LPARAM>(TextBlock(status.second.c_str())));
        if (m_script.finishes)
            PostMessage(WM_ENGINE_VERIFYDONE, 0, 0);
        if (m_script.readAfterDone)
            PostMessage(kReadTexts);
        // The messages are queued whatever is returned. A script for a failed start therefore has
        // to switch off finishes and readAfterDone as well, or they would reach a dialog that is
        // ending.
        return m_script.starts;
    }
    // The size asked about is ignored; the script alone decides the outcome, so the tests don't
    // depend on the room on the real disk.
    int CheckDestinationSpace(ULONGLONG) override { return m_script.spaceResult; }
    ULONGLONG GetVolumeCapacity() override { return m_script.capacity; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_TIMER && wParam == kCountdownTimer) {
            // The base class counts down first, so the caption stored is the one after the tick:
            // from 3 the first entry reads 2 and the second reads 1.
            BOOL handled = CDlg_Verification::OnWndMsg(message, wParam, lParam, pResult);
            CString caption;
            GetDlgItemText(IDC_VER_START, caption);
            m_captions.push_back(caption);
            return handled;
        }
        if (message == kReadTexts) {
            GetDlgItemText(IDC_VER_STATUS, m_strStatus);
            GetDlgItemText(IDC_VER_DISKS, m_strDisks);
            GetDlgItemText(IDC_VER_START, m_strStart);
            GetDlgItemText(IDC_VER_ITEM_COUNT, m_strItems);
            GetDlgItemText(IDC_VER_TOTAL_SIZE, m_strSize);
            m_bStartEnabled = GetDlgItem(IDC_VER_START)->IsWindowEnabled();
            // The low four bits of a button's style hold its kind. Reading them checks the default
            // frame the button is drawn with, not merely the default id the dialog remembers.
            m_bStartDefault = (GetDlgItem(IDC_VER_START)->GetStyle() & 0x0F) == BS_DEFPUSHBUTTON;
            // IsWindowVisible also needs the parent to be visible, so this has to be read while
            // the dialog is on the screen.
            m_bDisksShown = GetDlgItem(IDC_VER_DISKS)->IsWindowVisible();
            if (m_pszShot != nullptr)
                qxtest::SaveWindowShot(m_hWnd, m_pszShot);
            // A countdown runs to its end by itself.
            if (m_nCountdown == 0)
                EndDialog(kClosedByTest);
            *pResult = 0;
            return TRUE;
        }
        return CDlg_Verification::OnWndMsg(message, wParam, lParam, pResult);
    }

private:
    Script m_script;
};

class VerificationDialogTest : public ::testing::Test
{
protected:
    // Starts each test from a local job in an existing folder with automatic start off, so that a
    // test sets only the values it is about.
    void SetUp() override
    {
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        m_folder = qxtest::TestFolder();
        job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
        job.m_csLocalLanPath = m_folder.c_str();
        job.m_nBackupType = 0;
        job.m_dwLoadedJob = 0;
        job.m_nDiscSpaceType = 0;
        job.m_nDiscMediaCode = -1;
        CMRegistryData& settings = theGlobals.m_Registry;
        // These settings are global and outlive the test, so they are kept here and put back in
        // TearDown, which runs even when an assertion has failed.
        m_savedAuto = settings.BVeriTime;
        m_savedSeconds = settings.IVeriTime;
        m_savedIgnore = settings.IgnoreArchiveFlag;
        settings.BVeriTime = 0;
        settings.IVeriTime = 0;
        // Tests look at the first line of the report, or expect it to be empty, so lines left by
        // an earlier test must go.
        theBackupManager.m_arrRunReport.RemoveAll();
    }
    void TearDown() override
    {
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.BVeriTime = m_savedAuto;
        settings.IVeriTime = m_savedSeconds;
        settings.IgnoreArchiveFlag = m_savedIgnore;
        CBackupManager& engine = theBackupManager;
        engine.m_nVerifyFiles = 0;
        engine.m_ullVerifyBytes = engine.m_ullVerifyEstimate = 0;
        engine.m_nSelectedFiles = 0;
        engine.m_arrRunReport.RemoveAll();
        engine.m_HtmlReport.Empty();
    }
    int Run(ScriptedVerification& dlg) { return static_cast<int>(dlg.DoModal()); }

    std::string m_folder;
    int m_savedAuto = 0, m_savedSeconds = 0, m_savedIgnore = 0;
    qxtest::AllowDialogs m_allow;
    // As a member of the fixture the handler is installed before SetUp and taken away after
    // TearDown, so no box can come up unanswered in between.
    RecordedBoxes m_boxes;
};

// A drive letter that names no volume here.
std::string MissingDrive()
{
    // Bit 0 of the mask stands for A, so Z is bit 25. The search goes down from Z to G, and the
    // first clear bit gives a path such as Z:\Backups.
    DWORD drives = ::GetLogicalDrives();
    for (char c = 'Z'; c >= 'G'; --c)
        if (!(drives & (1u << (c - 'A'))))
            return std::string(1, c) + ":\\Backups";
    // All letters from G to Z are in use; the caller asserts that the path is not empty.
    return std::string();
}

}  // namespace

// The item type decides on the prefix: 25, 27 and 42 get "Verifying" before the text, while 26 and
// 6 are shown exactly as they were posted.
TEST_F(VerificationDialogTest, StatusTextsOfNamedItemTypesSayVerifying)
{
    const struct { int type; const char* text; const char* shown; } cases[] = {
        {25, "Arial.ttf", "Verifying Arial.ttf"},
        {27, "Desktop icons", "Verifying Desktop icons"},
        {42, "C:\\Docs\\a.txt", "Verifying C:\\Docs\\a.txt"},
        {26, "Favorites", "Favorites"},
        {6, "Reading the registry", "Reading the registry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Script script;
        // Without the finished message the posted text stays in the status line until it is read,
        // instead of giving way to the completion text.
        script.finishes = FALSE;
        script.statusTexts.push_back({c.type, c.text});
        ScriptedVerification dlg(script);
        EXPECT_EQ(kClosedByTest, Run(dlg));
        EXPECT_STREQ(c.shown, dlg.m_strStatus);
        // Still collecting: Start waits.
        EXPECT_FALSE(dlg.m_bStartEnabled);
    }
}

TEST_F(VerificationDialogTest, AFinishedCollectionShowsTotalsAndHandsTheDefaultToStart)
{
    Script script;
    script.files = 12;
    // The estimate keeps its default of 2000, so a size label of 5 MiB can come from the byte
    // total alone.
    script.bytes = 5 * kMiB;
    ScriptedVerification dlg(script);
    dlg.m_pszShot = "verification_dialog";
    EXPECT_EQ(kClosedByTest, Run(dlg));
    EXPECT_EQ(qxtest::ResourceText(IDS_VER_COMPLETE), dlg.m_strStatus);
    EXPECT_EQ("12 " + qxtest::ResourceText(IDS_ITEMS), dlg.m_strItems);
    EXPECT_EQ(theGlobals.FormatSize(5 * kMiB), dlg.m_strSize);
    EXPECT_TRUE(dlg.m_bStartEnabled);
    EXPECT_TRUE(dlg.m_bStartDefault);
    // Local/LAN backups count no media.
    EXPECT_FALSE(dlg.m_bDisksShown);
    EXPECT_TRUE(m_boxes.texts.empty());
    // The totals reach the run report.
    const CStringArray& report = theBackupManager.m_arrRunReport;
    // The next line reads the first entry, so a shorter report has to stop the test here.
    ASSERT_GE(report.GetSize(), 2);
    EXPECT_GE(report[0].Find("12 " + qxtest::ResourceText(IDS_ITEMS)), 0) << report[0].GetString();
}

// The "no changes" text needs four things together: backup type 1 or 2, a loaded job, the archive
// flag setting, and at least one selected file. The first two rows have them all; each of the
// other four lacks exactly one and gets the "no data" text.
TEST_F(VerificationDialogTest, NothingFoundEndsWithNoDataAndTheMessageForTheJob)
{
    // Unchanged files of a saved changes-only job are not "nothing selected".
    const struct { int backupType; DWORD loaded; int ignoreFlag; int allFiles; UINT message; } cases[] = {
        {1, 1, 1, 4, IDS_VER_NO_CHANGES}, {2, 1, 1, 1, IDS_VER_NO_CHANGES}, {1, 0, 1, 4, IDS_VER_NO_DATA},
        {0, 1, 1, 4, IDS_VER_NO_DATA},    {1, 1, 0, 4, IDS_VER_NO_DATA},    {1, 1, 1, 0, IDS_VER_NO_DATA},
    };
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.backupType << " " << c.loaded << " " << c.ignoreFlag << " " << c.allFiles);
        job.m_nBackupType = c.backupType;
        job.m_dwLoadedJob = c.loaded;
        theGlobals.m_Registry.IgnoreArchiveFlag = c.ignoreFlag;
        theBackupManager.m_nSelectedFiles = c.allFiles;
        m_boxes.texts.clear();
        Script script;
        script.files = 0;
        // The dialog ends by itself on the finished message, so no reading message is queued
        // behind it.
        script.readAfterDone = FALSE;
        ScriptedVerification dlg(script);
        EXPECT_EQ(CDlg_Verification::kNoData, Run(dlg));
        ASSERT_EQ(1u, m_boxes.texts.size());
        EXPECT_EQ(qxtest::ResourceText(c.message), m_boxes.texts[0].c_str());
    }
}

TEST_F(VerificationDialogTest, TooLittleRoomEndsWithNoSpaceEvenWhenTheBackupWouldStartByItself)
{
    // The second round has automatic start with a delay of 0, where the backup would begin at
    // once. The same result in both rounds shows that the space check comes before the automatic
    // start.
    for (int automatic = 0; automatic <= 1; ++automatic) {
        SCOPED_TRACE(automatic);
        theGlobals.m_Registry.BVeriTime = automatic;
        theGlobals.m_Registry.IVeriTime = 0;
        m_boxes.texts.clear();
        Script script;
        script.spaceResult = 53;
        script.readAfterDone = FALSE;
        ScriptedVerification dlg(script);
        EXPECT_EQ(CDlg_Verification::kNoSpace, Run(dlg));
        ASSERT_EQ(1u, m_boxes.texts.size());
        EXPECT_EQ(qxtest::ResourceText(592), m_boxes.texts[0].c_str());
    }
}

TEST_F(VerificationDialogTest, ACollectionThatCannotStartCancels)
{
    Script script;
    // Neither the finished nor the reading message is posted, so IDCANCEL can come from the failed
    // start alone.
    script.starts = FALSE;
    script.finishes = FALSE;
    script.readAfterDone = FALSE;
    ScriptedVerification dlg(script);
    EXPECT_EQ(IDCANCEL, Run(dlg));
}

TEST_F(VerificationDialogTest, AnUnreadableDestinationIsRefusedBeforeAnythingRuns)
{
    const std::string missing = MissingDrive();
    ASSERT_FALSE(missing.empty());
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    const struct { int media; } cases[] = {{CProjectData::MEDIA_LOCALLAN}, {CProjectData::MEDIA_REMOVABLE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        job.m_nMediaType = c.media;
        job.m_csLocalLanPath = missing.c_str();
        // A removable destination is a bare root: the first three characters turn Z:\Backups into
        // Z:\. The box must name that root for removable media and the full folder for a local
        // one.
        job.m_csRemovableDrive = missing.substr(0, 3).c_str();
        const CString destination = c.media == CProjectData::MEDIA_LOCALLAN ? job.m_csLocalLanPath : job.m_csRemovableDrive;
        m_boxes.texts.clear();
        Script script;
        // The default script would collect and finish normally, so a count of 0 collections shows
        // that the destination was refused first.
        ScriptedVerification dlg(script);
        EXPECT_EQ(CDlg_Verification::kNoSpace, Run(dlg));
        EXPECT_EQ(0, dlg.m_nCollections);
        ASSERT_EQ(1u, m_boxes.texts.size());
        EXPECT_EQ(std::string((LoadErrorString(3) + "\n" + destination).GetString()), m_boxes.texts[0]);
        // Nothing was started: no report, the job as it was.
        EXPECT_EQ(0, theBackupManager.m_arrRunReport.GetSize());
        EXPECT_EQ(c.media, job.m_nMediaType);
        EXPECT_EQ(missing.c_str(), job.m_csLocalLanPath);
    }
}

TEST_F(VerificationDialogTest, TheCountdownShowsEachSecondAndThenStarts)
{
    theGlobals.m_Registry.BVeriTime = 1;
    theGlobals.m_Registry.IVeriTime = 3;
    Script script;
    ScriptedVerification dlg(script);
    // The reading message finds a countdown in progress and leaves the dialog open, so IDOK comes
    // from the countdown reaching its end.
    EXPECT_EQ(IDOK, Run(dlg));
    CString three, two, one;
    AfxFormatString1(three, IDS_VER_STARTING_IN, "3");
    AfxFormatString1(two, IDS_VER_STARTING_IN, "2");
    AfxFormatString1(one, IDS_VER_STARTING_IN, "1");
    EXPECT_EQ(three, dlg.m_strStart);  // read right after the collection ended
    // The caption "3" is set when the collection ends and is not in this list. Three ticks follow:
    // the first leaves "2", the second "1", and the third ends the dialog, so its caption is not
    // compared.
    ASSERT_EQ(3u, dlg.m_captions.size());
    EXPECT_EQ(two, dlg.m_captions[0]);
    EXPECT_EQ(one, dlg.m_captions[1]);
}

TEST_F(VerificationDialogTest, AutomaticStartWithoutDelayEndsAtOnceAndWithoutItWaits)
{
    theGlobals.m_Registry.BVeriTime = 1;
    theGlobals.m_Registry.IVeriTime = 0;
    Script script;
    script.readAfterDone = FALSE;
    ScriptedVerification now(script);
    EXPECT_EQ(IDOK, Run(now));

    // A delay alone must not start anything: with automatic start off, 5 seconds are configured,
    // yet no tick is seen and the button keeps its plain caption.
    theGlobals.m_Registry.BVeriTime = 0;
    theGlobals.m_Registry.IVeriTime = 5;
    Script waiting;
    ScriptedVerification dlg(waiting);
    EXPECT_EQ(kClosedByTest, Run(dlg));
    EXPECT_TRUE(dlg.m_captions.empty());
    EXPECT_STREQ("&Start", dlg.m_strStart);
    EXPECT_TRUE(dlg.m_bStartEnabled);
}

// The given capacity holds for the first disc only. With 600 MiB first and 47000 MiB to store
// under code 0x214, 46400 MiB remain, which takes ten discs of DVD size, so 11 in all. An estimate
// of 0 still needs one disc, and one byte above the capacity needs a second. A capacity of 0 gives
// no count.
TEST(VerificationMediaCount, DiscsFollowTheFirstCapacityAndTheDiscInTheDrive)
{
    const ULONGLONG cd = 600 * kMiB, dvd = 4700 * kMiB;
    const struct { ULONGLONG first; int code; ULONGLONG estimate; int n; UINT format; } cases[] = {
        {cd, 0x202, 700 * kMiB, 2, IDS_VER_CDS},
        {cd, 0x213, 0, 1, IDS_VER_CDS},
        {cd, 0x202, cd, 1, IDS_VER_CDS},
        {cd, 0x202, cd + 1, 2, IDS_VER_CDS},
        {cd, 0x202, 200 * cd, 101, IDS_VER_CDS},
        {dvd, 0x204, dvd * 2, 2, IDS_VER_DVDS},
        {cd, 0x214, 10 * dvd, 11, IDS_VER_DVDS},
        {cd, 0x208, 700 * kMiB, 0, 0},
        {0, 0x202, 700 * kMiB, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " " << c.estimate);
        // A count of 0 has no format to go with it, so the format is compared for the other rows
        // alone.
        UINT format = 0;
        EXPECT_EQ(c.n, CDlg_Verification::CountDiscs(c.first, c.code, c.estimate, &format));
        if (c.n != 0)
            EXPECT_EQ(c.format, format);
    }
    // The count is the whole quotient plus one, so an exact fit still costs another disk:
    // 200000000 / 100000000 gives 2 + 1 = 3, while one byte less gives 1 + 1 = 2. A capacity of 0
    // gives 0 instead of a division.
    const struct { ULONGLONG capacity, estimate; int n; } disks[] = {
        {100000000, 200000000, 3}, {100000000, 199999999, 2}, {100000000, 0, 1}, {0, 5, 0},
        {1000000000ULL, 5000000000ULL, 6},  // sizes beyond 32 bits
    };
    for (const auto& d : disks)
        EXPECT_EQ(d.n, CDlg_Verification::CountDisks(d.capacity, d.estimate)) << d.capacity << " " << d.estimate;
}

TEST_F(VerificationDialogTest, TheMediaCountIsShownForDiscsAndDisks)
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    // The root of the drive the test folder is on, for example C:\. It exists, so the removable
    // cases get past the check of the destination.
    const std::string root = m_folder.substr(0, 3);
    // Space type 1 takes the configured size and type 0 the capacity of the volume. In each of the
    // first two rows the other value is 0, so a mix-up would show as "unavailable" instead of 2
    // CDs.
    const struct { int media; int spaceType; ULONGLONG configured; ULONGLONG capacity; int code; ULONGLONG estimate;
                   CString shown; } cases[] = {
        {CProjectData::MEDIA_DVDCD, 1, 600 * kMiB, 0, 0x202, 700 * kMiB, "2 CD(s)"},
        {CProjectData::MEDIA_DVDCD, 0, 0, 600 * kMiB, 0x202, 700 * kMiB, "2 CD(s)"},
        {CProjectData::MEDIA_DVDCD, 0, 0, 600 * kMiB, 0x999, 700 * kMiB, qxtest::ResourceText(IDS_BACKUP_UNAVAILABLE)},
        {CProjectData::MEDIA_DVDCD, 0, 0, 0, 0x202, 700 * kMiB, qxtest::ResourceText(IDS_BACKUP_UNAVAILABLE)},
        {CProjectData::MEDIA_REMOVABLE, 0, 0, 100000000, -1, 200000000, "3 disk(s)"},
        {CProjectData::MEDIA_REMOVABLE, 0, 0, 0, -1, 200000000, qxtest::ResourceText(IDS_BACKUP_UNAVAILABLE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.media << " " << c.shown.GetString());
        job.m_nMediaType = c.media;
        job.m_csRemovableDrive = root.c_str();
        job.m_nDiscSpaceType = c.spaceType;
        job.m_ullDiscVolumeSize = c.configured;
        job.m_nDiscMediaCode = c.code;
        Script script;
        script.capacity = c.capacity;
        script.estimate = c.estimate;
        ScriptedVerification dlg(script);
        if (&c == &cases[0])
            dlg.m_pszShot = "verification_dialog_discs";
        EXPECT_EQ(kClosedByTest, Run(dlg));
        EXPECT_TRUE(dlg.m_bDisksShown);
        EXPECT_EQ(c.shown, dlg.m_strDisks);
    }
}

TEST_F(VerificationDialogTest, CancelReturnsOnlyAfterTheCollectionHasStopped)
{
    CBackupManager& engine = theBackupManager;
    std::atomic<bool> stopped{false};
    std::thread worker;
    Script script;
    script.finishes = FALSE;
    script.readAfterDone = FALSE;
    ScriptedVerification dlg(script);
    dlg.m_fnAfterInit = [&](ScriptedVerification& d) {
        // The events are set as for a collection in progress before the thread starts and before
        // Cancel is posted. Otherwise the dialog could find nothing running and close without
        // waiting.
        engine.m_evVerifyStop.Reset();
        engine.m_evVerifyRunning.Set();
        worker = std::thread([&] {
            // Collects until told to stop, then takes a while to return.
            ::WaitForSingleObject(engine.m_evVerifyStop.m_hObject, 10000);
            ::Sleep(100);
            // The flag is set before the running event drops. The dialog waits for that event, so
            // once DoModal has returned the flag must be true.
            stopped = true;
            engine.m_evVerifyRunning.Reset();
        });
        // Cancel is posted and not sent, because OnInitDialog is still on the stack; the message
        // loop handles it once the dialog is up.
        d.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    EXPECT_EQ(IDCANCEL, Run(dlg));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(engine.m_evVerifyRunning.IsSet());
    // A std::thread must be joined before it is destroyed, or the program is terminated. The stop
    // event is cleared after that, so that it does not halt a later collection.
    worker.join();
    engine.m_evVerifyStop.Reset();
}
