// The library's three dialogs as a person sees them: the upload dialog during
// a transfer, the connecting dialog during a connection test and the error
// dialog counting down. tools/window-shots photographs them.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "CFTPEngine.h"
#include "CFTPErrorDlg.h"
#include "FtpTestServer.h"
#include "TestSupport.h"
#include "ftpres.h"

namespace {

// Runs a check on the calling thread's timer while that thread pumps (in the
// engine's loop, a wait or a modal loop) until the check returns true.
class Poller
{
public:
    Poller(UINT ms, std::function<bool()> check)
    {
        s_check = std::move(check);
        m_id = ::SetTimer(NULL, 0, ms, Tick);
    }
    ~Poller()
    {
        ::KillTimer(NULL, m_id);
        s_check = nullptr;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        if (s_check && s_check()) {
            ::KillTimer(NULL, id);
            s_check = nullptr;
        }
    }
    static std::function<bool()> s_check;
    UINT_PTR m_id;
};
std::function<bool()> Poller::s_check;

std::string Text(HWND h)
{
    char buf[1024] = "";
    ::GetWindowTextA(h, buf, sizeof(buf));
    return buf;
}

std::string ItemText(HWND hDlg, int id)
{
    return Text(::GetDlgItem(hDlg, id));
}

std::string WholeText(HWND h)
{
    std::string text(static_cast<size_t>(::GetWindowTextLengthA(h)) + 1, '\0');
    text.resize(static_cast<size_t>(::GetWindowTextA(h, &text[0], static_cast<int>(text.size()))));
    return text;
}

int BarPos(HWND hDlg, int id)
{
    return static_cast<int>(::SendDlgItemMessageA(hDlg, id, PBM_GETPOS, 0, 0));
}

bool IsCentered(HWND h)
{
    RECT r, desk;
    ::GetWindowRect(h, &r);
    ::GetWindowRect(::GetDesktopWindow(), &desk);
    return abs((r.left + r.right) / 2 - (desk.left + desk.right) / 2) <= 2 &&
           abs((r.top + r.bottom) / 2 - (desk.top + desk.bottom) / 2) <= 2;
}

void Click(HWND hDlg, int id)
{
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, id)));
}

void Fill(CFTPSettings& s)
{
    s.m_csHost = "127.0.0.1";
    s.m_nPort = static_cast<WORD>(FtpTestServer::Port());
    s.m_csUsername = "quill";
    s.m_csPassword = "s3cret&pw";
    s.m_bUsePreConfig = FALSE;
    s.m_dwTimeout = 10000;
}

class FTPDialogs : public ::testing::Test
{
protected:
    void RequireServer()
    {
        if (!FtpTestServer::Available())
            GTEST_SKIP() << "needs the test FTP server (run through run_with_server.sh)";
        FtpTestServer::Reset();
    }

    std::string MakeFile(const std::string& name, size_t size, unsigned seed)
    {
        std::string path = qxtest::TestFolder() + "\\" + name;
        qxtest::WriteFileBytes(path, qxtest::Noise(size, seed));
        return path;
    }

    qxtest::AllowDialogs m_allow;
};

}  // namespace

// What the upload dialog shows while a file goes out, caught from the
// caller's thread while the engine pumps it.
TEST_F(FTPDialogs, UploadDialogDuringATransfer)
{
    RequireServer();
    if (IsSkipped())
        return;
    const size_t kSize = 3 * 1024 * 1024;
    std::string path = MakeFile("big.bin", kSize, 7);
    CFTPSettings s;
    Fill(s);
    s.m_dMaxRate = 1500;  // bytes per millisecond: about two seconds
    s.AddFile("big.bin", path.c_str(), 0);

    CFTPEngine engine;
    engine.m_dwDisplayPeriod = 100;
    engine.SetSettings(s);
    struct Seen
    {
        bool caught = false, centered = false, visible = false;
        int fileBar = -1, totalBar = -1;
        std::string caption, status, file, rate, timeLeft, log;
    } seen;
    Poller poll(30, [&] {
        HWND h = engine.m_dlgUpload.GetSafeHwnd();
        if (h == NULL || ItemText(h, IDC_FTP_TIME_LEFT).empty() || BarPos(h, IDC_FTP_TOTAL_BAR) < 30)
            return false;
        seen.caught = true;
        seen.visible = ::IsWindowVisible(h) != FALSE;
        seen.centered = IsCentered(h);
        seen.fileBar = BarPos(h, IDC_FTP_FILE_BAR);
        seen.totalBar = BarPos(h, IDC_FTP_TOTAL_BAR);
        seen.caption = Text(h);
        seen.status = ItemText(h, IDC_FTP_STATUS);
        seen.file = ItemText(h, IDC_FTP_FILE);
        seen.rate = ItemText(h, IDC_FTP_RATE);
        seen.timeLeft = ItemText(h, IDC_FTP_TIME_LEFT);
        seen.log = WholeText(::GetDlgItem(h, IDC_FTP_LOG));
        qxtest::SaveWindowShot(h, "ftp_upload_during_transfer");
        return true;
    });
    ASSERT_TRUE(engine.UploadFiles(NULL)) << engine.GetLastFTPError();

    ASSERT_TRUE(seen.caught) << "the transfer ended before the dialog showed its figures";
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.centered);
    EXPECT_EQ("File(s) Upload", seen.caption);
    EXPECT_EQ("Uploading file", seen.status);
    EXPECT_EQ("big.bin to 127.0.0.1", seen.file);
    // One file: both bars tell the same story, somewhere in the middle.
    EXPECT_GE(seen.fileBar, 30);
    EXPECT_LT(seen.fileBar, 100);
    EXPECT_NEAR(seen.fileBar, seen.totalBar, 1);
    EXPECT_TRUE(std::regex_match(seen.rate, std::regex(R"(\d+(\.\d\d)? KB/Sec|\d+ Bytes/Sec)"))) << seen.rate;
    EXPECT_TRUE(std::regex_match(seen.timeLeft,
                                 std::regex(R"((\d+ sec|\d+ min|\d+ min \d+ sec) \((\d+\.\d KB|\d+\.\d\d MB) of 3\.00 MB copied\))")))
        << seen.timeLeft;
    // The log box holds the log as it was then, its status lines included.
    EXPECT_NE(std::string::npos, seen.log.find("Getting file information\r\n")) << seen.log;
    EXPECT_NE(std::string::npos, seen.log.find("big.bin to 127.0.0.1\r\nUploading file\r\n")) << seen.log;

    // Done: full bars, and the dialog stays until Logoff.
    HWND h = engine.m_dlgUpload.GetSafeHwnd();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(100, BarPos(h, IDC_FTP_FILE_BAR));
    EXPECT_EQ(100, BarPos(h, IDC_FTP_TOTAL_BAR));
    qxtest::SaveWindowShot(h, "ftp_upload_done");
    engine.Logoff();
    EXPECT_FALSE(::IsWindow(h));
}

TEST_F(FTPDialogs, LogBoxShowsTheLastCharactersScrolledToTheEnd)
{
    CEventEx cancel;
    CFTPUploadDlg dlg;
    ASSERT_TRUE(dlg.Create(NULL, &cancel));
    dlg.CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
    dlg.ShowWindow(SW_SHOW);
    HWND hLog = ::GetDlgItem(dlg.m_hWnd, IDC_FTP_LOG);

    struct Case
    {
        const char* name;
        int lines;  // of 40 characters with CR LF
    };
    const Case cases[] = {{"20,000 characters", 500}, {"exactly 8000", 200}, {"three lines", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        for (int i = 0; i < c.lines; i++) {
            char line[64];
            snprintf(line, sizeof(line), "log line %05d of the transfer .........\r\n", i);
            log += line;
        }
        dlg.SetLog(log.c_str());
        std::string shown = WholeText(hLog);
        std::string tail = log.size() > 8000 ? log.substr(log.size() - 8000) : log;
        EXPECT_EQ(tail, shown);
        // The last line is in view.
        LRESULT count = ::SendMessageA(hLog, EM_GETLINECOUNT, 0, 0);
        LRESULT first = ::SendMessageA(hLog, EM_GETFIRSTVISIBLELINE, 0, 0);
        if (c.lines > 10) {
            EXPECT_GT(first, count - 10);
        } else {
            EXPECT_EQ(0, first);
        }
        if (c.lines == 500)
            qxtest::SaveWindowShot(dlg.m_hWnd, "ftp_upload_log_tail");
    }
    dlg.DestroyWindow();
}

// Cancel and closing the window only raise the event, once, and leave the
// dialog open for the engine to close.
TEST_F(FTPDialogs, CancelRaisesTheEventOnceAndKeepsTheDialog)
{
    enum Way { kCancelThenClose, kCloseTwice, kEscape };
    const struct
    {
        const char* name;
        Way way;
    } cases[] = {{"Cancel, then close", kCancelThenClose}, {"closed twice", kCloseTwice},
                 {"Escape", kEscape}};
    for (int which = 0; which < 2; which++) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(which == 0 ? "upload: " : "connecting: ") + c.name);
            CEventEx cancel;
            CFTPUploadDlg upload;
            CFTPConnectingDlg connecting;
            CDialog* dlg = which == 0 ? static_cast<CDialog*>(&upload) : &connecting;
            ASSERT_TRUE(which == 0 ? upload.Create(NULL, &cancel) : connecting.Create(NULL, &cancel));
            dlg->ShowWindow(SW_SHOW);
            HWND h = dlg->m_hWnd;
            switch (c.way) {
            case kCancelThenClose:
                Click(h, IDCANCEL);
                EXPECT_TRUE(cancel.IsSet());
                ::SendMessageA(h, WM_CLOSE, 0, 0);
                break;
            case kCloseTwice:
                ::SendMessageA(h, WM_CLOSE, 0, 0);
                EXPECT_TRUE(cancel.IsSet());
                ::SendMessageA(h, WM_CLOSE, 0, 0);
                break;
            case kEscape: {
                ::SetForegroundWindow(h);
                MSG msg = {h, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
                ::IsDialogMessageA(h, &msg);
                break;
            }
            }
            qxtest::PumpMessages(20);
            EXPECT_TRUE(cancel.IsSet());
            EXPECT_TRUE(::IsWindow(h));
            EXPECT_TRUE(::IsWindowVisible(h));
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDCANCEL)));
            dlg->DestroyWindow();
        }
    }
}

// The connecting dialog during a test against a server that never answers:
// its bar runs until the time-out, Cancel waits for the connect, Logoff closes.
TEST_F(FTPDialogs, ConnectingDialogRunsItsBarUntilTheTestEnds)
{
    RequireServer();
    if (IsSkipped())
        return;
    CFTPSettings s;
    Fill(s);
    s.m_nPort = static_cast<WORD>(FtpTestServer::BarePort());
    s.m_dwTimeout = 1500;
    CFTPEngine engine;
    engine.SetSettings(s);
    ASSERT_TRUE(engine.CheckConnection());
    HWND h = engine.m_dlgConnecting.GetSafeHwnd();
    ASSERT_NE(nullptr, h);
    EXPECT_TRUE(::IsWindowVisible(h));
    EXPECT_TRUE(IsCentered(h));
    EXPECT_EQ("Connecting to server...", Text(h));
    HWND hBar = ::GetDlgItem(h, IDC_FTP_CHECK_BAR);
    PBRANGE range = {};
    ::SendMessageA(hBar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(0, range.iLow);
    EXPECT_EQ(100, range.iHigh);
    EXPECT_EQ(100, engine.m_dlgConnecting.m_bar.GetPos());

    int offsets = 0, lastOffset = engine.m_dlgConnecting.m_bar.m_nAnimOffset;
    bool cancelled = false, shot = false;
    std::string status;
    Poller poll(40, [&] {
        if (!::IsWindow(h))
            return true;
        int offset = engine.m_dlgConnecting.m_bar.m_nAnimOffset;
        if (offset != lastOffset)
            offsets++;
        lastOffset = offset;
        if (offsets >= 3 && !shot) {
            status = ItemText(h, IDC_FTP_CHECK_STATUS);
            qxtest::SaveWindowShot(h, "ftp_connecting");
            shot = true;
        }
        if (shot && !cancelled) {
            Click(h, IDCANCEL);
            cancelled = true;
        }
        return false;
    });
    DWORD start = ::GetTickCount();
    ASSERT_TRUE(engine.m_evRunning.WaitUntilReset(20000));
    // Cancel does not cut a connect short: the time-out ends it.
    EXPECT_GE(::GetTickCount() - start, 1000u);
    EXPECT_GE(offsets, 3) << "the bar's colours did not run";
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDCANCEL)));
    EXPECT_FALSE(engine.m_bConnectionOK);
    EXPECT_FALSE(status.empty());
    EXPECT_TRUE(::IsWindow(h));
    engine.Logoff();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_FALSE(engine.m_evCancel.IsSet());
    EXPECT_STREQ("An error occurred connecting to the server, Error:1460", engine.GetLastFTPError());
}

static std::string g_firstCountdownText;

static LRESULT CALLBACK CatchFirstCountdownText(int code, WPARAM w, LPARAM l)
{
    const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(l);
    if (code == HC_ACTION && m->message == WM_SETTEXT && g_firstCountdownText.empty() &&
        ::GetDlgCtrlID(m->hwnd) == IDOK && m->lParam != 0) {
        std::string text = reinterpret_cast<const char*>(m->lParam);
        if (text != "&Retry")
            g_firstCountdownText = text;
    }
    return ::CallNextHookEx(NULL, code, w, l);
}

// The countdown as the user sees it: "Retry in 59 sec" after one tick, Retry
// pressed by itself when it runs out. Without a countdown the dialog goes
// through the prompt seam and waits for an answer.
TEST_F(FTPDialogs, ErrorDialogCountsDownAndRetriesByItself)
{
    qxtest::ScriptedPrompts prompts;  // a countdown dialog never asks the seam
    CFTPErrorDlg dlg;
    dlg.SetMessageText("Kelvane FTP encountered some errors\n\nSomething broke");
    dlg.SetCountdown(TRUE, 60);
    dlg.m_nTickMs = 15;
    std::string message, caption;
    bool icon = false, centered = false;
    // The button's first countdown text is caught as it is set: a poll can
    // miss it when the machine is busy and two ticks pass between looks.
    g_firstCountdownText.clear();
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, CatchFirstCountdownText, NULL,
                                     ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    Poller poll(5, [&] {
        HWND h = qxtest::FindOwnDialog("FTP Error");
        if (h == NULL || ItemText(h, IDOK) == "&Retry")
            return false;
        message = ItemText(h, IDC_FTP_ERROR_TEXT);
        caption = Text(h);
        centered = IsCentered(h);
        for (HWND c = ::GetWindow(h, GW_CHILD); c != NULL; c = ::GetWindow(c, GW_HWNDNEXT)) {
            if (::SendMessageA(c, STM_GETICON, 0, 0) != 0)
                icon = true;
        }
        qxtest::SaveWindowShot(h, "ftp_error_countdown");
        return true;
    });
    DWORD start = ::GetTickCount();
    EXPECT_EQ(IDOK, dlg.DoModal());
    ::UnhookWindowsHookEx(hook);
    EXPECT_GE(::GetTickCount() - start, 59u * 15u);
    EXPECT_EQ("Retry in 59 sec", g_firstCountdownText);
    EXPECT_EQ("Kelvane FTP encountered some errors\n\nSomething broke", message);
    EXPECT_EQ("FTP Error", caption);
    EXPECT_TRUE(icon);
    EXPECT_TRUE(centered);
    EXPECT_TRUE(prompts.Seen().empty());
}

TEST_F(FTPDialogs, ErrorDialogWithoutCountdownWaitsForTheUser)
{
    struct Case
    {
        const char* name;
        int seamAnswer;  // AFX_PROMPT_SHOW: shown and answered by the "user"
        UINT userPress;  // a button id, or WM_CLOSE
        INT_PTR result;
    };
    const Case cases[] = {
        {"user presses Retry", AFX_PROMPT_SHOW, IDOK, IDOK},
        {"user presses Cancel", AFX_PROMPT_SHOW, IDCANCEL, IDCANCEL},
        {"closing the window is Cancel", AFX_PROMPT_SHOW, WM_CLOSE, IDCANCEL},
        {"unattended: the seam cancels", IDCANCEL, 0, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(c.seamAnswer);
        CFTPErrorDlg dlg;
        dlg.SetMessageText("Kelvane FTP encountered some errors\n\nSkipping file");
        dlg.SetCountdown(FALSE, 60);
        dlg.m_nTickMs = 5;
        int polls = 0;
        std::string button;
        Poller poll(10, [&] {
            HWND h = qxtest::FindOwnDialog("FTP Error");
            // Several countdown periods go by without a change.
            if (h == NULL || ++polls < 5)
                return false;
            button = ItemText(h, IDOK);
            if (c.userPress == WM_CLOSE)
                ::PostMessageA(h, WM_CLOSE, 0, 0);
            else
                Click(h, static_cast<int>(c.userPress));
            return true;
        });
        EXPECT_EQ(c.result, dlg.DoModal());
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(static_cast<UINT>(IDD_FTP_ERROR), prompts.Seen()[0].templateId);
        if (c.seamAnswer == AFX_PROMPT_SHOW)
            EXPECT_EQ("&Retry", button);
        else
            EXPECT_EQ(0, polls);
    }
}

// During an upload the error dialog comes up on the worker thread in front
// of the upload dialog, counts down and retries; the file then arrives whole.
TEST_F(FTPDialogs, ErrorDialogDuringAnUploadCountsDownAndRetries)
{
    RequireServer();
    if (IsSkipped())
        return;
    std::string path = MakeFile("cut.bin", 600000, 9);
    FtpTestServer::Control(R"({"cut": {"name": "cut.bin", "after": 200000}})");
    CFTPSettings s;
    Fill(s);
    s.AddFile("cut.bin", path.c_str(), 0);
    CFTPEngine engine;
    engine.m_nRetryCountdown = 60;
    engine.m_nCountdownTick = 40;
    engine.SetSettings(s);
    std::string button, message;
    bool uploadVisible = false;
    Poller poll(5, [&] {
        HWND h = qxtest::FindOwnDialog("FTP Error");
        if (h == NULL || ItemText(h, IDOK).rfind("Retry in ", 0) != 0)
            return false;
        button = ItemText(h, IDOK);
        message = ItemText(h, IDC_FTP_ERROR_TEXT);
        uploadVisible = ::IsWindowVisible(engine.m_dlgUpload.GetSafeHwnd()) != FALSE;
        ::Sleep(10);  // the worker thread is still painting the button's new text
        qxtest::SaveWindowShot(engine.m_dlgUpload.GetSafeHwnd(), "ftp_upload_behind_error");
        qxtest::SaveWindowShot(h, "ftp_error_during_upload");
        return true;
    });
    EXPECT_TRUE(engine.UploadFiles(NULL)) << engine.GetLastFTPError();
    engine.Logoff();
    EXPECT_TRUE(std::regex_match(button, std::regex(R"(Retry in [1-5]?\d sec)"))) << button;
    EXPECT_EQ(0u, message.find("Kelvane FTP encountered some errors\n\n")) << message;
    EXPECT_NE(std::string::npos, message.find(engine.GetFTPError(5).GetString())) << message;
    EXPECT_TRUE(uploadVisible);
    EXPECT_EQ(qxtest::ReadFileBytes(path), qxtest::ReadFileBytes(FtpTestServer::RootPath("cut.bin")));
}

// A run allowed one try or none has no countdown: the first error dialog
// waits for the user, here the prompt seam's Cancel, and the run fails.
TEST_F(FTPDialogs, WithoutTriesLeftTheFirstErrorWaitsForTheUser)
{
    RequireServer();
    if (IsSkipped())
        return;
    for (int tries : {1, 0}) {
        SCOPED_TRACE(tries);
        FtpTestServer::Reset();
        std::string path = MakeFile("cut.bin", 400000, 10);
        FtpTestServer::Control(R"({"cut": {"name": "cut.bin", "after": 100000}})");
        CFTPSettings s;
        Fill(s);
        s.m_nMaxTries = static_cast<BYTE>(tries);
        s.AddFile("cut.bin", path.c_str(), 0);
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDCANCEL);
        CFTPEngine engine;
        engine.SetSettings(s);
        EXPECT_FALSE(engine.UploadFiles(NULL));
        engine.Logoff();
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(static_cast<UINT>(IDD_FTP_ERROR), prompts.Seen()[0].templateId);
                // The seam gets the dialog's message, for an unattended run's report.
        EXPECT_EQ(0u, prompts.Seen()[0].caption.find("Kelvane FTP encountered some errors"))
            << prompts.Seen()[0].caption;
        EXPECT_NE(-1, engine.GetFTPLog().Find("File upload aborted\r\n"));
    }
}
