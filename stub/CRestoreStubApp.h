// The restore stub's application object: recognises the backup appended to
// its own file, extracts it, restarts from the temporary folder when started
// from a removable medium, and runs the restore wizard over the archive.
#pragma once
#include <afxwin.h>

class CRestoreStubApp : public CWinApp
{
public:
    CRestoreStubApp();

    // Always FALSE: the program ends after its modal dialogs.
    BOOL InitInstance() override;
    int ExitInstance() override;

    // Everything after the program name, whole (however long).
    CString m_strArguments;
    // The archive the wizard opens; "" lets the wizard look in the data folder.
    CString m_strIndexPath;

protected:
    void TakeArgument();
    // Copies the program into a new folder of the temporary folder and starts
    // the copy; FALSE when any step failed.
    BOOL RestartFromTemporaryCopy();

    BOOL m_bComStarted;
};
