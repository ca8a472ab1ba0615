/*
 * Lets the user pick from an Outlook Express identity's folders for backup and look into one of
 * them, and on restore choose the identity that receives the archived mail or extract a single
 * entry. A view's bind step sets the identity and asks for a fill; while the page has no tree this
 * does nothing, and FillSelection makes up for it later. The identity record fills the trees,
 * measures the selection and holds the restore target, so it must outlive the pages that point to
 * it. Single entries go through m_restore, one at a time, and the page waits for the result.
 */
#include "CKPage_ItemOutlookExpress.h"

#include <algorithm>

#include "CBackupManager.h"
#include "CCaptionPanel.h"
#include "CDataOEIdentity.h"
#include "CDataOEManager.h"
#include "CDlg_FileInformation.h"
#include "CDlg_RestoreIdentityWizard.h"
#include "CDlg_SelectIdentity.h"
#include "CDlg_ViewFolderEmails.h"
#include "CGlobals.h"
#include "CObjectInfo.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "CWaitCursorScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

const int kTypeGroup = 16;
const int kTreeError = 30;
const int kSelectImage = 5;
const char kImportPage[] = "htmlpages\\importoe.html";

CDataOEManager& Identities()
{
    return theBackupManager.m_DataOEManager;
}

// "Outlook Express - <user name>", once per page.
void AppendUserName(CWnd* pPage, CCaptionPanel& caption, const CDataOEIdentity* pIdentity)
{
    if (pIdentity == NULL)
        return;
    caption.SetTitle(caption.GetTitle() + " - " + pIdentity->m_strName);
    pPage->Invalidate();
}

// TVS_SHOWSELALWAYS keeps the selected item marked when the focus moves to the buttons that act on
// it.
const DWORD kTreeStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

// The identity pages' tree: no shared pictures, and nothing said when it
// cannot be made (the page stays without it).
BOOL CreateIdentityTree(CKPageItem* pPage, CItemsTreeWnd& tree, UINT nPlaceholderID)
{
    // An empty rectangle is the fallback: without the placeholder the tree is still created, with
    // no size.
    CRect rc(0, 0, 0, 0);
    if (CWnd* pPlace = pPage->GetDlgItem(nPlaceholderID)) {
        pPlace->GetWindowRect(&rc);
        // GetWindowRect gives screen coordinates but a child window is placed in its parent's
        // client coordinates. A placeholder at screen position 300,200 on a page whose client area
        // starts at 280,150 puts the tree at 20,50.
        pPage->ScreenToClient(&rc);
    }
    // The id must stay IDC_ITEM_TREE, because the backup page's message map listens for selection
    // changes under that id.
    if (!tree.Create(kTreeStyle, rc, pPage, IDC_ITEM_TREE))
        return FALSE;
    tree.Intilize();
    return TRUE;
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemOutlookExpress, CKPageItem)
    ON_NOTIFY(TVN_SELCHANGED, IDC_ITEM_TREE, &CKPage_ItemOutlookExpress::OnSelChanged)
    ON_BN_CLICKED(IDC_OE_VIEW_EMAILS, &CKPage_ItemOutlookExpress::OnViewEmails)
    ON_BN_CLICKED(IDC_OE_FILE_INFO, &CKPage_ItemOutlookExpress::OnFileInformation)
END_MESSAGE_MAP()

CKPage_ItemOutlookExpress::CKPage_ItemOutlookExpress()
    : CKPageItem(IDD_ITEM_OE, IDS_PROGRAM_OE, "CKPage_ItemOutlookExpress", KItemSelection::Tree, IDC_OE_PLACE,
                 kCategory),
      m_pIdentity(NULL), m_bFilled(FALSE)
{
}

void CKPage_ItemOutlookExpress::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_OE_SIZE, m_strSize);
    DDX_Text(pDX, IDC_OE_ESTIMATE, m_strEstimate);
    DDX_Control(pDX, IDC_OE_VIEW_EMAILS, m_btnView);
    DDX_Control(pDX, IDC_OE_FILE_INFO, m_btnInfo);
}

BOOL CKPage_ItemOutlookExpress::OnInitDialog()
{
    // Must come first: the base class runs the data exchange that attaches m_btnView and
    // m_btnInfo, and the styling and anchoring below need their windows.
    CKPageItem::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnView, -1);
    theGlobals.StyleNavButton(&m_btnInfo, -1);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    for (UINT nID : {static_cast<UINT>(IDC_OE_SIZE_LABEL), static_cast<UINT>(IDC_OE_ESTIMATE_LABEL),
                     static_cast<UINT>(IDC_OE_VIEW_EMAILS), static_cast<UINT>(IDC_OE_FILE_INFO)})
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    for (UINT nID : {static_cast<UINT>(IDC_OE_SIZE), static_cast<UINT>(IDC_OE_ESTIMATE)})
        AddAnchor(GetDlgItem(nID)->m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_OE_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AppendUserName(this, GetCaptionPanel(), m_pIdentity);
    return TRUE;
}

// Borrows the record and never frees it. Before the window exists only the pointer is kept and
// OnInitDialog adds the name; afterwards the name is added here, so one call puts it in the title
// once either way.
void CKPage_ItemOutlookExpress::SetIdentity(CDataOEIdentity* pIdentity)
{
    m_pIdentity = pIdentity;
    if (m_hWnd != NULL)
        AppendUserName(this, GetCaptionPanel(), m_pIdentity);
}

BOOL CKPage_ItemOutlookExpress::CreateTree()
{
    if (!CreateIdentityTree(this, m_tree, IDC_OE_PLACE))
        return FALSE;
    // Anchoring needs the tree's window handle, so it has to wait until creation has succeeded.
    AddAnchor(m_tree.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

void CKPage_ItemOutlookExpress::OnSetActive()
{
    // The base call comes first because the first activation brings the tree into being, and the
    // buttons are set from the tree's selected item.
    CKPageItem::OnSetActive();
    UpdateFolderButtons();
}

BOOL CKPage_ItemOutlookExpress::FillIdentityTree()
{
    // Before the first activation there is no tree yet: the fill waits for it.
    if (m_pIdentity == NULL || GetTree() == NULL)
        return TRUE;
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillIdentityTree"));
    CWaitCursorScope wait;
    // Set before the fill, so a failed fill shows its error once and FillSelection does not repeat
    // it on its own.
    m_bFilled = TRUE;
    if (!m_pIdentity->FillBackupData(m_tree.m_hWnd))
        theBackupManager.ShowError(kTreeError);
    // Totals and buttons both depend on what the tree now holds, so they follow the fill, even one
    // that reported an error.
    UpdateTotals();
    UpdateFolderButtons();
    return TRUE;
}

void CKPage_ItemOutlookExpress::FillSelection()
{
    // Does nothing when bind has already filled the tree, so the user's ticks are not lost to a
    // second fill.
    if (!m_bFilled && m_pIdentity != NULL)
        FillIdentityTree();
}

CString CKPage_ItemOutlookExpress::TotalsName() const
{
    // Two identities may share a user name; their keys differ.
    return m_pIdentity != NULL ? m_pIdentity->m_strId : CString();
}

// Adds this identity to the running sums and leaves what the caller passed in. The page's own size
// and estimate come from bytes, not from size, which may already include other items.
void CKPage_ItemOutlookExpress::AddTotals(ULONGLONG& size, int& count)
{
    if (m_pIdentity == NULL)
        return;
    int checked = 0;
    const ULONGLONG bytes = m_pIdentity->GetSelectedSize(&checked);
    size += bytes;
    count += checked;
    ShowSizeAndEstimate(bytes, m_strSize, m_strEstimate);
}

namespace {

// The folder entry of the tree's caret item; NULL for anything else.
const CDbx5FolderEntry* CaretFolder(CItemsTreeWnd* pTree)
{
    HTREEITEM hCaret = pTree != NULL ? pTree->GetSelectedItem() : NULL;
    const CTreeItemData* pData = hCaret != NULL ? reinterpret_cast<const CTreeItemData*>(pTree->GetItemData(hCaret)) : NULL;
    // The type has to be tested before the cast below: data is an untyped value, and only items of
    // kTypeFolder are taken to carry a folder entry.
    if (pData == NULL || pData->type != CDataOEIdentity::kTypeFolder)
        return NULL;
    // The entry is not copied, so use the pointer at once and do not keep it beyond a refill of
    // the tree.
    return reinterpret_cast<const CDbx5FolderEntry*>(pData->data);
}

}  // namespace

void CKPage_ItemOutlookExpress::UpdateFolderButtons()
{
    const BOOL bFolder = CaretFolder(GetTree()) != NULL;
    for (CImageButton* pButton : {&m_btnView, &m_btnInfo}) {
        // A button not attached to a window yet is passed over, since EnableWindow requires one.
        if (pButton->m_hWnd != NULL)
            pButton->EnableWindow(bFolder);
    }
}

void CKPage_ItemOutlookExpress::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    UpdateFolderButtons();
    *pResult = 0;
}

void CKPage_ItemOutlookExpress::OnViewEmails()
{
    const CDbx5FolderEntry* pEntry = CaretFolder(GetTree());
    // The buttons are disabled when no folder is selected, but the handler checks for itself and
    // does not rely on that.
    if (pEntry == NULL)
        return;
    CDlg_ViewFolderEmails dialog(this);
    dialog.SetFolderFile(pEntry->m_strFullPath);
    dialog.m_strFolderName = pEntry->m_strName;
    dialog.m_strFileName = pEntry->m_strFullPath;
    dialog.m_strFileSize = theGlobals.FormatSize(pEntry->m_nFileSize);
    // A negative count is shown as zero: -1 gives "0 Message(s)" and 12 gives "12 Message(s)".
    dialog.m_strMessageCount.Format("%d Message(s)", std::max(pEntry->m_nMessages, 0));
    dialog.DoModal();
}

void CKPage_ItemOutlookExpress::OnFileInformation()
{
    const CDbx5FolderEntry* pEntry = CaretFolder(GetTree());
    if (pEntry == NULL)
        return;
    CDlg_FileInformation dialog(this);
    dialog.m_strFolderName = pEntry->m_strName;
    dialog.m_strFilePath = pEntry->m_strFullPath;
    // Held at zero or above in the same way as in OnViewEmails, so both dialogs show the same
    // count for a folder.
    dialog.m_nMessages = std::max(pEntry->m_nMessages, 0);
    dialog.m_strFileSize = theGlobals.FormatSize(pEntry->m_nFileSize);
    dialog.m_strFileName = pEntry->m_strFileName;
    dialog.DoModal();
}

// Restore page.

BEGIN_MESSAGE_MAP(CKPage_ItemOutlookExpressRes, CKPageItem)
    ON_BN_CLICKED(ID_SELECT_IDENTITY, &CKPage_ItemOutlookExpressRes::OnSelectIdentity)
    ON_BN_CLICKED(IDC_OE_EXTRACT, &CKPage_ItemOutlookExpressRes::OnExtract)
    ON_BN_CLICKED(IDC_OE_VIEW_EMAILS, &CKPage_ItemOutlookExpressRes::OnViewEmails)
END_MESSAGE_MAP()

CKPage_ItemOutlookExpressRes::CKPage_ItemOutlookExpressRes()
    : CKPageItem(IDD_ITEM_OE_RES, IDS_PROGRAM_OE, "CKPage_ItemOutlookExpressRes", KItemSelection::Tree, IDC_OE_PLACE,
                 -1),
      m_pIdentity(NULL), m_bFilled(FALSE)
{
    // The entries belong to the identity's record.
    m_restore.SetOwnsFiles(FALSE);
}

void CKPage_ItemOutlookExpressRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OE_VIEW_EMAILS, m_btnView);
    DDX_Control(pDX, ID_SELECT_IDENTITY, m_btnSelect);
}

BOOL CKPage_ItemOutlookExpressRes::OnInitDialog()
{
    // The buttons and the target field must exist before the lines below style, anchor and fill
    // them; the base call sees to that.
    CKPageItem::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnView, -1);
    theGlobals.StyleNavButton(&m_btnSelect, kSelectImage);
    AddAnchor(GetDlgItem(IDC_OE_TARGET_LABEL)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    for (CWnd* pWnd : {static_cast<CWnd*>(&m_btnView), static_cast<CWnd*>(&m_btnSelect),
                       static_cast<CWnd*>(&m_btnClearAll)})
        AddAnchor(pWnd->m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_OE_TARGET)->m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_OE_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AppendUserName(this, GetCaptionPanel(), m_pIdentity);
    ShowTarget();
    return TRUE;
}

void CKPage_ItemOutlookExpressRes::SetIdentity(CDataOEIdentity* pIdentity)
{
    m_pIdentity = pIdentity;
    if (m_hWnd != NULL) {
        // Caption and target field can be changed only once the window exists. For an identity set
        // earlier, OnInitDialog does both.
        AppendUserName(this, GetCaptionPanel(), m_pIdentity);
        ShowTarget();
    }
}

void CKPage_ItemOutlookExpressRes::ShowTarget()
{
    // A page shown again keeps the target its record holds.
    const CDataOEIdentity* pTarget = m_pIdentity != NULL ? m_pIdentity->m_pTarget : NULL;
    // Without an identity or a target the field is emptied, so no earlier name stays on show.
    SetDlgItemText(IDC_OE_TARGET, pTarget != NULL ? pTarget->m_strName : CString());
}

BOOL CKPage_ItemOutlookExpressRes::CreateTree()
{
    if (!CreateIdentityTree(this, m_tree, IDC_OE_PLACE))
        return FALSE;
    AddAnchor(m_tree.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

BOOL CKPage_ItemOutlookExpressRes::FillIdentityTree()
{
    // Leaves m_bFilled FALSE when there is no identity or tree, so FillSelection can still do the
    // fill later. The TRUE returned here does not mean that anything was filled.
    if (m_pIdentity == NULL || GetTree() == NULL)
        return TRUE;
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillIdentityTree"));
    CWaitCursorScope wait;
    // Marks the tree as filled even if the next call fails, which keeps FillSelection from raising
    // the same error again.
    m_bFilled = TRUE;
    if (!m_pIdentity->FillRestoreData(m_tree.m_hWnd))
        theBackupManager.ShowError(kTreeError);
    return TRUE;
}

void CKPage_ItemOutlookExpressRes::FillSelection()
{
    if (!m_bFilled && m_pIdentity != NULL)
        FillIdentityTree();
}

// Sets the identity that the archived mail goes to, in two steps: the user picks one of the
// existing identities, then the wizard either confirms it or asks for a new one. Leaving either
// dialog without a decision keeps the target as it was.
void CKPage_ItemOutlookExpressRes::OnSelectIdentity()
{
    if (m_pIdentity == NULL)
        return;
    CDlg_SelectIdentity select(this, &Identities());
    // OK without a picked identity counts as a cancel, so the wizard never starts with nothing
    // chosen.
    if (select.DoModal() != IDOK || select.m_pSelected == NULL)
        return;
    CDlg_RestoreIdentityWizard wizard(this);
    const INT_PTR result = wizard.DoModal();
    if (result == IDOK) {
        m_pIdentity->SetTargetIdentity(select.m_pSelected);
    } else if (result == CDlg_RestoreIdentityWizard::kNewIdentity) {
        // On this branch the identity picked in the first dialog is dropped, and the target
        // becomes the one created below.
        theGlobals.OpenURL(theGlobals.GetProgramFilePath(kImportPage), FALSE);
        CString name, key;
        const int index = Identities().CreateDefaultIdentity(name, key);
        if (index < 0) {
            // Nothing was made; the previous choice stays.
            AfxMessageBox(IDS_IDENTITY_CREATE_FAILED, MB_OK | MB_ICONERROR);
            return;
        }
        // CreateDefaultIdentity returns an index, which is turned into the record here. The test
        // above has already ruled out a negative one.
        m_pIdentity->SetTargetIdentity(Identities().GetIdentity(index));
    } else {
        return;
    }
    // Reached only after a new target was set, by either branch; the field reads it back from the
    // record.
    ShowTarget();
}

// The item data here is the entry itself, unlike on the backup page, where it is a CTreeItemData
// with a type to test. The result can be NULL, for no tree, no selected item or an item without an
// entry. If phItem is given it is always written, with NULL when nothing is selected.
CObjectInfo* CKPage_ItemOutlookExpressRes::CaretEntry(HTREEITEM* phItem)
{
    HTREEITEM hCaret = GetTree() != NULL ? m_tree.GetSelectedItem() : NULL;
    if (phItem != NULL)
        *phItem = hCaret;
    return hCaret != NULL ? reinterpret_cast<CObjectInfo*>(m_tree.GetItemData(hCaret)) : NULL;
}

CString CKPage_ItemOutlookExpressRes::ExtractEntry(CObjectInfo* pEntry, const CString& folder)
{
    // Drops what an earlier extraction left in the list, so the run handles this one entry. The
    // list does not own its entries, as set in the constructor, because they belong to the
    // identity's record.
    m_restore.ClearItems();
    m_restore.m_strTargetFolder = folder;
    m_restore.m_arrFiles.Add(pEntry);
    if (!m_restore.Start(this))
        return CString();
    // m_strLastFile is read after the running event is reset, that is, once the extraction has
    // ended. The wait has no time limit, so the call returns only then.
    m_restore.m_evRunning.WaitUntilReset(INFINITE);
    return m_restore.m_strLastFile;
}

void CKPage_ItemOutlookExpressRes::OnExtract()
{
    CObjectInfo* pEntry = CaretEntry();
    if (pEntry == NULL)
        return;
    CString folder;
    // Cancelling the folder choice ends here, before any extraction is started.
    if (!CQuickRestoreMgr::SelectRestoreFolder(folder))
        return;
    CWaitCursorScope wait;
    AfxMessageBox(pEntry->GetArchivePath(), MB_OK);
    ExtractEntry(pEntry, folder);
}

void CKPage_ItemOutlookExpressRes::OnViewEmails()
{
    HTREEITEM hItem = NULL;
    CObjectInfo* pEntry = CaretEntry(&hItem);
    if (pEntry == NULL)
        return;
    CWaitCursorScope wait;
    // Extracts the entry first because the dialog reads a file on disk, not the archive.
    const CString file = ExtractEntry(pEntry, CString());
    // A failed extraction has been reported; there is nothing to look into.
    if (file.IsEmpty())
        return;
    CDlg_ViewFolderEmails dialog(this);
    dialog.SetFolderFile(file);
    // Uses the handle taken together with pEntry, so the name belongs to the extracted entry even
    // if the selection has moved since.
    dialog.m_strFolderName = m_tree.GetItemText(hItem);
    dialog.m_strFileSize = theGlobals.FormatSize(static_cast<__int64>(pEntry->GetFileSize()));
    dialog.DoModal();
}

void RegisterOutlookExpressPages()
{
    // The Outlook Express item itself: the program's page when it is missing.
    DataViewItemPage group = {};
    // Asked at the time the view needs the answer, not when the pages are registered.
    group.isAvailable = [] { return Identities().IsAvailable(); };
    SetDataViewItemPage(kTypeGroup, group);

    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_OE;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemOutlookExpress); };
    // The item's data is the identity pointer, and the page is of the class that create above
    // makes, which is what the unchecked casts rely on. The identity must be set before the fill,
    // or the fill returns without doing anything.
    backup.bind = [](CKPageDlg* pPage, DWORD_PTR data) {
        CKPage_ItemOutlookExpress* pOE = static_cast<CKPage_ItemOutlookExpress*>(pPage);
        pOE->SetIdentity(reinterpret_cast<CDataOEIdentity*>(data));
        pOE->FillIdentityTree();
    };
    backup.selectionName = [](DWORD_PTR data) {
        const CDataOEIdentity* pIdentity = reinterpret_cast<const CDataOEIdentity*>(data);
        // Must match TotalsName, which also uses m_strId: two identities both named Main would
        // otherwise share one name.
        return pIdentity != NULL ? pIdentity->m_strId : CString();
    };
    SetDataViewItemPage(CDataOEIdentity::kTypeIdentity, backup);

    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_OE_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemOutlookExpressRes); };
    restore.bind = [](CKPageDlg* pPage, DWORD_PTR data) {
        CKPage_ItemOutlookExpressRes* pOE = static_cast<CKPage_ItemOutlookExpressRes*>(pPage);
        pOE->SetIdentity(reinterpret_cast<CDataOEIdentity*>(data));
        pOE->FillIdentityTree();
    };
    restore.check = RestoreCheck::NeedsTarget;
    // Reads the target from the record, not from a page, so it can answer for an identity whose
    // page was never opened. It stays FALSE until OnSelectIdentity or other code has set a target.
    restore.hasTarget = [](DWORD_PTR data) {
        const CDataOEIdentity* pIdentity = reinterpret_cast<const CDataOEIdentity*>(data);
        return pIdentity != NULL && pIdentity->m_pTarget != NULL;
    };
    SetRestoreItemPage(CDataOEIdentity::kTypeIdentity, restore);
}
