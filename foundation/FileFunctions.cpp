/*
 * Helpers for formatting numbers, working with paths and files, and waiting while messages are
 * handled; they keep no state between calls. FolderPart and FileNamePart split at the last
 * backslash only, so a file in a drive's root has the folder "C:", and StoreFileReplacing puts the
 * backslash back before using it. MFC exceptions raised while renaming or storing are caught here
 * and come back as FALSE, whereas DeleteFileForce reports nothing.
 */
#include "FileFunctions.h"

#include <stdlib.h>
#include <vector>
#include <afxthread.h>
#include "ScopedHandle.h"

CString FormatNumberLocale(CString number, int digits)
{
    char decimal[8] = "", thousand[8] = "", leadingZero[8] = "", grouping[16] = "", negative[8] = "";
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof(decimal));
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousand, sizeof(thousand));
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILZERO, leadingZero, sizeof(leadingZero));
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, grouping, sizeof(grouping));
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_INEGNUMBER, negative, sizeof(negative));

    // -1 keeps as many decimals as the text has. With "." as separator, "1234.50" has its dot at 4
    // and length 7, so 7 - 4 - 1 = 2 digits.
    if (digits == -1) {
        int dot = number.Find(decimal[0] ? decimal : ".");
        digits = dot < 0 ? 0 : number.GetLength() - dot - static_cast<int>(strlen(decimal[0] ? decimal : "."));
    }
    NUMBERFMTA fmt = {};
    fmt.NumDigits = static_cast<UINT>(digits < 0 ? 0 : digits);
    fmt.LeadingZero = static_cast<UINT>(atoi(leadingZero));
    fmt.Grouping = static_cast<UINT>(atoi(grouping));  // "3;0" reads as 3
    fmt.lpDecimalSep = decimal;
    fmt.lpThousandSep = thousand;
    fmt.NegativeOrder = static_cast<UINT>(atoi(negative));

    // Leaves room for grouping separators and padding. If the call fails all the same, the number
    // comes back unformatted.
    std::vector<char> out(static_cast<size_t>(number.GetLength()) * 3 + 100);
    if (::GetNumberFormatA(LOCALE_USER_DEFAULT, 0, number, &fmt, out.data(), static_cast<int>(out.size())) == 0)
        return number;
    return CString(out.data());
}

void SecondsToHMS(double seconds, int* h, int* m, int* s)
{
    // The fraction is cut off, not rounded: 3725.9 becomes 3725, giving 1 hour, 2 minutes and 5
    // seconds.
    long long whole = static_cast<long long>(seconds);
    *h = static_cast<int>(whole / 3600);
    *m = static_cast<int>((whole / 60) % 60);
    *s = static_cast<int>(whole % 60);
}

__int64 MakeInt64(DWORD high, DWORD low)
{
    // The high part is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 4,294,967,298.
    return static_cast<__int64>((static_cast<unsigned __int64>(high) << 32) | low);
}

void SplitInt64(const __int64* value, DWORD* high, DWORD* low)
{
    // Unsigned, so the shift brings in zeros. The value -1 splits into 0xFFFFFFFF twice, and
    // MakeInt64 joins them to -1 again.
    unsigned __int64 v = static_cast<unsigned __int64>(*value);
    *high = static_cast<DWORD>(v >> 32);
    *low = static_cast<DWORD>(v & 0xFFFFFFFFu);
}

BOOL HasNonOemChars(const CString& text)
{
    std::vector<char> oem(static_cast<size_t>(text.GetLength()) + 1);
    ::CharToOemA(text, oem.data());
    // A character whose byte changes in the conversion from ANSI to OEM makes the result TRUE.
    // Plain ASCII text is unchanged, and empty text compares no bytes and gives FALSE.
    return memcmp(oem.data(), text.GetString(), static_cast<size_t>(text.GetLength())) != 0;
}

static bool IsFolder(LPCSTR path)
{
    DWORD attr = ::GetFileAttributesA(path);
    // The failure value has all bits set, the directory bit included, so it must be ruled out
    // first.
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int CreateFolder(CString path)
{
    // "C:\" keeps its backslash: it names the root, "C:" would not.
    while (path.GetLength() > 3 && (path.Right(1) == "\\" || path.Right(1) == "/"))
        path = path.Left(path.GetLength() - 1);
    if (path.IsEmpty())
        return -1;
    if (IsFolder(path))
        return 0;
    int slash = path.ReverseFind('\\');
    int fwd = path.ReverseFind('/');
    if (fwd > slash)
        slash = fwd;
    if (slash > 0) {
        CString parent = path.Left(slash);
        if (parent.GetLength() == 2 && parent[1] == ':')
            parent += '\\';
        // Missing parents are created from the top down by recursion: "C:\a\b" first makes "C:\a".
        // The comparison with path stops it at "C:\", whose parent is itself. The result is not
        // needed, since creating the child fails when its parent is missing.
        if (parent != path && !IsFolder(parent) && parent.Right(1) != ":")
            CreateFolder(parent);
    }
    // The second test accepts a folder that someone else created in the meantime.
    if (::CreateDirectoryA(path, NULL) || IsFolder(path))
        return 0;
    return -1;
}

void DeleteFileForce(const CString& path, BOOL bForce)
{
    if (bForce) {
        DWORD attr = ::GetFileAttributesA(path);
        if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) {
            // Windows refuses to delete a read-only file. The bit is cleared in attr itself so
            // that the hidden step below does not write it back.
            attr &= ~FILE_ATTRIBUTE_READONLY;
            ::SetFileAttributesA(path, attr);
        }
        if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_HIDDEN))
            ::SetFileAttributesA(path, attr & ~FILE_ATTRIBUTE_HIDDEN);
    }
    ::DeleteFileA(path);
}

// The result speaks for the time alone: FALSE when no time is given, whatever happens to the
// attributes. Attributes that are null or 0 are left unchanged.
BOOL SetFileTimeAndAttributes(const CString& path, const CTime* time, const DWORD* attributes)
{
    const ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;  // 1970 in 100 ns since 1601
    WIN32_FILE_ATTRIBUTE_DATA current;
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &current))
        return FALSE;
    BOOL ok = FALSE;
    if (time && time->GetTime() > 0) {
        // The time is UTC already; a trip through local time would take
        // today's daylight-saving rule for a date of the other season.
        const ULONGLONG ticks = static_cast<ULONGLONG>(time->GetTime()) * 10000000ULL + kUnixEpochAsFileTime;
        FILETIME utc = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        if (CompareFileTime(&utc, &current.ftLastWriteTime) == 0) {
            ok = TRUE;  // already so: opening the file to write it again costs more than looking
        } else {
            // Only the attribute right is asked for, so a read-only file or a
            // folder can take its time too.
            CScopedFile file(::CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, NULL));
            if (file.IsValid())
                ok = ::SetFileTime(file.Get(), NULL, NULL, &utc);
        }
    }
    // Attributes last: read-only must not be set before the time is written.
    // Writing the time leaves them as they were.
    if (attributes && *attributes != 0 && *attributes != current.dwFileAttributes)
        ::SetFileAttributesA(path, *attributes);
    return ok;
}

BOOL PathExists(const CString& path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL RenameFile(CString from, CString to)
{
    try {
        CFile::Rename(from, to);
    } catch (CFileException* e) {
        // MFC exceptions caught by pointer must be deleted by the catcher.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL StoreFileReplacing(const CString& path, const std::function<void(CArchive&)>& store, CFile* pFile)
{
    const UINT kArchiveBufferSize = 4096;
    CString folder = FolderPart(path);
    if (folder.IsEmpty())
        folder = ".";
    else if (folder.GetLength() == 2 && folder[1] == ':')
        folder += '\\';  // "C:" alone would be the drive's current folder
    // The temporary file lies in the target's folder, so the final move is a rename on the same
    // volume. GetTempFileName also creates the file, which is why each failure after it deletes
    // it.
    char temp[MAX_PATH] = "";
    if (!::GetTempFileNameA(folder, "qxs", 0, temp))
        return FALSE;
    CFile plain;
    // A caller may pass its own CFile object to do the writing. It must not be open yet, as it is
    // opened here on the temporary file.
    CFile& file = pFile != NULL ? *pFile : plain;
    BOOL bWritten = FALSE;
    if (file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        try {
            CArchive ar(&file, CArchive::store, kArchiveBufferSize);
            store(ar);
            // Closing the archive writes out its buffer, so it must come before the file is
            // closed. Either call may throw, for instance on a full disk, so success is noted only
            // after both.
            ar.Close();
            file.Close();
            bWritten = TRUE;
        } catch (CException* e) {
            e->Delete();
            // Abort closes the file without throwing, so the temporary file can be deleted
            // afterwards.
            file.Abort();
        }
    }
    // The old file is replaced only after the new one is complete; on any earlier failure it stays
    // as it was.
    if (bWritten && ::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return TRUE;
    ::DeleteFileA(temp);
    return FALSE;
}

BOOL IsThreadRunning(HANDLE hThread)
{
    if (!hThread)
        return FALSE;
    DWORD code = 0;
    return ::GetExitCodeThread(hThread, &code) && code == STILL_ACTIVE;
}

void PumpMessagesFor(DWORD ms, UINT* pStop)
{
    if (*pStop)
        return;
    DWORD end = ::GetTickCount() + ms;
    for (;;) {
        MSG msg;
        // Only looks at the message, so a close or quit request stays in the queue for the
        // caller's own message loop after this one returns.
        while (::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
            if (msg.message == WM_CLOSE || msg.message == WM_QUIT) {
                *pStop = 1;
                return;
            }
            if (!AfxPumpMessage()) {
                *pStop = 1;
                return;
            }
            // A handler run by the pump may have set the flag, so it is checked after every
            // message.
            if (*pStop)
                return;
        }
        // Signed difference: also right when the tick count wraps.
        LONG left = static_cast<LONG>(end - ::GetTickCount());
        // If the end time has wrapped to 0x10 while the tick count is 0xFFFFFFF0, the difference
        // is still 32 ms.
        if (left <= 0 || *pStop)
            return;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
    }
}

CString FolderPart(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash);
}

CString FileNamePart(const CString& path)
{
    // Without a backslash ReverseFind gives -1, so Mid starts at 0 and returns the whole text.
    return path.Mid(path.ReverseFind('\\') + 1);
}

CString JoinFolder(const CString& folder, const CString& name)
{
    // Expects the folder without a trailing backslash, as FolderPart returns it. An empty folder
    // adds none, so a bare file name stays relative.
    return folder.IsEmpty() ? name : folder + "\\" + name;
}
