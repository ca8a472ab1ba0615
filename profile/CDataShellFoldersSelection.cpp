// My Folders selection: the job's saved check state of the shell tree, and
// the hidden tree that stands in for the page in an unattended run.
#include "CDataShellFolders.h"

#include "CBackupManager.h"
#include "CShellTreeCtrl.h"

namespace {

const char kCheckStateFile[] = "ShellV2.xsel";

}  // namespace

void CDataShellFolders::SaveCheckState()
{
    // The tree may be of another check-box class, for which the cast gives NULL; nothing is
    // written then and the saved selection stays as it was.
    CShellTreeCtrl* pTree = dynamic_cast<CShellTreeCtrl*>(m_pShellTree);
    if (pTree == NULL)
        return;
    pTree->SaveSelections(theBackupManager.m_ProjectDataManager.GetJobFilePath(kCheckStateFile, TRUE));
}

BOOL CDataShellFolders::LoadCheckState()
{
    CShellTreeCtrl* pTree = dynamic_cast<CShellTreeCtrl*>(m_pShellTree);
    if (pTree == NULL)
        return FALSE;
    return pTree->LoadSelections(theBackupManager.m_ProjectDataManager.GetJobFilePath(kCheckStateFile, FALSE));
}

// On success the caller must call DestroyHiddenTree after its walk; on failure the tree is already
// gone on return. An unreadable selection gives 6, and a selection that was not applied gives 9.
int CDataShellFolders::UseHiddenTree()
{
    HWND hTree = theBackupManager.Backup_CreateHiddenShellTree();
    CShellTreeCtrl* pTree = hTree == NULL ? NULL : dynamic_cast<CShellTreeCtrl*>(CWnd::FromHandlePermanent(hTree));
    if (pTree == NULL) {
        theBackupManager.ShowError(kNoHiddenTree);
        return kNoHiddenTree;
    }
    // Set before loading, because LoadCheckState works on m_pShellTree.
    m_pShellTree = pTree;
    m_bHiddenTree = TRUE;
    int result = 0;
    if (!LoadCheckState()) {
        theBackupManager.AddLogText("Failed to load the My Folders selection", 1);
        result = 6;
    } else if (!pTree->ApplySelections(TRUE)) {
        result = 9;
    }
    if (result != 0)
        DestroyHiddenTree();
    return result;
}

void CDataShellFolders::DestroyHiddenTree()
{
    CShellTreeCtrl* pTree = dynamic_cast<CShellTreeCtrl*>(m_pShellTree);
    m_pShellTree = NULL;
    m_bHiddenTree = FALSE;
    if (pTree == NULL)
        return;
    // Each record is reached through its item, so the data must be freed before the items are
    // deleted.
    for (HTREEITEM hItem = pTree->GetRootItem(); hItem != NULL; hItem = pTree->GetNextItemEx(hItem))
        pTree->FreeItemData(hItem);
    pTree->DeleteAllItems();
    // Destroying the window leaves the C++ object, which is deleted separately.
    pTree->DestroyWindow();
    delete pTree;
}
