/*
 * Completes the list kind of item page for restores: the constructor settles the control and
 * leaves out a totals category, while the derived page supplies the column title and the fill.
 */
#include "CKPageItemListRes.h"

#include "CCheckListCtrl.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

const int kColumnWidth = 300;

}  // namespace

CKPageItemListRes::CKPageItemListRes(UINT nIDTemplate, UINT nTitleID, const char* lpszClassName, UINT nColumnID)
    : CKPageItem(nIDTemplate, nTitleID, lpszClassName, KItemSelection::List, IDC_ITEM_LIST_PLACE, -1),
      m_nColumnID(nColumnID)
{
}

BOOL CKPageItemListRes::OnInitDialog()
{
    // Comes first because the buttons anchored below have no window until the base has attached
    // them.
    CKPageItem::OnInitDialog();
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_ITEM_LIST_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_ITEM_TEXT)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    return TRUE;
}

void CKPageItemListRes::AddListColumns(CCheckListCtrl& list)
{
    CString title;
    title.LoadString(m_nColumnID);
    list.AddColumn(title, kColumnWidth);
}

void CKPageItemListRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    // The list needs no test here, since OnSetActive calls this only after HasSelectionControl has
    // confirmed it.
    FillList(m_pList->m_hWnd);
    UpdateData(FALSE);
}
