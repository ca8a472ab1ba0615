// Chooses the identity of this computer that a backed-up Outlook Express
// identity is restored into. Identities already chosen by another restored
// identity are marked and refused; a new identity can be made from here.
#pragma once
#include <afxwin.h>

class CCheckListCtrl;
class CDataOEIdentity;
class CDataOEManager;

class CDlg_SelectIdentity : public CDialog
{
public:
    explicit CDlg_SelectIdentity(CWnd* pParent = NULL, CDataOEManager* pManager = NULL);
    ~CDlg_SelectIdentity() override;

    CDataOEIdentity* m_pSelected;  // on IDOK; not owned
    CCheckListCtrl* GetList() const { return m_pList; }
    void FillList();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDestroy();
    afx_msg void OnCreateIdentity();
    DECLARE_MESSAGE_MAP()

private:
    CDataOEManager* m_pManager;
    CCheckListCtrl* m_pList;
};
