/*
 * Writes an Outlook installation into HKCU and into the test's folders, and puts the machine's own
 * state back afterwards. The constructor saves the Office and profiles keys, redirects local
 * application data and points the resource module at the language library; the destructor undoes
 * this in reverse. Between the two, the Add methods build key paths from the shared constants and
 * write through SetValue or SetString. Profiles and personal folders have two value layouts,
 * chosen by version 11 and above or below it, so both must be written with the same version.
 */
#include "OutlookFixture.h"

#include <shlobj.h>

#include "CGlobals.h"
#include "TestSupport.h"

namespace olfix {

// The extern declarations in the header give these constants external linkage; a namespace-scope
// const would otherwise be visible in this file alone.
const char kOfficeKey[] = "Software\\Microsoft\\Office";
const char kProfilesKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles";
const char kAccountsSection[] = "9375CFF0413111d3B88A00104B2A6676";

namespace {

// Both keys are saved at the same time, so each needs a slot of its own.
const int kOfficeSlot = 281;
const int kProfilesSlot = 282;

}  // namespace

OutlookMachine::OutlookMachine(const CString& roaming, const CString& local) : m_roaming(roaming), m_local(local)
{
    // The keys are saved before any Add method can run, so test data is not written into the
    // user's own Outlook settings.
    m_office.reset(new qxtest::SavedKey(HKEY_CURRENT_USER, kOfficeKey, kOfficeSlot));
    m_profiles.reset(new qxtest::SavedKey(HKEY_CURRENT_USER, kProfilesKey, kProfilesSlot));
    m_localRedirect.reset(new qxtest::SpecialFolderRedirect({{CSIDL_LOCAL_APPDATA, local.GetString()}}));
    // The profile file's template comes from the language module.
    m_savedModule = theGlobals.m_strResourceModule;
    char own[MAX_PATH] = "";
    GetModuleFileNameA(NULL, own, MAX_PATH);
    CString folder = own;
    // Swaps the program's file name for the library's: "D:\out\tests.exe" has its last backslash
    // at 6, so Left(6) gives "D:\out" and the result is "D:\out\QXRLang.dll".
    theGlobals.m_strResourceModule = folder.Left(folder.ReverseFind('\\')) + "\\QXRLang.dll";
}

OutlookMachine::~OutlookMachine()
{
    theGlobals.m_strResourceModule = m_savedModule;
    m_localRedirect.reset();
    m_profiles.reset();
    m_office.reset();
}

// Widens each byte with a zero high byte, which is right for ASCII text, and ends with a two-byte
// terminator. "Zada" becomes 4 * 2 + 2 = 10 bytes.
std::vector<BYTE> OutlookMachine::Utf16(const std::string& text)
{
    std::vector<BYTE> bytes;
    for (unsigned char c : text) {
        bytes.push_back(c);
        bytes.push_back(0);
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

void OutlookMachine::SetValue(const std::string& key, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY h = NULL;
    // Creates missing parent keys as well, so callers may add values in any order and need not
    // create a profile first.
    RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &h, NULL);
    RegSetValueExA(h, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(h);
}

void OutlookMachine::SetString(const std::string& key, const char* name, const std::string& value)
{
    // The registry stores the terminator as part of a string, so "Zada" is written as 5 bytes.
    SetValue(key, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

bool OutlookMachine::KeyExists(const std::string& key)
{
    HKEY h = NULL;
    // A key that cannot be opened for any reason counts as absent.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

std::vector<std::string> OutlookMachine::SubKeys(const std::string& key)
{
    std::vector<std::string> names;
    HKEY h = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyEx overwrites the size with the length of the name it returned, so it is reset
        // for each key. Key names have at most 255 characters, so 256 always leaves room for the
        // terminator.
        DWORD cch = sizeof(name);
        if (RegEnumKeyExA(h, i, name, &cch, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    RegCloseKey(h);
    return names;
}

void OutlookMachine::AddOfficeVersion(const char* subkey)
{
    HKEY h = NULL;
    RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kOfficeKey) + "\\" + subkey).c_str(), 0, NULL, 0, KEY_WRITE, NULL,
                    &h, NULL);
    RegCloseKey(h);
}

void OutlookMachine::AddOutlookKeys(int version)
{
    // Version 11 gives "...\Office\11.0\Outlook". The account manager key below sits directly
    // under Office and is shared by the versions.
    const std::string outlook = std::string(kOfficeKey) + "\\" + std::to_string(version) + ".0\\Outlook";
    const DWORD preview = 1;
    SetValue(outlook + "\\Options\\Mail", "EditorPreference", REG_DWORD, &preview, sizeof(preview));
    SetString(outlook + "\\Options\\Calendar", "WorkDays", "Mon Tue Wed");
    SetString(outlook + "\\Categories", "MasterList", "Business;Holiday;Zada");
    SetString(std::string(kOfficeKey) + "\\Outlook\\OMI Account Manager", "Default Mail Account", "00000001");
    AddSetup(version);
}

void OutlookMachine::AddSetup(int version)
{
    SetString(std::string(kOfficeKey) + "\\" + std::to_string(version) + ".0\\Outlook\\Setup", "First-Run", "yes");
}

void OutlookMachine::AddProfile(const char* name, const char* settingsName, int version)
{
    const std::string profile = std::string(kProfilesKey) + "\\" + name;
    const std::string section = profile + "\\3517490d76624c419a828607e2a54604";
    // The two layouts differ in the value's name as well as its type. Calling this again for the
    // same profile replaces the settings name and keeps the personal folders already added.
    if (version >= 11) {
        const std::vector<BYTE> text = Utf16(settingsName);
        SetValue(section, "001f6000", REG_BINARY, text.data(), static_cast<DWORD>(text.size()));
    } else {
        SetString(section, "001e6000", settingsName);
    }
    const std::string accounts = profile + "\\" + kAccountsSection;
    const BYTE next[4] = {5, 0, 0, 0};
    SetValue(accounts, "NextAccountID", REG_BINARY, next, sizeof(next));
    SetString(accounts, "Account Name", name);
}

void OutlookMachine::AddPst(const char* profile, const PstAccount& account, int version)
{
    const std::string key = std::string(kProfilesKey) + "\\" + profile + "\\" + kAccountsSection + "\\" + account.subkey;
    if (version >= 11) {
        const std::vector<BYTE> path = Utf16(account.path);
        const std::vector<BYTE> display = Utf16(account.display);
        SetValue(key, "001f6700", REG_BINARY, path.data(), static_cast<DWORD>(path.size()));
        SetValue(key, "001f3001", REG_BINARY, display.data(), static_cast<DWORD>(display.size()));
    } else {
        SetString(key, "001e6700", account.path);
        SetString(key, "001e3001", account.display);
    }
    // Only the first of the four bytes varies: 1 marks the default store, 0 the others.
    const BYTE flags[4] = {static_cast<BYTE>(account.isDefault ? 1 : 0), 0, 0, 0};
    SetValue(key, "00033009", REG_BINARY, flags, sizeof(flags));
}

CString OutlookMachine::FolderPath(const char* folder) const
{
    const std::string f = folder;
    if (f == "Local")
        return m_local + "\\Microsoft\\Outlook";
    if (f == "Forms")
        return m_local + "\\Microsoft\\FORMS";
    if (f == "Roaming")
        return m_roaming + "\\Microsoft\\Outlook";
    if (f == "Signatures")
        return m_roaming + "\\Microsoft\\Signatures";
    // Any name not matched above ends up here, so a misspelled folder name writes into Stationery.
    return m_roaming + "\\Microsoft\\Stationery";
}

CString OutlookMachine::AddFile(const char* folder, const char* name, const std::string& bytes)
{
    const CString dir = FolderPath(folder);
    // Creates the whole chain of folders; one that already exists does no harm, so several files
    // can be added to the same folder.
    SHCreateDirectoryExA(NULL, dir, NULL);
    const CString path = dir + "\\" + name;
    qxtest::WriteFileBytes(path.GetString(), bytes);
    return path;
}

}  // namespace olfix
