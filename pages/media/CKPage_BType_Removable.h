// Destination sub-page: a removable disk, chosen among the removable drives
// found at start-up.
#pragma once
#include "CKPageDestination.h"

class CKPage_BType_Removable : public CKPageDestination
{
public:
    CKPage_BType_Removable();

protected:
    BOOL OnInitDialog() override;
};
