/*
 * Puts replaceable functions between callers and the dialogs, the choose-backup page and quick
 * restore. A call looks up the stored function and runs it, or writes a trace line when there is
 * none. The runner table, the program-links runner and the quick restore factory are
 * function-local statics that receive their defaults on first use, so they are ready even for a
 * call made during static initialisation. The open-backup handler alone starts empty. Each setter
 * returns the previous function, which lets a caller put it back afterwards.
 */
#include "LaterDialogs.h"

#include "CDlg_Cataloging.h"
#include "CDlg_EraseDisc.h"
#include "CDlg_ExitConfirm.h"
#include "CDlg_ExtractFromExe.h"
#include "CDlg_FileFilters.h"
#include "CDlg_ManageJobs.h"
#include "CDlg_ProgramLinks.h"
#include "CDlg_Preferences.h"
#include "CDlg_Scheduler.h"
#include "CDlg_Test.h"
#include "CDlg_UninstallRestored.h"
#include "CDlg_VerifyAfterBackup.h"
#include "CDlg_Welcome.h"
#include "CQuickRestoreMgr.h"
#include "CBackupManager.h"
#include "CGlobals.h"
#include "CKPropertiesPages.h"
#include "CLogger.h"
#include "CShellTreeCtrl.h"
#include "CWizardHost.h"

namespace {

int RunEraseDisc(const CString&)
{
    CDlg_EraseDisc dialog(AfxGetMainWnd());
    return static_cast<int>(dialog.DoModal());
}

int RunManageJobs(const CString&)
{
    CDlg_ManageJobs dialog(AfxGetMainWnd());
    return static_cast<int>(dialog.DoModal());
}

int RunTestBackup(const CString&)
{
    CDlg_Test dialog(AfxGetMainWnd());
    return static_cast<int>(dialog.DoModal());
}

int RunUninstallRestored(const CString&)
{
    CDlg_UninstallRestored dialog(AfxGetMainWnd());
    return static_cast<int>(dialog.DoModal());
}

int RunCatalogue(const CString&)
{
    CDlg_Cataloging dialog(AfxGetMainWnd());
    // Evaluated when the dialog asks, not when it opens, so it follows the current page. Without a
    // wizard host the answer is FALSE.
    dialog.m_fnIsHomePageShown = [] {
        CWizardHost* pHost = GetWizardHost();
        return pHost != NULL && pHost->GetCurrentPageId() == 2001 ? TRUE : FALSE;
    };
    return static_cast<int>(dialog.DoModal());
}

// For dialogs that need nothing but an owner; the argument is there only to fit LaterDialogRunner.
template <class Dialog>
int RunPlain(const CString&)
{
    Dialog dialog(AfxGetMainWnd());
    return static_cast<int>(dialog.DoModal());
}

// The My Folders size count reads the rules that the filters dialog edits
// in place: it waits while the dialog is open and counts again afterwards.
class SizeCountPause
{
public:
    // The running state is read in the initialiser, before the body stops the thread. Read
    // afterwards, it would no longer tell whether a count had been interrupted.
    SizeCountPause() : m_bWasRunning(theBackupManager.m_DataShellFolders.IsSizeThreadRunning())
    {
        theBackupManager.m_DataShellFolders.StopSizeThread();
    }
    // An explicit call rather than a destructor, because RunFileFilters must be able to leave the
    // count stopped after OK.
    void Resume()
    {
        if (m_bWasRunning)
            theBackupManager.m_DataShellFolders.StartSizeThread();
    }

private:
    BOOL m_bWasRunning;
};

// The My Folders button: the folder selected in its tree is the current one.
int RunFileFilters(const CString& folder)
{
    // Declared before the dialog, so the count is told to stop before the dialog object is even
    // constructed.
    SizeCountPause pause;
    CDlg_FileFilters dialog(AfxGetMainWnd());
    dialog.m_csCurrentFolder = folder;
    const int result = static_cast<int>(dialog.DoModal());
    // After OK the page counts again itself.
    if (result != IDOK)
        pause.Resume();
    return result;
}

// "Add Rule to this folder...": the folder's rule is made, or found, at once.
void AddRuleToFolder(CWnd* pOwner, const CString& folder)
{
    SizeCountPause pause;
    CDlg_FileFilters dialog(pOwner);
    dialog.m_csCurrentFolder = folder;
    dialog.m_csFolderToAdd = folder;
    dialog.DoModal();
    // Resumes whatever the dialog returned, unlike RunFileFilters, which leaves the restart to the
    // page after OK.
    pause.Resume();
}

int RunWelcome(const CString&)
{
    CDlg_Welcome dialog(AfxGetMainWnd());
    return static_cast<int>(dialog.DoModal());
}

const int kPreferencesAutoExcludePage = 7;

// The argument is the index of the page to open first ("" for General).
int RunPreferences(const CString& startPage)
{
    CDlg_Preferences dialog(AfxGetMainWnd());
    // atoi gives 0 for an empty or non-numeric text, and the range check sends everything else
    // that is no page to 0 as well: "-1" opens page 0, and so does an index equal to kPageCount.
    const int page = atoi(startPage);
    dialog.m_nStartPage = page >= 0 && page < CDlg_Preferences::kPageCount ? page : 0;
    return static_cast<int>(dialog.DoModal());
}

// The dialogs this build already has run from the start.
LaterDialogRunner* Runners()
{
    // Sized by Count, so a new dialog gets a slot by being added to the enum before Count. The
    // slot stays empty, and the dialog unavailable, until a runner is assigned.
    static LaterDialogRunner runners[static_cast<int>(LaterDialog::Count)];
    // The initialiser of a static local runs once, on the first call, so later calls don't
    // overwrite runners that SetLaterDialogRunner has installed. The variable itself carries no
    // information.
    static const bool built = [] {
        runners[static_cast<int>(LaterDialog::EraseDisc)] = RunEraseDisc;
        runners[static_cast<int>(LaterDialog::ManageJobs)] = RunManageJobs;
        runners[static_cast<int>(LaterDialog::Uninstall)] = RunUninstallRestored;
        runners[static_cast<int>(LaterDialog::Catalogue)] = RunCatalogue;
        runners[static_cast<int>(LaterDialog::Test)] = RunTestBackup;
        runners[static_cast<int>(LaterDialog::Scheduler)] = RunSchedulerWizard;
        runners[static_cast<int>(LaterDialog::ExitConfirm)] = RunPlain<CDlg_ExitConfirm>;
        runners[static_cast<int>(LaterDialog::ExtractFromExe)] = RunPlain<CDlg_ExtractFromExe>;
        runners[static_cast<int>(LaterDialog::VerifyAfterBackup)] = RunPlain<CDlg_VerifyAfterBackup>;
        runners[static_cast<int>(LaterDialog::FileFilters)] = RunFileFilters;
        runners[static_cast<int>(LaterDialog::Welcome)] = RunWelcome;
        // This hook and the next belong to other classes and are set as a side effect of building
        // the table, so they are in place only after some call has reached Runners().
        CShellTreeCtrl::s_fnAddRuleDialog = AddRuleToFolder;
        CDlg_FileFilters::s_fnAutoExcludeSettings = [](CWnd*) {
            CString page;
            page.Format("%d", kPreferencesAutoExcludePage);
            // Goes through the table instead of calling RunPreferences directly, so a replaced
            // Preferences runner is used here too. The page index travels as the text "7", which
            // RunPreferences turns back into a number.
            RunLaterDialog(LaterDialog::Preferences, page);
        };
        runners[static_cast<int>(LaterDialog::Preferences)] = RunPreferences;
        return true;
    }();
    (void)built;
    return runners;
}

// Empty until SetOpenBackupHandler is called; OpenBackupInChoosePage checks for that.
OpenBackupHandler g_openBackup;

void Trace(const CString& text)
{
    // Without a logger the text is dropped, so callers need no check of their own.
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_INFO, text);
}

}  // namespace

const char* LaterDialogName(LaterDialog which)
{
    // Indexed by the enum value, so the order must match LaterDialog: Scheduler is 2 and kNames[2]
    // is "Schedule". A value inserted in the enum needs its name at the same position.
    static const char* const kNames[] = {
        "Test a backup", "Catalogue", "Schedule", "Preferences", "Welcome screen", "Extract from a self-extracting backup",
        "Manage backup jobs", "Uninstall restored programs", "Erase a rewritable CD/DVD", "Exit confirmation",
        "File filters", "Verify after backup",
    };
    const int index = static_cast<int>(which);
    // Count itself and values outside the enum give "?" instead of an index past the table.
    return index >= 0 && index < static_cast<int>(LaterDialog::Count) ? kNames[index] : "?";
}

LaterDialogRunner SetLaterDialogRunner(LaterDialog which, LaterDialogRunner runner)
{
    // The value is used as an index as it stands, so it must name a real dialog, not Count. The
    // old runner is copied before its slot is overwritten.
    LaterDialogRunner previous = Runners()[static_cast<int>(which)];
    Runners()[static_cast<int>(which)] = runner;
    return previous;
}

BOOL IsLaterDialogAvailable(LaterDialog which)
{
    return Runners()[static_cast<int>(which)] ? TRUE : FALSE;
}

int RunLaterDialog(LaterDialog which, const CString& argument)
{
    const LaterDialogRunner& runner = Runners()[static_cast<int>(which)];
    if (runner)
        return runner(argument);
    Trace(CString(LaterDialogName(which)) + " is not available in this build");
    return -1;
}

OpenBackupHandler SetOpenBackupHandler(OpenBackupHandler handler)
{
    OpenBackupHandler previous = g_openBackup;
    g_openBackup = handler;
    return previous;
}

void OpenBackupInChoosePage(const CString& path)
{
    CWizardHost* pHost = GetWizardHost();
    // A missing host or page set passes on as NULL, so one test of hPage below covers all the
    // steps. The path is not kept for later: without a handler or a page window it is only logged.
    CKPropertiesPages* pPages = pHost != NULL ? pHost->GetWizardPages() : NULL;
    HWND hPage = pPages != NULL ? pPages->GetPageDlgHandle(2054) : NULL;
    if (g_openBackup && hPage != NULL)
        g_openBackup(hPage, path);
    else
        Trace("No choose-backup page to open " + path);
}

namespace {

// The engine's quick restore behind the pages' session interface.
class EngineQuickRestoreSession : public QuickRestoreSession
{
public:
    // Set before any file can be added, in keeping with the interface's rule that the caller keeps
    // its records.
    EngineQuickRestoreSession() { m_restore.SetOwnsFiles(FALSE); }
    void ClearItems() override { m_restore.ClearItems(); }
    void SetTargetFolder(const CString& folder) override { m_restore.m_strTargetFolder = folder; }
    void AddFile(CObjectInfo* pObject) override { m_restore.m_arrFiles.Add(pObject); }
    BOOL Start(CWnd* pOwner) override { return m_restore.Start(pOwner); }
    // The event is set during a run, so the end of the run is its reset. There is no time limit.
    void WaitUntilDone() override { m_restore.m_evRunning.WaitUntilReset(INFINITE); }
    CString GetLastFile() override { return m_restore.m_strLastFile; }

private:
    CQuickRestoreMgr m_restore;
};

QuickRestoreFactory& QuickRestore()
{
    static QuickRestoreFactory s_factory = [] {
        return std::unique_ptr<QuickRestoreSession>(new EngineQuickRestoreSession);
    };
    return s_factory;
}

}  // namespace

QuickRestoreFactory SetQuickRestoreFactory(QuickRestoreFactory factory)
{
    QuickRestoreFactory previous = QuickRestore();
    QuickRestore() = factory;
    return previous;
}

std::unique_ptr<QuickRestoreSession> NewQuickRestoreSession()
{
    std::unique_ptr<QuickRestoreSession> session;
    // The first pair of brackets fetches the factory, the second calls it. An empty factory and
    // one that returns NULL both end at the trace line below.
    if (QuickRestore())
        session = QuickRestore()();
    if (!session)
        Trace("Quick restore is not available in this build");
    return session;
}

namespace {

int RunProgramLinks(const ProgramLinksInfo& info)
{
    CDlg_ProgramLinks dialog(AfxGetMainWnd());
    // The fields are filled before DoModal, which returns only when the dialog has closed.
    dialog.m_strText1 = info.author;
    dialog.m_strText2 = info.company;
    dialog.m_strText3 = info.date;
    dialog.m_strWeb = info.homePage;
    dialog.m_strMail = info.email;
    return static_cast<int>(dialog.DoModal());
}

ProgramLinksRunner& ProgramLinks()
{
    static ProgramLinksRunner s_runner = RunProgramLinks;
    return s_runner;
}

}  // namespace

ProgramLinksRunner SetProgramLinksRunner(ProgramLinksRunner runner)
{
    ProgramLinksRunner previous = ProgramLinks();
    ProgramLinks() = runner;
    return previous;
}

int RunProgramLinksDialog(const ProgramLinksInfo& info)
{
    // The default is RunProgramLinks, so this fails only after SetProgramLinksRunner was given an
    // empty runner.
    if (ProgramLinks())
        return ProgramLinks()(info);
    Trace("Program links is not available in this build");
    return -1;
}
