#include "CDataApplicationObject.h"

#include <shellapi.h>
#include <shlwapi.h>
#include <stdlib.h>

#include "CBackupFilterManager.h"
#include "CBackupManager.h"
#include "CDataApp_Files.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CDataRegFile.h"
#include "CGlobals.h"
#include "CRegistry.h"
#include "COutsideActions.h"
#include "CTraceScope.h"
#include "CVersionInfo.h"
#include "resource.h"

namespace {

const char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const char kAllVersions[] = "ALL";

BOOL IsFolder(const CString& path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL IsFile(const CString& path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Everything before the last backslash.
CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash);
}

// A folder as the registry may give it, without a trailing backslash, so that
// the program file joined to it has single separators.
CString WithoutBackslash(CString folder)
{
    if (folder.GetLength() > 0 && folder.Right(1) == "\\")
        folder.Delete(folder.GetLength() - 1);
    return folder;
}

CString LongForm(const CString& path)
{
    if (path.IsEmpty())
        return path;
    char longPath[MAX_PATH * 2] = "";
    DWORD n = GetLongPathNameCompat(path, longPath, sizeof(longPath));
    return n > 0 && n < sizeof(longPath) ? CString(longPath) : path;
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

CDataAppDefinition* CreateProgram()
{
    return new CDataApplicationObject;
}

}  // namespace

CDataApplicationObject::CDataApplicationObject()
    : m_nInstalledVersion{0, 0, 0}, m_ullInstalledKey(0), m_ullMinKey(0), m_ullMaxKey(0),
      m_nSupportState(kSupported), m_nIconIndex(-1), m_bAltRestore(FALSE), m_bInstalled(FALSE)
{
    m_csDataFileName = "AppObj.xdat";
}

CDataApplicationObject::~CDataApplicationObject() = default;

void CDataApplicationObject::UseForLoadedDefinitions()
{
    CDataAppDefinition::SetCreateFunction(CreateProgram);
}

BOOL CDataApplicationObject::ReadCommandValue(HKEY hRoot, const CString& subKey, const CString& valueName,
                                              CString& value)
{
    CRegistry key(hRoot);
    if (!key.Open(hRoot, subKey, KEY_ALL_ACCESS))
        return FALSE;
    value.Empty();
    key.Read(valueName, value);
    int comma = value.Find(',');
    if (comma >= 0)
        value = value.Left(comma);
    value.Trim('"');
    return TRUE;
}

void CDataApplicationObject::LocateAppPaths()
{
    CRegistry key(HKEY_LOCAL_MACHINE);
    if (!key.Open(HKEY_LOCAL_MACHINE, CString(kAppPathsKey) + m_csKeyName, KEY_ALL_ACCESS))
        return;
    CString pathList, programFile;
    key.Read("Path", pathList);
    key.Read("", programFile);
    CString folder;
    if (!pathList.IsEmpty() || programFile.IsEmpty()) {
        int semicolon = pathList.Find(';');
        folder = WithoutBackslash(semicolon < 0 ? pathList : pathList.Left(semicolon));
    } else {
        folder = FolderOf(programFile);
    }
    if (!folder.IsEmpty() && !IsFile(programFile))
        programFile = folder + "\\" + m_csFileName;
    m_csProgramFolder = folder;
    m_csProgramFile = programFile;
}

void CDataApplicationObject::LocateClassesRoot()
{
    CString programFile;
    if (!ReadCommandValue(HKEY_CLASSES_ROOT, m_csKeyName, m_csValueName, programFile))
        return;
    m_csProgramFile = programFile;
    if (m_csProgramFolder.IsEmpty() && !programFile.IsEmpty())
        m_csProgramFolder = FolderOf(programFile);
}

void CDataApplicationObject::LocateFullKey()
{
    HKEY hRoot = NULL;
    CString subKey, path;
    if (!HKeyFromName(m_csKeyName, hRoot, subKey) || !ReadCommandValue(hRoot, subKey, m_csValueName, path))
        return;
    CString extension = PathFindExtensionA(path);
    if (IsFolder(path)) {
        m_csProgramFolder = WithoutBackslash(path);
        m_csProgramFile = m_csProgramFolder + "\\" + m_csFileName;
    } else if (extension.CompareNoCase(".exe") == 0 || extension.CompareNoCase(".com") == 0) {
        m_csProgramFile = path;
    } else {
        m_csProgramFolder = FolderOf(path);
        m_csProgramFile = m_csProgramFolder + "\\" + m_csFileName;
    }
    if (m_csProgramFolder.IsEmpty() && !m_csProgramFile.IsEmpty())
        m_csProgramFolder = FolderOf(m_csProgramFile);
}

int CDataApplicationObject::LocateProgram()
{
    m_csProgramFolder.Empty();
    m_csProgramFile.Empty();
    switch (m_nDetectionType) {
    case kDetectNone:
        m_bInstalled = TRUE;
        return 1;
    case kDetectAppPaths:
        LocateAppPaths();
        break;
    case kDetectClassesRoot:
        LocateClassesRoot();
        break;
    case kDetectFullKey:
        LocateFullKey();
        break;
    default:
        return 1;
    }
    // Only a found key gives paths; they are kept in their long forms.
    m_csProgramFolder = LongForm(WithoutBackslash(m_csProgramFolder));
    m_csProgramFile = LongForm(m_csProgramFile);
    return 1;
}

BOOL CDataApplicationObject::ParseVersion(const CString& text, char delimiter, int numbers[3])
{
    numbers[0] = numbers[1] = numbers[2] = 0;
    int found = 0;
    int start = 0;
    const int length = text.GetLength();
    while (found < 3 && start < length) {
        int end = text.Find(delimiter, start);
        if (end < 0)
            end = length;
        if (end > start)  // runs of delimiters make no empty parts
            numbers[found++] = atoi(text.Mid(start, end - start));
        start = end + 1;
    }
    return found == 3;
}

ULONGLONG CDataApplicationObject::VersionKey(const int numbers[3])
{
    ULONGLONG high = ((static_cast<ULONGLONG>(numbers[0] & 0xFFFF) << 16) | (numbers[1] & 0xFFFF)) << 32;
    return high + (static_cast<ULONGLONG>(numbers[2] & 0xFFFF) << 16);
}

int CDataApplicationObject::GetInstalledVersion()
{
    m_bInstalled = FALSE;
    LocateProgram();
    if (m_nDetectionType != kDetectNone) {
        if (m_csProgramFolder.IsEmpty() || !IsFolder(m_csProgramFolder))
            return 0;
        m_bInstalled = TRUE;
    }

    if (m_csMinVersion.CompareNoCase(kAllVersions) == 0 && m_csMaxVersion.CompareNoCase(kAllVersions) == 0) {
        m_csInstalledVersion = LoadText(IDS_PROGRAM_ALL_VERSIONS);
        m_nSupportState = kSupported;
        m_csSupportText = LoadText(IDS_PROGRAM_SUPPORT_BASE + kSupported);
    } else {
        CVersionInfo info;
        if (info.Load(m_csProgramFile))
            m_csInstalledVersion = info.GetProductVersionAsString();
        if (!ParseVersion(m_csInstalledVersion, '.', m_nInstalledVersion))
            ParseVersion(m_csInstalledVersion, ',', m_nInstalledVersion);
        int minimum[3], maximum[3];
        ParseVersion(m_csMinVersion, '.', minimum);
        ParseVersion(m_csMaxVersion, '.', maximum);
        m_ullInstalledKey = VersionKey(m_nInstalledVersion);
        m_ullMinKey = VersionKey(minimum);
        m_ullMaxKey = VersionKey(maximum);
        if (m_ullInstalledKey > m_ullMaxKey)
            m_nSupportState = kNewer;
        else if (m_ullInstalledKey < m_ullMinKey)
            m_nSupportState = kOlder;
        else
            m_nSupportState = kSupported;
        m_csSupportText = LoadText(IDS_PROGRAM_SUPPORT_BASE + m_nSupportState);
    }

    CString iconOf = m_csProgramFile;
    if (m_nDetectionType == kDetectNone) {
        char self[MAX_PATH] = "";
        ::GetModuleFileNameA(NULL, self, MAX_PATH);
        iconOf = self;
    }
    SHFILEINFOA info = {};
    m_nIconIndex = ::SHGetFileInfoA(iconOf, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON) != 0
                       ? info.iIcon
                       : -1;
    return 1;
}

CString CDataApplicationObject::Expand(CString path) const
{
    theFilterManager.SetAppPath(m_csProgramFolder, m_csProgramFile);
    theFilterManager.ExpandMacros(path, TRUE, FALSE);
    return path;
}

CString CDataApplicationObject::GetRestorePath()
{
    if (m_bAltRestore)
        return m_csAltRestoreFolder;
    if (!m_csRestorePath.IsEmpty())
        return Expand(m_csRestorePath);
    return m_csProgramFolder;
}

int CDataApplicationObject::R_CreateLinks()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataApplicationObject::R_CreateLinks");
    CWaitCursor wait;
    int result = 1;
    for (INT_PTR i = 0; i < m_arrLinks.GetSize(); ++i) {
        CDataApp_Links* pLink = static_cast<CDataApp_Links*>(m_arrLinks[i]);
        if (!pLink->CreateLink(m_csProgramFolder, m_csProgramFile, &m_arrRestoredPaths)) {
            theBackupManager.AddLogText("Failed to create shortcut " + Expand(pLink->m_csSavePath), 1);
            result = 0;
        }
    }
    return result;
}

int CDataApplicationObject::R_WriteIniValues()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataApplicationObject::R_WriteIniValues");
    CWaitCursor wait;
    int result = 1;
    for (INT_PTR i = 0; i < m_arrIniFiles.GetSize(); ++i) {
        CDataApp_IniFiles* pIni = static_cast<CDataApp_IniFiles*>(m_arrIniFiles[i]);
        if (!pIni->WriteValue(m_csProgramFolder, m_csProgramFile)) {
            theBackupManager.AddLogText("Failed to write the value " + pIni->m_csValueName + " of [" +
                                            pIni->m_csSection + "] into " + Expand(pIni->m_csIniFile),
                                        1);
            result = 0;
        }
    }
    return result;
}

int CDataApplicationObject::R_RegisterFiles()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataApplicationObject::R_RegisterFiles");
    CWaitCursor wait;
    char system[MAX_PATH] = "";
    ::GetSystemDirectoryA(system, MAX_PATH);
    const CString regsvr32 = CString(system) + "\\regsvr32.exe";
    int result = 1;
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); ++i) {
        CDataApp_Files* pFile = static_cast<CDataApp_Files*>(m_arrFiles[i]);
        if (!pFile->m_bRegServer)
            continue;
        CString path = Expand(pFile->m_csDestination) + "\\" + ::PathFindFileNameA(Expand(pFile->m_csSource));
        if (!IsFile(path)) {
            theBackupManager.AddLogText("Failed to register " + path + ": the file is missing", 1);
            result = 0;
            continue;
        }
        GetOutsideActions().Execute(NULL, "open", regsvr32, "-s \"" + path + "\"", SW_SHOWNORMAL);
    }
    return result;
}
