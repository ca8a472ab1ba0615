// File, folder, size and name operations of the globals object.
#include "CGlobals.h"

#include <objbase.h>
#include <shlwapi.h>
#include <stdlib.h>
#include <vector>
#include "FileFunctions.h"
#include "ScopedHandle.h"

namespace {

// One hook for the whole process; while it is NULL, the attributes count as the system reports
// them.
PFNFOLDERENTRYHOOK g_pfnFolderEntry = NULL;

const unsigned __int64 kKiB = 1024;
const unsigned __int64 kMiB = 1048576;
const unsigned __int64 kGiB = 1073741824;

// 1, then the largest prime not above 2^k for k = 1 to 31.
const int kHashTableSizes[] = {
    1, 2, 3, 7, 13, 31, 61, 127, 251, 509, 1021, 2039, 4093, 8191, 16381, 32749, 65521, 131071, 262139, 524287,
    1048573, 2097143, 4194301, 8388593, 16777213, 33554393, 67108859, 134217689, 268435399, 536870909,
    1073741789, 2147483647,
};

// Files and folders both count. Any failure to read the attributes, not just a missing path, gives
// false.
bool Exists(LPCSTR path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsDots(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// Where the file part's extension starts (its dot), or -1.
int ExtensionStart(const CString& path)
{
    int dot = path.ReverseFind('.');
    int slash = path.ReverseFind('\\');
    int fwd = path.ReverseFind('/');
    if (fwd > slash)
        slash = fwd;
    // A dot in a folder name does not count: in "C:\a.b\file" the dot is at 4 and the last
    // separator at 6, so the result is -1. A name such as ".profile" gives 0, which leaves an
    // empty stem.
    return dot > slash ? dot : -1;
}

CString WithBackslash(CString folder)
{
    if (folder.IsEmpty() || folder.Right(1) != "\\")
        folder += '\\';
    return folder;
}

// A bare file name has no parent and gives the empty text, which ReplaceFile turns into the
// current folder.
CString ParentFolder(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash > 0 ? path.Left(slash) : CString();
}

__int64 FileTimeToTimeT(const FILETIME& ft)
{
    const __int64 kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns
    __int64 t = MakeInt64(ft.dwHighDateTime, ft.dwLowDateTime);
    // FILETIME counts 100 ns steps, 10000000 to the second: 116444736010000000 is one second after
    // the start of 1970 and gives 1.
    return (t - kEpochDifference) / 10000000;
}

// Writes the bytes to a fresh file in the target's folder and moves it over
// the target. *pWriteError (the system's error code) tells a failed write from
// a file that could not be made or moved.
BOOL ReplaceFile(const CString& path, const void* data, size_t size, DWORD* pWriteError)
{
    *pWriteError = 0;
    // A read-only file is not ours to replace (the move would do it anyway).
    DWORD attr = ::GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out first; otherwise a target
    // that does not exist yet would look read-only and never be created.
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return FALSE;
    CString folder = ParentFolder(path);
    char temp[MAX_PATH];
    // The temporary file sits beside the target so that the move stays on one volume; MoveFileEx
    // without MOVEFILE_COPY_ALLOWED fails across volumes. Because of the 0 the system creates the
    // file to reserve its name, which is why CREATE_ALWAYS reopens it and the failure paths delete
    // it.
    if (!::GetTempFileNameA(folder.IsEmpty() ? "." : folder.GetString(), "qxw", 0, temp))
        return FALSE;
    {
        // The file is opened without sharing, and the inner block exists to close it: the move
        // below would fail while this handle is open.
        CScopedFile file(::CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL));
        if (!file.IsValid()) {
            ::DeleteFileA(temp);
            return FALSE;
        }
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            // WriteFile takes a 32-bit count while size may be 64 bits wide, so the data goes out
            // in pieces of at most 268435456 bytes.
            DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
            DWORD written = 0;
            // A short write counts as a failure even if the call succeeds. ERROR_WRITE_FAULT
            // stands in when the system has no code, so that *pWriteError is not left at 0, which
            // would let the move go ahead with a partial file.
            if (!::WriteFile(file.Get(), p, chunk, &written, NULL) || written != chunk) {
                *pWriteError = ::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT;
                break;
            }
            p += chunk;
            size -= chunk;
        }
        // The data must reach the disk before the file takes the target's name, so that the old
        // content is not given up for data still in the cache.
        if (!*pWriteError && !::FlushFileBuffers(file.Get()))
            *pWriteError = ::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT;
    }
    // Up to this move the target is untouched. If only the move fails, *pWriteError stays 0, and
    // that is how WriteTextFile knows not to report a write error.
    if (*pWriteError || !::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileA(temp);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// The limits belong to the smaller unit: 1024 gives "1024 Bytes", 1536 gives "1.50 KB" and 1048576
// gives "1024.00 KB".
CString CGlobals::FormatSize(__int64 bytes)
{
    CString text;
    if (bytes > static_cast<__int64>(kGiB) || bytes > 0xFFFFFFFFLL)
        text.Format("%.2f GB", static_cast<double>(bytes) / kGiB);
    else if (bytes > static_cast<__int64>(kMiB))
        text.Format("%.2f MB", static_cast<double>(bytes) / kMiB);
    else if (bytes <= static_cast<__int64>(kKiB))
        text.Format("%d Bytes", static_cast<int>(bytes));
    else
        text.Format("%.2f KB", static_cast<double>(bytes) / kKiB);
    return text;
}

unsigned __int64 CGlobals::ParseSize(CString text)
{
    // A trailing blank would otherwise become the last blank found below and leave the unit empty.
    text.Trim();
    // Digits and dots are taken, the number ends at the first dot: 1.5 is 1.
    unsigned __int64 number = static_cast<unsigned __int64>(_atoi64(text.SpanIncluding("1234567890.")));
    if (number == 0)
        return 0;
    // The unit is what follows the last blank: "10 MB" gives 10 * 1048576 = 10485760. Without a
    // blank the whole text is taken as the unit, so "10MB" matches nothing and gives 0, as does a
    // number with no unit.
    int blank = text.ReverseFind(' ');
    CString unit = blank < 0 ? text : text.Mid(blank + 1);
    if (unit.CompareNoCase("GB") == 0 || unit.CompareNoCase("gigabyte") == 0)
        return number * kGiB;
    if (unit.CompareNoCase("MB") == 0 || unit.CompareNoCase("megabyte") == 0)
        return number * kMiB;
    if (unit.CompareNoCase("KB") == 0 || unit.CompareNoCase("kilobyte") == 0)
        return number * kKiB;
    if (unit.CompareNoCase("bytes") == 0 || unit.CompareNoCase("byte") == 0)
        return number;
    return 0;
}

int CGlobals::GetHashTableSize(int count, BYTE extraPercent)
{
    // The sum is done in 64 bits because count plus up to 255 percent can exceed an int.
    long long target = count;
    if (extraPercent > 0)
        target += static_cast<long long>(count) * extraPercent / 100;
    for (int size : kHashTableSizes) {
        // The size must be above the target, not equal to it: count 100 with 20 percent extra
        // makes 120 and gives 127, while a target of 127 gives 251.
        if (size > target)
            return size;
    }
    return 2147483647;
}

BOOL CGlobals::IsValidFileName(CString name)
{
    return name.FindOneOf("\\/:*?<>|") < 0;
}

// Puts a counter before the extension until the name is free: a taken "C:\a\report.txt" becomes
// "C:\a\report(1).txt", then "(2)" and so on. The name is looked up, not reserved; no file is made
// here.
CString CGlobals::GetUniqueFileName(CString path)
{
    if (!Exists(path))
        return path;
    int dot = ExtensionStart(path);
    CString stem = dot < 0 ? path : path.Left(dot);
    CString ext = dot < 0 ? CString() : path.Mid(dot);
    CString candidate;
    for (int n = 1;; ++n) {
        candidate.Format("%s(%d)", stem.GetString(), n);
        candidate += ext;
        if (!Exists(candidate))
            return candidate;
    }
}

// Names that differ only in case count as the same, as FindInArray compares them: with "Job" and
// "job(1)" in use, "JOB" becomes "JOB(2)".
CString CGlobals::GetUniqueName(CString name, const CStringArray& used)
{
    int index = 0;
    if (!FindInArray(used, name, &index))
        return name;
    CString candidate;
    for (int n = 1;; ++n) {
        candidate.Format("%s(%d)", name.GetString(), n);
        if (!FindInArray(used, candidate, &index))
            return candidate;
    }
}

// Gives the first match, ignoring case. When nothing matches, *pIndex is left as it was.
BOOL CGlobals::FindInArray(const CStringArray& array, CString text, int* pIndex)
{
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        if (array[i].CompareNoCase(text) == 0) {
            if (pIndex)
                *pIndex = static_cast<int>(i);
            return TRUE;
        }
    }
    return FALSE;
}

CString CGlobals::CreateGuidString(BOOL bBare)
{
    GUID guid;
    if (FAILED(::CoCreateGuid(&guid)))
        return CString();
    // The text form takes 38 characters and a terminator, so 64 is ample.
    WCHAR wide[64];
    ::StringFromGUID2(guid, wide, 64);
    CString text(wide);
    // Without braces and hyphens, 32 hexadecimal digits remain.
    if (bBare) {
        text.Remove('{');
        text.Remove('}');
        text.Remove('-');
    }
    return text;
}

CString CGlobals::CreateTempFolder(CString parent)
{
    CString base;
    if (parent.IsEmpty()) {
        char temp[MAX_PATH];
        if (!::GetTempPathA(MAX_PATH, temp))
            return CString();
        base = temp;
    } else {
        base = parent;
    }
    base = WithBackslash(base);
    // The folder must be one this call made: another process may have made
    // one of the same name from a number it was given a moment ago. The file
    // of a taken name is kept until the end, so the next number differs.
    const int kTries = 100;
    CStringArray held;
    CString made;
    for (int i = 0; i < kTries && made.IsEmpty(); ++i) {
        char file[MAX_PATH];
        // With 0 as the number the system creates an empty file to claim the name, and the
        // folder's name is then derived from it: "KBP1A2B.tmp" leads to "KBP1A2BTemp".
        if (!::GetTempFileNameA(base, "KBP", 0, file))
            break;
        held.Add(file);
        CString name = ::PathFindFileNameA(file);
        int dot = name.ReverseFind('.');
        if (dot >= 0)
            name = name.Left(dot);
        const CString folder = base + name + "Temp";
        // CreateDirectory is test and creation in one step: it fails on an existing folder, so
        // success proves that this call made it. Only a taken name is worth another try; with any
        // other error the next number would not help.
        if (::CreateDirectoryA(folder, NULL))
            made = folder;
        else if (::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    // Every way out of the loop comes through here, so the claimed files are deleted whether or
    // not a folder was made.
    for (INT_PTR i = 0; i < held.GetSize(); ++i)
        ::DeleteFileA(held[i]);
    // Still empty when no folder could be made.
    return made;
}

CString CGlobals::GetTempFilePath(CString name, CString ext)
{
    char temp[MAX_PATH];
    if (!::GetTempPathA(MAX_PATH, temp))
        return CString();
    CString folder = WithBackslash(temp);
    // A given name is simply joined to the temp folder, and ext is ignored; only an empty name
    // asks the system for a fresh one.
    if (!name.IsEmpty())
        return folder + name;
    char file[MAX_PATH];
    // The system creates the file to find a free name. It is deleted again just below, so the
    // caller gets a path and not a file.
    if (!::GetTempFileNameA(folder, "QXR", 0, file))
        return CString();
    ::DeleteFileA(file);
    CString path = file;
    if (!ext.IsEmpty()) {
        int dot = ExtensionStart(path);
        if (dot >= 0)
            path = path.Left(dot);
        // The extension may come with or without its dot: "txt" and ".txt" both turn "QXR1A2B.tmp"
        // into "QXR1A2B.txt".
        if (ext[0] != '.')
            path += '.';
        path += ext;
    }
    return path;
}

BOOL CGlobals::ListFolder(CStringArray& out, CString folder, CString mask, BOOL bFiles)
{
    WIN32_FIND_DATAA fd;
    // The mask applies to files only; folders are listed with "*.*" whatever the caller passed.
    CScopedFind find(::FindFirstFileA(folder + "\\" + (bFiles ? mask : CString("*.*")), &fd));
    if (!find.IsValid())
        return FALSE;
    // Cleared only once the search has found something, so on FALSE the caller's list is
    // unchanged.
    out.RemoveAll();
    do {
        bool isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (bFiles) {
            if (!isFolder && !(fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
                out.Add(fd.cFileName);
        } else if (isFolder && !IsDots(fd.cFileName)) {
            // Hidden and system folders are listed, while the file branch leaves such files out.
            out.Add(fd.cFileName);
        }
    } while (::FindNextFileA(find.Get(), &fd));
    return TRUE;
}

// Appends to out and pFound without clearing them, unlike ListFolder, so several calls can gather
// into one list. The two stay in step by index only if they start with equal lengths. TRUE means
// that something matched the mask, even if every match was then skipped.
BOOL CGlobals::FindFiles(CString folder, CStringArray& out, CString mask, BOOL bFullPath,
                         std::vector<WIN32_FIND_DATAA>* pFound)
{
    WIN32_FIND_DATAA fd;
    CScopedFind find(::FindFirstFileA(folder + "\\" + mask, &fd));
    if (!find.IsValid())
        return FALSE;
    do {
        // In a do-while loop, continue goes on to the condition, so the next entry is still
        // fetched.
        if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
            continue;
        out.Add(bFullPath ? folder + "\\" + fd.cFileName : CString(fd.cFileName));
        if (pFound != NULL)
            pFound->push_back(fd);
    } while (::FindNextFileA(find.Get(), &fd));
    return TRUE;
}

// The list is complete before the first deletion, so the folder does not change while it is being
// searched. Subfolders and hidden or system files stay, because FindFiles skips them, and a file
// that cannot be deleted is passed over.
void CGlobals::DeleteFolderFiles(CString folder)
{
    CStringArray files;
    FindFiles(folder, files, "*.*", TRUE);
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        ::DeleteFileA(files[i]);
}

// The previous hook is returned so that a caller can put it back; NULL switches the hook off.
PFNFOLDERENTRYHOOK SetFolderEntryHook(PFNFOLDERENTRYHOOK pfn)
{
    PFNFOLDERENTRYHOOK previous = g_pfnFolderEntry;
    g_pfnFolderEntry = pfn;
    return previous;
}

// Empties the folder but leaves the folder itself; for subfolders, the calling level removes them
// after the recursion. TRUE means that the folder could be listed, not that everything in it was
// deleted.
BOOL CGlobals::DeleteFolderContents(const CString& folder, BOOL bForce, BOOL bRecurse)
{
    // A junction or linked folder given as the top is refused: emptying it
    // would empty what it points at.
    DWORD top = ::GetFileAttributesA(folder);
    // The hook's answer replaces the real attributes, here and for each entry below, so it decides
    // what is treated as a folder or a link. It is not asked about a top folder that cannot be
    // read.
    if (top != INVALID_FILE_ATTRIBUTES && g_pfnFolderEntry)
        top = g_pfnFolderEntry(folder, top);
    if (top == INVALID_FILE_ATTRIBUTES || (top & FILE_ATTRIBUTE_REPARSE_POINT))
        return FALSE;
    WIN32_FIND_DATAA fd;
    CScopedFind find(::FindFirstFileA(folder + "\\*.*", &fd));
    if (!find.IsValid())
        return FALSE;
    do {
        // Following ".." would take the deletion up into the parent folder.
        if (IsDots(fd.cFileName))
            continue;
        CString path = folder + "\\" + fd.cFileName;
        DWORD attr = g_pfnFolderEntry ? g_pfnFolderEntry(path, fd.dwFileAttributes) : fd.dwFileAttributes;
        // Without bRecurse, subfolders and links to folders are left alone. RemoveDirectory takes
        // only an empty folder, so a subfolder in which a file survived stays as well.
        if (attr & FILE_ATTRIBUTE_DIRECTORY) {
            if (!bRecurse)
                continue;
            // A junction or linked folder is removed as a link: what it points
            // at belongs to somebody else.
            if (!(attr & FILE_ATTRIBUTE_REPARSE_POINT))
                DeleteFolderContents(path, bForce, bRecurse);
            ::RemoveDirectoryA(path);
        } else {
            DeleteFileForce(path, bForce);
        }
    } while (::FindNextFileA(find.Get(), &fd));
    return TRUE;
}

__int64 CGlobals::GetFolderSize(const CString& folder, int* pCount)
{
    // Set before the search so that a folder that cannot be listed reports 0 files.
    if (pCount)
        *pCount = 0;
    __int64 total = 0;
    WIN32_FIND_DATAA fd;
    CScopedFind find(::FindFirstFileA(folder + "\\*.*", &fd));
    if (!find.IsValid())
        return 0;
    do {
        if (IsDots(fd.cFileName))
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The size includes all levels, but NULL keeps nested files out of the count: two
            // files beside a subfolder holding three give the size of five and a count of 2.
            total += GetFolderSize(folder + "\\" + fd.cFileName, NULL);
        } else {
            // The size comes in two 32-bit halves; the low one alone would be wrong from 4 GB up.
            total += MakeInt64(fd.nFileSizeHigh, fd.nFileSizeLow);
            if (pCount)
                ++*pCount;
        }
    } while (::FindNextFileA(find.Get(), &fd));
    return total;
}

// A missing file, a folder and an empty file all give 0, so the result cannot tell them apart.
__int64 CGlobals::GetFileSize(const CString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    return MakeInt64(data.nFileSizeHigh, data.nFileSizeLow);
}

__int64 CGlobals::GetFileSizeAndTime(const CString& path, time_t* pModified)
{
    WIN32_FIND_DATAA fd;
    // On failure *pModified is not written, so the caller should set it beforehand.
    if (!GetFindData(path, &fd))
        return 0;
    if (pModified)
        *pModified = static_cast<time_t>(FileTimeToTimeT(fd.ftLastWriteTime));
    return MakeInt64(fd.nFileSizeHigh, fd.nFileSizeLow);
}

BOOL CGlobals::GetFindData(const CString& path, WIN32_FIND_DATAA* pData)
{
    // The path goes to a search, so wildcards in it would give the first match, and a trailing
    // backslash makes it fail.
    CScopedFind find(::FindFirstFileA(path, pData));
    return find.IsValid();
}

BOOL CGlobals::WriteFileData(const CString& path, const void* data, UINT size)
{
    DWORD writeError = 0;
    // The error code is dropped here: the caller learns only that the file was not replaced, and
    // no message appears.
    return ReplaceFile(path, data, size, &writeError);
}

BOOL CGlobals::WriteTextFile(const CString& path, const CString& text)
{
    CString parent = ParentFolder(path);
    if (!parent.IsEmpty() && !Exists(parent))
        CreateFolder(parent);
    // UTF-16 with its byte-order mark; line ends stay as the text has them.
    int chars = ::MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), NULL, 0);
    // One element more than the text needs, for the byte-order mark and not for a terminator:
    // "abc" becomes 4 elements, 8 bytes in the file.
    std::vector<WCHAR> data(static_cast<size_t>(chars) + 1);
    data[0] = 0xFEFF;
    // An empty text skips the conversion, and the file then holds just the two bytes of the mark.
    if (chars > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), &data[1], chars);
    DWORD writeError = 0;
    if (ReplaceFile(path, data.data(), data.size() * sizeof(WCHAR), &writeError))
        return TRUE;
    // Only a failed write is shown to the user. A target that is read-only, or a file that could
    // not be made or moved, gives a silent FALSE.
    if (writeError) {
        CFileException error(CFileException::OsErrorToException(static_cast<LONG>(writeError)),
                             static_cast<LONG>(writeError), path);
        error.ReportError();
    }
    return FALSE;
}

CString CGlobals::LoadResourceText(CString module, CString name, CString type)
{
    // Loaded as data, the module runs none of its code; only its resources can be read.
    CScopedModule hModule(::LoadLibraryExA(module, NULL, LOAD_LIBRARY_AS_DATAFILE));
    if (!hModule.IsValid())
        return CString();
    // The HTML type is a number in the resource table and not a name, so the text "RT_HTML" has to
    // be translated.
    LPCSTR resType = type == "RT_HTML" ? MAKEINTRESOURCEA(23) : type.GetString();
    HRSRC hRes = ::FindResourceA(hModule.Get(), name, resType);
    if (!hRes)
        return CString();
    HGLOBAL hData = ::LoadResource(hModule.Get(), hRes);
    const char* bytes = hData ? static_cast<const char*>(::LockResource(hData)) : NULL;
    if (!bytes)
        return CString();
    // A resource carries no terminator, so the length comes from its size. The text is copied here
    // because the bytes belong to the module and are gone once it is unloaded.
    return CString(bytes, static_cast<int>(::SizeofResource(hModule.Get(), hRes)));
}

__int64 CGlobals::GetDiskFreeSpace(CString path, BOOL bTotal)
{
    char root[MAX_PATH];
    // PathStripToRoot edits its buffer in place, so it gets a copy.
    lstrcpynA(root, path, MAX_PATH);
    ::PathStripToRootA(root);
    typedef BOOL(WINAPI * ExFn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    // Looked up at run time so that the program still starts on a Windows without this function;
    // the cluster count below is the fallback.
    ExFn fn = reinterpret_cast<ExFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA")));
    if (fn) {
        ULARGE_INTEGER avail, total, free;
        if (!fn(root, &avail, &total, &free))
            return 0;
        // The free figure is what the calling user may still use, which under a quota can be less
        // than the volume has free.
        return static_cast<__int64>(bTotal ? total.QuadPart : avail.QuadPart);
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!::GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return 0;
    // The cast comes first so that the whole product is 64 bits: 8 * 512 * 2000000 is 8192000000,
    // more than a DWORD holds.
    return static_cast<__int64>(sectorsPerCluster) * bytesPerSector * (bTotal ? totalClusters : freeClusters);
}

BOOL CGlobals::SupportsNamedStreams(const CString& path)
{
    char root[MAX_PATH];
    lstrcpynA(root, path, MAX_PATH);
    ::PathStripToRootA(root);
    DWORD flags = 0;
    // GetVolumeInformation wants the root with its trailing backslash, which a share's root lacks
    // after PathStripToRoot.
    if (!::GetVolumeInformationA(WithBackslash(root), NULL, 0, NULL, NULL, &flags, NULL, 0))
        return FALSE;
    return (flags & FILE_NAMED_STREAMS) != 0;
}
