// The "Where to backup" page and its destination sub-pages on real windows in
// a page host, with the job of the engine behind them and the boxes answered
// through the prompt seam.
#include <gtest/gtest.h>

#include <functional>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CLogSink.h"
#include "CLogger.h"
#include "COutsideActions.h"
#include "CKPage_BType_FTP.h"
#include "CKPage_BType_LocalLan.h"
#include "CKPage_MediaType.h"
#include "FrameFixture.h"
#include "FtpTestServer.h"

namespace {

// The one live job of the global engine. The pages work on this same object, so a test's changes
// outlast it unless SavedJob puts them back.
CProjectDataManager& Job()
{
    return theBackupManager.m_ProjectDataManager;
}

// A page that only has to exist as a target of Next or Previous.
class TargetPage : public CKPageDlg
{
public:
    explicit TargetPage(UINT nID) : CKPageDlg(nID) {}
};

// What the tests change in the live job, put back afterwards.
struct SavedJob
{
    SavedJob()
        : type(Job().m_nMediaType),
          sfx(Job().m_bSelfExtracting),
          loaded(Job().m_dwLoadedJob),
          local(Job().m_csLocalLanPath),
          host(Job().m_csFTPHost),
          user(Job().m_csFTPUser),
          password(Job().m_csFTPPassword),
          port(Job().m_nFTPPort),
          passive(Job().m_bFTPPassive),
          dataPage(theBackupManager.m_nCurrentDataPage)
    {
    }
    ~SavedJob()
    {
        Job().m_nMediaType = type;
        Job().m_bSelfExtracting = sfx;
        Job().m_dwLoadedJob = loaded;
        Job().m_csLocalLanPath = local;
        Job().m_csFTPHost = host;
        Job().m_csFTPUser = user;
        Job().m_csFTPPassword = password;
        Job().m_nFTPPort = port;
        Job().m_bFTPPassive = passive;
        theBackupManager.m_nCurrentDataPage = dataPage;
        // Comes after the fields, so that it works on the restored job and not on the test's
        // values.
        Job().ResetPages();
    }
    int type;
    BOOL sfx;
    DWORD loaded;
    CString local, host, user, password;
    int port;
    BOOL passive;
    int dataPage;
};

// The main host with the job pages before the media-type page and a data
// page after it; the media-type page is shown at once.
struct MediaFixture
{
    // startAnswers: boxes the first activation shows (the recording
    // engine, which the test prefix lacks, for a DVD/CD job).
    explicit MediaFixture(int type, DWORD loadedJob = 0, int startAnswers = 0)
    {
        // The box comes up during SetPage at the end of this constructor, before the test has the
        // fixture in hand, so its answer must be queued here.
        for (int i = 0; i < startAnswers; ++i)
            prompts.Answer(IDOK);
        Job().m_nMediaType = type;
        Job().m_bSelfExtracting = FALSE;
        Job().m_dwLoadedJob = loadedJob;
        // A folder and, below, a host are filled in so that the page can be left without a
        // refusal; the tests that want one empty the field themselves.
        Job().m_csLocalLanPath = "C:\\backups";
        Job().m_csFTPHost = "ftp.example";
        Job().m_csFTPUser = "";
        Job().m_csFTPPassword = "";
        Job().m_nFTPPort = 21;
        Job().m_bFTPPassive = TRUE;
        // The page that Next leads to, as the test of Previous confirms through the host's
        // override.
        theBackupManager.m_nCurrentDataPage = IDD_FRAME_SUB_A;
        // The order of the four Add calls sets the page indexes: the job pages are 0 and 1, the
        // media-type page is 2 as kMediaIndex says, and the data page is 3, which the tests look
        // for after Next.
        f.Add(IDD_PROJECT_SETTINGS, new TargetPage(IDD_PROJECT_SETTINGS));
        f.Add(IDD_PROJECT_SETTINGS_EDIT, new TargetPage(IDD_PROJECT_SETTINGS_EDIT));
        page = f.Add(IDD_MEDIA_TYPE, new CKPage_MediaType);
        f.Add(IDD_FRAME_SUB_A, new TargetPage(IDD_FRAME_SUB_A));
        // An ASSERT cannot be used in a constructor because it returns from the function, so a
        // failure here is noted and the test goes on.
        EXPECT_TRUE(f.host.SetPage(kMediaIndex));
    }

    // Clicks a button of the media-type page or of the shown sub-page as the
    // mouse does.
    void Click(UINT nID, CWnd* pWnd = nullptr)
    {
        // BM_CLICK lets the button change its own state and notify its parent. GetDlgItem looks
        // only among direct children, so for a control of a sub-page that page must be passed as
        // pWnd.
        CWnd* pOn = pWnd != nullptr ? pWnd : page;
        ::SendMessageA(pOn->GetDlgItem(nID)->m_hWnd, BM_CLICK, 0, 0);
        qxtest::PumpMessages();
    }
    // Counts on the four radio ids following one another from IDC_MEDIA_LOCALLAN in the order of
    // the media types. Gives -1 when none is checked, as for a tape job.
    int CheckedRadio()
    {
        for (int i = 0; i < 4; ++i)
            if (page->IsDlgButtonChecked(IDC_MEDIA_LOCALLAN + i) == BST_CHECKED)
                return i;
        return -1;
    }
    CWnd* SubPage(int index)
    {
        // The index is the media type's number, 0 for Local/LAN to 3 for DVD/CD. The pointer is
        // borrowed: the caller must not delete it, nor use it after the fixture.
        return CWnd::FromHandle(page->GetInnerHost()->GetPageHandleWnd(index));
    }
    CString Text(CWnd* pWnd, UINT nID)
    {
        CString text;
        pWnd->GetDlgItemText(nID, text);
        return text;
    }
    // The boxes' texts in the order they were seen. Comparing the whole list makes an unexpected
    // extra box fail the test too.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const qxtest::SeenPrompt& p : prompts.Seen())
            texts.push_back(p.text);
        return texts;
    }

    static constexpr int kMediaIndex = 2;
    // Declared first, so it is built before the constructor body changes the job and destroyed
    // last, after the prompts and the windows are gone. Moving it down would let the job be
    // restored while pages still exist.
    SavedJob saved;
    FrameFixture f{700, 520};
    qxtest::ScriptedPrompts prompts;
    CKPage_MediaType* page = nullptr;
};

// The text of a resource, for the expected side of a comparison; the fixture's member of the same
// name reads a control.
std::string Text(UINT id)
{
    return qxtest::ResourceText(id).GetString();
}

// The folder browser answers with a fixed folder and keeps its title.
class ChosenFolder : public COutsideActions
{
public:
    explicit ChosenFolder(const char* folder) : m_folder(folder), m_pPrevious(SetOutsideActions(this)) {}
    ~ChosenFolder() override { SetOutsideActions(m_pPrevious); }
    // Opens no window. A test may change m_folder between two clicks; an empty one stands for a
    // browser closed without a choice.
    CString BrowseForFolder(HWND, LPCSTR title, UINT) override
    {
        m_title = title;
        return m_folder;
    }
    CString m_folder;
    CString m_title;

private:
    COutsideActions* m_pPrevious;
};

// The trace log's text while one lives.
class TraceText : public CLogSink
{
public:
    // The logger in use is remembered before it is replaced. The new one writes to this object, so
    // the object has to outlive it.
    TraceText() : m_pPrevious(theGlobals.m_pLogger)
    {
        theGlobals.m_pLogger = new CLogger(this, CLogger::LOG_INFO, 1);
        // The sink is not the logger's to delete: it belongs to the test that declared it.
        theGlobals.m_pLogger->m_bOwnsSink = 0;
    }
    ~TraceText() override
    {
        // The logger is deleted in the destructor body, while m_text still exists, so anything it
        // might write on its way out has somewhere to go. Then the earlier logger is put back.
        delete theGlobals.m_pLogger;
        theGlobals.m_pLogger = m_pPrevious;
    }
    int Flush() override { return 0; }
    int Write(const std::string& text) override
    {
        m_text += text;
        return 0;
    }
    int SetBufferSize(int) override { return 0; }
    void SetEnabled(BOOL) override {}
    BOOL IsEnabled() override { return TRUE; }
    std::string m_text;

private:
    CLogger* m_pPrevious;
};

// Runs an action on the calling thread's timer, once the modal loop that the
// test entered pumps and the action says it is done.
class WhileModal
{
public:
    // The action returns true when it is done and is then dropped; false means that it is tried
    // again at the next tick, about 10 ms later. A timer without a window is served by whichever
    // loop of this thread dispatches messages, and that includes a dialog's own loop.
    explicit WhileModal(std::function<bool()> action)
    {
        // The timer callback has no parameter for an object, so the action is static and one
        // WhileModal can live at a time.
        s_action = std::move(action);
        m_id = ::SetTimer(NULL, 0, 10, Tick);
    }
    ~WhileModal()
    {
        ::KillTimer(NULL, m_id);
        s_action = nullptr;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_action && s_action())
            s_action = nullptr;
    }
    static std::function<bool()> s_action;
    UINT_PTR m_id;
};
std::function<bool()> WhileModal::s_action;

// Carries the search into an enumeration callback and its result out. found must start as NULL, as
// it is written only on a match.
struct DialogSearch
{
    UINT id;
    HWND found;
};

BOOL CALLBACK FindDialogWith(HWND h, LPARAM lp)
{
    DialogSearch* s = reinterpret_cast<DialogSearch*>(lp);
    // EnumThreadWindows passes the thread's top-level windows, and GetDlgItem finds a control only
    // if it is a direct child of the one looked at.
    if (::IsWindowVisible(h) && ::GetDlgItem(h, s->id) != NULL) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindBoxBut(HWND h, LPARAM lp)
{
    DialogSearch* s = reinterpret_cast<DialogSearch*>(lp);
    char cls[16] = "";
    ::GetClassNameA(h, cls, sizeof(cls));
    // Here id holds the handle of the window to skip, not a control id. The class #32770 is the
    // system's for dialogs and message boxes, so other visible windows of the thread are passed
    // over.
    if (h != reinterpret_cast<HWND>(static_cast<UINT_PTR>(s->id)) && ::IsWindowVisible(h) &&
        strcmp(cls, "#32770") == 0) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

// A shown dialog of the thread other than the test's main window.
HWND ShownBoxBut(HWND hMain)
{
    // The handle is cut to 32 bits to fit the field; Windows uses no more than those in a window
    // handle, so the comparison in FindBoxBut still holds.
    DialogSearch search = {static_cast<UINT>(reinterpret_cast<UINT_PTR>(hMain)), NULL};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindBoxBut, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The thread's shown dialog that holds the control.
HWND ShownDialogWith(UINT nControlID)
{
    DialogSearch search = {nControlID, NULL};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialogWith, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

TEST(MediaTypePage, RadioAndShownSubPageFollowTheJobAndATapeJobKeepsItsType)
{
    struct Case
    {
        int type;
        int radio;  // checked radio and shown sub-page, -1 none
        bool sfxEnabled;
    };
    // Types 0 to 3 have the radio and the sub-page of the same number. Type 4, the tape job, has
    // neither, and its self-extracting option is off.
    const Case cases[] = {
        {0, 0, true}, {1, 1, true}, {2, 2, true}, {3, 3, true}, {4, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const bool disc = c.type == CKPage_MediaType::kDVDCD;
        // The third argument queues the one answer a disc job needs for the box shown on first
        // activation.
        MediaFixture m(c.type, 0, disc ? 1 : 0);
        EXPECT_EQ(c.radio, m.CheckedRadio());
        EXPECT_EQ(c.radio, m.page->GetShownIndex());
        EXPECT_EQ(c.sfxEnabled, m.page->GetDlgItem(IDC_MEDIA_SFX)->IsWindowEnabled() != FALSE);
        qxtest::SaveWindowShot(m.f.wnd.m_hWnd, ("media_type_" + std::to_string(c.type)).c_str());
        // The fixture starts with the option off, so one click turns it on. For the tape job
        // nothing is clicked and the job must still say off, which is why one flag serves both
        // checks.
        if (c.sfxEnabled)
            m.Click(IDC_MEDIA_SFX);

        // Leaving by Next stores the shown type (never Local/LAN for a tape
        // job) and the option.
        m.f.host.GoNextPage();
        EXPECT_EQ(3, m.f.host.GetCurrentIndex());
        EXPECT_EQ(c.type, Job().m_nMediaType);
        EXPECT_EQ(c.sfxEnabled, Job().m_bSelfExtracting != FALSE);
        // A disc job has shown exactly the box from its activation; leaving the page has added
        // none.
        if (disc)
            EXPECT_EQ(std::vector<std::string>{Text(IDS_CD_ENGINE_FAILED)}, m.Texts());
        else
            EXPECT_TRUE(m.prompts.Seen().empty());
    }
}

TEST(MediaTypePage, ARefusedSwitchPutsTheRadioBackOnTheShownSubPage)
{
    MediaFixture m(0);
    CWnd* pLocal = m.SubPage(0);
    // Only the control is emptied. The job still holds C:\backups, so the refusal has to come from
    // what is typed.
    pLocal->SetDlgItemText(IDC_LOCAL_FOLDER, "");

    // Towards another destination too, an empty folder is refused.
    m.prompts.Answer(IDOK);
    m.Click(IDC_MEDIA_FTP);
    EXPECT_EQ(std::vector<std::string>{Text(IDS_INVALID_PATH)}, m.Texts());
    // The click had already moved the mark to FTP. The refusal must bring back both the mark and
    // the sub-page, and put the focus on the field to be corrected.
    EXPECT_EQ(0, m.CheckedRadio());
    EXPECT_EQ(0, m.page->GetShownIndex());
    EXPECT_EQ(pLocal->GetDlgItem(IDC_LOCAL_FOLDER)->m_hWnd, ::GetFocus());
    EXPECT_EQ(0, Job().m_nMediaType);

    // Leaving the page now stores Local/LAN, the type shown, after the refusal.
    pLocal->SetDlgItemText(IDC_LOCAL_FOLDER, "D:\\saved");
    m.Click(IDC_MEDIA_FTP);
    EXPECT_EQ(2, m.CheckedRadio());
    EXPECT_EQ(2, m.page->GetShownIndex());
    // The folder reaches the job on the switch itself; the media type follows when the page is
    // left by Next.
    EXPECT_STREQ("D:\\saved", Job().m_csLocalLanPath);
    m.f.host.GoNextPage();
    EXPECT_EQ(2, Job().m_nMediaType);
    // Still the single box from the refusal: the second switch and Next have shown none.
    EXPECT_EQ(1u, m.prompts.Seen().size());
}

TEST(MediaTypePage, TheRefusalBoxGivingTheFocusBackToTheClickedRadioIsNoNewChoice)
{
    // A radio button can report a click when it receives the focus, which happens as the box
    // closes. Taken for a new choice, that would ask for the switch again and bring up a second
    // box.
    MediaFixture m(0);
    m.SubPage(0)->SetDlgItemText(IDC_LOCAL_FOLDER, "");
    // A real box, closed by the "user"; focus goes back as the system does it.
    int boxes = 0;
    WhileModal close([&] {
        if (HWND hBox = ShownBoxBut(m.f.wnd.m_hWnd)) {
            ++boxes;
            ::PostMessageA(hBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        // Never reports done, so it stays on watch and would count and close a second box as well.
        // Timer messages come after posted ones, so the box gets its OK before the next tick.
        return false;
    });
    // Has the prompt seam show the real box instead of answering for it, so that the focus really
    // moves.
    m.prompts.Answer(AFX_PROMPT_SHOW);
    m.Click(IDC_MEDIA_FTP);
    // Leaves time for a second box to appear before the count is checked.
    qxtest::PumpMessages(200);
    EXPECT_EQ(1, boxes);
    EXPECT_EQ(1u, m.prompts.Seen().size());
    EXPECT_EQ(0, m.CheckedRadio());
    EXPECT_EQ(0, m.page->GetShownIndex());
}

TEST(MediaTypePage, ATapeJobBecomesAnotherTypeOnlyByARadio)
{
    MediaFixture m(4);
    // Choosing a destination is what gives up the tape type: the radio gets its mark, and the
    // option that was disabled for tape comes back.
    m.Click(IDC_MEDIA_REMOVABLE);
    EXPECT_EQ(1, m.CheckedRadio());
    EXPECT_EQ(1, m.page->GetShownIndex());
    EXPECT_TRUE(m.page->GetDlgItem(IDC_MEDIA_SFX)->IsWindowEnabled());
    m.f.host.GoNextPage();
    EXPECT_EQ(1, Job().m_nMediaType);
}

TEST(MediaTypePage, SwitchingFromFTPToLocalAndBackKeepsWhatWasTyped)
{
    MediaFixture m(0);
    m.Click(IDC_MEDIA_FTP);
    CWnd* pFtp = m.SubPage(2);
    pFtp->SetDlgItemText(IDC_FTP_HOST, "");
    pFtp->SetDlgItemText(IDC_FTP_USER, "typed user");
    pFtp->SetDlgItemText(IDC_FTP_FOLDER, "/typed");

    // An empty host does not stop a switch to another destination.
    m.Click(IDC_MEDIA_LOCALLAN);
    EXPECT_EQ(0, m.page->GetShownIndex());
    m.Click(IDC_MEDIA_FTP);
    EXPECT_EQ(2, m.page->GetShownIndex());
    // The host typed as empty stays empty; the fixture's ftp.example must not come back from the
    // job when the sub-page is shown again.
    EXPECT_EQ("", m.Text(pFtp, IDC_FTP_HOST));
    EXPECT_EQ("typed user", m.Text(pFtp, IDC_FTP_USER));
    EXPECT_EQ("/typed", m.Text(pFtp, IDC_FTP_FOLDER));
    EXPECT_TRUE(m.prompts.Seen().empty());

    // Next with the host still empty is refused with its message.
    m.prompts.Answer(IDOK);
    // The same empty host that did not hold up a switch does hold up Next: the host stays at index
    // 2.
    m.f.host.GoNextPage();
    EXPECT_EQ(2, m.f.host.GetCurrentIndex());
    EXPECT_EQ(std::vector<std::string>{Text(IDS_FTP_NO_HOST)}, m.Texts());

    pFtp->SetDlgItemText(IDC_FTP_HOST, "ftp.typed");
    m.f.host.GoNextPage();
    EXPECT_EQ(3, m.f.host.GetCurrentIndex());
    EXPECT_STREQ("ftp.typed", Job().m_csFTPHost);
    EXPECT_STREQ("typed user", Job().m_csFTPUser);
}

TEST(MediaTypePage, PreviousGoesBackToTheJobPageOfANewOrALoadedJob)
{
    for (DWORD loaded : {0u, 1u}) {
        SCOPED_TRACE(loaded);
        MediaFixture m(0, loaded);
        // A nonzero loaded job leads back to the edit page, zero to the page for a new job.
        const UINT previous = loaded ? IDD_PROJECT_SETTINGS_EDIT : IDD_PROJECT_SETTINGS;
        EXPECT_EQ(previous, m.f.host.GetPreviousOverride());
        EXPECT_EQ(static_cast<UINT>(IDD_FRAME_SUB_A), m.f.host.GetNextOverride());

        // A refused leave arms Previous again, so the next click still
        // goes to the right job page.
        m.SubPage(0)->SetDlgItemText(IDC_LOCAL_FOLDER, "");
        m.prompts.Answer(IDOK);
        m.f.host.GoPreviousPage();
        EXPECT_EQ(2, m.f.host.GetCurrentIndex());
        EXPECT_EQ(previous, m.f.host.GetPreviousOverride());
        m.SubPage(0)->SetDlgItemText(IDC_LOCAL_FOLDER, "C:\\again");
        m.f.host.GoPreviousPage();
        // The comparison is by dialog id, so it does not depend on which of the two job pages was
        // added first.
        EXPECT_EQ(previous, m.f.host.GetCurrentPageDlg());
    }
}

TEST(MediaTypePage, FTPTestWithoutAHostAsksForOne)
{
    MediaFixture m(2);
    CWnd* pFtp = m.SubPage(2);
    pFtp->SetDlgItemText(IDC_FTP_HOST, "");
    m.prompts.Answer(IDOK);
    // The button lies on the FTP sub-page, so that page is passed for the lookup. The one text
    // expected next shows that the check ended with the request for a host.
    m.Click(IDC_FTP_TEST, pFtp);
    EXPECT_EQ(std::vector<std::string>{Text(IDS_FTP_NO_HOST)}, m.Texts());
}

TEST(MediaTypePage, SplitSizesFromTwoBillionBytesUpAreStoredAsTwoBillion)
{
    // Below the limit a size passes unchanged, even at 1999999999; from the limit on it becomes
    // 2000000000. The last value is 2 * 1024 * 1024 * 1024, one more than a signed 32-bit number
    // can hold.
    EXPECT_EQ(1000000u, CKPage_BType_LocalLan::CapSplitSize(1000000));
    EXPECT_EQ(1999999999u, CKPage_BType_LocalLan::CapSplitSize(1999999999));
    EXPECT_EQ(2000000000u, CKPage_BType_LocalLan::CapSplitSize(2000000000));
    EXPECT_EQ(2000000000u, CKPage_BType_LocalLan::CapSplitSize(2147483648ull));
}

TEST(MediaTypePage, BrowsingPutsTheChosenFolderIntoTheJobAtOnce)
{
    MediaFixture m(0);
    ChosenFolder chosen("E:\\Chosen");
    m.Click(IDC_LOCAL_BROWSE, m.SubPage(0));
    EXPECT_EQ("Select a folder", std::string(chosen.m_title));
    EXPECT_EQ("E:\\Chosen", m.Text(m.SubPage(0), IDC_LOCAL_FOLDER));
    // The job has the folder before the page is left, unlike a folder typed into the field.
    EXPECT_STREQ("E:\\Chosen", Job().m_csLocalLanPath);

    // Nothing chosen: the folder stays.
    chosen.m_folder = "";
    m.Click(IDC_LOCAL_BROWSE, m.SubPage(0));
    EXPECT_EQ("E:\\Chosen", m.Text(m.SubPage(0), IDC_LOCAL_FOLDER));
}

TEST(MediaTypePage, ACustomSplitSizeOfTwoGigabytesIsKeptAsTwoBillionBytes)
{
    MediaFixture m(0);
    // SavedJob does not cover the split size, so the test keeps both fields and puts them back at
    // its end.
    const CString savedText = Job().m_csSplitSize;
    const ULONGLONG savedSize = Job().m_ullSplitSize;
    Job().m_csSplitSize = "650 MB";
    std::string offered;
    // Runs while the click below is still inside the dialog. It waits with false until the dialog
    // is up, notes the size offered there, types a new one and posts OK, then returns true so that
    // it is not run again.
    WhileModal drive([&] {
        HWND hDlg = ShownDialogWith(IDC_SPLIT_SIZE);
        if (hDlg == NULL)
            return false;
        char text[64] = "";
        ::GetDlgItemTextA(hDlg, IDC_SPLIT_SIZE, text, sizeof(text));
        offered = text;
        ::SetDlgItemTextA(hDlg, IDC_SPLIT_SIZE, "2 GB");
        ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    });
    m.prompts.Answer(AFX_PROMPT_SHOW);
    m.Click(IDC_LOCAL_SPLIT, m.SubPage(0));
    EXPECT_EQ("650 MB", offered);
    EXPECT_STREQ("2 GB", Job().m_csSplitSize);
    // However a gigabyte is counted, 2 GB is at least two billion bytes, so the stored number is
    // 2000000000 while the text stays as typed.
    EXPECT_EQ(2000000000u, Job().m_ullSplitSize);
    Job().m_csSplitSize = savedText;
    Job().m_ullSplitSize = savedSize;
}

TEST(MediaTypePage, RemovableDriveBeyondTheListShowsTheFirst)
{
    CStringArray& drives = theGlobals.m_Drives.m_RemovableDrives;
    CStringArray saved;
    // CStringArray cannot be copied by assignment, hence Copy, here and when the list is put back.
    saved.Copy(drives);
    drives.RemoveAll();
    drives.Add("A:\\");
    drives.Add("F:\\");
    const int savedIndex = Job().m_nRemovableDriveIndex;
    const CString savedRoot = Job().m_csRemovableDrive;
    // Two drives have the indexes 0 and 1, so 2 is the first index past the list; the combo box
    // must then show entry 0.
    Job().m_nRemovableDriveIndex = 2;
    {
        // The block ends the fixture, and with it the windows, before the drive list is restored.
        // The index and root are put back by hand, as SavedJob leaves them out.
        MediaFixture m(1);
        CWnd* pRemovable = m.SubPage(1);
        EXPECT_EQ(2, static_cast<int>(pRemovable->SendDlgItemMessage(IDC_REMOVABLE_DRIVE, CB_GETCOUNT)));
        EXPECT_EQ(0, static_cast<int>(pRemovable->SendDlgItemMessage(IDC_REMOVABLE_DRIVE, CB_GETCURSEL)));
        // CB_SETCURSEL does not notify the parent, so the page has to read the choice from the box
        // when it is left. Index and root are both stored.
        pRemovable->SendDlgItemMessage(IDC_REMOVABLE_DRIVE, CB_SETCURSEL, 1);
        m.f.host.GoNextPage();
        EXPECT_EQ(1, Job().m_nRemovableDriveIndex);
        EXPECT_STREQ("F:\\", Job().m_csRemovableDrive);
    }
    drives.Copy(saved);
    Job().m_nRemovableDriveIndex = savedIndex;
    Job().m_csRemovableDrive = savedRoot;
}

TEST(MediaTypePage, DiscSizeOnlyWithAFixedSizeAndSpeedsOnlyWithARecorder)
{
    const int savedSpace = Job().m_nDiscSpaceType;
    // Set before the fixture is built, so the sub-page opens without a fixed size and its size box
    // starts disabled.
    Job().m_nDiscSpaceType = 0;
    {
        MediaFixture m(3, 0, 1);  // the recording engine's box
        CWnd* pDisc = m.SubPage(3);
        EXPECT_FALSE(pDisc->GetDlgItem(IDC_DVD_SIZE)->IsWindowEnabled());
        m.Click(IDC_DVD_SPACE_FIXED, pDisc);
        EXPECT_TRUE(pDisc->GetDlgItem(IDC_DVD_SIZE)->IsWindowEnabled());
        m.Click(IDC_DVD_SPACE_DISC, pDisc);
        EXPECT_FALSE(pDisc->GetDlgItem(IDC_DVD_SIZE)->IsWindowEnabled());

        // The test prefix has no recorder.
        EXPECT_EQ(0, static_cast<int>(pDisc->SendDlgItemMessage(IDC_DVD_UNIT, CB_GETCOUNT)));
        m.prompts.Answer(IDOK);
        m.Click(IDC_DVD_OPTIONS, pDisc);
        // The last text is compared because the first one seen is from the recording engine's box
        // at the start.
        EXPECT_EQ(Text(IDS_CD_NO_RECORDER), m.Texts().back());
    }
    Job().m_nDiscSpaceType = savedSpace;
}

// Against the test FTP server that run_with_server.sh starts beside the
// program (the CTest entry test_pages_ftp).
TEST(MediaTypeFtpServer, ConnectionTestReportsTheServersAnswer)
{
    if (!FtpTestServer::Available())
        GTEST_SKIP() << "no test FTP server";
    const char kPassword[] = "s3cret&pw";
    struct Case
    {
        const char* host;
        const char* refuse;  // control file of the server
        UINT message;
    };
    // "{}" makes the server refuse nothing. The second case has a scheme in capitals that must be
    // taken off the host before connecting. The third lets the connection come about and has the
    // login refused, so the server's own words can be looked for in the box.
    const Case cases[] = {
        {"127.0.0.1", "{}", IDS_FTP_CONNECTED},
        {"FTP://127.0.0.1", "{}", IDS_FTP_CONNECTED},
        {"127.0.0.1", R"({"refuse": {"PASS": "530 Login refused by the test."}})", IDS_FTP_CONNECT_FAILED},
    };
    // Made before the loop, so it gathers the trace of all three cases for the checks after it.
    TraceText trace;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // Starts the server's record afresh for each case, so that the count of USER commands
        // below belongs to one connection test.
        FtpTestServer::Reset();
        FtpTestServer::Control(c.refuse);
        MediaFixture m(2);
        CWnd* pFtp = m.SubPage(2);
        pFtp->SetDlgItemText(IDC_FTP_HOST, c.host);
        // The fixture's port is 21; the test server listens on a port of its own.
        pFtp->SetDlgItemInt(IDC_FTP_PORT, static_cast<UINT>(FtpTestServer::Port()), FALSE);
        pFtp->SetDlgItemText(IDC_FTP_USER, "quill");
        pFtp->SetDlgItemText(IDC_FTP_PASSWORD, kPassword);
        m.prompts.Answer(IDOK);
        // The program's window is held off while the check runs, and only then.
        CWinThread program;
        program.m_pMainWnd = &m.f.wnd;
        CWinThread* pSavedThread = AfxGetThread();
        AfxSetThread(&program);
        m.Click(IDC_FTP_TEST, pFtp);
        AfxSetThread(pSavedThread);
        program.m_pMainWnd = NULL;
        EXPECT_TRUE(m.f.wnd.IsWindowEnabled());

        ASSERT_EQ(1u, m.prompts.Seen().size());
        const std::string shown = m.prompts.Seen()[0].text;
        if (c.message == IDS_FTP_CONNECTED) {
            EXPECT_EQ(Text(IDS_FTP_CONNECTED), shown);
        } else {
            // Position 0 means that the box opens with the resource text and a line break; the
            // server's reply follows it.
            EXPECT_EQ(0u, shown.find(Text(IDS_FTP_CONNECT_FAILED) + "\n")) << shown;
            EXPECT_NE(std::string::npos, shown.find("Login refused by the test.")) << shown;
        }
        EXPECT_EQ(std::string::npos, shown.find(kPassword));
        EXPECT_EQ(1u, FtpTestServer::CountCommands("USER"));
        // The host is shown as it was tested; the job takes it on leave.
        EXPECT_EQ("127.0.0.1", m.Text(pFtp, IDC_FTP_HOST));
        // The check ran with the typed host, while the job still has the one the fixture gave it.
        EXPECT_STREQ("ftp.example", Job().m_csFTPHost);
    }
    // Proves first that the trace was being written during the check; otherwise the next line
    // would also hold for an empty trace.
    EXPECT_NE(std::string::npos, trace.m_text.find("CKPage_BType_FTP::OnTestConnection"));
    EXPECT_EQ(std::string::npos, trace.m_text.find(kPassword));
}
