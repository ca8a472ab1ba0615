// The engine's auto-exclude rules, owned, in the order the user sees them;
// stored as an object array of CAutoExcludeObj.
#pragma once
#include "CAutoExcludeObj.h"
#include "CSortedObArray.h"

class CAutoExcludeArray : public CSortedObArray
{
public:
    CAutoExcludeArray() { SetOwnsItems(TRUE); }

    // Reading accepts CAutoExcludeObj entries only; anything else throws
    // CArchiveException, and the entries read so far stay in the array.
    void Serialize(CArchive& ar) override;

    CAutoExcludeObj* GetEntry(INT_PTR i) const { return static_cast<CAutoExcludeObj*>(GetAt(i)); }
};
