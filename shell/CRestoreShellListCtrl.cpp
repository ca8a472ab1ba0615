#include "CRestoreShellListCtrl.h"

#include "CDateTimeFormat.h"
#include "CGlobals.h"
#include "CRestoreShellTreeCtrl.h"
#include "CShellFolderItem.h"

namespace {

const int kFolderIconKind = 1;  // CGlobals::GetSysIconIndex: a folder

// A file entry holds only checked or unchecked.
int FileStateOfRow(int nRowState)
{
    return (nRowState == 2 || nRowState == 3 || nRowState == 4) ? 2 : 1;
}

CString ModifiedText(const CShellFileItem& file)
{
    if (file.m_tModified != 0)
        return theDateTimeFormat.FormatDateTime(CTime(file.m_tModified));
    if (file.m_ftLastWrite.dwLowDateTime != 0 || file.m_ftLastWrite.dwHighDateTime != 0)
        return theDateTimeFormat.FormatDateTime(CTime(file.m_ftLastWrite));
    return CString();
}

}  // namespace

CRestoreShellListCtrl::CRestoreShellListCtrl() : m_nFlags(0), m_nFolderIcon(-1), m_pMalloc(NULL), m_pTree(NULL)
{
    ::SHGetMalloc(&m_pMalloc);
}

CRestoreShellListCtrl::~CRestoreShellListCtrl()
{
    if (m_pMalloc != NULL)
        m_pMalloc->Release();
}

BEGIN_MESSAGE_MAP(CRestoreShellListCtrl, CCheckListCtrl)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CRestoreShellListCtrl::OnItemChanged)
END_MESSAGE_MAP()

// No image list: the boxes are drawn left of the label.
BOOL CRestoreShellListCtrl::Create(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID)
{
    if (!CCheckListCtrl::Create(pParent, rect, dwStyle, nID))
        return FALSE;
    m_nFolderIcon = theGlobals.GetSysIconIndex(kFolderIconKind);
    return TRUE;
}

BOOL CRestoreShellListCtrl::FillFromTreeItem(CShellFolderItem* pFolder, HTREEITEM hFolder)
{
    SetRedraw(FALSE);
    DeleteAllItems();

    if (m_pTree != NULL && hFolder != NULL && m_pTree->ItemHasChildren(hFolder)) {
        for (HTREEITEM hChild = m_pTree->GetChildItem(hFolder); hChild != NULL;
             hChild = m_pTree->GetNextSiblingItem(hChild)) {
            CString strText = m_pTree->GetItemText(hChild);
            LVITEMA item = {};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
            item.iItem = GetItemCount();
            item.pszText = const_cast<LPSTR>(strText.GetString());
            item.iImage = m_nFolderIcon;
            item.state = INDEXTOSTATEIMAGEMASK(m_pTree->GetItemCheckState(hChild) + 1);
            item.stateMask = LVIS_STATEIMAGEMASK;
            int nRow = InsertItem(&item);
            if (nRow >= 0) {
                auto* pEntry = new CRestoreListEntry(hChild, CRestoreListEntry::KIND_FOLDER);
                SetItemValue(nRow, reinterpret_cast<DWORD_PTR>(pEntry));
            }
        }
    }

    if (pFolder != NULL) {
        for (INT_PTR i = 0; i < pFolder->GetSize(); ++i) {
            CShellFileItem* pFile = pFolder->GetFile(i);
            LVITEMA item = {};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
            item.iItem = GetItemCount();
            item.pszText = const_cast<LPSTR>(pFile->m_strDisplayName.GetString());
            item.iImage = I_IMAGENONE;
            item.state = INDEXTOSTATEIMAGEMASK(pFile->m_nCheckState + 1);
            item.stateMask = LVIS_STATEIMAGEMASK;
            int nRow = InsertItem(&item);
            if (nRow < 0)
                continue;
            SetItemValue(nRow, reinterpret_cast<DWORD_PTR>(new CRestoreListEntry(pFile, CRestoreListEntry::KIND_FILE)));
            SetItemText(theGlobals.FormatSize(pFile->m_nSize), nRow, 1);
            SetItemText(pFile->m_strTypeName, nRow, 2);
            SetItemText(ModifiedText(*pFile), nRow, 3);
        }
    }
    SetRedraw(TRUE);
    return TRUE;
}

int CRestoreShellListCtrl::ApplyCheckToTree(int nRow)
{
    if (nRow == -1) {
        nRow = GetSelectedItem();
        if (nRow < 0)
            return -1;
    }
    CRestoreListEntry* pEntry = GetEntry(nRow);
    if (pEntry == NULL || m_pTree == NULL)
        return 0;
    if (CShellFileItem* pFile = pEntry->GetFile()) {
        pFile->m_nCheckState = FileStateOfRow(GetCheck(nRow));
        m_pTree->CheckItem(pFile->m_hFolderItem, CItemsTreeWnd::CT_REFRESH);
        m_pTree->UpdateParentStates(pFile->m_hFolderItem);
    } else if (HTREEITEM hItem = pEntry->GetTreeItem()) {
        m_pTree->CheckItem(hItem, CItemsTreeWnd::CT_TOGGLE);
        m_pTree->PropagateCheckToChildren(hItem);
        m_pTree->UpdateParentStates(hItem);
        SetItemState(nRow, INDEXTOSTATEIMAGEMASK(m_pTree->GetItemCheckState(hItem) + 1), LVIS_STATEIMAGEMASK);
    }
    return 0;
}

void CRestoreShellListCtrl::CheckAll(int nOp)
{
    const int nCount = GetItemCount();
    for (int i = 0; i < nCount; ++i) {
        const int nState = GetCheck(i);
        if (nOp == CHECK_OP_CHECK && (nState == 1 || nState == 3)) {
            SetCheck(i, CHECK_OP_CHECK);
            ApplyCheckToTree(i);
        } else if (nOp == CHECK_OP_UNCHECK && (nState == 2 || nState == 4)) {
            SetCheck(i, CHECK_OP_UNCHECK);
            ApplyCheckToTree(i);
        }
    }
}

void CRestoreShellListCtrl::FreeRowValue(DWORD_PTR dwValue)
{
    delete reinterpret_cast<CRestoreListEntry*>(dwValue);
}

void CRestoreShellListCtrl::OnItemChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}
