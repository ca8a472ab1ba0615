// Stored-field helpers shared by the definition classes: flags and numbers are
// 32-bit little-endian integers whatever the size of the member.
#pragma once
#include <windows.h>
#include <afx.h>

class CRuntimeClass;
class CSortedObArray;

inline void StoreFlag(CArchive& ar, BOOL bValue)
{
    ar << static_cast<LONG>(bValue);
}

inline void LoadFlag(CArchive& ar, BOOL& bValue)
{
    LONG n = 0;
    ar >> n;
    bValue = static_cast<BOOL>(n);
}

// An element list: a count, then each element tagged with its class. A loaded
// element that is missing or of another class than the list's is a damaged
// file (the reader drops the whole file).
void SerializeElementArray(CArchive& ar, CSortedObArray& arr, const CRuntimeClass* pElementClass);
