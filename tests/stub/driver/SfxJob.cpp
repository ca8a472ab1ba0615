// sfxjob <job name> <output folder> <source folder> [zip password]
// Saves what a scheduled run of a self-extracting job finds: the setting
// that allows self-extracting archives and a Local/LAN job with the option
// on that backs up the source folder, compressed, in one volume.
#include <afxwin.h>

#include <stdio.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CShellTreeCtrl.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: sfxjob <job> <output> <source> [password]\n");
        return 2;
    }
    ::CoInitialize(NULL);
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.LoadMainRegistry();
    settings.SFXEnable = 1;
    settings.SFXSize = "400 mb";
    settings.SaveRegistry();

    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.CreateNewProject();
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
    job.m_nSecurity = argc > 4 ? 1 : 0;
    if (argc > 4)
        job.m_csPassword = argv[4];
    job.m_nBackupType = 0;
    job.m_bDesktopShortcut = FALSE;
    job.m_bSelfExtracting = TRUE;
    if (!job.SaveJob()) {
        fprintf(stderr, "the job was not saved\n");
        return 1;
    }

    HWND hTree = theBackupManager.Backup_CreateHiddenShellTree();
    CShellTreeCtrl* pTree = hTree == NULL ? NULL : dynamic_cast<CShellTreeCtrl*>(CWnd::FromHandlePermanent(hTree));
    LPITEMIDLIST pidl = pTree == NULL ? NULL : pTree->PathToPidl(argv[3]);
    HTREEITEM hItem = pidl == NULL ? NULL : pTree->FindItemByPidl(pidl, TRUE, NULL);
    if (hItem != NULL) {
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
