// The record behind every item of a data tree: what the item stands for
// and its item type. The handler (or the engine) that inserted the item
// owns the record.
#pragma once
#include <windows.h>

struct CTreeItemData
{
    DWORD_PTR data;  // a handler object, an index, or 0
    int type;        // item type code
};
