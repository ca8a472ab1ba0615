// Object lists that own their elements. Stored as the class library's object
// array (a count, then tagged objects); on load every element must be of the
// expected class; a null element, or a back-reference to an object read
// before (two owners would free it twice), counts as damage.
#pragma once
#include <afx.h>

// Deletes the elements and empties the list.
void DeleteOwnedObjects(CObArray& list);
// Replaces the list with the stored one. Throws the archive's exceptions on
// damage; the list is then empty and nothing read is leaked.
void LoadOwnedObjects(CArchive& ar, CObArray& list, const CRuntimeClass* pClass);
void StoreOwnedObjects(CArchive& ar, const CObArray& list);
