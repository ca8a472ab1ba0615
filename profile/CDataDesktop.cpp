/*
 * Gives the shared user-folder handler what is particular to the desktop: its constants, its
 * source folder and the root that restored files go to.
 */
#include "CDataDesktop.h"

#include <shlobj.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CProjectDataManager.h"
#include "resource.h"

CDataDesktop::CDataDesktop()
    : CDataUserFolder({kType, kRootImage, IDS_DATA_DESKTOP, CSIDL_DESKTOP, "Desktop.kdat", "desktop.xsel"}),
      m_nPageIndex(-1),
      m_nRestoreTo(FALSE)
{
}

int CDataDesktop::Initialize()
{
    // This class's ClearAll hides the base one, so both are called; neither resets the desktop
    // folder found afterwards.
    ClearAll();
    CDataBase::ClearAll();
    FindFolder(m_strDesktopFolder);
    return 0;
}

void CDataDesktop::ClearAll()
{
    m_nPageIndex = -1;
    m_nRestoreTo = FALSE;
    m_strRestorePath.Empty();
    ClearTree();
}

int CDataDesktop::FillBackupData(HWND hTree, BOOL bListShortcuts)
{
    return FillBackupTree(hTree, m_strDesktopFolder, bListShortcuts);
}

int CDataDesktop::FillHiddenTree(HWND hTree)
{
    return FillBackupData(hTree, theBackupManager.m_ProjectDataManager.m_bDesktopListShortcuts);
}

CString CDataDesktop::RestoreRoot() const
{
    // Without the other-folder choice, the desktop is looked up again at restore time.
    return m_nRestoreTo ? m_strRestorePath : theGlobals.GetSpecialFolder(CSIDL_DESKTOP);
}
