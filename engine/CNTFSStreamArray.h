// The named streams of one file, owned, in the order the system listed them;
// stored as an object array of CNTFSStreamObj.
#pragma once
#include "CNTFSStreamObj.h"
#include "CSortedObArray.h"

class CNTFSStreamArray : public CSortedObArray
{
public:
    CNTFSStreamArray() { SetOwnsItems(TRUE); }

    // Reading accepts CNTFSStreamObj records only; anything else throws
    // CArchiveException, and the records read so far stay in the array.
    void Serialize(CArchive& ar) override;

    CNTFSStreamObj* GetStream(INT_PTR i) const { return static_cast<CNTFSStreamObj*>(GetAt(i)); }
};
