// Recognising a picked backup: trailer or descriptor, password check through
// the prompt seam, the archive key setting, damaged and hostile headers.
#include <gtest/gtest.h>

#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "CSAStatusLog.h"
#include "Globals.h"
#include "LegacyTestSupport.h"
#include "TestSupport.h"

using namespace extractor;
using legacytest::Fixture;
using legacytest::PasswordScript;

namespace {

// The protected fixtures open with this password alone, and case counts: "secret123" and
// "SECRET123" are expected to bring the incorrect-password box.
const char kRight[] = "Secret123";
// noKey passes a null setting. wrongKey is well formed hex of 16 bytes that does not fit the
// fixtures, shortKey has two bytes. For a protected backup these three end in the keyUnusable box
// before a password is asked for.
enum Key { testKey, noKey, wrongKey, shortKey };
enum Box { none, damaged, incorrect, keyUnusable };

// The number is a string resource id; RunCase loads its text and compares it with the text of the
// box that was shown.
UINT BoxId(Box box)
{
    switch (box) {
    case damaged:
        return 128;
    case incorrect:
        return 220;
    case keyUnusable:
        return 4200;
    default:
        return 0;
    }
}

// One open attempt: its inputs (file, key, typed passwords) and what must hold afterwards. The
// backup and project managers are globals, so RunCase resets them before each attempt.
struct Case
{
    const char* name;
    const char* file;  // below the fixtures
    Key key;
    std::vector<std::string> typed;
    // In the order of appearance; RunCase compares the whole list, so a missing, extra or swapped
    // box fails.
    std::vector<Box> boxes;
    // 1 when the backup is accepted, 0 when it is refused or the password prompt is cancelled.
    int want;
    int volumes;
    BOOL cd;
    BOOL protectedFlag;
};

void RunCase(const Case& c)
{
    SCOPED_TRACE(c.name);
    legacytest::ResetBackup();
    switch (c.key) {
    case testKey:
        legacytest::UseTrailerKey(legacytest::TestKeyHex().c_str());
        break;
    case noKey:
        legacytest::UseTrailerKey(nullptr);
        break;
    case wrongKey:
        legacytest::UseTrailerKey("00112233445566778899AABBCCDDEEFF");
        break;
    case shortKey:
        legacytest::UseTrailerKey("0011");
        break;
    }
    // Planted so that the password check below proves the open replaced or cleared it; a refused
    // open must not leave "stale" behind.
    theProjectManager.m_strArchivePassword = "stale";
    PasswordScript passwords;
    for (const std::string& t : c.typed)
        passwords.Type(t);
    qxtest::ScriptedPrompts prompts;
    for (size_t i = 0; i < c.boxes.size(); ++i)
        prompts.Answer(IDOK);

    const std::string path = Fixture(c.file);
    // The code under test picks the reader, not the case table, so a descriptor taken for an
    // archive shows up in the m_bCDMode check.
    const bool descriptor = CBackupManager::IsCDDescriptor(path.c_str());
    const int got = descriptor ? theBackupManager.ReadCDDescriptor(path.c_str())
                               : theBackupManager.Zip_EndofFileRead(path.c_str());
    EXPECT_EQ(c.want, got);
    std::vector<std::string> want, seen;
    for (Box b : c.boxes)
        want.push_back(qxtest::ResourceText(BoxId(b)).GetString());
    for (const qxtest::SeenPrompt& p : prompts.Seen())
        seen.push_back(p.text);
    EXPECT_EQ(want, seen);
    EXPECT_EQ(c.volumes, theProjectManager.m_nVolumeCount);
    EXPECT_EQ(c.cd, theProjectManager.m_bCDMode);
    EXPECT_EQ(c.protectedFlag, theProjectManager.m_bPasswordProtected);
    // The password is kept just for an accepted, protected backup. Typing "nope" and then
    // cancelling must leave an empty string, neither "nope" nor "stale".
    EXPECT_STREQ(c.want == 1 && c.protectedFlag ? kRight : "", theProjectManager.m_strArchivePassword);
    if (descriptor && c.want == 1) {
        // An accepted descriptor stores its folder, not the file: "cd_prot/backup.qxd" is cut at
        // the last slash to "cd_prot".
        EXPECT_STREQ(Fixture(std::string(c.file).substr(0, std::string(c.file).rfind('/'))).c_str(),
                     theProjectManager.GetBackupFile());
    }
}

}  // namespace

TEST(OpenBackup, ZipTrailers)
{
    // Each wrong password costs one box and a new prompt: "nope" and "secret123" give two
    // incorrect boxes, then the third entry opens the backup. Cancelling adds no box. The volume
    // count 258 is 0x102, so a reader that kept one byte would report 2.
    const Case kCases[] = {
        {"no trailer", "zip_plain/job.qxr", testKey, {}, {}, 1, 0, FALSE, FALSE},
        {"trailer without password", "zip_plain_trailer/job.qxr", testKey, {}, {}, 1, 0, FALSE, FALSE},
        {"right password", "zip_prot/job.qxr", testKey, {kRight}, {}, 1, 0, FALSE, TRUE},
        {"wrong, wrongly cased, right", "zip_prot/job.qxr", testKey, {"nope", "secret123", kRight},
         {incorrect, incorrect}, 1, 0, FALSE, TRUE},
        {"cancelled after a wrong one", "zip_prot/job.qxr", testKey, {"nope", PasswordScript::kCancel},
         {incorrect}, 0, 0, FALSE, FALSE},
        {"three volumes", "zip_multi/job.qxr", testKey, {}, {}, 1, 3, FALSE, FALSE},
        {"protected, two volumes", "zip_prot_two/job.qxr", testKey, {kRight}, {}, 1, 2, FALSE, TRUE},
        {"volume count 258", "bad/count258/job.qxr", testKey, {}, {}, 1, 258, FALSE, FALSE},
        {"no magic, flag set", "bad/nomagic_flag/job.qxr", testKey, {}, {}, 1, 0, FALSE, FALSE},
        {"shorter than a trailer", "bad/cut/job.qxr", testKey, {}, {}, 1, 0, FALSE, FALSE},
        {"traditional zip password only", "zip_trad/job.qxr", testKey, {}, {}, 1, 0, FALSE, FALSE},
        {"length 80", "bad/len80/job.qxr", testKey, {}, {damaged}, 0, 0, FALSE, FALSE},
        {"length 13", "bad/len13/job.qxr", testKey, {}, {damaged}, 0, 0, FALSE, FALSE},
        {"length 0 with the flag", "bad/len0/job.qxr", testKey, {}, {damaged}, 0, 0, FALSE, FALSE},
        {".bf0 members without password", "bad/bf0_no_trailer/job.qxr", testKey, {}, {damaged}, 0, 0, FALSE,
         FALSE},
        {"missing file", "zip_plain/none.qxr", testKey, {}, {damaged}, 0, 0, FALSE, FALSE},
        {"key absent, unprotected", "zip_plain_trailer/job.qxr", noKey, {}, {}, 1, 0, FALSE, FALSE},
        {"key absent, protected", "zip_prot/job.qxr", noKey, {}, {keyUnusable}, 0, 0, FALSE, FALSE},
        {"key malformed, protected", "zip_prot/job.qxr", shortKey, {}, {keyUnusable}, 0, 0, FALSE, FALSE},
        {"key wrong, protected", "zip_prot/job.qxr", wrongKey, {}, {keyUnusable}, 0, 0, FALSE, FALSE},
    };
    for (const Case& c : kCases)
        RunCase(c);
}

TEST(OpenBackup, CDDescriptors)
{
    // Here the CD flag is expected TRUE in refused and cancelled cases too, while the protected
    // flag is TRUE for the accepted password alone.
    const Case kCases[] = {
        {"unprotected", "cd_plain/backup.qxd", testKey, {}, {}, 1, 0, TRUE, FALSE},
        {"protected", "cd_prot/backup.qxd", testKey, {"SECRET123", kRight}, {incorrect}, 1, 0, TRUE, TRUE},
        {"cancelled", "cd_prot/backup.qxd", testKey, {PasswordScript::kCancel}, {}, 0, 0, TRUE, FALSE},
        {"length 200", "bad/desc200/backup.qxd", testKey, {}, {damaged}, 0, 0, TRUE, FALSE},
        {"length 13", "bad/desc_len13/backup.qxd", testKey, {}, {damaged}, 0, 0, TRUE, FALSE},
        {".bf0 members without password", "bad/desc_bf0_plain/backup.qxd", testKey, {}, {damaged}, 0, 0, TRUE,
         FALSE},
        {"key wrong", "cd_prot/backup.qxd", wrongKey, {}, {keyUnusable}, 0, 0, TRUE, FALSE},
    };
    for (const Case& c : kCases)
        RunCase(c);
}

// The key and the passwords never reach the debug log.
TEST(OpenBackup, SecretsStayOutOfTheLog)
{
    // Beside the test folders, which each case renews.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string log = std::string(temp) + "legacy-debug.log";
    // A log left by an earlier run would mix its text into the checks below.
    DeleteFileA(log.c_str());
    CSAStatusLog& status = GetDebugStatusLog();
    status.InitFullPath(log.c_str());
    status.Enable(TRUE);
    // The two runs cover both places a secret could be written: the complaint about an unusable
    // key, and a successful open with the full key and the password.
    RunCase({"key malformed", "zip_prot/job.qxr", shortKey, {}, {keyUnusable}, 0, 0, FALSE, FALSE});
    RunCase({"right password", "zip_prot/job.qxr", testKey, {kRight}, {}, 1, 0, FALSE, TRUE});
    // The log object is shared, so it is switched off and its path cleared before the file is read
    // and deleted; later tests then do not write to it.
    status.Enable(FALSE);
    status.InitFullPath("");
    const std::string text = qxtest::ReadFileBytes(log);
    DeleteFileA(log.c_str());
    // Shows that the log was really written. Without this line the three absence checks would also
    // pass on an empty file.
    EXPECT_NE(std::string::npos, text.find("TrailerKey")) << text;
    EXPECT_EQ(std::string::npos, text.find("0011")) << text;
    EXPECT_EQ(std::string::npos, text.find(legacytest::TestKeyHex())) << text;
    EXPECT_EQ(std::string::npos, text.find(kRight)) << text;
}
