#include "CArchiveInfoReader.h"
#include "CBackupManager.h"

#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

const char kFixture[] = "T:\\archive\\maindata.ini";
const char kRightPassword[] = "s3cret";

const int kNameControl = 2096;
const int kDateControl = 2097;
const int kTimeControl = 1002;
const int kDescriptionControl = 1003;

// Answers the password dialog with the next typed text; an empty queue is
// Cancel.
class ScriptedReader : public CArchiveInfoReader
{
public:
    std::vector<std::string> typed;
    // Counts answered requests only and doubles as the index of the next text; a cancelled request
    // leaves it unchanged.
    int asked = 0;

protected:
    BOOL AskPassword(CString& password) override
    {
        if (asked >= static_cast<int>(typed.size()))
            return FALSE;
        password = typed[asked++].c_str();
        return TRUE;
    }
};

// Fixture that owns the language library, the page window and the extraction hook for the length
// of one test.
class ArchiveInfoReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(NULL, path, MAX_PATH);
        std::string dll(path);
        // Keeps the folder with its trailing backslash, so C:\t\a.exe gives C:\t\QXRLang.dll; the
        // library must lie beside the test program.
        dll = dll.substr(0, dll.rfind('\\') + 1) + "QXRLang.dll";
        m_hLang = LoadLibraryA(dll.c_str());
        ASSERT_TRUE(m_hLang != NULL) << dll;
        m_hPrevious = AfxGetResourceHandle();
        AfxSetResourceHandle(m_hLang);

        // One test leaves this flag at 1, so it has to be cleared before the next one.
        theBackupManager.m_dwPasswordExit = 0;
        theBackupManager.m_ArchiveState.m_csJobName = "";
        theBackupManager.m_ProjectDataManager.SetPassword("");
        // The archive opens with the right password only.
        theBackupManager.m_fnExtractSeam = [this](CString& outPath, const CString& name, const CString& folder) {
            // Counted before any result is chosen, so refused attempts are included in the totals
            // the tests expect.
            m_extractions++;
            EXPECT_STREQ("maindata.ini", name);
            EXPECT_STREQ("", folder);
            // A forced failure wins over the password check.
            if (m_failure != 0)
                return m_failure;
            // The password is read from the manager at call time, so a retry succeeds only if the
            // reader has stored the newly typed text there first.
            if (m_needsPassword && theBackupManager.m_ProjectDataManager.GetPassword() != kRightPassword)
                return 12;
            outPath = kFixture;
            return 0;
        };

        m_hParent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        // Every control starts as "old", which lets a test tell an untouched page from one that
        // was filled or emptied.
        for (int id : {kNameControl, kDateControl, kTimeControl, kDescriptionControl})
            CreateWindowExA(0, "EDIT", "old", WS_CHILD, 0, 0, 10, 10, m_hParent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), NULL, NULL);
    }
    void TearDown() override
    {
        // The lambda holds this fixture's address, so it must not outlive the test.
        theBackupManager.m_fnExtractSeam = nullptr;
        theBackupManager.m_ProjectDataManager.SetPassword("");
        theBackupManager.m_dwPasswordExit = 0;
        DestroyWindow(m_hParent);
        // The previous resource module goes back before the library is freed, so the handle never
        // refers to an unloaded module.
        AfxSetResourceHandle(m_hPrevious);
        // TearDown also runs after a failed assertion in SetUp, when the library may not have been
        // loaded.
        if (m_hLang != NULL)
            FreeLibrary(m_hLang);
    }

    std::string Text(int id) const
    {
        char buf[256] = "";
        GetDlgItemTextA(m_hParent, id, buf, sizeof(buf));
        return buf;
    }

    HMODULE m_hLang = NULL;
    HINSTANCE m_hPrevious = NULL;
    HWND m_hParent = NULL;
    int m_extractions = 0;
    // The lambda reads this and the flag below on each call, so a test sets them before it starts
    // the reader.
    int m_failure = 0;
    bool m_needsPassword = false;
};

const char kIncorrect[] = "Incorrect password\nPlease try again";
const char kTooMany[] = "You have reached your maximum password attempts\nFor security reasons, QXR will exit";

TEST_F(ArchiveInfoReaderTest, FillsThePageFromTheMainSection)
{
    CArchiveInfoReader reader;
    reader.SetParentWnd(m_hParent);
    EXPECT_TRUE(reader.ReadArchiveInfo());
    EXPECT_EQ(1, m_extractions);
    EXPECT_EQ("Weekly Docs", Text(kNameControl));
    EXPECT_EQ("17/12/2026", Text(kDateControl));
    EXPECT_EQ("09:30 AM", Text(kTimeControl));
    EXPECT_EQ("Documents and mail", Text(kDescriptionControl));
    EXPECT_STREQ("Weekly Docs", theBackupManager.m_ArchiveState.m_csJobName);
}

TEST_F(ArchiveInfoReaderTest, WithoutAPageOnlyTheJobNameIsKept)
{
    CArchiveInfoReader reader;
    EXPECT_TRUE(reader.ReadArchiveInfo());
    EXPECT_STREQ("Weekly Docs", theBackupManager.m_ArchiveState.m_csJobName);
    EXPECT_EQ("old", Text(kNameControl));
}

TEST_F(ArchiveInfoReaderTest, WrongPasswordsAreAskedAgain)
{
    // The first extraction runs before anything is asked, so three typed passwords make four
    // extractions, and only the two wrong ones bring up a message.
    m_needsPassword = true;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    prompts.Answer(IDOK);
    ScriptedReader reader;
    reader.SetParentWnd(m_hParent);
    reader.typed = {"wrong", "Wrong", kRightPassword};
    EXPECT_TRUE(reader.ReadArchiveInfo());
    EXPECT_EQ(3, reader.asked);
    EXPECT_EQ(4, m_extractions);
    ASSERT_EQ(2u, prompts.Seen().size());
    for (const qxtest::SeenPrompt& p : prompts.Seen()) {
        EXPECT_EQ(kIncorrect, p.text);
        // The mask leaves just the icon bits, so the button flags do not affect the comparison.
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), p.type & MB_ICONMASK);
    }
    EXPECT_STREQ(kRightPassword, theBackupManager.m_ProjectDataManager.GetPassword());
    EXPECT_EQ("Weekly Docs", Text(kNameControl));
}

TEST_F(ArchiveInfoReaderTest, TooManyWrongPasswordsCloseTheProgram)
{
    m_needsPassword = true;
    HWND hMain = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    CWinThread thread;
    // The reader closes the program through the main window of the current thread, so a temporary
    // thread object lends it a window that the test can watch.
    thread.m_pMainWnd = CWnd::FromHandle(hMain);
    CWinThread* pPrevious = AfxGetThread();
    AfxSetThread(&thread);

    qxtest::ScriptedPrompts prompts;
    // Six messages for wrong passwords plus the final one need seven answers.
    for (int i = 0; i < 7; i++)
        prompts.Answer(IDOK);
    ScriptedReader reader;
    // Ten texts are more than the six that get used, so the limit ends the loop and not an empty
    // queue, which would count as Cancel.
    reader.typed = std::vector<std::string>(10, "wrong");
    EXPECT_FALSE(reader.ReadArchiveInfo());
    // The thread object is local, so the previous one is restored before it goes out of scope.
    AfxSetThread(pPrevious);
    thread.m_pMainWnd = NULL;

    EXPECT_EQ(6, reader.asked);
    EXPECT_EQ(7, m_extractions);
    ASSERT_EQ(7u, prompts.Seen().size());
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(kIncorrect, prompts.Seen()[i].text);
    EXPECT_EQ(kTooMany, prompts.Seen()[6].text);
    EXPECT_EQ(1u, theBackupManager.m_dwPasswordExit);
    MSG msg;
    // WM_CLOSE is expected in the queue, so it has to be posted; taking it out here happens before
    // the window is destroyed.
    EXPECT_TRUE(PeekMessageA(&msg, hMain, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    DestroyWindow(hMain);
}

TEST_F(ArchiveInfoReaderTest, CancelledPasswordEmptiesItAndReports)
{
    m_needsPassword = true;
    theBackupManager.m_ProjectDataManager.SetPassword("typed before");
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDCANCEL);
    prompts.Answer(IDOK);
    // The plain reader is used here so that its own AskPassword opens the dialog, which the first
    // scripted answer cancels.
    CArchiveInfoReader reader;
    reader.SetParentWnd(m_hParent);
    EXPECT_FALSE(reader.ReadArchiveInfo());
    ASSERT_EQ(2u, prompts.Seen().size());
    EXPECT_EQ(AFX_PROMPT::dialog, prompts.Seen()[0].kind);
    EXPECT_EQ("CDlg_Password", prompts.Seen()[0].text);
    EXPECT_EQ(2065u, prompts.Seen()[0].templateId);
    EXPECT_EQ("Wrong backup password", prompts.Seen()[1].text);
    // Cancelling also wipes the password that was set before the read.
    EXPECT_STREQ("", theBackupManager.m_ProjectDataManager.GetPassword());
    EXPECT_EQ(1, m_extractions);
    EXPECT_EQ("old", Text(kNameControl));
}

TEST_F(ArchiveInfoReaderTest, ExtractionFailureGivesTheEngineText)
{
    m_failure = 13;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    CArchiveInfoReader reader;
    reader.SetParentWnd(m_hParent);
    EXPECT_FALSE(reader.ReadArchiveInfo());
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_EQ("Error while extracting file!", prompts.Seen()[0].text);
    EXPECT_EQ("old", Text(kNameControl));
    EXPECT_EQ(13, theBackupManager.m_nLastError);
}

TEST_F(ArchiveInfoReaderTest, WithoutAnArchiveTheEngineSaysSo)
{
    // With the hook gone, the manager's own extraction runs and yields the same code 13 and text
    // that the previous test relies on.
    theBackupManager.m_fnExtractSeam = nullptr;
    CString out;
    EXPECT_EQ(13, theBackupManager.Zip_Extract(out, "maindata.ini", ""));
    EXPECT_STREQ("Error while extracting file!", theBackupManager.m_strLastError);
}

}  // namespace
