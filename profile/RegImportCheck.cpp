/*
 * Checks a .reg file before its import: every key line must lie at or below one of the given keys,
 * and nothing may be deleted. CheckRegFileImport reads the whole file, turns it into wide text and
 * walks it line by line, returning at the first objection. Text that two readers could split
 * differently is refused, not interpreted. AddRegistryRoots and RegistryKeyOfTreePath supply full
 * key names of the kind the check compares with.
 */
#include "RegImportCheck.h"

#include <stdio.h>

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Full names only: a short form such as "HKCU" matches none of them.
const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                              "HKEY_USERS",        "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

struct FileCloser
{
    void operator()(FILE* f) const { fclose(f); }
};

bool ReadBytes(const CString& path, std::string& bytes)
{
    std::unique_ptr<FILE, FileCloser> f(fopen(path, "rb"));
    if (!f)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f.get())) > 0)
        bytes.append(buffer, n);
    // fread returns 0 at the end and on an error alike. Without this test a partly read file would
    // be judged as if it were whole.
    return !ferror(f.get());
}

// The file as the registry editors read it: UTF-16 after its mark (read in
// place: a whole-registry export can be large), else ANSI converted into wide.
bool Decode(const std::string& bytes, std::wstring& converted, std::wstring_view& text)
{
    // The resulting view points into bytes for UTF-16 and into converted for ANSI, so the caller
    // must keep both alive and unchanged while using it.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // An odd size leaves half a character at the end.
        if (bytes.size() % 2 != 0)
            return false;
        text = std::wstring_view(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        return true;
    }
    converted.clear();
    if (!bytes.empty()) {
        const int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), NULL, 0);
        if (n <= 0)
            return false;
        converted.assign(static_cast<size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &converted[0], n);
    }
    text = converted;
    return true;
}

std::wstring Wide(const CString& text)
{
    std::string bytes(text.GetString(), static_cast<size_t>(text.GetLength()));
    std::wstring converted;
    std::wstring_view view;
    Decode(bytes, converted, view);
    // Copied, because the view points into locals of this function.
    return std::wstring(view);
}

std::wstring Upper(std::wstring text)
{
    // The allowed keys and the names in the file both pass through here, which makes the later
    // comparison ignore case.
    if (!text.empty())
        ::CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

size_t SkipBlanks(std::wstring_view line, size_t i)
{
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t'))
        ++i;
    return i;
}

// A key name without empty, "." or ".." components: nothing a reader could
// take for a path step.
bool HasPlainComponents(std::wstring_view name)
{
    // An empty name, a doubled backslash and a trailing one each produce an empty component and
    // are refused.
    size_t start = 0;
    for (;;) {
        const size_t end = name.find(L'\\', start);
        const std::wstring_view part =
            name.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
        if (part.empty() || part == L"." || part == L"..")
            return false;
        if (end == std::wstring::npos)
            return true;
        start = end + 1;
    }
}

// The key itself or one below it; the registry ignores case.
bool IsWithin(const std::wstring& upperName, const std::vector<std::wstring>& upperKeys)
{
    for (const std::wstring& key : upperKeys) {
        // The match must end at a component: "HKEY_CURRENT_USER\Soft" does not cover
        // "HKEY_CURRENT_USER\Software". With no keys in the list nothing is within.
        if (upperName.compare(0, key.size(), key) == 0 &&
            (upperName.size() == key.size() || upperName[key.size()] == L'\\'))
            return true;
    }
    return false;
}

// "$$P_" followed by upper-case letters, digits or "_" and "$$".
bool HasMacro(std::wstring_view text)
{
    // Goes on one character after a failed start, so in "$$P_$$P_A$$" the second start is still
    // found.
    for (size_t at = text.find(L"$$P_"); at != std::wstring_view::npos; at = text.find(L"$$P_", at + 1)) {
        size_t i = at + 4;
        while (i < text.size() && ((text[i] >= L'A' && text[i] <= L'Z') || (text[i] >= L'0' && text[i] <= L'9') ||
                                   text[i] == L'_'))
            ++i;
        // At least one character must stand between the two markers.
        if (i > at + 4 && text.substr(i, 2) == L"$$")
            return true;
    }
    return false;
}

// The position right after "=" and its blanks, or npos when the line has no
// "=" there.
size_t DataStart(std::wstring_view line, size_t i)
{
    // For "Name" = - this gives the position of the minus sign. With nothing after "=" it gives
    // the line's length, which the caller's range test rejects just like npos.
    i = SkipBlanks(line, i);
    if (i >= line.size() || line[i] != L'=')
        return std::wstring::npos;
    return SkipBlanks(line, i + 1);
}

// At most a line's worth: the text goes into the run's report.
CString Narrow(std::wstring_view text)
{
    const size_t kMaxLength = 260;
    if (text.size() > kMaxLength)
        text = text.substr(0, kMaxLength);
    CString out;
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), NULL, 0, NULL, NULL);
    if (n > 0) {
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.GetBuffer(n), n, NULL,
                              NULL);
        // The conversion got an explicit length and wrote no terminator, so the length has to be
        // passed here.
        out.ReleaseBuffer(n);
    }
    return out;
}

}  // namespace

RegImportCheck CheckRegFileImport(const CString& path, const CStringArray& keys, BOOL bExpanded, CString* pDetail)
{
    try {
        std::string bytes;
        if (!ReadBytes(path, bytes))
            return kRegImportUnreadable;
        std::wstring converted;
        std::wstring_view text;
        // A NUL ends a line early for one reader and not for another.
        if (!Decode(bytes, converted, text) || text.find(L'\0') != std::wstring_view::npos)
            return kRegImportNotRegFile;

        std::vector<std::wstring> allowed;
        for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
            std::wstring key = Upper(Wide(keys[i]));
            // IsWithin expects a backslash right after the key, so one at the key's own end would
            // keep every sub-key from matching.
            while (!key.empty() && key.back() == L'\\')
                key.pop_back();
            if (!key.empty())
                allowed.push_back(key);
        }

        bool bHeader = true;
        // The "<=" lets an empty text through once, so it fails the header test instead of passing
        // as a file without objections.
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find(L'\n', start);
            if (end == std::wstring_view::npos)
                end = text.size();
            std::wstring_view line = text.substr(start, end - start);
            start = end + 1;
            if (!line.empty() && line.back() == L'\r')
                line.remove_suffix(1);
            // A lone CR is a line end to some readers only.
            if (line.find(L'\r') != std::wstring_view::npos)
                return kRegImportNotRegFile;
            size_t i = SkipBlanks(line, 0);
            if (bHeader) {
                // The older text form without sections writes wherever its lines say.
                const std::wstring_view header = line.substr(i);
                // The first line must be exactly one of the two headers, apart from leading
                // blanks; a blank line or trailing text before it ends is refused.
                if (header != L"REGEDIT4" && header != L"Windows Registry Editor Version 5.00")
                    return kRegImportNotRegFile;
                bHeader = false;
                continue;
            }
            if (i >= line.size())
                continue;
            if (line[i] == L'[') {
                i = SkipBlanks(line, i + 1);
                // The last bracket closes the name, because a key name may itself contain one:
                // "[HKEY_CURRENT_USER\A]B]" names the key "A]B".
                const size_t close = line.rfind(L']');
                // Filled before the tests, so it also holds the last key line when none of them
                // objects.
                if (pDetail != NULL)
                    *pDetail = Narrow(line);
                // "[-key]" deletes a key with everything below it, and is refused even inside the
                // allowed keys.
                if (i < line.size() && line[i] == L'-')
                    return kRegImportDeletes;
                // "[]" has its closing bracket where the name should start and is refused here.
                if (close == std::wstring_view::npos || close <= i)
                    return kRegImportNotRegFile;
                const std::wstring_view name = line.substr(i, close - i);
                // The components are tested too, because a name like "key\..\other" would pass the
                // comparison of beginnings.
                if (!HasPlainComponents(name) || !IsWithin(Upper(std::wstring(name)), allowed))
                    return kRegImportOutside;
                continue;
            }
            // Stays npos for comments, continued data and other lines, which then fail the range
            // test below and are passed over.
            size_t data = std::wstring_view::npos;
            if (line[i] == L'@') {
                data = DataStart(line, i + 1);
            } else if (line[i] == L'"') {
                // The value name ends at the first quote that no backslash escapes.
                size_t j = i + 1;
                // A backslash takes the next character with it: in "a\"b"=- the name runs to the
                // third quote. The step of 2 can go past the end, so j is tested again afterwards.
                while (j < line.size() && line[j] != L'"')
                    j += line[j] == L'\\' ? 2 : 1;
                if (j < line.size())
                    data = DataStart(line, j + 1);
            }
            // A minus sign as the data deletes the value.
            if (data < line.size() && line[data] == L'-') {
                if (pDetail != NULL)
                    *pDetail = Narrow(line);
                return kRegImportDeletes;
            }
        }
        // Searches the whole text, comments and value data included.
        if (bExpanded && HasMacro(text))
            return kRegImportMacro;
        return kRegImportOk;
    } catch (const std::bad_alloc&) {
        // Without memory the file was not fully checked, so it must not come back as kRegImportOk.
        return kRegImportUnreadable;
    } catch (CException* e) {
        e->Delete();
        return kRegImportUnreadable;
    }
}

void AddRegistryRoots(CStringArray& keys)
{
    // With these as the allowed keys any key below a root is accepted; deletions and malformed
    // lines are still refused.
    for (const char* root : kRoots)
        keys.Add(root);
}

CString RegistryKeyOfTreePath(const CString& treePath)
{
    CString key = treePath;
    key.TrimRight('\\');
    for (const char* root : kRoots) {
        const int n = static_cast<int>(strlen(root));
        // The root must be a whole component, so "HKEY_USERS2" is not taken for "HKEY_USERS". The
        // key is returned in its own case, without trailing backslashes; a path under no root
        // gives an empty string.
        if (key.GetLength() >= n && key.Left(n).CompareNoCase(root) == 0 &&
            (key.GetLength() == n || key[n] == '\\'))
            return key;
    }
    return CString();
}
