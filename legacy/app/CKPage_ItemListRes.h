// The data-type pages whose choice is a check list (template 361 browser
// settings, 362 Windows settings, 360 registry keys, 182 fonts): the handler
// keeps one check per row, which the page shows and hands back before a run.
#pragma once
#include <vector>

#include "CKPage_ItemResBase.h"

namespace extractor {

class CKPage_ItemListRes : public CKPage_ItemResBase
{
public:
    struct Column
    {
        UINT nText;
        LPCSTR pszText;  // when nText is 0
        int nWidth;
    };
    // One row of the list: its texts and the handler's check behind it.
    struct Row
    {
        CString strText;
        CString strDetail;
        BOOL* pChecked;
    };

    CKPage_ItemListRes(UINT nTemplate, UINT nCaption, int nCaptionHeight, UINT nPlace, std::vector<Column> columns);

    BOOL OnInitDialog() override;
    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;
    void ApplyChoices() override;

protected:
    // The handler's rows, filled on the first activation.
    virtual std::vector<Row> LoadRows() = 0;
    virtual void AfterFill() {}
    // Shows or hides the list and its two buttons.
    void ShowList(BOOL bShow);
    // The buttons a concrete page adds (View, Export, the MSN page's radios
    // and Change User).
    virtual void OnPageButton(UINT) {}
    afx_msg void OnButton1002() { OnPageButton(1002); }
    afx_msg void OnButton1003() { OnPageButton(1003); }
    afx_msg void OnButton1056() { OnPageButton(1056); }
    afx_msg void OnButton1207() { OnPageButton(1207); }
    afx_msg void OnButton1209() { OnPageButton(1209); }
    afx_msg void OnClearAll();
    afx_msg void OnSelectAll();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CCheckListCtrl m_List;
    std::vector<Row> m_Rows;
    UINT m_nPlace;
    std::vector<Column> m_Columns;
    CImageButton m_btnClear;
    CImageButton m_btnSelect;
};

// The concrete list pages.
CKPage_ItemListRes* CreateIESettingsPage();
CKPage_ItemListRes* CreateWinSettingsPage();
CKPage_ItemListRes* CreateRegistryPage();
CKPage_ItemListRes* CreateFontsPage();
CKPage_ItemListRes* CreateMSNPage();

}  // namespace extractor
