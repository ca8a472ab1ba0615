// The registry browser in which the user picks keys for the job: each press
// of Add reports the caret key's path at once to the window to notify with
// WM_KEY_ADDED (sent, lParam the path, valid during the call). The caller
// undoes the additions when the dialog ends with anything but IDOK.
#pragma once
#include <afxwin.h>

#include "CResizableDialog.h"
#include "registryxmlTree.h"

const UINT WM_KEY_ADDED = WM_USER + 205;

class CDlg_RegistryKeyView : public CResizableDialog
{
public:
    explicit CDlg_RegistryKeyView(CWnd* pParent = NULL);

    registryxmlTree* GetTree() { return m_tree.m_hWnd != NULL ? &m_tree : NULL; }

    CStringArray m_arrAddedKeys;  // this run's additions, in order
    CWnd* m_pNotifyWnd;           // not owned

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnAddKey();
    DECLARE_MESSAGE_MAP()

    registryxmlTree m_tree;
};
