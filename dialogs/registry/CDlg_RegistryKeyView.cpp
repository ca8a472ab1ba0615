/*
 * Builds a registry tree inside a resizable dialog and collects the key paths the user adds.
 * OnInitDialog creates the tree where a placeholder control sits and anchors it and the buttons
 * for resizing. OnAddKey then records the selected key's path and passes it to m_pNotifyWnd, which
 * the caller sets if it wants to be told.
 */
#include "CDlg_RegistryKeyView.h"

#include "CGlobals.h"
#include "CLogger.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_RegistryKeyView, CResizableDialog)
    ON_BN_CLICKED(IDC_REGISTRY_KEY_ADD, &CDlg_RegistryKeyView::OnAddKey)
END_MESSAGE_MAP()

CDlg_RegistryKeyView::CDlg_RegistryKeyView(CWnd* pParent)
    : CResizableDialog(IDD_REGISTRY_KEY_VIEW, pParent), m_pNotifyWnd(NULL)
{
}

BOOL CDlg_RegistryKeyView::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    CRect rc(0, 0, 0, 0);
    if (CWnd* pPlace = GetDlgItem(IDC_REGISTRY_PLACE)) {
        // GetWindowRect gives screen coordinates, while a child window is created in its parent's
        // client coordinates.
        pPlace->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_LINESATROOT | TVS_HASLINES |
                        TVS_HASBUTTONS;
    // If creation fails the dialog still opens, but GetTree gives NULL and OnAddKey does nothing.
    if (m_tree.Create(style, rc, this, IDC_REGISTRY_TREE)) {
        AddAnchor(m_tree.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    } else if (theGlobals.m_pLogger != NULL) {
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Failed to create Registry Tree window");
    }
    for (UINT id : {(UINT)IDOK, (UINT)IDCANCEL, (UINT)IDC_REGISTRY_KEY_ADD})
        if (CWnd* pButton = GetDlgItem(id))
            AddAnchor(pButton->m_hWnd, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

void CDlg_RegistryKeyView::OnAddKey()
{
    if (m_tree.m_hWnd == NULL)
        return;
    HTREEITEM hCaret = m_tree.GetSelectedItem();
    if (hCaret == NULL)
        return;
    const CString path = m_tree.GetItemKeyPath(hCaret);
    // Adding the same key twice records it twice. The path is stored before the message goes out,
    // so the receiver already finds it in the array.
    m_arrAddedKeys.Add(path);
    // The message is sent, not posted, because path is a local that is gone once this method
    // returns.
    if (m_pNotifyWnd != NULL && ::IsWindow(m_pNotifyWnd->m_hWnd))
        m_pNotifyWnd->SendMessage(WM_KEY_ADDED, 0, reinterpret_cast<LPARAM>(path.GetString()));
}
