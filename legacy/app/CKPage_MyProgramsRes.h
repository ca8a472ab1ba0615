// The My Programs page (template 251): the stored programs with their check
// boxes, where each one goes (its default place or an alternate folder), and
// a small inner host with a hint or the selected program's details. Leaving
// is refused while a checked program names an alternate folder that does not
// exist.
#pragma once
#include "UtilityClasses.h"

namespace extractor {

class CDataApplicationObject;

class CKPage_MyProgramsRes : public CKPageDlg
{
public:
    CKPage_MyProgramsRes();

    BOOL OnInitDialog() override;
    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateControls();
    CDataApplicationObject* ProgramOf(int row) const;
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListKey(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLocation();
    afx_msg void OnBrowse();
    afx_msg void OnMyProfile();
    afx_msg void OnMyFolders();
    DECLARE_MESSAGE_MAP()

    void ToggleCheck(int row);

    CListCtrl m_List;
    CImageList m_States;
    CKPropertiesPages m_Pages;
    int m_nLocation;
    CString m_strFolder;
    BOOL m_bFilled;
    CImageButton m_btnProfile;
    CImageButton m_btnFolders;
    CImageButton m_btnBrowse;
};

}  // namespace extractor
