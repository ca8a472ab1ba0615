/*
 * Writes registry keys to .reg text files, either by running regedit or by reading values through
 * the registry API and formatting them as REGEDIT4 lines. The exporting methods return the file's
 * path, or an empty string when they have no file to hand back. ExportKeyList gathers several keys
 * into one file, joining later whole-key exports on through AppendRegFile. Unicode files from
 * regedit can go through ConvertToRegedit4, which turns the file's text and then the UTF-16 inside
 * hex values into ANSI. FormatValue serves both the direct writers and that re-encoding. The key
 * list must be set after construction, because Initialize clears it.
 */
#include "CDataRegFile.h"

#include "CBackupFilterManager.h"
#include "CBackupManager.h"
#include "CGlobals.h"
#include "FileFunctions.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Closes the stream on each early return; unique_ptr skips the deleter for null, so a failed fopen
// can be held and tested too.
struct FileCloser
{
    void operator()(FILE* f) const { fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// HKEY is itself a pointer type, so KeyPtr strips that pointer to make unique_ptr hold the handle
// as it is. Wrap a key only after a successful open.
struct KeyCloser
{
    void operator()(HKEY h) const { ::RegCloseKey(h); }
};
using KeyPtr = std::unique_ptr<std::remove_pointer<HKEY>::type, KeyCloser>;

// A bare file name gives "." because GetTempFileName needs a directory. Keeping the temporary file
// in the target's own folder lets the later move stay on one volume.
CString FolderOf(const CString& strPath)
{
    int n = strPath.ReverseFind('\\');
    return n < 0 ? CString(".") : strPath.Left(n);
}

// Writes text to a fresh file beside strPath and moves it over strPath, so a
// failure leaves the old file as it was.
BOOL ReplaceFileBytes(const CString& strPath, const std::string& bytes)
{
    char szTemp[MAX_PATH];
    // With 0 as the unique number, this call creates the file as well as naming it, so a failure
    // further down has to delete it.
    if (!::GetTempFileNameA(FolderOf(strPath), "QXR", 0, szTemp))
        return FALSE;
    FILE* f = fopen(szTemp, "wb");
    BOOL bOk = f != nullptr;
    if (f)
    {
        bOk = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // Closing flushes buffered bytes and can fail on a full disk, so its result counts. fclose
        // stands first in the condition so that the file is closed even after a short write; it
        // must be closed before the move.
        bOk = fclose(f) == 0 && bOk;
    }
    if (bOk && ::MoveFileExA(szTemp, strPath, MOVEFILE_REPLACE_EXISTING))
        return TRUE;
    ::DeleteFileA(szTemp);
    return FALSE;
}

// Writes each byte as two hex digits and a comma, the last one included: 01 ff becomes "01,ff,"
// and a line end. No data gives just the line end.
void AppendBytes(CString& strText, const BYTE* pData, DWORD dwLength)
{
    CString strByte;
    for (DWORD i = 0; i < dwLength; i++)
    {
        strByte.Format("%02x,", pData[i]);
        // The test i + 1 < dwLength keeps a continuation backslash from following the last byte,
        // where it would pull the next line into this value.
        strText += strByte;
        // 22 bytes on the first line, 21 on each further one.
        if (i != 0 && i % 21 == 0 && i + 1 < dwLength)
            strText += "\\\n";
    }
    strText += "\n";
}

// Escapes backslashes and quotes, the two characters with a meaning inside a quoted .reg string:
// C:\a becomes "C:\\a". Value names and string data both go through here.
CString Quote(const CString& strText)
{
    CString strOut = "\"";
    for (int i = 0; i < strText.GetLength(); i++)
    {
        char c = strText[i];
        if (c == '\\' || c == '"')
            strOut += '\\';
        strOut += c;
    }
    return strOut + "\"";
}

// Values whose type FormatValue does not handle come back as empty text and are left out of the
// file. An empty name is the key's default value, written as "@".
void WriteValueLine(FILE* pFile, const CString& strName, DWORD dwType, const BYTE* pData, DWORD dwLength)
{
    CString strText;
    CDataRegFile::FormatValue(dwType, pData, dwLength, strText);
    if (strText.IsEmpty())
        return;
    CString strLine = strName.IsEmpty() ? CString("@ = ") : Quote(strName) + " = ";
    strLine += strText;
    fputs(strLine, pFile);
}

// Seeks to the end first, because a stream opened for appending may report position 0 before its
// first write even when the file has content.
BOOL IsFileEmpty(FILE* pFile)
{
    fseek(pFile, 0, SEEK_END);
    return ftell(pFile) == 0;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where the "=" after a value name is: past a quoted name (with its escapes)
// or past "@"; npos for lines that are no value lines.
size_t ValueEquals(const std::string& line)
{
    // For "a\"b"="x" the loop steps over the escaped quote at index 3, stops at the closing quote
    // at 5, and the result is 6. Searching for the first "=" would go wrong on names that contain
    // one.
    size_t i = 0;
    if (line.empty())
        return std::string::npos;
    if (line[0] == '@')
        i = 1;
    else if (line[0] == '"')
    {
        for (i = 1; i < line.size() && line[i] != '"'; i++)
            if (line[i] == '\\')
                i++;
        if (i >= line.size())
            return std::string::npos;
        i++;
    }
    else
        return std::string::npos;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        i++;
    return i < line.size() && line[i] == '=' ? i : std::string::npos;
}

// A hex(2) or hex(7) value of a Unicode export holds UTF-16 text; in a
// REGEDIT4 file the same bytes must be ANSI, or the import would read them
// as ANSI and store every second byte as a character.
bool ReencodeWideHex(const std::string& logical, std::string& out)
{
    // Takes the value as one line with its continuations joined. Returns false, leaving out
    // untouched, for anything but a hex(2) or hex(7) value, so the caller can keep the original
    // lines.
    size_t eq = ValueEquals(logical);
    if (eq == std::string::npos)
        return false;
    size_t t = eq + 1;
    while (t < logical.size() && logical[t] == ' ')
        t++;
    std::string rest = logical.substr(t);
    if (rest.compare(0, 7, "hex(2):") != 0 && rest.compare(0, 7, "hex(7):") != 0)
        return false;
    // The prefix is seven characters long and the type digit stands at index 4; the data starts at
    // index 7.
    DWORD dwType = rest[4] == '2' ? REG_EXPAND_SZ : REG_MULTI_SZ;
    std::vector<BYTE> bytes;
    // Holds the first digit of a pair until the second arrives. Commas and the indentation of
    // continuation lines are no hex digits and are skipped, so they need no parsing of their own.
    int hi = -1;
    for (size_t i = 7; i < rest.size(); i++)
    {
        int d = HexDigit(rest[i]);
        if (d < 0)
            continue;
        if (hi < 0)
            hi = d;
        else
        {
            bytes.push_back(BYTE(hi * 16 + d));
            hi = -1;
        }
    }
    // For 25,00,41,00,00,00 there are three UTF-16 units, which become the bytes 25,41,00. The
    // explicit count makes the conversion carry over the terminating nulls in the data, including
    // those between the strings of a hex(7) list, instead of stopping at the first.
    int nChars = int(bytes.size() / 2);
    std::string ansi;
    if (nChars > 0)
    {
        int n = ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(bytes.data()), nChars, NULL, 0, NULL, NULL);
        ansi.resize(n);
        ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(bytes.data()), nChars, &ansi[0], n, NULL, NULL);
    }
    CString strText;
    CDataRegFile::FormatValue(dwType, reinterpret_cast<const BYTE*>(ansi.data()), DWORD(ansi.size()), strText);
    out = logical.substr(0, eq) + "=" + std::string(strText);
    out.pop_back();  // the caller ends the line
    return true;
}

}  // namespace

CDataRegFile::CDataRegFile(CString strFolder)
{
    Initialize(strFolder);
}

CDataRegFile::CDataRegFile(CString strFileName, CString strKey, CString strFolder)
    : m_strFileName(strFileName), m_strKey(strKey)
{
    Initialize(strFolder);
}

// Shared by both constructors. Without a folder from the caller it makes a temporary one below the
// run's work folder; with no work folder either, m_strFolder stays empty. One trailing backslash
// is cut off.
int CDataRegFile::Initialize(CString strFolder)
{
    CDataBase::Initialize();
    m_strFolder = strFolder;
    if (m_strFolder.IsEmpty()) {
        // No work folder is no folder: an empty parent would mean the
        // system's temporary folder, not the run's.
        const CString work = theBackupManager.m_ProjectDataManager.GetWorkFolder();
        if (!work.IsEmpty())
            m_strFolder = theGlobals.CreateTempFolder(work);
    }
    if (m_strFolder.GetLength() > 0 && m_strFolder[m_strFolder.GetLength() - 1] == '\\')
        m_strFolder = m_strFolder.Left(m_strFolder.GetLength() - 1);
    // ExportKeyList returns an empty string until a caller sets this list.
    m_pKeyList = nullptr;
    return 0;
}

CString CDataRegFile::RegeditCommand()
{
    char szWindows[MAX_PATH];
    // When the buffer is too small the call returns the needed size instead of the copied length,
    // so a result of MAX_PATH or more means the buffer holds no usable path.
    UINT n = ::GetWindowsDirectoryA(szWindows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        szWindows[0] = 0;
    return CString("\"") + szWindows + "\\regedit.exe\"";
}

// Blocks until the program ends. TRUE means that it was started and waited for, not that it
// succeeded; the exporting callers therefore also check that the output file exists.
BOOL CDataRegFile::RunProgram(CString strCommandLine, DWORD* pExitCode)
{
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcess takes a non-const command line, hence the copy of its own.
    std::string cmd(strCommandLine);
    if (!::CreateProcessA(NULL, &cmd[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return FALSE;
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    if (pExitCode != NULL && !::GetExitCodeProcess(pi.hProcess, pExitCode))
        *pExitCode = ::GetLastError();
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return TRUE;
}

// Here m_strKey is relative to HKEY_CURRENT_USER, whereas ExportKey expects it to begin with the
// root's name. The file is left in the encoding regedit gave it.
CString CDataRegFile::ExportUserKey()
{
    CString strPath = GetPath();
    if (strPath.IsEmpty())
        return "";
    CString strCmd = RegeditCommand() + " -e \"" + strPath + "\" \"HKEY_CURRENT_USER\\" + m_strKey + "\"";
    if (RunProgram(strCmd) && PathExists(strPath))
        return strPath;
    return "";
}

CString CDataRegFile::ExportKey(BOOL bUseRegedit, BOOL bConvert)
{
    CString strPath = GetPath();
    if (strPath.IsEmpty())
        return "";
    // No key means an export of the whole registry, whatever bUseRegedit says. bConvert has no
    // effect on this route.
    if (m_strKey.IsEmpty())
    {
        CString strCmd = RegeditCommand() + " -e \"" + strPath + "\"";
        return RunProgram(strCmd) && PathExists(strPath) ? strPath : CString();
    }
    if (bUseRegedit)
    {
        CString strCmd = RegeditCommand() + " -e \"" + strPath + "\" \"" + m_strKey + "\"";
        if (!RunProgram(strCmd) || !PathExists(strPath))
            return "";
        if (bConvert)
            ConvertToRegedit4(strPath);
        return strPath;
    }
    // The direct route writes the values of this one key without its subkeys; regedit exports the
    // whole branch. The text is ANSI from the start, so bConvert does not matter here.
    FilePtr f(fopen(strPath, "wt"));
    if (!f)
        return "";
    fputs("REGEDIT4\n", f.get());
    HKEY hRoot;
    CString strSubKey;
    if (HKeyFromName(m_strKey, hRoot, strSubKey))
        WriteAllValues(hRoot, strSubKey, f.get(), m_strKey);
    return strPath;
}

CString CDataRegFile::WriteKeyValues(CString strKey, CStringArray* pValueNames)
{
    // Without names there is nothing to write, and returning before fopen avoids leaving a file
    // with just a header.
    if (!pValueNames || pValueNames->GetSize() == 0)
        return "";
    CString strPath = GetPath();
    if (strPath.IsEmpty())
        return "";
    FilePtr f(fopen(strPath, "wt"));
    if (!f)
        return "";
    fputs("REGEDIT4\n", f.get());
    HKEY hRoot;
    CString strSubKey;
    if (HKeyFromName(strKey, hRoot, strSubKey))
        WriteListedValues(hRoot, strSubKey, f.get(), strKey, pValueNames);
    return strPath;
}

// Items flagged as whole keys and without value names go through regedit; the others are appended
// directly, as listed values or as all values of the key. An item that fails is skipped and the
// rest go on.
CString CDataRegFile::ExportKeyList(BOOL bConvert)
{
    if (!m_pKeyList || m_pKeyList->GetSize() == 0)
        return "";
    CString strMain = GetPath();
    if (strMain.IsEmpty())
        return "";
    for (INT_PTR i = 0; i < m_pKeyList->GetSize(); i++)
    {
        CRegKeyItem* pItem = static_cast<CRegKeyItem*>(m_pKeyList->GetAt(i));
        if (pItem->m_bWholeKey && pItem->m_arValueNames.GetSize() == 0)
        {
            // Regedit replaces its output file, so the first item may export straight into the
            // main file, but a later one needs a file of its own that is then appended.
            CString strTarget = strMain;
            if (i > 0)
            {
                char szTemp[MAX_PATH];
                if (!::GetTempFileNameA(m_strFolder, "QXR", 0, szTemp))
                    continue;
                ::DeleteFileA(szTemp);
                // Reuses the unique temporary name with a .reg extension. The dot must come after
                // the last backslash, or a dot in a folder name would cut the path short.
                strTarget = szTemp;
                int nDot = strTarget.ReverseFind('.');
                if (nDot > strTarget.ReverseFind('\\'))
                    strTarget = strTarget.Left(nDot);
                strTarget += ".reg";
            }
            CString strCmd = RegeditCommand() + " -e \"" + strTarget + "\" \"" + pItem->m_strKey + "\"";
            if (!RunProgram(strCmd) || !PathExists(strTarget))
                continue;
            if (bConvert)
                ConvertToRegedit4(strTarget);
            if (i > 0 && AppendRegFile(strMain, strTarget))
                ::DeleteFileA(strTarget);
            continue;
        }
        if (!PathExists(strMain))
        {
            FilePtr create(fopen(strMain, "wt"));
            if (!create)
                continue;
        }
        // Opened anew for each item and closed when the iteration ends, so that the main file is
        // free when AppendRegFile opens it for a later item.
        FilePtr f(fopen(strMain, "at"));
        if (!f)
            continue;
        // The header belongs at the top once, so it is written just when no earlier item has put
        // anything into the file.
        if (IsFileEmpty(f.get()))
            fputs("REGEDIT4\n", f.get());
        HKEY hRoot;
        CString strSubKey;
        if (!HKeyFromName(pItem->m_strKey, hRoot, strSubKey))
            continue;
        if (pItem->m_arValueNames.GetSize() > 0)
            WriteListedValues(hRoot, strSubKey, f.get(), pItem->m_strKey, &pItem->m_arValueNames);
        else
            WriteAllValues(hRoot, strSubKey, f.get(), pItem->m_strKey);
    }
    return PathExists(strMain) ? strMain : CString();
}

// The section line is written once the key is open, so a missing key leaves no trace. Names that
// cannot be read are skipped; an empty name reads the default value.
void CDataRegFile::WriteListedValues(HKEY hRoot, CString strSubKey, FILE* pFile, CString strKeyName,
                                     CStringArray* pNames)
{
    HKEY hKey;
    if (::RegOpenKeyExA(hRoot, strSubKey, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return;
    KeyPtr key(hKey);
    fprintf(pFile, "\n[%s]\n", (LPCSTR)strKeyName);
    for (INT_PTR i = 0; i < pNames->GetSize(); i++)
    {
        CString strName = pNames->GetAt(i);
        DWORD dwType = 0, dwLength = 0;
        if (::RegQueryValueExA(hKey, strName, NULL, &dwType, NULL, &dwLength) != ERROR_SUCCESS)
            continue;
        // The first query gave the size, the second fetches the data. The extra byte keeps the
        // buffer from being empty when the value has no data.
        std::vector<BYTE> data(dwLength + 1);
        if (::RegQueryValueExA(hKey, strName, NULL, &dwType, data.data(), &dwLength) != ERROR_SUCCESS)
            continue;
        WriteValueLine(pFile, strName, dwType, data.data(), dwLength);
    }
}

void CDataRegFile::WriteAllValues(HKEY hRoot, CString strSubKey, FILE* pFile, CString strKeyName)
{
    HKEY hKey;
    if (::RegOpenKeyExA(hRoot, strSubKey, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return;
    KeyPtr key(hKey);
    // Written before the values are enumerated, so a key without values still appears in the file
    // and is created on import.
    fprintf(pFile, "\n[%s]\n", (LPCSTR)strKeyName);
    DWORD dwMaxName = 0, dwMaxData = 0;
    if (::RegQueryInfoKeyA(hKey, NULL, NULL, NULL, NULL, NULL, NULL, NULL, &dwMaxName, &dwMaxData, NULL, NULL) !=
        ERROR_SUCCESS)
        return;
    // The reported longest name leaves out its terminating null, which RegEnumValue needs room
    // for.
    std::vector<char> name(dwMaxName + 1);
    std::vector<BYTE> data(dwMaxData + 1);
    for (DWORD i = 0;; i++)
    {
        // Both lengths are input and output: each call overwrites them with the sizes of that
        // value, so they must be reset to the full buffer sizes every time round.
        DWORD dwName = DWORD(name.size()), dwData = DWORD(data.size()), dwType = 0;
        LONG rc = ::RegEnumValueA(hKey, i, name.data(), &dwName, NULL, &dwType, data.data(), &dwData);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            continue;
        WriteValueLine(pFile, CString(name.data(), int(dwName)), dwType, data.data(), dwData);
    }
}

// Gives the text after the "=" with its line end. Types not listed leave strText empty, which
// WriteValueLine takes as a sign to write nothing.
void CDataRegFile::FormatValue(DWORD dwType, const BYTE* pData, DWORD dwLength, CString& strText)
{
    strText.Empty();
    switch (dwType)
    {
    case REG_SZ:
    {
        // Registry strings may lack a terminating null or carry bytes after it, so the length is
        // bounded by dwLength and the quoted form ends at the first null. The hex(1) form keeps
        // all bytes.
        DWORD n = 0;
        while (n < dwLength && pData[n] != 0)
            n++;
        bool bControl = false;
        for (DWORD i = 0; i < n; i++)
            if (pData[i] < 0x20)
                bControl = true;
        // A quoted string cannot hold a line break: such text goes as bytes.
        if (bControl)
        {
            strText = "hex(1):";
            AppendBytes(strText, pData, dwLength);
            break;
        }
        strText = Quote(CString(reinterpret_cast<const char*>(pData), int(n))) + "\n";
        break;
    }
    case REG_DWORD:
        // The dword form has room for exactly four bytes: a value of 10 becomes dword:0000000a.
        // Data of another length is kept byte for byte as hex(4).
        if (dwLength == 4)
        {
            DWORD dw;
            memcpy(&dw, pData, 4);
            strText.Format("dword:%08x\n", (unsigned)dw);
        }
        else
        {
            strText = "hex(4):";
            AppendBytes(strText, pData, dwLength);
        }
        break;
    case REG_BINARY:
        strText = "hex:";
        AppendBytes(strText, pData, dwLength);
        break;
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
    case REG_RESOURCE_LIST:
    case REG_FULL_RESOURCE_DESCRIPTOR:
    case REG_RESOURCE_REQUIREMENTS_LIST:
        strText.Format("hex(%d):", (int)dwType);
        AppendBytes(strText, pData, dwLength);
        break;
    default:
        break;
    }
}

void CDataRegFile::ConvertToRegedit4(CString strPath)
{
    // FALSE covers a file without the UTF-16 mark, which is taken as ANSI already and left alone.
    // The conversion comes first because the parsing below works on single-byte text.
    if (!ConvertUnicodeFile(strPath))
        return;
    FILE* in = fopen(strPath, "rb");
    if (!in)
        return;
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof(buf), in)) > 0)
        text.append(buf, got);
    fclose(in);

    std::string out, logical;
    std::vector<std::string> physical;
    // Ends one logical line. A re-encoded value goes out as a single long line, while anything
    // else is written from its physical lines, so its original wrapping survives.
    auto flush = [&]() {
        if (physical.empty())
            return;
        std::string joined;
        if (ReencodeWideHex(logical, joined))
            out += joined + "\r\n";
        else
            for (const std::string& line : physical)
                out += line + "\r\n";
        physical.clear();
        logical.clear();
    };
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("Windows Registry Editor") != std::string::npos)
            line = "REGEDIT4";
        physical.push_back(line);
        logical += line;
        // A trailing backslash marks a continued value. It is dropped from the joined text but
        // stays in the physical line, and the flush waits for the line that ends the value.
        if (!line.empty() && line.back() == '\\')
            logical.pop_back();
        else
            flush();
    }
    // Writes out what is still held when the text ends on a continued line; otherwise nothing is
    // pending and the call does nothing.
    flush();
    ReplaceFileBytes(strPath, out);
}

BOOL CDataRegFile::AppendRegFile(CString strTarget, CString strSource)
{
    if (!PathExists(strTarget) || !PathExists(strSource))
        return FALSE;
    FilePtr target(fopen(strTarget, "at"));
    if (!target)
        return FALSE;
    FilePtr source(fopen(strSource, "rt"));
    if (!source)
        return FALSE;
    // A blank line keeps the first appended section apart from the target's last value, even if
    // the target did not end with a line break.
    fputs("\n", target.get());
    std::string line;
    int c;
    auto emit = [&]() {
        // Drops the source's header, ignoring case, since the target has one of its own.
        if (_stricmp(line.c_str(), "REGEDIT4") != 0)
        {
            fputs(line.c_str(), target.get());
            fputs("\n", target.get());
        }
        line.clear();
    };
    bool bPending = false;
    while ((c = fgetc(source.get())) != EOF)
    {
        if (c == '\n')
        {
            emit();
            bPending = false;
        }
        else
        {
            line += char(c);
            bPending = true;
        }
    }
    // A last line without a line break is still waiting here; without this call it would be lost.
    if (bPending)
        emit();
    return TRUE;
}

// TRUE means that the file was UTF-16 and has been rewritten as ANSI. FALSE means a failure or a
// file without the FF FE mark. Open and write failures show a message box, so a call may wait for
// the user.
BOOL ConvertUnicodeFile(CString strPath)
{
    FILE* f = fopen(strPath, "rb");
    if (!f)
    {
        AfxMessageBox("Failed to open file Unicode file");
        return FALSE;
    }
    std::string bytes;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof(buf), f)) > 0)
        bytes.append(buf, got);
    fclose(f);
    if (bytes.size() < 2 || BYTE(bytes[0]) != 0xFF || BYTE(bytes[1]) != 0xFE)
        return FALSE;
    // The two bytes of the mark are left out of the count and the output: a file of 10 bytes holds
    // 4 UTF-16 units. Bytes spelled out as hex digits keep their UTF-16 layout, which
    // ReencodeWideHex deals with afterwards.
    int nChars = int((bytes.size() - 2) / 2);
    std::string ansi;
    if (nChars > 0)
    {
        LPCWSTR pWide = reinterpret_cast<LPCWSTR>(bytes.data() + 2);
        int n = ::WideCharToMultiByte(CP_ACP, 0, pWide, nChars, NULL, 0, NULL, NULL);
        ansi.resize(n);
        ::WideCharToMultiByte(CP_ACP, 0, pWide, nChars, &ansi[0], n, NULL, NULL);
    }
    if (!ReplaceFileBytes(strPath, ansi))
    {
        AfxMessageBox("Failed to write ANIS Code fille");
        return FALSE;
    }
    return TRUE;
}

// Splits a full key name into root handle and subkey: "HKEY_CURRENT_USER\Software\X" gives that
// root and "Software\X". A root alone gives an empty subkey, which opens the root itself. An
// unknown root returns FALSE with both outputs cleared.
BOOL HKeyFromName(CString strKeyName, HKEY& hRoot, CString& strSubKey)
{
    static const struct
    {
        const char* name;
        HKEY key;
    } kRoots[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},         {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},       {"HKEY_USERS", HKEY_USERS},
        {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA}, {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKEY_DYN_DATA", HKEY_DYN_DATA},
    };
    for (const auto& root : kRoots)
    {
        // The root name may stand anywhere in the text, so whatever comes before it is ignored.
        int n = strKeyName.Find(root.name);
        if (n < 0)
            continue;
        hRoot = root.key;
        int nRest = n + int(strlen(root.name));
        if (nRest < strKeyName.GetLength() && strKeyName[nRest] == '\\')
            nRest++;
        strSubKey = strKeyName.Mid(nRest);
        return TRUE;
    }
    hRoot = NULL;
    strSubKey.Empty();
    return FALSE;
}

BOOL CDataRegFile::CollapseMacrosInFile(CString strPath, CString strProgramFolder)
{
    // The folder is set on the shared filter manager before filtering, with the manager's current
    // exe path handed back to it. An empty folder turns the second argument of the filter call to
    // FALSE.
    theFilterManager.SetAppPath(strProgramFolder, theFilterManager.m_strAppPathExe);
    // Paths in .reg text have their backslashes doubled.
    return theFilterManager.FilterFile_Reverse(strPath, !strProgramFolder.IsEmpty(), TRUE);
}
