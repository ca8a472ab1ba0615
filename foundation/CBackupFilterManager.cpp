/*
 * Turns this machine's folder paths, computer name and user name into $$P_...$$ placeholders and
 * back, in strings and in whole files. BuildMacroTable fills parallel arrays of macros and paths,
 * SetAppPath stores the chosen program's paths, and MakeRules turns both into an ordered rule list
 * for each call. ApplyRules runs that list over a text, each rule working on what the earlier ones
 * left, so the order of the table matters. File rewriting picks a text or a binary route by
 * extension, reads the file whole, applies the rules in memory and replaces the file only after a
 * change.
 */
#include "CBackupFilterManager.h"

#include "CGlobals.h"
#include "CTraceScope.h"

#include <shlobj.h>
#include <string>
#include <vector>

namespace {

const char kAppPathExeMacro[] = "$$P_APPPATHEXE$$";
const char kAppPathMacro[] = "$$P_APPPATH$$";
const char kUserNameMacro[] = "$$P_USERNAME$$";
const char kComputerNameMacro[] = "$$P_COMPUTERNAME$$";

const char* const kTextFileTypes[] = {
    ".reg", ".txt", ".log", ".c",   ".cpp", ".h",   ".bat", ".ini", ".html", ".xml",
    ".java", ".jav", ".htm", ".asp", ".cgi", ".js", ".vbs", ".css", ".rc",  ".csv",
};

// The two bytes that open a little-endian UTF-16 file; a text file without them is matched as ANSI
// bytes.
const unsigned char kUtf16Mark[] = {0xFF, 0xFE};

const DWORD kNameBufferSize = 1024;

struct FolderMacro {
    const char* pszMacro;
    int nCsidl;
};

// Kept in the table even when the folder cannot be had.
const FolderMacro kFolderMacros[] = {
    {"$$P_PROGRAM_FILES$$", CSIDL_PROGRAM_FILES},
    {"$$P_DESKTOP$$", CSIDL_DESKTOPDIRECTORY},
    {"$$P_PROGRAMS$$", CSIDL_PROGRAMS},
    {"$$P_STARTMENU$$", CSIDL_STARTMENU},
    {"$$P_APPDATA$$", CSIDL_APPDATA},
    {"$$P_SENDTO$$", CSIDL_SENDTO},
    {"$$P_STARTUP$$", CSIDL_STARTUP},
    {"$$P_COOKIES$$", CSIDL_COOKIES},
    {"$$P_FAVORITES$$", CSIDL_FAVORITES},
    {"$$P_HISTORY$$", CSIDL_HISTORY},
    {"$$P_INTERNET_CACHE$$", CSIDL_INTERNET_CACHE},
    {"$$P_PERSONAL$$", CSIDL_PERSONAL},
    {"$$P_RECENT$$", CSIDL_RECENT},
    {"$$P_TEMPLATES$$", CSIDL_TEMPLATES},
    {"$$P_SYSTEM$$", CSIDL_SYSTEM},
};

// Left out when the folder cannot be had.
const FolderMacro kCommonFolderMacros[] = {
    {"$$P_COMMON_PROGRAMS$$", CSIDL_COMMON_PROGRAMS},
    {"$$P_COMMON_STARTMENU$$", CSIDL_COMMON_STARTMENU},
    {"$$P_COMMON_APPDATA$$", CSIDL_COMMON_APPDATA},
    {"$$P_COMMON_STARTUP$$", CSIDL_COMMON_STARTUP},
    {"$$P_COMMON_TEMPLATES$$", CSIDL_COMMON_TEMPLATES},
};

// One replacement: every occurrence of find becomes replace. A component rule
// matches only between backslashes, double quotes and the ends of the text.
template <class S>
struct Rule {
    // findUpper is find in upper case, prepared once so that a search without case need not
    // convert it for each text.
    S find;
    S findUpper;
    S replace;
    bool component;
};

// The call takes a length, so it also converts past embedded zeros, and it leaves the length
// alone. That lets ApplyRules use positions found in the upper-cased copy on the original text.
void UpperInPlace(std::string& s)
{
    if (!s.empty())
        CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
}

void UpperInPlace(std::wstring& s)
{
    if (!s.empty())
        CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
}

std::string ToText(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

std::wstring ToWide(const std::string& s)
{
    // MultiByteToWideChar treats a source length of zero as an error, so empty text is answered
    // here.
    if (s.empty())
        return std::wstring();
    // The first call only measures and the second fills. The source length is passed explicitly,
    // so n counts no terminator.
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), NULL, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

template <class S>
void Convert(const std::string& from, S& to);

template <>
void Convert(const std::string& from, std::string& to) { to = from; }

template <>
void Convert(const std::string& from, std::wstring& to) { to = ToWide(from); }

// In a text file a line end ends a string too. Among the bytes of a binary
// file only the ends of a zero-terminated string do: a length or flag byte
// before a name is part of the string.
template <class Ch>
bool IsComponentEdge(Ch c, bool bLineEnds)
{
    return c == Ch('\\') || c == Ch('"') || (bLineEnds && (c == Ch('\r') || c == Ch('\n')));
}

// Applies the rules one after another to text and returns whether anything was replaced. With the
// component rule ANN and no regard to case, C:\Users\Ann\Annex has its first Ann replaced, since a
// backslash stands on both sides, while the second is followed by an e and stays.
template <class S>
bool ApplyRules(S& text, const std::vector<Rule<S>>& rules, bool bNoCase, bool bLineEnds = false)
{
    bool bAny = false;
    for (const Rule<S>& r : rules) {
        if (r.find.empty())
            continue;
        // Made anew for each rule, because an earlier rule may have changed the text and shifted
        // its positions.
        S upper;
        if (bNoCase) {
            upper = text;
            UpperInPlace(upper);
        }
        const S& hay = bNoCase ? upper : text;
        const S& needle = bNoCase ? r.findUpper : r.find;
        S out;
        size_t last = 0;
        size_t from = 0;
        bool bChanged = false;
        for (size_t pos; (pos = hay.find(needle, from)) != S::npos;) {
            const size_t end = pos + needle.size();
            if (r.component && ((pos > 0 && !IsComponentEdge(text[pos - 1], bLineEnds)) ||
                                (end < text.size() && !IsComponentEdge(text[end], bLineEnds)))) {
                // Only the search position moves. last stays where it was, so the rejected match
                // is still copied with the next unchanged stretch.
                from = pos + 1;
                continue;
            }
            out.append(text, last, pos - last);
            out += r.replace;
            // The search resumes behind the match in the old text, so a replacement that contains
            // the search text is not replaced again by the same rule.
            last = from = end;
            bChanged = true;
        }
        if (bChanged) {
            out.append(text, last, S::npos);
            text.swap(out);
            bAny = true;
        }
    }
    return bAny;
}

// With bDouble, C:\App becomes C:\\App; without it the text comes back as it was.
std::string Doubled(const CString& s, BOOL bDouble)
{
    std::string t = ToText(s);
    if (!bDouble)
        return t;
    std::string out;
    for (char c : t) {
        out += c;
        if (c == '\\')
            out += '\\';
    }
    return out;
}

template <class S>
void AddRule(std::vector<Rule<S>>& rules, const std::string& find, const std::string& replace, bool bComponent)
{
    Rule<S> r;
    Convert(find, r.find);
    r.findUpper = r.find;
    UpperInPlace(r.findUpper);
    Convert(replace, r.replace);
    r.component = bComponent;
    rules.push_back(std::move(r));
}

// These two stand for plain names rather than paths, so they match only as whole components and
// get no 8.3 form.
bool IsNameMacro(const CString& macro)
{
    return macro == kUserNameMacro || macro == kComputerNameMacro;
}

// The rules of one expansion or collapse, in the order they are applied.
template <class S>
std::vector<Rule<S>> MakeRules(const CBackupFilterManager& m, BOOL bExpand, BOOL bAppMacros, BOOL bDoubleBackslash)
{
    std::vector<Rule<S>> rules;
    if (bExpand) {
        // Expansion searches for the macros themselves, which hold no backslash, so only the
        // replacement is doubled. The 8.3 forms are not needed here, because the long path is what
        // gets written back.
        for (INT_PTR i = 0; i < m.m_arrMacros.GetSize(); ++i)
            AddRule(rules, ToText(m.m_arrMacros[i]), Doubled(m.m_arrPaths[i], bDoubleBackslash), false);
        if (bAppMacros) {
            // In a registry file the program's paths are written with
            // doubled backslashes like every other path.
            if (!m.m_strAppPathExe.IsEmpty())
                AddRule(rules, kAppPathExeMacro, Doubled(m.m_strAppPathExe, bDoubleBackslash), false);
            if (!m.m_strAppPath.IsEmpty())
                AddRule(rules, kAppPathMacro, Doubled(m.m_strAppPath, bDoubleBackslash), false);
        }
        return rules;
    }
    // An entry with an empty path yields an empty find, which ApplyRules skips.
    for (INT_PTR i = 0; i < m.m_arrMacros.GetSize(); ++i)
        AddRule(rules, Doubled(m.m_arrPaths[i], bDoubleBackslash), ToText(m.m_arrMacros[i]),
                IsNameMacro(m.m_arrMacros[i]));
    // An 8.3 form leads to the same macro as its long path: where C:\PROGRA~1 is the short name of
    // C:\PROGRAM FILES, both collapse to $$P_PROGRAM_FILES$$.
    for (INT_PTR i = 0; i < m.m_arrShortPaths.GetSize(); ++i)
        AddRule(rules, Doubled(m.m_arrShortPaths[i], bDoubleBackslash), ToText(m.m_arrShortPathMacros[i]), false);
    if (bAppMacros) {
        // The program file comes before its folder. Were the folder replaced first, the full path
        // of the file would no longer be found.
        const struct {
            const CString& path;
            const char* macro;
        } kApp[] = {
            {m.m_strAppPathExe, kAppPathExeMacro},
            {m.m_strAppPath, kAppPathMacro},
            {m.m_strAppPathExeShort, kAppPathExeMacro},
            {m.m_strAppPathShort, kAppPathMacro},
        };
        // In a registry file a value holds the path with doubled backslashes
        // and a key name holds it as it is: both become the macro.
        std::vector<Rule<S>> app;
        for (const auto& a : kApp) {
            if (a.path.IsEmpty())
                continue;
            AddRule(app, Doubled(a.path, bDoubleBackslash), a.macro, false);
            if (bDoubleBackslash)
                AddRule(app, ToText(a.path), a.macro, false);
        }
        // The program's folder goes before a general folder it lies in (the
        // temporary or the programs folder), or the general macro would take
        // its start and the rest would point at the old place after a restore
        // elsewhere; after one that lies in it.
        std::vector<Rule<S>> first, last;
        // bInner is set when a general path is longer than the program's path and begins with it.
        // With the program in C:\APPS and the temporary folder at C:\APPS\TEMP, the program's rule
        // goes last, so the longer temporary path can still match. Equal paths leave the program's
        // rule in front.
        for (Rule<S>& r : app) {
            bool bInner = false;
            for (const Rule<S>& g : rules)
                bInner = bInner || (!g.component && g.findUpper.size() > r.findUpper.size() &&
                                    g.findUpper.compare(0, r.findUpper.size(), r.findUpper) == 0);
            (bInner ? last : first).push_back(std::move(r));
        }
        rules.insert(rules.begin(), first.begin(), first.end());
        rules.insert(rules.end(), last.begin(), last.end());
    }
    return rules;
}

// The trailing backslash is kept: C:\A\b.txt gives C:\A\. A bare file name gives the current
// folder.
CString FolderOf(const CString& path)
{
    int n = path.ReverseFind('\\');
    return n < 0 ? CString(".") : path.Left(n + 1);
}

enum FileResult { kFileOk, kFileOpenFailed, kFileIoFailed, kFileMoveFailed };

// buf starts zeroed, so a code without a system text gives an empty string. The line break that
// system messages end with is trimmed to keep the trace on one line.
CString SystemMessage(DWORD dwError)
{
    char buf[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, dwError, 0, buf, sizeof(buf), NULL);
    CString s = buf;
    s.TrimRight();
    return s;
}

// What a rewrite keeps of the file it replaces.
struct FileStamp {
    FILETIME created = {}, accessed = {}, written = {};
    DWORD attributes = 0;
};

// Masks out attributes such as compressed or encrypted, which SetFileAttributes cannot set.
const DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Writes the bytes to a new file beside the old one, with the old one's times,
// then moves it over the old one, so a failure never leaves the file half
// written. The new file gets the old one's attributes; a read-only file loses
// its attribute only for the move.
FileResult ReplaceFileContents(const CString& path, const void* pData, size_t cb, const FileStamp& stamp,
                               CString& strTemp)
{
    char tmp[MAX_PATH];
    // The new file is created in the target's own folder, so the later move stays on one volume;
    // MoveFileEx is called without the flag that would let it copy to another.
    if (!GetTempFileNameA(FolderOf(path), "qxf", 0, tmp))
        return kFileIoFailed;
    strTemp = tmp;
    BOOL bOk = FALSE;
    HANDLE h = CreateFileA(tmp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        // The size test guards the cast to DWORD. The times are set after the write, which would
        // otherwise move the last-write time again.
        bOk = cb <= MAXDWORD && WriteFile(h, pData, static_cast<DWORD>(cb), &written, NULL) && written == cb &&
              SetFileTime(h, &stamp.created, &stamp.accessed, &stamp.written);
        CloseHandle(h);
    }
    FileResult result = kFileIoFailed;
    const DWORD attributes = stamp.attributes & kKeptAttributes;
    if (bOk) {
        if (attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
        result = MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING) ? kFileOk : kFileMoveFailed;
    }
    // Taken before the clean-up calls, which may overwrite it, and set again at the end because
    // ReportReplace reads it for its trace line.
    DWORD dwError = GetLastError();
    if (result != kFileOk)
        DeleteFileA(tmp);
    // Runs after a failed move as well, so the old file gets back a read-only attribute that was
    // taken off above.
    if (bOk)
        SetFileAttributesA(path, attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL);
    SetLastError(dwError);
    return result;
}

// The stamp is taken before reading, which may move the access time.
FileResult ReadWholeFile(const CString& path, std::string& data, DWORD dwAccess, FileStamp& stamp)
{
    HANDLE h = CreateFileA(path, dwAccess, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return kFileOpenFailed;
    BY_HANDLE_FILE_INFORMATION info = {};
    LARGE_INTEGER size = {};
    // The limit keeps the size below 2 GB, so the casts to size_t and DWORD lose nothing. A larger
    // file counts as a read failure.
    BOOL bOk = GetFileInformationByHandle(h, &info) && GetFileSizeEx(h, &size) && size.QuadPart < 0x7FFFFFFF;
    if (bOk) {
        stamp.created = info.ftCreationTime;
        stamp.accessed = info.ftLastAccessTime;
        stamp.written = info.ftLastWriteTime;
        stamp.attributes = info.dwFileAttributes;
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file succeeds without a ReadFile call, and a read that delivers fewer bytes
        // than expected counts as a failure.
        bOk = data.empty() || (ReadFile(h, &data[0], static_cast<DWORD>(data.size()), &got, NULL) && got == data.size());
    }
    DWORD dwError = GetLastError();
    CloseHandle(h);
    SetLastError(dwError);
    return bOk ? kFileOk : kFileIoFailed;
}

// Moves the rewritten bytes into the file's place; FALSE (and a trace line) on failure.
BOOL ReportReplace(CTraceScope& scope, const CString& strPath, const std::string& data, const FileStamp& stamp)
{
    CString strTemp;
    switch (ReplaceFileContents(strPath, data.data(), data.size(), stamp, strTemp)) {
    case kFileOk:
        return TRUE;
    case kFileMoveFailed:
        scope << "Failed to rename file: " + strTemp + " to " + strPath;
        return FALSE;
    default:
        scope << "File Exception:" + SystemMessage(GetLastError());
        return FALSE;
    }
}

}  // namespace

// The table is a snapshot taken now, with the computer and user names in it. A folder that changes
// later is picked up only when BuildMacroTable runs again.
CBackupFilterManager::CBackupFilterManager()
{
    BuildMacroTable();
}

void CBackupFilterManager::ClearMacroTable()
{
    m_arrMacros.RemoveAll();
    m_arrPaths.RemoveAll();
    m_arrShortPaths.RemoveAll();
    m_arrShortPathMacros.RemoveAll();
}

// m_arrMacros and m_arrPaths grow together and share an index. The two short arrays do the same
// among themselves, but with their own count, since not every entry has a short form. Paths are
// stored in upper case, so expansion writes them back in upper case.
void CBackupFilterManager::AddMacro(const CString& strMacro, const CString& strPath)
{
    CString path = strPath;
    path.MakeUpper();
    m_arrMacros.Add(strMacro);
    m_arrPaths.Add(path);
    if (path.IsEmpty() || IsNameMacro(strMacro))
        return;
    char shortPath[MAX_PATH];
    DWORD n = GetShortPathNameA(path, shortPath, MAX_PATH);
    // Zero means failure, for instance for a folder that does not exist, and MAX_PATH or more
    // means that the buffer was too small. A short form equal to the long path would only repeat
    // its rule.
    if (n == 0 || n >= MAX_PATH || path.CompareNoCase(shortPath) == 0)
        return;
    CString s = shortPath;
    s.MakeUpper();
    m_arrShortPaths.Add(s);
    m_arrShortPathMacros.Add(strMacro);
}

// Unlike AddMacro, this keeps the paths in the case they were given. An empty or unresolvable path
// leaves its short form empty, and MakeRules passes over empty ones.
void CBackupFilterManager::SetAppPath(CString strProgramFolder, CString strProgramFile)
{
    if (strProgramFolder == m_strAppPath && strProgramFile == m_strAppPathExe)
        return;
    m_strAppPath = strProgramFolder;
    m_strAppPathExe = strProgramFile;
    auto shortForm = [](const CString& path) {
        char buf[MAX_PATH];
        DWORD n = path.IsEmpty() ? 0 : GetShortPathNameA(path, buf, MAX_PATH);
        return (n == 0 || n >= MAX_PATH) ? CString() : CString(buf);
    };
    m_strAppPathShort = shortForm(m_strAppPath);
    m_strAppPathExeShort = shortForm(m_strAppPathExe);
}

// Macros must match in exact case here. strText is assigned only after a replacement, and with an
// explicit length, so that embedded zeros survive.
BOOL CBackupFilterManager::ExpandMacros(CString& strText, BOOL bAppMacros, BOOL bDoubleBackslash)
{
    std::string text = ToText(strText);
    if (!ApplyRules(text, MakeRules<std::string>(*this, TRUE, bAppMacros, bDoubleBackslash), false))
        return FALSE;
    strText = CString(text.data(), static_cast<int>(text.size()));
    return TRUE;
}

BOOL CBackupFilterManager::CollapseMacros(CString& strText, BOOL bAppMacros, BOOL bDoubleBackslash)
{
    if (strText.IsEmpty())
        return TRUE;
    std::string text = ToText(strText);
    if (!ApplyRules(text, MakeRules<std::string>(*this, FALSE, bAppMacros, bDoubleBackslash), true))
        return FALSE;
    strText = CString(text.data(), static_cast<int>(text.size()));
    return TRUE;
}

// The last dot must belong to the file name: in C:\v1.2\readme a backslash follows it, so the
// answer is FALSE.
BOOL CBackupFilterManager::IsTextFileType(CString strPath)
{
    int dot = strPath.ReverseFind('.');
    if (dot < 0 || strPath.Find('\\', dot) >= 0)
        return FALSE;
    CString ext = strPath.Mid(dot);
    for (const char* t : kTextFileTypes)
        if (ext.CompareNoCase(t) == 0)
            return TRUE;
    return FALSE;
}

// Passes TRUE for bExpand, so macros become local paths; FilterFile_Reverse passes FALSE and
// collapses paths into macros.
BOOL CBackupFilterManager::FilterFile(CString& strPath, BOOL bAppMacros, BOOL bDoubleBackslash)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupFilterManager::FilterFile");
    return RewriteFile(scope, strPath, TRUE, bAppMacros, bDoubleBackslash);
}

BOOL CBackupFilterManager::FilterFile_Reverse(CString& strPath, BOOL bAppMacros, BOOL bDoubleBackslash)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupFilterManager::FilterFile_Reverse");
    return RewriteFile(scope, strPath, FALSE, bAppMacros, bDoubleBackslash);
}

// An extension outside kTextFileTypes sends the file to the binary route, where a line end does
// not bound a component and UTF-16 text is not recognised.
BOOL CBackupFilterManager::RewriteFile(CTraceScope& scope, const CString& strPath, BOOL bExpand, BOOL bAppMacros,
                                       BOOL bDoubleBackslash)
{
    if (IsTextFileType(strPath))
        return RewriteTextFile(scope, strPath, bExpand, bAppMacros, bDoubleBackslash);
    return RewriteBinaryFile(scope, strPath, bExpand, bAppMacros, bDoubleBackslash);
}

BOOL CBackupFilterManager::RewriteTextFile(CTraceScope& scope, const CString& strPath, BOOL bExpand,
                                           BOOL bAppMacros, BOOL bDoubleBackslash)
{
    std::string data;
    FileStamp stamp;
    // Read access is enough, since the result goes to a new file that is moved into place. A
    // read-only text file can therefore be rewritten too.
    switch (ReadWholeFile(strPath, data, GENERIC_READ, stamp)) {
    case kFileOk: break;
    case kFileOpenFailed: scope << "Failed to open file: " + strPath; return FALSE;
    default: scope << "File Exception:" + SystemMessage(GetLastError()); return FALSE;
    }

    // Line ends and everything else between the replacements stay as they
    // were, so the lines need no splitting: a line end only ends a string.
    const bool bNoCase = !bExpand;
    if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == kUtf16Mark[0] &&
        static_cast<unsigned char>(data[1]) == kUtf16Mark[1]) {
        // UTF-16 stays UTF-16, with every character it had (and an odd last byte).
        std::wstring text((data.size() - 2) / 2, L'\0');
        // In a file of 7 bytes the mark takes 2, (7 - 2) / 2 gives 2 characters, and the seventh
        // byte is put back at the end below.
        if (!text.empty())
            memcpy(&text[0], data.data() + 2, text.size() * 2);
        if (!ApplyRules(text, MakeRules<std::wstring>(*this, bExpand, bAppMacros, bDoubleBackslash), bNoCase, true))
            return TRUE;
        std::string out(data, 0, 2);
        out.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        if (data.size() % 2 != 0)
            out += data.back();
        return ReportReplace(scope, strPath, out, stamp);
    }
    if (!ApplyRules(data, MakeRules<std::string>(*this, bExpand, bAppMacros, bDoubleBackslash), bNoCase, true))
        return TRUE;
    return ReportReplace(scope, strPath, data, stamp);
}

BOOL CBackupFilterManager::RewriteBinaryFile(CTraceScope& scope, const CString& strPath, BOOL bExpand,
                                             BOOL bAppMacros, BOOL bDoubleBackslash)
{
    std::string data;
    FileStamp stamp;
    // Write access is requested as well, so a file that refuses it, such as a read-only one, stays
    // untouched and the result is still TRUE.
    if (ReadWholeFile(strPath, data, GENERIC_READ | GENERIC_WRITE, stamp) != kFileOk)
        return TRUE;

    // Each zero-terminated string is rewritten as a whole, so its own ends
    // are the component edges and a "$$" at its start belongs to the macro.
    const auto rules = MakeRules<std::string>(*this, bExpand, bAppMacros, bDoubleBackslash);
    std::string out;
    bool bChanged = false;
    size_t start = 0;
    // out stays empty until the first change. If the data is ab, a zero and then C:\WINDOWS, the
    // first string changes nothing; at the second, out receives the first 3 bytes and then the
    // rewritten string. A last string without a zero gets none added. Strings are not padded, so
    // whatever follows a replacement may move.
    while (start < data.size()) {
        size_t end = data.find('\0', start);
        if (end == std::string::npos)
            end = data.size();
        std::string s = data.substr(start, end - start);
        if (ApplyRules(s, rules, !bExpand)) {
            if (!bChanged)
                out.assign(data, 0, start);
            bChanged = true;
        }
        if (bChanged)
            out += s;
        if (end < data.size() && bChanged)
            out += '\0';
        start = end + 1;
    }
    if (!bChanged)
        return TRUE;
    return ReportReplace(scope, strPath, out, stamp);
}

// Rebuilds the table from nothing. The order of the AddMacro calls is the order in which the rules
// are later applied.
void CBackupFilterManager::BuildMacroTable(BOOL bNameMacros)
{
    ClearMacroTable();

    char buf[kNameBufferSize];
    // A result of MAX_PATH or more is the size needed, not a length written, so buf is used only
    // below that.
    UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
    AddMacro("$$P_WIN$$", n > 0 && n < MAX_PATH ? buf : "");

    char temp[MAX_PATH] = {};
    n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH)
        temp[0] = 0;
    char longTemp[MAX_PATH] = {};
    // The system may give the temporary folder in 8.3 form. The long form is preferred, because
    // AddMacro works out the short one itself.
    AddMacro("$$P_WINTEMP$$", temp[0] && GetLongPathNameCompat(temp, longTemp, MAX_PATH) ? longTemp : temp);

    for (const FolderMacro& f : kFolderMacros)
        AddMacro(f.pszMacro, theGlobals.GetSpecialFolder(f.nCsidl));

    // Like the common folders below, this entry is left out when the folder cannot be had.
    const CString localAppData = theGlobals.GetSpecialFolder(CSIDL_LOCAL_APPDATA);
    if (!localAppData.IsEmpty())
        AddMacro("$$P_LOCAL_APPDATA$$", localAppData);

    DWORD cch = kNameBufferSize;
    // The names come after the folders above, so a path such as the desktop's is replaced whole
    // before the user name inside it could be.
    if (bNameMacros && GetComputerNameA(buf, &cch) && buf[0])
        AddMacro(kComputerNameMacro, buf);
    // GetComputerNameA leaves the length of the name in cch, so the buffer size must be set again.
    cch = kNameBufferSize;
    if (bNameMacros && GetUserNameA(buf, &cch) && buf[0])
        AddMacro(kUserNameMacro, buf);

    for (const FolderMacro& f : kCommonFolderMacros) {
        const CString path = theGlobals.GetSpecialFolder(f.nCsidl);
        if (!path.IsEmpty())
            AddMacro(f.pszMacro, path);
    }
}
