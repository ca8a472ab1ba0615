/*
 * Ties the Eudora backup and restore pages to the CDataEudora handler held by the backup manager.
 * The backup page can refill its tree from a folder the user points to, and sums the ticks itself
 * by walking the tree and reading the record behind each item. The restore page switches between
 * ticked items and everything, hiding the selection controls when they do not apply. The records
 * belong to the handler, so the tree may be read only while the handler still refers to it.
 */
#include "CKPage_ItemEudora.h"

#include <afxdlgs.h>

#include "CBackupManager.h"
#include "CDataEudora.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

CDataEudora& Eudora()
{
    return theBackupManager.m_DataEudora;
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemEudora, CKPageItem)
    ON_BN_CLICKED(IDC_EUDORA_LOCATE, &CKPage_ItemEudora::OnLocateInbox)
END_MESSAGE_MAP()

CKPage_ItemEudora::CKPage_ItemEudora()
    : CKPageItem(IDD_ITEM_EUDORA, IDS_PROGRAM_EUDORA, "CKPage_ItemEudora", KItemSelection::Tree, IDC_MAIL_PLACE_TREE,
                 kCategory)
{
}

BOOL CKPage_ItemEudora::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    // This button is attached here rather than in a data exchange, and must be before it is styled
    // and anchored, as both use its window.
    m_btnLocate.SubclassDlgItem(IDC_EUDORA_LOCATE, this);
    theGlobals.StyleNavButton(&m_btnLocate, -1);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_MAIL_PLACE_TREE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_EUDORA_TEXT)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(m_btnLocate.m_hWnd, ANCHOR_BOTTOM_LEFT);
    return TRUE;
}

void CKPage_ItemEudora::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    CWaitCursor wait;
    Eudora().FillBackupData(m_tree.m_hWnd, CString());
}

// Adds the ticked items to totals that UpdateTotals starts at zero; an early return leaves them
// so. A mailbox is measured by its file on disk, while other kinds take their size and count from
// the handler. For example, mailboxes of 3000 and 0 bytes plus a kind with 500 bytes in 4 files
// give 3500 bytes and a count of 6.
void CKPage_ItemEudora::AddTotals(ULONGLONG& size, int& count)
{
    // A page made hidden publishes nothing until it is shown; a tree the
    // handler has let go of holds records that are gone.
    if (m_tree.m_hWnd == NULL || !m_tree.IsWindowVisible() || Eudora().GetTree() != &m_tree)
        return;
    for (HTREEITEM hItem = m_tree.GetFirstCheckedItem(); hItem != NULL; hItem = m_tree.GetNextCheckedItem(hItem)) {
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_tree.GetItemData(hItem));
        // Items without a record add nothing.
        if (pData == NULL)
            continue;
        if (pData->type == CDataEudora::kTypeMailbox) {
            const CProfileFileRecord* pRecord = reinterpret_cast<const CProfileFileRecord*>(pData->data);
            // The disk is asked at each sum, so a mailbox deleted since the fill drops out of both
            // size and count. A missing record or a folder is treated the same way.
            const DWORD attributes = pRecord != NULL ? ::GetFileAttributesA(pRecord->m_strFullPath)
                                                     : INVALID_FILE_ATTRIBUTES;
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                continue;
            const __int64 bytes = theGlobals.GetFileSize(pRecord->m_strFullPath);
            // A size that is zero or negative adds no bytes, which keeps a negative value from
            // turning into a huge unsigned one. The file is still counted.
            size += bytes > 0 ? static_cast<ULONGLONG>(bytes) : 0;
            ++count;
        } else {
            int n = 0;
            size += Eudora().GetTypeSize(pData->type, n);
            count += n;
        }
    }
}

void CKPage_ItemEudora::OnLocateInbox()
{
    CString filter;
    // MFC takes the filter as label and pattern separated by bars and closed by two, so the dialog
    // offers only files named in.mbx.
    filter.Format("%s|in.mbx||", CBackupManager::LoadText(IDS_EUDORA_INBOX_FILTER).GetString());
    CFileDialog dialog(TRUE, "in.mbx", NULL, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                       AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    LocateInbox(dialog.GetPathName());
}

// Refills the tree from the folder holding the chosen inbox. It is apart from the dialog, so a
// known path can be used directly.
void CKPage_ItemEudora::LocateInbox(const CString& path)
{
    if (m_tree.m_hWnd == NULL)
        return;
    CWaitCursor wait;
    CString folder = path;
    const int slash = folder.ReverseFind('\\');
    // Cuts at the last backslash: for "C:\Mail\in.mbx" that is index 7, which leaves "C:\Mail". A
    // bare file name leaves an empty folder.
    folder = slash >= 0 ? folder.Left(slash) : CString();
    Eudora().FillBackupData(m_tree.m_hWnd, folder);
}

// Restore page.

BEGIN_MESSAGE_MAP(CKPage_ItemEudoraRes, CKPageItem)
    ON_BN_CLICKED(IDC_MAIL_RESTORE_SOME, &CKPage_ItemEudoraRes::OnRestoreTypeChanged)
    ON_BN_CLICKED(IDC_MAIL_RESTORE_ALL, &CKPage_ItemEudoraRes::OnRestoreTypeChanged)
END_MESSAGE_MAP()

CKPage_ItemEudoraRes::CKPage_ItemEudoraRes()
    : CKPageItem(IDD_ITEM_EUDORA_RES, IDS_PROGRAM_EUDORA, "CKPage_ItemEudoraRes", KItemSelection::Tree,
                 IDC_MAIL_PLACE_TREE, -1)
{
}

void CKPage_ItemEudoraRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    // The first radio button of the group gives 0, for restoring some items; the second gives 1,
    // for all.
    DDX_Radio(pDX, IDC_MAIL_RESTORE_SOME, m_nRestoreType);
}

BOOL CKPage_ItemEudoraRes::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_MAIL_PLACE_TREE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_MAIL_RESTORE_GROUP)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(GetDlgItem(IDC_MAIL_RESTORE_LABEL)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    return TRUE;
}

void CKPage_ItemEudoraRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    Eudora().FillRestoreData(m_tree.m_hWnd);
}

// Shows the selection controls only while single items can be chosen, and tells the handler which
// way to restore. Hiding the tree does not clear its ticks, so they are there again when the user
// switches back.
void CKPage_ItemEudoraRes::OnRestoreTypeChanged()
{
    UpdateData(TRUE);
    const BOOL bAll = m_nRestoreType == 1;
    const int show = bAll ? SW_HIDE : SW_SHOW;
    // The tree is missing if its creation failed, whereas the two buttons come from the template.
    if (m_tree.m_hWnd != NULL)
        m_tree.ShowWindow(show);
    m_btnSelectAll.ShowWindow(show);
    m_btnClearAll.ShowWindow(show);
    SetDlgItemText(IDC_MAIL_RESTORE_LABEL,
                   CBackupManager::LoadText(bAll ? IDS_EUDORA_RESTORE_ALL : IDS_EUDORA_RESTORE_SOME));
    Eudora().SetRestoreAll(bAll);
}

void RegisterEudoraPages()
{
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_EUDORA;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemEudora); };
    // Only the backup entry has an availability test, which asks the handler each time it is
    // called; the restore entry sets none.
    backup.isAvailable = [] { return Eudora().IsAvailable(); };
    SetDataViewItemPage(CDataEudora::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_EUDORA_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemEudoraRes); };
    SetRestoreItemPage(CDataEudora::kType, restore);
}
