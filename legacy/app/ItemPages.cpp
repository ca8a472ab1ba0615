#include "CKPage_DataViewRestore.h"
#include "CKPage_ItemFavoritesRes.h"

namespace extractor {

CKPageDlg* CreateTypePage(int type)
{
    switch (type) {
    case 13:
        return new CKPage_ItemFavoritesRes;
    default:
        return NULL;
    }
}

}  // namespace extractor
