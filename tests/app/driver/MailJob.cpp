// mailjob <job name> <output folder> <source folder> <server port> <recipients> <auth type> <user> <password>
// Prepares what a scheduled run of a mailing job finds: the mail settings
// (the password stored protected, as the program stores it) and a saved job
// with the report option on that backs up the source folder.
#include <afxwin.h>

#include <stdio.h>
#include <stdlib.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CShellTreeCtrl.h"

int main(int argc, char** argv)
{
    if (argc < 9) {
        fprintf(stderr, "usage: mailjob <job> <output> <source> <port> <to> <auth type> <user> <password>\n");
        return 2;
    }
    ::CoInitialize(NULL);
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.LoadMainRegistry();
    settings.SMTPEnable = 1;
    settings.SMTPServer = "127.0.0.1";
    settings.SMTPPort = atoi(argv[4]);
    settings.SMTPFrom = "Nightly Robot <robot@example.org>";
    settings.SMTPTo = argv[5];
    settings.SMTPSubject = "Backup report";
    settings.SMTPAttach = 1;
    settings.SmtpAuthType = atoi(argv[6]);
    settings.SmtpAuthName = argv[7];
    settings.SmtpAuthPass = argv[8];
    settings.SaveRegistry();

    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.CreateNewProject();
    // A new job makes a work folder; the program removes it at exit, and so
    // must this one, or the prefix keeps one per call.
    struct WorkFolderGone {
        CProjectDataManager& job;
        ~WorkFolderGone() { job.DeleteWorkFolder(TRUE); }
    } workFolderGone{job};
    job.m_csJobName = argv[1];
    job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
    job.m_csLocalLanPath = argv[2];
    job.SetJobFileName(CString(argv[1]) + ".qxr");
    job.m_bTimeStamp = FALSE;
    job.m_nCompressionType = 1;
    job.m_nSecurity = 0;
    job.m_nBackupType = 0;
    job.m_bDesktopShortcut = FALSE;
    job.m_bMailReport = TRUE;
    job.m_nReportCondition = 0;
    if (!job.SaveJob()) {
        fprintf(stderr, "the job was not saved\n");
        return 1;
    }

    // The My Folders selection: the source folder ticked in a shell tree.
    HWND hTree = theBackupManager.Backup_CreateHiddenShellTree();
    CShellTreeCtrl* pTree = hTree == NULL ? NULL : dynamic_cast<CShellTreeCtrl*>(CWnd::FromHandlePermanent(hTree));
    LPITEMIDLIST pidl = pTree == NULL ? NULL : pTree->PathToPidl(argv[3]);
    HTREEITEM hItem = pidl == NULL ? NULL : pTree->FindItemByPidl(pidl, TRUE, NULL);
    if (hItem != NULL) {
        // As a click on its box does.
        pTree->CheckItem(hItem, CItemsTreeWnd::CT_CHECK);
        pTree->PropagateCheckToChildren(hItem);
        pTree->UpdateParentStates(hItem);
    }
    if (hItem == NULL || !pTree->SaveSelections(job.GetJobFilePath("ShellV2.xsel", TRUE))) {
        fprintf(stderr, "the selection was not saved\n");
        return 1;
    }
    ::CoTaskMemFree(pidl);
    return 0;
}
