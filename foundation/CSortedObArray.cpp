/*
 * Keeps an object array in callback order and deletes items as they are removed while it owns
 * them. SetCompare has to come before InsertSorted or Sort. InsertSorted searches by halves and so
 * relies on the array being in order already; after a change of callback, Sort restores that.
 */
#include <windows.h>

#include "CSortedObArray.h"

IMPLEMENT_DYNAMIC(CSortedObArray, CObArray)

CSortedObArray::CSortedObArray() : m_pfnCompare(NULL), m_lUser(0), m_bOwnsItems(TRUE)
{
}

CSortedObArray::~CSortedObArray()
{
    DeleteItems();
}

void CSortedObArray::SetCompare(PFN_OBJECT_COMPARE pfnCompare, LPARAM lUser)
{
    m_pfnCompare = pfnCompare;
    m_lUser = lUser;
}

INT_PTR CSortedObArray::InsertSorted(CObject* pObject)
{
    if (m_pfnCompare == NULL)
        return -1;
    INT_PTR lo = 0;
    INT_PTR hi = GetSize();
    while (lo < hi) {
        INT_PTR mid = lo + (hi - lo) / 2;
        // Equal items send the search left. Inserting 5 into 3, 5, 5, 8 tests indexes 2, 1 and 0
        // and returns 1.
        if (m_pfnCompare(pObject, GetAt(mid), m_lUser) < 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    InsertAt(lo, pObject);
    return lo;
}

void CSortedObArray::Sort()
{
    if (m_pfnCompare == NULL)
        return;
    const INT_PTR n = GetSize();
    CObject** items = GetData();
    INT_PTR gap = 1;
    // Finds the largest starting gap of the series 1, 4, 13, 40 that fits. For 20 items it is 13,
    // and the passes then use 13, 4 and 1.
    while (gap * 3 + 1 <= n)
        gap = gap * 3 + 1;
    for (; gap > 0; gap = (gap - 1) / 3) {
        for (INT_PTR i = gap; i < n; i++) {
            for (INT_PTR j = i; j >= gap && m_pfnCompare(items[j], items[j - gap], m_lUser) < 0; j -= gap) {
                CObject* t = items[j];
                items[j] = items[j - gap];
                items[j - gap] = t;
            }
        }
    }
}

void CSortedObArray::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    // A bad range is left to the base class to refuse, with nothing deleted.
    if (m_bOwnsItems && nIndex >= 0 && nCount >= 0 && nIndex <= GetSize() - nCount) {
        for (INT_PTR i = nIndex; i < nIndex + nCount; i++) {
            delete GetAt(i);
            SetAt(i, NULL);
        }
    }
    CObArray::RemoveAt(nIndex, nCount);
}

void CSortedObArray::RemoveAll()
{
    DeleteItems();
    CObArray::RemoveAll();
}

void CSortedObArray::DeleteItems()
{
    if (!m_bOwnsItems)
        return;
    for (INT_PTR i = 0; i < GetSize(); i++) {
        delete GetAt(i);
        // The cleared slot keeps a later DeleteItems, such as the destructor's, from deleting the
        // same object again.
        SetAt(i, NULL);
    }
}
