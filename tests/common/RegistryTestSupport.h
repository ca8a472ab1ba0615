// Registry helpers for the settings tests: keys moved aside and put back, and
// Wine's own reg.exe as the reader we did not write.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace qxtest {

// Moves a key aside for the test and puts it back afterwards. Each key saved
// at the same time needs its own slot.
class SavedKey
{
public:
    SavedKey(HKEY root, const char* path, int slot);
    ~SavedKey();
    SavedKey(const SavedKey&) = delete;
    SavedKey& operator=(const SavedKey&) = delete;

private:
    HKEY m_root;
    std::string m_path;
    std::string m_backup;
    bool m_saved = false;
};

struct RegValue
{
    std::string type;
    std::string data;
};

// Runs Wine's reg.exe and returns what it printed.
std::string RunReg(const std::string& args);

// The values of one key as `reg query` lists them, by name ("" for the default).
std::map<std::string, RegValue> RegQuery(const std::string& key);

std::vector<BYTE> FromHex(const std::string& hex);

// CryptUnprotectData of a blob stored for the current user.
bool Unprotect(const std::vector<BYTE>& blob, std::string& text);

}  // namespace qxtest
