// One disc of a CD backup's table of contents: its file entries.
#pragma once
#include <afx.h>

#include "CSortedObArray.h"

namespace extractor {

class CCDTOCItem : public CObject
{
public:
    CCDTOCItem();
    ~CCDTOCItem() override;
    // Loading raises CArchiveException on damage, also for an element that
    // is not a CCDObject; the array then holds what was read before.
    void Serialize(CArchive& ar) override;

    CSortedObArray m_Objects;  // owns its CCDObject items
    DWORD m_nObjectCount;      // as stored; the array's size is what counts
};

}  // namespace extractor
