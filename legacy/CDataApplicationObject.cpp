/*
 * Restores one stored program: finds its installed place, lists the files to extract, and
 * afterwards creates its shortcuts, ini values and registrations. LocateProgram reads the program
 * folder and file from the registry, and GetRestorePath can fall back on that folder.
 * R_StartRestore loads the program's item list, points both fields at the restore folder and works
 * out a target path for each wanted item. The later steps expand macros through the same fields,
 * so they must run after it, and R_RegisterFiles also needs the files in place. Problems with
 * links and ini values are collected in m_Problems without stopping the remaining entries.
 */
#include "CDataApplicationObject.h"

#include <afxwin.h>
#include <shellapi.h>
#include <sys/stat.h>

#include "CBackupFilterManager.h"
#include "CBackupManager.h"
#include "CDataApp_Files.h"
#include "CDataApp_Folders.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CIniLineFile.h"
#include "COutsideActions.h"
#include "CProjectDataManager.h"
#include "CShellLink.h"
#include "CShellLinkInfo.h"
#include "CUrlShellLink.h"
#include "CZipException.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyResource.h"
#include "SafeNames.h"

namespace extractor {

namespace {

const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const char kCommonPrograms[] = "$$P_COMMON_PROGRAMS$$";
const char kCommonStartMenu[] = "$$P_COMMON_STARTMENU$$";

CDataAppDefinition* CreateProgram()
{
    return new CDataApplicationObject;
}

CString NoTrailingBackslash(CString path)
{
    // The length limit keeps the backslash of a drive root: "C:\" names the root, while "C:" means
    // the current folder of that drive.
    while (path.GetLength() > 3 && path.Right(1) == "\\")
        path = path.Left(path.GetLength() - 1);
    return path;
}

BOOL IsFile(const CString& path)
{
    // A path that does not exist is neither a file nor a directory, so IsFile and IsDirectory can
    // both be FALSE.
    const DWORD attr = ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

BOOL IsDirectory(const CString& path)
{
    const DWORD attr = ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

CString ExtensionOf(const CString& path)
{
    const int dot = path.ReverseFind('.');
    // The dot must come after the last backslash: "C:\v1.2\app" has its dot at 5 and the backslash
    // at 7, so there is no extension. With neither character both searches give -1 and the result
    // is empty too.
    return dot > path.ReverseFind('\\') ? path.Mid(dot) : CString();
}

// A text value of a key; FALSE when the key cannot be opened. The value
// stays empty when it is missing.
BOOL ReadKeyValue(HKEY root, const CString& subKey, const CString& name, CString& value)
{
    value.Empty();
    HKEY key = NULL;
    if (::RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    char buffer[2048] = {};
    // One byte less than the zero-filled buffer, so the text ends in a zero even when the registry
    // data has none. A longer value fails the query and leaves value empty, still with TRUE, as do
    // types other than text.
    DWORD size = sizeof(buffer) - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(key, name.IsEmpty() ? NULL : name.GetString(), NULL, &type,
                           reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ))
        value = buffer;
    ::RegCloseKey(key);
    return TRUE;
}

// A command value as the detection reads it: up to its first comma, without
// quotation marks at either end.
CString CommandPath(CString value)
{
    // The comma part goes first, so that a closing quotation mark stands at the end for Trim:
    // "C:\App\a.exe",0 with its quotes becomes C:\App\a.exe.
    const int comma = value.Find(',');
    if (comma >= 0)
        value = value.Left(comma);
    value.Trim('"');
    return value;
}

BOOL RootOfKeyName(const CString& keyName, HKEY& root, CString& subKey)
{
    static const struct
    {
        const char* name;
        HKEY key;
    } kRoots[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},       {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},     {"HKEY_USERS", HKEY_USERS},
        {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA}, {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKEY_DYN_DATA", HKEY_DYN_DATA},
    };
    for (const auto& r : kRoots) {
        const int at = keyName.Find(r.name);
        if (at >= 0) {
            root = r.key;
            // The extra 1 skips the backslash after the root name:
            // "HKEY_LOCAL_MACHINE\SOFTWARE\Foo" leaves "SOFTWARE\Foo". The search is
            // case-sensitive, and text before the root name is dropped.
            subKey = keyName.Mid(at + static_cast<int>(strlen(r.name)) + 1);
            return TRUE;
        }
    }
    root = NULL;
    subKey.Empty();
    return FALSE;
}

CString LongPath(const CString& path)
{
    if (path.IsEmpty())
        return path;
    char buffer[MAX_PATH] = {};
    const DWORD n = GetLongPathNameCompat(path, buffer, MAX_PATH);
    // A result of 0 or one that does not fit the buffer falls back to the path as given, so a
    // caller does not lose a path that has no long form.
    return n > 0 && n < MAX_PATH ? CString(buffer) : path;
}

// base\rel for a relative name from the backup, empty (refused) when the
// base is no full path or the name would leave it.
CString Below(const CString& base, const CString& rel)
{
    if (!IsFullTargetPath(base) || !IsSafeRelativeName(rel, TRUE))
        return CString();
    return NoTrailingBackslash(base) + "\\" + rel;
}

CString Res1(UINT id, const CString& arg)
{
    CString text;
    AfxFormatString1(text, id, arg);
    return text;
}

CString WithLinkExtension(const CString& path, BOOL bURL)
{
    const char* wanted = bURL ? ".url" : ".lnk";
    const CString ext = ExtensionOf(path);
    // An extension that already fits keeps its case, so "Tool.LNK" stays; for a normal link
    // "Tool.url" becomes "Tool.lnk".
    if (ext.CompareNoCase(wanted) == 0)
        return path;
    return path.Left(path.GetLength() - ext.GetLength()) + wanted;
}

}  // namespace

CDataApplicationObject::CDataApplicationObject() : m_nAltChoice(0)
{
    m_strListName = "AppObj.xdat";
}

CDataApplicationObject::~CDataApplicationObject() = default;

void CDataApplicationObject::UseForLoadedDefinitions()
{
    // Has to run before an archive with program records is loaded; otherwise those records are not
    // made by CreateProgram and FromObject has no program to return.
    CDataAppDefinition::SetCreateFunction(CreateProgram);
}

CDataApplicationObject* CDataApplicationObject::FromObject(CObject* pObject)
{
    // The runtime class is checked first because the static_cast below checks nothing. The
    // dynamic_cast then gives NULL for a definition record that is not a program of this class.
    if (pObject == NULL || !pObject->IsKindOf(RUNTIME_CLASS(CDataAppDefinition)))
        return NULL;
    return dynamic_cast<CDataApplicationObject*>(static_cast<CDataAppDefinition*>(pObject));
}

CString CDataApplicationObject::ArchiveFolder() const
{
    return "APP\\" + m_csName;
}

CString CDataApplicationObject::Expand(const CString& text) const
{
    // The macro table is built anew on each call from the current program folder and file, so the
    // same text expands differently once R_StartRestore has moved them to the restore folder.
    CBackupFilterManager filter;
    filter.BuildMacroTable(FALSE);
    filter.SetAppPath(m_csProgramFolder, m_csProgramFile);
    CString out = text;
    filter.ExpandMacros(out, TRUE, FALSE);
    return out;
}

void CDataApplicationObject::LocateProgram()
{
    // Cleared first, so a detection that fails or has an unknown type leaves both empty rather
    // than keeping earlier values.
    m_csProgramFolder.Empty();
    m_csProgramFile.Empty();
    CString folder, file, value;
    BOOL opened = FALSE;
    switch (m_nDetectionType) {
    case kDetectAppPaths:
        // The empty name in the second call reads the key's default value, where App Paths keeps
        // the program's full file name.
        opened = ReadKeyValue(HKEY_LOCAL_MACHINE, kAppPaths + m_csKeyName, "Path", folder) &&
                 ReadKeyValue(HKEY_LOCAL_MACHINE, kAppPaths + m_csKeyName, "", file);
        if (opened) {
            // The Path value may list several folders, of which the first counts:
            // "C:\App;C:\App\Bin" gives "C:\App". Without a Path value the folder is derived from
            // the file.
            if (!folder.IsEmpty() || file.IsEmpty()) {
                const int semicolon = folder.Find(';');
                if (semicolon >= 0)
                    folder = folder.Left(semicolon);
            } else {
                folder = FolderPart(file);
            }
            // When the default value names no existing file, the file is put together from the
            // folder and the stored file name.
            if (!folder.IsEmpty() && !IsFile(file))
                file = NoTrailingBackslash(folder) + "\\" + m_csFileName;
        }
        break;
    case kDetectClassesRoot:
        opened = ReadKeyValue(HKEY_CLASSES_ROOT, m_csKeyName, m_csValueName, value);
        if (opened) {
            file = CommandPath(value);
            if (folder.IsEmpty() && !file.IsEmpty())
                folder = FolderPart(file);
        }
        break;
    case kDetectFullKey: {
        HKEY root = NULL;
        CString subKey;
        if (!RootOfKeyName(m_csKeyName, root, subKey))
            break;
        opened = ReadKeyValue(root, subKey, m_csValueName, value);
        if (!opened)
            break;
        value = CommandPath(value);
        const CString ext = ExtensionOf(value);
        // The value may name a folder, a program or some other file. A folder gets the stored file
        // name appended; for another file that name replaces its own, so "C:\App\help.dll" with
        // m_csFileName "app.exe" gives "C:\App\app.exe". An .exe or .com is taken as it is.
        if (IsDirectory(value)) {
            folder = value;
            file = NoTrailingBackslash(folder) + "\\" + m_csFileName;
        } else if (ext.CompareNoCase(".exe") != 0 && ext.CompareNoCase(".com") != 0) {
            folder = FolderPart(value);
            file = folder + "\\" + m_csFileName;
        } else {
            file = value;
        }
        if (folder.IsEmpty() && !file.IsEmpty())
            folder = FolderPart(file);
        break;
    }
    default:
        break;
    }
    if (!opened)
        return;
    if (folder.Right(1) == "\\")
        folder = folder.Left(folder.GetLength() - 1);
    m_csProgramFolder = LongPath(folder);
    m_csProgramFile = LongPath(file);
}

CString CDataApplicationObject::GetRestorePath()
{
    // The chosen alternate folder wins and is returned without macro expansion; next comes the
    // stored restore path, and last the program folder as it currently stands.
    if (m_nAltChoice == 1)
        return m_strAltFolder;
    if (!m_csRestorePath.IsEmpty())
        return Expand(m_csRestorePath);
    return m_csProgramFolder;
}

int CDataApplicationObject::R_StartRestore()
{
    // Emptied before the first possible return, so a failed start leaves no entries of an earlier
    // run.
    m_RestoreList.RemoveAll();
    m_ItemList.RemoveAll();
    m_Problems.RemoveAll();
    // The name makes archive and temporary paths: a single plain name only.
    if (!IsSafeRelativeName(m_csName, FALSE))
        return 20;

    const CString work = theProjectManager.GetWorkFolder();
    const CString listFolder = theGlobals.CreateTempFolder(work);
    const CString member = ArchiveFolder() + "\\" + m_strListName;
    CStringArray names;
    names.Add(member);
    // A failed extraction is passed on with its own code, apart from the 20 used for a list that
    // cannot be had.
    const int extracted = theBackupManager.Zip_ExtractFiles(names, listFolder);
    if (extracted != 0)
        return extracted;
    CString listPath;
    if (theProjectManager.m_bCDMode) {
        try {
            listPath = theProjectManager.GetMemberFile(member, "", TRUE);
        } catch (CZipException* e) {
            // The cause is read before Delete, which frees the exception object.
            const BOOL aborted = e->m_iCause == CZipException::abortedTest;
            e->Delete();
            return aborted ? 7 : 20;
        } catch (CException* e) {
            e->Delete();
            return 20;
        }
    } else {
        listPath = NoTrailingBackslash(listFolder) + "\\" + m_strListName;
    }
    if (listPath.IsEmpty() || !LoadDataInitilizationFile(listPath))
        return 20;

    // Must come before the two assignments below: GetRestorePath may return m_csProgramFolder or
    // expand macros from it, so it has to see the old values.
    const CString restore = NoTrailingBackslash(GetRestorePath());
    m_csProgramFolder = restore;
    m_csProgramFile = restore + "\\" + m_csFileName;
    const CString regFolder = theGlobals.CreateTempFolder(work);

    // Filled after the program folder was changed, so sources with program macros expand to paths
    // below the restore folder and can equal the targets looked up in the loop.
    m_FilterList.RemoveAll();
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); ++i) {
        const CDataApp_Files* pFile = static_cast<const CDataApp_Files*>(m_arrFiles.GetAt(i));
        if (pFile->m_bFilter)
            m_FilterList.AddHead(Expand(pFile->m_csSource));
    }

    const CString folder = ArchiveFolder();
    // The member's path below its prefix; empty when it has another prefix.
    auto relative = [&folder](const CString& memberName, const char* sub) {
        // With the name Foo and "\Files" the prefix is "APP\Foo\Files\", so
        // "APP\Foo\Files\bin\a.dll" gives "bin\a.dll".
        const CString prefix = folder + sub + "\\";
        if (memberName.GetLength() <= prefix.GetLength() ||
            memberName.Left(prefix.GetLength()).CompareNoCase(prefix) != 0)
            return CString();
        return memberName.Mid(prefix.GetLength());
    };
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
        const CAddInfo& item = *static_cast<const CAddInfo*>(m_ItemList.GetAt(i));
        // A target left empty marks a refused item, which still goes to AddRestoreEntry; an item
        // skipped by continue gets no entry at all.
        CString target;
        switch (item.m_nType) {
        case kTypeProgramFile:
            target = Below(restore, relative(item.m_strMember, "\\Files"));
            // A program file that is also the source of a Filter entry is left out. Find compares
            // whole strings, case included.
            if (!target.IsEmpty() && !m_FilterList.IsEmpty() && m_FilterList.Find(target) != NULL)
                continue;
            break;
        case kTypeRegistry:
            // Registry exports go to a temporary folder, not to the program's; the entry's
            // m_strPath is set to that folder below.
            target = Below(regFolder, relative(item.m_strMember, "\\Reg"));
            break;
        case kTypeNamedFile:
        case kTypeFilteredFile: {
            // An entry number outside the files list has no folder: refused.
            const CString number = item.m_strTreePath;
            const bool digits = !number.IsEmpty() && number.SpanIncluding("0123456789") == number;
            // Fewer than six digits keep atoi within 99999, clear of overflow. "12" gives entry
            // 12, while an empty text, "-1" or "1234567" gives -1 and is refused.
            const int entry = digits && number.GetLength() < 6 ? atoi(number) : -1;
            if (entry < 0 || entry >= m_arrFiles.GetSize())
                break;
            const CDataApp_Files* pFile = static_cast<const CDataApp_Files*>(m_arrFiles.GetAt(entry));
            target = Below(Expand(pFile->m_csDestination), FileNamePart(item.m_strMember));
            // A file on the computer that is as new as the stamp or newer is kept: with stamp
            // 1000, a file of 1000 is skipped and one of 999 replaced. When _stat64 fails, as for
            // a missing file, the item is restored.
            if (!target.IsEmpty() && pFile->m_bCompareTimeStamp) {
                struct _stat64 st;
                if (_stat64(target, &st) == 0 && st.st_mtime >= static_cast<__int64>(pFile->m_nTimeStamp))
                    continue;
            }
            break;
        }
        case kTypeFolderFile:
            target = Below(Expand(item.m_strTreePath), relative(item.m_strMember, "\\AFolder"));
            break;
        default:
            continue;
        }
        CAddInfo* pEntry = AddRestoreEntry(item, target, item.m_nType);
        if (item.m_nType == kTypeRegistry && !pEntry->m_strTarget.IsEmpty())
            pEntry->m_strPath = regFolder;
        // The tree path has already gone into the target, and for files entries it is just a
        // number, not a folder.
        pEntry->m_strTreePath.Empty();
        pEntry->m_strTargetName.Empty();
    }
    return 0;
}

BOOL CDataApplicationObject::SaveLink(const CString& savePath, const CDataApp_Links& link)
{
    // The macros are expanded before the path is checked, since only the expanded text shows
    // whether it is a full path.
    const CString path = WithLinkExtension(Expand(savePath), link.m_bURL);
    if (!IsFullTargetPath(path)) {
        m_Problems.Add(Res1(IDS_X_ENTRY_REFUSED, path));
        return FALSE;
    }
    CShellLinkInfo info;
    info.m_strTarget = Expand(link.m_csTarget);
    // The arguments of an Internet shortcut are kept as stored; those of a normal link may hold
    // path macros.
    info.m_strArguments = link.m_bURL ? link.m_csArguments : Expand(link.m_csArguments);
    info.m_strDescription = link.m_csComment;
    info.m_strIconLocation = Expand(link.m_csIconLocation);
    info.m_nIconIndex = link.m_nIconIndex;
    info.m_nShowCmd = link.m_nShowCmd;
    info.m_strWorkingDirectory = Expand(link.m_csWorkingDir);
    const CString folder = FolderPart(path);
    // The folder has to exist before Save can write the shortcut into it.
    if (!folder.IsEmpty() && !IsDirectory(folder))
        CreateFolder(folder);
    CUrlShellLink urlLink;
    CShellLink shellLink;
    CShellLink& shortcut = link.m_bURL ? static_cast<CShellLink&>(urlLink) : shellLink;
    if (shortcut.Create(info) && shortcut.Save(path))
        return TRUE;
    // Without the system's Internet shortcut object the file is written as
    // the ini text it is.
    if (link.m_bURL) {
        CIniLineFile url(path);
        BOOL written = url.SetValue("InternetShortcut", "URL", info.m_strTarget);
        if (written && !info.m_strIconLocation.IsEmpty()) {
            CString index;
            index.Format("%d", info.m_nIconIndex);
            // The index is written only after the icon file, and one failed step makes the whole
            // fallback count as failed.
            written = url.SetValue("InternetShortcut", "IconFile", info.m_strIconLocation) &&
                      url.SetValue("InternetShortcut", "IconIndex", index);
        }
        if (written)
            return TRUE;
    }
    m_Problems.Add(Res1(IDS_X_SHORTCUT_FAILED, path));
    return FALSE;
}

int CDataApplicationObject::R_CreateLinks()
{
    CWaitCursor wait;
    for (INT_PTR i = 0; i < m_arrLinks.GetSize(); ++i) {
        const CDataApp_Links& link = *static_cast<const CDataApp_Links*>(m_arrLinks.GetAt(i));
        // Windows 9x keeps a second copy in the user's own menu.
        const BOOL common = theGlobals.m_bWin9x && (link.m_csSavePath.Find(kCommonPrograms) >= 0 ||
                                                    link.m_csSavePath.Find(kCommonStartMenu) >= 0);
        // The result can be ignored: SaveLink has already noted a failure in m_Problems, and the
        // next link is still tried.
        SaveLink(link.m_csSavePath, link);
        if (common) {
            // Works on a copy, leaving the record unchanged: "$$P_COMMON_PROGRAMS$$\Foo.lnk" is
            // saved again as "$$P_PROGRAMS$$\Foo.lnk".
            CString user = link.m_csSavePath;
            user.Replace(kCommonPrograms, "$$P_PROGRAMS$$");
            user.Replace(kCommonStartMenu, "$$P_STARTMENU$$");
            SaveLink(user, link);
        }
    }
    return 1;
}

int CDataApplicationObject::R_WriteIniValues()
{
    CWaitCursor wait;
    for (INT_PTR i = 0; i < m_arrIniFiles.GetSize(); ++i) {
        const CDataApp_IniFiles& ini = *static_cast<const CDataApp_IniFiles*>(m_arrIniFiles.GetAt(i));
        // Macros are expanded in the file's path only; section, name and value are written as
        // stored.
        const CString path = Expand(ini.m_csIniFile);
        if (!IsFullTargetPath(path)) {
            m_Problems.Add(Res1(IDS_X_ENTRY_REFUSED, path));
            continue;
        }
        // Only the value's line changes, through a file beside it: an ini
        // file that cannot be read whole stays as it was.
        CIniLineFile file(path);
        if (!file.SetValue(ini.m_csSection, ini.m_csValueName, ini.m_csValue))
            m_Problems.Add(Res1(IDS_X_INI_FAILED, path));
    }
    return 1;
}

int CDataApplicationObject::R_RegisterFiles()
{
    CWaitCursor wait;
    char system[MAX_PATH] = {};
    ::GetSystemDirectoryA(system, MAX_PATH);
    // The full path makes sure the system folder's regsvr32 is started, not one found through a
    // search path.
    const CString regsvr = CString(system) + "\\regsvr32.exe";
    for (INT_PTR i = 0; i < m_arrFiles.GetSize(); ++i) {
        const CDataApp_Files& entry = *static_cast<const CDataApp_Files*>(m_arrFiles.GetAt(i));
        if (!entry.m_bRegServer)
            continue;
        // Rebuilds the place where R_StartRestore puts a files entry: the expanded destination
        // plus the bare file name. An entry whose file is not there is passed over without a line
        // in m_Problems.
        const CString path = Below(Expand(entry.m_csDestination), FileNamePart(entry.m_csSource));
        if (path.IsEmpty() || !IsFile(path))
            continue;
        // The -s switch suppresses regsvr32's message boxes, and the quotation marks keep a path
        // with spaces as one argument. The result is not looked at, so a failed registration does
        // not show in the return value.
        GetOutsideActions().Execute(NULL, "open", regsvr, "-s \"" + path + "\"", SW_SHOWNORMAL);
    }
    return 1;
}

}  // namespace extractor
