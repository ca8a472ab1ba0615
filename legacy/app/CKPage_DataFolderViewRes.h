// The My Folders page (template 153): where the stored folders go (original
// place, an alternate folder, or one single folder), the replace policy, and
// the way to the other two choice pages. The location starts at "Original
// location" on every visit and is stored in the settings when the page is
// left.
#pragma once
#include "UtilityClasses.h"

namespace extractor {

class CKPage_DataFolderViewRes : public CKPageDlg
{
public:
    CKPage_DataFolderViewRes();

    BOOL OnInitDialog() override;
    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowLocationControls();
    afx_msg void OnPaint();
    afx_msg void OnLocationChanged();
    afx_msg void OnBrowse();
    afx_msg void OnAdvancedSettings();
    afx_msg void OnMyProfile();
    afx_msg void OnMyPrograms();
    DECLARE_MESSAGE_MAP()

    afx_msg void OnTreeCheck(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListCheck(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDestroy();
    void FillList();

    CRestoreShellTreeCtrl m_Tree;
    CRestoreShellListCtrl m_List;
    int m_nLocationType;
    CString m_strAlternate;
    CImageButton m_btnProfile;
    CImageButton m_btnPrograms;
    CImageButton m_btnAdvanced;
    CImageButton m_btnBrowse;
};

}  // namespace extractor
