/*
 * Keeps the choice between the original place and another folder in step with the derived page's
 * handler. Activation, a click on a choice, browsing and leaving for the start page all pass
 * through OnRestoreTargetChanged, which reads the controls and hands the result to
 * StoreRestoreTarget.
 */
#include "CKPageItemRestoreTo.h"

#include "CGlobals.h"
#include "resource.h"

namespace {

const int kBrowseImage = 19;

}  // namespace

BEGIN_MESSAGE_MAP(CKPageItemRestoreTo, CKPageItem)
    ON_BN_CLICKED(IDC_DESK_TO_DESKTOP, &CKPageItemRestoreTo::OnRestoreTargetChanged)
    ON_BN_CLICKED(IDC_DESK_TO_OTHER, &CKPageItemRestoreTo::OnRestoreTargetChanged)
    ON_BN_CLICKED(IDC_DESK_BROWSE, &CKPageItemRestoreTo::OnBrowse)
END_MESSAGE_MAP()

CKPageItemRestoreTo::CKPageItemRestoreTo(UINT nIDTemplate, UINT nTitleID, const char* lpszClassName)
    : CKPageItem(nIDTemplate, nTitleID, lpszClassName, KItemSelection::Tree, IDC_DESK_PLACE, -1)
{
}

void CKPageItemRestoreTo::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_DESK_TO_DESKTOP, m_nRestoreTo);
    DDX_Text(pDX, IDC_DESK_FOLDER, m_strFolder);
    DDX_Control(pDX, IDC_DESK_BROWSE, m_btnBrowse);
}

BOOL CKPageItemRestoreTo::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnBrowse, kBrowseImage);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnBrowse.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_FOLDER)->m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_TO_DESKTOP)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_DESK_TO_OTHER)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    return TRUE;
}

void CKPageItemRestoreTo::OnRestoreTargetChanged()
{
    UpdateData(TRUE);
    // DDX_Radio numbers the choices from 0 in the group's order, so 1 is the other folder. The
    // folder text is handed on with either choice.
    const BOOL bOther = m_nRestoreTo == 1;
    GetDlgItem(IDC_DESK_FOLDER)->EnableWindow(bOther);
    m_btnBrowse.EnableWindow(bOther);
    StoreRestoreTarget(bOther, m_strFolder);
}

void CKPageItemRestoreTo::OnBrowse()
{
    const CString folder = theGlobals.BrowseForFolder(CString());
    // An empty result leaves the present folder alone.
    if (folder.IsEmpty())
        return;
    m_strFolder = folder;
    // The new folder must be in the edit box before the next call, which reads the dialog back and
    // would otherwise restore the old text.
    UpdateData(FALSE);
    OnRestoreTargetChanged();
}

BOOL CKPageItemRestoreTo::OnKillActive(int, UINT nNewTemplateID)
{
    if (nNewTemplateID != kStartRestorePage)
        return TRUE;
    // Typing in the folder box has no handler here, so the text is read and stored once more
    // before it is checked.
    OnRestoreTargetChanged();
    if (m_nRestoreTo == 1 && m_strFolder.IsEmpty()) {
        AfxMessageBox(IDS_INVALID_PATH, MB_OK);
        return FALSE;
    }
    return TRUE;
}
