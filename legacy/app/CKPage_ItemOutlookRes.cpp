/*
 * Runs the Outlook options page: a check tree of stored data and the folder for restored PST
 * files. The first visit that finds Outlook fills the tree and sets m_bFilled, which also permits
 * ApplyChoices to write. The chosen folder lives in m_strPstFolder and is copied to
 * theProjectManager.m_strPstDestination when browsed, when the page is left and when choices are
 * applied.
 */
#include "CKPage_ItemOutlookRes.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "AppResource.h"
#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kHint = 1038;
const UINT kNotFound = 1039;
const UINT kPstLabel = 1182;
const UINT kPstFolder = 1078;
const UINT kBrowse = 1077;
const UINT kCaption = 160;

BOOL IsFolder(const CString& path)
{
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it needs its own
    // test; otherwise a missing path would pass as a folder.
    const DWORD attributes = ::GetFileAttributesA(path);
    return !path.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_ItemOutlookRes, CKPage_ItemResBase)
    ON_BN_CLICKED(kBrowse, &CKPage_ItemOutlookRes::OnBrowse)
    ON_NOTIFY(ITN_CHECKCHANGED, IDC_X_TREE, &CKPage_ItemOutlookRes::OnTreeCheck)
END_MESSAGE_MAP()

CKPage_ItemOutlookRes::CKPage_ItemOutlookRes() : CKPage_ItemResBase(IDD_X_ITEM_OUTLOOK, kCaption), m_bFilled(FALSE) {}

BOOL CKPage_ItemOutlookRes::OnInitDialog()
{
    CKPage_ItemResBase::OnInitDialog();
    SubclassButton(m_btnBrowse, this, kBrowse, 26);
    return TRUE;
}

void CKPage_ItemOutlookRes::OnSetActive()
{
    // Filling is tried again on each visit until Outlook was found once.
    if (!m_bFilled) {
        const BOOL found = theBackupManager.IsOutlookAvailable();
        for (UINT id : {kHint, kPstLabel, kPstFolder, kBrowse})
            GetDlgItem(id)->ShowWindow(found ? SW_SHOW : SW_HIDE);
        GetDlgItem(kNotFound)->ShowWindow(found ? SW_HIDE : SW_SHOW);
        // Leaving here keeps m_bFilled FALSE and the PST folder unset, so the next visit tries
        // again and ApplyChoices writes nothing meanwhile.
        if (!found)
            return;
        if (m_Tree.GetSafeHwnd() == NULL)
            CreateCheckTree(m_Tree, this);
        CWaitCursor wait;
        theBackupManager.OL_FillRestoreView(m_Tree.GetSafeHwnd() != NULL ? &m_Tree : NULL);
        m_bFilled = TRUE;
    }
    // This is a reference, so the default folder below is written straight into the project
    // manager. It replaces a kept path that is empty, missing or not a directory; the default
    // itself is not created here.
    CString& kept = theProjectManager.m_strPstDestination;
    if (!IsFolder(kept))
        kept = theGlobals.GetSpecialFolder(CSIDL_PERSONAL) + "\\My Restored Files\\PST";
    m_strPstFolder = kept;
    ShowPstFolder();
}

// The edit may hold a shortened path, so its text must not be read back as the destination; use
// m_strPstFolder.
void CKPage_ItemOutlookRes::ShowPstFolder()
{
    CWnd* pEdit = GetDlgItem(kPstFolder);
    if (pEdit == NULL)
        return;
    // Shortened to the edit's width; the page keeps the whole path.
    ::PathSetDlgItemPathA(GetSafeHwnd(), kPstFolder, m_strPstFolder);
}

// Both conditions keep a page that was never filled from overwriting the project's destination
// with an empty path.
void CKPage_ItemOutlookRes::ApplyChoices()
{
    if (m_bFilled && !m_strPstFolder.IsEmpty())
        theProjectManager.m_strPstDestination = m_strPstFolder;
}

BOOL CKPage_ItemOutlookRes::OnKillActive(int, UINT)
{
    ApplyChoices();
    return TRUE;
}

void CKPage_ItemOutlookRes::OnBrowse()
{
    // An empty result leaves the current folder as it was.
    const CString folder = theGlobals.BrowseForFolder("");
    if (folder.IsEmpty())
        return;
    m_strPstFolder = folder;
    ShowPstFolder();
    // Kept at once, so Next straight from here restores there.
    ApplyChoices();
}

void CKPage_ItemOutlookRes::OnTreeCheck(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    PassCheckToChildren(pNMHDR, m_Tree);
}

}  // namespace extractor
