/*
 * Lists font files with check boxes for backup and restore and turns the ticked rows into a count
 * and, for backup, a size. Both pages share the column setup and ShowCount, while CDataFonts fills
 * the rows directly through the list's window handle. No count is stored: AddTotals and
 * UpdateRestoreCount read the ticks from the list each time, so the list itself is the only record
 * of the choice.
 */
#include "CKPage_ItemFonts.h"

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataFonts.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

// What GetCheck returns for a ticked row. Compare with this value; do not treat the result as a
// BOOL.
const int kChecked = 2;
const int kNameWidth = 250;
const int kSizeWidth = 100;

CDataFonts& Fonts()
{
    return theBackupManager.m_DataFonts;
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The name must stay the first column, because AddTotals reads it from column 0.
void AddFontColumns(CCheckListCtrl& list)
{
    list.AddColumn(LoadText(IDS_FONTS_COL_NAME), kNameWidth);
    list.AddColumn(LoadText(IDS_FONTS_COL_SIZE), kSizeWidth);
}

// The checked rows; shown in the counter when the list has rows.
int ShowCount(CWnd* pPage, CCheckListCtrl* pList)
{
    int count = 0;
    // The NULL test stands in the loop condition, so a page without a list simply counts 0.
    for (int row = 0; pList != NULL && row < pList->GetItemCount(); ++row)
        count += pList->GetCheck(row) == kChecked ? 1 : 0;
    // An empty list leaves the counter's text as it was, though 0 is still returned. With 3 of 10
    // rows ticked the text is "3" followed by the resource string.
    if (pList != NULL && pList->GetItemCount() > 0) {
        CString text;
        text.Format("%d %s", count, LoadText(IDS_FONTS_COUNT).GetString());
        pPage->SetDlgItemText(IDC_FONTS_COUNTER, text);
    }
    return count;
}

}  // namespace

// Backup page.

CKPage_ItemFonts::CKPage_ItemFonts()
    : CKPageItem(IDD_ITEM_FONTS, IDS_FONTS_TITLE, "CKPage_ItemFonts", KItemSelection::List, IDC_FONTS_PLACE,
                 kCategory)
{
}

BOOL CKPage_ItemFonts::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    // The list's place takes up all growth of the page; the buttons, the label and the counter
    // keep their size and follow the bottom edge.
    AddAnchor(GetDlgItem(IDC_FONTS_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_FONTS_LABEL)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_FONTS_COUNTER)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    return TRUE;
}

void CKPage_ItemFonts::AddListColumns(CCheckListCtrl& list)
{
    AddFontColumns(list);
}

void CKPage_ItemFonts::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    CWaitCursor wait;
    Fonts().FillBackupData(m_pList->m_hWnd);
}

void CKPage_ItemFonts::AddTotals(ULONGLONG& size, int& count)
{
    // ShowCount does two jobs here: it refreshes the counter on the page and supplies the number
    // for the totals.
    count += ShowCount(this, m_pList);
    // Sizes are looked up by the text of column 0, so that text has to remain a name which
    // GetFontFileSize knows. Two ticked fonts of 40000 and 60000 bytes add 100000 to size.
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) == kChecked)
            size += Fonts().GetFontFileSize(m_pList->GetItemText(row, 0));
    }
}

// Restore page.

CKPage_ItemFontsRes::CKPage_ItemFontsRes()
    : CKPageItem(IDD_ITEM_FONTS_RES, IDS_FONTS_TITLE, "CKPage_ItemFontsRes", KItemSelection::List, IDC_FONTS_PLACE,
                 -1)
{
}

BOOL CKPage_ItemFontsRes::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    AddAnchor(GetDlgItem(IDC_FONTS_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_FONTS_LABEL)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_FONTS_COUNTER)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    return TRUE;
}

void CKPage_ItemFontsRes::AddListColumns(CCheckListCtrl& list)
{
    AddFontColumns(list);
}

void CKPage_ItemFontsRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    Fonts().FillRestoreList(m_pList->m_hWnd);
}

// Only the counter text matters on this page, so the returned number is dropped.
// ApplyRestoreOptions calls this too, which gives the counter its text before the user ticks
// anything.
void CKPage_ItemFontsRes::UpdateRestoreCount()
{
    ShowCount(this, m_pList);
}

void RegisterFontsPages()
{
    // Both tables use CDataFonts::kType as the key, so the backup and the restore page belong to
    // the same item.
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_FONTS;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemFonts); };
    SetDataViewItemPage(CDataFonts::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_FONTS_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemFontsRes); };
    SetRestoreItemPage(CDataFonts::kType, restore);
}
