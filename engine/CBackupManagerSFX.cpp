// Self-extracting archives: the restore stub written bare beside a backup, or
// the run's archive appended behind it on a worker thread.
#include "CBackupManager.h"

#include <string.h>

#include "CGlobals.h"
#include "CSfxArchive.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const char kStubFileName[] = "QXRZada_SFX.exe";
const char kStubResourceType[] = "SFX_EXE";
const char kHelperDll[] = "shfolder.dll";
const char kEndMarker[] = "!KEXE_SFX_V3!";
const UINT kEndMarkerSize = 13;
const char kBackupRunTag[] = "<!--$BackupSt$-->";
const char kDefaultSizeLimit[] = "2 GB";  // size texts need the blank before the unit
// Offsets in the appended directory are 32-bit: leave room for the stub and
// the directory behind the files.
const ULONGLONG kMaxAppended = 0xFFFFFFFFull - (16ull << 20);

// The empty test comes first because indexing the last character of an empty string is not
// allowed. An empty folder gives a lone backslash, so callers check for it beforehand.
CString WithTrailingBackslash(const CString& folder)
{
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\')
        return folder + '\\';
    return folder;
}

// The size is signed, and a negative one would turn into a huge unsigned number in the sum made by
// GetSFXStep. Whatever is not above zero therefore counts as nothing.
ULONGLONG SizeOrZero(const CString& path)
{
    __int64 size = theGlobals.GetFileSize(path);
    return size > 0 ? static_cast<ULONGLONG>(size) : 0;
}

// INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a missing path would
// pass as a folder without the first test.
BOOL IsFolder(const CString& path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString FormatText(UINT id, const CString& arg)
{
    CString text;
    AfxFormatString1(text, id, arg);
    return text;
}

}  // namespace

// Decides from the input alone, and the order of the tests matters. Removable media get the bare
// stub before compression or volumes are looked at, and an uncompressed or disabled job gets it
// before the volume test can turn the answer into nothing.
int CBackupManager::DecideSFXStep(const SFXStepInput& input)
{
    if (!input.bSelfExtracting)
        return kSFXNothing;
    if (input.nMediaType == CProjectData::MEDIA_REMOVABLE)
        return kSFXStubOnly;
    if (input.nMediaType != CProjectData::MEDIA_LOCALLAN)
        return kSFXNothing;
    if (!input.bCompressed || !input.bEnabled)
        return kSFXStubOnly;
    // A backup in several volumes or from a later session gets neither form, not even the bare
    // stub.
    if (!input.bSingleVolume)
        return kSFXNothing;
    ULONGLONG limit = theGlobals.ParseSize(input.strSizeLimit);
    if (limit == 0)
        limit = theGlobals.ParseSize(kDefaultSizeLimit);
    // The user's limit may lie above what 32-bit offsets can reach. A limit of 8 GB is cut to
    // 4,278,190,079 bytes, which is 4 GB less one byte and less the 16 MB reserve.
    if (limit > kMaxAppended)
        limit = kMaxAppended;
    // The limit itself still fits: a sum equal to it is built, one byte more falls back to the
    // stub beside the archive.
    return input.ullSize <= limit ? kSFXBuild : kSFXStubOnly;
}

// Gathers the state of the finished run for DecideSFXStep. The caller may pass NULL when it does
// not want the size.
int CBackupManager::GetSFXStep(ULONGLONG* pSize)
{
    const CProjectDataManager& job = m_ProjectDataManager;
    SFXStepInput input;
    input.bSelfExtracting = job.m_bSelfExtracting;
    input.nMediaType = job.GetMediaType();
    input.bCompressed = job.GetCompressionType() == 1;
    input.bSingleVolume = m_RunState.m_nSession == 0 && m_arrWrittenVolumes.IsEmpty();
    input.bEnabled = theGlobals.m_Registry.SFXEnable != 0;
    input.strSizeLimit = theGlobals.m_Registry.SFXSize;
    // These are the two files SFX_Build packs. The stub is not counted, as kMaxAppended already
    // leaves room for it; a missing helper adds 0.
    input.ullSize = SizeOrZero(theGlobals.GetProgramFilePath(kHelperDll)) + SizeOrZero(m_csWrittenArchivePath);
    if (pSize != NULL)
        *pSize = input.ullSize;
    return DecideSFXStep(input);
}

// TRUE means only that the worker has started, and the result reaches the window later as code 29
// or 30. FALSE means no worker was started by this call, even when the stub was written
// successfully.
BOOL CBackupManager::RunSFXStep(int step, HWND hWnd)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::RunSFXStep");
    if (step != kSFXBuild && step != kSFXStubOnly)
        return FALSE;
    m_HtmlReport.SetInsertTag(kBackupRunTag);
    AddLogText(CString(), 3);
    AddLogString(IDS_SFX_STEP, 0);
    if (step == kSFXBuild) {
        if (CreateEXEFile_Append(hWnd))
            return TRUE;
        AddLogString(IDS_SFX_FAILED, 1);
        return FALSE;
    }
    // A plain copy's archive path is its folder; the stub goes inside it.
    const CString archive = m_csWrittenArchivePath;
    CString folder = m_ProjectDataManager.GetCompressionType() == 1 ? FolderPart(archive) : archive;
    CString stub;
    // CreateEXEFile_Extract answers an empty folder with a temporary one, which would report
    // success for a stub that is not beside the backup. So an empty folder counts as a failure
    // here.
    if (!folder.IsEmpty() && CreateEXEFile_Extract(stub, folder))
        AddLogString(IDS_SFX_DONE, 0);
    else
        AddLogString(IDS_SFX_STUB_FAILED, 1);
    return FALSE;
}

// Writes the stub from the program's resources into the folder, or into a new temporary folder
// when the given one is empty or does not exist. stubPath is emptied at the start and set only
// after the write, so it never names a stub that failed.
BOOL CBackupManager::CreateEXEFile_Extract(CString& stubPath, CString folder)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::CreateEXEFile_Extract");
    stubPath.Empty();
    if (folder.IsEmpty() || !IsFolder(folder)) {
        folder = theGlobals.CreateTempFolder(m_ProjectDataManager.GetWorkFolder());
        if (folder.IsEmpty())
            return FALSE;
    }
    CString path = WithTrailingBackslash(folder) + kStubFileName;

    // Each lookup runs only if the one before it succeeded, so one test of pointer and size covers
    // them all. The locked data belongs to the module and is not freed.
    HINSTANCE hModule = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hModule, MAKEINTRESOURCEA(IDR_SFX_EXE), kStubResourceType);
    HGLOBAL hData = hRes != NULL ? ::LoadResource(hModule, hRes) : NULL;
    const void* pStub = hData != NULL ? ::LockResource(hData) : NULL;
    const DWORD size = hRes != NULL ? ::SizeofResource(hModule, hRes) : 0;
    if (pStub == NULL || size == 0)
        return FALSE;
    if (theGlobals.GetDiskFreeSpace(folder, FALSE) < static_cast<__int64>(size))
        return FALSE;
    // Written beside and moved into place: a failed write leaves no broken stub.
    if (!theGlobals.WriteFileData(path, pStub, size))
        return FALSE;
    stubPath = path;
    return TRUE;
}

// The empty folder is deliberate: it makes CreateEXEFile_Extract use a temporary folder under the
// job's work folder. The list is unchanged on failure, and the file is not deleted here.
BOOL CBackupManager::AddSFXStubToList(CStringArray& files)
{
    CString stub;
    if (!CreateEXEFile_Extract(stub, CString()))
        return FALSE;
    files.Add(stub);
    return TRUE;
}

BOOL CBackupManager::CreateEXEFile_Append(HWND hWnd)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::CreateEXEFile_Append");
    // The engine has one notifier: never start over a worker that still runs.
    if (m_Notifier.m_evRunning.IsSet())
        return FALSE;
    // Owner, window and running state are set before the thread starts, because _CreateSFX takes
    // the engine from the notifier at once and may send its first message before BeginWorker
    // returns.
    m_Notifier.m_pOwner = this;
    m_Notifier.SetWindow(hWnd);
    m_Notifier.SetRunning();
    m_pWorker = BeginWorker(_CreateSFX);
    if (m_pWorker == NULL) {
        // Without this the event would stay set with no worker behind it, and each later call
        // would be refused by the test above.
        m_Notifier.m_evRunning.Reset();
        return FALSE;
    }
    return TRUE;
}

// MFC exceptions end here, as none may leave the thread function. The window still gets code 30,
// so it does not wait for a build that has died. The exit code is 0 either way; the outcome
// travels by notification.
UINT CBackupManager::_CreateSFX(LPVOID pNotifier)
{
    CProgressNotifier* pNotify = static_cast<CProgressNotifier*>(pNotifier);
    CBackupManager* pEngine = pNotify->m_pOwner;
    try {
        pEngine->SFX_Build();
    } catch (CException* e) {
        e->Delete();
        pNotify->Finish(0, 1);
        pEngine->AddLogString(IDS_SFX_FAILED, 1);
        pNotify->SendNotify(30, 0);
    }
    return 0;
}

void CBackupManager::OnSFXProgress(DWORD dwDoneLow, DWORD dwDoneHigh, LPVOID pNotifier)
{
    (void)dwDoneHigh;
    // Only the low 32 bits of the count are sent. The cap in DecideSFXStep keeps the packed files
    // below 4 GB.
    static_cast<CProgressNotifier*>(pNotifier)->SendNotify(28, static_cast<LPARAM>(dwDoneLow));
}

// Packs helper and archive behind the stub, checks the result, renames it and only then deletes
// the archive. The return value, 29 for success and 30 for failure, is also the last code sent to
// the window.
int CBackupManager::SFX_Build()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::SFX_Build");
    CProgressNotifier& notifier = m_Notifier;
    const CString archive = m_csWrittenArchivePath;
    const CString exe = m_RunState.GetSFXArchivePath();

    CSfxArchive sfx;
    // Older systems need the helper beside the stub; without it the archive
    // alone is packed.
    sfx.AddFile(theGlobals.GetProgramFilePath(kHelperDll));
    int result = CSfxArchive::SFX_OK;
    CString detail;
    // Compared without case, as Windows file names are. If both were one file, deleting the
    // archive after the rename would remove the new executable.
    if (archive.IsEmpty() || exe.CompareNoCase(archive) == 0) {
        // Never write over the archive that is being packed.
        result = CSfxArchive::SFX_ERR_WRITE;
        detail = FormatText(IDS_SFX_CANNOT_WRITE, exe);
    } else if (!sfx.AddFile(archive)) {
        result = CSfxArchive::SFX_ERR_OPEN_INPUT;
        detail = FormatText(IDS_SFX_CANNOT_READ, archive);
    }
    // Built under a temporary name: an executable of that name from an earlier
    // run stays until the new one has passed its check.
    const CString building = exe + ".part";
    if (result == CSfxArchive::SFX_OK) {
        sfx.SetProgressCallback(OnSFXProgress);
        result = sfx.Create(IDR_SFX_EXE, building, NULL, &notifier);
        if (result == CSfxArchive::SFX_ERR_RESOURCE)
            detail = LoadText(IDS_SFX_NO_STUB);
        else if (result == CSfxArchive::SFX_ERR_WRITE)
            detail = FormatText(IDS_SFX_CANNOT_WRITE, exe);
        else if (result == CSfxArchive::SFX_ERR_OPEN_INPUT)
            detail = FormatText(IDS_SFX_CANNOT_READ, archive);
    }
    notifier.Finish(0, 1);

    if (result == CSfxArchive::SFX_OK) {
        notifier.SendNotify(2, IDS_SFX_APPENDED);
        AddLogString(IDS_SFX_APPENDED, 0);
        const BOOL bValid = ValidateExeFile(building);
        // The rename is tried only for a file that passed its check. The archive is deleted after
        // the rename has succeeded, so a failure at any step before that leaves the backup
        // readable.
        if (bValid && ::MoveFileExA(building, exe, MOVEFILE_REPLACE_EXISTING)) {
            notifier.SendNotify(2, IDS_SFX_CHECKED);
            AddLogString(IDS_SFX_CHECKED, 0);
            ::DeleteFileA(archive);
            // Set before code 29 goes out, so whoever reacts to it finds the path of the
            // executable and not that of the deleted archive.
            m_csWrittenArchivePath = exe;
            notifier.SendNotify(29, 0);
            return 29;
        }
        ::DeleteFileA(building);
        // A valid file can only get here because the rename failed, which deserves its own line. A
        // missing end marker gets just the general failure text.
        if (bValid)
            AddLogText(FormatText(IDS_SFX_CANNOT_WRITE, exe), 1);
        notifier.SendNotify(2, IDS_SFX_FAILED);
        AddLogString(IDS_SFX_FAILED, 1);
        notifier.SendNotify(30, 0);
        return 30;
    }

    // The packer removed its partial output; the archive stays as it was.
    ShowMessage(CString(result == CSfxArchive::SFX_ERR_NO_FILES ? "You must add some files to the extractor"
                                                                 : "Unknown Error"));
    if (!detail.IsEmpty())
        AddLogText(detail, 1);
    AddLogString(IDS_SFX_FAILED, 1);
    // The window waits for the end of the build: it always hears of it.
    notifier.SendNotify(30, 0);
    return 30;
}

ULONGLONG CBackupManager::GetSFXStubSize()
{
    HINSTANCE hModule = AfxGetResourceHandle();
    HRSRC hRes = hModule != NULL ? ::FindResourceA(hModule, MAKEINTRESOURCEA(IDR_SFX_EXE), kStubResourceType) : NULL;
    return hRes != NULL ? ::SizeofResource(hModule, hRes) : 0;
}

// Looks only at the last 13 bytes, where a complete executable carries the end marker; a file cut
// short fails. Read errors count as invalid.
BOOL CBackupManager::ValidateExeFile(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return FALSE;
    char tail[kEndMarkerSize];
    try {
        ULONGLONG length = file.GetLength();
        // Keeps the unsigned subtraction below from wrapping. A file of 1000 bytes is read from
        // offset 987.
        if (length < kEndMarkerSize)
            return FALSE;
        file.Seek(static_cast<LONGLONG>(length - kEndMarkerSize), CFile::begin);
        if (file.Read(tail, kEndMarkerSize) != kEndMarkerSize)
            return FALSE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    // The tail has no terminating zero, so it is compared by length and not as a string.
    return memcmp(tail, kEndMarker, kEndMarkerSize) == 0;
}
