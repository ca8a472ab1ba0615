/*
 * Lets tests change registry keys and read the result through a separate program. A key is copied
 * to a place under HKEY_CURRENT_USER and deleted for the life of a SavedKey, whose destructor
 * drops what the test wrote and copies the old content back. Queries run reg.exe with its output
 * sent into a pipe, and the text is then split into typed values. The remaining helpers turn hex
 * text into bytes and decrypt blobs, so stored secrets can be compared as plain text.
 */
#include "RegistryTestSupport.h"

#include <wincrypt.h>

namespace qxtest {

namespace {

const char kBackupKey[] = "Software\\QuillmoorTest\\Saved";

}  // namespace

SavedKey::SavedKey(HKEY root, const char* path, int slot) : m_root(root), m_path(path)
{
    // Test programs run side by side: each keeps its copies apart.
    m_backup = kBackupKey;
    m_backup += '\\';
    // Process 1234 with slot 0 keeps its copy under Saved\1234\0. A copy already there, as from an
    // earlier process with the same id, is deleted before use.
    m_backup += std::to_string(::GetCurrentProcessId());
    m_backup += '\\';
    m_backup += std::to_string(slot);
    ::RegDeleteTreeA(HKEY_CURRENT_USER, m_backup.c_str());
    HKEY h;
    // If the key does not exist, m_saved stays false and the destructor just deletes what the test
    // created.
    if (::RegOpenKeyExA(root, path, 0, KEY_READ, &h) == ERROR_SUCCESS)
    {
        HKEY b;
        ::RegCreateKeyA(HKEY_CURRENT_USER, m_backup.c_str(), &b);
        m_saved = ::RegCopyTreeA(h, NULL, b) == ERROR_SUCCESS;
        ::RegCloseKey(b);
        ::RegCloseKey(h);
    }
    ::RegDeleteTreeA(root, path);
}

SavedKey::~SavedKey()
{
    ::RegDeleteTreeA(m_root, m_path.c_str());
    if (m_saved)
    {
        HKEY b, h;
        ::RegOpenKeyExA(HKEY_CURRENT_USER, m_backup.c_str(), 0, KEY_READ, &b);
        ::RegCreateKeyA(m_root, m_path.c_str(), &h);
        ::RegCopyTreeA(b, NULL, h);
        ::RegCloseKey(h);
        ::RegCloseKey(b);
    }
    ::RegDeleteTreeA(HKEY_CURRENT_USER, m_backup.c_str());
    // The process's own key goes once its last copy has (it fails while
    // another copy is kept).
    ::RegDeleteKeyA(HKEY_CURRENT_USER, m_backup.substr(0, m_backup.rfind('\\')).c_str());
}

std::string RunReg(const std::string& args)
{
    // The handles are made inheritable so the child can write to the pipe; the read end is then
    // taken out of inheritance, as it belongs to this side alone.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
    HANDLE readEnd, writeEnd;
    if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return "";
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    char system[MAX_PATH];
    ::GetSystemDirectoryA(system, MAX_PATH);
    std::string exe = std::string(system) + "\\reg.exe";
    std::string cmd = "\"" + exe + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    // Errors go into the same pipe, so a failed command returns its message as text.
    si.hStdError = writeEnd;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    BOOL started = ::CreateProcessA(exe.c_str(), &cmd[0], NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL,
                                    system, &si, &pi);
    ::CloseHandle(writeEnd);
    std::string out;
    if (started)
    {
        char buf[4096];
        DWORD got;
        // The loop ends when the last write handle is closed, which is why this process closes its
        // own copy first. Reading comes before waiting, since a child facing a full pipe would
        // block and not exit.
        while (::ReadFile(readEnd, buf, sizeof(buf), &got, NULL) && got > 0)
            out.append(buf, got);
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
    ::CloseHandle(readEnd);
    return out;
}

// "    name    REG_TYPE    data" lines of `reg query`.
std::map<std::string, RegValue> RegQuery(const std::string& key)
{
    std::map<std::string, RegValue> values;
    std::string out = RunReg("query \"" + key + "\"");
    size_t pos = 0;
    while (pos < out.size())
    {
        size_t end = out.find('\n', pos);
        std::string line = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? out.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string sep = "    ";
        if (line.compare(0, 4, sep) != 0)
            continue;
        // Looking for the gap together with REG_ lets a name contain spaces. In "    Count
        // REG_DWORD    0x5" t is 9 and d is 22, giving Count, REG_DWORD and 0x5.
        size_t t = line.find(sep + "REG_", 4);
        if (t == std::string::npos)
            continue;
        std::string name = line.substr(4, t - 4);
        size_t d = line.find(sep, t + 4);
        RegValue v;
        v.type = line.substr(t + 4, d == std::string::npos ? std::string::npos : d - t - 4);
        v.data = d == std::string::npos ? "" : line.substr(d + 4);
        values[name == "(Default)" ? "" : name] = v;
    }
    return values;
}

std::vector<BYTE> FromHex(const std::string& hex)
{
    std::vector<BYTE> bytes;
    // An odd last digit is dropped: "0AFF1" gives 0A and FF. std::stoi throws on a pair that does
    // not start with a hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

bool Unprotect(const std::vector<BYTE>& blob, std::string& text)
{
    DATA_BLOB in = {static_cast<DWORD>(blob.size()), const_cast<BYTE*>(blob.data())};
    DATA_BLOB out = {};
    if (!::CryptUnprotectData(&in, NULL, NULL, NULL, NULL, 0, &out))
        return false;
    // The length is passed along, so zero bytes inside the text survive. The API allocated the
    // buffer, and LocalFree releases it. On failure text is left as it was.
    text.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
    ::LocalFree(out.pbData);
    return true;
}

}  // namespace qxtest
