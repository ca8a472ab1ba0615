/*
 * Runs the options page for one stored Outlook Express identity. SetIdentity supplies the key and
 * name that LoadFolders needs to register the identity and fill the check tree, so it has to be
 * called first. The user then picks an identity of this computer; TakeTarget records it here, in
 * the manager's m_Taken marks and with the engine. Until that has happened m_nTarget is -1 and
 * CanCheck refuses the page's node.
 */
#include "CKPage_ItemOutlookExpressRes.h"

#include "AppResource.h"
#include "CBackupManager.h"
#include "CDlg_RestoreIdentityWizard.h"
#include "CDlg_SelectIdentity.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kSelectButton = 1097;
const UINT kTargetName = 1053;
const UINT kOECaption = 160;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_ItemOutlookExpressRes, CKPage_ItemResBase)
    ON_BN_CLICKED(kSelectButton, &CKPage_ItemOutlookExpressRes::OnSelectIdentity)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_X_TREE, &CKPage_ItemOutlookExpressRes::OnTreeCheck)
END_MESSAGE_MAP()

CKPage_ItemOutlookExpressRes::CKPage_ItemOutlookExpressRes()
    : CKPage_ItemResBase(IDD_X_ITEM_OE, kOECaption), m_nTarget(-1)
{
}

// The base call comes first; the tree has to exist before LoadFolders can put anything into it.
BOOL CKPage_ItemOutlookExpressRes::OnInitDialog()
{
    CKPage_ItemResBase::OnInitDialog();
    SubclassButton(m_btnSelect, this, kSelectButton);
    CreateCheckTree(m_Tree, this);
    return TRUE;
}

void CKPage_ItemOutlookExpressRes::SetIdentity(const CString& key, const CString& name)
{
    m_strKey = key;
    m_strName = name;
    m_Caption.SetTitle(Res(kOECaption) + " - " + name);
}

// AddIdentity precedes GetIdentity because the lookup is by the key just registered. Without a
// tree window the identity is still registered, but no folders are shown.
void CKPage_ItemOutlookExpressRes::LoadFolders()
{
    theBackupManager.AddIdentity(m_strKey, m_strName);
    COEData* pData = theBackupManager.GetIdentity(m_strKey);
    if (pData != NULL && m_Tree.GetSafeHwnd() != NULL)
        pData->FillRestoreData(&m_Tree);
    Invalidate();
}

BOOL CKPage_ItemOutlookExpressRes::CanCheck()
{
    if (m_nTarget >= 0)
        return TRUE;
    AfxMessageBox(IDS_X_NEED_IDENTITY, MB_OK | MB_ICONERROR);
    return FALSE;
}

// Moves the m_Taken mark from the old target to the new one: going from 0 to 2 clears entry 0 and
// sets entry 2. Clearing first means that picking the same index again leaves it marked. A
// negative index only releases the old mark.
void CKPage_ItemOutlookExpressRes::TakeTarget(int index)
{
    CDataOEManager& identities = theBackupManager.m_OEManager;
    if (m_nTarget >= 0 && m_nTarget < identities.m_Taken.GetSize())
        identities.m_Taken[m_nTarget] = 0;
    m_nTarget = index;
    if (index < 0 || index >= identities.m_Ids.GetSize())
        return;
    identities.m_Taken[index] = 1;
    SetDlgItemText(kTargetName, identities.m_Names[index]);
    theBackupManager.SetIdentityTarget(m_strKey, identities.m_Ids[index], index);
}

// The selection counts only if the wizard then ends with IDOK. With kSynchronise the selected row
// is ignored and a newly created default identity becomes the target; any other result keeps the
// previous target.
void CKPage_ItemOutlookExpressRes::OnSelectIdentity()
{
    CDlg_SelectIdentity select(AfxGetMainWnd());
    if (select.DoModal() != IDOK)
        return;
    CDlg_RestoreIdentityWizard wizard(AfxGetMainWnd());
    const INT_PTR result = wizard.DoModal();
    if (result == IDOK) {
        TakeTarget(select.m_nSelected);
    } else if (result == CDlg_RestoreIdentityWizard::kSynchronise) {
        theGlobals.OpenURL(theGlobals.GetResourceURL("importoe.html"), FALSE);
        CString name, id;
        const int index = theBackupManager.m_OEManager.CreateDefaultIdentity(name, id);
        if (index >= 0) {
            TakeTarget(index);
        }
    }
}

void CKPage_ItemOutlookExpressRes::OnTreeCheck(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    PassCheckToChildren(pNMHDR, m_Tree);
}

}  // namespace extractor
