// A tree restore page that puts the data back in its own place or into
// another folder: the two choices, the folder with its browse button, and the
// check that the other folder is named before the restore starts.
#pragma once
#include "CKPageItem.h"

class CKPageItemRestoreTo : public CKPageItem
{
public:
    enum { kStartRestorePage = 2069 };

    CKPageItemRestoreTo(UINT nIDTemplate, UINT nTitleID, const char* lpszClassName);

    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void ApplyRestoreOptions() override { OnRestoreTargetChanged(); }
    // Hands the choice to the type's handler.
    virtual void StoreRestoreTarget(BOOL bElsewhere, const CString& folder) = 0;

    afx_msg void OnRestoreTargetChanged();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

    int m_nRestoreTo = 0;
    CString m_strFolder;
    CImageButton m_btnBrowse;
};
