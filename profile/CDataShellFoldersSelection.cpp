// My Folders selection without a page: the hidden shell tree of an
// unattended run is not available in this build, so such a run reports it.
#include "CDataShellFolders.h"

#include "CBackupManager.h"

int CDataShellFolders::UseHiddenTree()
{
    theBackupManager.AddLogText("Failed to create Tree Shell Control", 1);
    return kNoHiddenTree;
}

void CDataShellFolders::DestroyHiddenTree()
{
    m_pShellTree = NULL;
    m_bHiddenTree = FALSE;
}
