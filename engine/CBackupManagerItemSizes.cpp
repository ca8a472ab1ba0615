/*
 * Keeps a size, a file count and a selected mark for backup items, in a fixed slot per category
 * or, for named items, in a map. The setters change one field at a time, the getters read one
 * entry through FindItemSize, and the totals add up the entries marked selected in both stores. In
 * the map the name alone is the key, so the same name under two categories means one shared
 * record. Size and count setters create missing records, which then wait for SetItemSelected to
 * make them count.
 */
#include "CBackupManager.h"

namespace {

// Every access to the slot array by category passes this check first; valid values run from 0 to
// kItemSizeSlots - 1.
bool IsSlot(int category)
{
    return category >= 0 && category < CBackupManager::kItemSizeSlots;
}

}  // namespace

// Named values live in the map; the category's slot then drops its own value
// of the same kind. An unknown category is ignored.

void CBackupManager::SetItemSize(ULONGLONG size, int category, CString name)
{
    if (!IsSlot(category))
        return;
    if (name.IsEmpty()) {
        m_ItemSizes[category].size = size;
        return;
    }
    // Keeps the totals from counting twice: if a slot held 500 and a named item of 200 arrives,
    // the slot falls to 0 and only the 200 remains.
    m_ItemSizes[category].size = 0;
    void* p = NULL;
    if (m_mapItemSizes.Lookup(name, p)) {
        static_cast<ITEM_SIZE_INFO*>(p)->size = size;
        return;
    }
    m_mapItemSizes.SetAt(name, new ITEM_SIZE_INFO{size, FALSE, 0});
}

void CBackupManager::SetItemCount(int files, int category, CString name)
{
    if (!IsSlot(category))
        return;
    if (name.IsEmpty()) {
        m_ItemSizes[category].count = files;
        return;
    }
    // Only the count is dropped here; the slot's size stays until SetItemSize gets a named value.
    m_ItemSizes[category].count = 0;
    void* p = NULL;
    if (m_mapItemSizes.Lookup(name, p)) {
        static_cast<ITEM_SIZE_INFO*>(p)->count = files;
        return;
    }
    m_mapItemSizes.SetAt(name, new ITEM_SIZE_INFO{0, FALSE, files});
}

void CBackupManager::SetItemSelected(BOOL selected, int category, CString name)
{
    if (!IsSlot(category))
        return;
    if (name.IsEmpty()) {
        m_ItemSizes[category].selected = selected;
        return;
    }
    m_ItemSizes[category].selected = FALSE;
    void* p = NULL;
    // Unlike the size and count setters, this creates no record, so a named item needs its size or
    // count set before it can be selected.
    if (m_mapItemSizes.Lookup(name, p))
        static_cast<ITEM_SIZE_INFO*>(p)->selected = selected;
}

// The slots and named values marked selected, summed over one field.
template <typename T>
static T SumSelected(const ITEM_SIZE_INFO (&slots)[CBackupManager::kItemSizeSlots], const CMapStringToPtr& named,
              T ITEM_SIZE_INFO::*field)
{
    // The sum has the field's own type, 64 bits for sizes and int for counts. With a selected slot
    // of 100, an unselected one of 50 and a selected named value of 30, the result is 130.
    T total = 0;
    for (const ITEM_SIZE_INFO& slot : slots) {
        if (slot.selected)
            total += slot.*field;
    }
    POSITION pos = named.GetStartPosition();
    while (pos != NULL) {
        CString name;
        void* p = NULL;
        // Moves pos on and sets it to NULL after the last entry, which ends the loop.
        named.GetNextAssoc(pos, name, p);
        const ITEM_SIZE_INFO* pInfo = static_cast<const ITEM_SIZE_INFO*>(p);
        if (pInfo->selected)
            total += pInfo->*field;
    }
    return total;
}

ULONGLONG CBackupManager::GetSelectedSize() const
{
    return SumSelected(m_ItemSizes, m_mapItemSizes, &ITEM_SIZE_INFO::size);
}

int CBackupManager::GetSelectedCount() const
{
    return SumSelected(m_ItemSizes, m_mapItemSizes, &ITEM_SIZE_INFO::count);
}

namespace {

// The result points into the engine's own storage and must not be deleted or kept past
// ClearItemSizes. NULL stands for an unknown category or name.
const ITEM_SIZE_INFO* FindItemSize(const CBackupManager& engine, int category, const CString& name)
{
    if (!IsSlot(category))
        return NULL;
    if (name.IsEmpty())
        return &engine.m_ItemSizes[category];
    void* p = NULL;
    return engine.m_mapItemSizes.Lookup(name, p) ? static_cast<const ITEM_SIZE_INFO*>(p) : NULL;
}

}  // namespace

// An unknown item gives 0, the same as a stored count of 0.
LONGLONG CBackupManager::GetItemCount(int category, CString name) const
{
    const ITEM_SIZE_INFO* pInfo = FindItemSize(*this, category, name);
    return pInfo != NULL ? static_cast<LONGLONG>(pInfo->count) : 0;
}

ULONGLONG CBackupManager::GetItemSize(int category, CString name) const
{
    const ITEM_SIZE_INFO* pInfo = FindItemSize(*this, category, name);
    return pInfo != NULL ? pInfo->size : 0;
}

BOOL CBackupManager::IsItemSelected(int category, CString name) const
{
    const ITEM_SIZE_INFO* pInfo = FindItemSize(*this, category, name);
    return pInfo != NULL ? pInfo->selected : FALSE;
}

void CBackupManager::ClearItemSizes()
{
    for (ITEM_SIZE_INFO& slot : m_ItemSizes)
        slot = ITEM_SIZE_INFO{0, FALSE, 0};
    POSITION pos = m_mapItemSizes.GetStartPosition();
    while (pos != NULL) {
        CString name;
        void* p = NULL;
        m_mapItemSizes.GetNextAssoc(pos, name, p);
        // The map stores plain pointers, and RemoveAll would drop them without freeing the
        // records.
        delete static_cast<ITEM_SIZE_INFO*>(p);
    }
    m_mapItemSizes.RemoveAll();
}
