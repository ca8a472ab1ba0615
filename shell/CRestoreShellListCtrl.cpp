/*
 * Lists one archived folder: first the child items of its tree item, then the file entries of its
 * record. Each row's value is a heap-allocated entry that points back at its tree item or file,
 * and FolderListChecks gets that entry when a row's check is applied to the tree. SetTree has to
 * come before a fill, or the folder rows are left out. The entries hold bare pointers, so the list
 * must be filled again once the tree item or record behind a row is gone.
 */
#include "CRestoreShellListCtrl.h"

#include "CDateTimeFormat.h"
#include "CGlobals.h"
#include "FolderListChecks.h"
#include "CRestoreShellTreeCtrl.h"
#include "CShellFolderItem.h"

namespace {

const int kFolderIconKind = 1;  // CGlobals::GetSysIconIndex: a folder

// The time_t wins; the FILETIME is used only when that is 0, and counts as set if either half is
// non-zero. With neither, the text is empty.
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
            int nRow = AddCheckItem(strText, m_nFolderIcon, m_pTree->GetItemCheckState(hChild));
            // The entry is made only for a row that exists, since nothing else would free it.
            if (nRow >= 0) {
                auto* pEntry = new CRestoreListEntry(hChild, CRestoreListEntry::KIND_FOLDER);
                SetItemValue(nRow, reinterpret_cast<DWORD_PTR>(pEntry));
            }
        }
    }

    if (pFolder != NULL) {
        for (INT_PTR i = 0; i < pFolder->GetSize(); ++i) {
            CShellFileItem* pFile = pFolder->GetFile(i);
            int nRow = AddCheckItem(pFile->m_strDisplayName, I_IMAGENONE, pFile->m_nCheckState);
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
    // This list does not keep the folder it was filled from, so the last argument is NULL.
    FolderListChecks::ApplyRow(*this, *m_pTree, nRow, *pEntry, NULL);
    return 0;
}

void CRestoreShellListCtrl::CheckAll(int nOp)
{
    FolderListChecks::CheckRows(*this, nOp);
}

void CRestoreShellListCtrl::FreeRowValue(DWORD_PTR dwValue)
{
    // Takes only the entry away; deleting a NULL value does nothing.
    delete reinterpret_cast<CRestoreListEntry*>(dwValue);
}

void CRestoreShellListCtrl::OnItemChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}
