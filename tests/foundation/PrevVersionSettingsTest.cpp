// The previous version's settings taken over into the current ones, checked
// in the current key as Wine's reg.exe lists it. Both keys and the settings
// in memory are put back afterwards.
#include <afx.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CGlobals.h"
#include "CMRegistryData.h"
#include "CPrevVersionSettings.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

namespace {

using qxtest::RegValue;

// Sits one level below kPrevRoot: values are written here, while saving and deleting work on the
// root, so that nothing the test creates under the product key stays behind.
const char kPrevKey[] = "SOFTWARE\\Brannock\\QXRManager4\\Main";
const char kPrevRoot[] = "SOFTWARE\\Brannock\\QXRManager4";
const char kMainKey[] = "SOFTWARE\\Brannock\\QXRZada\\Main";
// The same key as kMainKey with the hive in front, because reg.exe takes the root as part of the
// path. Change the two together, or the test would write one key and list another.
const char kMainKeyForReg[] = "HKCU\\SOFTWARE\\Brannock\\QXRZada\\Main";

// A previous value with a current counterpart, and how reg.exe shows the
// current one afterwards.
struct Mapped
{
    // The flag text decides which payload counts: textValue goes out as REG_SZ when it is true,
    // number as REG_DWORD otherwise. The unused one is just filler in the table.
    const char* prev;
    const char* current;
    bool text;
    const char* textValue;
    DWORD number;
    // Compared as a string with reg.exe's listing, where a DWORD appears as lower-case hex without
    // leading zeros: 587 is 2*256 + 4*16 + 11, hence "0x24b".
    const char* shown;
};
// Numbers chosen apart from the current defaults, so a copy shows.
const Mapped kMapped[] = {
    {"ResLocationType", "RestoreType", false, "", 2, "0x2"},
    {"TempLevel", "TempUserPath", true, "C:\\OldTemp", 0, "C:\\OldTemp"},
    {"ResFileType", "RestoreFileType", false, "", 0, "0x0"},
    {"EudoraStorePath", "EudorasStorePath", true, "C:\\Eudora\\Mail", 0, "C:\\Eudora\\Mail"},
    {"VerifyT", "VerifyType", false, "", 0, "0x0"},
    {"P_ShowBackupLog", "ShowLog", false, "", 1, "0x1"},
    {"ShowHiddenFolders", "ShowHiddenFolders", false, "", 0, "0x0"},
    {"CDWXP_FinalizeDisc", "CDWXP_FinalizeDisc", false, "", 1, "0x1"},
    {"CDWXP_IncludeJoliet", "CDWXP_IncludeJoliet", false, "", 0, "0x0"},
    {"CDWXP_CacheImage", "CDWXP_CacheImage", false, "", 0, "0x0"},
    {"CDWXP_UseBurnProof", "CDWXP_UseBurnProof", false, "", 0, "0x0"},
    {"CDWXP_ImportSessions", "CDWXP_ImportSessions", false, "", 0, "0x0"},
    {"CDWXP_ImportSessionsR", "CDWXP_ImportSessionsR", false, "", 0, "0x0"},
    {"TempType", "TempType", false, "", 1, "0x1"},
    {"SMTPServer", "SMTPServer", true, "mail.example.org", 0, "mail.example.org"},
    {"SMTPFrom", "SMTPFrom", true, "me@example.org", 0, "me@example.org"},
    {"SMTPTo", "SMTPTo", true, "you@example.org", 0, "you@example.org"},
    {"SMTPSubject", "SMTPSubject", true, "Backup report", 0, "Backup report"},
    {"SMTPPort", "SMTPPort", false, "", 587, "0x24b"},
    {"SMTPEnable", "SMTPEnable", false, "", 1, "0x1"},
    {"SMTPAttach", "SMTPAttach", false, "", 0, "0x0"},
    {"ESound1", "ESound1", false, "", 0, "0x0"},
    {"ESound2", "ESound2", false, "", 0, "0x0"},
    {"ESound3", "ESound3", false, "", 0, "0x0"},
    {"ESound4", "ESound4", false, "", 1, "0x1"},
    {"ESound5", "ESound5", false, "", 0, "0x0"},
    {"EnableSound", "EnableSound", false, "", 0, "0x0"},
    {"SmtpAuthName", "SmtpAuthName", true, "mailuser", 0, "mailuser"},
    {"SmtpAuthType", "SmtpAuthType", false, "", 2, "0x2"},
};
const char kPassword[] = "pa55 w0rd";  // REG_SZ in the previous version

// Written as 1 to make the previous key complete; their values are not looked up afterwards. They
// still matter: the cases below expect a missing ShowTip1 or a LastUpdateTime of the wrong type to
// stop the whole takeover.
const char* const kOtherNumbers[] = {
    "Position x1", "Position y1", "Position x2", "Position y2", "Priority", "ComLevel", "SmaLevel",
    "R_O2_Rename", "R_Wab_Save", "BComplete", "Quitb", "WData", "Reg_Ext", "ShowCDRW", "ExShortCuts",
    "P_OERENAME", "P_ShowLog_R", "ShowO2000Note", "LastUpdateTime", "Upgrade", "Layout",
    "CDWXP_CheckTempSize", "BOEWithoutClose", "BOLWithoutClose", "NoCDCheck", "EnableCacheLog",
    "HidePrograms", "EraseCD", "ShowTip1", "AutoExclude",
};
const char* const kOtherTexts[] = {
    "TempAuto", "PSTLocationR", "Sound1", "Sound2", "Sound3", "Sound4", "Sound5",
};

// RegCreateKeyA opens the key when it exists and creates it otherwise, so the setters also work
// right after the tree was deleted. The caller closes the handle.
HKEY PrevKey()
{
    HKEY h = NULL;
    ::RegCreateKeyA(HKEY_CURRENT_USER, kPrevKey, &h);
    return h;
}

// The stored size counts the terminating NUL, which belongs to REG_SZ data; an empty string is
// therefore stored as one byte.
void SetText(const char* name, const std::string& value)
{
    HKEY h = PrevKey();
    ::RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
    ::RegCloseKey(h);
}

void SetDword(const char* name, DWORD value)
{
    HKEY h = PrevKey();
    ::RegSetValueExA(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    ::RegCloseKey(h);
}

void DeleteValue(const char* name)
{
    HKEY h = PrevKey();
    ::RegDeleteValueA(h, name);
    ::RegCloseKey(h);
}

// Every value the previous version kept.
void WritePreviousVersion(const std::string& resLocation)
{
    // Each entry is stored under its previous name with the type its flag calls for. A damage
    // function that runs later can overwrite or delete a single value again.
    for (const Mapped& m : kMapped) {
        if (m.text)
            SetText(m.prev, m.textValue);
        else
            SetDword(m.prev, m.number);
    }
    // Kept out of kMapped because it changes type on the way: it starts as REG_SZ and must end as
    // REG_BINARY, so it needs checks of its own.
    SetText("SmtpAuthPass", kPassword);
    for (const char* name : kOtherNumbers)
        SetDword(name, 1);
    for (const char* name : kOtherTexts)
        SetText(name, "");
    SetText("ResLocation", resLocation);
}

// Guards the state the test shares with the rest of the program: two registry keys through
// SavedKey members, and the global settings through a copy. The destructor body assigns the copy
// back first; the members, and with them the saved keys, are destroyed after it.
class PrevVersionSettingsTest : public ::testing::Test
{
protected:
    PrevVersionSettingsTest()
        : m_prev(HKEY_CURRENT_USER, kPrevRoot, 1), m_main(HKEY_CURRENT_USER, kMainKey, 2),
          m_settings(theGlobals.m_Registry)
    {
    }
    ~PrevVersionSettingsTest() override { theGlobals.m_Registry = m_settings; }

    // Current settings as a user of this version left them.
    static void StartWithCurrentSettings()
    {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kMainKey);
        // A reference, not a copy: the takeover is checked on this same global object, so the
        // starting values have to be set there.
        CMRegistryData& settings = theGlobals.m_Registry;
        // The key has just been deleted, so this load must bring the defaults back into memory.
        // Later cases depend on it: they expect port 25 although an earlier case has taken over
        // 587.
        settings.LoadMainRegistry();
        settings.SMTPServer = "old.example.org";
        settings.RestoreLocation = "C:\\Restored";
        // Stores the two changed texts as well, so that memory and registry agree before a case
        // starts and a refused takeover can be checked in both.
        settings.SaveRegistry();
    }

    qxtest::SavedKey m_prev;
    qxtest::SavedKey m_main;
    CMRegistryData m_settings;
};

}  // namespace

// Runs the takeover on a complete previous key, on none and on damaged ones. One bad value must
// leave every current setting as it was; a vanished restore folder costs only that one setting.
TEST_F(PrevVersionSettingsTest, AllOrNothing)
{
    const std::string existing = qxtest::TestFolder();
    const std::string missing = existing + "\\gone";
    struct Case
    {
        const char* name;
        bool previousKey;
        // Refers to one of the two strings above instead of copying it, so those must live as long
        // as the table does.
        const std::string& resLocation;
        // A plain function pointer: the lambdas in the table convert to it because they capture
        // nothing.
        void (*damage)();
        // Kept apart from applies because the two steps may differ: with ShowTip1 missing, Load
        // still reports success and only ApplyToSettings refuses.
        bool loads;
        bool applies;
        const char* wantRestoreLocation;  // nullptr: the restore folder was taken over
    };
    const Case kCases[] = {
        {"every value present", true, existing, [] {}, true, true, nullptr},
        {"restore folder no longer there", true, missing, [] {}, true, true, "C:\\Restored"},
        {"no previous version", false, existing, [] {}, false, false, "C:\\Restored"},
        {"ShowTip1 missing", true, existing, [] { DeleteValue("ShowTip1"); }, true, false, "C:\\Restored"},
        {"SMTPPort stored as text", true, existing, [] { SetText("SMTPPort", "25"); }, true, false,
         "C:\\Restored"},
        {"LastUpdateTime stored as text", true, existing, [] { SetText("LastUpdateTime", "0"); }, true, false,
         "C:\\Restored"},
    };
    // Every case starts from these same current settings.
    StartWithCurrentSettings();
    // The reference for the refused cases and for the number of values, taken before any takeover
    // has touched the key.
    const std::map<std::string, RegValue> before = qxtest::RegQuery(kMainKeyForReg);
    ASSERT_EQ("old.example.org", before.at("SMTPServer").data);

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kPrevRoot);
        // The current settings are reset before the previous key is built, and the damage comes
        // last; done earlier, it would be overwritten by WritePreviousVersion.
        StartWithCurrentSettings();
        if (c.previousKey) {
            WritePreviousVersion(c.resLocation);
            c.damage();
        }

        CPrevVersionSettings prev;
        // The double negation turns the results into bool, so that any nonzero value compares
        // equal to true.
        EXPECT_EQ(c.loads, !!prev.Load());
        EXPECT_EQ(c.applies, !!prev.ApplyToSettings());

        const CMRegistryData& settings = theGlobals.m_Registry;
        std::map<std::string, RegValue> after = qxtest::RegQuery(kMainKeyForReg);
        // The restore folder is checked in memory here and in the registry next. For the vanished
        // folder both must still be "C:\\Restored", although the other values were applied.
        EXPECT_STREQ(c.wantRestoreLocation ? c.wantRestoreLocation : c.resLocation.c_str(),
                     settings.RestoreLocation);
        EXPECT_EQ(c.wantRestoreLocation ? c.wantRestoreLocation : c.resLocation,
                  after["RestoreLocation"].data);
        if (!c.applies) {
            EXPECT_STREQ("old.example.org", settings.SMTPServer);
            EXPECT_EQ(25, settings.SMTPPort);
            // Compared ahead of the loop, because operator[] on the map adds an empty entry for a
            // name that is not there and would hide a lost value.
            EXPECT_EQ(before.size(), after.size());
            for (const auto& v : before) {
                SCOPED_TRACE(v.first);
                EXPECT_EQ(v.second.type, after[v.first].type);
                if (v.first != "SmtpAuthPass") {
                    EXPECT_EQ(v.second.data, after[v.first].data);
                }
            }
            // Each save protects the password afresh; what it holds is unchanged.
            std::string plain = "<unreadable>";
            EXPECT_TRUE(qxtest::Unprotect(qxtest::FromHex(after["SmtpAuthPass"].data), plain));
            EXPECT_EQ("", plain);
            // The checks below describe a completed takeover and would all be wrong for a refused
            // one.
            continue;
        }
        EXPECT_STREQ("mail.example.org", settings.SMTPServer);
        EXPECT_STREQ(kPassword, settings.SmtpAuthPass);
        // Looks the values up under their current names, so a renamed one such as TempLevel must
        // turn up as TempUserPath.
        for (const Mapped& m : kMapped) {
            SCOPED_TRACE(m.current);
            EXPECT_EQ(m.text ? "REG_SZ" : "REG_DWORD", after[m.current].type);
            EXPECT_EQ(m.shown, after[m.current].data);
        }
        // The password leaves its plain form behind: protected for this user.
        EXPECT_EQ("REG_BINARY", after["SmtpAuthPass"].type);
        std::string plain;
        EXPECT_TRUE(qxtest::Unprotect(qxtest::FromHex(after["SmtpAuthPass"].data), plain));
        EXPECT_EQ(kPassword, plain);
        // Values without a counterpart are not added to the current key.
        EXPECT_EQ(before.size(), after.size());
    }
}
