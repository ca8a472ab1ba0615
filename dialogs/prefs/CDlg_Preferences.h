// The Preferences dialog: a category tree on the left chooses one of nine
// pages in a page host on the right. OK applies every page that was opened
// and writes the settings to the registry; Cancel leaves the registry alone
// (what pages changed at once stays in memory); Default and Reset all put
// back the defaults of the current page or of every opened page.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include "CGradientBandPanel.h"
#include "CImageButton.h"
#include "CItemsTreeWnd.h"
#include "CKPropertiesPages.h"

class CKPage_PrefBase;

class CDlg_Preferences : public CDialog
{
public:
    explicit CDlg_Preferences(CWnd* pParent = NULL);
    ~CDlg_Preferences() override;

    // Page indexes in the host (the tree items' data).
    enum PageIndex
    {
        kGeneral = 0,
        kSounds = 1,
        kCataloging = 2,
        kBackup = 3,
        kRestore = 4,
        kDVDCD = 5,
        kEmail = 6,
        kAutoExclude = 7,
        kAdvanced = 8,
        kPageCount = 9
    };

    CImageButton m_btnOK;
    CImageButton m_btnCancel;
    CImageButton m_btnHelp;
    CImageButton m_btnDefault;
    CImageButton m_btnResetAll;
    int m_nStartPage;
    CGradientBandPanel m_Title;
    CItemsTreeWnd m_Tree;
    CKPropertiesPages m_Pages;

    // The page with this template when its window exists, else NULL.
    CKPage_PrefBase* GetOpenPage(UINT nTemplateID);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void CreatePages();
    void CreateTree();
    void ApplyTitleColors();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    afx_msg void OnHelp();
    afx_msg void OnDefault();
    afx_msg void OnResetAll();
    afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The order in which OK applies the pages and Reset all resets them.
extern const UINT kPreferencesApplyOrder[CDlg_Preferences::kPageCount];
