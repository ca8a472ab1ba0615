// Preferences, Auto Exclude: the engine's list of files and folders that
// backups always leave out. Added and removed rules take effect at once;
// only OK writes the list to its file, so after Cancel the next start
// brings the old list back.
#pragma once
#include <memory>

#include "CKPage_PrefBase.h"

class CCheckListCtrl;

class CKPage_PrefAutoExclude : public CKPage_PrefBase
{
public:
    explicit CKPage_PrefAutoExclude(CWnd* pParent = NULL);
    ~CKPage_PrefAutoExclude() override;

    BOOL ApplySettings() override;
    BOOL RestoreDefaults() override;

    CCheckListCtrl* GetList() const { return m_pList.get(); }

    int m_bAutoExclude;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL CreateList();
    void FillList();
    void UpdateButtons();
    // The engine uses the edited list from now on.
    void UseList();
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    std::unique_ptr<CCheckListCtrl> m_pList;
};
