/*
 * Shows a numbered, single-column list of products and refills it whenever OnSetActive runs. The
 * list control is created with the dialog, filled through the shared theUpdateManager, and torn
 * down when the dialog window is destroyed.
 */
#include "CUpdateWelcomePage.h"

#include "CCheckListCtrl.h"
#include "CUpdateColors.h"
#include "CUpdateManager.h"
#include "UpdateResource.h"

namespace {

const UINT kListId = 1000;
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER |
                         LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED;

}  // namespace

BEGIN_MESSAGE_MAP(CUpdateWelcomePage, CKPageDlg)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CUpdateWelcomePage::CUpdateWelcomePage() : CKPageDlg(IDD_UPDATE_WELCOME) {}

CUpdateWelcomePage::~CUpdateWelcomePage() {}

BOOL CUpdateWelcomePage::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(theUpdateColors.Get(CUpdateColors::kPageBack));
    CRect rc;
    GetDlgItem(IDC_LIST_AREA)->GetWindowRect(&rc);
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates.
    ScreenToClient(&rc);
    m_pList.reset(new CCheckListCtrl);
    m_pList->m_bSortEnabled = FALSE;
    m_pList->m_bNumberedRows = TRUE;
    m_pList->m_bShowEmptyText = FALSE;
    if (m_pList->Create(this, rc, kListStyle, kListId))
        m_pList->AddColumn("", rc.Width() - 4);
    return TRUE;
}

void CUpdateWelcomePage::OnSetActive()
{
    theUpdateManager.ReadUpdateFiles();
    if (m_pList && m_pList->GetSafeHwnd() != NULL)
        theUpdateManager.FillProductList(m_pList.get());
}

void CUpdateWelcomePage::OnDestroy()
{
    // The window goes first, while the C++ object that handles its messages still exists.
    if (m_pList && m_pList->GetSafeHwnd() != NULL)
        m_pList->DestroyWindow();
    m_pList.reset();
    CKPageDlg::OnDestroy();
}
