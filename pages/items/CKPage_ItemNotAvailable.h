// Shown by the data view in place of an item's backup page when the item's
// program is not installed: the program's icon and a sentence naming it. One
// page serves every such program; the data view relabels it each time.
#pragma once
#include "CKPageItem.h"

class CKPage_ItemNotAvailable : public CKPageItem
{
public:
    CKPage_ItemNotAvailable();
    ~CKPage_ItemNotAvailable() override;

    // "QXR cannot locate" the program named by the string.
    void SetItemName(UINT nStringID);
    void SetItemIcon(UINT nIconID);
    UINT GetItemName() const { return m_nItemName; }

    void OnSetActive() override {}
    BOOL OnKillActive(int, UINT) override { return TRUE; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CStatic m_text;
    CStatic m_icon;
    UINT m_nItemName;
    HICON m_hIcon;  // the icon set last; freed when the next one replaces it
};
