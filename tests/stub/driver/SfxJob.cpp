// sfxjob <job name> <output folder> <source folder> <registry key|-> [zip password]
// Saves what a scheduled run of a self-extracting job finds: the setting
// that allows self-extracting archives and a Local/LAN job with the option
// on that backs up the source folder and the registry key ("-": none),
// compressed, in one volume.
#include <afxwin.h>

#include <stdio.h>
#include <string.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "DriverJob.h"

namespace {

const int kTypeRegistry = 43;

// Ticks the registry category of the job's data tree and saves the ticks
// where a run of the job reads them. The ticks are saved by the items'
// texts, so the program's texts must be loaded.
bool TickRegistry(CProjectDataManager& job)
{
    char path[MAX_PATH] = "";
    const DWORD n = ::GetModuleFileNameA(NULL, path, MAX_PATH);
    char* slash = n > 0 && n < MAX_PATH ? strrchr(path, '\\') : NULL;
    if (slash == NULL)
        return false;
    lstrcpyA(slash + 1, "QXRLang.dll");
    HMODULE hTexts = ::LoadLibraryA(path);
    if (hTexts == NULL)
        return false;
    AfxSetResourceHandle(hTexts);
    HWND hTree = theBackupManager.Backup_CreateHiddenTempTree();
    CItemsTreeWnd* pTree = hTree == NULL ? NULL : dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree));
    if (pTree == NULL)
        return false;
    theBackupManager.FillDataView(hTree);
    bool ticked = false;
    for (HTREEITEM h = pTree->GetRootItem(); h != NULL; h = pTree->GetNextItemEx(h)) {
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(pTree->GetItemData(h));
        if (pData != NULL && pData->type == kTypeRegistry) {
            pTree->CheckItem(h, CItemsTreeWnd::CT_CHECK);
            ticked = true;
        }
    }
    return ticked && pTree->SaveCheckStateToFileEx(job.GetJobFilePath("MainTree.xsel", TRUE));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: sfxjob <job> <output> <source> <registry key|-> [password]\n");
        return 2;
    }
    ::CoInitialize(NULL);
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.LoadMainRegistry();
    settings.SFXEnable = 1;
    settings.SFXSize = "400 mb";
    settings.SaveRegistry();

    DriverJob saved(argv[1], argv[2]);
    CProjectDataManager& job = saved.job;
    job.m_nSecurity = argc > 5 ? 1 : 0;
    if (argc > 5)
        job.m_csPassword = argv[5];
    const bool withKey = strcmp(argv[4], "-") != 0;
    job.m_bWholeRegistry = FALSE;
    job.m_listRegistryKeys.RemoveAll();
    if (withKey)
        job.m_listRegistryKeys.AddTail(argv[4]);
    job.m_bSelfExtracting = TRUE;
    if (!job.SaveJob()) {
        fprintf(stderr, "the job was not saved\n");
        return 1;
    }

    if (!saved.SelectFolder(argv[3])) {
        fprintf(stderr, "the selection was not saved\n");
        return 1;
    }
    if (withKey && !TickRegistry(job)) {
        fprintf(stderr, "the registry category was not ticked\n");
        return 1;
    }
    return 0;
}
