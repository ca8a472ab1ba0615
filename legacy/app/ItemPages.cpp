/*
 * Chooses the page object for a data type number, constructing some directly and getting others
 * from factory functions.
 */
#include "CKPage_DataViewRestore.h"
#include "CKPage_ItemDesktopRes.h"
#include "CKPage_ItemEudoraRes.h"
#include "CKPage_ItemFavoritesRes.h"
#include "CKPage_ItemListRes.h"
#include "CKPage_ItemOutlookRes.h"
#include "CKPage_ItemWABRes.h"

namespace extractor {

// Types not listed have no page and give NULL, so test the result. The directly constructed pages
// are allocated with new and pass to the caller.
CKPageDlg* CreateTypePage(int type)
{
    switch (type) {
    case 0:
        return new CKPage_ItemOutlookRes;
    case 13:
        return new CKPage_ItemFavoritesRes;
    case 15:
        return new CKPage_ItemWABRes;
    case 24:
        return CreateFontsPage();
    case 29:
        return new CKPage_ItemEudoraRes;
    case 30:
        return new CKPage_ItemDesktopRes;
    case 51:
        return CreateRegistryPage();
    case 52:
        return CreateIESettingsPage();
    case 55:
        return CreateWinSettingsPage();
    case 72:
        return CreateMSNPage();
    default:
        return NULL;
    }
}

}  // namespace extractor
