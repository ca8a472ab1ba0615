/*
 * Lets the user tick stored desktop files and choose where they go. The tree is filled from
 * theBackupManager on the first activation, and the two radios and the folder box are read into
 * members through UpdateData. OnLocation is the common end of a radio click, a browse and an
 * activation: it enables the folder controls and calls ApplyChoices, which passes the location to
 * the manager. CanCheck lets the items page refuse a tick while the chosen folder is unusable.
 */
#include "CKPage_ItemDesktopRes.h"

#include "AppResource.h"
#include "CBackupManager.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kClearAll = 1000;
const UINT kSelectAll = 1001;
const UINT kFolder = 1078;
const UINT kBrowse = 1077;
const UINT kCaption = 281;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_ItemDesktopRes, CKPage_ItemResBase)
    ON_BN_CLICKED(IDC_X_RADIO_FIRST, &CKPage_ItemDesktopRes::OnLocation)
    ON_BN_CLICKED(IDC_X_RADIO_SECOND, &CKPage_ItemDesktopRes::OnLocation)
    ON_BN_CLICKED(kBrowse, &CKPage_ItemDesktopRes::OnBrowse)
    ON_BN_CLICKED(kClearAll, &CKPage_ItemDesktopRes::OnClearAll)
    ON_BN_CLICKED(kSelectAll, &CKPage_ItemDesktopRes::OnSelectAll)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_X_TREE, &CKPage_ItemDesktopRes::OnTreeCheck)
END_MESSAGE_MAP()

CKPage_ItemDesktopRes::CKPage_ItemDesktopRes() : CKPage_ItemResBase(IDD_X_ITEM_DESKTOP, kCaption), m_nLocation(0) {}

void CKPage_ItemDesktopRes::DoDataExchange(CDataExchange* pDX)
{
    CKPage_ItemResBase::DoDataExchange(pDX);
    // DDX_Radio stores the position within the group: 0 for the first radio, 1 for the second,
    // which needs a folder.
    DDX_Radio(pDX, IDC_X_RADIO_FIRST, m_nLocation);
    DDX_Text(pDX, kFolder, m_strFolder);
}

BOOL CKPage_ItemDesktopRes::OnInitDialog()
{
    CKPage_ItemResBase::OnInitDialog();
    SubclassButton(m_btnClear, this, kClearAll);
    SubclassButton(m_btnSelect, this, kSelectAll);
    SubclassButton(m_btnBrowse, this, kBrowse, 26);
    return TRUE;
}

void CKPage_ItemDesktopRes::OnSetActive()
{
    // Later activations keep the tree and its ticks.
    if (m_bFirstActivation) {
        if (CreateCheckTree(m_Tree, this))
            theBackupManager.Desktop_FillRestoreView(&m_Tree);
        UpdateData(FALSE);
    }
    OnLocation();
}

void CKPage_ItemDesktopRes::OnLocation()
{
    // Read first, or the lines below would act on the radio chosen before this click.
    UpdateData(TRUE);
    GetDlgItem(kFolder)->EnableWindow(m_nLocation == 1);
    m_btnBrowse.EnableWindow(m_nLocation == 1);
    ApplyChoices();
}

void CKPage_ItemDesktopRes::ApplyChoices()
{
    // Without a window there are no controls to read, and the members' last values are passed on.
    if (GetSafeHwnd() != NULL)
        UpdateData(TRUE);
    theBackupManager.Desktop_SetRestoreLocation(m_nLocation, m_strFolder);
}

BOOL CKPage_ItemDesktopRes::CanCheck()
{
    UpdateData(TRUE);
    const DWORD attributes = ::GetFileAttributesA(m_strFolder);
    // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before the directory bit
    // means anything. With location 1, a path to an ordinary file is refused, while location 0
    // passes whatever the box holds.
    if (m_nLocation != 1 ||
        (!m_strFolder.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)))
        return TRUE;
    AfxMessageBox(IDS_X_NEED_DESKTOP_FOLDER, MB_OK | MB_ICONERROR);
    return FALSE;
}

void CKPage_ItemDesktopRes::OnBrowse()
{
    const CString folder = theGlobals.BrowseForFolder("");
    if (folder.IsEmpty())
        return;
    m_strFolder = folder;
    // OnLocation reads the controls back into the members, so without this the old text would
    // overwrite the folder just picked.
    SetDlgItemText(kFolder, folder);
    OnLocation();
}

void CKPage_ItemDesktopRes::OnClearAll()
{
    if (m_Tree.GetSafeHwnd() != NULL)
        m_Tree.UnCheckAll();
}

void CKPage_ItemDesktopRes::OnSelectAll()
{
    if (m_Tree.GetSafeHwnd() != NULL)
        m_Tree.CheckAll();
}

void CKPage_ItemDesktopRes::OnTreeCheck(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    PassCheckToChildren(pNMHDR, m_Tree);
}

}  // namespace extractor
