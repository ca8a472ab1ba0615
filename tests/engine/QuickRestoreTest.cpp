// Quick restore: items of an open backup put into one folder on a worker
// while the progress dialog follows; what the dialog is told (status texts,
// the closing result), the owner's end message, the password loop.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CObjectInfo.h"
#include "CQuickRestoreMgr.h"
#include "EngineMessages.h"
#include "FileFunctions.h"
#include "RestoreArchiveFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// What the progress dialog is sent, seen on the thread that owns it.
struct SentNotice
{
    // The wParam of the message. The checks below use 15, which carries a status text, and 17,
    // which carries the closing result.
    int code;
    // A copy made while the message is being sent, since the sender's buffer need not outlive the
    // call. It stays empty for codes other than 15.
    std::string text;
    // The raw lParam. For code 17 it is the result itself: 0 when nothing failed, 1 when an item
    // failed or the run was given up.
    LPARAM value;
};
// Global because a hook procedure is a plain callback with no context argument. Tests that run
// more than once clear it before each run they judge by it.
std::vector<SentNotice> g_sent;
HHOOK g_hHook = NULL;

// A WH_CALLWNDPROC hook sees messages that are sent, before the window procedure gets them, but
// not posted ones. What the worker sends to the dialog is recorded on the dialog's own thread, so
// g_sent needs no lock.
LRESULT CALLBACK RecordSent(int code, WPARAM wp, LPARAM lp)
{
    const CWPSTRUCT* pMsg = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && pMsg->message == WM_ENGINE_NOTIFY) {
        std::string text;
        // Only code 15 may be read as a pointer. A result of 1 under code 17 would be taken for
        // address 1 and crash the test.
        if (pMsg->wParam == 15 && pMsg->lParam != 0)
            text = reinterpret_cast<const char*>(pMsg->lParam);
        g_sent.push_back({static_cast<int>(pMsg->wParam), text, pMsg->lParam});
    }
    return CallNextHookEx(g_hHook, code, wp, lp);
}

class QuickRestore : public RestoreArchiveTest
{
protected:
    void SetUp() override
    {
        RestoreArchiveTest::SetUp();
        g_sent.clear();
        // Limited to the test's thread, which must therefore be the one that creates the progress
        // dialog and pumps its messages.
        g_hHook = SetWindowsHookExA(WH_CALLWNDPROC, RecordSent, NULL, GetCurrentThreadId());
        // A popup without WS_VISIBLE, so nothing appears on screen, yet it is a real window that
        // can be disabled, enabled and posted to.
        m_hOwner = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        m_owner.Attach(m_hOwner);
    }

    void TearDown() override
    {
        // Detach comes first: an attached CWnd would destroy the window in its own destructor,
        // while here the handle is destroyed by the next line.
        m_owner.Detach();
        DestroyWindow(m_hOwner);
        UnhookWindowsHookEx(g_hHook);
        // The engine is a global object, so a password left in it would be carried into the next
        // test.
        theBackupManager.m_ProjectDataManager.SetPassword("");
        ResetEngineRun();
        RestoreArchiveTest::TearDown();
    }

    // Writes the backup (zip, security 0 or 1 with "pass word"), opens it and
    // loads its catalogue as the restore pages find it.
    void OpenBackup(BackupBuilder& backup, int security)
    {
        m_folder = Path("backup");
        CreateDirectoryA(m_folder.c_str(), NULL);
        backup.WriteZip(m_folder, "job.qxr", security, "pass word");
        CBackupManager& engine = theBackupManager;
        engine.R_InitializeRestore();
        ASSERT_EQ(0, engine.R_OpenFile((m_folder + "\\job.qxr").c_str()));
        // Set after the archive is open and before the catalogue is loaded. With security 0 it
        // also clears any earlier password.
        engine.m_ProjectDataManager.SetPassword(security != 0 ? "pass word" : "");
        ASSERT_EQ(0, engine.R_LoadDBFile());
    }

    // The node belongs to the catalogue, so a list filled from here needs SetOwnsEntries(FALSE).
    CCatalogNode* Node(const char* name) { return theBackupManager.m_DBManager.FindNode(name); }

    // Starts the run and keeps the messages flowing until the owner is told
    // it ended; FALSE when it did not end in time.
    bool Run(CQuickRestoreMgr& mgr)
    {
        if (!mgr.Start(&m_owner))
            return false;
        // Thirty seconds bound the wait, so a worker that hangs fails the test instead of blocking
        // it.
        const DWORD until = GetTickCount() + 30000;
        while (GetTickCount() < until) {
            MSG msg;
            // The pump is what lets the run advance: a message sent from the worker to a window of
            // this thread is delivered only while this thread retrieves messages.
            while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
                // Counted and swallowed. Dispatched, WM_CLOSE would by default destroy the owner,
                // which later checks and TearDown still use.
                if (msg.message == WM_CLOSE && msg.hwnd == m_hOwner) {
                    m_closeRequests++;
                    continue;
                }
                if (msg.message == WM_QUICKRESTORE_DONE && msg.hwnd == m_hOwner) {
                    // The end message can arrive while the worker is still finishing, so the
                    // manager's fields are read only after its running event is reset.
                    mgr.m_evRunning.WaitUntilReset(10000);
                    return true;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(5);
        }
        return false;
    }

    std::vector<std::string> StatusTexts() const
    {
        std::vector<std::string> texts;
        for (const SentNotice& n : g_sent)
            if (n.code == 15)
                texts.push_back(n.text);
        return texts;
    }

    // Returns every result instead of the last one, so a comparison with one value also fails when
    // the dialog is told twice or not at all.
    std::vector<LPARAM> Results() const
    {
        std::vector<LPARAM> values;
        for (const SentNotice& n : g_sent)
            if (n.code == 17)
                values.push_back(n.value);
        return values;
    }

    // Only the path is built here; the runs are expected to create the folder.
    std::string Target() const { return std::string(Folder()) + "\\Chosen"; }

    std::string m_folder;
    HWND m_hOwner = NULL;
    int m_closeRequests = 0;  // WM_CLOSE posted to the owner, the top window here
    CWnd m_owner;
};

}  // namespace

TEST_F(QuickRestore, NodesThenRecordsLandInTheFolderWithTheirTimes)
{
    const std::string big = qxtest::Noise(70000, 3);
    BackupBuilder backup;
    // This time is kept in the catalogue node and must reappear on the restored a.txt.
    backup.AddFile("docs\\a.txt", "alpha", "job.qxr")->m_dwLastWriteTime = 1234567890;
    backup.AddFile("docs\\deep\\big.bin", big, "job.qxr");
    backup.AddFile("mail\\c.txt", "charlie", "job.qxr");
    OpenBackup(backup, 0);
    PromptScript prompts;

    CQuickRestoreMgr mgr;
    mgr.ClearItems();
    mgr.m_strTargetFolder = Target().c_str();
    // A record added before the nodes still comes after them.
    CObjectInfo* pRecord = new CObjectInfo;
    // The record brings its own time and attributes, so finding them on c.txt shows that they came
    // from the record and not from the catalogue.
    pRecord->m_strArchivePath = "mail\\c.txt";
    pRecord->m_tLastWrite = 1300000000;
    pRecord->m_dwAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    mgr.m_arrFiles.Add(pRecord);
    mgr.SetOwnsEntries(FALSE);
    // Added in the reverse of the order in which the backup holds them, so the status texts prove
    // that the list's order is followed.
    mgr.m_arrEntries.Add(Node("docs\\deep\\big.bin"));
    mgr.m_arrEntries.Add(Node("docs\\a.txt"));
    ASSERT_TRUE(Run(mgr));

    EXPECT_EQ((std::vector<std::string>{"Restoring big.bin...", "Restoring a.txt...", "Restoring c.txt..."}),
              StatusTexts());
    EXPECT_EQ(std::vector<LPARAM>{0}, Results());
    // Compared inside EXPECT_TRUE so that a mismatch does not print 70000 bytes.
    EXPECT_TRUE(qxtest::ReadFileBytes(Target() + "\\big.bin") == big);
    EXPECT_EQ("alpha", qxtest::ReadFileBytes(Target() + "\\a.txt"));
    EXPECT_EQ("charlie", qxtest::ReadFileBytes(Target() + "\\c.txt"));
    EXPECT_EQ(Target() + "\\c.txt", std::string(mgr.m_strLastFile));
    struct _stat64 st;
    ASSERT_EQ(0, _stat64((Target() + "\\a.txt").c_str(), &st));
    // st_mtime counts seconds in UTC, so the comparison does not depend on the machine's time
    // zone.
    EXPECT_EQ(1234567890, static_cast<time_t>(st.st_mtime));
    ASSERT_EQ(0, _stat64((Target() + "\\c.txt").c_str(), &st));
    EXPECT_EQ(1300000000, static_cast<time_t>(st.st_mtime));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              GetFileAttributesA((Target() + "\\c.txt").c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // A read-only file cannot be deleted, so the attribute is taken off before the test folder is
    // cleared away.
    SetFileAttributesA((Target() + "\\c.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    // The lists are emptied, the nodes stay the catalogue's, the owner is back.
    EXPECT_EQ(0, mgr.m_arrEntries.GetSize());
    EXPECT_EQ(0, mgr.m_arrFiles.GetSize());
    EXPECT_TRUE(Node("docs\\a.txt") != NULL);
    EXPECT_TRUE(IsWindowEnabled(m_hOwner));
    EXPECT_FALSE(IsWindow(mgr.m_dlgProgress.GetSafeHwnd()));

    // Without time restore the file keeps the time of its extraction.
    theGlobals.m_Registry.R_Attrib = 0;
    const time_t before = time(NULL);
    mgr.SetOwnsEntries(FALSE);
    mgr.m_arrEntries.Add(Node("docs\\a.txt"));
    mgr.m_strTargetFolder = (Target() + "\\again").c_str();
    ASSERT_TRUE(Run(mgr));
    ASSERT_EQ(0, _stat64((Target() + "\\again\\a.txt").c_str(), &st));
    // Two seconds of slack allow for coarse file times: with before at 1000, a time of 998 passes
    // and 997 fails. The catalogue's time of 1234567890 lies years back and would fail.
    EXPECT_GE(static_cast<time_t>(st.st_mtime) + 2, before);
}

TEST_F(QuickRestore, FailedItemsAreShownSkippedAndFailTheRun)
{
    BackupBuilder backup;
    backup.AddFile("docs\\a.txt", "alpha", "job.qxr");
    backup.AddFile("docs\\b.txt", "bravo", "job.qxr");
    OpenBackup(backup, 0);

    struct Case
    {
        const char* name;
        std::vector<std::string> items;  // catalogue names; "!" marks a node unknown to the archive
        // Bare names, because the files land directly in the target without their catalogue
        // folders.
        std::vector<std::string> landed;
        // One failed item is enough for 1, even when others landed. An empty list is a success
        // with 0.
        LPARAM result;
        std::string lastFile;
    };
    const Case kCases[] = {
        {"missing entry between good ones", {"docs\\a.txt", "!docs\\gone.txt", "docs\\b.txt"}, {"a.txt", "b.txt"}, 1,
         "b.txt"},
        {"name that climbs out", {"!docs\\..", "docs\\b.txt"}, {"b.txt"}, 1, "b.txt"},
        {"single item that fails", {"!docs\\gone.txt"}, {}, 1, ""},
        {"nothing to restore", {}, {}, 0, ""},
    };
    CQuickRestoreMgr mgr;
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g_sent.clear();
        PromptScript prompts;
        // Each case has a folder of its own, Chosen0, Chosen1 and so on, so a file from an earlier
        // case cannot satisfy a later one.
        const std::string target = Target() + std::to_string(n++);
        mgr.ClearItems();
        // The nodes are allocated in this loop and belong to no catalogue, so the manager is made
        // their owner.
        mgr.SetOwnsEntries(TRUE);
        mgr.m_strTargetFolder = target.c_str();
        int failures = 0;
        for (const std::string& item : c.items) {
            CCatalogNode* pNode = new CCatalogNode;
            const bool unknown = item[0] == '!';
            // Drops the mark, so "!docs\\gone.txt" becomes "docs\\gone.txt". The temporary from
            // substr lives until the end of the statement, long enough for the assignment to copy
            // it.
            pNode->m_csName = unknown ? item.substr(1).c_str() : item.c_str();
            mgr.m_arrEntries.Add(pNode);
            if (unknown) {
                prompts.Answer(IDOK);
                failures++;
            }
        }
        // The previous case's file must not be taken for this run's.
        mgr.m_strLastFile = "stale";
        ASSERT_TRUE(Run(mgr));
        EXPECT_EQ(std::vector<LPARAM>{c.result}, Results());
        // One message for each failed item and none for the good ones. The first case has three
        // items but a single prompt.
        EXPECT_EQ(static_cast<size_t>(failures), prompts.m_seen.size());
        for (const std::string& name : c.landed)
            EXPECT_NE("<missing>", qxtest::ReadFileBytes(target + "\\" + name)) << name;
        EXPECT_EQ(c.lastFile.empty() ? std::string() : target + "\\" + c.lastFile, std::string(mgr.m_strLastFile));
        // Folder() is the parent of the target, so this catches a catalogue folder created beside
        // it.
        EXPECT_FALSE(PathExists((Folder() + "\\docs").GetString()));
    }
}

TEST_F(QuickRestore, PasswordLoopAcrossItems)
{
    BackupBuilder backup;
    backup.AddFile("docs\\a.txt", "alpha", "job.qxr");
    backup.AddFile("docs\\b.txt", "bravo", "job.qxr");
    OpenBackup(backup, 1);
    const CString incorrect = Text(IDS_INCORRECT_PASSWORD);
    const CString wrongPassword = Text(IDS_ENGINE_ERROR_BASE + 12);
    const CString lockout = Text(IDS_MAX_PASSWORD_ATTEMPTS);

    CQuickRestoreMgr mgr;
    // A run empties the lists, so each block fills them again. Clearing g_sent makes Results()
    // speak for that block alone.
    auto fill = [&](const char* target) {
        mgr.ClearItems();
        mgr.SetOwnsEntries(FALSE);
        mgr.m_arrEntries.Add(Node("docs\\a.txt"));
        mgr.m_arrEntries.Add(Node("docs\\b.txt"));
        mgr.m_strTargetFolder = (Target() + target).c_str();
        g_sent.clear();
    };

    {
        SCOPED_TRACE("a wrong stored password: the first prompt comes without a word, the second after 86");
        // The stored password is wrong on purpose, which makes the first item ask for one.
        theBackupManager.m_ProjectDataManager.SetPassword("stale");
        PromptScript prompts;
        prompts.Type("not it");
        prompts.Answer(IDOK);
        prompts.Type("pass word");
        fill("\\first");
        ASSERT_TRUE(Run(mgr));
        // Two dialogs with one message between them, for two items: b.txt does not ask again
        // because the password accepted for a.txt is kept.
        EXPECT_EQ((std::vector<std::string>{"CDlg_Password", incorrect.GetString(), "CDlg_Password"}), prompts.m_seen);
        EXPECT_EQ(std::vector<LPARAM>{0}, Results());
        EXPECT_EQ("alpha", qxtest::ReadFileBytes(Target() + "\\first\\a.txt"));
        EXPECT_EQ("bravo", qxtest::ReadFileBytes(Target() + "\\first\\b.txt"));
        EXPECT_EQ(CString("pass word"), theBackupManager.m_ProjectDataManager.GetPassword());
    }
    {
        SCOPED_TRACE("cancel ends the run with 12 and nothing restored");
        theBackupManager.m_ProjectDataManager.SetPassword("stale");
        PromptScript prompts;
        prompts.Type(PromptScript::kCancel);
        prompts.Answer(IDOK);
        fill("\\cancelled");
        ASSERT_TRUE(Run(mgr));
        // A single error message although two items were listed, so after the cancel b.txt is not
        // tried.
        EXPECT_EQ((std::vector<std::string>{"CDlg_Password", wrongPassword.GetString()}), prompts.m_seen);
        EXPECT_EQ(std::vector<LPARAM>{1}, Results());
        EXPECT_FALSE(PathExists((Target() + "\\cancelled\\a.txt").c_str()));
        EXPECT_TRUE(mgr.m_strLastFile.IsEmpty());
    }
    {
        SCOPED_TRACE("the seventh wrong password ends the program");
        theBackupManager.m_ProjectDataManager.SetPassword("stale");
        PromptScript prompts;
        std::vector<std::string> expected;
        // Round 0 only types; rounds 1 to 5 first confirm the message about the previous attempt.
        // That makes six dialogs and five messages. With the stored password, the sixth typed one
        // is the seventh wrong password.
        for (int i = 0; i < 6; i++) {
            if (i > 0) {
                prompts.Answer(IDOK);
                expected.push_back(incorrect.GetString());
            }
            prompts.Type("wrong " + std::to_string(i));
            expected.push_back("CDlg_Password");
        }
        // These two answers confirm the message for the last attempt and then the lockout text.
        prompts.Answer(IDOK);
        prompts.Answer(IDOK);
        expected.push_back(incorrect.GetString());
        expected.push_back(lockout.GetString());
        fill("\\locked");
        ASSERT_TRUE(Run(mgr));
        EXPECT_EQ(expected, prompts.m_seen);
        EXPECT_EQ(1u, theBackupManager.m_dwPasswordExit);
        // The counter runs through the whole test, so 1 also shows that the two earlier blocks
        // asked for no close.
        EXPECT_EQ(1, m_closeRequests);
        EXPECT_EQ(std::vector<LPARAM>{1}, Results());
        EXPECT_FALSE(PathExists((Target() + "\\locked\\a.txt").c_str()));
        // This flag is in the global engine and would outlast the test.
        theBackupManager.m_dwPasswordExit = 0;
    }
}

TEST_F(QuickRestore, AbortStopsAfterTheCurrentItem)
{
    BackupBuilder backup;
    for (const char* name : {"docs\\1.txt", "docs\\2.txt", "docs\\3.txt"})
        backup.AddFile(name, name, "job.qxr");
    OpenBackup(backup, 0);
    PromptScript prompts;
    CQuickRestoreMgr mgr;
    mgr.ClearItems();
    mgr.SetOwnsEntries(FALSE);
    for (const char* name : {"docs\\1.txt", "docs\\2.txt", "docs\\3.txt"})
        mgr.m_arrEntries.Add(Node(name));
    mgr.m_strTargetFolder = Target().c_str();
    // The person presses Abort while the first file is being extracted.
    int extracted = 0;
    // Takes the place of the real extraction, so the abort falls at a known moment: inside the
    // first item, before it has returned.
    theBackupManager.m_fnExtractSeam = [&](CString& outPath, const CString& name, const CString& folder) {
        // SendMessage returns only when the dialog has handled the button, so the abort is
        // registered before this item ends. The old value of the counter is tested, so only the
        // first call presses it.
        if (extracted++ == 0)
            ::SendMessageA(mgr.m_dlgProgress.GetSafeHwnd(), WM_COMMAND, IDC_OPERATION_ABORT, 0);
        CreateFolder(folder);
        outPath = folder + "\\" + FileNamePart(name);
        qxtest::WriteFileBytes(outPath.GetString(), "x");
        return 0;
    };
    const bool ended = Run(mgr);
    // Cleared before the ASSERT, which may leave the function, because the lambda refers to local
    // variables.
    theBackupManager.m_fnExtractSeam = nullptr;
    ASSERT_TRUE(ended);
    // The first item is completed, and the seam is not called for the other two.
    EXPECT_EQ(1, extracted);
    EXPECT_EQ(std::vector<std::string>{"Restoring 1.txt..."}, StatusTexts());
    EXPECT_FALSE(IsWindow(mgr.m_dlgProgress.GetSafeHwnd()));
    EXPECT_TRUE(IsWindowEnabled(m_hOwner));
    EXPECT_FALSE(PathExists((Target() + "\\2.txt").c_str()));
}
