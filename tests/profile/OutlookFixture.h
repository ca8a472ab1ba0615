// Outlook as a test machine has it: Office version keys with Outlook's
// Options, Categories, account manager and Setup keys, MAPI profiles with
// their settings and personal-folder account entries, and the Outlook folders
// with their files. The Office and profiles keys of the real HKCU are moved
// aside while one lives (CTest lock mail_registry); the local
// application-data folder is a folder of the test, and the resource module
// is the language module beside the test program.
#pragma once
#include <windows.h>
#include <afx.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "RegistryTestSupport.h"

namespace olfix {

extern const char kOfficeKey[];
extern const char kProfilesKey[];
extern const char kAccountsSection[];

struct PstAccount
{
    std::string subkey;
    std::string path;
    std::string display;
    bool isDefault;
};

class OutlookMachine
{
public:
    // roaming: the application-data folder (already redirected by the
    // fixture); local: the folder to stand for local application data.
    OutlookMachine(const CString& roaming, const CString& local);
    ~OutlookMachine();

    void AddOfficeVersion(const char* subkey);
    // Options, Categories and Setup (with "First-Run") of that version's
    // Outlook key, and the account manager key.
    void AddOutlookKeys(int version);
    void AddSetup(int version);
    // A profile with a settings name (Unicode value for 11, string else),
    // "NextAccountID" and one account value in its accounts section.
    void AddProfile(const char* name, const char* settingsName, int version);
    // A personal folder entry of the profile in the value layout of the
    // version (11: Unicode byte values; older: strings).
    void AddPst(const char* profile, const PstAccount& account, int version);
    // A file of an Outlook folder ("Local", "Roaming", "Forms", "Signatures",
    // "Stationery"); its full path.
    CString AddFile(const char* folder, const char* name, const std::string& bytes);
    CString FolderPath(const char* folder) const;

    static std::vector<BYTE> Utf16(const std::string& text);
    static void SetValue(const std::string& key, const char* name, DWORD type, const void* data, DWORD size);
    static void SetString(const std::string& key, const char* name, const std::string& value);
    static bool KeyExists(const std::string& key);
    static std::vector<std::string> SubKeys(const std::string& key);

    CString m_roaming;
    CString m_local;

private:
    std::unique_ptr<qxtest::SavedKey> m_office;
    std::unique_ptr<qxtest::SavedKey> m_profiles;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_localRedirect;
    CString m_savedModule;
};

}  // namespace olfix
