/*
 * Fills a combo box with the removable drives collected in theGlobals and registers the window
 * with the job's data manager.
 */
#include "CKPage_BType_Removable.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "resource.h"

CKPage_BType_Removable::CKPage_BType_Removable()
    : CKPageDestination(IDD_BTYPE_REMOVABLE, IDS_BTYPE_REMOVABLE, "CKPage_BType_Removable")
{
}

BOOL CKPage_BType_Removable::OnInitDialog()
{
    CKPageDestination::OnInitDialog();
    AddAnchor(GetDlgItem(IDC_REMOVABLE_NOTE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    // The drives are those known at start-up; the list is filled once.
    const CStringArray& drives = theGlobals.m_Drives.m_RemovableDrives;
    for (INT_PTR i = 0; i < drives.GetSize(); ++i)
        SendDlgItemMessage(IDC_REMOVABLE_DRIVE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(drives[i].GetString()));
    // Registered only after the loop, so the data manager gets a window whose combo already holds
    // its drives.
    theBackupManager.m_ProjectDataManager.SetMediaTypes_Removable_Wnd(m_hWnd);
    return TRUE;
}
