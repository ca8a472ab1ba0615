// The small dialogs of the main program shown for real: the mail programs'
// auto-close countdown against test windows of their classes, the extraction
// out of a self-extracting backup, the exit question and the message that
// can be turned off.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CDlg_AutoClose.h"
#include "CDlg_DontShowAgain.h"
#include "CDlg_ExitConfirm.h"
#include "CDlg_ExtractFromExe.h"
#include "CDlg_ProgramLinks.h"
#include "CDlg_VerifyAfterBackup.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CSfxArchive.h"
#include "LaterDialogs.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// Runs fn on every tick of a thread timer while it lives.
class Ticker
{
public:
    // The function is kept in a static because a timer procedure gets no user pointer, so two
    // Tickers must not live at the same time: the second would replace the first one's function.
    explicit Ticker(std::function<void()> fn, UINT ms = 10)
    {
        s_fn = std::move(fn);
        // With no window the id passed in is ignored, and the returned one is what KillTimer
        // needs. The tick arrives as a message of this thread, so it runs only while something
        // pumps messages, here the modal loop inside DoModal. That is why the functions can touch
        // the test's locals without locking.
        m_id = ::SetTimer(NULL, 0, ms, Tick);
    }
    ~Ticker()
    {
        ::KillTimer(NULL, m_id);
        // KillTimer does not take back a WM_TIMER that is already queued. A late tick then finds
        // the empty function and does nothing, instead of using captured locals that are gone.
        s_fn = nullptr;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_fn)
            s_fn();
    }
    static std::function<void()> s_fn;
    UINT_PTR m_id;
};
std::function<void()> Ticker::s_fn;

// The newest text set on each control (by id) of the thread's windows while
// it lives.
typedef std::map<int, std::string> TextsSet;
// A WH_CALLWNDPROC hook sees each sent message before the window's own procedure does, so the text
// is copied from the message and not read back from the control. The target map is static because
// a hook procedure has no user pointer either, which allows one watch at a time. The map must
// outlive the watch.
class TextWatch
{
public:
    explicit TextWatch(TextsSet* pTexts)
    {
        s_pTexts = pTexts;
        // No module handle is needed, as the hook covers just this thread and its procedure is in
        // this process.
        m_hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, Proc, NULL, ::GetCurrentThreadId());
    }
    ~TextWatch()
    {
        ::UnhookWindowsHookEx(m_hHook);
        s_pTexts = NULL;
    }

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        const CWPSTRUCT* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // A WM_SETTEXT may carry a null pointer, from which no std::string can be built. Assigning
        // through the control id overwrites the earlier text, so after the run the map holds the
        // last one set.
        if (code == HC_ACTION && pMsg->message == WM_SETTEXT && s_pTexts != NULL && pMsg->lParam != 0)
            (*s_pTexts)[::GetDlgCtrlID(pMsg->hwnd)] = reinterpret_cast<const char*>(pMsg->lParam);
        return ::CallNextHookEx(NULL, code, wParam, lParam);
    }
    static TextsSet* s_pTexts;
    HHOOK m_hHook;
};
TextsSet* TextWatch::s_pTexts = NULL;

// Returns NULL while no such dialog is up. The tick functions take that as "not yet" and try again
// at the next tick.
HWND Dialog(const char* caption)
{
    return qxtest::FindOwnDialog(caption);
}

// Sends the notification a button would send to its parent. SendMessage returns after the handler
// has run, so the dialog may already be ending by then; anything needed from its controls has to
// be read before the call.
void Click(HWND hDlg, int id)
{
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, id)));
}

// Text beyond 1023 characters is cut to fit the buffer.
std::string ItemText(HWND hDlg, int id)
{
    char text[1024] = "";
    ::GetDlgItemTextA(hDlg, id, text, sizeof(text));
    return text;
}

// A stand-in for a mail program's main window: it closes on WM_CLOSE, or
// refuses to.
LRESULT CALLBACK MailWndProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Swallowing WM_CLOSE keeps the window alive; passed on, DefWindowProc would destroy it.
    if (msg == WM_CLOSE && ::GetPropA(hWnd, "refuse") != NULL)
        return 0;
    return ::DefWindowProcA(hWnd, msg, wp, lp);
}

// Later calls with the same class name fail to register it again. The result is not checked
// because the class from the first call is still there with the same window procedure.
HWND MailWindow(const char* className, const char* title, bool refuses)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MailWndProc;
    wc.hInstance = ::GetModuleHandleA(NULL);
    wc.lpszClassName = className;
    ::RegisterClassA(&wc);
    // Without WS_VISIBLE the window stays hidden, so it has to be found by its class or title and
    // not by being on screen.
    HWND hWnd = ::CreateWindowA(className, title, WS_OVERLAPPED, 0, 0, 100, 100, NULL, NULL, wc.hInstance, NULL);
    // The value 1 only has to differ from NULL, which is what GetPropA returns when the property
    // is missing.
    if (refuses)
        ::SetPropA(hWnd, "refuse", reinterpret_cast<HANDLE>(1));
    return hWnd;
}

}  // namespace

// No row gets any input: the dialog has to end through its own ticks. Without a window it ends at
// tick 0, with one that closes at tick 1. With one that refuses and a timeout of 3, the last
// countdown shows 0 sec and the dialog gives up with m_nElapsed at 4, one past the timeout.
TEST(StartupDialogs, AutoCloseCountsDownByItself)
{
    struct Case
    {
        const char* name;
        int client;
        const char* windowClass;  // NULL: no window
        const char* title;
        bool refuses;
        bool unattended;
        int want;
        int ticks;
    };
    const Case kCases[] = {
        {"not running", CDlg_AutoClose::kOutlookExpress, NULL, NULL, false, false, IDOK, 0},
        {"OE browser closes", CDlg_AutoClose::kOutlookExpress, "Outlook Express Browser Class", "", false, false, IDOK, 1},
        {"OE closes, unattended", CDlg_AutoClose::kOutlookExpress, "Outlook Express", "", false, true, IDOK, 1},
        {"Outlook by title", CDlg_AutoClose::kOutlook, "QxTestOutlook", "Microsoft Outlook", false, false, IDOK, 1},
        {"Outlook refuses", CDlg_AutoClose::kOutlook, "rctrl_renwnd32", "", true, false, IDCANCEL, 4},
        {"OE refuses, unattended", CDlg_AutoClose::kOutlookExpress, "Outlook Express", "", true, true, IDCANCEL, 4},
        {"no such client", 7, NULL, NULL, false, false, IDCANCEL, 0},
    };
    qxtest::AllowDialogs allow;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HWND hMail = c.windowClass != NULL ? MailWindow(c.windowClass, c.title, c.refuses) : NULL;
        CDlg_AutoClose dialog;
        dialog.m_nClient = c.client;
        dialog.m_nTimeout = 3;
        dialog.m_nTickMs = 20;
        // The handler is installed as a raw pointer, so this owner has to keep it alive until the
        // previous handler is put back below, before the row ends.
        std::unique_ptr<CCancelAllPrompts> unattended;
        CPromptHandler* pPrevious = NULL;
        if (c.unattended) {
            unattended.reset(new CCancelAllPrompts());
            pPrevious = AfxSetPromptHandler(unattended.get());
        }
        // Every text the dialog gives its two lines, as it sets them: a
        // sampling timer can miss the last countdown under load.
        TextsSet texts;
        {
            // The inner scope removes the hook as soon as DoModal returns, so the map holds
            // nothing set after the run.
            TextWatch watch(&texts);
            EXPECT_EQ(c.want, dialog.DoModal());
        }
        // Indexing gives an empty string for a control whose text was never set, as can happen
        // when the dialog ends at once.
        const std::string message = texts[IDC_AUTOCLOSE_MESSAGE], countdown = texts[IDC_AUTOCLOSE_COUNTDOWN];
        if (c.unattended)
            AfxSetPromptHandler(pPrevious);
        EXPECT_EQ(c.ticks, dialog.m_nElapsed);
        // A refusing window must still exist afterwards. In the other rows it must be gone, or
        // never have been created.
        EXPECT_EQ(!c.refuses, hMail == NULL || !::IsWindow(hMail));
        if (c.client == CDlg_AutoClose::kOutlook)
            EXPECT_EQ("Trying to close Outlook (2002/2003), Please wait...", message);
        if (c.refuses)
            EXPECT_EQ("Will keep trying for 0 sec", countdown);
        // DestroyWindow does not go through WM_CLOSE, so the refusal does not hold it up. Left
        // alive, the window could be found by a later row looking for the same class.
        if (hMail != NULL && ::IsWindow(hMail))
            ::DestroyWindow(hMail);
    }
}

// The window refuses to close so that the dialog stays up long enough for a picture. The limit of
// 60 ticks is far beyond the 2 ticks the shot waits for, so it is the click on Cancel that
// normally ends the dialog.
TEST(StartupDialogs, AutoCloseScreenshot)
{
    qxtest::AllowDialogs allow;
    HWND hMail = MailWindow("Outlook Express Browser Class", "", true);
    CDlg_AutoClose dialog;
    dialog.m_nClient = CDlg_AutoClose::kOutlookExpress;
    dialog.m_nTimeout = 60;
    dialog.m_nTickMs = 50;
    Ticker shoot([&] {
        HWND h = Dialog("Auto close");
        if (h != NULL && dialog.m_nElapsed >= 2) {
            qxtest::SaveWindowShot(h, "auto_close");
            Click(h, IDCANCEL);
        }
    }, 30);
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    ::DestroyWindow(hMail);
}

// The box is stored on OK and dropped on Cancel: starting from 0, ticked with OK gives 1, ticked
// with Cancel leaves 0.
TEST(StartupDialogs, ExitQuestionStoresItsCheckBox)
{
    CMRegistryData& settings = theGlobals.m_Registry;
    const int saved = settings.ShowExitConfirmDlg;
    qxtest::AllowDialogs allow;
    struct Case
    {
        const char* name;
        int before;
        bool tick;
        int button;
        int after;
    };
    const Case kCases[] = {
        {"ticked, OK", 0, true, IDOK, 1},
        {"ticked, Cancel", 0, true, IDCANCEL, 0},
        {"unticked, OK", 1, false, IDOK, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        settings.ShowExitConfirmDlg = c.before;
        CDlg_ExitConfirm dialog;
        Ticker drive([&] {
            HWND h = Dialog("Quillmoor Zede Razuvov");
            // The handle can be found before the dialog is shown. Waiting until it is visible
            // keeps the check box from being set ahead of the dialog's own initialisation.
            if (h == NULL || !::IsWindowVisible(h))
                return;
            if (c.tick && c.before == 0)
                qxtest::SaveWindowShot(h, "exit_confirm");
            ::CheckDlgButton(h, IDC_EXIT_DONT_ASK, c.tick ? BST_CHECKED : BST_UNCHECKED);
            Click(h, c.button);
        });
        EXPECT_EQ(c.button, dialog.DoModal());
        EXPECT_EQ(c.after, settings.ShowExitConfirmDlg);
    }
    // Stored with the other settings: the value in the settings key. The
    // key is shared with the whole-program checks, so it gets its values back.
    qxtest::SavedKey savedKey(HKEY_CURRENT_USER, settings.m_strMainKey, 1);
    HKEY hKey = NULL;
    // This opens the key if it exists and creates it otherwise, so the check does not depend on an
    // earlier run having left one.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, settings.m_strMainKey, 0, NULL, 0, KEY_ALL_ACCESS,
                                               NULL, &hKey, NULL));
    ::RegCloseKey(hKey);
    settings.ShowExitConfirmDlg = 1;
    settings.SaveRegistry();
    // Starting from 7 keeps a failed read from passing as the expected 1.
    DWORD value = 7, size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, ::RegGetValueA(HKEY_CURRENT_USER, settings.m_strMainKey, "ShowExitConfirmDlg",
                                            RRF_RT_REG_DWORD, NULL, &value, &size));
    EXPECT_EQ(1u, value);
    // The settings object is global and outlives this test, so its value in memory is put back as
    // well as the one in the registry.
    settings.ShowExitConfirmDlg = saved;
    settings.SaveRegistry();
}

TEST(StartupDialogs, MessageThatCanBeTurnedOff)
{
    qxtest::AllowDialogs allow;
    for (bool tick : {true, false}) {
        SCOPED_TRACE(tick);
        CDlg_DontShowAgain dialog;
        dialog.m_strMessage.LoadString(IDS_OFM_NOT_RUNNING);
        std::string shown;
        Ticker drive([&] {
            HWND h = Dialog("Quillmoor Zede Razuvov");
            if (h == NULL || !::IsWindowVisible(h))
                return;
            // Read before the click, since the controls are gone once DoModal has returned. The
            // dialog object's m_bDontShow, in contrast, is checked afterwards.
            shown = ItemText(h, IDC_DSA_MESSAGE);
            if (tick)
                qxtest::SaveWindowShot(h, "dont_show_again");
            ::CheckDlgButton(h, IDC_DSA_CHECK, tick ? BST_CHECKED : BST_UNCHECKED);
            Click(h, IDOK);
        });
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ(std::string(qxtest::ResourceText(IDS_OFM_NOT_RUNNING)), shown);
        EXPECT_EQ(tick ? TRUE : FALSE, dialog.m_bDontShow);
    }
}

namespace {

// A zip archive with one stored entry "a.txt" = "hello" (CRC 0x3610A686).
std::string TinyZip()
{
    // Zip fields are little-endian, low byte first. For example u32(0x04034B50) writes the low
    // word 0x4B50 as 50 4B and then 0x0403 as 03 04, which gives the bytes "PK", 3, 4.
    auto u16 = [](unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    auto u32 = [&](unsigned long v) { return u16(v & 0xFFFF) + u16((v >> 16) & 0xFFFF); };
    const std::string name = "a.txt", data = "hello";
    const unsigned long crc = 0x3610A686;
    // Method 0 means stored, so both sizes are 5, the length of the data. The date 0x21 is (1 <<
    // 5) + 1, month 1 and day 1, since neither may be 0. The header takes 30 bytes, and with 5 of
    // name and 5 of data this part is 40 bytes long.
    std::string local = u32(0x04034B50) + u16(10) + u16(0) + u16(0) + u16(0) + u16(0x21)  // signature .. date
                        + u32(crc) + u32(5) + u32(5) + u16(5) + u16(0) + name + data;
    // Repeats the entry's values for the directory; a change to the name, data or CRC has to reach
    // both records. The last number before the name is the offset of the local header, 0 because
    // the entry starts the file. The length is 46 + 5 = 51 bytes.
    std::string central = u32(0x02014B50) + u16(20) + u16(10) + u16(0) + u16(0) + u16(0) + u16(0x21) + u32(crc) +
                          u32(5) + u32(5) + u16(5) + u16(0) + u16(0) + u16(0) + u16(0) + u32(0) + u32(0) + name;
    // Points back to the directory: its size, 51, and its offset, 40, which equals the length of
    // the local part before it. With these 22 bytes the archive is 113 bytes long.
    std::string end = u32(0x06054B50) + u16(0) + u16(0) + u16(1) + u16(1) + u32(central.size()) +
                      u32(local.size()) + u16(0);
    return local + central + end;
}

// Extracts program in the dialog, answering the outcome box; the status text.
int ExtractIn(CDlg_ExtractFromExe& dialog, std::string& status, std::string& output)
{
    // Stands for "not extracted yet". Once Extract has returned another value, the check in the
    // tick stops a second extraction while the posted Cancel is still waiting.
    int result = -1;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);  // the dialog itself
    prompts.Answer(IDOK);             // the outcome box
    Ticker drive([&] {
        HWND h = Dialog("Extract backup from a self-extracting backup");
        if (h == NULL || !::IsWindowVisible(h) || result != -1)
            return;
        // Called directly and not through the button, so that its return code can be compared.
        // Both texts are read before the dialog is told to close.
        result = dialog.Extract();
        status = ItemText(h, IDC_EXTRACT_STATUS);
        output = ItemText(h, IDC_EXTRACT_OUTPUT);
        if (result == CSfxArchive::SFX_OK)
            qxtest::SaveWindowShot(h, "extract_from_exe");
        ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    });
    // The dialog's own result is of no interest, as it is closed with Cancel in each case; the
    // code from Extract is what counts.
    dialog.DoModal();
    return result;
}

}  // namespace

TEST(StartupDialogs, ExtractFromASelfExtractingBackup)
{
    qxtest::AllowDialogs allow;
    theColors.SetSlots(FALSE);  // the palette the program loads at start-up
    const std::string folder = qxtest::TestFolder() + "\\sfx";
    ::CreateDirectoryA(folder.c_str(), NULL);
    const std::string zip = TinyZip();
    qxtest::WriteFileBytes(folder + "\\src_shfolder.dll", "dll");
    qxtest::WriteFileBytes(folder + "\\Job.qxr", zip);
    CSfxArchive writer;
    ASSERT_TRUE(writer.AddFile((folder + "\\src_shfolder.dll").c_str()));
    ASSERT_TRUE(writer.AddFile((folder + "\\Job.qxr").c_str()));
    const std::string program = folder + "\\Job.exe";
    ASSERT_EQ(CSfxArchive::SFX_OK, writer.Create(IDR_SFX_EXE, program.c_str(), NULL, NULL));

    struct Case
    {
        const char* name;
        std::string program;
        int want;
        const char* status;
        std::string output;
    };
    qxtest::WriteFileBytes(folder + "\\plain.exe", "MZ plain program");
    // A self-extracting program whose entries hold no backup.
    CSfxArchive noBackup;
    ASSERT_TRUE(noBackup.AddFile((folder + "\\src_shfolder.dll").c_str()));
    const std::string noBackupProgram = folder + "\\NoBackup.exe";
    ASSERT_EQ(CSfxArchive::SFX_OK, noBackup.Create(IDR_SFX_EXE, noBackupProgram.c_str(), NULL, NULL));
    // The order of the first two rows matters. Job.qxr already lies in the folder, so the first
    // extraction goes to Job(1).qxr, and the second to Job(2).qxr because the first one's output
    // is still there. The last two rows tell a program without an archive marker, which leaves the
    // status empty, from one with an archive but no backup, which reports it.
    const Case kCases[] = {
        {"next to the archive: (1)", program, CSfxArchive::SFX_OK, "1 files extracted successfully", folder + "\\Job(1).qxr"},
        {"again: (2)", program, CSfxArchive::SFX_OK, "1 files extracted successfully", folder + "\\Job(2).qxr"},
        {"plain program", folder + "\\plain.exe", CSfxArchive::SFX_ERR_NO_MARKER, "", ""},
        {"no backup inside", noBackupProgram, CSfxArchive::SFX_ERR_NO_FILES, "Archive contains no data", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDlg_ExtractFromExe dialog;
        dialog.m_strProgram = c.program.c_str();
        std::string status, output;
        EXPECT_EQ(c.want, ExtractIn(dialog, status, output));
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.output, output);
        // The extracted file has to match the packed backup byte for byte, not merely exist under
        // the right name.
        if (!c.output.empty())
            EXPECT_EQ(zip, qxtest::ReadFileBytes(c.output));
    }
    // For unzip -t on the Linux side (extract_unzip_check.sh).
    if (const char* dir = getenv("QX_EXTRACT_ORACLE")) {
        ::CreateDirectoryA(dir, NULL);
        ::CopyFileA((folder + "\\Job(1).qxr").c_str(), (std::string(dir) + "\\Job(1).qxr").c_str(), FALSE);
    }

    // Without an archive entry: no data.
    CSfxArchive other;
    ASSERT_TRUE(other.AddFile((folder + "\\src_shfolder.dll").c_str()));
    const std::string empty = folder + "\\Empty.exe";
    ASSERT_EQ(CSfxArchive::SFX_OK, other.Create(IDR_SFX_EXE, empty.c_str(), NULL, NULL));
    CDlg_ExtractFromExe dialog;
    dialog.m_strProgram = empty.c_str();
    std::string status, output;
    EXPECT_EQ(CSfxArchive::SFX_ERR_NO_FILES, ExtractIn(dialog, status, output));
    EXPECT_EQ("Archive contains no data", status);
    EXPECT_EQ("", output);
}

TEST(StartupDialogs, ProgramLinksShowOnlyTheAddressesGiven)
{
    qxtest::AllowDialogs allow;
    struct Case
    {
        const char* web;
        const char* mail;
        const char* webText;
        const char* mailText;
    };
    const Case kCases[] = {
        {"http://example.org/", "help@example.org", "http://example.org/", "help@example.org"},
        {"http://example.org/", "", "http://example.org/", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mail);
        CDlg_ProgramLinks dialog;
        dialog.m_strText1 = "Program";
        dialog.m_strWeb = c.web;
        dialog.m_strMail = c.mail;
        std::string web, mail, text1;
        Ticker drive([&] {
            HWND h = Dialog("Program links");
            if (h == NULL || !::IsWindowVisible(h))
                return;
            text1 = ItemText(h, IDC_LINKS_TEXT1);
            web = ItemText(h, IDC_LINKS_WEB);
            mail = ItemText(h, IDC_LINKS_MAIL);
            qxtest::SaveWindowShot(h, mail.empty() ? "program_links_web" : "program_links");
            Click(h, IDOK);
        });
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ("Program", text1);
        EXPECT_EQ(c.webText, web);
        EXPECT_EQ(c.mailText, mail);
        // An empty address must give an empty link, not a bare "mailto:". The temporary string
        // lives until the end of the whole comparison, so its pointer stays valid. The link is
        // read after DoModal, from the dialog object and not from a window.
        EXPECT_STREQ(*c.mail ? (std::string("mailto:") + c.mail).c_str() : "", dialog.m_ctlMail.GetHyperLink());
    }
}

// The My Programs details page reaches this dialog through the page hook.
TEST(StartupDialogs, ProgramLinksOpenFromThePageHookWithTheDefinitionsTexts)
{
    qxtest::AllowDialogs allow;
    ProgramLinksInfo info;
    info.author = "A. Author";
    info.company = "Example Company";
    info.date = "2004-05-06";
    info.homePage = "http://example.org/";
    info.email = "help@example.org";
    // The dialog object is created inside RunProgramLinksDialog and is out of reach here, so the
    // tick copies the texts from the window before clicking OK.
    std::string texts[3], web, mail;
    Ticker drive([&] {
        HWND h = Dialog("Program links");
        if (h == NULL || !::IsWindowVisible(h))
            return;
        texts[0] = ItemText(h, IDC_LINKS_TEXT1);
        texts[1] = ItemText(h, IDC_LINKS_TEXT2);
        texts[2] = ItemText(h, IDC_LINKS_TEXT3);
        web = ItemText(h, IDC_LINKS_WEB);
        mail = ItemText(h, IDC_LINKS_MAIL);
        Click(h, IDOK);
    });
    EXPECT_EQ(IDOK, RunProgramLinksDialog(info));
    // Author, company and date fill the three text lines in that order.
    EXPECT_EQ("A. Author", texts[0]);
    EXPECT_EQ("Example Company", texts[1]);
    EXPECT_EQ("2004-05-06", texts[2]);
    EXPECT_EQ("http://example.org/", web);
    EXPECT_EQ("help@example.org", mail);
}

TEST(StartupDialogs, VerifyAfterBackupAnswersOkOrCancel)
{
    qxtest::AllowDialogs allow;
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        CDlg_VerifyAfterBackup dialog;
        Ticker drive([&] {
            HWND h = Dialog("Test the backup");
            if (h == NULL || !::IsWindowVisible(h))
                return;
            // One picture is enough, as both rounds open the same dialog and differ only in the
            // button.
            if (button == IDOK)
                qxtest::SaveWindowShot(h, "verify_after_backup");
            Click(h, button);
        });
        EXPECT_EQ(button, dialog.DoModal());
    }
}
