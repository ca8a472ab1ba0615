// An object array that owns its items (while m_bOwnsItems is set: removing or
// dropping an item deletes it) and can keep them ordered by a callback. It is
// stored as a plain CObArray.
#pragma once
#include <windows.h>

#include <afx.h>

// Negative when a sorts before b, 0 when equal, positive after.
typedef int (*PFN_OBJECT_COMPARE)(CObject* a, CObject* b, LPARAM lUser);

class CSortedObArray : public CObArray
{
    DECLARE_DYNAMIC(CSortedObArray)
public:
    CSortedObArray();
    ~CSortedObArray() override;

    void SetCompare(PFN_OBJECT_COMPARE pfnCompare, LPARAM lUser);
    void SetOwnsItems(BOOL bOwnsItems) { m_bOwnsItems = bOwnsItems; }
    BOOL OwnsItems() const { return m_bOwnsItems; }

    // Inserts before the items that compare equal; the index, or -1 (nothing
    // inserted) without a callback.
    INT_PTR InsertSorted(CObject* pObject);
    // Shell sort; not stable. Nothing without a callback.
    void Sort();

    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);
    void RemoveAll();
    // Deletes the owned items and leaves the size alone.
    void DeleteItems();

    PFN_OBJECT_COMPARE m_pfnCompare;
    LPARAM m_lUser;
    BOOL m_bOwnsItems;
};
