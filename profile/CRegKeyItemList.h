/*
 * An array of CRegKeyItem pointers that deletes its records in RemoveAll and on destruction;
 * copying is disabled because two lists would delete the same records.
 */
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "CRegKeyItem.h"

// Owns its CRegKeyItem records.
class CRegKeyItemList : public CObArray
{
public:
    CRegKeyItemList() {}
    ~CRegKeyItemList() override;
    CRegKeyItemList(const CRegKeyItemList&) = delete;
    CRegKeyItemList& operator=(const CRegKeyItemList&) = delete;

    CRegKeyItem* GetItem(INT_PTR i) const { return static_cast<CRegKeyItem*>(GetAt(i)); }
    void RemoveAll();
};
