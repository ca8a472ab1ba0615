/*
 * Fills the stub's settings record and manages its temporary folders from creation to removal at
 * exit. CreateStubTempFolder records the extraction root and the work folder, and
 * DeleteStubTempFolder later removes a folder only after checking its path against a root. Those
 * checks split paths into components and compare them whole, so a similar prefix is not enough.
 * File-level variables carry the root, the handed-over folder and the keep flag from start-up to
 * exit.
 */
#include "StubFolders.h"

#include <shlwapi.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "FileFunctions.h"

namespace {

const char kRootName[] = "QXRHTempDir";

// Stays empty until CreateStubTempFolder has run; DeleteStubTempFolder then leaves the work folder
// alone.
CString g_strExtractionRoot;
CString g_strHandedWorkFolder;
BOOL g_bKeepWorkFolder = FALSE;

CString WithoutTrailingBackslash(CString path)
{
    // Stopping at three characters keeps the backslash of a drive root such as "C:\".
    while (path.GetLength() > 3 && path[path.GetLength() - 1] == '\\')
        path.Delete(path.GetLength() - 1);
    return path;
}

// The path's components; FALSE when one is empty, "." or "..".
BOOL SplitComponents(const CString& path, CStringArray& parts)
{
    parts.RemoveAll();
    CString rest = WithoutTrailingBackslash(path);
    int start = 0;
    // "C:\a\b" gives "C:", "a" and "b". The loop also runs once for an empty path, whose single
    // empty part is refused. A share path fails on its leading backslashes, and "C:\" on the empty
    // part behind its backslash.
    while (start <= rest.GetLength()) {
        int end = rest.Find('\\', start);
        if (end < 0)
            end = rest.GetLength();
        CString part = rest.Mid(start, end - start);
        if (part.IsEmpty() || part == "." || part == "..")
            return FALSE;
        parts.Add(part);
        start = end + 1;
    }
    return parts.GetSize() > 0;
}

void RemoveWorkFolder(const CString& folder)
{
    const DWORD attr = ::GetFileAttributesA(folder);
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY))
        return;
    // A link in the work folder's place is removed as a link, never emptied.
    if (!(attr & FILE_ATTRIBUTE_REPARSE_POINT))
        theGlobals.DeleteFolderContents(folder, TRUE, TRUE);
    // A folder that is the current directory cannot be removed; the data
    // folder may be the work folder itself (a copy given the archive in it).
    CString current = theGlobals.m_Registry.m_strProgramFolder;
    // The program folder is no use as the new current directory if it is unset, is the doomed
    // folder or lies inside it; the folder of the running module is taken instead.
    if (current.IsEmpty() || current.CompareNoCase(folder) == 0 || IsStrictlyBelow(current, folder)) {
        char own[MAX_PATH] = "";
        ::GetModuleFileNameA(NULL, own, MAX_PATH);
        ::PathRemoveFileSpecA(own);
        current = own;
    }
    ::SetCurrentDirectoryA(current);
    ::SetFileAttributesA(folder, FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryA(folder);
}

}  // namespace

void InitStubSettings()
{
    CMRegistryData& settings = theGlobals.m_Registry;
    // The assignments come after this call so that they have the last word.
    settings.RegistryWriteFromZero();
    settings.R_Attrib = 1;
    settings.Priority = THREAD_PRIORITY_BELOW_NORMAL;
    settings.RestoreFileType = 1;
    settings.RestoreType = 0;
    settings.RestoreLocation.Empty();
    settings.OLSaveSettings = 0;
    settings.OLRestoreType = 0;
    settings.OLRestoreLocation.Empty();
    settings.WabSaveBackup = 1;
    settings.RenameOutlookExpress = 1;
    settings.ShowHiddenFolders = 1;
    // No sounds, no log window, no file association in the stub.
    settings.EnableSound = 0;
    settings.RestoreShowLog = 0;
    settings.RegExtension = 0;
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    // The full path is stored before PathRemoveFileSpecA cuts the file name off in the same
    // buffer.
    settings.m_strProgramFile = path;
    ::PathRemoveFileSpecA(path);
    settings.m_strProgramFolder = WithoutTrailingBackslash(path);
}

CString StubExtractionRoot()
{
    char temp[MAX_PATH + 1] = "";
    // An empty root matches no folder, because SplitComponents refuses it and the checks built on
    // it then fail.
    if (!::GetTempPathA(MAX_PATH + 1, temp))
        return CString();
    CString root = temp;
    if (root.IsEmpty() || root[root.GetLength() - 1] != '\\')
        root += '\\';
    return root + kRootName;
}

BOOL CreateStubTempFolder()
{
    const CString root = StubExtractionRoot();
    CreateFolder(root);
    g_strExtractionRoot = root;
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.m_csWorkFolder = theGlobals.CreateTempFolder(root);
    job.m_csTempRoot = root;
    if (!job.m_csWorkFolder.IsEmpty())
        ::CreateDirectoryA(job.m_csWorkFolder, NULL);
    return TRUE;
}

BOOL IsStrictlyBelow(const CString& folder, const CString& root)
{
    CStringArray inner, outer;
    if (!SplitComponents(folder, inner) || !SplitComponents(root, outer))
        return FALSE;
    // Never the root itself, and never a root that is only a drive.
    if (outer.GetSize() < 2 || inner.GetSize() <= outer.GetSize())
        return FALSE;
    // "C:\Temp2\x" is not below "C:\Temp": the second components differ, although the text begins
    // alike.
    for (INT_PTR i = 0; i < outer.GetSize(); ++i) {
        if (inner[i].CompareNoCase(outer[i]) != 0)
            return FALSE;
    }
    return TRUE;
}

BOOL IsHandedWorkFolder(const CString& folder, const CString& root)
{
    CStringArray inner, outer;
    if (!IsStrictlyBelow(folder, root) || !SplitComponents(folder, inner) || !SplitComponents(root, outer) ||
        inner.GetSize() != outer.GetSize() + 1)
        return FALSE;
    const CString name = inner[inner.GetSize() - 1];
    // GetTempFileName's number: up to four hex digits (Wine writes no
    // leading zeros).
    const int digits = name.GetLength() - 7;
    // Seven characters are fixed, so "KBP1A2BTemp" leaves four digits and "KBPTemp" none. Testing
    // the count first also keeps the prefix and the suffix from overlapping in a short name.
    if (digits < 1 || digits > 4 || name.Left(3).CompareNoCase("KBP") != 0 || name.Right(4).CompareNoCase("Temp") != 0)
        return FALSE;
    for (int i = 3; i < 3 + digits; ++i) {
        if (!isxdigit(static_cast<unsigned char>(name[i])))
            return FALSE;
    }
    return TRUE;
}

void SetHandedWorkFolder(const CString& folder)
{
    // A folder that fails the check clears whatever was remembered before.
    g_strHandedWorkFolder = IsHandedWorkFolder(folder, StubExtractionRoot()) ? folder : CString();
}

void KeepStubWorkFolder()
{
    // Covers this run's own work folder; a handed-over one is still removed.
    g_bKeepWorkFolder = TRUE;
}

void DeleteStubTempFolder()
{
    const CString work = theBackupManager.m_ProjectDataManager.m_csWorkFolder;
    if (!g_bKeepWorkFolder && !work.IsEmpty() && !g_strExtractionRoot.IsEmpty() && IsStrictlyBelow(work, g_strExtractionRoot))
        RemoveWorkFolder(work);
    // The path is checked again just before removal, against a freshly computed root.
    if (!g_strHandedWorkFolder.IsEmpty() && IsHandedWorkFolder(g_strHandedWorkFolder, StubExtractionRoot()))
        RemoveWorkFolder(g_strHandedWorkFolder);
}

UINT GetDriveTypeOfPath(CString path)
{
    char root[MAX_PATH + 1] = "";
    if (path.IsEmpty() || path.GetLength() > MAX_PATH)
        return DRIVE_UNKNOWN;
    // The length test above guarantees that the path and its terminator fit.
    lstrcpynA(root, path, sizeof(root));
    if (!::PathStripToRootA(root) || root[0] == '\0')
        return DRIVE_UNKNOWN;
    // GetDriveTypeA wants a trailing backslash, which a share root such as "\\server\share" lacks
    // after stripping.
    if (root[lstrlenA(root) - 1] != '\\')
        lstrcatA(root, "\\");
    return ::GetDriveTypeA(root);
}

CString StripQuotes(CString text)
{
    // Blanks outside the quotes go first so that the quotes are at the ends; blanks inside them
    // stay.
    text.Trim();
    text.Trim('"');
    return text;
}

void NameStubJobAfterArchive()
{
    CString name = theBackupManager.m_ArchiveState.m_csJobName;
    if (!CProjectDataManager::IsJobFolderName(name)) {
        name = ::PathFindFileNameA(theBackupManager.m_ArchiveState.m_csArchivePath);
        // The last dot counts, so "photos.v2.exe" becomes "photos.v2"; a name whose only dot comes
        // first is kept whole.
        const int dot = name.ReverseFind('.');
        if (dot > 0)
            name = name.Left(dot);
    }
    // A name that could leave the jobs folder names nothing: the log then
    // stays in the jobs folder itself.
    if (!CProjectDataManager::IsJobFolderName(name))
        name.Empty();
    theBackupManager.m_ProjectDataManager.m_csJobName = name;
}
