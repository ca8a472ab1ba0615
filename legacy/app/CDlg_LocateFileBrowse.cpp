/*
 * Lets the user pick a path in a shell tree that is created in code at the position of a
 * placeholder control. The tree lives from OnInitDialog to OnDestroy, so OnOK copies the selection
 * into m_strPath while the tree still exists.
 */
#include "CDlg_LocateFileBrowse.h"

#include "AppResource.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

CDlg_LocateFileBrowse::CDlg_LocateFileBrowse(CWnd* pParent) : CDialog(IDD_X_LOCATE_FILE, pParent) {}

CDlg_LocateFileBrowse::~CDlg_LocateFileBrowse() {}

BEGIN_MESSAGE_MAP(CDlg_LocateFileBrowse, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CDlg_LocateFileBrowse::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_X_LOCATE_TEXT, m_strText);
    if (!CreateShellTree()) {
        // The dialog opens even without a tree; OnOK then answers an empty path.
        m_pTree.reset();
        DebugPrintf("Failed to create Tree Control view\n");
    }
    return TRUE;
}

BOOL CDlg_LocateFileBrowse::CreateShellTree()
{
    m_pTree = std::make_unique<ui::CShellTreeCtrl>();
    if (!m_pTree->Create(kCheckTreeStyle, PlaceOf(this, IDC_X_TREE_PLACE), this, IDC_X_LOCATE_TREE))
        return FALSE;
    m_pTree->Intilize();
    m_pTree->InitializeControl();
    m_pTree->RefreshShellRoot(NULL, TRUE, theGlobals.m_Registry.m_bShowHiddenFolders);
    return TRUE;
}

void CDlg_LocateFileBrowse::OnOK()
{
    m_strPath = m_pTree ? m_pTree->GetSelectedPath() : CString();
    EndDialog(IDOK);
}

void CDlg_LocateFileBrowse::OnDestroy()
{
    // The tree's window has to go before the object that wraps it is released.
    if (m_pTree && m_pTree->GetSafeHwnd() != NULL)
        m_pTree->DestroyWindow();
    m_pTree.reset();
    CDialog::OnDestroy();
}

}  // namespace extractor
