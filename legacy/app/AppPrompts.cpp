/*
 * Answers the engine's questions about a password, a missing volume and a replacement destination
 * with modal dialogs. Each lambda copies the dialog's answer out and returns TRUE only after IDOK,
 * so after a cancel the caller's string keeps its old value. The owner window is looked up at each
 * prompt, not once at installation. When a log is named in the environment, outside actions go to
 * a recorder that only writes them down.
 */
#include "AppPrompts.h"

#include <stdio.h>

#include "CBackupManager.h"
#include "CDlg_InsertDisk.h"
#include "CDlg_LocateFileBrowse.h"
#include "CDlg_Password.h"
#include "CDlg_RestoreDestinationError.h"
#include "CDataShellFolders.h"
#include "COutsideActions.h"
#include "Globals.h"

namespace extractor {

namespace {

class CRecordedActions : public COutsideActions
{
public:
    explicit CRecordedActions(const CString& path) : m_strPath(path) {}

    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int) override
    {
        // A NULL parameters pointer becomes an empty last field, so the line keeps its three
        // parts, as in "execute open|a.txt|".
        Write("execute", CString(verb) + "|" + file + "|" + (parameters != NULL ? parameters : ""));
    }
    BOOL OpenLink(HWND, LPCSTR url) override
    {
        Write("link", url);
        return TRUE;
    }
    void NavigateBrowser(LPCSTR url) override { Write("browser", url); }
    // The folder named by QXR_BROWSE_FOLDER at the time of the call.
    CString BrowseForFolder(HWND, LPCSTR title, UINT) override
    {
        char folder[MAX_PATH] = "";
        ::GetEnvironmentVariableA("QXR_BROWSE_FOLDER", folder, MAX_PATH);
        // With the variable unset, folder stays empty, and the empty text is both logged and
        // returned.
        Write("browse", CString(title) + "|" + folder);
        return folder;
    }

private:
    void Write(LPCSTR kind, const CString& text)
    {
        // The file is opened for appending and closed again for each action, so earlier lines
        // stay. If it can't be opened, the action goes unrecorded and the caller isn't told.
        FILE* f = fopen(m_strPath, "ab");
        if (f == NULL)
            return;
        fprintf(f, "%s %s\r\n", kind, static_cast<LPCSTR>(text));
        fclose(f);
    }
    CString m_strPath;
};

}  // namespace

void InstallUtilityPrompts()
{
    SetPasswordPrompt([](CString& typed) -> BOOL {
        CDlg_Password dlg(GetPromptOwner());
        if (dlg.DoModal() != IDOK)
            return FALSE;
        typed = dlg.m_strPassword;
        return TRUE;
    });
    SetVolumePrompt([](const CString& name, const CString& message, CString& folder) -> BOOL {
        // An empty message selects the browse dialog, with the volume's name as its text.
        // Otherwise the insert-disk dialog starts from the caller's folder, so a plain OK hands
        // that same folder back.
        if (message.IsEmpty()) {
            CDlg_LocateFileBrowse dlg(GetPromptOwner());
            dlg.m_strText = name;
            if (dlg.DoModal() != IDOK)
                return FALSE;
            folder = dlg.m_strPath;
            return TRUE;
        }
        CDlg_InsertDisk dlg(GetPromptOwner());
        dlg.m_strPrompt = message;
        dlg.m_strPath = folder;
        if (dlg.DoModal() != IDOK)
            return FALSE;
        folder = dlg.m_strPath;
        return TRUE;
    });
    SetDestinationPrompt([](const CString& original, const CString& root, CString& chosen) -> BOOL {
        CDlg_RestoreDestinationError dlg(GetPromptOwner());
        dlg.m_strOriginal = original;
        dlg.m_strDrive = root;
        if (dlg.DoModal() != IDOK)
            return FALSE;
        chosen = dlg.m_strAlternate;
        return TRUE;
    });
    char log[MAX_PATH] = "";
    if (::GetEnvironmentVariableA("QXR_ACTIONS_LOG", log, MAX_PATH) > 0 && log[0] != 0) {
        // Static, because SetOutsideActions is given its address and the object has to outlive
        // this function.
        static CRecordedActions recorded(log);
        SetOutsideActions(&recorded);
    }
}

}  // namespace extractor
