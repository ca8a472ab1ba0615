// The favourites page (template 185): no choices, the number of stored
// favourites.
#pragma once
#include "CKPage_ItemResBase.h"

namespace extractor {

class CKPage_ItemFavoritesRes : public CKPage_ItemResBase
{
public:
    CKPage_ItemFavoritesRes();
    void OnSetActive() override;
};

}  // namespace extractor
