/*
 * Puts the My Documents folder on screen for backup and for restore. The pages hold no data of
 * their own: they hand their tree window to the one record in theBackupManager, which fills it,
 * measures what is selected and keeps the restore target. RegisterMyDocumentsPages enters a
 * factory for either page under the same item type, in separate tables, so it has to run before a
 * view looks that type up.
 */
#include "CKPage_ItemMyDocuments.h"

#include "CBackupManager.h"
#include "CDataMyDoc.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

CDataMyDoc& MyDocuments()
{
    return theBackupManager.m_DataMyDoc;
}

}  // namespace

// Backup page.

CKPage_ItemMyDocuments::CKPage_ItemMyDocuments()
    : CKPageItem(IDD_ITEM_MYDOC, IDS_MYDOC_TITLE, "CKPage_ItemMyDocuments", KItemSelection::Tree, IDC_DESK_PLACE,
                 kCategory)
{
}

BOOL CKPage_ItemMyDocuments::OnInitDialog()
{
    // Goes first: the anchors below take window handles, and the buttons have none until the
    // dialog's controls are attached.
    CKPageItem::OnInitDialog();
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_TEXT)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    return TRUE;
}

void CKPage_ItemMyDocuments::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    CWaitCursor wait;
    MyDocuments().FillBackupData(m_tree.m_hWnd);
}

void CKPage_ItemMyDocuments::AddTotals(ULONGLONG& size, int& count)
{
    MyDocuments().GetSelectedSize(size, count);
}

// Restore page.

CKPage_ItemMyDocumentsRes::CKPage_ItemMyDocumentsRes()
    : CKPageItemRestoreTo(IDD_ITEM_MYDOC_RES, IDS_MYDOC_TITLE, "CKPage_ItemMyDocumentsRes")
{
}

void CKPage_ItemMyDocumentsRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    MyDocuments().FillRestoreData(m_tree.m_hWnd);
}

void CKPage_ItemMyDocumentsRes::StoreRestoreTarget(BOOL bElsewhere, const CString& folder)
{
    MyDocuments().m_bRestoreElsewhere = bElsewhere;
    // The folder is stored even when bElsewhere is FALSE, so look at the flag before using it.
    MyDocuments().m_strOtherLocation = folder;
}

void RegisterMyDocumentsPages()
{
    // No bind is set, since the page finds its record through MyDocuments() and needs nothing from
    // the tree item.
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_MYDOC;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemMyDocuments); };
    SetDataViewItemPage(CDataMyDoc::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_MYDOC_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemMyDocumentsRes); };
    restore.check = RestoreCheck::AskPage;
    SetRestoreItemPage(CDataMyDoc::kType, restore);
}
