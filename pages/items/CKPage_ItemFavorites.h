// The favourites item pages. Favourites are backed up and restored whole: the
// backup page counts them and shows their number and size, the restore page
// how many the archive holds. Neither has a selection control.
#pragma once
#include "CKPageItem.h"

class CKPage_ItemFavorites : public CKPageItem
{
public:
    enum { kCategory = 4 };

    CKPage_ItemFavorites();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;

    afx_msg void OnOpenFolder();
    DECLARE_MESSAGE_MAP()

    CString m_strCount;
    CString m_strSize;
    CImageButton m_btnOpen;
    int m_nCount = 0;
    DWORD m_dwSize = 0;
};

class CKPage_ItemFavoritesRes : public CKPageItem
{
public:
    CKPage_ItemFavoritesRes();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;

    CString m_strCount;
};

// The pages' entries in the data views' tables.
void RegisterFavoritesPages();
