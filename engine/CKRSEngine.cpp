/*
 * Turns a command line or an XML run script into job settings and run options. SetCommandLine
 * picks the mode by whether its text names an existing path; ParseCommandline then reads the
 * script section by section, or parses switches and loads a saved job. A script of type 1 only
 * names a saved job and hands over to the switch path. Both paths write into the job object shared
 * through theBackupManager, and the section parsers share one XML position, so an element that was
 * entered must be left again before the next section. Script errors travel as CKException up to
 * ParseCommandline, which turns them into a code and a message.
 */
#include "CKRSEngine.h"

#include <errno.h>
#include <stdlib.h>

#include <string>

#include "CBackupManager.h"
#include "CCommandLineParser.h"
#include "CGlobals.h"
#include "CKException.h"
#include "CLogger.h"
#include "CTraceScope.h"

namespace {

// As an identity or Outlook profile name in a script this selects all of them; GetScriptElements
// reports it back in the same form.
const char kAll[] = "$$ALL$$";
const int kMinPasswordLength = 6;

CString Unquoted(CString text)
{
    // Outer blanks go first, since a quote behind a blank would not be at the edge. Blanks inside
    // the quotes stay.
    text.Trim();
    text.Trim('"');
    return text;
}

BOOL PathExists(const CString& path)
{
    return !path.IsEmpty() && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Decimal only, the whole text: "12abc" is not a number.
BOOL ParseInteger(CString text, int& value)
{
    text.Trim();
    if (text.IsEmpty())
        return FALSE;
    const char* p = text;
    char* end = NULL;
    // strtol reports an overflow through errno but does not clear it on success, so a leftover
    // ERANGE would reject a good number.
    errno = 0;
    long n = strtol(p, &end, 10);
    if (end == p || *end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return FALSE;
    // Written on success only, so a caller's default survives a text that is not a number.
    value = static_cast<int>(n);
    return TRUE;
}

// 16,777,216 bytes. The limit is tested before the buffer is allocated, and it keeps the size
// within the DWORD that ReadFile takes and the int that the conversions take.
const DWORD kMaxScriptBytes = 16 * 1024 * 1024;

// The bytes of a file; FALSE when it cannot be read whole.
BOOL ReadFileBytes(const CString& path, std::string& bytes)
{
    HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER size;
    BOOL ok = ::GetFileSizeEx(h, &size) && size.QuadPart <= kMaxScriptBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD done = 0;
        // An empty file needs no read and succeeds; a read that delivers fewer bytes than the
        // file's size fails as a whole.
        ok = bytes.empty() || (::ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &done, NULL) &&
                               done == bytes.size());
    }
    ::CloseHandle(h);
    return ok;
}

BOOL IsAscii(const std::string& bytes)
{
    // The loop variable must be unsigned: as a signed char, a byte such as 0xE9 would be negative
    // and pass as ASCII.
    for (unsigned char c : bytes) {
        if (c >= 0x80)
            return FALSE;
    }
    return TRUE;
}

// UTF-16 text to the process code page; FALSE when a character has no form there.
BOOL WideToProcessCodePage(const std::wstring& wide, CString& text)
{
    // The conversion call fails on a length of zero, so an empty text is answered here instead of
    // being taken for an unconvertible one.
    if (wide.empty()) {
        text.Empty();
        return TRUE;
    }
    const int n = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    // This call only measures and tests. Without WC_NO_BEST_FIT_CHARS a character missing from the
    // code page could silently become a similar one, and a path in the script would then name
    // another file.
    int cb = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), n, NULL, 0, NULL, &usedDefault);
    if (cb <= 0 || usedDefault)
        return FALSE;
    char* p = text.GetBufferSetLength(cb);
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), n, p, cb, NULL, &usedDefault);
    // The length is passed because converting exactly n characters writes no terminator to measure
    // by.
    text.ReleaseBuffer(cb);
    return !usedDefault;
}

}  // namespace

// Decides by the byte order mark first, then by whether the bytes are valid UTF-8, and converts
// through UTF-16. The encoding stays empty for text taken over as it is; otherwise it names what
// was recognised, so that the caller can put it into the message for kScriptNotConvertible.
int ReadRunScriptText(const CString& path, CString& text, CString& encoding)
{
    encoding.Empty();
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return kScriptUnreadable;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    std::wstring wide;
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        const bool bigEndian = b[0] == 0xFE;
        encoding = bigEndian ? "UTF-16 (big-endian)" : "UTF-16";
        // Starts behind the two mark bytes. The pair 0x41 0x00 in little-endian order and 0x00
        // 0x41 in big-endian order both give 0x0041, the letter A. A single byte left at the end
        // forms no character.
        for (size_t i = 2; i + 1 < n; i += 2)
            wide.push_back(static_cast<wchar_t>(bigEndian ? (b[i] << 8) | b[i + 1] : b[i] | (b[i + 1] << 8)));
    } else {
        const bool mark = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
        const std::string body = mark ? bytes.substr(3) : bytes;
        // Without a mark, text that is not UTF-8 (or plain ASCII) is the
        // process code page's own.
        int cch = body.empty() ? 0
                               : ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, body.data(),
                                                       static_cast<int>(body.size()), NULL, 0);
        // ASCII reads the same either way and needs no conversion. A lone 0xE9 between ASCII
        // letters is not valid UTF-8, so cch is 0 and the bytes are kept as code page text. An
        // empty file without a mark ends here too.
        if (!mark && (cch <= 0 || IsAscii(body))) {
            text = CString(body.data(), static_cast<int>(body.size()));
            return kScriptRead;
        }
        encoding = "UTF-8";
        // Only marked text gets here with a cch of 0. The mark declares UTF-8, so there is no
        // falling back to the code page; a file holding just the mark is an empty text, not an
        // error.
        if (cch <= 0 && !body.empty())
            return kScriptNotConvertible;
        wide.resize(static_cast<size_t>(cch));
        if (cch > 0)
            ::MultiByteToWideChar(CP_UTF8, 0, body.data(), static_cast<int>(body.size()), &wide[0], cch);
    }
    return WideToProcessCodePage(wide, text) ? kScriptRead : kScriptNotConvertible;
}

// Throws a pointer to a heap object, so whoever catches it must call Delete, as ParseCommandline
// does.
void ThrowRunScriptError(int code, CString detail)
{
    throw new CKException(code, detail);
}

CKRSEngine::CKRSEngine()
{
    Reset();
}

CKRSEngine::~CKRSEngine() = default;

// The job name, script path and command text keep their values.
void CKRSEngine::Reset()
{
    m_bExecute = FALSE;
    ResetSwitchOptions();
    m_nMode = kModeNone;
    // Neither of the two script types, so IsScriptDefinedJob stays FALSE until Parse_Main has read
    // one.
    m_nType = -1;
    m_bHideMonitor = FALSE;
    m_bVerify = TRUE;
    m_nTimeToBackup = 0;
    m_bShowLog = FALSE;
    m_bFonts = m_bDesktop = m_bRegistry = m_bWinSettings = m_bIESettings = FALSE;
    m_bMediaPlaylist = m_bMyDocuments = m_bFavorites = m_bWab = FALSE;
    // The parsers only add to these lists, so entries of an earlier script would still count as
    // selected if they were not emptied here.
    m_arrIdentityNames.RemoveAll();
    m_arrIdentityGuids.RemoveAll();
    m_arrOutlookProfiles.RemoveAll();
    m_strMsnUser.Empty();
    m_strEudoraUser.Empty();
    m_bAllOutlookProfiles = FALSE;
    m_bAllIdentities = FALSE;
    m_arrUnhandledPlaylists.RemoveAll();
    m_arrUnhandledPrograms.RemoveAll();
}

// -e and -job keep their values.
void CKRSEngine::ResetSwitchOptions()
{
    // Most switches work one way: -noexit can only clear its flag and -shutdown can only set it. A
    // second parse therefore needs the defaults back first.
    m_bExitAfterRun = TRUE;
    m_bShowLogFile = FALSE;
    m_bValidate = TRUE;
    m_bBackupType1 = m_bBackupType2 = m_bBackupType3 = FALSE;
    m_bShutdown = FALSE;
}

CProjectDataManager& CKRSEngine::Job() const
{
    return theBackupManager.m_ProjectDataManager;
}

void CKRSEngine::SetCommandLine(CString text)
{
    CTraceScope scope(theGlobals.m_pLogger, "CKRSEngine::SetCommandLine");
    m_bExecute = TRUE;
    CString path = Unquoted(text);
    if (PathExists(path)) {
        SetFilename(path);
        m_nMode = kModeScript;
    } else {
        m_strCommandLine = text;
        m_nMode = kModeSwitches;
    }
}

void CKRSEngine::SetFilename(CString name)
{
    CTraceScope scope(theGlobals.m_pLogger, "CKRSEngine::SetFilename");
    scope.Log(CLogger::LOG_INFO, std::string("Filename :") + name.GetString());
    m_strFileName = name;
}

// Returns 0 with an empty message on success, otherwise the error code with its text in the
// message. Without a mode nothing is parsed and the result is 0.
int CKRSEngine::ParseCommandline(CString& message)
{
    CTraceScope scope(theGlobals.m_pLogger, "CKRSEngine::ParseCommandline");
    message.Empty();
    int result = 0;
    try {
        if (m_nMode == kModeScript) {
            // A script of type 1 changes the mode while it is being read. The second call then
            // takes the switch branch with the job name from the script; it cannot recurse
            // further, as that branch does not set the script mode again.
            if (!ParseKRSFile() && m_nMode == kModeSwitches)
                return ParseCommandline(message);
        } else if (m_nMode == kModeSwitches) {
            // Comes before the load because -job may replace the job name, including one that a
            // script supplied.
            ParseSwitches();
            // A job name that could leave the Jobs folder is never loaded.
            if (CProjectDataManager::CheckJobName(m_strJobName) != 0 ||
                Job().LoadPreviousProject(m_strJobName) != CProjectData::kLoadOk) {
                result = 217;
            } else {
                Job().m_tRunStart = CTime::GetCurrentTime();
                // Comes after the load, so that the switches override the values of the saved job.
                ApplySwitches();
            }
        } else {
            scope << "Failed to parse command line, not a file or known command line\n";
        }
    } catch (CKException* e) {
        // The report and the code must be taken before Delete, which may free the exception.
        message = e->GetReport();
        result = e->m_nCode;
        e->Delete();
        return result;
    }
    if (result != 0)
        message = CKException::FormatCode(result);
    return result;
}

BOOL CKRSEngine::ParseSwitches()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKRSEngine::ParseSwitches");
    ResetSwitchOptions();

    // Unless the hook supplies another line, the switches come from the process's own command line
    // and not from the text handed to SetCommandLine.
    CString commandLine = m_fnProcessCommandLine ? m_fnProcessCommandLine() : CString(::GetCommandLineA());
    CCommandLineParser parser(commandLine);
    CString name, value;
    // Names are compared without regard to case, and one that matches no branch is passed over
    // without an error.
    for (BOOL ok = parser.GetFirstParam(name, value); ok; ok = parser.GetNextParam(name, value)) {
        if (name.IsEmpty())
            continue;
        if (name.CompareNoCase("e") == 0) {
            m_bExecute = TRUE;
        } else if (name.CompareNoCase("job") == 0) {
            m_strJobName = value;
        } else if (name.CompareNoCase("noexit") == 0) {
            m_bExitAfterRun = FALSE;
        } else if (name.CompareNoCase("showlogfile") == 0) {
            m_bShowLogFile = TRUE;
        } else if (name.CompareNoCase("novalidate") == 0) {
            m_bValidate = FALSE;
        } else if (name.CompareNoCase("shutdown") == 0) {
            m_bShutdown = TRUE;
        } else if (name.CompareNoCase("bt1") == 0 || name.CompareNoCase("bt2") == 0 ||
                   name.CompareNoCase("bt3") == 0) {
            // The last backup type given wins.
            m_bBackupType1 = name.CompareNoCase("bt1") == 0;
            m_bBackupType2 = name.CompareNoCase("bt2") == 0;
            m_bBackupType3 = name.CompareNoCase("bt3") == 0;
        }
    }
    return TRUE;
}

void CKRSEngine::ApplySwitches()
{
    CProjectDataManager& job = Job();
    // The switches count from 1 and the job from 0: -bt1 stores 0 and -bt3 stores 2. Without any
    // of them the saved job keeps its type.
    if (m_bBackupType1)
        job.m_nBackupType = 0;
    else if (m_bBackupType2)
        job.m_nBackupType = 1;
    else if (m_bBackupType3)
        job.m_nBackupType = 2;
    // The switch can only turn the shutdown on; leaving it out does not cancel one that the job
    // asks for.
    if (m_bShutdown)
        job.m_bShutdownAfterRun = TRUE;
}

// Returns FALSE only when the script hands over to a saved job; failures are thrown with their
// code.
BOOL CKRSEngine::ParseKRSFile()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKRSEngine::ParseKRSFile");
    CString text, encoding;
    switch (ReadRunScriptText(m_strFileName, text, encoding)) {
    case kScriptUnreadable:
        scope.Log(CLogger::LOG_ERROR, std::string("Run script not read: ") + m_strFileName.GetString());
        ThrowRunScriptError(200, CString());
        break;
    case kScriptNotConvertible:
        ThrowRunScriptError(200, "The run script's " + encoding +
                                     " text holds characters that the system's code page cannot represent");
        break;
    default:
        break;
    }
    if (!m_Xml.SetText(text)) {
        scope.Log(CLogger::LOG_ERROR, std::string("Run script not read: ") + m_Xml.GetParseError().GetString());
        ThrowRunScriptError(200, CString());
    }
    m_Xml.ResetPosition();
    if (!m_Xml.FindElement("Backup"))
        ThrowRunScriptError(201, CString());
    // Must run first: it decides whether the other sections are read at all, and it sets the media
    // type by which Parse_Media chooses its element.
    Parse_Main();
    if (m_nMode == kModeSwitches)
        return FALSE;
    Parse_Media();
    Parse_Data();
    Parse_Settings();
    return TRUE;
}

void CKRSEngine::Parse_Main()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKRSEngine::Parse_Main");
    CProjectDataManager& job = Job();
    EnterChild("Main", 202);

    CString name;
    // Checked before use because the name also becomes the job's file name.
    if (!ReadText("Jobname", name) || CProjectDataManager::CheckJobName(name) != 0)
        ThrowRunScriptError(203, CString());
    job.m_csJobName = name;
    job.SetJobFileName(name);
    int type = -1;
    if (!ReadInt("Type", type) || (type != 0 && type != 1))
        ThrowRunScriptError(204, CString());
    m_nType = type;

    // Type 1 takes nothing but the name from the script. The changed mode is the signal that
    // ParseKRSFile and ParseCommandline test afterwards. The element is left here as well, since
    // the Leave at the end is not reached.
    if (m_nType == 1) {
        m_nMode = kModeSwitches;
        m_strJobName = name;
        m_bExecute = TRUE;
        ResetSwitchOptions();
        Leave();
        return;
    }

    // From here on the elements are optional. A missing one leaves its target as it was, so the
    // job's own value stays; one that is present but malformed still throws.
    ReadInt("MediaType", job.m_nMediaType);
    ReadBool("HideMonitor", m_bHideMonitor);
    ReadBool("Verify", m_bVerify);
    ReadBool("Showlogfile", m_bShowLog);
    ReadInt("TimeToBackup", m_nTimeToBackup);
    CString text;
    if (ReadText("Description", text) && !text.IsEmpty())
        job.m_csDescription = text;
    // ReadBool tells whether the element was there, not what it said, so the format is read after
    // a TimeStamp of "false" too.
    if (ReadBool("TimeStamp", job.m_bTimeStamp))
        ReadInt("TimeStampType", job.m_nTimeStampFormat);
    if (ReadText("Filename", text) && !text.IsEmpty()) {
        // This name replaces the file name taken from Jobname above, so it has to pass the same
        // check.
        if (CProjectDataManager::CheckJobName(text) != 0)
            ThrowRunScriptError(203, CString());
        job.SetJobFileName(text);
        job.m_bOutputNameFollowsJobName = FALSE;
    }
    Leave();
}

// Reads the one element that fits the job's media type. A missing element gives the code of its
// kind, 208 to 212, and a media type without a case gives 213.
void CKRSEngine::Parse_Media()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKRSEngine::Parse_Media");
    CProjectDataManager& job = Job();
    EnterChild("Media", 207);
    CString text;
    switch (job.m_nMediaType) {
    case CProjectData::MEDIA_LOCALLAN:
        EnterChild("LocalLan", 208);
        ReadText("OutputPath", job.m_csLocalLanPath);
        if (ReadText("SplitSize", text) && !text.IsEmpty())
            job.m_csSplitSize = text;
        break;
    case CProjectData::MEDIA_REMOVABLE:
        EnterChild("Removable", 209);
        ReadText("Drive", job.m_csRemovableDrive);
        ReadBool("Erase", job.m_bRemovableErase);
        break;
    case CProjectData::MEDIA_FTP:
        EnterChild("FTP", 210);
        ReadText("Host", job.m_csFTPHost);
        ReadInt("Port", job.m_nFTPPort);
        ReadText("Username", job.m_csFTPUser);
        ReadText("Password", job.m_csFTPPassword);
        ReadText("Folder", job.m_csFTPFolder);
        ReadBool("PassiveMode", job.m_bFTPPassive);
        ReadBool("UsePreConfig", job.m_bFTPUsePreConfig);
        ReadBool("KeepLocally", job.m_bFTPKeepLocally);
        // An element that is present but empty asks for the default folder, while a missing one
        // keeps the job's path.
        if (ReadText("StorePath", text))
            job.m_csFTPStorePath = text.IsEmpty() ? GetDefaultBackupFolder() : text;
        ReadBool("UseFTPProxy", job.m_bFTPUseProxy);
        if (job.m_bFTPUseProxy) {
            ReadText("FTPProxy", job.m_csFTPProxyHost);
            ReadInt("FTPProxyPort", job.m_nFTPProxyPort);
            ReadText("FTPProxyUsername", job.m_csFTPProxyUser);
            ReadText("FTPProxyPass", job.m_csFTPProxyPassword);
            // A user name or a password alone is enough to turn the logon on. With neither, the
            // job's flag stays as it was.
            if (!job.m_csFTPProxyUser.IsEmpty() || !job.m_csFTPProxyPassword.IsEmpty())
                job.m_bFTPProxyLogon = TRUE;
        }
        break;
    case CProjectData::MEDIA_DVDCD:
        EnterChild("DVD_CD", 211);
        ReadInt("DriveNumber", job.m_nDiscUnitIndex);
        ReadInt("SpaceType", job.m_nDiscSpaceType);
        // Tests the job's value, so SplitSize is also read when SpaceType is missing and the job
        // already holds 1.
        if (job.m_nDiscSpaceType == 1)
            ReadText("SplitSize", job.m_csDiscVolumeSize);
        ReadBool("UsePacketWriting", job.m_bDiscPacketWriting);
        ReadBool("Erase", job.m_bDiscErase);
        break;
    case CProjectData::MEDIA_TAPE:
        EnterChild("TAPE", 212);
        ReadInt("DriveNumber", job.m_nTapeDriveNumber);
        ReadBool("Erase", job.m_bTapeErase);
        ReadBool("EnableCompression", job.m_bTapeCompression);
        break;
    default:
        ThrowRunScriptError(213, CString());
    }
    // Two levels were entered, the media kind and Media itself. With one Leave fewer, Parse_Data
    // would look for Data inside Media.
    Leave();
    Leave();
    job.UpdateLoadedProject();
}

void CKRSEngine::Parse_Data()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKRSEngine::Parse_Data");
    // Data itself is required, while each of the three groups in it may be missing.
    EnterChild("Data", 214);
    if (m_Xml.FindChildElement("MyProfile")) {
        if (!m_Xml.EnterElement())
            ThrowRunScriptError(216, CString());
        ParseMyProfile();
        Leave();
    }
    if (m_Xml.FindChildElement("MyFolders")) {
        if (!m_Xml.EnterElement())
            ThrowRunScriptError(215, CString());
        ParseMyFolders();
        Leave();
    }
    if (m_Xml.FindChildElement("MyPrograms")) {
        if (!m_Xml.EnterElement())
            ThrowRunScriptError(227, CString());
        ParseMyPrograms();
        Leave();
    }
    Leave();
}

// Collects most of the selection in members of the engine, not in the job; IsScriptItemSelected
// and GetScriptElements answer from them later. Registry keys, settings groups and playlist files
// go straight to their own targets.
void CKRSEngine::ParseMyProfile()
{
    CProjectDataManager& job = Job();
    // Items after OutlookExpress are each looked for from the first child.
    m_Xml.SavePosition("krs.profile");
    auto restart = [this] { m_Xml.RestorePosition("krs.profile"); };

    if (m_Xml.FindChildElement("OutlookExpress")) {
        if (!m_Xml.EnterElement())
            ThrowRunScriptError(219, CString());
        while (m_Xml.FindChildElement("Identity")) {
            if (!m_Xml.EnterElement())
                ThrowRunScriptError(216, CString());
            CString name, guid;
            // The name wins over the GUID, which is read only when the name is missing or empty.
            // An Identity with neither is skipped without an error.
            BOOL bName = ReadText("IdentityName", name);
            if (bName && name.CompareNoCase(kAll) == 0)
                m_bAllIdentities = TRUE;
            else if (bName && !name.IsEmpty())
                m_arrIdentityNames.Add(name);
            else if (ReadText("IdentityGUID", guid) && !guid.IsEmpty())
                m_arrIdentityGuids.Add(guid);
            Leave();
        }
        Leave();
    }

    restart();
    if (m_Xml.FindChildElement("Outlook")) {
        if (!m_Xml.EnterElement())
            ThrowRunScriptError(222, CString());
        CString name;
        while (ReadText("ProfileName", name)) {
            if (name.CompareNoCase(kAll) == 0)
                m_bAllOutlookProfiles = TRUE;
            else if (!name.IsEmpty())
                m_arrOutlookProfiles.Add(name);
        }
        Leave();
    }

    struct UserItem
    {
        const char* tag;
        int code;
        CString* target;
    };
    // The two items differ only in tag, error code and target. Of several User elements the last
    // one stays.
    for (const UserItem& item : {UserItem{"MSN", 223, &m_strMsnUser}, UserItem{"Eudora", 224, &m_strEudoraUser}}) {
        restart();
        if (!m_Xml.FindChildElement(item.tag))
            continue;
        if (!m_Xml.EnterElement())
            ThrowRunScriptError(item.code, CString());
        CString user;
        while (ReadText("User", user))
            *item.target = user;
        Leave();
    }

    restart();
    BOOL bWholeRegistry = FALSE, bKeys = FALSE;
    ParseRegistryItem(bWholeRegistry, bKeys);

    struct FlagItem
    {
        const char* tag;
        BOOL* target;
    };
    const FlagItem flags[] = {
        {"Desktop", &m_bDesktop},     {"Fonts", &m_bFonts}, {"MyDocuments", &m_bMyDocuments},
        {"Favorites", &m_bFavorites}, {"Wab", &m_bWab},     {"WinSettings", &m_bWinSettings},
        {"IESettings", &m_bIESettings},
    };
    for (const FlagItem& item : flags) {
        restart();
        ReadBool(item.tag, *item.target);
    }
    if (m_bWinSettings) {
        // The script has one flag for all the groups, so it turns on every entry. The loop
        // variable must be a reference, or only copies would change.
        for (BOOL& part : job.m_bWinSettingsGroups)
            part = TRUE;
    }
    if (m_bIESettings)
        job.m_bIESettings = job.m_bIECookies = TRUE;

    restart();
    if (m_Xml.FindChildElement("MediaPlaylist")) {
        if (!m_Xml.EnterElement())
            ThrowRunScriptError(220, CString());
        CString file;
        while (ReadText("File", file)) {
            if (file.IsEmpty())
                continue;
            // Without a list to put it in, a file does not count towards m_bMediaPlaylist; its
            // name is kept for GetScriptElements instead.
            CStringList* pList = m_fnPlaylistFiles ? m_fnPlaylistFiles() : NULL;
            if (pList == NULL) {
                // No playlist handler in this program yet: the run reports it.
                m_arrUnhandledPlaylists.Add(file);
                continue;
            }
            // Entries are added in upper case because Find compares exactly; otherwise the same
            // path in another case would be added twice.
            file.MakeUpper();
            if (pList->Find(file) == NULL)
                pList->AddTail(file);
            m_bMediaPlaylist = TRUE;
        }
        Leave();
    }
}

// A Registry item is either a flag or a list of Key elements; both forms
// may be given. The registry mode follows what was listed.
void CKRSEngine::ParseRegistryItem(BOOL& bWhole, BOOL& bKeys)
{
    CProjectDataManager& job = Job();
    BOOL bFlag = FALSE;
    while (m_Xml.FindChildElement("Registry")) {
        if (!m_Xml.EnterElement())
            ThrowRunScriptError(221, CString());
        // Only a probe: an element with children is a key list, one without is a flag. It is left
        // again because the flag is read from outside, as the text of the current child, and the
        // key list is entered afresh, as the probe has already moved to a child.
        BOOL bChildren = m_Xml.FindChildElement(NULL);
        Leave();
        if (!bChildren) {
            ReadBool(NULL, bFlag);
            continue;
        }
        m_Xml.EnterElement();
        CString key;
        // "ALL" stops the reading of keys here and in later Registry items, because bWhole is
        // tested before the next key is read. Keys added before it stay in the list.
        while (!bWhole && ReadText("Key", key)) {
            key.Trim();
            if (key.IsEmpty())
                continue;
            if (key.CompareNoCase("ALL") == 0) {
                bWhole = TRUE;
                break;
            }
            key.MakeUpper();
            if (job.m_listRegistryKeys.Find(key) == NULL)
                job.m_listRegistryKeys.AddTail(key);
            bKeys = TRUE;
        }
        Leave();
    }
    if (bFlag || bWhole || bKeys)
        m_bRegistry = TRUE;
    // A "true" flag alone gives the whole registry, and so does "ALL" beside listed keys. A "true"
    // flag together with keys gives only the keys. A "false" flag alone leaves the job's mode
    // untouched.
    if (bWhole || (bFlag && !bKeys))
        job.m_bWholeRegistry = TRUE;
    else if (bKeys)
        job.m_bWholeRegistry = FALSE;
}

void CKRSEngine::ParseMyFolders()
{
    CDataShellFolders& folders = theBackupManager.m_DataShellFolders;
    // Folder and File elements may be mixed: the first pass picks out the folders, then the
    // position is restored for a second pass over the files.
    m_Xml.SavePosition("krs.folders");
    CString path;
    while (ReadText("Folder", path)) {
        // Must be read before the next ReadText moves on to another Folder. A missing or empty
        // attribute means no subfolders, like "false"; other words throw 206, even when the
        // folder's path is empty.
        CString sub = m_Xml.GetChildAttribute("IncludeSub");
        sub.Trim();
        BOOL bSub = FALSE;
        if (sub.CompareNoCase("true") == 0)
            bSub = TRUE;
        else if (!sub.IsEmpty() && sub.CompareNoCase("false") != 0)
            ThrowRunScriptError(206, ChildXml());
        if (!path.IsEmpty())
            folders.S_AddFolder(path, bSub);
    }
    m_Xml.RestorePosition("krs.folders");
    while (ReadText("File", path)) {
        if (!path.IsEmpty())
            folders.S_AddFile(path);
    }
}

void CKRSEngine::ParseMyPrograms()
{
    CString name;
    while (ReadText("Program", name)) {
        if (name.IsEmpty())
            continue;
        if (!m_fnAddProgramName) {
            // No My Programs handler in this program yet: the run reports it.
            m_arrUnhandledPrograms.Add(name);
            continue;
        }
        m_fnAddProgramName(name);
    }
}

void CKRSEngine::Parse_Settings()
{
    CTraceScope scope(theGlobals.m_pLogger, "CKRSEngine::Parse_Settings");
    CProjectDataManager& job = Job();
    // The whole section is optional; without it the job keeps the settings it has.
    if (!m_Xml.FindChildElement("Settings"))
        return;
    if (!m_Xml.EnterElement())
        ThrowRunScriptError(225, CString());
    ReadInt("BackupType", job.m_nBackupType);
    ReadInt("CompressionType", job.m_nCompressionType);
    ReadInt("CompressionLevel", job.m_nCompressionLevel);
    ReadInt("Security", job.m_nSecurity);
    ReadInt("AESType", job.m_nAESKeyType);
    CString password;
    // An empty password counts as not given and leaves the job's own in place. One of 1 to 5
    // characters throws 226.
    if (ReadText("Password", password) && !password.IsEmpty()) {
        if (password.GetLength() < kMinPasswordLength)
            ThrowRunScriptError(226, CString());
        job.SetPassword(password);
    }
    ReadBool("ShutdownQXR", job.m_bExitAfterRun);
    ReadBool("ShutdownComputer", job.m_bShutdownAfterRun);
    // Waits until the fields are read, because the security level and the password may each come
    // from the script or from the job. A level of 2 with no password, for example, becomes 0.
    if (job.m_nSecurity > 0 && job.m_csPassword.IsEmpty())
        job.m_nSecurity = 0;
    // A zip password needs a zip archive.
    if (job.m_nCompressionType == 0 && job.m_nSecurity == 1)
        job.m_nSecurity = 0;
    Leave();
}

// For elements that must be there: a missing one throws the caller's code. After a normal return
// the caller owes one Leave.
void CKRSEngine::EnterChild(const char* name, int code)
{
    if (!m_Xml.FindChildElement(name) || !m_Xml.EnterElement())
        ThrowRunScriptError(code, CString());
}

void CKRSEngine::Leave()
{
    m_Xml.LeaveElement();
}

// A successful call makes the element found the current child, and the next call goes on behind
// it. This is what lets the "while (ReadText(...))" loops walk over repeated elements and end. On
// FALSE the value is untouched.
BOOL CKRSEngine::ReadText(const char* name, CString& value)
{
    if (!m_Xml.FindChildElement(name))
        return FALSE;
    value = m_Xml.GetChildText();
    return TRUE;
}

BOOL CKRSEngine::ReadInt(const char* name, int& value)
{
    CString text;
    if (!ReadText(name, text))
        return FALSE;
    // ReadText has just made the faulty element the current child, so ChildXml can quote it in the
    // message.
    if (!ParseInteger(text, value))
        ThrowRunScriptError(205, ChildXml());
    return TRUE;
}

// A NULL name reads the current child itself.
BOOL CKRSEngine::ReadBool(const char* name, BOOL& value)
{
    CString text;
    if (name == NULL)
        text = m_Xml.GetChildText();
    else if (!ReadText(name, text))
        return FALSE;
    text.Trim();
    // The result TRUE says that an element was read, not that it held "true". An empty element
    // leaves the value alone, and other words such as "yes" or "1" throw 206.
    if (text.CompareNoCase("true") == 0)
        value = TRUE;
    else if (text.CompareNoCase("false") == 0)
        value = FALSE;
    else if (!text.IsEmpty())
        ThrowRunScriptError(206, ChildXml());
    return TRUE;
}

CString CKRSEngine::ChildXml() const
{
    CString xml = m_Xml.GetChildSubDocument();
    xml.Trim();
    return xml;
}

BOOL CKRSEngine::IsScriptDefinedJob() const
{
    // A type 1 script fails the first test already, as Parse_Main has changed the mode to
    // switches.
    return m_nMode == kModeScript && m_nType == 0;
}

// The same option lives in different members for switch runs and script runs. The caller passes
// both, and the value to use when no mode was set.
BOOL CKRSEngine::ByMode(BOOL bSwitches, BOOL bScript, BOOL bNone) const
{
    if (m_nMode == kModeSwitches)
        return bSwitches;
    return m_nMode == kModeScript ? bScript : bNone;
}

BOOL CKRSEngine::IsVerify() const
{
    return ByMode(m_bValidate, m_bVerify, TRUE);
}

BOOL CKRSEngine::IsShowLogFile() const
{
    return ByMode(m_bShowLogFile, m_bShowLog, TRUE);
}

BOOL CKRSEngine::IsExitAfterRun() const
{
    // A script's choice is stored in the job by Parse_Settings, a switch's choice in the engine.
    return ByMode(m_bExitAfterRun, Job().m_bExitAfterRun, FALSE);
}

BOOL CKRSEngine::IsShutdownComputer() const
{
    // In switch mode either source is enough, so -shutdown counts even before ApplySwitches has
    // copied it into the job.
    return ByMode(m_bShutdown || Job().m_bShutdownAfterRun, Job().m_bShutdownAfterRun, FALSE);
}

// Tells whether the script selects an item. The text matters only for types 3 and 17 and the GUID
// only for 17; the other types go by a flag or by a user name being present. A type without a case
// is not selected.
BOOL CKRSEngine::IsScriptItemSelected(int type, const CString& text, const CString& guid) const
{
    auto listed = [](const CStringArray& list, const CString& value) {
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            // An empty value matches nothing, so an identity without a GUID cannot be selected by
            // one.
            if (!value.IsEmpty() && list[i].CompareNoCase(value) == 0)
                return TRUE;
        }
        return FALSE;
    };
    switch (type) {
    case 3:  // Outlook profile
        return m_bAllOutlookProfiles || listed(m_arrOutlookProfiles, text);
    case 17:  // Outlook Express identity
        return m_bAllIdentities || listed(m_arrIdentityNames, text) || listed(m_arrIdentityGuids, guid);
    case 14:
        return m_bFavorites;
    case 15:
        return m_bWab;
    case 25:
        return m_bFonts;
    case 27:
        return m_bDesktop;
    case 28:
        return !m_strEudoraUser.IsEmpty();
    case 43:
        return m_bRegistry;
    case 44:
        return m_bIESettings;
    case 47:
        return m_bWinSettings;
    case 64:
        return !m_strMsnUser.IsEmpty();
    case 84:
        return m_bMyDocuments;
    case 85:
        return m_bMediaPlaylist;
    }
    return FALSE;
}

void CKRSEngine::GetScriptElements(int type, CStringArray& names) const
{
    // Emptied before the test, so a job that no script defines yields an empty list and not the
    // caller's old entries.
    names.RemoveAll();
    if (!IsScriptDefinedJob())
        return;
    switch (type) {
    case 3:
        // The marker can stand beside single names, as a script may give both.
        if (m_bAllOutlookProfiles)
            names.Add(kAll);
        names.Append(m_arrOutlookProfiles);
        break;
    case 17:
        if (m_bAllIdentities)
            names.Add(kAll);
        names.Append(m_arrIdentityNames);
        names.Append(m_arrIdentityGuids);
        break;
    case 28:
        if (!m_strEudoraUser.IsEmpty())
            names.Add(m_strEudoraUser);
        break;
    case 64:
        if (!m_strMsnUser.IsEmpty())
            names.Add(m_strMsnUser);
        break;
    case 84:
        if (m_bMyDocuments)
            names.Add("MyDocuments");
        break;
    case 85:
        // Only the files that found no playlist list are reported, not the ones already added to
        // it.
        names.Append(m_arrUnhandledPlaylists);
        break;
    case kProgramElements:
        names.Append(m_arrUnhandledPrograms);
        break;
    default:
        break;
    }
}
