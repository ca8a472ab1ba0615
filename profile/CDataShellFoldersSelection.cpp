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

int CDataShellFolders::UseHiddenTree()
{
    theBackupManager.AddLogText("Failed to create Tree Shell Control", 1);
    return kNoHiddenTree;
}

void CDataShellFolders::DestroyHiddenTree()
{
    CShellTreeCtrl* pTree = dynamic_cast<CShellTreeCtrl*>(m_pShellTree);
    m_pShellTree = NULL;
    m_bHiddenTree = FALSE;
    if (pTree == NULL)
        return;
    for (HTREEITEM hItem = pTree->GetRootItem(); hItem != NULL; hItem = pTree->GetNextItemEx(hItem))
        pTree->FreeItemData(hItem);
    pTree->DeleteAllItems();
    pTree->DestroyWindow();
    delete pTree;
}
