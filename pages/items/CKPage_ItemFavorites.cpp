/*
 * Gathers the number and size of the favourites for the backup totals and shows how many the
 * archive holds on the restore side. Both pages work on the one CDataFav object of
 * theBackupManager. FillSelection makes that object collect its data and only then reads the
 * results; the backup page keeps them in members, from which AddTotals later serves the totals
 * without another scan. RegisterFavoritesPages ties both pages to CDataFav::kType.
 */
#include "CKPage_ItemFavorites.h"

#include <shlobj.h>

#include "CBackupManager.h"
#include "CDataFav.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

CDataFav& Favorites()
{
    return theBackupManager.m_DataFav;
}

// The unit is a string resource put after the number: 12 with a unit text of "files" gives "12
// files".
CString CountText(int count, UINT unitId)
{
    CString unit, text;
    unit.LoadString(unitId);
    text.Format("%d %s", count, unit.GetString());
    return text;
}

}  // namespace

// Backup page.

BEGIN_MESSAGE_MAP(CKPage_ItemFavorites, CKPageItem)
    ON_BN_CLICKED(IDC_FAV_OPEN, &CKPage_ItemFavorites::OnOpenFolder)
END_MESSAGE_MAP()

CKPage_ItemFavorites::CKPage_ItemFavorites()
    : CKPageItem(IDD_ITEM_FAVORITES, IDS_FAV_TITLE, "CKPage_ItemFavorites", KItemSelection::None, 0, kCategory)
{
}

void CKPage_ItemFavorites::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FAV_COUNT, m_strCount);
    DDX_Text(pDX, IDC_FAV_SIZE, m_strSize);
    DDX_Control(pDX, IDC_FAV_OPEN, m_btnOpen);
}

BOOL CKPage_ItemFavorites::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    // m_btnOpen gets its window from the data exchange that the base OnInitDialog runs, so styling
    // and anchoring must come after that call.
    theGlobals.StyleNavButton(&m_btnOpen, -1);
    for (UINT id : {IDC_FAV_COUNT, IDC_FAV_SIZE, IDC_FAV_TEXT})
        AddAnchor(GetDlgItem(id)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    AddAnchor(m_btnOpen.m_hWnd, ANCHOR_TOP_RIGHT);
    return TRUE;
}

void CKPage_ItemFavorites::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    CWaitCursor wait;
    CString reading;
    reading.LoadString(IDS_FAV_READING);
    m_strCount = m_strSize = reading;
    UpdateData(FALSE);
    // The scan below blocks this thread, so the "reading" text has to be painted now; with a plain
    // invalidate it would be replaced before it was ever drawn.
    RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    CDataFav& favorites = Favorites();
    favorites.FillBackupData();
    // Kept for AddTotals, which does not ask the handler again.
    m_nCount = favorites.GetFileCount();
    m_dwSize = favorites.GetTotalSize();
    m_strCount = CountText(m_nCount, IDS_FAV_FILES);
    m_strSize = CountText(static_cast<int>(m_dwSize), IDS_FAV_BYTES);
    UpdateData(FALSE);
}

// Adds to the caller's sums and does not reset them. Before the first fill both members are 0 and
// add nothing.
void CKPage_ItemFavorites::AddTotals(ULONGLONG& size, int& count)
{
    size += m_dwSize;
    count += m_nCount;
}

void CKPage_ItemFavorites::OnOpenFolder()
{
    theGlobals.ExploreFolder(theGlobals.GetSpecialFolder(CSIDL_FAVORITES));
}

// Restore page.

CKPage_ItemFavoritesRes::CKPage_ItemFavoritesRes()
    : CKPageItem(IDD_ITEM_FAVORITES_RES, IDS_FAV_TITLE, "CKPage_ItemFavoritesRes", KItemSelection::None, 0, -1)
{
}

void CKPage_ItemFavoritesRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FAV_COUNT, m_strCount);
}

void CKPage_ItemFavoritesRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    CDataFav& favorites = Favorites();
    // The count is valid only after this call.
    favorites.FillRestoreData();
    m_strCount = CountText(favorites.GetItemCount(), IDS_FAV_FILES);
    UpdateData(FALSE);
}

void RegisterFavoritesPages()
{
    // The empty braces give the entry's fields that are not set here, such as isAvailable, a
    // defined value.
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_FAVORITES;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemFavorites); };
    SetDataViewItemPage(CDataFav::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_FAVORITES_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemFavoritesRes); };
    SetRestoreItemPage(CDataFav::kType, restore);
}
