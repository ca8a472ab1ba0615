// What the programs that save a job for a whole-program check share: a new
// Local/LAN job writing one compressed archive named after the job, and a
// source folder ticked in its My Folders selection.
#pragma once
#include <afxwin.h>

#include "CBackupManager.h"
#include "CItemsTreeWnd.h"
#include "CShellTreeCtrl.h"

class DriverJob
{
public:
    DriverJob(const char* name, const char* output) : job(theBackupManager.m_ProjectDataManager)
    {
        job.CreateNewProject();
        job.m_csJobName = name;
        job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
        job.m_csLocalLanPath = output;
        job.SetJobFileName(CString(name) + ".qxr");
        job.m_bTimeStamp = FALSE;
        job.m_nCompressionType = 1;
        job.m_nSecurity = 0;
        job.m_nBackupType = 0;
        job.m_bDesktopShortcut = FALSE;
    }
    // A new job makes a work folder; the program removes it at exit, and so
    // must a driver, or the prefix keeps one per call.
    ~DriverJob() { job.DeleteWorkFolder(TRUE); }
    DriverJob(const DriverJob&) = delete;
    DriverJob& operator=(const DriverJob&) = delete;

    // The folder ticked in a shell tree, as a click on its box does, and the
    // selection saved where a run of the job reads it.
    bool SelectFolder(const char* folder)
    {
        HWND hTree = theBackupManager.Backup_CreateHiddenShellTree();
        CShellTreeCtrl* pTree =
            hTree == NULL ? NULL : dynamic_cast<CShellTreeCtrl*>(CWnd::FromHandlePermanent(hTree));
        LPITEMIDLIST pidl = pTree == NULL ? NULL : pTree->PathToPidl(folder);
        HTREEITEM hItem = pidl == NULL ? NULL : pTree->FindItemByPidl(pidl, TRUE, NULL);
        if (hItem != NULL) {
            pTree->CheckItem(hItem, CItemsTreeWnd::CT_CHECK);
            pTree->PropagateCheckToChildren(hItem);
            pTree->UpdateParentStates(hItem);
        }
        const bool saved = hItem != NULL && pTree->SaveSelections(job.GetJobFilePath("ShellV2.xsel", TRUE));
        ::CoTaskMemFree(pidl);
        return saved;
    }

    CProjectDataManager& job;
};
