/*
 * Finds one program through the registry, rates its version, turns its files, folders and registry
 * keys into archive items, and later restores or removes them. Detection comes first: it fills the
 * program folder and program file, and path expansion hands these two to the shared filter manager
 * before it replaces macros. A backup ends by saving the item list; a restore starts by loading
 * that list, then points folder and file at the destination and maps each accepted item to a
 * target there. The shortcut, ini and registration steps run after that and rely on the new
 * folder. The restored paths gathered on the way are what a later removal can be given as its
 * record.
 */
#include "CDataApplicationObject.h"

#include <shellapi.h>
#include <shlwapi.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <vector>

#include "CBackupFilterManager.h"
#include "CBackupManager.h"
#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "CDataRegFile.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CMaskFileFind.h"
#include "CObjectInfo.h"
#include "COutsideActions.h"
#include "CRegistry.h"
#include "CTraceScope.h"
#include "CVersionInfo.h"
#include "FileFunctions.h"
#include "SafeNames.h"
#include "resource.h"

namespace {

const char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const char kAllVersions[] = "ALL";

// A missing path is neither a folder nor a file. INVALID_FILE_ATTRIBUTES has every bit set, the
// directory bit included, so it has to be ruled out before the bit is tested.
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
    // Without a backslash there is no folder part and the result is empty. "C:\a.exe" gives "C:",
    // which is right for callers that add the backslash themselves.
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
    // 0 means that no long name was found, and a length that does not fit means the buffer holds
    // no usable text. In both cases the path is kept as given, so detection never loses a path
    // here.
    return n > 0 && n < sizeof(longPath) ? CString(longPath) : path;
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The stop code travels up unchanged through AddProgramItem, AddProgramFolder and
// BuildSelectedItems. The callers test for this one value and go on after other results.
const int kStopped = 9;
const int kListUnreadable = 50;

// Folds "." and ".." parts, so "C:\App\..\Data" becomes "C:\Data". BelowFolder compares plain text
// and would otherwise misjudge such a path. PathCanonicalize needs a buffer of MAX_PATH
// characters, so longer paths come back as they are.
CString Canonical(const CString& path)
{
    char buffer[MAX_PATH] = "";
    if (path.GetLength() < MAX_PATH && ::PathCanonicalizeA(buffer, path))
        return buffer;
    return path;
}

// The part of path below folder, or "" when path is not below it.
CString BelowFolder(const CString& path, const CString& folder)
{
    // The folder must come without a trailing backslash, because the character after the prefix
    // has to be one. With "C:\App", the path "C:\App\bin\a.dll" gives "bin\a.dll", while
    // "C:\App2\a.dll" gives "". The length test comes first and keeps the index inside the text.
    if (folder.IsEmpty() || path.GetLength() <= folder.GetLength() + 1 ||
        path.Left(folder.GetLength()).CompareNoCase(folder) != 0 || path[folder.GetLength()] != '\\')
        return CString();
    return path.Mid(folder.GetLength() + 1);
}

// Gives 0 for a file that cannot be read, which then counts as older than any stamp above 0. The
// time is cut to 32 bits to match the stored stamp.
LONG ModificationTime(const CString& path)
{
    struct _stat64 st;
    return _stat64(path, &st) == 0 ? static_cast<LONG>(st.st_mtime) : 0;
}

// Polled between elements and between files, so a stop takes effect after the file in hand, not in
// the middle of it.
BOOL StopRequested()
{
    return theBackupManager.m_evVerifyStop.IsSet();
}

CDataAppDefinition* CreateProgram()
{
    return new CDataApplicationObject;
}

}  // namespace

CDataApplicationObject::CDataApplicationObject()
    : m_nInstalledVersion{0, 0, 0}, m_ullInstalledKey(0), m_ullMinKey(0), m_ullMaxKey(0),
      m_nSupportState(kSupported), m_nIconIndex(-1), m_bAltRestore(FALSE), m_bInstalled(FALSE),
      m_nFolderElement(-1), m_nFileElement(-1)
{
    // Last part of the item list's name in the archive. ItemListName builds on it for both backup
    // and restore, so a change here makes lists in existing archives unreachable.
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
    // The cut comes before the quotes are trimmed, so that the closing quote stands at the end
    // when Trim looks for it: "C:\App\a.exe",0 with its quotes becomes C:\App\a.exe. TRUE tells
    // only that the key was opened; the value may still be empty.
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
    // A Path value wins over the folder of the default value, and only its first entry counts:
    // "C:\App;C:\App\bin" gives "C:\App". The default value's folder is used when Path is empty.
    if (!pathList.IsEmpty() || programFile.IsEmpty()) {
        int semicolon = pathList.Find(';');
        folder = WithoutBackslash(semicolon < 0 ? pathList : pathList.Left(semicolon));
    } else {
        folder = FolderOf(programFile);
    }
    // The default value may be empty or name no existing file. The definition's file name in the
    // folder found then stands in for it.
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
    // LocateProgram has emptied the folder before this call, so here it follows from the program
    // file.
    if (m_csProgramFolder.IsEmpty() && !programFile.IsEmpty())
        m_csProgramFolder = FolderOf(programFile);
}

void CDataApplicationObject::LocateFullKey()
{
    HKEY hRoot = NULL;
    CString subKey, path;
    if (!HKeyFromName(m_csKeyName, hRoot, subKey) || !ReadCommandValue(hRoot, subKey, m_csValueName, path))
        return;
    // The value may name a folder, a program or some other file. A folder is taken as it is and a
    // program is kept as the program file. Any other file only shows the folder:
    // "C:\App\readme.txt" gives "C:\App" and the definition's file name in it.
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
    // Covers the .exe and .com case above, which sets only the program file.
    if (m_csProgramFolder.IsEmpty() && !m_csProgramFile.IsEmpty())
        m_csProgramFolder = FolderOf(m_csProgramFile);
}

int CDataApplicationObject::LocateProgram()
{
    // Paths of an earlier detection must not survive, because the methods below return without
    // touching them when their key is missing. Empty paths are how GetInstalledVersion recognises
    // a program that was not found.
    m_csProgramFolder.Empty();
    m_csProgramFile.Empty();
    switch (m_nDetectionType) {
    // A program without detection counts as installed and keeps both paths empty.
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
    // Puts each number into 16 bits of its own, the first one highest, so that one unsigned
    // comparison orders versions correctly. 10.2.5 becomes 0x000A000200050000. The lowest 16 bits
    // stay 0, and a number above 65535 loses its upper bits.
    ULONGLONG high = ((static_cast<ULONGLONG>(numbers[0] & 0xFFFF) << 16) | (numbers[1] & 0xFFFF)) << 32;
    return high + (static_cast<ULONGLONG>(numbers[2] & 0xFFFF) << 16);
}

int CDataApplicationObject::GetInstalledVersion()
{
    // Has to be reset before LocateProgram, which sets the flag itself for a program without
    // detection.
    m_bInstalled = FALSE;
    LocateProgram();
    // An existing program folder is what makes a detected program installed; the program file
    // itself may be absent. On the early return the version, support state and icon keep their
    // former values.
    if (m_nDetectionType != kDetectNone) {
        if (m_csProgramFolder.IsEmpty() || !IsFolder(m_csProgramFolder))
            return 0;
        m_bInstalled = TRUE;
    }

    // With both limits open no version is read from the file, and a fixed text takes its place.
    if (m_csMinVersion.CompareNoCase(kAllVersions) == 0 && m_csMaxVersion.CompareNoCase(kAllVersions) == 0) {
        m_csInstalledVersion = LoadText(IDS_PROGRAM_ALL_VERSIONS);
        m_nSupportState = kSupported;
        m_csSupportText = LoadText(IDS_PROGRAM_SUPPORT_BASE + kSupported);
    } else {
        CVersionInfo info;
        if (info.Load(m_csProgramFile))
            m_csInstalledVersion = info.GetProductVersionAsString();
        // Some version resources separate their numbers with commas. "6, 0, 2, 1" fails the first
        // split and gives 6, 0, 2 in the second, since atoi skips leading blanks.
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
        // The support texts have consecutive resource ids in the order of the support states, so
        // the two must be changed together.
        m_csSupportText = LoadText(IDS_PROGRAM_SUPPORT_BASE + m_nSupportState);
    }

    CString iconOf = m_csProgramFile;
    // Without detection there is no program file to ask, so the running program lends its own
    // icon.
    if (m_nDetectionType == kDetectNone) {
        char self[MAX_PATH] = "";
        ::GetModuleFileNameA(NULL, self, MAX_PATH);
        iconOf = self;
    }
    SHFILEINFOA info = {};
    // This call returns the system image list, or 0 on failure. Only an index into that list is
    // kept, so there is no icon handle to destroy.
    m_nIconIndex = ::SHGetFileInfoA(iconOf, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON) != 0
                       ? info.iIcon
                       : -1;
    return 1;
}

CString CDataApplicationObject::Expand(CString path) const
{
    // The filter manager is shared and remembers the last folder and file it was given, which may
    // be another program's or the ones from backup. They are therefore set again before each
    // expansion.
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
        // The program folder and file are those of the destination once R_StartRestore has run.
        // CreateLink also gets the restored paths, so that a later removal finds the new
        // shortcuts.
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
    // The full path makes sure that the system folder's own regsvr32 is started, whatever the
    // search path holds.
    const CString regsvr32 = CString(system) + "\\regsvr32.exe";
    int result = 1;
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); ++i) {
        CDataApp_Files* pFile = static_cast<CDataApp_Files*>(m_arrFiles[i]);
        if (!pFile->m_bRegServer)
            continue;
        // The file name comes from the source and the folder from the destination, as in
        // RestoreDestination. PathFindFileName returns a pointer into the temporary expanded text,
        // so the result must be used within this one expression.
        CString path = Expand(pFile->m_csDestination) + "\\" + ::PathFindFileNameA(Expand(pFile->m_csSource));
        if (!IsFile(path)) {
            theBackupManager.AddLogText("Failed to register " + path + ": the file is missing", 1);
            result = 0;
            continue;
        }
        // The switch keeps regsvr32 from showing message boxes, and the quotes keep a path with
        // blanks in one piece. The outcome of the registration itself does not enter the result.
        GetOutsideActions().Execute(NULL, "open", regsvr32, "-s \"" + path + "\"", SW_SHOWNORMAL);
    }
    return result;
}

BOOL CDataApplicationObject::IsKeptCopy(const CString& path) const
{
    for (INT_PTR i = 0; i < m_arrKeptCopies.GetSize(); ++i) {
        if (m_arrKeptCopies[i] == path)  // the same text, case included
            return TRUE;
    }
    return FALSE;
}

CString CDataApplicationObject::ItemListName() const
{
    return "App\\" + m_csName + "\\" + m_csDataFileName;
}

CString CDataApplicationObject::ExpandCanonical(const CString& path) const
{
    // Macros have to be replaced first, since the ".." parts may only make sense with the real
    // folder in front of them.
    return Canonical(Expand(path));
}

// Chooses the item's place in the archive and the tree path that the restore needs to find its
// target. File elements carry their index, folder elements their unexpanded source folder, and the
// other two kinds carry nothing. An unknown type gives 6 and adds no item.
int CDataApplicationObject::AddProgramItem(CString path, int nType, CString treePath)
{
    CString subFolder = m_csName;
    CString name;
    CString extra;
    switch (nType) {
    case kTypeProgramFile:
        subFolder += "\\Files";
        name = BelowFolder(path, m_csProgramFolder);
        treePath.Empty();
        break;
    case kTypeProgramReg:
        subFolder += "\\Reg";
        name = FileNamePart(path);
        treePath.Empty();
        break;
    case kTypeNamedFile:
    case kTypeFilteredFile: {
        subFolder += "\\AFile";
        name = FileNamePart(path);
        // A name an earlier file element took goes below its element's index.
        CString key = name;
        key.MakeLower();
        void* pOwner = NULL;
        // If elements 0 and 3 both bring "config.ini", the first goes to "AFile" and the second to
        // "AFile\3". Keys are lower case because Windows file names ignore case. The index is
        // stored as the pointer value, so element 0 is a null pointer and only the result of
        // Lookup tells whether a name is taken.
        if (m_mapUsedFileNames.Lookup(key, pOwner) && reinterpret_cast<INT_PTR>(pOwner) != m_nFileElement)
            subFolder += "\\" + treePath;
        else
            m_mapUsedFileNames.SetAt(key, reinterpret_cast<void*>(static_cast<INT_PTR>(m_nFileElement)));
        break;
    }
    case kTypeFolderFile: {
        subFolder += "\\AFolder";
        // The tree path is the element's folder still with its macros, so it is expanded to get
        // the part of the path below it. That part, such as "skins\a.png", keeps the sub-folders
        // in the archive.
        name = BelowFolder(path, ExpandCanonical(treePath));
        CString key = name;
        key.MakeLower();
        void* pOwner = NULL;
        // The same rule as for file elements, but on the whole relative name: two folder elements
        // clash only when both hold, say, "bin\a.dll". Files of one element share its index and
        // never push each other aside.
        if (m_mapUsedFolderNames.Lookup(key, pOwner) && reinterpret_cast<INT_PTR>(pOwner) != m_nFolderElement) {
            extra.Format("%d", m_nFolderElement);
            subFolder += "\\" + extra;
        } else {
            m_mapUsedFolderNames.SetAt(key, reinterpret_cast<void*>(static_cast<INT_PTR>(m_nFolderElement)));
        }
        break;
    }
    default:
        return 6;
    }
    // A path that is not below the expected folder is stored under its bare file name.
    if (name.IsEmpty())
        name = FileNamePart(path);
    return AddFileItem(path, nType, NULL, subFolder, NULL, TRUE, treePath, name, extra.IsEmpty() ? NULL : extra.GetString());
}

int CDataApplicationObject::AddProgramFolder(CString path, BOOL bIncludeSub, int nType, CString treePath, CString masks)
{
    CMaskFileFind finder;
    finder.SetFolder(path);
    finder.SetMask(masks);
    BOOL bMore = finder.FindFirst();
    while (bMore) {
        if (StopRequested())
            return kStopped;
        // This call makes the next match current and tells whether more follow. It therefore comes
        // before the questions about the match, and the last match is still handled when it
        // returns FALSE.
        bMore = finder.FindNextMatch();
        // Following "." or ".." would walk the same folder or its parent without end.
        if (finder.IsDots())
            continue;
        if (finder.IsDirectory()) {
            // Folders are only walked and never become items, so an empty one leaves no trace in
            // the backup. The tree path is passed down unchanged, which keeps names relative to
            // the element's top folder.
            if (bIncludeSub && AddProgramFolder(finder.GetFilePath(), bIncludeSub, nType, treePath, masks) == kStopped)
                return kStopped;
            continue;
        }
        if (AddProgramItem(finder.GetFilePath(), nType, treePath) == kStopped)
            return kStopped;
    }
    return 0;
}

int CDataApplicationObject::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataApplicationObject::BuildSelectedItems");
    // Items and taken names of an earlier run must go first; left-over names would push files of
    // this run into index folders without need.
    CDataBase::ClearAll();
    m_arrKeptCopies.RemoveAll();
    m_mapUsedFileNames.RemoveAll();
    m_mapUsedFolderNames.RemoveAll();
    m_nFileElement = m_nFolderElement = -1;

    if (!m_csProgramFolder.IsEmpty() && IsFolder(m_csProgramFolder) && m_bEnable) {
        if (AddProgramFolder(m_csProgramFolder, m_bIncludeSub, kTypeProgramFile, CString(), CString()) == kStopped)
            return kStopped;
    }
    if (StopRequested())
        return kStopped;

    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); ++i) {
        CDataApp_Files* pFile = static_cast<CDataApp_Files*>(m_arrFiles[i]);
        CString source = ExpandCanonical(pFile->m_csSource);
        if (!IsFile(source))
            continue;
        CString added = source;
        int nType = kTypeNamedFile;
        // The macros are written into a copy in a work folder, so the user's own file stays
        // untouched. If the folder, the copy or the filtering fails, the original is stored
        // instead as a plain named file.
        if (pFile->m_bFilter) {
            CString folder = theGlobals.CreateTempFolder(job.GetWorkFolder());
            CString copy = folder + "\\" + FileNamePart(source);
            theFilterManager.SetAppPath(m_csProgramFolder, m_csProgramFile);
            if (!folder.IsEmpty() && ::CopyFileA(source, copy, FALSE) &&
                theFilterManager.FilterFile_Reverse(copy, TRUE, FALSE)) {
                added = copy;
                nType = kTypeFilteredFile;
            }
        }
        if (pFile->m_bCompareTimeStamp)
            pFile->m_nTimeStamp = ModificationTime(added);
        CString index;
        index.Format("%d", static_cast<int>(i));
        // The element's position serves twice: as the owner of the name in AddProgramItem, and as
        // text in the tree path, from which RestoreDestination finds the element again. The order
        // of the elements must therefore stay the same between backup and restore.
        m_nFileElement = static_cast<int>(i);
        int result = AddProgramItem(added, nType, index);
        m_nFileElement = -1;
        if (result == kStopped)
            return kStopped;
    }

    for (INT_PTR j = 0; j < m_arrFolders.GetSize(); ++j) {
        if (StopRequested())
            return kStopped;
        CDataApp_Folders* pFolder = static_cast<CDataApp_Folders*>(m_arrFolders[j]);
        m_nFolderElement = static_cast<int>(j);
        // The source is passed twice: expanded as the folder to walk, and with its macros as the
        // tree path, so that the restore can expand it for both the old and the new program
        // folder.
        int result = AddProgramFolder(ExpandCanonical(pFolder->m_csSource), pFolder->m_bIncludeSub, kTypeFolderFile,
                                      pFolder->m_csSource, pFolder->m_csExtension);
        m_nFolderElement = -1;
        if (result == kStopped)
            return kStopped;
    }

    CString regFolder = theGlobals.CreateTempFolder(job.GetWorkFolder());
    for (INT_PTR u = 0; u < m_arrRegistryKeys.GetSize(); ++u) {
        if (StopRequested())
            return kStopped;
        CDataApp_Registry* pKey = static_cast<CDataApp_Registry*>(m_arrRegistryKeys[u]);
        CString fileName;
        // Naming the files by element index keeps two keys with the same last part from
        // overwriting each other in the common work folder.
        fileName.Format("%d.reg", static_cast<int>(u));
        HKEY hRoot = NULL;
        CString subKey;
        HKEY hKey = NULL;
        // The key is opened just to learn whether it exists and is closed at once. The name has to
        // be split first, since that fills the root and sub-key used by the open call.
        BOOL bExists = HKeyFromName(pKey->m_csKeyPath, hRoot, subKey) &&
                       ::RegOpenKeyExA(hRoot, subKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS;
        if (hKey != NULL)
            ::RegCloseKey(hKey);
        if (!bExists) {
            // A key this computer does not have is no failure.
            CString text;
            AfxFormatString1(text, IDS_PROGRAM_REG_MISSING, pKey->m_csKeyPath);
            theBackupManager.AddLogText(text, 0);
            continue;
        }
        CDataRegFile reg(fileName, pKey->m_csKeyPath, regFolder);
        // Listed value names limit the export to those values. Without any, the key itself is
        // exported, with its sub-keys if the element asks for them.
        CString path = pKey->m_arrValueNames.GetSize() > 0
                           ? reg.WriteKeyValues(pKey->m_csKeyPath, &pKey->m_arrValueNames)
                           : reg.ExportKey(pKey->m_bIncludeSub, TRUE);
        theFilterManager.SetAppPath(m_csProgramFolder, m_csProgramFile);
        // The exported text gets macros in place of the program's paths, so that it can fit
        // another folder at restore. A key that fails here is logged and left out, and the
        // remaining keys still follow.
        if (path.IsEmpty() || regFolder.IsEmpty() || !theFilterManager.FilterFile_Reverse(path, TRUE, TRUE)) {
            theBackupManager.AddLogText("Failed to export the registry key " + pKey->m_csKeyPath, 1);
            continue;
        }
        if (AddProgramItem(path, kTypeProgramReg, CString()) == kStopped)
            return kStopped;
    }

    // Saved last because the list has to contain every item added above.
    if (!SaveDataInitilizationFile(ItemListName()))
        theBackupManager.AddLogText("Failed to save " + ItemListName(), 1);
    return 0;
}

CString CDataApplicationObject::RestoreDestination(const CObjectInfo& item, const CString& destination,
                                                   const CString& regFolder, const CString& oldFolder,
                                                   const CString& oldFile)
{
    const CString prefix = "App\\" + m_csName + "\\";
    CString relative;
    switch (item.m_nItemType) {
    case kTypeProgramFile:
        // Below the program folder the program had at backup.
        relative = BelowFolder(item.m_strSourcePath, oldFolder);
        // With the old folder "C:\App", a source "C:\App\bin\a.dll" goes to "D:\New\bin\a.dll" for
        // the destination "D:\New". If the source is not below the old folder, the part below
        // "Files" in the archive path is used instead.
        if (relative.IsEmpty())
            relative = BelowFolder(item.m_strArchivePath, prefix + "Files");
        return IsSafeRelativeName(relative) ? destination + "\\" + relative : CString();
    case kTypeProgramReg:
        relative = FileNamePart(item.m_strSourcePath);
        // Registry exports go to a work folder, not to their place at backup, as they are only an
        // intermediate step of the restore.
        return IsSafeRelativeName(relative, FALSE) ? regFolder + "\\" + relative : CString();
    case kTypeNamedFile:
    case kTypeFilteredFile: {
        const char* text = item.m_strTreePath;
        char* end = NULL;
        long index = strtol(text, &end, 10);
        // The whole text must be a number that names an existing element: "", "3x" and "-1" are
        // refused, and so is 5 when there are five elements. R_StartRestore reads the same text
        // with atoi later and relies on this check.
        if (*text == '\0' || *end != '\0' || index < 0 || index >= m_arrFiles.GetSize())
            return CString();
        CDataApp_Files* pFile = static_cast<CDataApp_Files*>(m_arrFiles[index]);
        relative = FileNamePart(item.m_strSourcePath);
        if (!IsSafeRelativeName(relative, FALSE))
            return CString();
        return ExpandCanonical(pFile->m_csDestination) + "\\" + relative;
    }
    case kTypeFolderFile: {
        // Below the element's folder as it was expanded at backup.
        theFilterManager.SetAppPath(oldFolder, oldFile);
        // If the tree path meant "C:\App\skins" at backup and means "D:\New\skins" now, then
        // "C:\App\skins\a\b.png" becomes "D:\New\skins\a\b.png". The old base needs the old
        // program folder in the filter manager; ExpandCanonical then sets the new one again.
        CString oldBase = item.m_strTreePath;
        theFilterManager.ExpandMacros(oldBase, TRUE, FALSE);
        relative = BelowFolder(item.m_strSourcePath, Canonical(oldBase));
        return IsSafeRelativeName(relative) ? ExpandCanonical(item.m_strTreePath) + "\\" + relative : CString();
    }
    default:
        return CString();
    }
}

int CDataApplicationObject::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataApplicationObject::R_StartRestore");
    m_arrItems.RemoveAll();
    m_arrRestoreItems.RemoveAll();
    m_arrRestoredPaths.RemoveAll();
    // The name becomes part of archive paths, so it is checked before any path is built from it.
    if (!IsSafeRelativeName(m_csName, FALSE)) {
        theBackupManager.AddLogText("Refused program name " + m_csName, 1);
        return kListUnreadable;
    }
    CString listPath;
    int result = theBackupManager.Zip_Extract(listPath, ItemListName(), CString());
    if (result != 0)
        return result;
    try {
        if (!LoadDataInitilizationFile(listPath))
            return kListUnreadable;
    } catch (CException* e) {
        // A caught MFC exception has to be deleted by its handler. Items read before the failure
        // are dropped, so that no half-read list is restored.
        e->Delete();
        m_arrItems.RemoveAll();
        return kListUnreadable;
    }

    // The folder and file found at backup, which the stored paths are below.
    const CString oldFolder = m_csProgramFolder;
    const CString oldFile = m_csProgramFile;
    // Must be asked before the two assignments below: without another choice it falls back on the
    // program folder, and expanding the restore path uses it too.
    const CString destination = GetRestorePath();
    m_csProgramFolder = destination;
    m_csProgramFile = destination + "\\" + m_csFileName;
    const CString regFolder =
        theGlobals.CreateTempFolder(theBackupManager.m_ProjectDataManager.GetWorkFolder());

    m_arrKeptCopies.RemoveAll();
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); ++i) {
        CDataApp_Files* pFile = static_cast<CDataApp_Files*>(m_arrFiles[i]);
        // Expanded with the new program folder, so that these paths can be compared with the
        // targets in the loop below. A file that also lies in the program folder is then not
        // restored twice.
        if (pFile->m_bFilter)
            m_arrKeptCopies.Add(ExpandCanonical(pFile->m_csSource));
    }

    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
        const CObjectInfo& item = *m_arrItems.GetAt(i);
        int nType = static_cast<int>(item.m_nItemType);
        if (nType != kTypeProgramFile && nType != kTypeProgramReg && nType != kTypeNamedFile &&
            nType != kTypeFolderFile && nType != kTypeFilteredFile)
            continue;
        CString target = RestoreDestination(item, destination, regFolder, oldFolder, oldFile);
        // RestoreDestination can return with the backup's folder still set in the filter manager,
        // for instance when it refuses a folder element's file. The restore's own paths are put
        // back for whatever comes next.
        theFilterManager.SetAppPath(m_csProgramFolder, m_csProgramFile);
        if (target.IsEmpty()) {
            theBackupManager.AddLogText("Refused restore target of " + item.m_strArchivePath, 1);
            continue;
        }
        if (nType == kTypeProgramFile && IsKeptCopy(target))
            continue;  // comes back from its filtered copy
        if (nType == kTypeNamedFile || nType == kTypeFilteredFile) {
            CDataApp_Files* pFile = static_cast<CDataApp_Files*>(m_arrFiles[atoi(item.m_strTreePath)]);
            // A target as new as the stored file or newer is kept and not recorded, so a later
            // removal leaves it alone. The unsigned comparison keeps the order right for times
            // after January 2038, which are negative as LONG.
            if (pFile->m_bCompareTimeStamp && IsFile(target) &&
                static_cast<DWORD>(ModificationTime(target)) >= static_cast<DWORD>(pFile->m_nTimeStamp))
                continue;
            if (!pFile->m_bNeverUninstall)
                m_arrRestoredPaths.Add(target);
        } else if (nType == kTypeProgramFile) {
            // Files of folder elements and registry exports get no entry, so a removal by record
            // does not touch them.
            m_arrRestoredPaths.Add(target);
        }
        // The loaded item stays as it was read; the copy carries the target and is handed to the
        // restore list.
        CObjectInfo* pCopy = new CObjectInfo;
        pCopy->CopyFrom(item);
        pCopy->SetRestorePath(target);
        m_arrRestoreItems.Add(pCopy);
    }
    return 0;
}

namespace {

// Deletes a file that is there; FALSE when it is still there afterwards.
BOOL RemoveFile(const CString& path)
{
    // A file that is already gone counts as removed. Uninstall relies on this when a shortcut is
    // both in the record and among the paths its links give.
    if (!PathExists(path))
        return TRUE;
    ::SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(path);
    // Judged by what is on disk, not by the result of the delete call. The attributes were reset
    // before because DeleteFile refuses a read-only file.
    return !PathExists(path);
}

// A key path of a registry element that may be removed: a root key's name,
// a backslash and a sub-key.
BOOL RemovableKey(const CString& keyPath, HKEY& hRoot, CString& subKey)
{
    int slash = keyPath.Find('\\');
    // A root key alone has no backslash and is refused, as is a path that starts with one.
    if (slash <= 0 || !HKeyFromName(keyPath, hRoot, subKey))
        return FALSE;
    subKey.Trim('\\');
    // A root name followed by nothing but backslashes passes the first test but leaves no sub-key;
    // a delete would then aim at the root key itself.
    return !subKey.IsEmpty();
}

}  // namespace

void CDataApplicationObject::ForgetRestoredPath(const CString& path)
{
    // Runs from the end, so that removing an entry does not shift those still to be looked at. All
    // entries for the path go, whatever their case.
    for (INT_PTR i = m_arrRestoredPaths.GetSize() - 1; i >= 0; --i) {
        if (m_arrRestoredPaths[i].CompareNoCase(path) == 0)
            m_arrRestoredPaths.RemoveAt(i);
    }
}

BOOL CDataApplicationObject::Uninstall(const CStringArray* pRecorded)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataApplicationObject::Uninstall");
    // A failure only clears this flag; the remaining files, keys and ini values are still tried.
    BOOL bAllGone = TRUE;
    CStringArray files;
    if (pRecorded != NULL)
        files.Append(*pRecorded);
    // The shortcut paths are worked out again from the definition, so shortcuts are removed even
    // when there is no record.
    for (INT_PTR i = 0; i < m_arrLinks.GetSize(); ++i)
        static_cast<CDataApp_Links*>(m_arrLinks[i])->GetLinkPaths(m_csProgramFolder, m_csProgramFile, files);

    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        if (!RemoveFile(files[i])) {
            scope.Log(CLogger::LOG_ERROR, std::string("Failed to remove ") + files[i].GetString());
            bAllGone = FALSE;
            continue;
        }
        // Folders below the program folder that are left empty go too.
        for (CString folder = FolderPart(files[i]);
             !BelowFolder(folder, m_csProgramFolder).IsEmpty() || folder.CompareNoCase(m_csProgramFolder) == 0;
             folder = FolderPart(folder)) {
            // RemoveDirectory fails on a folder that still holds something, which ends the climb.
            // After "C:\App\bin\x\a.dll" it tries "x", "bin" and then "C:\App" itself; the parent
            // of the program folder is never tried.
            if (!::RemoveDirectoryA(folder))
                break;
        }
    }

    for (INT_PTR i = 0; i < m_arrRegistryKeys.GetSize(); ++i) {
        CDataApp_Registry* pKey = static_cast<CDataApp_Registry*>(m_arrRegistryKeys[i]);
        HKEY hRoot = NULL;
        CString subKey;
        if (!RemovableKey(pKey->m_csKeyPath, hRoot, subKey)) {
            scope.Log(CLogger::LOG_WARNING, std::string("Registry key left alone: ") + pKey->m_csKeyPath.GetString());
            continue;
        }
        if (pKey->m_arrValueNames.GetSize() > 0) {
            for (INT_PTR v = 0; v < pKey->m_arrValueNames.GetSize(); ++v) {
                const CString& name = pKey->m_arrValueNames[v];
                ::SHDeleteValueA(hRoot, subKey, name);
                // A value that can still be found was not removed. The key stays, since only the
                // listed values belong to the element.
                if (::SHGetValueA(hRoot, subKey, name, NULL, NULL, NULL) == ERROR_SUCCESS)
                    bAllGone = FALSE;
            }
        } else if (pKey->m_bIncludeSub) {
            ::SHDeleteKeyA(hRoot, subKey);
            HKEY hKey = NULL;
            // Opening the key again shows whether the delete worked, so a key that was never there
            // counts as gone.
            if (::RegOpenKeyExA(hRoot, subKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
                ::RegCloseKey(hKey);
                bAllGone = FALSE;
            }
        }
    }

    for (INT_PTR i = 0; i < m_arrIniFiles.GetSize(); ++i) {
        // The program folder and file are passed along because the ini file's path may hold
        // macros.
        if (!static_cast<CDataApp_IniFiles*>(m_arrIniFiles[i])->RemoveValue(m_csProgramFolder, m_csProgramFile))
            bAllGone = FALSE;
    }
    return bAllGone;
}
