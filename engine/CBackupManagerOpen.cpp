// Opening a finished backup for restore or test: the trailer, the zip file or
// the plain copy's folder, the catalogue, and the volume that holds an entry.
#include "CBackupManager.h"

#include <afxwin.h>

#include "CDlg_InsertDisk.h"
#include "CDlg_LocateFileBrowse.h"
#include "CGlobals.h"
#include "CKException.h"
#include "CLogger.h"
#include "COutsideActions.h"
#include "CReportText.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const ULONGLONG kPlainCopyMainSize = 120;  // a plain copy's archive file holds the trailer only
const int kWriteBuffer = 1500000;
const int kGeneralBuffer = 65536;
const int kSearchBuffer = 32768;
const int kDefaultKeySize = 32;
const char kCatalogueName[] = "index.kix";
const char kImportTool[] = "QXR_Import_V4.exe";
const int kNextMediumSound = 4;

const int kNoArchive = 15;
const int kCannotOpen = 16;
const int kWrongPassword = 12;
const int kNoTrailer = 54;
const int kCatalogueNotOpen = 17;
const int kCatalogueNotLoaded = 18;
const int kNotInCatalogue = 20;
const int kPathMissing = 11;
const int kRestoreAborted = 47;
const int kOtherMedia = 2;
const int kCannotLocate = 15;

}  // namespace

// Leaves the exception alive: the catch block that passes it in must still call Delete, and only
// after this text was taken.
CString CBackupManager::GetExceptionText(CException* e)
{
    CReportText text;
    text.AddException(e);
    CString message = text.GetText();
    message.TrimRight("\r\n");
    return message;
}

// Throws a CException when the volume cannot be opened, so each call belongs in a try block, as in
// R_OpenFile and R_ReOpenFile. The encryption settings are applied again for each volume, after
// Open.
void CBackupManager::Zip_OpenVolumeReadOnly(const CString& path)
{
    m_ZipArchive.SetAdvanced(kWriteBuffer, kGeneralBuffer, kSearchBuffer);
    m_ZipArchive.Open(path, CZipArchive::zipOpenReadOnly, 0);
    Zip_ApplyArchiveEncryption();
}

// Takes the flag and the key size from m_ArchiveState, so that must already describe the archive
// being read. The else branch clears the settings explicitly; otherwise those of an encrypted
// archive opened earlier would stay in m_ZipArchive.
void CBackupManager::Zip_ApplyArchiveEncryption()
{
    if (m_ArchiveState.m_bEncrypted)
        m_ZipArchive.SetEncryption(true, m_ProjectDataManager.GetPassword(), CString(),
                                   m_ProjectDataManager.GetAESKeySize(m_ArchiveState.m_byKeySize));
    else
        m_ZipArchive.SetEncryption(false, CString(), CString(), kDefaultKeySize);
}

int CBackupManager::R_InitializeRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_InitializeRestore");
    // Closed first, while m_ArchiveState still holds the mode of the open archive, which
    // Zip_IsClosed goes by.
    Zip_CloseZipFile();
    m_arrBackupTreeItems.RemoveAll();
    m_DataOEManager.ClearArchived();
    m_ArchiveState.Reset();
    m_DBManager.RemoveAll();
    m_DBManager.Reset();
    m_ProjectDataManager.SetPassword(CString());
    // A password the zip layer still holds from a backup or an earlier
    // archive would open this one without asking.
    m_ZipArchive.SetPassword(NULL);
    m_ZipArchive.SetSpanCallback(&m_DiskChangeCallback);
    m_Notifier.m_pOwner = this;
    m_Notifier.m_pWnd = NULL;
    return 0;
}

// Does not touch the project password or the restore tree items. R_CloseBackup adds the clearing
// of the password; R_InitializeRestore clears both.
int CBackupManager::R_ResetRestore()
{
    Zip_CloseZipFile();
    m_ArchiveState.Reset();
    m_DBManager.RemoveAll();
    m_DBManager.Reset();
    m_Notifier.m_pOwner = NULL;
    m_Notifier.m_pWnd = NULL;
    return 0;
}

int CBackupManager::R_CloseBackup()
{
    R_ResetRestore();
    m_ProjectDataManager.SetPassword(CString());
    return 0;
}

int CBackupManager::R_OpenFile(CString path)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_OpenFile");
    if (!PathExists(path))
        return kNoArchive;
    // Holds for zip archives only: for a plain copy m_csArchivePath is the folder, so the same
    // file is read again. The comparison is case-sensitive, so another spelling of the path is
    // also opened anew.
    if (path == m_ArchiveState.m_csArchivePath)
        return 0;

    m_ArchiveState.Reset();
    m_Notifier.StartRun();
    m_Notifier.Reset(0);
    m_Notifier.SetRunning();

    // Any code other than 0 skips both ways of opening below and goes back to the caller. That
    // includes kNoTrailer after the import tool was started: this archive still counts as not
    // opened.
    int result = Zip_EndofFileRead(path);
    if (result == kNoTrailer) {
        // Perhaps an archive of the previous version: its own tool reads those.
        if (m_bUnattendedRun)
            AddLogString(IDS_IMPORT_OLD_ARCHIVE, 1);
        else if (AfxMessageBox(IDS_IMPORT_OLD_ARCHIVE, MB_YESNO | MB_ICONQUESTION) == IDYES)
            LaunchImportTool("\"" + path + "\"");
    }

    if (result == 0) {
        __int64 size = theGlobals.GetFileSize(path);
        // Exactly 120 bytes means a plain copy; any other size, and a negative one from a failed
        // query, goes to the zip branch, where Open reports what is wrong.
        if (size >= 0 && static_cast<ULONGLONG>(size) == kPlainCopyMainSize) {
            m_ArchiveState.m_byRestoreMode = CArchiveState::kCopy;
            // In copy mode both paths hold the folder, not the file, because
            // R_LocateFileAndOpenZip appends entry names directly to the current volume.
            m_ArchiveState.m_csArchivePath = m_ArchiveState.m_csCurrentVolume = FolderPart(path);
            m_ZipArchive.SetMode(CZipArchiveEx::modeCopy);
            Zip_ApplyArchiveEncryption();
        } else {
            try {
                Zip_OpenVolumeReadOnly(path);
                // Recorded only after the open succeeded. After a failure the path is not noted as
                // open, so a second try with the same path is not cut short by the test at the
                // top.
                m_ArchiveState.m_byRestoreMode = CArchiveState::kZip;
                m_ArchiveState.m_csArchivePath = m_ArchiveState.m_csCurrentVolume = path;
                m_ZipArchive.SetMode(CZipArchiveEx::modeZip);
            } catch (CException* e) {
                CZipException* pZip = dynamic_cast<CZipException*>(e);
                // A wrong password is returned without a message, so the caller can tell it from
                // other failures, which are shown or logged here.
                if (pZip != NULL && pZip->m_iCause == CZipException::badPassword) {
                    result = kWrongPassword;
                } else {
                    ShowOpenError(GetExceptionText(e));
                    result = kCannotOpen;
                }
                // MFC exceptions caught by pointer belong to the catch block; pZip points to the
                // same object and is invalid after this.
                e->Delete();
            }
        }
    }
    m_Notifier.Finish(0, 1);
    return result;
}

void CBackupManager::ShowOpenError(const CString& text)
{
    if (m_bUnattendedRun) {
        AddLogText(text, 1);
        return;
    }
    CString caption;
    caption.LoadString(IDS_OPEN_FAILED_CAPTION);
    CWnd* pMain = AfxGetMainWnd();
    // Without a main window the box is shown through a CWnd that has no window handle, which gives
    // it no owner.
    CWnd noOwner;
    (pMain != NULL ? pMain : &noOwner)->MessageBox(text, caption, MB_OK | MB_ICONERROR);
}

// Needs an archive opened by R_OpenFile. The catalogue is extracted like an ordinary entry, and
// Zip_Extract hands back in "extracted" the path that the database then opens.
int CBackupManager::R_LoadDBFile()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_LoadDBFile");
    if (Zip_IsClosed())
        return Zip_ErrorReport(kCatalogueNotOpen);
    CString extracted;
    int code = Zip_Extract(extracted, kCatalogueName, CString(), FALSE, FALSE, NULL, NULL);
    if (code != 0)
        return code;
    if (!m_DBManager.Open(extracted, TRUE))
        return Zip_ErrorReport(kCatalogueNotLoaded);
    return 0;
}

int CBackupManager::R_LocateFileAndOpenZip(CString path, BOOL bMustExist)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_LocateFileAndOpenZip");
    int index = -1;
    CString archiveFile;
    // With bMustExist FALSE an entry the catalogue does not know is no error: 0 comes back and the
    // current volume stays as it is.
    if (m_DBManager.FindNodeIndex(path, index, archiveFile) != 0)
        return bMustExist ? kNotInCatalogue : 0;
    CCatalogNode* pNode = m_DBManager.GetNode(index);
    const CString current = m_ArchiveState.m_csCurrentVolume;
    // In zip mode this is the volume's file name, in copy mode the name of the folder. With
    // D:\Store\Set1 as current folder and Set2 as the entry's archive, the names differ and
    // R_ReOpenFile gets D:\Store\Set2, a sibling of the current one.
    const CString currentName = FileNamePart(current);
    const bool sameVolume = archiveFile.CompareNoCase(currentName) == 0;
    bool missing;
    if (m_ArchiveState.m_byRestoreMode == CArchiveState::kCopy)
        missing = !PathExists(current + "\\" + pNode->m_csEntryName);
    else  // a volume held open is there: only a closed one is looked for
        missing = sameVolume && Zip_IsClosed() && !PathExists(current);
    if (!sameVolume || missing)
        return R_ReOpenFile(FolderPart(current) + "\\" + archiveFile, pNode);
    return 0;
}

// Makes volumePath the current volume, asking the user when it is not there. pNode may be NULL;
// then the disk number is 0 and a plain copy's entry is not looked for. Returns 0,
// kRestoreAborted, kWrongPassword or kCannotOpen.
int CBackupManager::R_ReOpenFile(CString volumePath, CCatalogNode* pNode)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_ReOpenFile");
    const bool copyMode = m_ArchiveState.m_byRestoreMode == CArchiveState::kCopy;
    const bool storedMissing = copyMode && pNode != NULL && !PathExists(volumePath + "\\" + pNode->m_csEntryName);

    // Preset because R_PromptForVolume leaves the path alone when a disk was inserted and no other
    // place chosen; the same path is then used again.
    CString located = volumePath;
    if (!PathExists(volumePath) || storedMissing) {
        CString folderName = storedMissing ? pNode->m_csEntryName : CString();
        int disk = pNode != NULL ? static_cast<int>(pNode->m_dwDisk) : 0;
        if (R_PromptForVolume(volumePath, located, m_DBManager.m_JobData.GetMediaType(), disk, folderName) != IDOK)
            return kRestoreAborted;
    }

    if (located == m_ArchiveState.m_csCurrentVolume)
        return 0;
    Zip_CloseZipFile();
    m_ArchiveState.m_csCurrentVolume = located;
    // A plain copy has no archive to open; noting the new folder is enough.
    if (copyMode)
        return 0;
    try {
        Zip_OpenVolumeReadOnly(located);
    } catch (CException* e) {
        CZipException* pZip = dynamic_cast<CZipException*>(e);
        if (pZip != NULL && pZip->m_iCause == CZipException::badPassword) {
            e->Delete();
            m_Notifier.Finish(0, 1);
            return kWrongPassword;
        }
        ShowOpenError(GetExceptionText(e));
        e->Delete();
        return kCannotOpen;
    }
    return 0;
}

// Only IDOK lets R_ReOpenFile go on; any other answer ends as kRestoreAborted. The media type
// picks the dialog: browsing for a file on local, network or FTP storage, a request for a disk on
// changeable media.
int CBackupManager::R_PromptForVolume(const CString& file, CString& path, int mediaType, int diskNumber,
                                      LPCTSTR folderName)
{
    PlayEventSound(kNextMediumSound);
    switch (mediaType) {
    case CProjectData::MEDIA_LOCALLAN:
    case CProjectData::MEDIA_FTP: {
        CDlg_LocateFileBrowse dlg(AfxGetMainWnd());
        dlg.SetFileToLocate(file, folderName != NULL ? folderName : "", FALSE);
        // In an unattended run no dialog is shown here, so this stays the answer: the missing file
        // is logged and the caller gives up.
        INT_PTR answer = IDCANCEL;
        if (m_bUnattendedRun)
            AddLogText(LoadErrorString(kCannotLocate) + ": " + file, 1);
        else
            answer = dlg.DoModal();
        path = answer == IDOK ? dlg.m_strLocatedPath : CString();
        return static_cast<int>(answer);
    }
    case CProjectData::MEDIA_REMOVABLE:
    case CProjectData::MEDIA_DVDCD:
    case CProjectData::MEDIA_TAPE: {
        CDlg_InsertDisk dlg(AfxGetMainWnd());
        dlg.SetMediaType(mediaType);
        // Disk numbers count from 0 in the catalogue and from 1 for the user: a stored 2 is asked
        // for as disk 3.
        dlg.SetDiskNumber(diskNumber + 1);
        dlg.m_strFilePath = file;
        dlg.m_bShowBrowse = mediaType != CProjectData::MEDIA_TAPE;
        // A zip volume is a file, so its complete path is wanted; a plain copy's volume is a
        // folder.
        dlg.m_bCompletePath = m_ArchiveState.m_byRestoreMode == CArchiveState::kZip;
        dlg.m_strFileName = folderName != NULL ? folderName : "";
        if (m_DBManager.HasNodes())
            dlg.m_strMediaLabel = m_DBManager.m_JobData.GetMediaLabel();
        INT_PTR answer = dlg.DoModal();
        if (answer == IDOK && mediaType != CProjectData::MEDIA_TAPE && !dlg.m_strLocatedPath.IsEmpty())
            path = dlg.m_strLocatedPath;
        return static_cast<int>(answer);
    }
    default:
        // The value is not IDOK, so an unknown media type is treated like a cancelled dialog.
        return kOtherMedia;
    }
}

// Opens nothing and only checks that the path exists; the archive itself is opened by R_OpenFile
// and R_ReOpenFile.
int CBackupManager::Zip_OpenZipFile(CString path)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_OpenZipFile");
    return PathExists(path) ? 0 : kPathMissing;
}

// In zip mode the library knows the answer. A plain copy has no open handle, so it counts as open
// once R_OpenFile has stored its folder.
BOOL CBackupManager::Zip_IsClosed()
{
    if (m_ArchiveState.m_byRestoreMode == CArchiveState::kZip)
        return m_ZipArchive.IsClosed() ? TRUE : FALSE;
    return m_ArchiveState.m_csArchivePath.IsEmpty();
}

// The arguments go to the program unchanged, so the caller must quote paths, as R_OpenFile does.
void CBackupManager::LaunchImportTool(CString args)
{
    CString tool = theGlobals.GetProgramFilePath(kImportTool);
    const DWORD attributes = ::GetFileAttributesA(tool);
    // A folder with the program's name counts as missing too.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Nothing is handed over; the archive stays as it is.
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Import program not found: " + tool);
        CString text;
        AfxFormatString1(text, IDS_IMPORT_TOOL_MISSING, tool);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    GetOutsideActions().Execute(NULL, "open", tool, args, SW_SHOWNORMAL);
}
