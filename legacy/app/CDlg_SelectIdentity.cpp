/*
 * Lists this computer's Outlook Express identities and returns the chosen one as an index into the
 * manager's arrays. The same m_Taken flags pick each row's image and make OnOK refuse an identity
 * that is already in use.
 */
#include "CDlg_SelectIdentity.h"

#include "AppResource.h"
#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kCreateButton = 1091;
const int kTakenImage = 13;
const int kFreeImage = 12;
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER;

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_SelectIdentity, CDialog)
    ON_BN_CLICKED(kCreateButton, &CDlg_SelectIdentity::OnCreateIdentity)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlg_SelectIdentity::CDlg_SelectIdentity(CWnd* pParent) : CDialog(IDD_X_SELECT_IDENTITY, pParent), m_nSelected(-1) {}

BOOL CDlg_SelectIdentity::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_List.Create(this, PlaceOf(this, IDC_X_LIST_PLACE), kListStyle, IDC_X_CHECK_LIST))
        return TRUE;
    // The image list belongs to the project manager; LVS_SHAREIMAGELISTS in kListStyle keeps the
    // control from destroying it with its window.
    if (theProjectManager.m_hImageList != NULL)
        ListView_SetImageList(m_List.GetSafeHwnd(), theProjectManager.m_hImageList, LVSIL_SMALL);
    m_List.AddColumn("Identity Name", 200);
    const CDataOEManager& identities = theBackupManager.m_OEManager;
    for (INT_PTR i = 0; i < identities.m_Names.GetSize(); ++i) {
        // Each row carries its array index as its value, so OnOK doesn't depend on the row's
        // position.
        const int row = m_List.AddItem(identities.m_Names[i], static_cast<DWORD_PTR>(i));
        // m_Taken may be shorter than m_Names; an identity without an entry counts as free.
        const BOOL taken = i < identities.m_Taken.GetSize() && identities.m_Taken[i] != 0;
        m_List.SetItem(row, 0, LVIF_IMAGE, NULL, taken ? kTakenImage : kFreeImage, 0, 0, 0);
    }
    return TRUE;
}

void CDlg_SelectIdentity::OnOK()
{
    // If the list could not be created, or no row is selected, OK does nothing and the dialog
    // stays open.
    if (m_List.GetSafeHwnd() == NULL)
        return;
    const int row = m_List.GetSelectedItem();
    if (row < 0)
        return;
    const int index = static_cast<int>(m_List.GetItemValue(row));
    const CDataOEManager& identities = theBackupManager.m_OEManager;
    if (index < identities.m_Taken.GetSize() && identities.m_Taken[index] != 0) {
        // A refused choice leaves the dialog open and m_nSelected unchanged, so another row can be
        // picked.
        AfxMessageBox(IDS_X_ID_TAKEN, MB_OK);
        return;
    }
    m_nSelected = index;
    EndDialog(IDOK);
}

void CDlg_SelectIdentity::OnCreateIdentity()
{
    // This only opens a help page; the list is filled in OnInitDialog and isn't refreshed here.
    theGlobals.OpenURL(theGlobals.GetResourceURL("createid.html"), FALSE);
}

void CDlg_SelectIdentity::OnDestroy()
{
    if (m_List.GetSafeHwnd() != NULL)
        m_List.DestroyWindow();
    CDialog::OnDestroy();
}

}  // namespace extractor
