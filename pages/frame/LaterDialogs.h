// Dialogs of the main window and its pages that other parts of the program
// bring with them. Until one is built, its menu item is greyed and its keys,
// panel and page buttons only write a trace line; the part that builds it installs its
// runner here (the erase dialog has its runner from the start). Tests install
// a hook that records the calls.
#pragma once
#include <afx.h>

#include <functional>
#include <memory>

class CObjectInfo;
class CWnd;

enum class LaterDialog {
    Test,            // test a backup (2067)
    Catalogue,       // catalogue (its result 2000 restores the chosen items)
    Scheduler,       // scheduling (2198), with the job's name
    Preferences,     // preferences (2042)
    Welcome,         // welcome screen (2189)
    ExtractFromExe,  // extract from a self-extracting backup (2270)
    ManageJobs,      // manage backup jobs (2061)
    Uninstall,       // uninstall restored programs (2228)
    EraseDisc,       // erase a rewritable CD/DVD (2168)
    ExitConfirm,     // the exit question with its check box (2258)
    FileFilters,     // file filtering rules of My Folders
    VerifyAfterBackup,  // whether to test the archive after the backup
    Count
};

// The dialog's result; -1 when the dialog is not part of this build.
typedef std::function<int(const CString& argument)> LaterDialogRunner;

// Installs the runner of one dialog (an empty one removes it); returns the previous.
LaterDialogRunner SetLaterDialogRunner(LaterDialog which, LaterDialogRunner runner);
BOOL IsLaterDialogAvailable(LaterDialog which);
// Runs the dialog modally, or writes "<name> is not available" to the trace
// log and returns -1.
int RunLaterDialog(LaterDialog which, const CString& argument = CString());
const char* LaterDialogName(LaterDialog which);

// Hands an archive path to the choose-backup page (which the restore wizard
// brings); until then the call is logged.
typedef std::function<void(HWND hPage, const CString& path)> OpenBackupHandler;
OpenBackupHandler SetOpenBackupHandler(OpenBackupHandler handler);
void OpenBackupInChoosePage(const CString& path);

// The engine's quick restore: archived files put into a folder at once on its
// own worker while a progress dialog shows (the engine brings it). The caller
// keeps the records it adds.
class QuickRestoreSession
{
public:
    virtual ~QuickRestoreSession() = default;
    virtual void ClearItems() = 0;
    virtual void SetTargetFolder(const CString& folder) = 0;
    virtual void AddFile(CObjectInfo* pObject) = 0;
    // Disables the owner while the worker runs; FALSE when nothing started.
    virtual BOOL Start(CWnd* pOwner) = 0;
    // Returns when the run has ended, with this thread's messages flowing.
    virtual void WaitUntilDone() = 0;
    // The file the run extracted last; "" when it extracted none.
    virtual CString GetLastFile() = 0;
};
typedef std::function<std::unique_ptr<QuickRestoreSession>()> QuickRestoreFactory;
QuickRestoreFactory SetQuickRestoreFactory(QuickRestoreFactory factory);
// A new session; NULL (and a trace line) while the engine has none.
std::unique_ptr<QuickRestoreSession> NewQuickRestoreSession();

// The program-links dialog of a program definition (its author block); it
// comes with the preferences dialogs. Until it is installed the call writes a
// trace line and returns -1.
struct ProgramLinksInfo
{
    CString author;
    CString company;
    CString date;
    CString homePage;
    CString email;
};
typedef std::function<int(const ProgramLinksInfo& info)> ProgramLinksRunner;
ProgramLinksRunner SetProgramLinksRunner(ProgramLinksRunner runner);
int RunProgramLinksDialog(const ProgramLinksInfo& info);
