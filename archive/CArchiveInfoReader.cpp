/*
 * Extracts the ini member of the open archive, records its job name in the engine and, when a
 * parent window is set, fills that window's four controls. The extraction result steers a loop: a
 * wrong-password code leads to the password dialog, whose text goes to the project data manager
 * before the next try. The loop ends on success, another error code, Cancel or the seventh wrong
 * password.
 */
#include <windows.h>

#include "CArchiveInfoReader.h"

#include <afxwin.h>

#include "CBackupManager.h"
#include "CDlg_Password.h"
#include "CIniFile.h"
#include "resource.h"

namespace {

const char kInfoMember[] = "maindata.ini";
const char kInfoSection[] = "Main";
const int kWrongPassword = 12;
const int kLastAttempt = 6;  // six prompts at most, seven extractions

const int kJobNameControl = 2096;
const int kJobDateControl = 2097;
const int kJobTimeControl = 1002;
const int kJobDescriptionControl = 1003;

}  // namespace

CArchiveInfoReader::CArchiveInfoReader() : m_hParent(NULL), m_bPasswordCancelled(FALSE)
{
}

CArchiveInfoReader::~CArchiveInfoReader()
{
}

BOOL CArchiveInfoReader::AskPassword(CString& password)
{
    CDlg_Password dlg(m_hParent != NULL ? CWnd::FromHandle(m_hParent) : NULL);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    password = dlg.m_strPassword;
    return TRUE;
}

BOOL CArchiveInfoReader::ReadArchiveInfo()
{
    // Cleared at the start so that a Cancel from an earlier call does not show in
    // PasswordCancelled.
    m_bPasswordCancelled = FALSE;
    for (int attempt = 0;; attempt++) {
        CString path;
        int code = ExtractFile(path, kInfoMember, CString(), 0);
        if (code != kWrongPassword) {
            if (code != 0) {
                theBackupManager.Zip_ErrorReport(code);
                return FALSE;
            }
            CIniFile ini;
            ini.SetPath(path);
            ini.ReadFile();
            CString name = ini.GetValue(kInfoSection, "ProjectName");
            // Stored before the window test, so the engine gets the name even when there are no
            // controls to fill.
            theBackupManager.m_ArchiveState.m_csJobName = name;
            if (m_hParent == NULL)
                return TRUE;
            ::SetDlgItemTextA(m_hParent, kJobNameControl, name);
            ::SetDlgItemTextA(m_hParent, kJobDateControl, ini.GetValue(kInfoSection, "ProjectDate"));
            ::SetDlgItemTextA(m_hParent, kJobTimeControl, ini.GetValue(kInfoSection, "ProjectTime"));
            ::SetDlgItemTextA(m_hParent, kJobDescriptionControl, ini.GetValue(kInfoSection, "ProjectDescription"));
            return TRUE;
        }

        // The first extraction runs before this call has asked for a password, so its failure
        // opens the dialog without an error message.
        if (attempt > 0)
            AfxMessageBox(IDS_INCORRECT_PASSWORD, MB_OK | MB_ICONERROR);
        if (attempt >= kLastAttempt) {
            theBackupManager.m_dwPasswordExit = 1;
            AfxMessageBox(IDS_MAX_PASSWORD_ATTEMPTS, MB_OK | MB_ICONERROR);
            // The close message is posted, not sent, so this method returns before the main window
            // handles it.
            CWnd* pMain = AfxGetMainWnd();
            if (pMain != NULL && pMain->GetSafeHwnd() != NULL)
                ::PostMessageA(pMain->GetSafeHwnd(), WM_CLOSE, 0, 0);
            return FALSE;
        }

        CString password;
        if (!AskPassword(password)) {
            m_bPasswordCancelled = TRUE;
            theBackupManager.m_ProjectDataManager.SetPassword(CString());
            theBackupManager.Zip_ErrorReport(kWrongPassword);
            return FALSE;
        }
        theBackupManager.m_ProjectDataManager.SetPassword(password);
    }
}
