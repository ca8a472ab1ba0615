/*
 * Drives an inner page host from a check tree. The first activation builds the host, puts the
 * intro page at index 0 and fills the tree from the backup. After that, selecting a node makes its
 * options page on demand, and two maps remember the page's index in the host. Ticking a node can
 * be taken back if its page refuses. Before a run, PrepareCheckedPages makes the pages the user
 * never visited and has them pass on their choices.
 */
#include "CKPage_DataViewRestore.h"

#include "AppResource.h"
#include "CBackupManager.h"
#include "CDlg_BackupFileInformation.h"
#include "CKPage_ItemIntro.h"
#include "CKPage_ItemOutlookExpressRes.h"
#include "CKPage_ItemResBase.h"
#include "CRestoreUtilityDlg.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kHostFlags = KPAGES_NEXT | KPAGES_PREVIOUS;
const int kInfoImage = 20;
// Set in OnInitDialog and cleared in OnDestroy, so GetItemsPage answers NULL outside the life of
// the page's window.
CKPage_DataViewRestore* g_pItemsPage = NULL;

// MFC keeps a numeric template id in the name pointer itself, as MAKEINTRESOURCE does, so the cast
// gives the id back. It holds only for a page constructed from a number, not from a template name.
UINT TemplateOf(const CDialog* pPage)
{
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(pPage->m_lpszTemplateName));
}

}  // namespace

CKPage_DataViewRestore* GetItemsPage()
{
    return g_pItemsPage;
}

BEGIN_MESSAGE_MAP(CKPage_DataViewRestore, CKPageDlg)
    ON_WM_PAINT()
    ON_WM_DESTROY()
    ON_NOTIFY(TVN_SELCHANGED, IDC_X_TREE, &CKPage_DataViewRestore::OnTreeSelChanged)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_X_TREE, &CKPage_DataViewRestore::OnTreeNotify)
    ON_BN_CLICKED(IDC_X_MY_FOLDERS, &CKPage_DataViewRestore::OnMyFolders)
    ON_BN_CLICKED(IDC_X_MY_PROGRAMS, &CKPage_DataViewRestore::OnMyPrograms)
    ON_BN_CLICKED(IDC_X_BACKUP_INFO, &CKPage_DataViewRestore::OnBackupFileInfo)
END_MESSAGE_MAP()

CKPage_DataViewRestore::CKPage_DataViewRestore() : CKPageDlg(IDD_X_ITEMS), m_bTreeFilled(FALSE) {}

BOOL CKPage_DataViewRestore::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    g_pItemsPage = this;
    SetBackgroundColor(kPageColor, TRUE);
    const CRect rcTree = PlaceOf(this, IDC_X_TREE_PLACE);
    if (!m_Tree.Create(kCheckTreeStyle, rcTree, this, IDC_X_TREE)) {
        AfxMessageBox("Failed to create Tree Control view\n");
    } else {
        m_Tree.Intilize();
    }
    if (!m_btnFolders.SubclassDlgItem(IDC_X_MY_FOLDERS, this) || !m_btnPrograms.SubclassDlgItem(IDC_X_MY_PROGRAMS, this))
        DebugPrintf("Fail to create Vidovod fils playlist button");
    m_btnFolders.SetImage(IDB_X_TAB_FOLDERS);
    m_btnPrograms.SetImage(IDB_X_TAB_PROGRAMS);
    m_btnFolders.m_nBorderStyle = m_btnPrograms.m_nBorderStyle = 3;
    SubclassButton(m_btnInfo, this, IDC_X_BACKUP_INFO, kInfoImage);
    return TRUE;
}

void CKPage_DataViewRestore::OnSetActive()
{
    CKPropertiesPages* pMain = GetMainPages();
    // The main host's buttons are shared by the wizard pages, so they are set on every activation,
    // ahead of the early return for a filled tree.
    if (pMain != NULL) {
        pMain->SetBtnNextPage(IDD_X_START_RESTORE);
        pMain->EnablePreviousButton(FALSE);
    }
    // Filling again would throw away the user's ticks.
    if (m_bTreeFilled)
        return;
    if (m_Tree.GetSafeHwnd() != NULL)
        m_Tree.DeleteAllItems();
    // The host comes before the tree's contents, so a selection change finds the intro page in
    // place.
    if (m_Pages.GetSafeHwnd() == NULL) {
        m_Pages.SetBtnColors(kButtonFace, kButtonFaceHot);
        m_Pages.SetActivateOnInsert(FALSE);
        m_Pages.SetReactivateCurrent(TRUE);
        m_Pages.SetHideFirstHandle(TRUE);
        if (!m_Pages.Create(this, PlaceOf(this, IDC_X_HOST_PLACE), kHostFlags, 0xFFFF)) {
            DebugPrintf("Fail To Create KProperities");
        } else {
            m_Pages.SetControlColorBg(RGB(200, 200, 200));
            m_Pages.SetControlVisible(FALSE);
            // Takes index 0. The selection handler shows it by that number, and
            // PrepareCheckedPages starts its last loop at 1 to pass over it.
            m_Pages.InsertPage(IDD_X_ITEM_INTRO, new CKPage_ItemIntro, KPAGE_HIDEBAR, TRUE);
            m_Pages.SetPage(0);
        }
    }
    CWaitCursor wait;
    theBackupManager.Initialize();
    theBackupManager.R_LoadTreeFile();
    theBackupManager.R_FillDataView(GetTree());
    m_bTreeFilled = TRUE;
}

// Gives -1 for no item or an item without data. No case in OnTreeSelChanged matches it, so the
// shown page stays.
int CKPage_DataViewRestore::TypeOf(HTREEITEM item) const
{
    if (item == NULL)
        return -1;
    const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_Tree.GetItemData(item));
    return pData != NULL ? pData->nType : -1;
}

// Looks up without creating, so NULL also tells PrepareCheckedPages that a page still has to be
// made.
CKPageDlg* CKPage_DataViewRestore::GetTypePage(int type) const
{
    auto it = m_TypePages.find(type);
    return it != m_TypePages.end() ? m_Pages.GetPage(it->second) : NULL;
}

void CKPage_DataViewRestore::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMTREEVIEWA* pView = reinterpret_cast<const NMTREEVIEWA*>(pNMHDR);
    HTREEITEM item = pView->itemNew.hItem;
    const int type = TypeOf(item);
    CKPropertiesPages* pMain = GetMainPages();
    // Type 3 returns to the intro page, and the long list of types shares one page per type. Type
    // 2 gets a page per identity. Types 48 and 22 leave for another wizard page by a posted
    // message, so the tree finishes its own notification before the page changes.
    switch (type) {
    case 3:
        m_Pages.SetPage(0);
        break;
    case 0: case 13: case 15: case 24: case 29: case 30: case 51: case 52: case 55: case 72:
        ShowTypePage(type);
        break;
    case 2:
        ShowIdentityPage(item);
        break;
    case 48:
        if (pMain != NULL)
            pMain->PostMessage(WM_KPAGES_GOTOPAGE, 0, IDD_X_FOLDERS);
        break;
    case 22:
        if (pMain != NULL)
            pMain->PostMessage(WM_KPAGES_GOTOPAGE, 0, IDD_X_PROGRAMS);
        break;
    default:
        break;
    }
}

void CKPage_DataViewRestore::ShowTypePage(int type)
{
    if (m_Pages.GetSafeHwnd() == NULL)
        return;
    auto it = m_TypePages.find(type);
    if (it == m_TypePages.end()) {
        // A type without a page leaves the map and the shown page as they are.
        CKPageDlg* pPage = CreateTypePage(type);
        if (pPage == NULL)
            return;
        // emplace returns the new entry's iterator in first, so the SetPage below serves both a
        // new page and a known one.
        it = m_TypePages.emplace(type, m_Pages.InsertPage(TemplateOf(pPage), pPage, KPAGE_HIDEBAR, TRUE)).first;
    }
    m_Pages.SetPage(it->second);
}

// Showing a page is what makes it load its list, so a page that is merely created would have
// nothing to apply. With types 13 and 72 ticked and 13 visited earlier, only 72 is made here.
void CKPage_DataViewRestore::PrepareCheckedPages()
{
    if (m_Tree.GetSafeHwnd() == NULL || m_Pages.GetSafeHwnd() == NULL)
        return;
    // Remembered because each page made below replaces the shown one.
    const int shown = m_Pages.GetCurrentIndex();
    BOOL made = FALSE;
    for (HTREEITEM item = m_Tree.GetFirstCheckedItem(); item != NULL; item = m_Tree.GetNextCheckedItem(item)) {
        const int type = TypeOf(item);
        // Type 2 keeps its pages in the identity map, and the other listed types have no options
        // page in this host. Types that already have a page need no second one.
        if (type == 2 || type == 3 || type == 1 || type == 48 || type == 22 || GetTypePage(type) != NULL)
            continue;
        ShowTypePage(type);
        made = TRUE;
    }
    if (made && shown >= 0)
        m_Pages.SetPage(shown);
    // Starts after the intro page, which is not a CKPage_ItemResBase. Any page inserted later must
    // derive from that class, as the static_cast doesn't check it.
    for (int i = 1; i < m_Pages.GetPageCount(); ++i)
        static_cast<CKPage_ItemResBase*>(m_Pages.GetPage(i))->ApplyChoices();
}

// All identities have the same type and template, so their pages are told apart by the stored key:
// two identities give two pages.
void CKPage_DataViewRestore::ShowIdentityPage(HTREEITEM item)
{
    if (m_Pages.GetSafeHwnd() == NULL)
        return;
    const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_Tree.GetItemData(item));
    const CString key = pData != NULL && pData->pItem != NULL ? pData->pItem->m_strText : CString();
    auto it = m_IdentityPages.find(key);
    if (it != m_IdentityPages.end()) {
        m_Pages.SetPage(it->second);
        return;
    }
    CKPage_ItemOutlookExpressRes* pPage = new CKPage_ItemOutlookExpressRes;
    const int index = m_Pages.InsertPage(IDD_X_ITEM_OE, pPage, KPAGE_HIDEBAR, TRUE);
    // The identity is set before the page is shown and before LoadFolders runs for it.
    pPage->SetIdentity(key, m_Tree.GetItemText(item));
    m_IdentityPages[key] = index;
    m_Pages.SetPage(index);
    pPage->LoadFolders();
}

void CKPage_DataViewRestore::OnTreeNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (pNMHDR->hwndFrom == m_Tree.GetSafeHwnd())
        OnTreeCheckChanged();
}

// A page that was never made can't object, so its node may be ticked. Types other than 2 and 30
// are allowed without asking.
BOOL CKPage_DataViewRestore::CheckAllowed(HTREEITEM item, int type)
{
    CKPage_ItemResBase* pPage = NULL;
    if (type == 2) {
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_Tree.GetItemData(item));
        auto it = m_IdentityPages.find(pData != NULL && pData->pItem != NULL ? pData->pItem->m_strText : CString());
        if (it != m_IdentityPages.end())
            pPage = static_cast<CKPage_ItemResBase*>(m_Pages.GetPage(it->second));
    } else if (type == 30) {
        pPage = static_cast<CKPage_ItemResBase*>(GetTypePage(30));
    }
    return pPage == NULL || pPage->CanCheck();
}

void CKPage_DataViewRestore::OnTreeCheckChanged()
{
    HTREEITEM item = m_Tree.GetSelectedItem();
    if (item == NULL)
        return;
    // A parent's click is carried to its children before the type is looked at.
    if (m_Tree.ItemHasChildren(item))
        m_Tree.CheckItemChildern(item);
    const int type = TypeOf(item);
    // Without Eudora its node is fixed and never becomes checked: the click
    // on it is answered, so the user learns why it can't be ticked.
    if (type == 29 && !theBackupManager.IsEudoraAvailable()) {
        AfxMessageBox(IDS_X_NO_EUDORA, MB_OK);
        if (m_Tree.IsItemChecked(item))
            m_Tree.CheckItem(item, CItemsTreeWnd::CT_UNCHECK);
        return;
    }
    // Removing a tick needs no permission, and only types 2 and 30 have a page to ask.
    if (!m_Tree.IsItemChecked(item) || (type != 2 && type != 30))
        return;
    if (!CheckAllowed(item, type))
        m_Tree.CheckItem(item, CItemsTreeWnd::CT_UNCHECK);
}

void CKPage_DataViewRestore::OnMyFolders()
{
    PostGoToPage(IDD_X_FOLDERS);
}

void CKPage_DataViewRestore::OnMyPrograms()
{
    PostGoToPage(IDD_X_PROGRAMS);
}

void CKPage_DataViewRestore::OnBackupFileInfo()
{
    CDlg_BackupFileInformation dlg;
    dlg.DoModal();
}

void CKPage_DataViewRestore::OnPaint()
{
    CPaintDC dc(this);
    if (m_Pages.GetSafeHwnd() != NULL) {
        CRect rc;
        m_Pages.GetWindowRect(&rc);
        ScreenToClient(&rc);
        // One pixel larger on each side, so the frame lies around the host window and not under
        // it: a host at 10,10 to 110,60 gets a frame at 9,9 to 111,61.
        rc.InflateRect(1, 1);
        dc.FrameRect(&rc, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
    }
    DrawPicture(dc, IDB_X_CORNER_ITEMS, 0, 0);
}

void CKPage_DataViewRestore::OnDestroy()
{
    // Cleared only while it still names this page, so another page's registration would survive.
    if (g_pItemsPage == this)
        g_pItemsPage = NULL;
    CKPageDlg::OnDestroy();
}

}  // namespace extractor
