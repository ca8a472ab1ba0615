/*
 * Keeps the state of the opened backup and works out where its files and the program's own files
 * lie. GetMemberFile is the centre: it gives a path in the work folder, or in CD mode finds the
 * file on the disc, asks for another disc if needed and deciphers it. GetWorkFolder supplies the
 * temporary folder and makes it on demand. The remaining methods load the icons, reset state
 * between backups and save or show the restore report.
 */
#include "CProjectDataManager.h"

#include <afxwin.h>
#include <shlobj.h>

#include "CBackupManager.h"
#include "CZipException.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyResource.h"
#include "SafeNames.h"

namespace extractor {

namespace {

const char kAppDataFolder[] = "Brannock\\Quillmoor";
const char kRestoredFolder[] = "Brannock\\QXRData\\Restore";
const char kWorkFolderName[] = "QXREXETempDir";
const char kEncipheredSuffix[] = ".bf0";
const UINT kImageBitmap = 139;
// Same value as kNotifyDiscAborted in CProgressNotifier.h.
const UINT kDiscRequestAborted = 26;

CString TempFolder()
{
    char temp[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, temp);
    return temp;
}

CString WithBackslash(CString folder)
{
    if (folder.IsEmpty() || folder.Right(1) != "\\")
        folder += '\\';
    return folder;
}

bool IsFolder(const CString& path)
{
    // A missing path gives INVALID_FILE_ATTRIBUTES, which has all bits set and would pass the
    // directory test without the first check.
    const DWORD attr = ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

CProjectDataManager theProjectManager;

CProjectDataManager::CProjectDataManager()
    : m_hImageList(NULL), m_bCDMode(FALSE), m_nVolumeCount(0), m_bPasswordProtected(FALSE), m_bDisc(FALSE)
{
    ResetRunState();
}

CProjectDataManager::~CProjectDataManager()
{
    Clear();
}

int CProjectDataManager::InitializeOnStartup()
{
    LoadImageList();
    m_DriveList.Refresh();
    CreateFolder(GetAppDataPath(CString()));
    return 1;
}

void CProjectDataManager::LoadImageList()
{
    HBITMAP hBitmap = static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kImageBitmap),
                                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (hBitmap == NULL)
        return;
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    // Each image is 16 pixels wide and as high as the bitmap, so a strip 64 wide gives four.
    // Magenta becomes transparent, and the list keeps its own copy, so the bitmap can be deleted
    // afterwards.
    m_hImageList = ImageList_Create(16, bm.bmHeight, ILC_COLORDDB | ILC_MASK, 1, 1);
    if (m_hImageList != NULL)
        ImageList_AddMasked(m_hImageList, hBitmap, RGB(255, 0, 255));
    ::DeleteObject(hBitmap);
}

void CProjectDataManager::Clear()
{
    if (m_hImageList != NULL) {
        ImageList_Destroy(m_hImageList);
        // The destructor calls Clear too, so the handle is reset to keep a second call from
        // destroying it again.
        m_hImageList = NULL;
    }
    m_strBackupFile.Empty();
    m_strZipPassword.Empty();
}

void CProjectDataManager::ResetRunState()
{
    for (BOOL& flag : m_bRunFlags)
        flag = FALSE;
}

void CProjectDataManager::ResetBackupState()
{
    m_bCDMode = FALSE;
    m_nVolumeCount = 0;
    m_bPasswordProtected = FALSE;
    m_bDisc = FALSE;
    if (!m_strArchivePassword.IsEmpty()) {
        // Empty alone would release the buffer with the text still in it. SecureZeroMemory is not
        // optimised away, as a plain memset before a release may be.
        SecureZeroMemory(m_strArchivePassword.GetBuffer(0), m_strArchivePassword.GetLength());
        m_strArchivePassword.ReleaseBuffer(0);
    }
    m_strArchivePassword.Empty();
}

void CProjectDataManager::SetBackupFile(CString path)
{
    // Choosing a file forgets the former zip password, so a new one has to be set after this call.
    m_strZipPassword.Empty();
    m_strBackupFile = path;
}

CString CProjectDataManager::GetWorkFolder()
{
    // The path is kept between calls, but the folder is checked each time and made again if it has
    // been deleted meanwhile.
    if (m_strWorkFolder.IsEmpty() || !IsFolder(m_strWorkFolder)) {
        m_strWorkFolder = WithBackslash(TempFolder()) + kWorkFolderName;
        // The settings hold a copy of the path, set together with the member so that the two
        // agree.
        theGlobals.m_Registry.m_strTempFolder = m_strWorkFolder;
        CreateFolder(m_strWorkFolder);
    }
    return m_strWorkFolder;
}

int CProjectDataManager::DeleteWorkFolder()
{
    const CString folder = GetWorkFolder();
    if (folder.IsEmpty())
        return 0;
    // GetTempPath ends its result with a backslash, so "C:\Temp2\x" does not match "C:\Temp\". The
    // length test also rules out the temporary folder itself.
    const CString temp = TempFolder();
    // Only a folder inside the temporary folder is ever emptied.
    if (!temp.IsEmpty() && folder.GetLength() > temp.GetLength() &&
        folder.Left(temp.GetLength()).CompareNoCase(temp) == 0)
        theGlobals.DeleteFolderContents(folder);
    return 1;
}

CString CProjectDataManager::GetMemberFile(CString member, CString altName, BOOL decipher)
{
    // Member names come from the archive's records and stay below the work
    // folder or the disc root.
    if (!IsSafeRelativeName(member) || (!altName.IsEmpty() && !IsSafeRelativeName(altName))) {
        DebugPrintf("Refused member name outside the backup: %s", member.GetString());
        return CString();
    }
    // Outside CD mode the path is built without looking whether the file exists; altName and
    // decipher play no part.
    if (!m_bCDMode)
        return WithBackslash(GetWorkFolder()) + member;

    CWaitCursor wait;
    CCDTOCItemManager& toc = theBackupManager.m_CDTOCItemManager;
    for (;;) {
        int index = -1, disc = -1;
        // A member that the table of contents doesn't list is on none of the discs, so no disc is
        // asked for.
        if (!toc.FindPath(member, index, disc))
            return CString();
        // In CD mode m_strBackupFile is the folder the members lie under. For a protected backup,
        // member "a\b.dbx" without an altName is looked up there as "a\b.dbx.bf0".
        CString path = WithBackslash(m_strBackupFile) + (altName.IsEmpty() ? member : altName);
        if (m_bPasswordProtected)
            path += kEncipheredSuffix;
        const DWORD attr = ::GetFileAttributesA(path);
        if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            if (!m_bPasswordProtected || !decipher)
                return path;
            // The deciphered copy takes the member's name, even when the disc file was found under
            // altName. Its subfolders have to exist before the file is written.
            const CString target = WithBackslash(GetWorkFolder()) + member;
            CreateFolder(FolderPart(target));
            return theBackupManager.DecryptFile(path, target) ? target : CString();
        }
        CString number;
        // Disc numbers count from zero inside and from one for the user: disc 0 is shown as 1.
        number.Format("%d", disc + 1);
        CString text;
        AfxFormatString2(text, IDS_X_INSERT_DISK_MEMBER, number, member);
        const int answer = PromptBox(text, MB_ABORTRETRYIGNORE | MB_ICONINFORMATION | MB_DEFBUTTON2);
        if (answer == IDRETRY)
            continue;
        // Ignore gives up this one file: the caller gets an empty path and the run can go on.
        if (answer == IDIGNORE)
            return CString();
        // Abort ends the read by exception. The notice has to go out first, because Throw does not
        // return.
        theBackupManager.NotifyRun(kDiscRequestAborted);
        CZipException::Throw(CZipException::abortedTest, member);
    }
}

CString CProjectDataManager::GetAppDataPath(CString name)
{
    // An empty name gives the folder itself, without a trailing backslash; InitializeOnStartup
    // uses that to create it.
    CString path = WithBackslash(theGlobals.GetSpecialFolder(CSIDL_APPDATA)) + kAppDataFolder;
    if (!name.IsEmpty())
        path += "\\" + name;
    return path;
}

BOOL CProjectDataManager::SaveRestoreReport(CString html)
{
    if (!theGlobals.WriteTextFile(GetAppDataPath("Restore.html"), html)) {
        DebugPrintf("Fail to genrate skin file");
        return FALSE;
    }
    return TRUE;
}

void CProjectDataManager::ShowRestoreReport()
{
    const CString path = GetAppDataPath("Restore.html");
    // Without a saved report nothing is opened.
    if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        theGlobals.OpenURL(path, FALSE);
}

CString GetRestoredListPath()
{
    const CString folder = WithBackslash(theGlobals.GetSpecialFolder(CSIDL_APPDATA)) + kRestoredFolder;
    // The folder is created on each call, so a caller can write the file without preparing its
    // place.
    CreateFolder(folder);
    return folder + "\\restored.dat";
}

}  // namespace extractor
