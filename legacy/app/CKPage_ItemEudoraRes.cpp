/*
 * Shows the stored mail folders in a check tree and switches between a selected and a full
 * restore. The tree is filled once, on the first activation, and OnChoice then runs on every
 * activation and radio click to match the controls to the radios. The choice lives in the radio
 * buttons themselves, with no member to keep in step.
 */
#include "CKPage_ItemEudoraRes.h"

#include "AppResource.h"
#include "CBackupManager.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kClearAll = 1000;
const UINT kSelectAll = 1001;
const UINT kHint = 1116;
const UINT kCaption = 266;
const UINT kSelectedText = 286;
const UINT kFullText = 287;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_ItemEudoraRes, CKPage_ItemResBase)
    ON_BN_CLICKED(IDC_X_RADIO_FIRST, &CKPage_ItemEudoraRes::OnChoice)
    ON_BN_CLICKED(IDC_X_RADIO_SECOND, &CKPage_ItemEudoraRes::OnChoice)
    ON_BN_CLICKED(kClearAll, &CKPage_ItemEudoraRes::OnClearAll)
    ON_BN_CLICKED(kSelectAll, &CKPage_ItemEudoraRes::OnSelectAll)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_X_TREE, &CKPage_ItemEudoraRes::OnTreeCheck)
END_MESSAGE_MAP()

CKPage_ItemEudoraRes::CKPage_ItemEudoraRes() : CKPage_ItemResBase(IDD_X_ITEM_EUDORA, kCaption) {}

BOOL CKPage_ItemEudoraRes::OnInitDialog()
{
    CKPage_ItemResBase::OnInitDialog();
    SubclassButton(m_btnClear, this, kClearAll);
    SubclassButton(m_btnSelect, this, kSelectAll);
    SetRedLabel(kHint);
    // Selected before the first OnChoice reads the radios, so the page opens with the tree
    // visible.
    CheckRadioButton(IDC_X_RADIO_FIRST, IDC_X_RADIO_SECOND, IDC_X_RADIO_FIRST);
    return TRUE;
}

void CKPage_ItemEudoraRes::OnSetActive()
{
    if (m_bFirstActivation) {
        // The wait cursor lasts to the end of this block, which covers the filling of the tree.
        CWaitCursor wait;
        if (CreateCheckTree(m_Tree, this))
            theBackupManager.Eudora_FillRestoreView(&m_Tree, "");
    }
    OnChoice();
}

void CKPage_ItemEudoraRes::OnChoice()
{
    // Only the second radio is asked. Hiding the tree leaves its ticks as they were, so they are
    // back when the user returns to the first choice.
    const BOOL all = IsDlgButtonChecked(IDC_X_RADIO_SECOND) == BST_CHECKED;
    for (CWnd* pWnd : {static_cast<CWnd*>(&m_Tree), static_cast<CWnd*>(&m_btnClear), static_cast<CWnd*>(&m_btnSelect)})
        if (pWnd->GetSafeHwnd() != NULL)
            pWnd->ShowWindow(all ? SW_HIDE : SW_SHOW);
    SetDlgItemText(kHint, Res(all ? kFullText : kSelectedText));
}

void CKPage_ItemEudoraRes::OnClearAll()
{
    if (m_Tree.GetSafeHwnd() != NULL)
        m_Tree.UnCheckAll();
}

void CKPage_ItemEudoraRes::OnSelectAll()
{
    if (m_Tree.GetSafeHwnd() != NULL)
        m_Tree.CheckAll();
}

void CKPage_ItemEudoraRes::OnTreeCheck(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    PassCheckToChildren(pNMHDR, m_Tree);
}

}  // namespace extractor
