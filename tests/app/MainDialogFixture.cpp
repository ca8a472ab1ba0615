/*
 * Runs the main dialog inside a test process and puts back the global state it changes. SetUp
 * points resources, settings, outside actions and key state at test versions; Open or
 * OpenWithTheTableAsItIs then builds the application object and the dialog over whatever page
 * factories are registered. Commands reach the fixture pages as window messages and end up in
 * PageCommands, while later dialogs are answered by LaterDialogRecorder. TearDown closes the
 * dialog first, then undoes the replacements.
 */
#include "MainDialogFixture.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CInstanceSection.h"
#include "resource.h"

namespace mainfixture {

namespace {

// Keeps the trailing backslash: "C:\t\a.exe" gives "C:\t\". With no backslash, npos + 1 wraps to 0
// and the result is empty.
std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.rfind('\\') + 1);
}

// An empty child dialog template: style, no controls, position and size.
struct EmptyPageTemplate
{
    DLGTEMPLATE dlg;
    // Three zero words after the header mean no menu, the default dialog class and an empty title.
    WORD menu, windowClass, title;
};

const EmptyPageTemplate kTemplate = {
    {DS_CONTROL | WS_CHILD, 0, 0, 0, 0, 300, 200}, 0, 0, 0,
};

template <UINT id>
CKPageDlg* MakePage()
{
    return new CFixturePage(id);
}

// Must follow the order of the page table, because FixturePages pairs entry i here with entry i
// there.
const CQXRProDlg::PageFactory kFactories[CQXRProDlg::kPageCount] = {
    MakePage<2001>, MakePage<2002>, MakePage<2174>, MakePage<2022>, MakePage<2031>,
    MakePage<2186>, MakePage<2033>, MakePage<2243>, MakePage<2039>, MakePage<2054>,
    MakePage<2058>, MakePage<2056>, MakePage<2225>, MakePage<2069>,
};

// Points at the running test's m_held between SetUp and TearDown. A plain function pointer cannot
// capture the fixture, so IsHeld reads the keys through this.
std::set<int>* g_pHeld = NULL;

BOOL IsHeld(int virtualKey)
{
    return g_pHeld != NULL && g_pHeld->count(virtualKey) != 0;
}

}  // namespace

std::map<UINT, std::vector<UINT>>& PageCommands()
{
    static std::map<UINT, std::vector<UINT>> commands;
    return commands;
}

BOOL CFixturePage::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    (void)nIDTemplate;
    // The template comes from memory, so the id needs no dialog resource.
    return CreateIndirect(&kTemplate.dlg, pParentWnd);
}

BOOL CFixturePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menu and accelerator commands carry no control handle, and neither does
    // MainDialogTest::Command. Notifications from controls have one and go to the base class.
    if (lParam == 0) {
        PageCommands()[m_nId].push_back(LOWORD(wParam));
        return TRUE;
    }
    return CKPageDlg::OnCommand(wParam, lParam);
}

FixturePages::FixturePages(BOOL bNone)
{
    for (int i = 0; i < CQXRProDlg::kPageCount; i++)
        m_previous[i] = CQXRProDlg::SetPageFactory(CQXRProDlg::GetPageTable()[i].templateId,
                                                   bNone ? NULL : kFactories[i]);
}

FixturePages::~FixturePages()
{
    for (int i = 0; i < CQXRProDlg::kPageCount; i++)
        CQXRProDlg::SetPageFactory(CQXRProDlg::GetPageTable()[i].templateId, m_previous[i]);
}

LaterDialogRecorder::LaterDialogRecorder(int answer)
{
    for (int i = 0; i < static_cast<int>(LaterDialog::Count); i++) {
        const LaterDialog which = static_cast<LaterDialog>(i);
        // The runner captures this, so the recorder must stay in place until its destructor
        // restores the earlier runners.
        m_previous[i] = SetLaterDialogRunner(which, [this, which, answer](const CString& argument) {
            calls.push_back({which, argument.GetString()});
            return answer;
        });
    }
}

LaterDialogRecorder::~LaterDialogRecorder()
{
    for (int i = 0; i < static_cast<int>(LaterDialog::Count); i++)
        SetLaterDialogRunner(static_cast<LaterDialog>(i), m_previous[i]);
}

void MainDialogTest::SetUp()
{
    const std::string dll = ProgramFolder() + "QXRLang.dll";
    m_hLang = LoadLibraryA(dll.c_str());
    ASSERT_TRUE(m_hLang != NULL) << dll;
    m_hPrevious = AfxGetResourceHandle();
    AfxSetResourceHandle(m_hLang);
    m_folder = qxtest::TestFolder();
    m_appData = std::make_unique<qxtest::AppDataRedirect>(m_folder + "\\AppData");
    m_pPreviousActions = SetOutsideActions(&m_actions);
    theGlobals.LoadResources();
    CMRegistryData& settings = theGlobals.m_Registry;
    m_savedShowExit = settings.ShowExitConfirmDlg;
    m_savedWelcome = settings.ShowWelcomeScreen;
    m_savedOFM = settings.ShowOFMDlg;
    settings.ShowExitConfirmDlg = 1;
    settings.ShowWelcomeScreen = 0;
    settings.ShowOFMDlg = 0;
    // Work folders below this test's folder: other test programs use the
    // shared work root at the same time.
    m_savedTempType = settings.TempType;
    m_savedTempPath = settings.TempUserPath;
    settings.TempType = 1;
    settings.TempUserPath = (m_folder + "\\Temp").c_str();
    CreateDirectoryA(settings.TempUserPath, NULL);
    PageCommands().clear();
    g_pHeld = &m_held;
    CQXRProDlg::s_fnIsKeyDown = IsHeld;
}

void MainDialogTest::TearDown()
{
    Close();
    // Back to the real keyboard; the 0x8000 bit of GetKeyState is set while the key is down.
    CQXRProDlg::s_fnIsKeyDown = [](int vk) { return (::GetKeyState(vk) & 0x8000) != 0; };
    g_pHeld = NULL;
    CBackupManager& engine = theBackupManager;
    engine.m_dwPasswordExit = 0;
    engine.m_Notifier.m_evRunning.Reset();
    engine.m_Notifier.m_evStop.Reset();
    engine.m_ProjectDataManager.m_dwLoadedJob = 0;
    // Runs while the temp settings still name this test's folder.
    engine.m_ProjectDataManager.DeleteWorkFolder(TRUE);
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.ShowExitConfirmDlg = m_savedShowExit;
    settings.ShowWelcomeScreen = m_savedWelcome;
    settings.ShowOFMDlg = m_savedOFM;
    settings.TempType = m_savedTempType;
    settings.TempUserPath = m_savedTempPath;
    SetOutsideActions(m_pPreviousActions);
    m_appData.reset();
    // The handle is put back before the DLL is freed, so MFC is not left with an unloaded module.
    AfxSetResourceHandle(m_hPrevious);
    if (m_hLang != NULL)
        FreeLibrary(m_hLang);
}

void MainDialogTest::Open(BOOL withPages, const CString& restorePath)
{
    // The factories must be registered before the dialog is created.
    m_pages = std::make_unique<FixturePages>(!withPages);
    OpenWithTheTableAsItIs(restorePath);
}

void MainDialogTest::OpenWithTheTableAsItIs(const CString& restorePath)
{
    m_pApp = std::make_unique<CQXRProApp>();
    m_pPreviousThread = AfxGetThread();
    AfxSetThread(m_pApp.get());
    m_pAllow = std::make_unique<qxtest::AllowDialogs>();
    m_pDlg = std::make_unique<CQXRProDlg>(restorePath);
    m_pApp->m_pMainWnd = m_pDlg.get();
    ASSERT_TRUE(m_pDlg->Create(IDD_QXRPRO_DIALOG, NULL));
    qxtest::PumpMessages();
}

// May be called again after a test has closed the dialog itself, since each step copes with an
// empty pointer. The window goes before its object, and the previous thread is set again before
// the application object is deleted.
void MainDialogTest::Close()
{
    if (m_pDlg) {
        if (m_pDlg->GetSafeHwnd() != NULL)
            m_pDlg->DestroyWindow();
        m_pDlg.reset();
    }
    m_pAllow.reset();
    if (m_pApp) {
        m_pApp->m_pMainWnd = NULL;
        AfxSetThread(m_pPreviousThread);
        m_pApp.reset();
    }
    m_pages.reset();
    qxtest::PumpMessages();
}

void MainDialogTest::Show(UINT pageId)
{
    m_pDlg->m_Pages.SendMessage(WM_KPAGES_GOTOPAGE, 0, (LPARAM)pageId);
    ASSERT_EQ(pageId, Current());
}

void MainDialogTest::Press(UINT virtualKey, std::set<int> held)
{
    m_held = held;
    // Windows reports keys pressed with Alt as WM_SYSKEYDOWN, so VK_F4 with VK_MENU held is posted
    // that way.
    const UINT message = held.count(VK_MENU) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    ::PostMessageA(m_pDlg->m_hWnd, message, virtualKey, 1);
    MSG msg;
    // PumpMessage would block on an empty queue, so the peek checks first and leaves the message
    // for it to take. The held keys are cleared only once the queue is drained.
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
        if (!m_pApp->PumpMessage())
            break;
    }
    m_held.clear();
}

}  // namespace mainfixture
