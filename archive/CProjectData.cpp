/*
 * Holds the settings of one backup job, moves them to and from a settings file in the job's
 * folder, and works out the name and path of the archive the job writes. LoadDefaults or
 * LoadProject fills the members, and UpdateLoadedProject then derives the values a job file does
 * not hold. An output path is built by BuildJobOutputFilePath with a name from GetJobFileName; the
 * path and the time stamp stay in members and are reused by later calls. The order of calls in
 * Serialize is the file format. Assignment copies a job without its passwords and filter rules.
 */
#include "CProjectData.h"

#include <shlobj.h>

#include "CBackupManager.h"
#include "CDiscUnitInfo.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CProtectedData.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "resource.h"

IMPLEMENT_SERIAL(CProjectData, CObject, 0)

namespace {

const char kDefaultExtension[] = ".qxr";
const char kSettingsFileName[] = "JobSettings.dat";
const char kDateFormat[] = "%d/%m/%Y";
const char kTimeFormat[] = "%I:%M %p";
const char kDefaultSplitSize[] = "2 GB";
const char kDefaultDiscVolumeSize[] = "600 mb";
const UINT kArchiveBufferSize = 4096;
// A protected password is stored as this marker and the hex digits of the
// protected block; anything else is a plain password of an older file.
const char kProtectedMarker[] = "{QXP}";

// Indexed by format number, 0 to 7. The results become part of file names, so the times use dots
// or hyphens in place of the colon, which Windows does not allow there.
const char* const kTimeStampPatterns[] = {
    "%B %d, %Y@%I.%M.%S %p",
    "%A, %B %d, %Y",
    "%B %d, %Y",
    "%Y-%m-%d",
    "%B %y",
    "%m-%d-%Y@%I-%M %p",
    "%m-%d-%Y@%I-%M-%S %p",
    "%I.%M.%S %p",
};

// Every number of the job file is a 32-bit word.
void Transfer(CArchive& ar, int& value)
{
    if (ar.IsStoring())
        ar << static_cast<LONG>(value);
    else
        ar >> value;
}

// DWORD needs an overload of its own, since a reference to int cannot bind to it. BOOL is an int
// and uses the one above.
void Transfer(CArchive& ar, DWORD& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void Transfer(CArchive& ar, CString& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

// Times are 32-bit time_t values.
void Transfer(CArchive& ar, CTime& value)
{
    if (ar.IsStoring())
    {
        __time64_t t = value.GetTime64();
        // A time before 1970 or beyond 32 bits is stored as 0 rather than cut down to a wrong
        // date.
        ar << static_cast<DWORD>(t < 0 || t > 0xFFFFFFFFLL ? 0 : t);
    }
    else
    {
        // Read as unsigned, so times after January 2038 do not turn negative.
        DWORD t = 0;
        ar >> t;
        value = CTime(static_cast<__time64_t>(t));
    }
}

CString LoadText(UINT id)
{
    CString text;
    // A missing resource leaves the text empty.
    text.LoadString(id);
    return text;
}

// An empty folder stays empty; adding a backslash to it would point at the root of the current
// drive.
CString WithBackslash(CString folder)
{
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    return folder;
}

// The extension of a file name: from its last dot on, "" without one.
int ExtensionStart(const CString& name)
{
    // A dot counts only behind the last backslash: "C:\my.jobs\Daily" has no extension, although
    // its folder name contains a dot.
    int dot = name.ReverseFind('.');
    int slash = name.ReverseFind('\\');
    return dot > slash ? dot : -1;
}

CString WithoutExtension(const CString& name)
{
    int dot = ExtensionStart(name);
    return dot < 0 ? name : name.Left(dot);
}

// Two digits a byte with the high half first, so 0x3F becomes "3F". FromHex reverses it.
CString ToHex(const CByteArray& blob)
{
    static const char kDigits[] = "0123456789ABCDEF";
    CString hex;
    for (INT_PTR i = 0; i < blob.GetSize(); i++)
    {
        hex += kDigits[blob[i] >> 4];
        hex += kDigits[blob[i] & 0x0F];
    }
    return hex;
}

// Takes lower case too, although ToHex writes upper case. The answer -1 marks any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Empty text counts as valid and gives an empty block. After FALSE the block may be partly filled,
// so its contents must not be used.
BOOL FromHex(const CString& hex, CByteArray& blob)
{
    if (hex.GetLength() % 2 != 0)
        return FALSE;
    blob.SetSize(hex.GetLength() / 2);
    for (int i = 0; i < hex.GetLength(); i += 2)
    {
        int hi = HexDigit(hex[i]);
        int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return FALSE;
        blob[i / 2] = static_cast<BYTE>(hi << 4 | lo);
    }
    return TRUE;
}

}  // namespace

// A zero time stands for now, and a format outside 0 to 7 falls back to 1, so the table is never
// indexed out of range.
CString FormatJobTimeStamp(int format, CTime time)
{
    if (time.GetTime64() == 0)
        time = CTime::GetCurrentTime();
    if (format < 0 || format > 7)
        format = 1;
    return time.Format(kTimeStampPatterns[format]);
}

CString GetDefaultBackupFolder()
{
    // The result has no trailing backslash; WithBackslash adds one when a path is built.
    return theGlobals.GetSpecialFolder(CSIDL_PERSONAL) + "\\" + LoadText(IDS_MY_BACKUPS);
}

CString GetDefaultRestoreFolder()
{
    return theGlobals.GetSpecialFolder(CSIDL_PERSONAL) + "\\" + LoadText(IDS_MY_RESTORE);
}

// Gives the numbers and flags a defined start without reading resources or the registry; the texts
// of a new job come from LoadDefaults.
CProjectData::CProjectData()
    : m_dwReserved(0),
      m_bDescriptionEdited(FALSE),
      m_bOutputNameFollowsJobName(TRUE),
      m_bTimeStamp(FALSE),
      m_nTimeStampFormat(0),
      m_nPurgeMode(0),
      m_nPurgeDays(3),
      m_nPurgeRuns(3),
      m_nMediaType(MEDIA_LOCALLAN),
      m_bDesktopShortcut(FALSE),
      m_bSelfExtracting(FALSE),
      m_bImportedSelection(FALSE),
      m_bRecomputeTree(FALSE),
      m_dwReserved23(0),
      m_nRemovableDriveIndex(0),
      m_bRemovableErase(FALSE),
      m_dwReserved27(0),
      m_nFTPPort(21),
      m_nFTPProxyPort(21),
      m_bFTPPassive(TRUE),
      m_bFTPUseProxy(FALSE),
      m_dwReserved37(0),
      m_bFTPUsePreConfig(TRUE),
      m_bFTPKeepLocally(FALSE),
      m_bFTPProxyLogon(FALSE),
      m_nFTPTimeout(30),
      m_bFTPRetry(TRUE),
      m_nFTPTries(5),
      m_nDiscUnitIndex(0),
      m_nDiscSpaceType(0),
      m_bDiscPacketWriting(FALSE),
      m_bDiscErase(FALSE),
      m_dwDiscCopyCache(0),
      m_nDiscCopyMediaType(-1),
      m_dwReserved56(0),
      m_nTapeDriveNumber(0),
      m_bTapeErase(FALSE),
      m_bTapeCompression(FALSE),
      m_dwReserved61(0),
      m_nBackupType(0),
      m_bNewArchiveEachRun(TRUE),
      m_nCompressionType(1),
      m_nCompressionLevel(6),
      m_nSecurity(0),
      m_bMailReport(FALSE),
      m_nReportCondition(0),
      m_bExitAfterRun(FALSE),
      m_bShutdownAfterRun(FALSE),
      m_nAESKeyType(0),
      m_bAdvancedOption(FALSE),
      m_bDesktopListShortcuts(TRUE),
      m_bWholeRegistry(FALSE),
      m_bIESettings(TRUE),
      m_bIECookies(TRUE),
      m_csDefaultExtension(kDefaultExtension),
      m_csSettingsFileName(kSettingsFileName),
      m_ullSplitSize(0),
      m_ullDiscVolumeSize(0),
      m_dwLoadedJob(0)
{
    // An initialiser list can zero an array but not fill it with TRUE, hence the loop.
    for (BOOL& group : m_bWinSettingsGroups)
        group = TRUE;
}

CProjectData::~CProjectData()
{
    ClearFileFilters();
}

// The map owns its rules, while RemoveAll on an MFC object map only drops the pointers. Each rule
// is therefore deleted before the map is emptied, and the map stays usable afterwards.
void CProjectData::ClearFileFilters()
{
    POSITION pos = m_mapFileFilters.GetStartPosition();
    while (pos != NULL)
    {
        CString key;
        CObject* pRule = NULL;
        m_mapFileFilters.GetNextAssoc(pos, key, pRule);
        delete pRule;
    }
    m_mapFileFilters.RemoveAll();
}

// Sets up a new job in an object that may have held another one, so texts, lists and derived
// values are reset along with the plain settings.
void CProjectData::LoadDefaults()
{
    // Taken once, so the description, the creation time and the job time agree.
    CTime now = CTime::GetCurrentTime();
    m_dwReserved = 0;
    m_csJobName = LoadText(IDS_NEW_BACKUP_JOB);
    m_csDescription.FormatMessage(IDS_BACKUP_CREATED_ON, now.Format(kDateFormat).GetString(),
                                  now.Format(kTimeFormat).GetString());
    // Both texts start equal, in line with the cleared edited flag below.
    m_csGeneratedDescription = m_csDescription;
    m_bDescriptionEdited = FALSE;
    m_tCreationTime = now;
    m_tJobTime = now;
    m_bOutputNameFollowsJobName = TRUE;
    // Has to follow the job name it is built from.
    m_csJobFileName = m_csJobName + m_csDefaultExtension;
    m_bTimeStamp = FALSE;
    m_nTimeStampFormat = 0;
    m_nPurgeMode = 0;
    m_nPurgeDays = 3;
    m_nPurgeRuns = 3;
    m_nMediaType = MEDIA_LOCALLAN;
    m_csJobOutputFilePath.Empty();
    m_bDesktopShortcut = FALSE;
    m_bSelfExtracting = FALSE;
    m_bImportedSelection = FALSE;
    m_bRecomputeTree = FALSE;
    // The registry's default location wins; the folder under the user's documents is used only
    // when that is empty.
    m_csLocalLanPath = theGlobals.m_Registry.DefBackupLocation;
    if (m_csLocalLanPath.IsEmpty())
        m_csLocalLanPath = GetDefaultBackupFolder();
    m_csSplitSize = kDefaultSplitSize;
    m_dwReserved23 = 0;
    m_nRemovableDriveIndex = 0;
    m_csRemovableDrive.Empty();
    m_bRemovableErase = FALSE;
    m_csFTPHost.Empty();
    m_csFTPUser.Empty();
    m_csFTPPassword.Empty();
    m_csFTPFolder.Empty();
    m_csFTPProxyHost.Empty();
    m_nFTPPort = 21;
    m_nFTPProxyPort = 21;
    m_bFTPPassive = TRUE;
    m_bFTPUseProxy = FALSE;
    m_dwReserved37 = 0;
    m_bFTPUsePreConfig = TRUE;
    m_bFTPKeepLocally = FALSE;
    m_bFTPProxyLogon = FALSE;
    m_csFTPProxyPassword.Empty();
    m_csFTPProxyUser.Empty();
    m_csFTPSizeText = "0";
    m_nFTPTimeout = 30;
    m_bFTPRetry = TRUE;
    m_csFTPStorePath.Empty();
    m_nFTPTries = 5;
    m_nDiscUnitIndex = 0;
    m_csReserved49.Empty();
    m_nDiscSpaceType = 0;
    m_csDiscVolumeSize = kDefaultDiscVolumeSize;
    m_bDiscPacketWriting = FALSE;
    m_bDiscErase = FALSE;
    m_dwDiscCopyCache = 0;
    m_nDiscCopyMediaType = -1;
    m_nTapeDriveNumber = 0;
    m_csTapePath.Empty();
    m_bTapeErase = FALSE;
    m_bTapeCompression = FALSE;
    m_dwReserved61 = 0;
    m_csReserved62 = "10 GB";
    m_nBackupType = 0;
    m_bNewArchiveEachRun = TRUE;
    m_nCompressionType = 1;
    m_nCompressionLevel = 6;
    m_nSecurity = 0;
    m_csPassword.Empty();
    m_bMailReport = FALSE;
    m_nReportCondition = 0;
    m_bExitAfterRun = FALSE;
    m_bShutdownAfterRun = FALSE;
    m_nAESKeyType = 0;
    m_csMediaLabel.Empty();
    m_bAdvancedOption = FALSE;
    m_bDesktopListShortcuts = TRUE;
    m_bWholeRegistry = FALSE;
    m_bIESettings = TRUE;
    m_bIECookies = TRUE;
    for (BOOL& group : m_bWinSettingsGroups)
        group = TRUE;

    // Not RemoveAll: the rules are owned and would leak.
    ClearFileFilters();
    m_listRegistryKeys.RemoveAll();
    // Parsed from the text set further up, so the number and the text agree.
    m_ullSplitSize = theGlobals.ParseSize(m_csSplitSize);
    m_ullDiscVolumeSize = 0;
    m_csJobTimeStamp.Empty();
    m_csCatalogueCopyPath.Empty();
    m_csOldBackupFilename.Empty();
    m_dwLoadedJob = 0;
}

// Passes one password through the archive in protected form. A block of the bytes 3F 0A is written
// as "{QXP}3F0A"; an empty password is written as an empty string. On loading, text with the
// marker and valid hex digits behind it is unprotected, and other text is taken as the password
// itself.
void CProjectData::SerializePassword(CArchive& ar, CString& password)
{
    if (ar.IsStoring())
    {
        CString stored;
        CByteArray blob;
        if (!password.IsEmpty())
        {
            // A password that cannot be protected is left out rather than
            // written in the clear.
            if (CProtectedData::Protect(password, blob))
                stored = CString(kProtectedMarker) + ToHex(blob);
            else if (theGlobals.m_pLogger != NULL)
                theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Failed to protect a job password");
        }
        // Written in every case, even when empty, because the fields behind it are found by
        // position alone.
        ar << stored;
        return;
    }
    CString stored;
    ar >> stored;
    // sizeof counts the terminator too, so the marker's length is 5.
    const int markerLength = static_cast<int>(sizeof(kProtectedMarker) - 1);
    CByteArray blob;
    // A plain password may itself begin with the marker's characters. If no valid hex digits
    // follow, the text is kept as it is.
    if (stored.Left(markerLength) == kProtectedMarker && FromHex(stored.Mid(markerLength), blob))
    {
        // Another user's or machine's file: the pages ask for it again.
        if (!CProtectedData::Unprotect(blob.GetData(), static_cast<DWORD>(blob.GetSize()), password))
            password.Empty();
        return;
    }
    password = stored;
}

// Moves the whole job in one fixed order. The file has no field names or tags, so adding, removing
// or swapping a line shifts everything behind it and makes existing files unreadable. Storing and
// loading share these lines because each Transfer asks the archive for its direction; the registry
// list and the filter rules at the end are handled separately.
void CProjectData::Serialize(CArchive& ar)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectData::Serialize");
    Transfer(ar, m_dwReserved);
    Transfer(ar, m_csJobName);
    Transfer(ar, m_csDescription);
    Transfer(ar, m_csGeneratedDescription);
    Transfer(ar, m_bDescriptionEdited);
    Transfer(ar, m_tCreationTime);
    Transfer(ar, m_tJobTime);
    Transfer(ar, m_bOutputNameFollowsJobName);
    Transfer(ar, m_csJobFileName);
    Transfer(ar, m_bTimeStamp);
    Transfer(ar, m_nTimeStampFormat);
    Transfer(ar, m_nPurgeMode);
    Transfer(ar, m_nPurgeDays);
    Transfer(ar, m_nPurgeRuns);
    Transfer(ar, m_nMediaType);
    Transfer(ar, m_csJobOutputFilePath);
    Transfer(ar, m_bDesktopShortcut);
    Transfer(ar, m_bSelfExtracting);
    Transfer(ar, m_bImportedSelection);
    Transfer(ar, m_bRecomputeTree);
    Transfer(ar, m_csLocalLanPath);
    Transfer(ar, m_csSplitSize);
    Transfer(ar, m_dwReserved23);
    Transfer(ar, m_nRemovableDriveIndex);
    Transfer(ar, m_csRemovableDrive);
    Transfer(ar, m_bRemovableErase);
    Transfer(ar, m_dwReserved27);
    Transfer(ar, m_csFTPHost);
    Transfer(ar, m_csFTPUser);
    // Passwords take this route instead of Transfer, which would write them in the clear. Each
    // still fills one string field at its place in the order.
    SerializePassword(ar, m_csFTPPassword);
    Transfer(ar, m_csFTPFolder);
    Transfer(ar, m_csFTPProxyHost);
    Transfer(ar, m_nFTPPort);
    Transfer(ar, m_nFTPProxyPort);
    Transfer(ar, m_bFTPPassive);
    Transfer(ar, m_bFTPUseProxy);
    Transfer(ar, m_dwReserved37);
    Transfer(ar, m_bFTPUsePreConfig);
    Transfer(ar, m_bFTPKeepLocally);
    Transfer(ar, m_bFTPProxyLogon);
    SerializePassword(ar, m_csFTPProxyPassword);
    Transfer(ar, m_csFTPProxyUser);
    Transfer(ar, m_csFTPSizeText);
    Transfer(ar, m_nFTPTimeout);
    Transfer(ar, m_bFTPRetry);
    Transfer(ar, m_csFTPStorePath);
    Transfer(ar, m_nFTPTries);
    Transfer(ar, m_nDiscUnitIndex);
    Transfer(ar, m_csReserved49);
    Transfer(ar, m_nDiscSpaceType);
    Transfer(ar, m_csDiscVolumeSize);
    Transfer(ar, m_bDiscPacketWriting);
    Transfer(ar, m_bDiscErase);
    Transfer(ar, m_dwDiscCopyCache);
    Transfer(ar, m_nDiscCopyMediaType);
    Transfer(ar, m_dwReserved56);
    Transfer(ar, m_nTapeDriveNumber);
    Transfer(ar, m_csTapePath);
    Transfer(ar, m_bTapeErase);
    Transfer(ar, m_bTapeCompression);
    Transfer(ar, m_dwReserved61);
    Transfer(ar, m_csReserved62);
    Transfer(ar, m_nBackupType);
    Transfer(ar, m_bNewArchiveEachRun);
    Transfer(ar, m_nCompressionType);
    Transfer(ar, m_nCompressionLevel);
    Transfer(ar, m_nSecurity);
    SerializePassword(ar, m_csPassword);
    Transfer(ar, m_bMailReport);
    Transfer(ar, m_nReportCondition);
    Transfer(ar, m_bExitAfterRun);
    Transfer(ar, m_bShutdownAfterRun);
    Transfer(ar, m_nAESKeyType);
    Transfer(ar, m_csMediaLabel);
    Transfer(ar, m_bAdvancedOption);
    Transfer(ar, m_bDesktopListShortcuts);
    Transfer(ar, m_bWholeRegistry);
    Transfer(ar, m_bIESettings);
    Transfer(ar, m_bIECookies);
    // The number of groups is not stored, so changing the array's length changes the file layout.
    for (BOOL& group : m_bWinSettingsGroups)
        Transfer(ar, group);

    if (ar.IsStoring())
    {
        m_listRegistryKeys.Serialize(ar);
        // The map writes its count and then pairs of key and object, the layout the loading loop
        // below reads by hand.
        m_mapFileFilters.Serialize(ar);
        return;
    }
    // Loading a string list appends to it, so entries from an earlier load have to go first.
    m_listRegistryKeys.RemoveAll();
    m_listRegistryKeys.Serialize(ar);
    ClearFileFilters();
    // ReadCount is the counterpart of the count the map wrote, which takes a longer form for large
    // numbers.
    for (DWORD_PTR n = ar.ReadCount(); n > 0; n--)
    {
        CString key;
        ar >> key;
        // Only filter rules belong here; another class is a damaged file.
        CObject* pRule = ar.ReadObject(RUNTIME_CLASS(CFileFiltersObj));
        // A key stored without a rule is dropped, so the map holds no null entries from loading.
        if (pRule == NULL)
            continue;
        // A back-reference hands out a rule already in the map; sharing one
        // object between two keys would free it twice.
        POSITION pos = m_mapFileFilters.GetStartPosition();
        // The rule is compared with each one already held. When the exception is thrown nothing
        // leaks, because the rule is owned by the map and goes with it.
        while (pos != NULL)
        {
            CString other;
            CObject* pOther = NULL;
            m_mapFileFilters.GetNextAssoc(pos, other, pOther);
            if (pOther == pRule)
                AfxThrowArchiveException(CArchiveException::badIndex);
        }
        // When a key occurs twice the later rule wins. SetAt would merely overwrite the pointer,
        // so the earlier rule is deleted first.
        CObject* pOld = NULL;
        if (m_mapFileFilters.Lookup(key, pOld))
            delete pOld;
        m_mapFileFilters.SetAt(key, pRule);
    }
}

BOOL CProjectData::SaveProject(CString folder)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectData::SaveProject");
    CString dir = WithBackslash(folder);
    CString path = dir + m_csSettingsFileName;
    // The new file is written beside the old one and moved over it, so a
    // failed save leaves the previous job intact.
    char temp[MAX_PATH];
    CFile file;
    // With 0 as its number GetTempFileName picks an unused name and creates the file, which Open
    // then truncates. It needs a folder, hence "." for an empty one. Staying in the target folder
    // keeps the final move within one volume.
    if (!::GetTempFileNameA(dir.IsEmpty() ? "." : dir.GetString(), "qxj", 0, temp) ||
        !file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
    {
        scope.Log(CLogger::LOG_ERROR, "Failed to create Job settings file");
        return FALSE;
    }
    // Set before Serialize, so the file carries the time of this save.
    m_tJobTime = CTime::GetCurrentTime();
    try
    {
        CArchive ar(&file, CArchive::store, kArchiveBufferSize);
        Serialize(ar);
        // Close writes out what is still in the buffer, so a full disk can show up here and must
        // be caught. The file is closed as well before the move, which its exclusive handle would
        // block.
        ar.Close();
        file.Close();
    }
    catch (CException* e)
    {
        e->ReportError();
        e->Delete();
        // Abort closes the file without throwing; the temporary file cannot be deleted while this
        // handle is open.
        file.Abort();
        ::DeleteFileA(temp);
        return FALSE;
    }
    // The write-through flag makes the call return only once the move has reached the disk.
    if (!::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        scope.Log(CLogger::LOG_ERROR, "Failed to create Job settings file");
        ::DeleteFileA(temp);
        return FALSE;
    }
    return TRUE;
}

// Answers a load code, not a BOOL. After a failure part way the members read so far already hold
// the new values, so the object should not be used as a job until it is loaded or reset again.
// Without bFixUp the derived values keep what they held before.
int CProjectData::LoadProject(CString folder, BOOL bFixUp)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectData::LoadProject");
    CString path = WithBackslash(folder) + m_csSettingsFileName;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
    {
        scope.Log(CLogger::LOG_ERROR, "Failed to load Job settings file");
        return kLoadFailed;
    }
    try
    {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        Serialize(ar);
        ar.Close();
    }
    catch (CArchiveException* e)
    {
        // A damaged or truncated file fails quietly, with the return code as the only sign. Other
        // exceptions, such as a read error, are also shown to the user.
        e->Delete();
        return kLoadFailed;
    }
    catch (CException* e)
    {
        e->ReportError();
        e->Delete();
        return kLoadFailed;
    }
    if (bFixUp)
        UpdateLoadedProject();
    return kLoadOk;
}

void CProjectData::UpdateLoadedProject()
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectData::UpdateLoadedProject");
    m_ullSplitSize = theGlobals.ParseSize(m_csSplitSize);
    // A result of 0 means the text gave no usable size. Text and number are then both set from the
    // default, so they stay in step.
    if (m_ullSplitSize == 0)
    {
        m_csSplitSize = kDefaultSplitSize;
        m_ullSplitSize = theGlobals.ParseSize(m_csSplitSize);
    }
    // Only the number is limited; the text keeps what the user chose.
    if (m_ullSplitSize > kMaxSplitSize)
        m_ullSplitSize = kMaxSplitSize;
    m_ullDiscVolumeSize = theGlobals.ParseSize(m_csDiscVolumeSize);
    if (m_ullDiscVolumeSize == 0)
    {
        m_csDiscVolumeSize = kDefaultDiscVolumeSize;
        m_ullDiscVolumeSize = theGlobals.ParseSize(m_csDiscVolumeSize);
    }
    // With the old stamp gone, the next GetJobFileName makes a new one for the coming run.
    m_csJobTimeStamp.Empty();
    m_csCatalogueCopyPath.Empty();
    m_csOldBackupFilename.Empty();
    scope << "m_csJobOutputFilePath=" + m_csJobOutputFilePath;
    if (!m_csJobOutputFilePath.IsEmpty())
    {
        // "D:\Backups\Daily.qxr" gives "Daily.qxr"; a path without a backslash is taken whole,
        // since -1 + 1 is 0. IsJobFileNameChanged compares against this name.
        m_csOldBackupFilename = m_csJobOutputFilePath.Mid(m_csJobOutputFilePath.ReverseFind('\\') + 1);
        scope << "m_csOldBackupFilename=" + m_csOldBackupFilename;
    }
}

CProjectData& CProjectData::operator=(const CProjectData& other)
{
    // More than a shortcut: copying an object onto itself would wipe its passwords, registry keys
    // and filter rules.
    if (this == &other)
        return *this;
    // The catalogue travels inside the archive: it never carries a password
    // nor the filter rules.
    m_csJobName = other.m_csJobName;
    m_csDescription = other.m_csDescription;
    m_csGeneratedDescription = other.m_csGeneratedDescription;
    m_bDescriptionEdited = other.m_bDescriptionEdited;
    m_tCreationTime = other.m_tCreationTime;
    m_tJobTime = other.m_tJobTime;
    m_bOutputNameFollowsJobName = other.m_bOutputNameFollowsJobName;
    m_csJobFileName = other.m_csJobFileName;
    m_bTimeStamp = other.m_bTimeStamp;
    m_nTimeStampFormat = other.m_nTimeStampFormat;
    m_nPurgeMode = other.m_nPurgeMode;
    m_nPurgeDays = other.m_nPurgeDays;
    m_nPurgeRuns = other.m_nPurgeRuns;
    m_nMediaType = other.m_nMediaType;
    m_csJobOutputFilePath = other.m_csJobOutputFilePath;
    m_bDesktopShortcut = other.m_bDesktopShortcut;
    m_bSelfExtracting = other.m_bSelfExtracting;
    m_bImportedSelection = other.m_bImportedSelection;
    m_bRecomputeTree = other.m_bRecomputeTree;
    m_csLocalLanPath = other.m_csLocalLanPath;
    m_csSplitSize = other.m_csSplitSize;
    m_dwReserved23 = other.m_dwReserved23;
    m_nRemovableDriveIndex = other.m_nRemovableDriveIndex;
    m_csRemovableDrive = other.m_csRemovableDrive;
    m_bRemovableErase = other.m_bRemovableErase;
    m_dwReserved27 = other.m_dwReserved27;
    m_csFTPHost = other.m_csFTPHost;
    m_csFTPUser = other.m_csFTPUser;
    // Emptied rather than left alone, so a password this object held before does not survive the
    // copy either.
    m_csFTPPassword.Empty();
    m_csFTPFolder = other.m_csFTPFolder;
    m_csFTPProxyHost = other.m_csFTPProxyHost;
    m_nFTPPort = other.m_nFTPPort;
    m_nFTPProxyPort = other.m_nFTPProxyPort;
    m_bFTPPassive = other.m_bFTPPassive;
    m_bFTPUseProxy = other.m_bFTPUseProxy;
    m_dwReserved37 = other.m_dwReserved37;
    m_bFTPUsePreConfig = other.m_bFTPUsePreConfig;
    m_bFTPKeepLocally = other.m_bFTPKeepLocally;
    m_bFTPProxyLogon = other.m_bFTPProxyLogon;
    m_csFTPProxyPassword.Empty();
    m_csFTPProxyUser = other.m_csFTPProxyUser;
    m_csFTPSizeText = other.m_csFTPSizeText;
    m_nFTPTimeout = other.m_nFTPTimeout;
    m_bFTPRetry = other.m_bFTPRetry;
    m_csFTPStorePath = other.m_csFTPStorePath;
    m_nFTPTries = other.m_nFTPTries;
    m_nDiscUnitIndex = other.m_nDiscUnitIndex;
    m_csReserved49 = other.m_csReserved49;
    m_nDiscSpaceType = other.m_nDiscSpaceType;
    m_csDiscVolumeSize = other.m_csDiscVolumeSize;
    m_bDiscPacketWriting = other.m_bDiscPacketWriting;
    m_bDiscErase = other.m_bDiscErase;
    m_dwDiscCopyCache = other.m_dwDiscCopyCache;
    m_nDiscCopyMediaType = other.m_nDiscCopyMediaType;
    m_dwReserved56 = other.m_dwReserved56;
    m_nTapeDriveNumber = other.m_nTapeDriveNumber;
    m_csTapePath = other.m_csTapePath;
    m_bTapeErase = other.m_bTapeErase;
    m_bTapeCompression = other.m_bTapeCompression;
    m_dwReserved61 = other.m_dwReserved61;
    m_csReserved62 = other.m_csReserved62;
    m_nBackupType = other.m_nBackupType;
    m_bNewArchiveEachRun = other.m_bNewArchiveEachRun;
    m_nCompressionType = other.m_nCompressionType;
    m_nCompressionLevel = other.m_nCompressionLevel;
    m_nSecurity = other.m_nSecurity;
    m_csPassword.Empty();
    m_bMailReport = other.m_bMailReport;
    m_nReportCondition = other.m_nReportCondition;
    m_bExitAfterRun = other.m_bExitAfterRun;
    m_bShutdownAfterRun = other.m_bShutdownAfterRun;
    m_nAESKeyType = other.m_nAESKeyType;
    m_csMediaLabel = other.m_csMediaLabel;
    m_bAdvancedOption = other.m_bAdvancedOption;
    m_bDesktopListShortcuts = other.m_bDesktopListShortcuts;
    m_bWholeRegistry = other.m_bWholeRegistry;
    m_bIESettings = other.m_bIESettings;
    m_bIECookies = other.m_bIECookies;
    for (int i = 0; i < kWinSettingsGroups; i++)
        m_bWinSettingsGroups[i] = other.m_bWinSettingsGroups[i];
    // CStringList has no assignment, so it is emptied and filled entry by entry.
    m_listRegistryKeys.RemoveAll();
    for (POSITION pos = other.m_listRegistryKeys.GetHeadPosition(); pos != NULL;)
        m_listRegistryKeys.AddHead(other.m_listRegistryKeys.GetNext(pos));
    // This object's own rules are freed and none are taken over; copying the pointers would leave
    // two maps owning the same rules.
    ClearFileFilters();

    m_ullDiscVolumeSize = other.m_ullDiscVolumeSize;
    m_csJobTimeStamp = other.m_csJobTimeStamp;
    m_csCatalogueCopyPath = other.m_csCatalogueCopyPath;
    m_csOldBackupFilename = other.m_csOldBackupFilename;
    return *this;
}

// Builds the archive's file name from the job file name, the media, the compression and, if
// wanted, a time stamp. The folder serves only to look for an existing file of that name and must
// end in a backslash, because the name is appended to it directly.
CString CProjectData::GetJobFileName(CString folder)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectData::GetJobFileName");
    const BOOL compressed = m_nCompressionType != 0;
    CString base;
    // With compression, media up to MEDIA_DVDCD keep the extension. The remaining cases up to
    // MEDIA_TAPE lose it, and a media type outside the range leaves the base empty.
    if (m_nMediaType >= MEDIA_LOCALLAN && m_nMediaType <= MEDIA_DVDCD && compressed)
        base = m_csJobFileName;
    else if (m_nMediaType >= MEDIA_LOCALLAN && m_nMediaType <= MEDIA_TAPE)
        base = WithoutExtension(m_csJobFileName);

    CString name = base;
    if (m_bTimeStamp)
    {
        scope << "Enable Timestamp check";
        BOOL made = FALSE;
        // A stamp is made once and then reused, so repeated calls for one run give the same name
        // even when the clock moves on.
        if (m_csJobTimeStamp.IsEmpty())
        {
            m_csJobTimeStamp = FormatJobTimeStamp(m_nTimeStampFormat, CTime::GetCurrentTime());
            made = TRUE;
            scope << "TimeStampFormat:" + m_csJobTimeStamp;
        }
        // Without compression the whole name is the stem: a dot inside the
        // stamp is no extension, so numbering and rebuilds agree.
        CString stem = base;
        CString ext;
        if (compressed)
        {
            // "Daily.qxr" splits into "Daily" and ".qxr", so the stamp goes in front of the
            // extension.
            stem = WithoutExtension(base);
            ext = base.Mid(stem.GetLength());
        }
        name = stem + " " + m_csJobTimeStamp + ext;
        // Only a new stamp is checked for a clash. With a reused one the file found may be this
        // run's own archive, which must not be numbered again.
        if (made && !folder.IsEmpty() && PathExists(folder + name))
        {
            CString numbered;
            // Counts up from 1 until a name is free: if "Daily T.qxr" exists, "Daily T(1).qxr" is
            // tried next.
            for (int n = 1;; n++)
            {
                CString suffix;
                suffix.Format("(%d)", n);
                numbered = stem + " " + m_csJobTimeStamp + suffix + ext;
                if (!PathExists(folder + numbered))
                    break;
            }
            name = numbered;
            scope << "st(#AA36T)=" + name;
            scope << "m_csJobTimeStamp(#AA37T)=" + m_csJobTimeStamp;
            // The number becomes part of the stamp, so later calls rebuild the same name without
            // searching. For "Daily T(1).qxr" the start is 5 + 1 = 6 and the length 14 - 5 - 1 - 4
            // = 4, which gives "T(1)".
            m_csJobTimeStamp = name.Mid(stem.GetLength() + 1, name.GetLength() - stem.GetLength() - 1 - ext.GetLength());
            scope << "m_csJobTimeStamp(#AA38T)=" + m_csJobTimeStamp;
        }
    }
    // Done last, so the space before the stamp and those within it are replaced too.
    if (m_nMediaType == MEDIA_FTP && !compressed)
        name.Replace(' ', '_');
    return name;
}

// Any dot in the name counts as an extension: "Daily" becomes "Daily.qxr", while "Daily.v2" stays
// as it is.
void CProjectData::SetJobFileName(CString name)
{
    m_csJobFileName = name;
    if (ExtensionStart(name) < 0)
        m_csJobFileName += m_csDefaultExtension;
}

// Answers the path built earlier if there is one, so a changed media or folder setting shows only
// after BuildJobOutputFilePath has run again.
CString CProjectData::GetJobOutputFilePath()
{
    if (m_csJobOutputFilePath.IsEmpty())
        BuildJobOutputFilePath();
    return m_csJobOutputFilePath;
}

// Works the path out anew from the current media and replaces the remembered one. It may also fix
// the run's time stamp, through GetJobFileName.
CString CProjectData::BuildJobOutputFilePath()
{
    CString folder;
    switch (m_nMediaType)
    {
    case MEDIA_LOCALLAN:
        folder = WithBackslash(m_csLocalLanPath);
        // The folder is used twice: as the front of the path and for the search for an existing
        // file.
        m_csJobOutputFilePath = folder + GetJobFileName(folder);
        break;
    case MEDIA_REMOVABLE:
        folder = WithBackslash(m_csRemovableDrive);
        m_csJobOutputFilePath = folder + GetJobFileName(folder);
        break;
    case MEDIA_FTP:
        // An archive that is to stay on this machine goes to the chosen folder, otherwise to a
        // temporary one. If either comes back empty, the default backup folder takes its place.
        if (m_bFTPKeepLocally)
            folder = m_csFTPStorePath;
        else
            folder = theGlobals.CreateTempFolder(theBackupManager.m_ProjectDataManager.GetWorkFolder());
        if (folder.IsEmpty())
            folder = GetDefaultBackupFolder();
        folder = WithBackslash(folder);
        m_csJobOutputFilePath = folder + GetJobFileName(folder);
        break;
    case MEDIA_DVDCD:
    {
        // A path is no CD/DVD feature of its own: the recording engine starts
        // quietly here.
        if (theBackupManager.m_arrCDUnits.GetSize() == 0 && theBackupManager.InitCDEngine(TRUE))
            theBackupManager.DVD_InitCDDrives(FALSE);
        // No recorder, or the chosen one is gone: no path, and the last one
        // built stays as it was.
        if (m_nDiscUnitIndex < 0 || m_nDiscUnitIndex >= theBackupManager.m_arrCDUnits.GetSize())
            return CString();
        // The index was checked against the list just above, after the drives had a chance to be
        // found.
        folder = WithBackslash(theBackupManager.m_arrCDUnits[m_nDiscUnitIndex]->m_csRoot);
        m_csJobOutputFilePath = folder + GetJobFileName(folder);
        break;
    }
    case MEDIA_TAPE:
        // Taken as it is: neither the job file name nor a time stamp is added.
        m_csJobOutputFilePath = m_csTapePath;
        break;
    default:
        // An unknown media type leaves no path, so GetJobOutputFilePath tries again on its next
        // call.
        m_csJobOutputFilePath.Empty();
        break;
    }
    return m_csJobOutputFilePath;
}

// Compares the name the settings give now with the archive name from the loaded job. Before a
// first run one of the two is empty and the answer is FALSE.
BOOL CProjectData::IsJobFileNameChanged()
{
    if (m_csOldBackupFilename.IsEmpty() || m_csJobOutputFilePath.IsEmpty())
        return FALSE;
    // The empty folder switches the search for an existing file off. With time stamps on and none
    // made yet, this call makes one and keeps it. The comparison below is case-sensitive.
    CString name = GetJobFileName(CString());
    return strcmp(name, m_csOldBackupFilename) != 0;
}

// Falls back to the job's name when no label was given.
CString CProjectData::GetMediaLabel() const
{
    return m_csMediaLabel.IsEmpty() ? m_csJobName : m_csMediaLabel;
}

// The result is in bytes, and -1 asks for the job's own setting. Types 0 and 1 give 16 and 24;
// every other value gives 32.
int CProjectData::GetAESKeySize(int type) const
{
    if (type == -1)
        type = m_nAESKeyType;
    switch (type)
    {
    case 0: return 16;
    case 1: return 24;
    default: return 32;
    }
}

CString CProjectData::GetDateText() const
{
    // The date comes from m_tJobTime, which SaveProject sets, not from the current clock.
    return m_tJobTime.Format(kDateFormat);
}

CString CProjectData::GetTimeText() const
{
    return m_tJobTime.Format(kTimeFormat);
}

CString CProjectData::GetMediaTypeText(int type) const
{
    if (type == -1)
        type = m_nMediaType;
    if (type < MEDIA_LOCALLAN || type > MEDIA_TAPE)
        return CString();
    // Relies on the media strings having consecutive ids in the order of the media types. A type
    // outside the range gets an empty text before this.
    return LoadText(IDS_MEDIA_LOCALLAN + type);
}

CString CProjectData::GetBackupTypeText(int type) const
{
    if (type == -1)
        type = m_nBackupType;
    // Unlike the neighbouring lookups, a value out of range gets a text of its own instead of an
    // empty one.
    if (type < 0 || type > 2)
        return LoadText(IDS_BACKUP_UNAVAILABLE);
    return LoadText(IDS_BACKUP_NORMAL + type);
}

CString CProjectData::GetCompressionText(int type) const
{
    if (type == -1)
        type = m_nCompressionType;
    if (type < 0 || type > 1)
        return CString();
    // The two ids must be consecutive, with the text for no compression first.
    return LoadText(IDS_WITHOUT_COMPRESSION + type);
}

CString CProjectData::GetSecurityText(int value) const
{
    if (value == -1)
    {
        // Only the job's own setting names the AES key length: security 2 with key type 1 loads
        // the string one id after IDS_AES_128_ENCRYPTION. A caller that passes 2 itself gets the
        // general text at the end.
        value = m_nSecurity;
        if (value == 2)
            return m_nAESKeyType >= 0 && m_nAESKeyType <= 2 ? LoadText(IDS_AES_128_ENCRYPTION + m_nAESKeyType)
                                                            : CString();
    }
    if (value < 0 || value > 2)
        return CString();
    return LoadText(IDS_NO_SECURITY + value);
}

// Fills the list with one sample for each format, in format order, so a row's index is its format
// number. This holds only for a combo box that does not sort its entries.
BOOL CProjectData::FillTimeStampCombo(HWND hCombo)
{
    ::SendMessageA(hCombo, CB_RESETCONTENT, 0, 0);
    // One time for all samples, so they differ in format alone.
    CTime now = CTime::GetCurrentTime();
    for (int format = 0; format <= 7; format++)
    {
        CString text = FormatJobTimeStamp(format, now);
        ::SendMessageA(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    }
    ::SendMessageA(hCombo, CB_SETCURSEL, m_nTimeStampFormat, 0);
    return TRUE;
}
