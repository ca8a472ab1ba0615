/*
 * Lists the manager's identities in a list control created over a placeholder, each row carrying
 * its CDataOEIdentity pointer as the item value. OnOK reads the pointer back and accepts it only
 * when the identity is not taken. Creating an identity refills the list from the manager. The list
 * control belongs to this dialog, the identities do not.
 */
#include "CDlg_SelectIdentity.h"

#include <afxcmn.h>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataOEIdentity.h"
#include "CDataOEManager.h"
#include "CDlg_CreateIdentity.h"
#include "CGlobals.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_SelectIdentity, CDialog)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_SELECT_IDENTITY_NEW, &CDlg_SelectIdentity::OnCreateIdentity)
END_MESSAGE_MAP()

namespace {

const int kImageFree = 5;
const int kImageTaken = 6;

}  // namespace

CDlg_SelectIdentity::CDlg_SelectIdentity(CWnd* pParent, CDataOEManager* pManager)
    : CDialog(IDD_SELECT_IDENTITY, pParent), m_pSelected(NULL), m_pManager(pManager), m_pList(NULL)
{
    if (m_pManager == NULL)
        m_pManager = &theBackupManager.m_DataOEManager;
}

CDlg_SelectIdentity::~CDlg_SelectIdentity()
{
    // OnDestroy sets the pointer to NULL after deleting the list, so the list is not deleted
    // twice.
    delete m_pList;
}

BOOL CDlg_SelectIdentity::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rect;
    GetDlgItem(IDC_SELECT_IDENTITY_PLACE)->GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_pList = new CCheckListCtrl;
    // LVS_SHAREIMAGELISTS keeps the control from destroying theGlobals.m_hImageList together with
    // itself.
    if (!m_pList->Create(this, rect,
                         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                             LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                         IDC_SELECT_IDENTITY_LIST)) {
        // The dialog then opens without a list; the NULL pointer makes FillList and OnOK return at
        // once.
        delete m_pList;
        m_pList = NULL;
        return TRUE;
    }
    if (theGlobals.m_hImageList != NULL)
        ListView_SetImageList(m_pList->m_hWnd, theGlobals.m_hImageList, LVSIL_SMALL);
    CString column;
    column.LoadString(IDS_SELECT_IDENTITY_COLUMN);
    m_pList->AddColumn(column, 200);
    FillList();
    return TRUE;
}

void CDlg_SelectIdentity::FillList()
{
    if (m_pList == NULL)
        return;
    // Also runs after an identity was created, when the old rows would otherwise appear twice.
    m_pList->DeleteAllItems();
    for (int i = 0; i < m_pManager->GetIdentityCount(); ++i) {
        CDataOEIdentity* pIdentity = m_pManager->GetIdentity(i);
        const int row = m_pList->AddItem(pIdentity->m_strName, reinterpret_cast<DWORD_PTR>(pIdentity));
        m_pList->SetItem(row, 0, LVIF_IMAGE, NULL, pIdentity->m_bTaken ? kImageTaken : kImageFree, 0, 0, 0);
    }
}

void CDlg_SelectIdentity::OnOK()
{
    if (m_pList == NULL)
        return;
    const int row = m_pList->GetSelectedItem();
    // With no row selected OK does nothing and the dialog stays open.
    if (row < 0)
        return;
    CDataOEIdentity* pIdentity = reinterpret_cast<CDataOEIdentity*>(m_pList->GetItemValue(row));
    if (pIdentity == NULL)
        return;
    if (pIdentity->m_bTaken) {
        AfxMessageBox(IDS_IDENTITY_TAKEN, MB_OK);
        return;
    }
    m_pSelected = pIdentity;
    EndDialog(IDOK);
}

void CDlg_SelectIdentity::OnCreateIdentity()
{
    CDlg_CreateIdentity dialog(this, m_pManager);
    if (dialog.DoModal() == IDOK)
        FillList();
}

void CDlg_SelectIdentity::OnDestroy()
{
    CDialog::OnDestroy();
    if (m_pList != NULL) {
        m_pList->DestroyWindow();
        delete m_pList;
        m_pList = NULL;
    }
}
