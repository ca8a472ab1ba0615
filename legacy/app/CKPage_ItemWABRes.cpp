/*
 * Runs the address-book page: it shows the stored file's name, keeps the choice to save a copy of
 * the existing book, and opens the stored book for viewing. The choice lives in the registry
 * settings object and is mirrored to the backup manager by ApplyChoices, which each click on the
 * check box also runs.
 */
#include "CKPage_ItemWABRes.h"

#include <shlobj.h>

#include "AppResource.h"
#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "COutsideActions.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kFileName = 1025;
const UINT kView = 1026;
const UINT kKeepCopy = 1096;
const UINT kCaption = 168;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_ItemWABRes, CKPage_ItemResBase)
    ON_BN_CLICKED(kKeepCopy, &CKPage_ItemWABRes::OnKeepCopy)
    ON_BN_CLICKED(kView, &CKPage_ItemWABRes::OnView)
END_MESSAGE_MAP()

CKPage_ItemWABRes::CKPage_ItemWABRes() : CKPage_ItemResBase(IDD_X_ITEM_WAB, kCaption) {}

BOOL CKPage_ItemWABRes::OnInitDialog()
{
    CKPage_ItemResBase::OnInitDialog();
    SubclassButton(m_btnView, this, kView);
    return TRUE;
}

void CKPage_ItemWABRes::OnSetActive()
{
    // The stored data is loaded once, while the check box is set from the settings on each
    // activation.
    if (m_bFirstActivation) {
        theBackupManager.WAB_FillRestoreData();
        SetDlgItemText(kFileName, theBackupManager.WAB_GetBackedUpFileName());
    }
    CheckDlgButton(kKeepCopy, theGlobals.m_Registry.m_bWabSaveBackup ? BST_CHECKED : BST_UNCHECKED);
}

void CKPage_ItemWABRes::OnKeepCopy()
{
    ApplyChoices();
}

void CKPage_ItemWABRes::ApplyChoices()
{
    // Without a window there is no check box to read, so the settings keep their values.
    if (GetSafeHwnd() == NULL)
        return;
    theGlobals.m_Registry.m_bWabSaveBackup = IsDlgButtonChecked(kKeepCopy) == BST_CHECKED;
    theBackupManager.m_bCopyAddressBook = theGlobals.m_Registry.m_bWabSaveBackup;
}

// The address book's program by its full path: its App Paths entry, else
// its usual place.
static CString WabProgram()
{
    char path[MAX_PATH] = "";
    // The size is in bytes, holds the buffer's capacity going in and the length of the copied text
    // coming out. The call reads the key's default value.
    LONG size = sizeof(path);
    if (::RegQueryValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wab.exe", path,
                         &size) == ERROR_SUCCESS && path[0] != 0) {
        CString program(path);
        // An App Paths entry may be enclosed in quotes; they are removed because the program is
        // passed on separately from its parameters.
        program.Trim('"');
        return program;
    }
    return theGlobals.GetSpecialFolder(CSIDL_PROGRAM_FILES) + "\\Outlook Express\\wab.exe";
}

// Opens only the first record's file. Outside CD mode the member is extracted before its path is
// asked for; in CD mode extraction is skipped. An empty list, an empty name or a file that is not
// on disk ends the action silently.
void CKPage_ItemWABRes::OnView()
{
    CSortedObArray& records = theBackupManager.m_WAB.m_ItemList;
    if (records.GetSize() == 0)
        return;
    const CString name = static_cast<CAddInfo*>(records.GetAt(0))->m_strMember;
    if (name.IsEmpty())
        return;
    CStringArray members;
    members.Add(name);
    if (!theProjectManager.m_bCDMode)
        theBackupManager.Zip_ExtractFiles(members, "");
    const CString path = theProjectManager.GetMemberFile(name, "", TRUE);
    if (path.IsEmpty() || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return;
    // The quotes keep a path with spaces together as one parameter.
    GetOutsideActions().Execute(GetSafeHwnd(), "open", WabProgram(), "\"" + path + "\"", SW_SHOWNORMAL);
}

}  // namespace extractor
