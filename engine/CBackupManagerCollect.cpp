/*
 * Answers questions about the data tree, passes status text to the verify window and gathers the
 * totals and items of a backup. The tree lookups match on the type in the record kept as each
 * item's data, and AddBackupTreeItem uses them to fill in a missing name. Without a live window
 * the lookups come back empty and the status text is dropped.
 */
#include "CBackupManager.h"

#include <afxwin.h>

#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "EngineMessages.h"
#include "resource.h"

namespace {

BOOL IsWindowObject(const CWnd* pWnd)
{
    // The CWnd object can outlive its window, so the handle is checked too.
    return pWnd != NULL && pWnd->m_hWnd != NULL && ::IsWindow(pWnd->m_hWnd);
}

const CTreeItemData* ItemRecord(const CItemsTreeWnd* pTree, HTREEITEM hItem)
{
    return reinterpret_cast<const CTreeItemData*>(pTree->GetItemData(hItem));
}

}  // namespace

// An empty name accepts any ticked item of the type; otherwise the text must match exactly,
// including case.
BOOL CBackupManager::IsTreeItemChecked(int type, CString name)
{
    if (!IsWindowObject(m_pDataView))
        return FALSE;
    for (HTREEITEM hItem = m_pDataView->GetFirstCheckedItem(); hItem != NULL;
         hItem = m_pDataView->GetNextCheckedItem(hItem)) {
        const CTreeItemData* pRecord = ItemRecord(m_pDataView, hItem);
        if (pRecord == NULL || pRecord->type != type)
            continue;
        if (name.IsEmpty() || m_pDataView->GetItemText(hItem) == name)
            return TRUE;
    }
    return FALSE;
}

// Takes the first item of the type in tree order, ticked or not.
CString CBackupManager::GetTreeItemText(int type)
{
    if (!IsWindowObject(m_pDataView))
        return CString();
    for (HTREEITEM hItem = m_pDataView->GetRootItem(); hItem != NULL; hItem = m_pDataView->GetNextItemEx(hItem)) {
        const CTreeItemData* pRecord = ItemRecord(m_pDataView, hItem);
        if (pRecord != NULL && pRecord->type == type)
            return m_pDataView->GetItemText(hItem);
    }
    return CString();
}

void CBackupManager::SendStatusText(CString text, int itemType)
{
    if (!IsWindowObject(m_pVerifyWnd))
        return;
    // Twice the text length plus 2: room for the terminator whichever
    // character width the receiver reads.
    SIZE_T cb = static_cast<SIZE_T>(text.GetLength()) * 2 + 2;
    // GPTR gives fixed, zeroed memory, so the handle is itself the pointer and the copy needs no
    // terminator: "Done" takes 10 bytes, 4 copied and 6 left zero.
    HGLOBAL hText = ::GlobalAlloc(GPTR, cb);
    if (hText == NULL)
        return;
    memcpy(reinterpret_cast<void*>(hText), text.GetString(), text.GetLength());
    ::SetLastError(ERROR_SUCCESS);
    // The receiver owns the block once the message arrives. Zero can also be a normal reply, so
    // the last error, cleared beforehand, tells the two apart.
    LRESULT res = ::SendMessageA(m_pVerifyWnd->m_hWnd, WM_ENGINE_STATUSTEXT, static_cast<WPARAM>(itemType),
                                 reinterpret_cast<LPARAM>(hText));
    // A window that went away in between never took the block.
    if (res == 0 && ::GetLastError() == ERROR_INVALID_WINDOW_HANDLE)
        ::GlobalFree(hText);
}

void CBackupManager::AddCategoryTotals(ULONGLONG size, int files)
{
    CString label;
    CString line;
    label.LoadString(IDS_SELECTED_ITEMS);
    line.Format("%s %d", label.GetString(), files);
    AddLogText(line, 0);
    label.LoadString(IDS_SELECTED_ITEMS_SIZE);
    CString sizeText = size == 0 ? CString("0") : theGlobals.FormatSize(static_cast<__int64>(size));
    line.Format("%s %s", label.GetString(), sizeText.GetString());
    AddLogText(line, 0);
    AddLogText(CString(), 0);
    // The totals add up over calls, so a category passed twice counts twice.
    m_ullSelectedBytes += size;
    m_nSelectedFiles += files;
}

void CBackupManager::AddBackupTreeItem(const CString& dataFileName, int type, CString name)
{
    if (name.IsEmpty())
        name = GetTreeItemText(type);
    m_arrBackupTreeItems.Add(new CBackupTreeItem(dataFileName, name, type));
}
