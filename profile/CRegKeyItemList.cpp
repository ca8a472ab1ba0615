/*
 * Deletes the records before CObArray drops its pointers, which it never deletes itself.
 */
#include "CRegKeyItemList.h"

CRegKeyItemList::~CRegKeyItemList()
{
    RemoveAll();
}

void CRegKeyItemList::RemoveAll()
{
    for (INT_PTR i = 0; i < GetSize(); i++)
        delete GetItem(i);
    CObArray::RemoveAll();
}
