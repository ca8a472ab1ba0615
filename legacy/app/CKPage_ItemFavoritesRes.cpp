/*
 * Shows how many favourites the backup holds: the list is loaded on the first activation, and the
 * count text is rebuilt on each one.
 */
#include "CKPage_ItemFavoritesRes.h"

#include "AppResource.h"
#include "CBackupManager.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kCount = 1022;
const UINT kCaption = 169;
const UINT kUnit = 589;

}  // namespace

CKPage_ItemFavoritesRes::CKPage_ItemFavoritesRes() : CKPage_ItemResBase(IDD_X_ITEM_FAVORITES, kCaption) {}

void CKPage_ItemFavoritesRes::OnSetActive()
{
    // Must come before the count is read below.
    if (m_bFirstActivation)
        theBackupManager.Fav_LoadList();
    CString count;
    count.Format("%d %s", theBackupManager.Fav_GetItemCount(), static_cast<LPCSTR>(Res(kUnit)));
    SetDlgItemText(kCount, count);
    CWnd* pCount = GetDlgItem(kCount);
    if (pCount != NULL)
        pCount->RedrawWindow();
}

}  // namespace extractor
