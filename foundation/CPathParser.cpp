/*
 * Cuts a text into drive, folder, name, extension and arguments in SetPath, then answers queries
 * by joining those pieces or by asking the file system about the joined path. Folder components
 * and switches are split off only when first asked for, and an already filled array is taken as
 * current. The argument text and the switch list are two forms of the same data: when one is empty
 * it is rebuilt from the other, so code that changes one must empty the other. Each new path
 * starts with Clear, which drops all of these derived values.
 */
#include "CPathParser.h"

#include "CGlobals.h"

#include <shlwapi.h>
#include <string.h>

#include <vector>

namespace {

bool EndsWithSlash(const CString& text)
{
    int n = text.GetLength();
    return n > 0 && (text[n - 1] == '\\' || text[n - 1] == '/');
}

bool IsSwitchSign(char c)
{
    return c == '/' || c == '-';
}

}  // namespace

CString AddTrailingBackslash(CString text, BOOL bForwardSlash)
{
    if (!text.IsEmpty() && !EndsWithSlash(text))
        text += bForwardSlash ? '/' : '\\';
    return text;
}

// A drive root loses its meaning here: "C:\" becomes "C:", which Windows reads as the current
// folder of that drive.
CString RemoveTrailingBackslash(CString text)
{
    if (EndsWithSlash(text))
        text = text.Left(text.GetLength() - 1);
    return text;
}

CPathParser::CPathParser()
{
    // Needed even on a new object, since m_bRelative and m_FileInfo have no initial value of their
    // own.
    Clear();
}

CPathParser::CPathParser(const char* path, BOOL bFolderOnly, BOOL bHasArguments)
{
    Clear();
    SetPath(path, bFolderOnly, bHasArguments);
}

CPathParser::CPathParser(int source)
{
    Clear();
    SetFromSource(source);
}

CPathParser::CPathParser(const CPathParser& other)
{
    Clear();
    *this = other;
}

CPathParser::~CPathParser() = default;

CPathParser& CPathParser::operator=(const char* text)
{
    SetPath(text, FALSE, FALSE);
    return *this;
}

CPathParser& CPathParser::operator=(const CPathParser& other)
{
    // The array Copy calls below must not be given their own array as the source.
    if (this == &other)
        return *this;
    m_strInput = other.m_strInput;
    m_strDrive = other.m_strDrive;
    m_strVolumeLabel = other.m_strVolumeLabel;
    m_arrFolders.Copy(other.m_arrFolders);
    m_strFolder = other.m_strFolder;
    m_strFileName = other.m_strFileName;
    m_strExtension = other.m_strExtension;
    m_strArguments = other.m_strArguments;
    m_arrSwitches.Copy(other.m_arrSwitches);
    m_bRelative = other.m_bRelative;
    m_FileInfo = other.m_FileInfo;
    m_strFullPath = other.m_strFullPath;
    return *this;
}

// m_strFullPath is left alone, as it is only the buffer behind the pointer that GetFullPath
// returns.
void CPathParser::Clear()
{
    m_strInput.Empty();
    m_strDrive.Empty();
    m_strVolumeLabel.Empty();
    m_arrFolders.RemoveAll();
    m_strFolder.Empty();
    m_strFileName.Empty();
    m_strExtension.Empty();
    m_strArguments.Empty();
    m_arrSwitches.RemoveAll();
    m_bRelative = FALSE;
    memset(&m_FileInfo, 0, sizeof(m_FileInfo));
}

// Any source other than 0 and 1 leaves the object as it was.
void CPathParser::SetFromSource(int source)
{
    if (source == 0) {
        SetPath(::GetCommandLineA(), FALSE, TRUE);
    } else if (source == 1) {
        char path[MAX_PATH] = "";
        ::GetModuleFileNameA(NULL, path, MAX_PATH);
        SetPath(path, FALSE, FALSE);
    }
}

// For the text "C:\a b\x.exe" /s, with the path in quotes and bHasArguments set, the arguments
// become /s, the drive C:, the folder \a b\, the name x and the extension exe.
void CPathParser::SetPath(const char* text, BOOL bFolderOnly, BOOL bHasArguments)
{
    Clear();
    m_strInput = text;

    // The shell's path calls work in place; the buffer is never shorter than a
    // path buffer and holds a longer text whole.
    int length = m_strInput.GetLength();
    std::vector<char> path(length + 1 > MAX_PATH ? length + 1 : MAX_PATH, '\0');
    // The terminator is not copied; the zero fill of the buffer supplies it.
    memcpy(path.data(), (LPCSTR)m_strInput, length);
    // The arguments must be taken before they are cut off, and both steps must come before the
    // quotes go, because the quotes show which blanks belong to the path.
    if (bHasArguments) {
        m_strArguments = ::PathGetArgsA(path.data());
        ::PathRemoveArgsA(path.data());
    }
    ::PathUnquoteSpacesA(path.data());
    // Arguments found above are kept even when no path is left.
    if (path[0] == '\0')
        return;

    CString name, ext;
    SplitPath(path.data(), m_strDrive, m_strFolder, name, ext);
    m_strFolder.Replace('/', '\\');
    if (bFolderOnly) {
        m_strFolder = AddTrailingBackslash(AddTrailingBackslash(m_strFolder) + name + ext);
    } else {
        m_strFileName = name;
        m_strExtension = ext;
        m_strExtension.Remove('.');
    }
    // Relative means a folder without a leading root: "a\b.txt" and "C:a\b.txt" are relative,
    // while a bare "b.txt" has no folder and is not.
    m_bRelative = !m_strFolder.IsEmpty() && m_strFolder[0] != '\\';
}

CString CPathParser::RebuiltPath() const
{
    return m_strDrive + m_strFolder + GetFileNameExt();
}

// As the run-time library's split does it, for texts of any length.
void CPathParser::SplitPath(const char* path, CString& drive, CString& dir, CString& name, CString& ext)
{
    // "C:\a.b\c.tar.gz" gives "C:", "\a.b\", "c.tar" and ".gz". Any first character followed by a
    // colon is taken as a drive.
    const char* p = path;
    drive.Empty();
    if (p[0] != '\0' && p[1] == ':') {
        drive = CString(p, 2);
        p += 2;
    }
    const char* lastSlash = NULL;
    const char* lastDot = NULL;
    for (const char* q = p; *q != '\0'; ++q) {
        if (*q == '\\' || *q == '/') {
            lastSlash = q;
            // A dot seen before this slash belongs to a folder name and must not start the
            // extension.
            lastDot = NULL;
        } else if (*q == '.') {
            lastDot = q;
        }
    }
    const char* file = lastSlash != NULL ? lastSlash + 1 : p;
    dir = CString(p, static_cast<int>(file - p));
    if (lastDot != NULL) {
        name = CString(file, static_cast<int>(lastDot - file));
        ext = lastDot;
    } else {
        name = file;
        ext.Empty();
    }
}

BOOL CPathParser::HasDrive() const
{
    // The folder must be rooted as well, so "C:x.txt" answers FALSE although its drive is stored.
    return !m_strDrive.IsEmpty() && !m_strFolder.IsEmpty() && m_strFolder[0] == '\\';
}

BOOL CPathParser::HasFileName() const
{
    // A name like ".profile" is stored as an extension alone, so both parts have to be tested.
    return !m_strFileName.IsEmpty() || !m_strExtension.IsEmpty();
}

BOOL CPathParser::FileExists() const
{
    if (!HasFileName())
        return FALSE;
    DWORD attributes = ::GetFileAttributesA(RebuiltPath());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

BOOL CPathParser::FolderExists() const
{
    CString folder = GetDriveFolder();
    if (folder.IsEmpty())
        return FALSE;
    DWORD attributes = ::GetFileAttributesA(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

CString CPathParser::GetPath(BOOL bWithArguments, BOOL bInputText)
{
    // The input text is what SetPath was given, before quotes were removed and slashes turned.
    CString path = bInputText ? m_strInput : RebuiltPath();
    if (bWithArguments) {
        CString arguments = GetArguments(-1);
        if (!arguments.IsEmpty())
            path += " " + arguments;
    }
    return path;
}

LPCSTR CPathParser::GetFullPath()
{
    m_strFullPath = GetPath(FALSE, FALSE);
    return m_strFullPath;
}

CString CPathParser::GetShortPath() const
{
    char buffer[MAX_PATH] = "";
    DWORD n = ::GetShortPathNameA(RebuiltPath(), buffer, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, and 0 when it fails, for
    // instance because the path does not exist.
    return n > 0 && n < MAX_PATH ? CString(buffer) : CString();
}

CString CPathParser::GetLongPath() const
{
    char buffer[MAX_PATH] = "";
    DWORD n = GetLongPathNameCompat(RebuiltPath(), buffer, MAX_PATH);
    return n > 0 && n <= MAX_PATH ? CString(buffer) : CString();
}

CString CPathParser::GetExtension() const
{
    return m_strExtension.IsEmpty() ? CString() : "." + m_strExtension;
}

// The folder's components; a piece counts only when a backslash ends it. The
// root of a UNC path ("\\") or of a rooted folder ("\") is skipped.
void CPathParser::SplitFolders()
{
    // Once filled, the array is not split again, so m_strFolder must not change without emptying
    // it.
    if (m_strFolder.IsEmpty() || !m_arrFolders.IsEmpty())
        return;
    int start = 0;
    // "\\srv\share\dir\" starts at 2 and gives srv, share and dir; "\a\b\" starts at 1 and gives a
    // and b. Without this skip the list would begin with empty components.
    if (m_strFolder[0] == '\\')
        start = m_strFolder.GetLength() > 1 && m_strFolder[1] == '\\' ? 2 : 1;
    for (int end = m_strFolder.Find('\\', start); end >= 0; end = m_strFolder.Find('\\', start)) {
        m_arrFolders.Add(m_strFolder.Mid(start, end - start));
        start = end + 1;
    }
}

int CPathParser::GetFolderCount()
{
    SplitFolders();
    return static_cast<int>(m_arrFolders.GetSize());
}

CString CPathParser::GetFolder(int index)
{
    if (index == -1)
        return m_strFolder;
    if (index < 0 || index >= GetFolderCount())
        return CString();
    return m_arrFolders[index];
}

CString CPathParser::GetFolderPath(int depth)
{
    if (depth == -1)
        return m_strFolder;
    // GetFolderCount also fills m_arrFolders, which the loop below reads directly.
    if (depth < 0 || depth >= GetFolderCount())
        return CString();
    // A path without drive keeps its root so the result stays absolute.
    CString path = m_strDrive;
    if (path.IsEmpty() && !m_strFolder.IsEmpty() && m_strFolder[0] == '\\')
        path = m_strFolder.Left(m_strFolder.GetLength() > 1 && m_strFolder[1] == '\\' ? 2 : 1);
    // For "C:\a\b\x.txt" and depth 1 the path grows from "C:" to "C:\a" and then "C:\a\b", without
    // a final slash. A relative folder starts from an empty text, which gets no slash.
    for (int i = 0; i <= depth; ++i)
        path = AddTrailingBackslash(path) + m_arrFolders[i];
    return path;
}

CString CPathParser::GetVolumeLabel(BOOL bNameOnly)
{
    // The first label found is kept until Clear, so the volume is not asked again. An empty label
    // is not remembered as an answer.
    if (!m_strVolumeLabel.IsEmpty() || m_bRelative)
        return m_strVolumeLabel;
    if (bNameOnly && m_strDrive.IsEmpty()) {
        m_strVolumeLabel = GetFolder(0);
        return m_strVolumeLabel;
    }
    // GetVolumeInformation wants a root with its final backslash: "C:\" for a drive,
    // "\\srv\share\" for a network share, which takes the first two components.
    CString root;
    if (!m_strDrive.IsEmpty())
        root = m_strDrive + "\\";
    else if (GetFolderCount() >= 2)
        root.Format("\\\\%s\\%s\\", (LPCSTR)m_arrFolders[0], (LPCSTR)m_arrFolders[1]);
    if (root.IsEmpty())
        return m_strVolumeLabel;
    char label[256] = "";
    if (::GetVolumeInformationA(root, label, sizeof(label), NULL, NULL, NULL, NULL, 0))
        m_strVolumeLabel = label;
    return m_strVolumeLabel;
}

CString CPathParser::GetAbsolutePath(const char* baseFolder) const
{
    if (!m_bRelative || baseFolder == NULL || *baseFolder == '\0')
        return CString();
    // With the base "C:\a\b" and the path "..\c.txt" the joined text is "C:\a\b\..\c.txt" and the
    // result "C:\a\c.txt". The length is checked first because PathCanonicalize works with buffers
    // of MAX_PATH characters.
    CString joined = AddTrailingBackslash(baseFolder) + RebuiltPath();
    if (joined.GetLength() >= MAX_PATH)
        return CString();
    char buffer[MAX_PATH] = "";
    if (!::PathCanonicalizeA(buffer, joined))
        return CString();
    return buffer;
}

CString CPathParser::GetRelativePath(const char* fromFolder) const
{
    if (m_bRelative || fromFolder == NULL)
        return CString();
    // The shell call cuts longer texts and answers for the cut-off paths.
    const CString to = RebuiltPath();
    if (to.GetLength() >= MAX_PATH || strlen(fromFolder) >= MAX_PATH)
        return CString();
    char buffer[MAX_PATH] = "";
    DWORD toAttributes = HasFileName() ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DIRECTORY;
    // From "C:\a\b" to "C:\a\c\d.txt" gives "..\c\d.txt". The call fails when the paths share no
    // common start, as on different drives, and the answer is then empty.
    if (!::PathRelativePathToA(buffer, fromFolder, FILE_ATTRIBUTE_DIRECTORY, to, toAttributes))
        return CString();
    CString relative(buffer);
    // A target below the starting folder comes back as ".\b.txt" and is shortened to "b.txt".
    if (relative.Left(2) == ".\\")
        relative = relative.Mid(2);
    return relative;
}

// "--no-cache" becomes "nocache" with the sign '-'. A single dash anywhere decides the sign, and
// '/' stands when there is none. Stored and searched names both pass through here, so "-s" finds a
// switch written as "/s".
CString CPathParser::NormaliseSwitchName(const CString& name, char* pcSwitch)
{
    CString result;
    bool dash = false;
    for (int i = 0; i < name.GetLength(); ++i) {
        char c = name[i];
        if (c == '-')
            dash = true;
        else if (c != '/' && c != ' ')
            result += c;
    }
    if (pcSwitch != NULL)
        *pcSwitch = dash ? '-' : '/';
    return result;
}

void CPathParser::AddSwitch(const CString& name, const CString& value)
{
    CPathSwitch sw;
    sw.m_strName = NormaliseSwitchName(name, &sw.m_cSwitch);
    sw.m_strValue = value;
    m_arrSwitches.Add(sw);
}

// Tokens are cut at blanks; a text in double quotes is one value. A value
// pairs with the switch name before it (or none); a name followed by another
// name gets an empty value.
void CPathParser::ParseSwitches()
{
    if (m_strArguments.IsEmpty() || !m_arrSwitches.IsEmpty())
        return;
    CString rest = m_strArguments;
    rest.Trim();
    // The added blank ends the last token, so the loop needs no special case for it.
    rest += ' ';
    CString pendingName;
    bool hasName = false;
    auto takeToken = [&](const CString& token) {
        if (token.IsEmpty())
            return;
        // An unquoted value that begins with a sign, such as -5, is read as a name; in quotes it
        // stays a value.
        if (IsSwitchSign(token[0])) {
            if (hasName)
                AddSwitch(pendingName, CString());
            pendingName = token;
            hasName = true;
        } else {
            AddSwitch(pendingName, token);
            pendingName.Empty();
            hasName = false;
        }
    };
    while (!rest.IsEmpty()) {
        int pos = rest.FindOneOf(" \"");
        if (pos < 0)
            break;
        if (rest[pos] == '"') {
            // Text directly before the quote is a token of its own, so /o"a b" pairs just like /o
            // "a b".
            takeToken(rest.Left(pos));
            int close = rest.Find('"', pos + 1);
            // Without a closing quote the rest is dropped; a name still waiting gets an empty
            // value after the loop.
            if (close < 0)
                break;
            AddSwitch(pendingName, rest.Mid(pos + 1, close - pos - 1));
            pendingName.Empty();
            hasName = false;
            rest = rest.Mid(close + 1);
        } else {
            takeToken(rest.Left(pos));
            rest = rest.Mid(pos + 1);
        }
        rest.TrimLeft();
    }
    if (hasName)
        AddSwitch(pendingName, CString());
}

int CPathParser::GetSwitchCount()
{
    ParseSwitches();
    return static_cast<int>(m_arrSwitches.GetSize());
}

CString CPathParser::GetArguments(int index, BOOL bName)
{
    if (index == -1) {
        // The text is empty after SetSwitch or RemoveSwitch, and is then written again from the
        // list: s with "a b" and a dashed v give /s "a b" -v. Names appear in their normalised
        // form.
        if (m_strArguments.IsEmpty()) {
            for (INT_PTR i = 0; i < m_arrSwitches.GetSize(); ++i) {
                const CPathSwitch& sw = m_arrSwitches[i];
                // Starting with a CString makes the sign join as text; two plain characters would
                // be added as numbers.
                if (!sw.m_strName.IsEmpty())
                    m_strArguments += CString(' ') + sw.m_cSwitch + sw.m_strName;
                if (!sw.m_strValue.IsEmpty()) {
                    m_strArguments += ' ';
                    // Quotes keep a value with blanks in one piece when the text is parsed again.
                    if (sw.m_strValue.Find(' ') >= 0)
                        m_strArguments += "\"" + sw.m_strValue + "\"";
                    else
                        m_strArguments += sw.m_strValue;
                }
            }
            m_strArguments.TrimLeft();
        }
        return m_strArguments;
    }
    if (index < 0 || index >= GetSwitchCount())
        return CString();
    const CPathSwitch& sw = m_arrSwitches[index];
    return bName ? sw.m_strName : sw.m_strValue;
}

// The comparison ignores case and the first match wins. An empty name finds the first value that
// stands without a switch.
int CPathParser::FindSwitch(const char* name)
{
    CString wanted = NormaliseSwitchName(name, NULL);
    for (int i = 0; i < GetSwitchCount(); ++i) {
        if (m_arrSwitches[i].m_strName.CompareNoCase(wanted) == 0)
            return i;
    }
    return -1;
}

void CPathParser::SetSwitch(const char* name, const char* value)
{
    // The search also parses the argument text into the list. This must happen before the text is
    // emptied below, or the switches not yet parsed would be lost. A switch that is found keeps
    // its sign and position.
    int index = FindSwitch(name);
    if (index >= 0)
        m_arrSwitches[index].m_strValue = value;
    else
        AddSwitch(name, value);
    m_strArguments.Empty();
}

void CPathParser::RemoveSwitch(int index)
{
    // GetSwitchCount makes sure that the list is filled before the text is discarded.
    if (index < 0 || index >= GetSwitchCount())
        return;
    m_arrSwitches.RemoveAt(index);
    m_strArguments.Empty();
}

void CPathParser::SetArguments(const char* text)
{
    // An empty list makes the next switch query parse the new text.
    m_arrSwitches.RemoveAll();
    m_strArguments = text;
}

BOOL CPathParser::ReadFileInfo()
{
    // Zeroed first, so that a file that cannot be opened leaves no values from an earlier read.
    memset(&m_FileInfo, 0, sizeof(m_FileInfo));
    // Only reading is shared, so the open fails while another handle has the file open for
    // writing. Folders fail too, since opening one needs a backup flag that is not given.
    HANDLE h = ::CreateFileA(RebuiltPath(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL ok = ::GetFileInformationByHandle(h, &m_FileInfo);
    ::CloseHandle(h);
    return ok;
}

BOOL CPathParser::GetFileSize(DWORD* pSizeLowHigh)
{
    if (!ReadFileInfo())
        return FALSE;
    if (pSizeLowHigh != NULL) {
        // The size is high * 4294967296 + low: a file of 5368709120 bytes gives low 1073741824 and
        // high 1.
        pSizeLowHigh[0] = m_FileInfo.nFileSizeLow;
        pSizeLowHigh[1] = m_FileInfo.nFileSizeHigh;
    }
    return TRUE;
}

BOOL CPathParser::GetFileTime(CTime& out, int which)
{
    // These are addresses inside m_FileInfo, so they may be taken before ReadFileInfo fills it;
    // the values are read only afterwards. On failure the output stays untouched.
    const FILETIME* times[] = {&m_FileInfo.ftCreationTime, &m_FileInfo.ftLastAccessTime,
                               &m_FileInfo.ftLastWriteTime};
    if (which < 0 || which > 2 || !ReadFileInfo())
        return FALSE;
    out = CTime(*times[which]);
    return TRUE;
}
