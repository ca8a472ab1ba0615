// The zip library's requests for a volume or a missing file while reading:
// OK or Retry goes on, Cancel stops the read.
#pragma once
#include <afx.h>

#include "CZipSpanCallback.h"

namespace extractor {

class CDiskChangeCallback : public CZipSpanCallback
{
public:
    enum { kVolumeNeeded = -1, kFileMissing = -5, kStoredFileMissing = -6 };
    bool Callback(int iCode) override;
};

}  // namespace extractor
