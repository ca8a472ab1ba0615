// The main dialog in a test: created modeless over fixture pages that stand
// in for the top-level wizard pages, with the outside actions recorded, the
// application-data folder redirected and a thread object whose main window
// it is, so that keys go through the application's message loop.
#pragma once
#include <afxwin.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CKPageDlg.h"
#include "COutsideActions.h"
#include "CQXRProApp.h"
#include "CQXRProDlg.h"
#include "LaterDialogs.h"
#include "TestSupport.h"

namespace mainfixture {

class RecordedActions : public COutsideActions
{
public:
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int) override
    {
        executed.push_back(std::string(verb ? verb : "") + "|" + (file ? file : "") + "|" +
                           (parameters ? parameters : ""));
    }
    void DisplayHelpTopic(HWND, LPCSTR path) override { help.push_back(path); }
    void NavigateBrowser(LPCSTR url) override { browsed.push_back(url); }
    BOOL OpenLink(HWND, LPCSTR url) override
    {
        browsed.push_back(url);
        return TRUE;
    }
    void PlaySoundFile(LPCSTR) override {}
    void Clear()
    {
        executed.clear();
        help.clear();
        browsed.clear();
    }
    std::vector<std::string> executed, help, browsed;
};

// What the fixture pages were told: template id -> the commands they got.
std::map<UINT, std::vector<UINT>>& PageCommands();

// A page of the wizard for the tests: an empty child dialog made in memory
// under the template id of the page it stands for.
class CFixturePage : public CKPageDlg
{
public:
    explicit CFixturePage(UINT id) : CKPageDlg(id), m_nId(id) {}
    UINT m_nId;
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Registers a fixture page under every top-level id (or none) while it lives.
class FixturePages
{
public:
    // bNone: no page at all, whatever pages the build has.
    explicit FixturePages(BOOL bNone = FALSE);
    ~FixturePages();

private:
    CQXRProDlg::PageFactory m_previous[CQXRProDlg::kPageCount];
};

// Records the calls of the dialogs other parts bring while it lives.
class LaterDialogRecorder
{
public:
    explicit LaterDialogRecorder(int answer = IDOK);
    ~LaterDialogRecorder();
    std::vector<std::pair<LaterDialog, std::string>> calls;

private:
    LaterDialogRunner m_previous[static_cast<int>(LaterDialog::Count)];
};

class MainDialogTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the dialog (with fixture pages unless told otherwise).
    void Open(BOOL withPages = TRUE, const CString& restorePath = CString());
    // Opens with the constructors the page table holds now (a test's own mix).
    void OpenWithTheTableAsItIs(const CString& restorePath = CString());
    void Close();
    // Makes the page current the way a page does.
    void Show(UINT pageId);
    UINT Current() { return m_pDlg->GetCurrentPageId(); }
    // A key through the application's message loop, with these keys held.
    void Press(UINT virtualKey, std::set<int> held = {});
    // TRUE while the window has not been ended.
    BOOL IsOpen() { return m_pDlg != NULL && m_pDlg->GetSafeHwnd() != NULL && m_pDlg->IsWindowVisible(); }
    void Command(UINT id) { m_pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    HMODULE m_hLang = NULL;
    HINSTANCE m_hPrevious = NULL;
    std::string m_folder;
    std::unique_ptr<qxtest::AppDataRedirect> m_appData;
    RecordedActions m_actions;
    COutsideActions* m_pPreviousActions = NULL;
    std::unique_ptr<FixturePages> m_pages;
    std::unique_ptr<CQXRProApp> m_pApp;
    CWinThread* m_pPreviousThread = NULL;
    std::unique_ptr<CQXRProDlg> m_pDlg;
    std::unique_ptr<qxtest::AllowDialogs> m_pAllow;  // the main window itself
    std::set<int> m_held;
    int m_savedShowExit = 1;
    int m_savedWelcome = 0;
    int m_savedOFM = 0;
    int m_savedTempType = 0;
    CString m_savedTempPath;
};

}  // namespace mainfixture
