/*
 * Works out check marks and spreads them over a folder tree, with the state kept in each item's
 * state-image bits and each file's own field. Changes go down with PropagateCheckToChildren and up
 * with UpdateParentStates; CheckItem touches one item and leaves both walks to the caller.
 * ComputeItemState derives a folder's mark from its direct children and files, so those must be
 * settled first. SetState is the one place that writes an item's mark, which is why a fixed item
 * stays fixed on every path.
 */
#include "CShellCheckStates.h"

int CShellCheckStates::GetState(HTREEITEM hItem) const
{
    if (hItem == NULL)
        return kNone;
    // The index sits in bits 12 to 15: 0x2000 gives 2.
    return (int)(m_tree.GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12);
}

void CShellCheckStates::SetState(HTREEITEM hItem, int nState)
{
    if (hItem == NULL || GetState(hItem) == kFixed)
        return;
    m_tree.SetItemState(hItem, INDEXTOSTATEIMAGEMASK(nState), TVIS_STATEIMAGEMASK);
}

// Asks for the flag, not for real children: a folder not filled yet can have the flag and no child
// item.
BOOL CShellCheckStates::HasChildFlag(HTREEITEM hItem) const
{
    TVITEMA item = {};
    item.mask = TVIF_CHILDREN;
    item.hItem = hItem;
    return m_tree.GetItem(&item) && item.cChildren != 0;
}

CShellFolderItem* CShellCheckStates::GetRecord(HTREEITEM hItem) const
{
    if (hItem == NULL)
        return NULL;
    return reinterpret_cast<CShellFolderItem*>(m_tree.GetItemData(hItem));
}

BOOL CShellCheckStates::CheckItem(HTREEITEM hItem, int nOp)
{
    if (hItem == NULL)
        return FALSE;
    const int nOld = GetState(hItem);
    if (nOld == kFixed)
        return TRUE;
    int nNew = nOld;
    switch (nOp) {
    // Only the checked half of the mark changes: 1 becomes 2 and 3 becomes 4, so the partial hint
    // survives.
    case kOpCheck:
        if (nOld == kUnchecked)
            nNew = kChecked;
        else if (nOld == kPartial)
            nNew = kCheckedPartial;
        break;
    case kOpUncheck:
        if (nOld == kChecked)
            nNew = kUnchecked;
        else if (nOld == kCheckedPartial)
            nNew = kPartial;
        break;
    case kOpToggle:
        if (nOld == kUnchecked)
            nNew = kChecked;
        else if (nOld == kChecked)
            nNew = kUnchecked;
        else if (nOld == kPartial)
            nNew = kCheckedPartial;
        else if (nOld == kCheckedPartial)
            nNew = kPartial;
        break;
    case kOpRecompute:
        nNew = ComputeItemState(hItem);
        break;
    default:
        break;
    }
    SetState(hItem, nNew);
    return TRUE;
}

BOOL CShellCheckStates::AnyFileChecked(const CShellFolderItem* pRecord)
{
    for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i) {
        if (IsChecked(pRecord->GetFile(i)->m_nCheckState))
            return TRUE;
    }
    return FALSE;
}

BOOL CShellCheckStates::AllFilesChecked(HTREEITEM hItem, const CShellFolderItem* pRecord) const
{
    for (INT_PTR i = 0; pRecord != NULL && i < pRecord->GetSize(); ++i) {
        const int nFile = pRecord->GetFile(i)->m_nCheckState;
        // A fixed file is passed over on the backup side but spoils the result on the restore
        // side.
        if (!IsChecked(nFile) && (m_bRestoreSide || nFile != kFixed))
            return FALSE;
    }
    // The restore side's files are only "all" when the folder's own
    // contents below are there and ticked too.
    if (m_bRestoreSide && HasChildFlag(hItem) && !IsItemChecked(m_tree.GetChildItem(hItem)))
        return FALSE;
    return TRUE;
}

int CShellCheckStates::ComputeItemState(HTREEITEM hItem) const
{
    const int nOld = GetState(hItem);
    if (nOld == kFixed)
        return kFixed;
    const CShellFolderItem* pRecord = GetRecord(hItem);
    const INT_PTR nFiles = pRecord != NULL ? pRecord->GetSize() : 0;

    HTREEITEM hFirst = m_tree.GetChildItem(hItem);
    if (hFirst != NULL) {
        bool bAnySet = false;
        bool bAllSet = true;
        bool bAllFixed = true;
        for (HTREEITEM hChild = hFirst; hChild != NULL; hChild = m_tree.GetNextSiblingItem(hChild)) {
            const int nChild = GetState(hChild);
            // A partial child counts as set: children at 3 and 1 make the parent 3.
            if (nChild != kNone && nChild != kUnchecked && nChild != kFixed)
                bAnySet = true;
            if (!IsChecked(nChild) && nChild != kFixed)
                bAllSet = false;
            if (nChild != kFixed)
                bAllFixed = false;
        }
        if (bAnySet)
            return bAllSet && (nFiles == 0 || AllFilesChecked(hItem, pRecord)) ? kCheckedPartial : kPartial;
        // No child is set, so the files decide: children at 1 and 5 give 3 with one checked file
        // and 1 without.
        if (!bAllFixed)
            return AnyFileChecked(pRecord) ? kPartial : kUnchecked;
        return nOld;
    }
    if (nFiles > 0) {
        if (!AnyFileChecked(pRecord))
            return kUnchecked;
        // Files at 2 and 1 give 3, two at 2 give 2. On the restore side a folder with the child
        // flag but no child item gets 3 even then, as a missing first child counts as unchecked.
        return AllFilesChecked(hItem, pRecord) ? kChecked : kPartial;
    }
    // With no children and no files there is nothing to derive from, so the mark it has stands.
    return nOld;
}

void CShellCheckStates::PropagateCheckToChildren(HTREEITEM hItem)
{
    if (hItem == NULL)
        return;
    if (HasChildFlag(hItem)) {
        const BOOL bChecked = IsItemChecked(hItem);
        for (HTREEITEM hChild = m_tree.GetChildItem(hItem); hChild != NULL; hChild = m_tree.GetNextSiblingItem(hChild)) {
            if (IsItemChecked(hChild) != bChecked)
                CheckItem(hChild, kOpToggle);
            const int nChild = GetState(hChild);
            const int nFiles = nChild == kChecked || nChild == kPartial || nChild == kCheckedPartial ? kChecked : kUnchecked;
            if (CShellFolderItem* pRecord = GetRecord(hChild)) {
                for (INT_PTR i = 0; i < pRecord->GetSize(); ++i)
                    pRecord->GetFile(i)->m_nCheckState = nFiles;
            }
            if (HasChildFlag(hChild))
                PropagateCheckToChildren(hChild);
        }
    }
    // Last, because its recompute reads the children's new marks.
    SetFileStates(hItem, 0);
}

void CShellCheckStates::UpdateParentStates(HTREEITEM hItem)
{
    if (hItem == NULL)
        return;
    // Each parent is stored before its own parent is computed, so a change at a leaf can reach the
    // top in a single walk.
    for (HTREEITEM hParent = m_tree.GetParentItem(hItem); hParent != NULL; hParent = m_tree.GetParentItem(hParent))
        SetState(hParent, ComputeItemState(hParent));
}

void CShellCheckStates::SetChildStates(HTREEITEM hItem, int nState)
{
    if (hItem == NULL)
        return;
    // The state is copied as it stands, so a fixed item passes 5 on, and SetState cannot change
    // those children afterwards.
    if (nState == 0)
        nState = GetState(hItem);
    for (HTREEITEM hChild = m_tree.GetChildItem(hItem); hChild != NULL; hChild = m_tree.GetNextSiblingItem(hChild))
        SetState(hChild, nState);
}

void CShellCheckStates::SetFileStates(HTREEITEM hItem, int nState)
{
    if (hItem == NULL)
        return;
    // 4 counts as checked and 3 as unchecked, so the files of a folder at 3 become 1.
    if (nState == 0)
        nState = IsItemChecked(hItem) ? kChecked : kUnchecked;
    if (CShellFolderItem* pRecord = GetRecord(hItem)) {
        for (INT_PTR i = 0; i < pRecord->GetSize(); ++i)
            pRecord->GetFile(i)->m_nCheckState = nState;
    }
    CheckItem(hItem, kOpRecompute);
}
