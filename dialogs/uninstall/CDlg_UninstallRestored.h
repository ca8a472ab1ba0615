// Lists the programs "My Programs" restored on this computer (those whose
// definition allows it) and removes a chosen one again: what its restore
// wrote goes, and its record leaves the list of restored programs. A
// program that is not wholly removed keeps its record.
#pragma once
#include <afxwin.h>

#include <memory>

#include "CRestoredProgramList.h"

class CCheckListCtrl;

class CDlg_UninstallRestored : public CDialog
{
public:
    explicit CDlg_UninstallRestored(CWnd* pParent = NULL);
    ~CDlg_UninstallRestored() override;

    // The list file; empty: the user's usual place.
    CString m_csListPath;

    void FillList();
    // Removes the record's program; TRUE when it is gone and the list file
    // was written without it.
    BOOL UninstallProgram(INT_PTR nIndex);
    CCheckListCtrl* GetList() const { return m_pList; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    afx_msg void OnUninstall();
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    CString ListPath() const;
    void UpdateButton();

    CRestoredProgramList m_Programs;
    BOOL m_bListDamaged;  // the file is never rewritten then
    CCheckListCtrl* m_pList;
};
