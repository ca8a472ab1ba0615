/*
 * Renames one component in the key lines of an exported registry file. RenameProfileInRegFile
 * reads the whole file, tells UTF-16 from ANSI by the first two bytes and runs the same template
 * over either kind of text. The file is written again only when at least one line changed, and
 * then through a temporary file that takes its place.
 */
#include "OLProfileRegFile.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring Widen(const CString& text)
{
    // The explicit length keeps the terminator out of the count. Empty text makes the call return
    // 0 and gives an empty string.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), NULL, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), &out[0], n);
    return out;
}

template <typename Char>
bool EqualNoCase(const std::basic_string<Char>& a, const std::basic_string<Char>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only a to z are folded; other letters have to match exactly.
        Char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<Char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<Char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// Renames the component in the key lines of text; the number of lines changed.
template <typename Char>
int RenameInText(std::basic_string<Char>& text, const std::basic_string<Char>& prefix,
                 const std::basic_string<Char>& oldName, const std::basic_string<Char>& newName)
{
    int changed = 0;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find(static_cast<Char>('\n'), lineStart);
        if (lineEnd == std::basic_string<Char>::npos)
            lineEnd = text.size();
        size_t pos = lineStart;
        if (pos < lineEnd && text[pos] == static_cast<Char>('[')) {
            ++pos;
            if (pos < lineEnd && text[pos] == static_cast<Char>('-'))
                ++pos;
            // Strictly longer, so at least one character follows the prefix.
            if (lineEnd - pos > prefix.size() && EqualNoCase(text.substr(pos, prefix.size()), prefix)) {
                const size_t start = pos + prefix.size();
                size_t end = start;
                // The component is compared whole: "Work" does not match "Work2". A line that ends
                // before a backslash or "]" is left alone.
                while (end < lineEnd && text[end] != static_cast<Char>('\\') && text[end] != static_cast<Char>(']'))
                    ++end;
                if (end < lineEnd && EqualNoCase(text.substr(start, end - start), oldName)) {
                    text.replace(start, end - start, newName);
                    // The line end moves with the text behind the name: "Mail" to "Mail 2" shifts
                    // it by 2. Otherwise the next line would be looked for in the wrong place.
                    lineEnd = lineEnd - oldName.size() + newName.size();
                    ++changed;
                }
            }
        }
        lineStart = lineEnd + 1;
    }
    return changed;
}

BOOL ReadAll(const CString& path, std::string& bytes)
{
    HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    const DWORD size = ::GetFileSize(h, NULL);
    bytes.assign(size, '\0');
    DWORD read = 0;
    // An empty file is not read at all and still succeeds, since read stays 0 like size. A short
    // read fails below.
    const BOOL ok = size == INVALID_FILE_SIZE ? FALSE : (size == 0 || ::ReadFile(h, &bytes[0], size, &read, NULL));
    ::CloseHandle(h);
    return ok && read == size;
}

BOOL ReplaceWith(const CString& path, const std::string& bytes)
{
    // Beside the target, so the move stays on one volume.
    const CString temp = path + ".tmp";
    HANDLE h = ::CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    BOOL ok = bytes.empty() || ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, NULL);
    // Flushed before the move, so that the old file is not given up for data that has not reached
    // the disk.
    ok = ok && written == bytes.size() && ::FlushFileBuffers(h);
    ::CloseHandle(h);
    if (!ok || !::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileA(temp);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL RenameProfileInRegFile(const CString& path, const CString& profilesKey, const CString& oldName,
                            const CString& newName)
{
    std::string bytes;
    if (!ReadAll(path, bytes))
        return FALSE;
    // The closing backslash makes the profile name the very next component.
    const CString prefix = "HKEY_CURRENT_USER\\" + profilesKey + "\\";
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // Rounds down: 7 bytes are the mark, two characters and one spare byte, which is put back
        // at the end.
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                           (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        // No matching line is a success too, and the file is not touched.
        if (RenameInText(text, Widen(prefix), Widen(oldName), Widen(newName)) == 0)
            return TRUE;
        // The byte order mark is carried over, then each character follows with its low byte
        // first, as it was read.
        std::string out = bytes.substr(0, 2);
        for (wchar_t c : text) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>((c >> 8) & 0xFF);
        }
        if (bytes.size() % 2 == 1)
            out += bytes.back();
        return ReplaceWith(path, out);
    }
    std::string text = bytes;
    if (RenameInText(text, std::string(prefix.GetString()), std::string(oldName.GetString()),
                     std::string(newName.GetString())) == 0)
        return TRUE;
    return ReplaceWith(path, text);
}
