// The settings against the registry as Wine's own reg.exe shows it, and the
// protected password against CryptUnprotectData. Every key touched is saved
// first and put back afterwards.
#include <CMRegistryData.h>

#include <TestSupport.h>
#include "RegistryTestSupport.h"
#include <gtest/gtest.h>

#include <wincrypt.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace qxtest;

// Relative to HKEY_CURRENT_USER. For reg.exe the tests put the hive in front of it.
const char kMainKey[] = "SOFTWARE\\Brannock\\QXRZada\\Main";
const char kAppPathKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QXRST.exe";

std::string ModulePath()
{
    char path[MAX_PATH];
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    return path;
}

// Ends without a backslash, so file names are appended with one in front.
std::string ModuleFolder()
{
    std::string p = ModulePath();
    return p.substr(0, p.rfind('\\'));
}

// Saves the four keys that the tests change, in three different hives, before each test and
// restores them when the members are destroyed. The static helpers write and read single values
// directly through the registry API, so the settings class is not checked by its own code.
class RegistryDataTest : public ::testing::Test
{
protected:
    RegistryDataTest()
        : m_main(HKEY_CURRENT_USER, kMainKey, 1),
          m_appPath(HKEY_LOCAL_MACHINE, kAppPathKey, 2),
          m_ext(HKEY_CLASSES_ROOT, ".qxr", 3),
          m_progId(HKEY_CLASSES_ROOT, "QXRFile", 4)
    {
    }

    // Opens the key but does not create it: the handle is NULL while the key is missing. The
    // setters below therefore need a preceding Initilize, which creates the key. The caller closes
    // the handle.
    static HKEY Main()
    {
        HKEY h = NULL;
        ::RegOpenKeyExA(HKEY_CURRENT_USER, kMainKey, 0, KEY_ALL_ACCESS, &h);
        return h;
    }
    static void SetDword(const char* name, DWORD value)
    {
        HKEY h = Main();
        ::RegSetValueExA(h, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof(value));
        ::RegCloseKey(h);
    }
    static void SetText(const char* name, const std::string& value)
    {
        HKEY h = Main();
        ::RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
        ::RegCloseKey(h);
    }
    static void Delete(const char* name)
    {
        HKEY h = Main();
        ::RegDeleteValueA(h, name);
        ::RegCloseKey(h);
    }
    // The marker is what comes back when the value is missing or is not a DWORD, so a comparison
    // with an expected number then fails visibly.
    static DWORD GetDword(const char* name)
    {
        DWORD value = 0xDEADBEEF, size = sizeof(value);
        ::RegGetValueA(HKEY_CURRENT_USER, kMainKey, name, RRF_RT_REG_DWORD, NULL, &value, &size);
        return value;
    }
    // "<missing>" tells an absent value from an empty one, which matters where the tests expect a
    // value not to exist. An empty name reads the key's default value.
    static std::string GetText(HKEY root, const char* key, const char* name)
    {
        char buf[2048] = "<missing>";
        DWORD size = sizeof(buf);
        ::RegGetValueA(root, key, name, RRF_RT_REG_SZ, NULL, buf, &size);
        return buf;
    }

    SavedKey m_main;
    SavedKey m_appPath;
    SavedKey m_ext;
    SavedKey m_progId;
};

// With no settings stored, Initilize must fill in the defaults and write them out at once. The
// listing is compared with the full set, both by name and by number.
TEST_F(RegistryDataTest, FirstStartWritesEveryDefault)
{
    CMRegistryData data;
    ASSERT_TRUE(data.Initilize());
    // Derived from the ThreadPriority default of 1: the choices 0 to 3 stand for priorities -2 to
    // 1.
    EXPECT_EQ(-1, data.Priority);
    // Fourteen is the length of the folder name being compared, so the part before it can vary
    // with the system's temp path.
    EXPECT_EQ(0, strcmp(data.TempUserPath.Right(14), "KBackupTempDir"));

    // The path comes back with a trailing backslash, so the folder name is appended to it directly
    // further down.
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    const std::string dir = ModuleFolder();
    const std::string sounds = dir + "\\Sounds\\";
    // Type and data are in reg.exe's spelling: 60 appears as 0x3c, 100 as 0x64, and -1 as
    // 0xffffffff because a DWORD has no sign.
    struct Want { const char* name; const char* type; std::string data; };
    const Want kWant[] = {
        {"Module Path", "REG_SZ", dir},
        {"Module EXE Path", "REG_SZ", ModulePath()},
        {"Position x1", "REG_DWORD", "0x3c"},
        {"TempType", "REG_DWORD", "0x0"},
        {"TempUserPath", "REG_SZ", std::string(temp) + "KBackupTempDir"},
        {"Priority", "REG_DWORD", "0xffffffff"},
        {"RegExtension", "REG_DWORD", "0x1"},
        {"ShellSplitter", "REG_DWORD", "0x64"},
        {"ShowWelcomeScreen", "REG_DWORD", "0x1"},
        {"ShowUnAvaliablePro", "REG_DWORD", "0x1"},
        {"ShowOFMDlg", "REG_DWORD", "0x1"},
        {"QuitCheck", "REG_DWORD", "0x1"},
        {"VerifyType", "REG_DWORD", "0x1"},
        {"ShowExitConfirmDlg", "REG_DWORD", "0x1"},
        {"AssoExt", "REG_DWORD", "0x1"},
        {"SaveWndPos", "REG_DWORD", "0x1"},
        {"EnableAdvLogging", "REG_DWORD", "0x0"},
        {"EnableLogging", "REG_DWORD", "0x1"},
        {"ThreadPriority", "REG_DWORD", "0x1"},
        {"ImportQXR4", "REG_DWORD", "0x0"},
        {"Sound1", "REG_SZ", sounds + "confirm.wav"},
        {"Sound2", "REG_SZ", sounds + "changedisk.wav"},
        {"Sound3", "REG_SZ", sounds + "finishbackup.wav"},
        {"Sound4", "REG_SZ", sounds + "finishtest.wav"},
        {"Sound5", "REG_SZ", sounds + "Error.WAV"},
        {"ESound1", "REG_DWORD", "0x1"},
        {"ESound2", "REG_DWORD", "0x1"},
        {"ESound3", "REG_DWORD", "0x1"},
        {"ESound4", "REG_DWORD", "0x0"},
        {"ESound5", "REG_DWORD", "0x1"},
        {"EnableSound", "REG_DWORD", "0x1"},
        {"RestoreType", "REG_DWORD", "0x0"},
        {"RestoreLocation", "REG_SZ", ""},
        {"NTFS", "REG_DWORD", "0x0"},
        {"AutoCloseOL", "REG_DWORD", "0x0"},
        {"AutoOpenOL", "REG_DWORD", "0x0"},
        {"AutoCloseOE", "REG_DWORD", "0x0"},
        {"AutoOpenOE", "REG_DWORD", "0x0"},
        {"VerifyBackupType", "REG_DWORD", "0x1"},
        {"OLCloseTime", "REG_DWORD", "0x3"},
        {"OECloseTime", "REG_DWORD", "0x3"},
        {"ShowHiddenFolders", "REG_DWORD", "0x1"},
        {"DefBackupLocation", "REG_SZ", ""},
        {"ShowLog", "REG_DWORD", "0x0"},
        {"EnableOFM", "REG_DWORD", "0x1"},
        {"MyFoldersSelType", "REG_DWORD", "0x1"},
        {"IgnoreArchiveFlag", "REG_DWORD", "0x0"},
        {"BVeriTime", "REG_DWORD", "0x1"},
        {"IVeriTime", "REG_DWORD", "0xa"},
        {"SFXEnable", "REG_DWORD", "0x1"},
        {"SFXSize", "REG_SZ", "400 mb"},
        {"R_Attrib", "REG_DWORD", "0x1"},
        {"RestoreShowLog", "REG_DWORD", "0x0"},
        {"RestoreFileType", "REG_DWORD", "0x1"},
        {"CDWXP_FinalizeDisc", "REG_DWORD", "0x0"},
        {"CDWXP_IncludeJoliet", "REG_DWORD", "0x1"},
        {"CDWXP_CacheImage", "REG_DWORD", "0x1"},
        {"CDWXP_UseBurnProof", "REG_DWORD", "0x1"},
        {"CDWXP_ImportSessions", "REG_DWORD", "0x1"},
        {"CDWXP_ImportSessionsR", "REG_DWORD", "0x1"},
        {"CDWXP_DisableAutoNotification", "REG_DWORD", "0x0"},
        {"AutoExclude", "REG_DWORD", "0x1"},
        {"SMTPServer", "REG_SZ", ""},
        {"SMTPPort", "REG_DWORD", "0x19"},
        {"SMTPFrom", "REG_SZ", ""},
        {"SMTPTo", "REG_SZ", ""},
        {"SMTPSubject", "REG_SZ", ""},
        {"SMTPEnable", "REG_DWORD", "0x0"},
        {"SMTPAttach", "REG_DWORD", "0x1"},
        {"SmtpAuthName", "REG_SZ", ""},
        {"SmtpAuthPass", "REG_BINARY", "*"},  // protected bytes, checked below
        {"SmtpAuthType", "REG_DWORD", "0x0"},
        {"EnableCataloging", "REG_DWORD", "0x1"},
        {"Cata_Index", "REG_DWORD", "0x0"},
        {"OLSaveSettings", "REG_DWORD", "0x0"},
        {"OLRestoreType", "REG_DWORD", "0x0"},
        {"OLRestoreLocation", "REG_SZ", ""},
        {"WabSaveBackup", "REG_DWORD", "0x1"},
        {"RenameOutlookExpress", "REG_DWORD", "0x1"},
        {"EudorasStorePath", "REG_SZ", ""},
        {"OFMTempPath", "REG_SZ", ""},
    };
    std::map<std::string, RegValue> got = RegQuery(std::string("HKCU\\") + kMainKey);
    // Both sizes are pinned to the same number. The loop finds only missing or wrong values; the
    // count of the listing also catches one that is written but not in the table.
    EXPECT_EQ(81u, sizeof(kWant) / sizeof(kWant[0]));
    EXPECT_EQ(81u, got.size());
    for (const Want& w : kWant)
    {
        SCOPED_TRACE(w.name);
        auto it = got.find(w.name);
        // Stops the test here instead of going on, since the iterator is dereferenced next.
        ASSERT_NE(got.end(), it);
        EXPECT_EQ(w.type, it->second.type);
        // The password cannot be compared as fixed data, because encrypting the same text again
        // gives other bytes.
        if (w.data != "*") {
            EXPECT_EQ(w.data, it->second.data);
        }
    }
    // Starts out non-empty, so an output that was never written would not pass for the empty
    // password expected below.
    std::string password = "not empty";
    EXPECT_TRUE(Unprotect(FromHex(got["SmtpAuthPass"].data), password));
    EXPECT_EQ("", password);
}

// One value that is missing, too long, of the wrong type or impossible to decrypt makes Initilize
// return the entire set to its defaults, yet still report success.
TEST_F(RegistryDataTest, AnUnreadableValueResetsTheWholeSet)
{
    struct Case
    {
        const char* name;
        void (*damage)();
        bool reset;
    };
    // The undamaged case comes first as a control: it shows that the changed values survive a
    // normal start, so losing them in the other cases is due to the damage.
    const Case kCases[] = {
        {"nothing damaged", [] {}, false},
        {"SMTPPort deleted", [] { Delete("SMTPPort"); }, true},
        {"TempUserPath of 1200 characters", [] { SetText("TempUserPath", std::string(1200, 't')); }, true},
        {"SMTPPort stored as text", [] { SetText("SMTPPort", "25"); }, true},
        {"SmtpAuthPass not protected for this user",
         [] {
             // Of the right registry type but not a result of CryptProtectData, so decryption has
             // to fail although the value itself can be read.
             BYTE junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
             HKEY h = Main();
             ::RegSetValueExA(h, "SmtpAuthPass", 0, REG_BINARY, junk, sizeof(junk));
             ::RegCloseKey(h);
         },
         true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kMainKey);
        {
            // Lives in its own block, so this object is gone before the stored values are changed.
            // The next one starts afresh and has to read the registry.
            CMRegistryData first;
            ASSERT_TRUE(first.Initilize());
        }
        // Two untouched values with non-default content, one text and one number, act as
        // witnesses: they fall back to "" and 100 only when the whole set is reset.
        SetText("SMTPServer", "mail.example.org");
        SetDword("ShellSplitter", 321);
        c.damage();

        CMRegistryData data;
        ASSERT_TRUE(data.Initilize());
        EXPECT_STREQ(c.reset ? "" : "mail.example.org", data.SMTPServer);
        EXPECT_EQ(c.reset ? 100 : 321, data.ShellSplitter);
        // Holds in every case: 25 is both the stored number and the default.
        EXPECT_EQ(25, data.SMTPPort);
        // The defaults are already stored again.
        EXPECT_EQ(c.reset ? "" : "mail.example.org", GetText(HKEY_CURRENT_USER, kMainKey, "SMTPServer"));
        EXPECT_EQ(c.reset ? 100u : 321u, GetDword("ShellSplitter"));
        EXPECT_EQ(25u, GetDword("SMTPPort"));
    }
}

// The number of deflate threads is set by hand only: read when present,
// 0 (one per processor) when absent or not a number, never written back, and
// its absence is no damage that resets the other settings.
TEST_F(RegistryDataTest, DeflateThreadsIsReadWhenSetAndNeverWritten)
{
    struct Case
    {
        const char* name;
        void (*set)();
        int want;
    };
    // A negative number is stored as a large DWORD, -2 as 0xFFFFFFFE, and has to come out as 0
    // just like text does, not as a huge thread count.
    const Case kCases[] = {
        {"absent", [] {}, 0},
        {"1", [] { SetDword("DeflateThreads", 1); }, 1},
        {"3", [] { SetDword("DeflateThreads", 3); }, 3},
        {"negative", [] { SetDword("DeflateThreads", static_cast<DWORD>(-2)); }, 0},
        {"text", [] { SetText("DeflateThreads", "4"); }, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kMainKey);
        {
            CMRegistryData first;
            ASSERT_TRUE(first.Initilize());
            // A first start must not invent a thread count, so the member is 0 before anything is
            // set by hand.
            EXPECT_EQ(0, first.DeflateThreads);
        }
        SetDword("ShellSplitter", 321);
        c.set();
        CMRegistryData data;
        ASSERT_TRUE(data.Initilize());
        EXPECT_EQ(c.want, data.DeflateThreads);
        // ShellSplitter is the witness again: its default is 100, so 321 shows that an odd thread
        // count did not trigger the reset.
        EXPECT_EQ(321, data.ShellSplitter) << "the other settings are kept";
        data.SaveRegistry();
    }
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kMainKey);
    {
        CMRegistryData data;
        ASSERT_TRUE(data.Initilize());
        // The tree was deleted before this block, so a DeflateThreads value in the key could only
        // come from the save. Setting the member to 2 makes sure there is something that could
        // have been written.
        data.DeflateThreads = 2;
        data.SaveRegistry();
    }
    EXPECT_EQ(0u, RegQuery(std::string("HKCU\\") + kMainKey).count("DeflateThreads"));
}

// Stored values outside their range are corrected on loading, without resetting the other
// settings. Window position, count-down and thread priority are independent and share the rows
// only to save runs.
TEST_F(RegistryDataTest, StartUpClampsPositionAndCountDown)
{
    // The limit for the position depends on the screen, so the cases at the right edge are
    // computed and not fixed.
    const int cx = ::GetSystemMetrics(SM_CXSCREEN);
    struct Case
    {
        const char* name;
        int position, wantPosition;
        int countDown, wantCountDown;
        // The first is the stored choice, the second a Priority stored beside it that differs from
        // the result, and the third what loading must make of them.
        int threadPriority, storedPriority, wantPriority;
    };
    // At least 40 pixels must remain on the screen: for a width of 1024, 984 is kept and 985
    // becomes 50, as does a negative position. The count-down runs from 0 to 60; below that it
    // becomes 10, above it 60. A thread priority of 0 gives -2, 2 gives 0 and 3 gives 1, each
    // overriding the stored Priority.
    const Case kCases[] = {
        {"in range", 60, 60, 0, 0, 0, 1, -2},
        {"right edge", cx - 40, cx - 40, 60, 60, 2, 1, 0},
        {"off the right edge", cx - 39, 50, -5, 10, 3, 0, 1},
        {"negative", -1, 50, 61, 60, 7, 0, 0},  // 7: the stored priority stays
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kMainKey);
        {
            CMRegistryData first;
            ASSERT_TRUE(first.Initilize());
        }
        // Needs the key that the first object created. The values go in directly, since the point
        // is what a start makes of numbers already stored.
        SetDword("Position x1", static_cast<DWORD>(c.position));
        SetDword("IVeriTime", static_cast<DWORD>(c.countDown));
        SetDword("ThreadPriority", static_cast<DWORD>(c.threadPriority));
        SetDword("Priority", static_cast<DWORD>(c.storedPriority));
        CMRegistryData data;
        ASSERT_TRUE(data.Initilize());
        EXPECT_EQ(c.wantPosition, data.PositionX1);
        EXPECT_EQ(c.wantCountDown, data.IVeriTime);
        EXPECT_EQ(c.wantPriority, data.Priority);
        // A moved position is saved at once, before the count-down is
        // clamped; the clamp alone saves nothing.
        EXPECT_EQ(static_cast<DWORD>(c.wantPosition), GetDword("Position x1"));
        // For a count-down of -5 the member is now 10, while the registry must still hold the
        // DWORD form of -5.
        EXPECT_EQ(static_cast<DWORD>(c.countDown), GetDword("IVeriTime"));
    }
}

// OLSaveSettings decides only what reaches the registry. Without it the restore type and location
// are stored as 0 and empty, but the object keeps the choice for the running session.
TEST_F(RegistryDataTest, OutlookRestoreChoiceIsKeptOnlyWhenAskedFor)
{
    CMRegistryData data;
    ASSERT_TRUE(data.Initilize());
    struct Case { int save; DWORD wantType; const char* wantLocation; };
    // The row without saving comes first, so the values found in the second row cannot be left
    // over from an earlier save.
    const Case kCases[] = {{0, 0, ""}, {1, 2, "D:\\Outlook"}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.save);
        data.OLSaveSettings = c.save;
        data.OLRestoreType = 2;
        data.OLRestoreLocation = "D:\\Outlook";
        data.SaveRegistry();
        EXPECT_EQ(c.wantType, GetDword("OLRestoreType"));
        EXPECT_EQ(c.wantLocation, GetText(HKEY_CURRENT_USER, kMainKey, "OLRestoreLocation"));
        // The save must not clear the members themselves; code that still uses them after a save
        // would otherwise lose the user's choice.
        EXPECT_EQ(2, data.OLRestoreType);
        EXPECT_STREQ("D:\\Outlook", data.OLRestoreLocation);
    }
}

// Follows the password from the settings object to the registry and back: it is checked as stored
// bytes, decrypted independently of the class, and read again by a new object.
TEST_F(RegistryDataTest, MailPasswordIsStoredProtected)
{
    {
        CMRegistryData data;
        ASSERT_TRUE(data.Initilize());
        data.SmtpAuthName = "backup-user";
        data.SmtpAuthPass = "s3cret pass";
        data.SaveRegistry();
    }
    std::map<std::string, RegValue> got = RegQuery(std::string("HKCU\\") + kMainKey);
    EXPECT_EQ("REG_SZ", got["SmtpAuthName"].type);
    EXPECT_EQ("backup-user", got["SmtpAuthName"].data);
    EXPECT_EQ("REG_BINARY", got["SmtpAuthPass"].type);
    std::vector<BYTE> blob = FromHex(got["SmtpAuthPass"].data);
    // Searches the raw bytes for part of the plain text. The blob may contain NUL bytes, so the
    // string is built from a range and not from a pointer.
    EXPECT_EQ(std::string::npos, std::string(blob.begin(), blob.end()).find("s3cret"));
    std::string plain;
    EXPECT_TRUE(Unprotect(blob, plain));
    EXPECT_EQ("s3cret pass", plain);

    // A second object has nothing in memory from the first, so the password it shows must have
    // been read from the key and decrypted.
    CMRegistryData again;
    ASSERT_TRUE(again.Initilize());
    EXPECT_STREQ("s3cret pass", again.SmtpAuthPass);
    EXPECT_STREQ("backup-user", again.SmtpAuthName);
}

TEST_F(RegistryDataTest, PlainPasswordFromAnOlderVersionIsTakenAndProtected)
{
    {
        CMRegistryData first;
        ASSERT_TRUE(first.Initilize());
    }
    // Replaces the protected value that the first start wrote, and its type with it: a REG_SZ
    // value must be taken as plain text, while broken REG_BINARY data resets everything.
    SetText("SmtpAuthPass", "old plain");
    SetText("SMTPServer", "kept.example.org");

    CMRegistryData data;
    ASSERT_TRUE(data.Initilize());
    EXPECT_STREQ("old plain", data.SmtpAuthPass);
    EXPECT_STREQ("kept.example.org", data.SMTPServer);  // not a reason to reset
    // The protected form is checked only after an explicit save, which has to store the password
    // as REG_BINARY in place of the text.
    data.SaveRegistry();
    RegValue v = RegQuery(std::string("HKCU\\") + kMainKey)["SmtpAuthPass"];
    EXPECT_EQ("REG_BINARY", v.type);
    std::string plain;
    EXPECT_TRUE(Unprotect(FromHex(v.data), plain));
    EXPECT_EQ("old plain", plain);
}

// The program folder and file come from the App Paths key when its default value names the
// program, and from the running module when it does not.
TEST_F(RegistryDataTest, ProgramPathsComeFromTheInstallersKey)
{
    HKEY h;
    // Stops here on failure, because writing below this hive can be denied and the handle would
    // then be unusable.
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_LOCAL_MACHINE, kAppPathKey, &h));
    // Declared as arrays, not pointers, so that sizeof yields the length of the text including its
    // NUL, as REG_SZ data needs.
    const char kFolder[] = "C:\\Program Files\\Brannock\\QXRZada";
    const char kFile[] = "C:\\Program Files\\Brannock\\QXRZada\\QXRST.exe";
    ::RegSetValueExA(h, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(kFolder), sizeof(kFolder));
    ::RegSetValueExA(h, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(kFile), sizeof(kFile));

    CMRegistryData data;
    EXPECT_TRUE(data.LoadPathRegistry());
    EXPECT_STREQ(kFolder, data.m_strProgramFolder);
    EXPECT_STREQ(kFile, data.m_strProgramFile);
    // Has to follow LoadPathRegistry, as the sound files are placed under the program folder found
    // there.
    data.SetSoundDefaults();
    EXPECT_STREQ("C:\\Program Files\\Brannock\\QXRZada\\Sounds\\Error.WAV", data.Sound5);

    // Without the program file the running module is used.
    ::RegDeleteValueA(h, "");
    ::RegCloseKey(h);
    // The "Path" value is still in the key now, yet the folder must come from the running module
    // too: folder and file are replaced as a pair and never mixed from two installations.
    EXPECT_TRUE(data.LoadPathRegistry());
    EXPECT_EQ(ModuleFolder(), data.m_strProgramFolder.GetString());
    EXPECT_EQ(ModulePath(), data.m_strProgramFile.GetString());
}

TEST_F(RegistryDataTest, WindowPlacementIsFortyFourBytes)
{
    CMRegistryData data;
    WINDOWPLACEMENT wp = {};
    // Initilize has not run, so this covers the load without a key; the one after it covers a key
    // without the value. Both must return false.
    EXPECT_FALSE(data.LoadWindowPlacement(&wp));  // no main key yet
    ASSERT_TRUE(data.Initilize());
    EXPECT_FALSE(data.LoadWindowPlacement(&wp));  // nothing stored yet

    // 44 bytes: three 4-byte fields, two points of 8 bytes and a rectangle of 16.
    wp.length = sizeof(wp);
    wp.flags = WPF_SETMINPOSITION;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.ptMinPosition = {-1, -2};
    wp.ptMaxPosition = {3, 4};
    wp.rcNormalPosition = {10, 20, 630, 460};
    data.SaveWindowPlacement(&wp);
    // The value name is spelled "Postion" in the registry. It has to stay that way here, or the
    // lookup would yield an empty entry.
    RegValue v = RegQuery(std::string("HKCU\\") + kMainKey)["Postion"];
    EXPECT_EQ("REG_BINARY", v.type);
    // Every field is a 32-bit little-endian number, so the low byte comes first: 630 is 0x276 and
    // appears as 76020000, -2 as FEFFFFFF.
    EXPECT_EQ("2C000000"                           // length 44
              "01000000"                           // WPF_SETMINPOSITION
              "03000000"                           // SW_SHOWMAXIMIZED
              "FFFFFFFF" "FEFFFFFF"                // minimised position -1, -2
              "03000000" "04000000"                // maximised position 3, 4
              "0A000000" "14000000" "76020000" "CC010000",  // normal 10, 20, 630, 460
              v.data);
    WINDOWPLACEMENT back = {};
    EXPECT_TRUE(data.LoadWindowPlacement(&back));
    // Compares the structures byte for byte, including the length field. The target was zeroed, so
    // each matching byte must come from the registry.
    EXPECT_EQ(0, memcmp(&wp, &back, sizeof(wp)));
}

// Registers the archive extension twice, once with nothing bound and once over another program's
// binding, to show what is created, what is remembered and what is left alone.
TEST_F(RegistryDataTest, ArchiveExtensionIsBoundToTheProgram)
{
    CMRegistryData data;
    // Needed first, since the icon and the open command are made from the program path that it
    // loads.
    data.LoadPathRegistry();
    const std::string command = "\"" + ModulePath() + "\" \"%1\"";

    data.RegisterFilesExtension();
    EXPECT_EQ("QXRFile", GetText(HKEY_CLASSES_ROOT, ".qxr", ""));
    // Nothing was bound before, so there is no earlier owner to remember and the "Old" value must
    // not appear.
    EXPECT_EQ("<missing>", GetText(HKEY_CLASSES_ROOT, ".qxr", "Old"));
    EXPECT_EQ("", GetText(HKEY_CLASSES_ROOT, "QXRFile", ""));
    EXPECT_EQ(ModulePath() + ",0", GetText(HKEY_CLASSES_ROOT, "QXRFile\\DefaultIcon", ""));
    EXPECT_EQ(command, GetText(HKEY_CLASSES_ROOT, "QXRFile\\shell\\open\\Command", ""));
    // The lower-case name shows that the file type is compared without regard to case. A different
    // type and an unknown extension both give false.
    EXPECT_TRUE(data.IsFileRegistered(".qxr", "qxrfile"));
    EXPECT_FALSE(data.IsFileRegistered(".qxr", "OtherFile"));
    EXPECT_FALSE(data.IsFileRegistered(".nothere", "QXRFile"));

    // Bound elsewhere, with a file type of ours that someone changed.
    HKEY h;
    ::RegCreateKeyA(HKEY_CLASSES_ROOT, ".qxr", &h);
    ::RegSetValueExA(h, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("OtherFile"), 10);
    ::RegCloseKey(h);
    ::RegCreateKeyA(HKEY_CLASSES_ROOT, "QXRFile\\shell\\open\\Command", &h);
    ::RegSetValueExA(h, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("keep me"), 8);
    ::RegCloseKey(h);
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, "QXRFile\\DefaultIcon");

    // The extension is taken back and its former owner kept under "Old". The existing QXRFile type
    // is not repaired: the changed command stays, and the deleted icon key is not created again.
    data.RegisterFilesExtension();
    EXPECT_EQ("QXRFile", GetText(HKEY_CLASSES_ROOT, ".qxr", ""));
    EXPECT_EQ("OtherFile", GetText(HKEY_CLASSES_ROOT, ".qxr", "Old"));
    EXPECT_EQ("keep me", GetText(HKEY_CLASSES_ROOT, "QXRFile\\shell\\open\\Command", ""));
    EXPECT_EQ("<missing>", GetText(HKEY_CLASSES_ROOT, "QXRFile\\DefaultIcon", ""));
}

// Moves settings from several groups off their defaults, then calls one setter after the other.
// After each call its own group must be back, while a value of a group still to come keeps its
// changed content.
TEST_F(RegistryDataTest, DefaultSettersRestoreTheirGroupOnly)
{
    CMRegistryData data;
    ASSERT_TRUE(data.Initilize());
    data.ThreadPriority = 3;
    data.TempType = 1;
    data.SMTPPort = 587;
    data.SmtpAuthPass = "x";
    data.IVeriTime = 30;
    data.SetGeneralDefaults();
    EXPECT_EQ(1, data.ThreadPriority);
    // Priority has to follow ThreadPriority: the default choice of 1 stands for -1.
    EXPECT_EQ(-1, data.Priority);
    EXPECT_EQ(0, data.TempType);
    // The mail settings are not part of the general group, so the changed port must survive until
    // the next setter.
    EXPECT_EQ(587, data.SMTPPort);
    data.SetEmailDefaults();
    EXPECT_EQ(25, data.SMTPPort);
    EXPECT_STREQ("", data.SmtpAuthPass);
    // Still 30: the count-down belongs to the advanced group and returns to 10 only with the last
    // setter.
    EXPECT_EQ(30, data.IVeriTime);
    data.SetAdvancedDefaults();
    EXPECT_EQ(10, data.IVeriTime);
    // The path is given without its hive, so a caller has to combine it with HKEY_CURRENT_USER.
    EXPECT_STREQ(kMainKey, data.GetMainKeyPath());
}

}  // namespace
