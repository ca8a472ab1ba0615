/*
 * Checks how the backup engine's shared state is cleared and set up, and how its progress notifier
 * reports a run to a window and obeys a stop. Tests that use theBackupManager share one object, so
 * what a test sets there stays until something resets it. In the notifier tests StartRun or
 * SetRunning opens a run, Reset gives the amount of work, AddProgress counts it and returns false
 * once a stop is set, and Finish ends the run. The notes land in an EngineRunWindow, whose list
 * fills while this thread pumps messages.
 */
#include <afx.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

#include "CBackupManager.h"
#include "CBackupTreeItem.h"
#include "CObjectInfo.h"
#include "CTreeItemData.h"
#include "CZipArchive.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "TestSupport.h"

namespace {

// Starts at -1, which is neither TRUE nor FALSE, so a worker that never got as far as its progress
// call cannot pass for one that went on.
volatile LONG g_workerWentOn = -1;

class EngineLifecycle : public EngineTestFixture
{
};

TEST_F(EngineLifecycle, ClearAllEmptiesWhatAJobOrRunLeftBehind)
{
    CBackupManager& engine = theBackupManager;
    // These addresses point at no real objects. ClearAll may set the pointers to NULL but must not
    // delete them or call through them, or the test crashes.
    CItemsTreeWnd* const fakeView = reinterpret_cast<CItemsTreeWnd*>(0x10);
    CWnd* const fakeWnd = reinterpret_cast<CWnd*>(0x20);
    CWinThread* const fakeThread = reinterpret_cast<CWinThread*>(0x30);
    engine.m_pDataView = fakeView;
    engine.m_pVerifyWnd = fakeWnd;
    engine.m_pWorker = fakeThread;
    // Has bits set in the high half alone: 5 * 4294967296 = 21474836480. Clearing just the low 32
    // bits would leave it unchanged.
    engine.m_ullSelectedBytes = 5ULL << 32;
    engine.m_nSelectedFiles = 7;
    engine.m_ullVerifyBytes = 11;
    engine.m_nVerifyFiles = 3;
    engine.m_ullVerifyEstimate = 9;
    engine.m_ullVolumeCapacity = 650000000;
    engine.m_bRunFailed = TRUE;
    engine.m_arrBackupTreeItems.Add(new CBackupTreeItem("regsitry.kdat", "Registry", 43));
    engine.m_ArchiveState.m_csJobName = "Old job";
    engine.m_ArchiveState.m_byRestoreMode = CArchiveState::kZip;
    engine.m_arrTreeItemData.Add(new CTreeItemData{0, 43});
    engine.m_arrRestoreUnits.Add(new CTreeItemData{0, 42});
    engine.m_DataRegistry.m_nPageIndex = 4;
    CObjectInfo record;
    engine.AddSourcePath("C:\\a.txt", &record);
    engine.SetItemSize(4096, 7, "");
    engine.SetItemCount(2, 7, "");
    engine.SetItemSelected(TRUE, 7, "");
    engine.SetItemSize(100, 0, "Profile");

    engine.ClearAll();

    EXPECT_TRUE(engine.m_pDataView == NULL);
    EXPECT_TRUE(engine.m_pVerifyWnd == NULL);
    EXPECT_TRUE(engine.m_pWorker == NULL);
    EXPECT_EQ(0u, engine.GetTotalSize());
    EXPECT_EQ(0, engine.GetTotalFiles());
    EXPECT_EQ(0u, engine.m_ullVerifyBytes);
    EXPECT_EQ(0, engine.m_nVerifyFiles);
    EXPECT_EQ(0u, engine.m_ullVerifyEstimate);
    EXPECT_EQ(0u, engine.m_ullVolumeCapacity);
    EXPECT_FALSE(engine.m_bRunFailed);
    EXPECT_EQ(0, engine.m_arrBackupTreeItems.GetSize());
    EXPECT_TRUE(engine.m_ArchiveState.m_csJobName.IsEmpty());
    EXPECT_EQ(CArchiveState::kNothingOpen, engine.m_ArchiveState.m_byRestoreMode);
    EXPECT_EQ(0, engine.m_arrTreeItemData.GetSize());
    EXPECT_EQ(0, engine.m_arrRestoreUnits.GetSize());
    EXPECT_EQ(-1, engine.m_DataRegistry.m_nPageIndex);
    EXPECT_TRUE(engine.FindSourcePath("C:\\a.txt") == NULL);
    EXPECT_EQ(0u, engine.GetSelectedSize());
    EXPECT_EQ(0, engine.GetSelectedCount());
    EXPECT_EQ(0, engine.GetItemCount(0, "Profile"));
}

TEST_F(EngineLifecycle, InitializeSetsTheFirstDataPageAndInitializeBackupMakesANewJob)
{
    CBackupManager& engine = theBackupManager;
    // Both fields get values that Initialize has to change, so the checks cannot pass on what was
    // there before.
    engine.m_nCurrentDataPage = 0;
    engine.m_bRunFailed = TRUE;
    EXPECT_EQ(0, engine.Initialize());
    EXPECT_EQ(2022, engine.m_nCurrentDataPage);
    EXPECT_FALSE(engine.m_bRunFailed);

    CProjectDataManager& job = engine.m_ProjectDataManager;
    job.m_csJobName = "Kept";
    // TRUE keeps the current job, so even the name passed in has no effect. FALSE replaces it; the
    // test asks just that the old name is gone, not what the new one is.
    EXPECT_EQ(0, engine.InitializeBackup(TRUE, "ignored"));
    EXPECT_STREQ("Kept", job.m_csJobName);
    EXPECT_EQ(0, engine.InitializeBackup(FALSE, CString()));
    EXPECT_STRNE("Kept", job.m_csJobName);
}

TEST_F(EngineLifecycle, AnErrorLineMarksTheRunFailedUntilTheNextReportStarts)
{
    CBackupManager& engine = theBackupManager;
    // The second argument of AddLogText decides: 0 and 2 leave the flag alone, 1 sets it.
    engine.m_bRunFailed = FALSE;
    engine.AddLogText("information", 0);
    engine.AddLogText("warning", 2);
    EXPECT_FALSE(engine.m_bRunFailed);
    engine.AddLogText("Failed to export registry key HKEY_CURRENT_USER\\X", 1);
    EXPECT_TRUE(engine.m_bRunFailed);
    engine.Backup_CreateLog();
    EXPECT_FALSE(engine.m_bRunFailed);

    // An unattended run turns a box into an error line: that fails it too.
    engine.m_bUnattendedRun = TRUE;
    engine.ShowError(32);
    EXPECT_TRUE(engine.m_bRunFailed);
}

TEST(DiskChangeCallback, OnlyCodeMinusFiveStops)
{
    struct Case
    {
        int code;
        bool want;
    };
    // The neighbours -6 and -3 show that the test is for equality with -5, not for a range or for
    // negative codes in general.
    const Case kCases[] = {{-5, false}, {-6, true}, {-3, true}, {0, true}, {1400000, true}};
    CDiskChangeCallback callback;
    CZipSpanCallback& asKit = callback;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.want, asKit.Callback(c.code));
    }
}

class EngineNotifier : public EngineTestFixture
{
protected:
    void TearDown() override
    {
        // The stop event belongs to the shared engine and outlives the test. Left set, it would
        // make AddProgress refuse to go on in a later test.
        theBackupManager.m_Notifier.m_evStop.Reset();
        EngineTestFixture::TearDown();
    }
};

TEST_F(EngineNotifier, FollowsTheArchiveAsItsActionCallback)
{
    CString source = Folder() + "\\data.bin";
    qxtest::WriteFileBytes(source.GetString(), std::string(70000, 'q'));
    CProgressNotifier& notifier = theBackupManager.m_Notifier;
    notifier.StartRun();
    notifier.Reset(70000);
    CZipArchive zip;
    zip.Open(Folder() + "\\out.zip", CZipArchive::zipCreate);
    // The archive talks to m_NotifierCallback, a separate member, yet the results are read from
    // m_Notifier: the test covers the link between the two.
    zip.SetCallback(&theBackupManager.m_NotifierCallback, CZipArchive::cbAll);
    ASSERT_TRUE(zip.AddNewFile(source, "data.bin", 0));
    zip.Close();

    EXPECT_EQ(CZipArchive::cbAdd, notifier.m_nActionKind);
    EXPECT_STREQ("data.bin", notifier.m_strFileInArchive);
    // With one file in the run, the count for the action and the count for the whole run must both
    // reach its 70000 bytes.
    EXPECT_EQ(70000u, notifier.m_ullActionDone);
    EXPECT_EQ(70000u, notifier.m_ullRunDone);
}

// Notes whose newest value is all a window shows are held back within the
// interval, but the window always ends up with the newest one, and never
// sees one out of its place among the other notes.
TEST_F(EngineNotifier, HeldNotesGiveWayToTheNewestAndNeverPassAnotherNote)
{
    struct Case
    {
        const char* steps;  // "4:n" item number, "15:name" file, "send12", "reset", "finish"
        DWORD interval;
        const char* heard;
    };
    // In the first row 4:1 goes out at once, 4:2 is held, 4:3 replaces it and finish delivers it.
    // Another kind of note first pushes out the held one, so send12 lets 4:2 go ahead of 12, and
    // 15:a does the same before being held itself. Reset drops the held 15:c, and 15:d then goes
    // out at once. An interval of 0 holds nothing.
    const Case kCases[] = {
        {"4:1 4:2 4:3 finish", 600000, "4:1 4:3"},
        {"4:1 4:2 send12 4:3 finish", 600000, "4:1 4:2 12 4:3"},
        {"15:a 15:b 15:c reset 15:d 15:e finish", 600000, "15:a 15:d 15:e"},
        {"4:1 4:2 15:a 15:b 4:3 finish", 600000, "4:1 4:2 15:b 4:3"},
        {"4:1 4:2 4:3 finish", 0, "4:1 4:2 4:3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.steps);
        EngineRunWindow sink;
        CProgressNotifier n;
        n.m_pWnd = CWnd::FromHandle(sink.Handle());
        n.SetNoteInterval(c.interval);
        n.StartRun();
        std::istringstream steps(c.steps);
        std::string step;
        // The slots outlive the steps, so a notifier that kept the pointer instead of the text
        // would show "changed" in the result rather than read freed memory.
        std::string names[8];
        int named = 0;
        while (steps >> step) {
            const size_t colon = step.find(':');
            if (step == "finish") {
                n.Finish(0, 0);
            } else if (step == "reset") {
                n.Reset(100);
            } else if (step == "send12") {
                n.SendNotify(12, 0);
            } else if (step.compare(0, colon, "4") == 0) {
                // The whole part before the colon is compared, so 15:a does not match here and
                // falls through to the file branch.
                n.NoteLatest(4, std::stol(step.substr(colon + 1)));
            } else {
                // The sender's own buffer changes before the note goes out.
                std::string& name = names[named++ % 8];
                name = step.substr(colon + 1);
                n.NoteLatestFile(15, name.c_str());
                name = "changed";
            }
        }
        // The window reads the text of a code 15 note through a pointer on delivery, so the queue
        // is emptied while n still exists.
        qxtest::PumpMessages();
        std::string heard;
        for (const EngineRunWindow::Notice& note : sink.m_notices) {
            heard += heard.empty() ? "" : " ";
            heard += std::to_string(note.code);
            if (note.code == 4)
                heard += ":" + std::to_string(note.value);
            else if (note.code == 15)
                heard += ":" + note.text;
        }
        EXPECT_EQ(c.heard, heard);
        n.m_pWnd = NULL;
    }
}

TEST_F(EngineNotifier, AStopSurvivesANewVolumeAndIsForgottenWhenTheNextRunStarts)
{
    CProgressNotifier& n = theBackupManager.m_Notifier;
    n.StartRun();
    n.Reset(100);
    EXPECT_TRUE(n.AddProgress(10));
    n.m_evStop.Set();  // Abort while the next medium is asked for
    n.Reset(100);      // the next volume starts its progress again
    EXPECT_FALSE(n.AddProgress(10));

    // The next run starts with a worker that sees no stop.
    struct Worker
    {
        static UINT Run(LPVOID pParam)
        {
            CProgressNotifier* pNotifier = static_cast<CProgressNotifier*>(pParam);
            pNotifier->SetRunning();
            BOOL bGoOn = pNotifier->AddProgress(1);
            // Written before Finish, so the value is in place by the time the main thread sees the
            // run end.
            InterlockedExchange(&g_workerWentOn, bGoOn);
            pNotifier->Finish(0, bGoOn ? 0 : 1);
            return 0;
        }
    };
    // Marks the run as going before the thread exists. Otherwise the wait below could find the
    // event already reset and return before the worker had begun.
    n.SetRunning();
    CWinThread* pThread = theBackupManager.BeginWorker(Worker::Run);
    ASSERT_TRUE(pThread != NULL);
    n.m_evRunning.WaitUntilReset(5000);
    EXPECT_FALSE(n.m_evRunning.IsSet());
    EXPECT_EQ(TRUE, g_workerWentOn);
    qxtest::PumpMessages();
}

// A worker's prompt runs a modal loop, whose idle time frees the worker's
// temporary window objects: the window the run reports to is reached after it.
TEST_F(EngineNotifier, ReachesItsWindowAfterTheWorkerThreadIdled)
{
    CProgressNotifier& n = theBackupManager.m_Notifier;
    EngineRunWindow window;
    std::thread worker([&] {
        // MFC keeps its window maps per thread, so SetWindow has to run on the worker for its
        // temporary object to be the one freed by the next two lines.
        n.SetWindow(window.Handle());
        AfxLockTempMaps();
        AfxUnlockTempMaps(TRUE);  // what the idle time of a modal loop does
        n.PostNotify(6, 0);
    });
    // This thread handles no messages while it joins, so PostNotify must post; a send would wait
    // for this thread and neither would go on.
    worker.join();
    EXPECT_TRUE(window.WaitFor({6}));
    n.SetWindow(NULL);
    EXPECT_TRUE(n.m_pWnd == NULL);

    // A window this thread has an object for is reported to through it.
    CWnd own;
    // Attach enters own in this thread's permanent map, which is where SetWindow can find it
    // instead of making a temporary object.
    ASSERT_TRUE(own.Attach(window.Handle()));
    n.SetWindow(window.Handle());
    EXPECT_EQ(&own, n.m_pWnd);
    n.SetWindow(NULL);
    // Gives the handle back, since window destroys it too and the destructor of an attached CWnd
    // would do so first.
    own.Detach();
}

}  // namespace
