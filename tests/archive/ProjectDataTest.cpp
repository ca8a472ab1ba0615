// The job record against the documented bytes of JobSettings.dat, its
// protected passwords against CryptUnprotectData, and its output naming.
#include <CAutoExcludeObj.h>
#include <CBackupManager.h>
#include <CGlobals.h>
#include <CProjectData.h>

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <shlobj.h>
#include <time.h>
#include <wincrypt.h>

#include <functional>
#include <string>
#include <vector>

#include "JobFileModel.h"
#include "JobTestSupport.h"

using jobtest::Bytes;
using jobtest::FilterRule;
using jobtest::JobFile;

namespace {

// Prefix that tells a protected password text from a plain one. ProtectedTexts searches a job file
// for it, and UnprotectStored cuts it off before decoding the hex digits behind it.
const char kMarker[] = "{QXP}";

// Formats a local time. A time that localtime rejects and a result that does not fit in 256 bytes
// both come back as an empty string.
std::string Strftime(const char* format, time_t t)
{
    char buf[256];
    // localtime hands out a buffer that later calls reuse, so the result is formatted at once and
    // not kept.
    struct tm* tm = localtime(&t);
    if (tm == NULL || strftime(buf, sizeof(buf), format, tm) == 0)
        return "";
    return buf;
}

std::string MyDocuments()
{
    // Starts out empty, so a failed folder lookup gives an empty string instead of stray bytes.
    char path[MAX_PATH] = "";
    SHGetFolderPathA(NULL, CSIDL_PERSONAL, NULL, 0, path);
    return path;
}

// Sets the default backup location setting for one test.
class DefaultBackupLocation
{
public:
    // The member initialiser saves the old value before the body overwrites it. The destructor
    // puts it back even when a failed ASSERT leaves the test early, so a changed setting does not
    // reach the next case.
    explicit DefaultBackupLocation(const char* value) : m_saved(theGlobals.m_Registry.DefBackupLocation)
    {
        theGlobals.m_Registry.DefBackupLocation = value;
    }
    ~DefaultBackupLocation() { theGlobals.m_Registry.DefBackupLocation = m_saved; }

private:
    CString m_saved;
};

std::string JobPath(const std::string& folder)
{
    // The folder must come without a trailing backslash, since one is added here.
    return folder + "\\JobSettings.dat";
}

// Builds a rule object from the model's plain values and puts it into the job's map under the
// rule's key. The casts turn the model's unsigned words into the signed types of the object.
void AddRule(CProjectData& job, const FilterRule& r)
{
    // A new object for each call: the map keeps the pointer and the tests never delete it, so one
    // object must not be put under two keys.
    CFileFiltersObj* pRule = new CFileFiltersObj;
    pRule->m_dwReserved = r.word;
    pRule->m_csReserved = r.reserved.c_str();
    pRule->m_csIncludeMasks = r.include.c_str();
    pRule->m_csExcludeMasks = r.exclude.c_str();
    pRule->m_nMode = static_cast<int>(r.mode);
    pRule->m_bFlag = static_cast<BOOL>(r.flag);
    job.m_mapFileFilters.SetAt(r.key.c_str(), pRule);
}

// The rules in the order the job's map hands them out.
std::vector<FilterRule> InMapOrder(const CProjectData& job, const std::vector<FilterRule>& rules)
{
    // The map's order is not the order of insertion, and the saved file follows the map. Expected
    // bytes must therefore list the rules as this walk meets them. A map key that matches no rule
    // is skipped, so callers compare the sizes afterwards.
    std::vector<FilterRule> ordered;
    POSITION pos = job.m_mapFileFilters.GetStartPosition();
    while (pos != NULL)
    {
        CString key;
        CObject* p = NULL;
        job.m_mapFileFilters.GetNextAssoc(pos, key, p);
        for (const FilterRule& r : rules)
        {
            if (r.key == key.GetString())
                ordered.push_back(r);
        }
    }
    return ordered;
}

// Copies the list from head to tail, so comparing two results also compares the order of the keys.
std::vector<std::string> Keys(const CStringList& list)
{
    std::vector<std::string> keys;
    // GetNext both returns the key and moves the position on, which is why the loop header has no
    // step.
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;)
        keys.push_back(list.GetNext(pos).GetString());
    return keys;
}

// Every stored field but the two times, which tests check on their own.
void ExpectSameStoredFields(const CProjectData& a, const CProjectData& b)
{
// The field name is added to the failure message through #m, because a mismatch among this many
// fields would otherwise be hard to place. SAME_TEXT compares characters up to the first null, not
// string objects.
#define SAME(m) EXPECT_EQ(a.m, b.m) << #m
#define SAME_TEXT(m) EXPECT_STREQ(a.m, b.m) << #m
    SAME(m_dwReserved);
    SAME_TEXT(m_csJobName);
    SAME_TEXT(m_csDescription);
    SAME_TEXT(m_csGeneratedDescription);
    SAME(m_bDescriptionEdited);
    SAME(m_bOutputNameFollowsJobName);
    SAME_TEXT(m_csJobFileName);
    SAME(m_bTimeStamp);
    SAME(m_nTimeStampFormat);
    SAME(m_nPurgeMode);
    SAME(m_nPurgeDays);
    SAME(m_nPurgeRuns);
    SAME(m_nMediaType);
    SAME_TEXT(m_csJobOutputFilePath);
    SAME(m_bDesktopShortcut);
    SAME(m_bSelfExtracting);
    SAME(m_bImportedSelection);
    SAME(m_bRecomputeTree);
    SAME_TEXT(m_csLocalLanPath);
    SAME_TEXT(m_csSplitSize);
    SAME(m_dwReserved23);
    SAME(m_nRemovableDriveIndex);
    SAME_TEXT(m_csRemovableDrive);
    SAME(m_bRemovableErase);
    SAME(m_dwReserved27);
    SAME_TEXT(m_csFTPHost);
    SAME_TEXT(m_csFTPUser);
    SAME_TEXT(m_csFTPPassword);
    SAME_TEXT(m_csFTPFolder);
    SAME_TEXT(m_csFTPProxyHost);
    SAME(m_nFTPPort);
    SAME(m_nFTPProxyPort);
    SAME(m_bFTPPassive);
    SAME(m_bFTPUseProxy);
    SAME(m_dwReserved37);
    SAME(m_bFTPUsePreConfig);
    SAME(m_bFTPKeepLocally);
    SAME(m_bFTPProxyLogon);
    SAME_TEXT(m_csFTPProxyPassword);
    SAME_TEXT(m_csFTPProxyUser);
    SAME_TEXT(m_csFTPSizeText);
    SAME(m_nFTPTimeout);
    SAME(m_bFTPRetry);
    SAME_TEXT(m_csFTPStorePath);
    SAME(m_nFTPTries);
    SAME(m_nDiscUnitIndex);
    SAME_TEXT(m_csReserved49);
    SAME(m_nDiscSpaceType);
    SAME_TEXT(m_csDiscVolumeSize);
    SAME(m_bDiscPacketWriting);
    SAME(m_bDiscErase);
    SAME(m_dwDiscCopyCache);
    SAME(m_nDiscCopyMediaType);
    SAME(m_dwReserved56);
    SAME(m_nTapeDriveNumber);
    SAME_TEXT(m_csTapePath);
    SAME(m_bTapeErase);
    SAME(m_bTapeCompression);
    SAME(m_dwReserved61);
    SAME_TEXT(m_csReserved62);
    SAME(m_nBackupType);
    SAME(m_bNewArchiveEachRun);
    SAME(m_nCompressionType);
    SAME(m_nCompressionLevel);
    SAME(m_nSecurity);
    SAME_TEXT(m_csPassword);
    SAME(m_bMailReport);
    SAME(m_nReportCondition);
    SAME(m_bExitAfterRun);
    SAME(m_bShutdownAfterRun);
    SAME(m_nAESKeyType);
    SAME_TEXT(m_csMediaLabel);
    SAME(m_bAdvancedOption);
    SAME(m_bDesktopListShortcuts);
    SAME(m_bWholeRegistry);
    SAME(m_bIESettings);
    SAME(m_bIECookies);
    // The group number goes into the message, as the macros above can name only the whole field.
    for (int i = 0; i < CProjectData::kWinSettingsGroups; i++)
        EXPECT_EQ(a.m_bWinSettingsGroups[i], b.m_bWinSettingsGroups[i]) << "group " << i;
#undef SAME
#undef SAME_TEXT
    EXPECT_EQ(Keys(a.m_listRegistryKeys), Keys(b.m_listRegistryKeys));
    // With equal counts, finding each key of a in b proves that both maps hold the same keys, so b
    // needs no walk of its own. A failed ASSERT here leaves just this helper; the calling test
    // goes on.
    ASSERT_EQ(a.m_mapFileFilters.GetCount(), b.m_mapFileFilters.GetCount());
    POSITION pos = a.m_mapFileFilters.GetStartPosition();
    while (pos != NULL)
    {
        CString key;
        CObject* pa = NULL;
        CObject* pb = NULL;
        a.m_mapFileFilters.GetNextAssoc(pos, key, pa);
        // The lookup has to succeed before pb is used below. The two maps may hand out their keys
        // in different orders, so the rules are paired by key and not by position.
        ASSERT_TRUE(b.m_mapFileFilters.Lookup(key, pb)) << key.GetString();
        // The cast is unchecked and relies on the map holding CFileFiltersObj objects and nothing
        // else.
        const CFileFiltersObj* ra = static_cast<const CFileFiltersObj*>(pa);
        const CFileFiltersObj* rb = static_cast<const CFileFiltersObj*>(pb);
        EXPECT_EQ(ra->m_dwReserved, rb->m_dwReserved);
        EXPECT_STREQ(ra->m_csReserved, rb->m_csReserved);
        EXPECT_STREQ(ra->m_csIncludeMasks, rb->m_csIncludeMasks);
        EXPECT_STREQ(ra->m_csExcludeMasks, rb->m_csExcludeMasks);
        EXPECT_EQ(ra->m_nMode, rb->m_nMode);
        EXPECT_EQ(ra->m_bFlag, rb->m_bFlag);
    }
}

// The protected password texts of a job file, in file order.
std::vector<std::string> ProtectedTexts(const std::string& bytes)
{
    // Finds marker texts that carry the long length prefix. A short plain password that merely
    // begins with the marker has a one-byte length in front and is passed over, so the count tells
    // how many passwords were really protected.
    std::vector<std::string> found;
    for (size_t at = bytes.find(kMarker); at != std::string::npos; at = bytes.find(kMarker, at + 1))
    {
        // A protected value is long: 0xFF and a u16 length come before it.
        if (at < 3 || static_cast<BYTE>(bytes[at - 3]) != 0xFF)
            continue;
        // The length is stored low byte first: 0x2C 0x01 gives 0x2C | 0x01 << 8 = 300. The casts
        // to BYTE matter, since a plain char of 0x80 or more could be negative and would spoil the
        // result.
        size_t len = static_cast<BYTE>(bytes[at - 2]) | static_cast<BYTE>(bytes[at - 1]) << 8;
        // The length counts the marker too, so the text is taken from the marker's own position.
        // substr stops at the end of the data if the length runs past it.
        found.push_back(bytes.substr(at, len));
    }
    return found;
}

// What the platform's data protection makes of a stored password text.
std::string UnprotectStored(const std::string& stored)
{
    if (stored.compare(0, strlen(kMarker), kMarker) != 0)
        return "<not protected>";
    std::string hex = stored.substr(strlen(kMarker));
    std::string blob;
    // Two digits make one byte, so "4F" becomes 79. A single digit left at the end is ignored, and
    // a pair that does not begin with a hex digit makes std::stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        blob += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    DATA_BLOB in = {static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(&blob[0])};
    DATA_BLOB out = {0, NULL};
    if (!CryptUnprotectData(&in, NULL, NULL, NULL, NULL, 0, &out))
        return "<unprotect failed>";
    // The decrypted bytes have no terminating null, so the length comes from cbData. They are
    // copied before the buffer is released; CryptUnprotectData allocates it and leaves LocalFree
    // to the caller.
    std::string plain(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return plain;
}

// Gives each test a loaded language module and a folder to save into. The module is a member, so
// it is there before SetUp runs and stays until the test body is done.
class ProjectDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works without its
        // texts.
        ASSERT_TRUE(m_language.Loaded());
        m_folder = qxtest::TestFolder();
    }

    jobtest::LanguageModule m_language;
    std::string m_folder;
};

}  // namespace

// Saves an untouched new job and compares the whole file, so a changed default, a moved field or
// an extra byte fails here. An empty setting must lead to My Backups below the user's documents; a
// filled one is used as it stands.
TEST_F(ProjectDataTest, NewJobFileHasTheDocumentedBytes)
{
    struct Case { const char* name; const char* setting; std::string wantFolder; } const kCases[] = {
        {"default folder", "", MyDocuments() + "\\My Backups"},
        {"folder from the settings", "D:\\Nightly", "D:\\Nightly"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Must be in place before LoadDefaults, and lasts until the end of this pass of the loop.
        DefaultBackupLocation setting(c.setting);
        // The clock is read before and after because the job takes its own times. The checks below
        // pin them to before <= created <= stamped <= after without expecting an exact second.
        time_t before = time(NULL);
        CProjectData job;
        job.LoadDefaults();
        ASSERT_TRUE(job.SaveProject(m_folder.c_str()));
        time_t after = time(NULL);

        // The model's own defaults stand for a new job. Just the fields that depend on the clock
        // or on the folder are filled in below.
        JobFile want;
        time_t created = job.m_tCreationTime.GetTime();
        time_t stamped = job.m_tJobTime.GetTime();
        EXPECT_LE(before, created);
        EXPECT_LE(stamped, after);
        EXPECT_LE(created, stamped);
        // The text is built from the creation time, not the save time. A job created on 5 March
        // 2004 at 14:07 reads "Backup Created on 05/03/2004 at 02:07 PM".
        want.f3_description = "Backup Created on " + Strftime("%d/%m/%Y", created) + " at " +
                              Strftime("%I:%M %p", created);
        want.f4_generatedDescription = want.f3_description;
        want.f6_creationTime = static_cast<DWORD>(created);
        want.f7_jobTime = static_cast<DWORD>(stamped);
        want.f21_localLan = c.wantFolder;
        EXPECT_EQ(want.Write(), qxtest::ReadFileBytes(JobPath(m_folder)));
    }
}

TEST_F(ProjectDataTest, RegistryKeysAndFilterRulesHaveTheDocumentedBytes)
{
    // The middle rule has a non-zero word, a reserved text, and mode and flag the other way round
    // from its neighbours. Two fields swapped in the file would therefore not go unnoticed.
    const std::vector<FilterRule> rules = {
        {"Apply to all folders", 0, "", "*.doc;*.txt", "", 0, 1},
        {"C:\\Data\\Projects", 7, "old", "*.*", "*.tmp;*.bak", 1, 0},
        {"C:\\Mail", 0, "", "*.eml", "", 0, 1},
    };
    CProjectData job;
    job.LoadDefaults();
    job.m_listRegistryKeys.AddTail("HKEY_CURRENT_USER\\Software\\First");
    job.m_listRegistryKeys.AddTail("HKEY_LOCAL_MACHINE\\Software\\Second");
    for (const FilterRule& r : rules)
        AddRule(job, r);
    ASSERT_TRUE(job.SaveProject(m_folder.c_str()));

    // Filled from the job after the save, because SaveProject sets the job time. This test is
    // about the keys and rules at the end of the file, so the other fields are taken from the job
    // as given.
    JobFile want;
    want.f2_name = job.m_csJobName.GetString();
    want.f3_description = job.m_csDescription.GetString();
    want.f4_generatedDescription = want.f3_description;
    want.f6_creationTime = static_cast<DWORD>(job.m_tCreationTime.GetTime());
    want.f7_jobTime = static_cast<DWORD>(job.m_tJobTime.GetTime());
    want.f21_localLan = job.m_csLocalLanPath.GetString();
    want.f91_registryKeys = {"HKEY_CURRENT_USER\\Software\\First", "HKEY_LOCAL_MACHINE\\Software\\Second"};
    // Expected in the map's order, not in that of the table above; otherwise the bytes would
    // differ although the content is right.
    want.f92_filters = InMapOrder(job, rules);
    // InMapOrder drops a key it does not know, so this makes sure that no rule was lost before the
    // bytes are compared.
    ASSERT_EQ(rules.size(), want.f92_filters.size());
    EXPECT_EQ(want.Write(), qxtest::ReadFileBytes(JobPath(m_folder)));

    // The same file must also load back into an equal job, which checks the reader against the
    // writer on lists and rules.
    CProjectData loaded;
    ASSERT_EQ(0, loaded.LoadProject(m_folder.c_str(), TRUE));
    ExpectSameStoredFields(job, loaded);
}

// Tests the reader and the writer separately against the model: the model's bytes are loaded and
// compared field by field, then a job filled from the model is saved and compared byte by byte.
// Reader and writer sharing the same wrong order would pass a round trip, but not this.
TEST_F(ProjectDataTest, EveryFieldIsReadAndWrittenInItsPlace)
{
    const JobFile model = JobFile::Distinct();
    qxtest::WriteFileBytes(JobPath(m_folder), model.Write());
    CProjectData want;
    model.Fill(want);

    // Passwords of an older file come in the clear and are taken as they are.
    CProjectData loaded;
    ASSERT_EQ(0, loaded.LoadProject(m_folder.c_str(), FALSE));
    ExpectSameStoredFields(want, loaded);
    EXPECT_EQ(want.m_tCreationTime, loaded.m_tCreationTime);
    EXPECT_EQ(want.m_tJobTime, loaded.m_tJobTime);

    // Saving stamps the job time and protects the three passwords.
    ASSERT_TRUE(want.SaveProject(m_folder.c_str()));
    const std::string saved = qxtest::ReadFileBytes(JobPath(m_folder));
    // The texts come in file order, so index 0 is field 30, index 1 is field 41 and index 2 is
    // field 68.
    const std::vector<std::string> stored = ProtectedTexts(saved);
    ASSERT_EQ(3u, stored.size());
    EXPECT_EQ(model.f30_ftpPassword, UnprotectStored(stored[0]));
    EXPECT_EQ(model.f41_proxyPassword, UnprotectStored(stored[1]));
    EXPECT_EQ(model.f68_password, UnprotectStored(stored[2]));
    // Protecting the same password twice gives different bytes, so the expected file cannot be
    // worked out beforehand. The stored texts were shown above to decrypt to the model's passwords
    // and are now copied into the expectation, as is the job time set by the save. The other bytes
    // must match the model.
    JobFile expected = model;
    expected.f7_jobTime = static_cast<DWORD>(want.m_tJobTime.GetTime());
    expected.f30_ftpPassword = stored[0];
    expected.f41_proxyPassword = stored[1];
    expected.f68_password = stored[2];
    EXPECT_EQ(expected.Write(), saved);
}

// Saves a job, loads it into a second one and compares the two. Each case starts from the defaults
// and changes them through its function, so a new field needs one line in the second case and one
// in ExpectSameStoredFields.
TEST_F(ProjectDataTest, StoredFieldsRoundTrip)
{
    struct Case { const char* name; std::function<void(CProjectData&)> set; };
    const Case kCases[] = {
        {"new job", [](CProjectData&) {}},
        {"every field changed",
         [](CProjectData& j) {
             j.m_dwReserved = 0xA1A2A3A4;
             j.m_csJobName = "Weekly";
             j.m_csDescription = CString('d', 300);  // 0xFF and a u16 length
             j.m_csGeneratedDescription = CString('g', 70000);  // 0xFF, 0xFFFF and a u32 length
             j.m_bDescriptionEdited = TRUE;
             j.m_bOutputNameFollowsJobName = FALSE;
             j.m_csJobFileName = "Weekly.zip";
             j.m_bTimeStamp = TRUE;
             j.m_nTimeStampFormat = 7;
             j.m_nPurgeMode = 2;
             j.m_nPurgeDays = 10;
             j.m_nPurgeRuns = 11;
             j.m_nMediaType = 4;
             j.m_csJobOutputFilePath = "C:\\Out\\Weekly.zip";
             j.m_bDesktopShortcut = TRUE;
             j.m_bSelfExtracting = TRUE;
             j.m_bImportedSelection = TRUE;
             j.m_bRecomputeTree = TRUE;
             j.m_csLocalLanPath = "\\\\server\\share";
             j.m_csSplitSize = "650 MB";
             j.m_dwReserved23 = 23;
             j.m_nRemovableDriveIndex = 2;
             j.m_csRemovableDrive = "E:\\";
             j.m_bRemovableErase = TRUE;
             j.m_dwReserved27 = 27;
             j.m_csFTPHost = "ftp.example.org";
             j.m_csFTPUser = "anna";
             j.m_csFTPPassword = "ftp secret";
             j.m_csFTPFolder = "/backups";
             j.m_csFTPProxyHost = "proxy";
             j.m_nFTPPort = 2121;
             j.m_nFTPProxyPort = 8021;
             j.m_bFTPPassive = FALSE;
             j.m_bFTPUseProxy = TRUE;
             j.m_dwReserved37 = 37;
             j.m_bFTPUsePreConfig = FALSE;
             j.m_bFTPKeepLocally = TRUE;
             j.m_bFTPProxyLogon = TRUE;
             j.m_csFTPProxyPassword = "proxy secret";
             j.m_csFTPProxyUser = "proxyuser";
             j.m_csFTPSizeText = "64 KB";
             j.m_nFTPTimeout = 90;
             j.m_bFTPRetry = FALSE;
             j.m_csFTPStorePath = "C:\\Store";
             j.m_nFTPTries = 9;
             j.m_nDiscUnitIndex = 1;
             j.m_csReserved49 = "r49";
             j.m_nDiscSpaceType = 1;
             j.m_csDiscVolumeSize = "4 GB";
             j.m_bDiscPacketWriting = TRUE;
             j.m_bDiscErase = TRUE;
             j.m_dwDiscCopyCache = 1;
             j.m_nDiscCopyMediaType = 5;
             j.m_dwReserved56 = 56;
             j.m_nTapeDriveNumber = 3;
             j.m_csTapePath = "\\\\.\\Tape0";
             j.m_bTapeErase = TRUE;
             j.m_bTapeCompression = TRUE;
             j.m_dwReserved61 = 61;
             j.m_csReserved62 = "20 GB";
             j.m_nBackupType = 2;
             j.m_bNewArchiveEachRun = FALSE;
             j.m_nCompressionType = 0;
             j.m_nCompressionLevel = 9;
             j.m_nSecurity = 2;
             j.m_csPassword = "zip secret";
             j.m_bMailReport = TRUE;
             j.m_nReportCondition = 1;
             j.m_bExitAfterRun = TRUE;
             j.m_bShutdownAfterRun = TRUE;
             j.m_nAESKeyType = 2;
             j.m_csMediaLabel = "Disk";
             j.m_bAdvancedOption = TRUE;
             j.m_bDesktopListShortcuts = FALSE;
             j.m_bWholeRegistry = TRUE;
             j.m_bIESettings = FALSE;
             j.m_bIECookies = FALSE;
             // Clears groups 0, 2, 4 and so on and leaves the others at their defaults, so that a
             // group stored in its neighbour's place shows wherever the two differ.
             for (int i = 0; i < CProjectData::kWinSettingsGroups; i += 2)
                 j.m_bWinSettingsGroups[i] = FALSE;
             j.m_listRegistryKeys.AddTail("HKEY_CURRENT_USER\\Software\\Only");
             AddRule(j, {"C:\\Data", 1, "x", "*.a", "*.b", 1, 0});
         }},
        {"largest words",
         [](CProjectData& j) {
             // Values at the edges of 32 bits: the top bit set in an unsigned and in a signed
             // field, and the largest positive int. A narrower type or a lost sign on the way
             // through the file would change them.
             j.m_dwReserved = 0xFFFFFFFF;
             j.m_nDiscCopyMediaType = -1;
             j.m_nPurgeDays = 0x7FFFFFFF;
             j.m_csJobName = CString('n', 254);  // the longest one-byte length
         }},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CProjectData job;
        job.LoadDefaults();
        c.set(job);
        // The save updates the job time in the job itself, so the comparison of times below uses
        // the value that went into the file.
        ASSERT_TRUE(job.SaveProject(m_folder.c_str()));
        CProjectData loaded;
        ASSERT_EQ(0, loaded.LoadProject(m_folder.c_str(), FALSE));
        ExpectSameStoredFields(job, loaded);
        EXPECT_EQ(job.m_tCreationTime, loaded.m_tCreationTime);
        EXPECT_EQ(job.m_tJobTime, loaded.m_tJobTime);
    }
}

// Covers what LoadProject derives beyond the stored fields. Size texts become byte counts, with
// the split size limited to 2000000000: "1 GB" gives 1073741824, while "2 GB" would be 2147483648
// and is cut, as is "8 GB". The text itself stays "8 GB". A split text that cannot be read and an
// empty disc text are replaced by "2 GB" and "600 mb".
TEST_F(ProjectDataTest, LoadingFixesSizesAndRemembersTheLastArchiveName)
{
    struct Case
    {
        const char* name;
        const char* split;
        const char* disc;
        const char* output;
        const char* wantSplit;
        ULONGLONG wantSplitBytes;
        const char* wantDisc;
        ULONGLONG wantDiscBytes;
        // The file name part of the stored output path: "C:\\Out\\Weekly.qxr" gives "Weekly.qxr",
        // a path without a folder is taken whole, and an empty path gives an empty name.
        const char* wantOld;
    } const kCases[] = {
        {"new job sizes", "2 GB", "600 mb", "", "2 GB", 2000000000ULL, "600 mb", 600ULL << 20, ""},
        {"unreadable split size", "abc", "", "", "2 GB", 2000000000ULL, "600 mb", 600ULL << 20, ""},
        {"small sizes kept", "1 GB", "4 GB", "C:\\Out\\Weekly.qxr", "1 GB", 1ULL << 30, "4 GB", 4ULL << 30,
         "Weekly.qxr"},
        {"split size above the cap", "8 GB", "700 MB", "Weekly.qxr", "8 GB", 2000000000ULL, "700 MB", 700ULL << 20,
         "Weekly.qxr"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        JobFile file;
        file.f22_splitSize = c.split;
        file.f51_discSize = c.disc;
        file.f16_outputPath = c.output;
        qxtest::WriteFileBytes(JobPath(m_folder), file.Write());
        CProjectData job;
        // Set before loading to show that LoadProject clears it; a stamp left from an earlier run
        // would otherwise be reused in the next archive's name.
        job.m_csJobTimeStamp = "left from a run";
        ASSERT_EQ(0, job.LoadProject(m_folder.c_str(), TRUE));
        EXPECT_STREQ(c.wantSplit, job.m_csSplitSize);
        EXPECT_EQ(c.wantSplitBytes, job.m_ullSplitSize);
        EXPECT_STREQ(c.wantDisc, job.m_csDiscVolumeSize);
        EXPECT_EQ(c.wantDiscBytes, job.m_ullDiscVolumeSize);
        EXPECT_STREQ(c.wantOld, job.m_csOldBackupFilename);
        EXPECT_STREQ("", job.m_csJobTimeStamp);
    }
}

// Cuts or alters a good file at chosen places and expects LoadProject to return 14 each time. The
// damaged files are made from one valid file, so each case has a single thing wrong with it.
TEST_F(ProjectDataTest, DamagedJobFilesFailWith14)
{
    JobFile file;
    file.f91_registryKeys = {"HKEY_CURRENT_USER\\Software\\A"};
    file.f92_filters = {{"C:\\Data"}};
    const std::string whole = file.Write();
    JobFile noMap = file;
    noMap.f92_filters.clear();
    // The map is the last part of the file, and an empty one is just its two-byte count. Taking
    // those two bytes off leaves the length of what comes before the map, which is the same in the
    // file with a rule.
    const size_t mapStart = noMap.Write().size() - 2;  // the map's count
    const size_t className = whole.find("CFileFiltersObj");

    std::string otherClass = whole;
    // 15 is the length of both names. With the length in front still right, the reader gets as far
    // as the class lookup and fails on the unknown name, not on shifted bytes.
    otherClass.replace(className, 15, "CFileFiltersXbj");
    std::string wrongClass = whole.substr(0, mapStart);
    // CAutoExcludeObj is a real class and its word and two texts are complete, so the data can be
    // read without error. What must be refused is the type of the object, since the map's users
    // cast its values to CFileFiltersObj.
    wrongClass += Bytes().count(1).text("C:\\Data").newClass("CAutoExcludeObj").u32(0).text("a").text("b").str();
    // Two keys naming the one rule object (index 2) would free it twice.
    std::string sharedRule = whole.substr(0, mapStart);
    // MFC archives number what they store: the class gets 1 and the first object 2. The second key
    // therefore needs no object data, just the number 2, which points back to the rule under the
    // first key.
    sharedRule += Bytes().count(2).text("C:\\A").newClass("CFileFiltersObj")
                      .u32(0).text("").text("*.*").text("").u32(0).u32(1)
                      .text("C:\\B").u16(2).str();
    JobFile bare;
    // Without keys and rules the file ends in two counts of two bytes each, so four bytes from the
    // end is where the key list begins. The bytes before it are the same in the fuller file.
    const size_t keysStart = bare.Write().size() - 4;  // two empty counts end the file
    std::string hugeCount = whole.substr(0, keysStart);
    // Announces 2147483647 keys but holds one. Loading has to fail when the data runs out and must
    // not trust the count.
    hugeCount += Bytes().count(0x7FFFFFFF).text("only one").str();

    // The cut points follow the layout. For example, 4 + 1 + 5 keeps the four bytes of the
    // reserved word, the one-byte length of the job name and five of its characters.
    struct Case { const char* name; std::string bytes; } const kCases[] = {
        {"empty file", ""},
        {"inside the reserved word", whole.substr(0, 3)},
        {"inside the job name", whole.substr(0, 4 + 1 + 5)},
        {"before the filter map", whole.substr(0, mapStart)},
        {"inside the rule's class name", whole.substr(0, className + 6)},
        {"one byte short", whole.substr(0, whole.size() - 1)},
        {"unknown class", otherClass},
        {"rule of another class", wrongClass},
        {"shared rule object", sharedRule},
        {"huge key count", hugeCount},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        qxtest::WriteFileBytes(JobPath(m_folder), c.bytes);
        CProjectData job;
        job.LoadDefaults();
        EXPECT_EQ(14, job.LoadProject(m_folder.c_str(), TRUE));
    }
    ::DeleteFileA(JobPath(m_folder).c_str());
    CProjectData job;
    EXPECT_EQ(14, job.LoadProject(m_folder.c_str(), TRUE)) << "missing file";

    // The counterpart to the failures: the file they were made from loads, so the 14s come from
    // the damage. It also shows that a job object can be used again after a failed load.
    qxtest::WriteFileBytes(JobPath(m_folder), whole);
    EXPECT_EQ(0, job.LoadProject(m_folder.c_str(), TRUE)) << "the undamaged file";
}

// Follows three different passwords through a save: none may be found in the file as typed, each
// must decrypt from its own place, and loading must give back the clear text. Distinct values make
// a mix-up of the fields visible.
TEST_F(ProjectDataTest, PasswordsAreStoredProtected)
{
    CProjectData job;
    job.LoadDefaults();
    job.m_csFTPPassword = "ftp-secret";
    job.m_csFTPProxyPassword = "proxy-secret";
    job.m_csPassword = "zip-secret";
    ASSERT_TRUE(job.SaveProject(m_folder.c_str()));
    std::string bytes = qxtest::ReadFileBytes(JobPath(m_folder));
    for (const char* plain : {"ftp-secret", "proxy-secret", "zip-secret"})
        EXPECT_EQ(std::string::npos, bytes.find(plain)) << plain;
    std::vector<std::string> stored = ProtectedTexts(bytes);
    ASSERT_EQ(3u, stored.size());
    EXPECT_EQ("ftp-secret", UnprotectStored(stored[0]));    // field 30
    EXPECT_EQ("proxy-secret", UnprotectStored(stored[1]));  // field 41
    EXPECT_EQ("zip-secret", UnprotectStored(stored[2]));    // field 68

    CProjectData loaded;
    ASSERT_EQ(0, loaded.LoadProject(m_folder.c_str(), TRUE));
    EXPECT_STREQ("ftp-secret", loaded.m_csFTPPassword);
    EXPECT_STREQ("proxy-secret", loaded.m_csFTPProxyPassword);
    EXPECT_STREQ("zip-secret", loaded.m_csPassword);
}

// Decides what counts as protected. The marker followed by something other than hex digits is an
// ordinary password and kept whole. The marker followed by hex digits that cannot be decrypted
// gives an empty password, and loading still succeeds with 0.
TEST_F(ProjectDataTest, OlderPlainPasswordsAreTakenAndProtectedAtTheNextSave)
{
    struct Case { const char* name; const char* stored; const char* want; } const kCases[] = {
        {"plain", "zip-secret", "zip-secret"},
        {"plain that starts like the marker", "{QXP}not hex!", "{QXP}not hex!"},
        {"protected for someone else", "{QXP}00112233445566778899AABBCCDDEEFF", ""},
        {"empty", "", ""},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        JobFile file;
        // The same text goes into the three password fields, so each of them is put through each
        // case.
        file.f30_ftpPassword = c.stored;
        file.f41_proxyPassword = c.stored;
        file.f68_password = c.stored;
        qxtest::WriteFileBytes(JobPath(m_folder), file.Write());
        CProjectData job;
        ASSERT_EQ(0, job.LoadProject(m_folder.c_str(), TRUE));
        EXPECT_STREQ(c.want, job.m_csFTPPassword);
        EXPECT_STREQ(c.want, job.m_csFTPProxyPassword);
        EXPECT_STREQ(c.want, job.m_csPassword);

        ASSERT_TRUE(job.SaveProject(m_folder.c_str()));
        std::string bytes = qxtest::ReadFileBytes(JobPath(m_folder));
        std::vector<std::string> stored = ProtectedTexts(bytes);
        // An empty password is not protected at all, so no marker text may appear in the file and
        // there is nothing further to decrypt.
        if (*c.want == '\0')
        {
            EXPECT_TRUE(stored.empty());
            continue;
        }
        // Also holds for the case that begins with the marker: the new file contains the marker
        // again, but with hex digits behind it, so the full old text is not found.
        EXPECT_EQ(std::string::npos, bytes.find(c.stored));
        ASSERT_EQ(3u, stored.size());
        for (const std::string& s : stored)
            EXPECT_EQ(c.want, UnprotectStored(s));
    }
}

// A save that fails must return FALSE and leave the earlier file byte for byte as it was. Two
// causes are tried: a target that cannot be replaced and a folder that does not exist.
TEST_F(ProjectDataTest, FailedSaveLeavesTheOldFile)
{
    JobFile old;
    old.f2_name = "Old job";
    const std::string oldBytes = old.Write();
    qxtest::WriteFileBytes(JobPath(m_folder), oldBytes);
    // An open handle without delete sharing keeps the old file from being
    // replaced.
    HANDLE hOld = CreateFileA(JobPath(m_folder).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hOld);
    CProjectData job;
    job.LoadDefaults();
    EXPECT_FALSE(job.SaveProject(m_folder.c_str()));
    // The handle has to be closed before the later save, which must be able to replace the file.
    CloseHandle(hOld);
    EXPECT_EQ(oldBytes, qxtest::ReadFileBytes(JobPath(m_folder)));

    // Neither level of this path exists, and SaveProject is expected to report failure instead of
    // succeeding.
    EXPECT_FALSE(job.SaveProject((m_folder + "\\missing\\folder").c_str()));

    // A good save leaves nothing but the job file behind.
    ASSERT_TRUE(job.SaveProject(m_folder.c_str()));
    // Lists the folder to find leftovers. Since the blocked save used the same folder, a temporary
    // file it had left behind would show up here as well.
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((m_folder + "\\*").c_str(), &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // FindFirstFileA has already delivered the first entry, so it is handled before FindNextFileA
    // asks for another. The entries "." and ".." are part of the listing and are skipped.
    do
    {
        if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0)
            names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    EXPECT_EQ(std::vector<std::string>{"JobSettings.dat"}, names);
}

// Checks how the archive name is put together from file name, media type, compression and time
// stamp. Without compression the last extension is dropped, so "Weekly.v2.qxr" becomes
// "Weekly.v2", and with media type 2 an underscore joins the stamp instead of a space. Tape drops
// the extension too, and an unknown media type gives an empty name.
TEST_F(ProjectDataTest, OutputFileNames)
{
    const std::string today = Strftime("%Y-%m-%d", time(NULL));
    // Puts today's date in place of each <D>. The search starts over after each replacement and
    // ends because the date itself contains no <D>.
    auto expand = [&](std::string s) {
        for (size_t at = s.find("<D>"); at != std::string::npos; at = s.find("<D>"))
            s.replace(at, 3, today);
        return s;
    };
    struct Case
    {
        const char* name;
        const char* fileName;
        int media;
        int compression;
        BOOL stamp;
        // Names already present in the folder, which force a number onto the stamp. With "Weekly
        // <D>.qxr" and "Weekly <D>(1).qxr" taken, the next free name is "Weekly <D>(2).qxr".
        std::vector<std::string> existing;
        std::string want;
        std::string wantStamp;
    } const kCases[] = {
        {"plain", "Weekly.qxr", 0, 1, FALSE, {}, "Weekly.qxr", ""},
        {"stamp", "Weekly.qxr", 0, 1, TRUE, {}, "Weekly <D>.qxr", "<D>"},
        {"stamp taken", "Weekly.qxr", 0, 1, TRUE, {"Weekly <D>.qxr"}, "Weekly <D>(1).qxr", "<D>(1)"},
        {"stamp taken twice", "Weekly.qxr", 1, 1, TRUE, {"Weekly <D>.qxr", "Weekly <D>(1).qxr"},
         "Weekly <D>(2).qxr", "<D>(2)"},
        {"no compression", "Weekly.qxr", 0, 0, TRUE, {}, "Weekly <D>", "<D>"},
        {"no compression over FTP", "Weekly.qxr", 2, 0, TRUE, {}, "Weekly_<D>", "<D>"},
        {"no compression, dot in the name", "Weekly.v2.qxr", 0, 0, TRUE, {"Weekly.v2 <D>"}, "Weekly.v2 <D>(1)",
         "<D>(1)"},
        {"tape", "Weekly.qxr", 4, 1, FALSE, {}, "Weekly", ""},
        {"DVD/CD", "Weekly.qxr", 3, 1, FALSE, {}, "Weekly.qxr", ""},
        {"unknown media", "Weekly.qxr", 9, 1, FALSE, {}, "", ""},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::string folder = qxtest::TestFolder() + "\\";
        // The files must exist before the first GetJobFileName call, because that is when a free
        // name is looked for.
        for (const std::string& name : c.existing)
            qxtest::WriteFileBytes(folder + expand(name), "x");
        CProjectData job;
        job.LoadDefaults();
        job.m_csJobFileName = c.fileName;
        job.m_nMediaType = c.media;
        job.m_nCompressionType = c.compression;
        job.m_bTimeStamp = c.stamp;
        // Format 3 is the year-month-day form that <D> expands to.
        job.m_nTimeStampFormat = 3;
        // The first call settles the stamp, number included, and keeps it in m_csJobTimeStamp,
        // which the next line checks.
        EXPECT_EQ(expand(c.want), job.GetJobFileName(folder.c_str()).GetString());
        EXPECT_EQ(expand(c.wantStamp), job.m_csJobTimeStamp.GetString());
        // Later calls of the run rebuild the same name.
        EXPECT_EQ(expand(c.want), job.GetJobFileName(folder.c_str()).GetString());
        // Without a folder the number still appears, so it comes from the kept stamp and not from
        // a new search.
        EXPECT_EQ(expand(c.want), job.GetJobFileName("").GetString());
    }
}

// One fixed afternoon time is put through each format. Its hour shows the 12-hour clock, and its
// single-digit month and day show the leading zeros. Format numbers outside 0 to 7 fall back to
// the text of format 1.
TEST_F(ProjectDataTest, TimeStampFormats)
{
    // Friday, 5 March 2004, 14:07:09. In format 4, "March 04" is therefore the month and the
    // two-digit year, not the day.
    const CTime t(2004, 3, 5, 14, 7, 9);
    struct Case { int format; const char* want; } const kCases[] = {
        {0, "March 05, 2004@02.07.09 PM"},
        {1, "Friday, March 05, 2004"},
        {2, "March 05, 2004"},
        {3, "2004-03-05"},
        {4, "March 04"},
        {5, "03-05-2004@02-07 PM"},
        {6, "03-05-2004@02-07-09 PM"},
        {7, "02.07.09 PM"},
        {8, "Friday, March 05, 2004"},
        {-1, "Friday, March 05, 2004"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_STREQ(c.want, FormatJobTimeStamp(c.format, t));
    }
    // A time of zero stands for the current time. Just the year is compared, because the clock may
    // move on between the two calls.
    EXPECT_STREQ(CTime::GetCurrentTime().Format("%Y").GetString(), FormatJobTimeStamp(3, CTime(0)).Left(4));
}

// Builds the output path for each media type, using a fake recorder in the global unit list for
// the disc cases. The job gets a different folder for each destination, so a path taken from the
// wrong field is recognised.
TEST_F(ProjectDataTest, OutputPathByMediaType)
{
    // One unit serves every case that needs a recorder. The list is emptied after each case
    // without freeing the unit, which is deleted once after the loop.
    CDiscUnitInfo* pUnit = new CDiscUnitInfo;
    pUnit->m_csRoot = "F:\\";
    struct Case
    {
        const char* name;
        int media;
        int unitIndex;
        bool withUnit;
        std::string want;
        // What the job remembers afterwards. If the recorder is missing, the result is empty but
        // the earlier path stays in the job; an unknown media type clears it.
        std::string wantStored;
    } const kCases[] = {
        {"Local/Lan", 0, 0, false, "C:\\Out\\Weekly.qxr", "C:\\Out\\Weekly.qxr"},
        {"removable", 1, 0, false, "E:\\Weekly.qxr", "E:\\Weekly.qxr"},
        {"FTP kept locally", 2, 0, false, "C:\\Store\\Weekly.qxr", "C:\\Store\\Weekly.qxr"},
        {"tape", 4, 0, false, "\\\\.\\Tape0", "\\\\.\\Tape0"},
        {"DVD/CD", 3, 0, true, "F:\\Weekly.qxr", "F:\\Weekly.qxr"},
        {"DVD/CD without recorder", 3, 0, false, "", "C:\\Old\\Last.qxr"},
        {"DVD/CD recorder gone", 3, 1, true, "", "C:\\Old\\Last.qxr"},
        {"unknown media", 7, 0, false, "", ""},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        if (c.withUnit)
            theBackupManager.m_arrCDUnits.Add(pUnit);
        CProjectData job;
        job.LoadDefaults();
        job.m_csJobFileName = "Weekly.qxr";
        job.m_nMediaType = c.media;
        // Index 1 with a single unit in the list points past its end and must be treated like a
        // missing recorder.
        job.m_nDiscUnitIndex = c.unitIndex;
        // Given without a trailing backslash, while the removable drive below has one. Both must
        // end up with exactly one before the file name.
        job.m_csLocalLanPath = "C:\\Out";
        job.m_csRemovableDrive = "E:\\";
        job.m_csFTPStorePath = "C:\\Store";
        job.m_bFTPKeepLocally = TRUE;
        job.m_csTapePath = "\\\\.\\Tape0";
        job.m_csJobOutputFilePath = "C:\\Old\\Last.qxr";
        EXPECT_STREQ(c.want.c_str(), job.BuildJobOutputFilePath());
        EXPECT_STREQ(c.wantStored.c_str(), job.m_csJobOutputFilePath);
        // The list is global, so the unit must be taken out again or the next case, and later
        // tests, would find a recorder.
        theBackupManager.m_arrCDUnits.RemoveAll();
    }
    delete pUnit;

    // An FTP job on default settings, without the option to keep the archive locally, builds its
    // path in a temporary folder. That folder's name is not known beforehand, so the test checks
    // the file name, that the folder exists and where it lies.
    CProjectData job;
    job.LoadDefaults();
    job.m_csJobFileName = "Weekly.qxr";
    job.m_nMediaType = 2;
    std::string path = job.BuildJobOutputFilePath().GetString();
    size_t slash = path.rfind('\\');
    ASSERT_NE(std::string::npos, slash);
    EXPECT_EQ("Weekly.qxr", path.substr(slash + 1));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.substr(0, slash).c_str())) << "a new temporary folder";
    std::string work = theBackupManager.m_ProjectDataManager.GetWorkFolder().GetString();
    // The added backslash matters: without it a neighbouring folder whose name merely starts with
    // the work folder's name would pass as being inside.
    EXPECT_EQ(work + "\\", path.substr(0, work.size() + 1)) << "inside the run's work folder";
    // RemoveDirectoryA removes empty folders only, so this works because nothing was written
    // there. It must come before the work folder is cleared.
    RemoveDirectoryA(path.substr(0, slash).c_str());
    // The shared work root goes only when empty: leave nothing in it.
    theBackupManager.m_ProjectDataManager.DeleteWorkFolder(TRUE);
}

// GetJobOutputFilePath builds the path at the first call and then returns the stored one, unlike
// BuildJobOutputFilePath, which works it out anew. IsJobFileNameChanged compares the current file
// name with the one remembered from the stored path.
TEST_F(ProjectDataTest, OutputPathIsBuiltOnceAndNameChangesAreSeen)
{
    CProjectData job;
    job.LoadDefaults();
    job.m_csJobFileName = "Weekly.qxr";
    // The trailing backslash must not be doubled in the path expected below.
    job.m_csLocalLanPath = "C:\\Out\\";
    EXPECT_FALSE(job.IsJobFileNameChanged()) << "never run";
    EXPECT_STREQ("C:\\Out\\Weekly.qxr", job.GetJobOutputFilePath());
    job.m_csLocalLanPath = "C:\\Elsewhere";
    EXPECT_STREQ("C:\\Out\\Weekly.qxr", job.GetJobOutputFilePath()) << "kept once built";

    // The save stores the path that was built above. Loading takes "Weekly.qxr" from it as the
    // last archive name, so the name counts as unchanged until it is edited.
    ASSERT_TRUE(job.SaveProject(m_folder.c_str()));
    CProjectData loaded;
    ASSERT_EQ(0, loaded.LoadProject(m_folder.c_str(), TRUE));
    EXPECT_FALSE(loaded.IsJobFileNameChanged());
    loaded.m_csJobFileName = "weekly.qxr";
    EXPECT_TRUE(loaded.IsJobFileNameChanged()) << "the comparison minds case";
}

TEST_F(ProjectDataTest, SmallOperations)
{
    CProjectData job;
    job.LoadDefaults();
    // The default extension is added only when the name has none. In "My.Data" the part after the
    // dot already counts as an extension, so the name stays as given.
    struct NameCase { const char* given; const char* want; } const kNames[] = {
        {"Data", "Data.qxr"},
        {"Data.zip", "Data.zip"},
        {"My.Data", "My.Data"},
    };
    for (const NameCase& c : kNames)
    {
        SCOPED_TRACE(c.given);
        job.SetJobFileName(c.given);
        EXPECT_STREQ(c.want, job.m_csJobFileName);
    }

    // These values have to be set before the table below, whose entries call the job's methods
    // while the table is being built. An argument of -1 asks for the text of the job's own
    // setting.
    job.m_nSecurity = 2;
    job.m_nAESKeyType = 2;
    job.m_nBackupType = 1;
    job.m_nMediaType = 3;
    job.m_nCompressionType = 0;
    struct TextCase { const char* name; CString got; const char* want; } const kTexts[] = {
        {"security of the job", job.GetSecurityText(-1), "AES 256 bit Encryption"},
        {"security 2", job.GetSecurityText(2), "AES Encryption"},
        {"security 1", job.GetSecurityText(1), "ZIP Password Protection"},
        {"security 0", job.GetSecurityText(0), "No Security"},
        {"backup type of the job", job.GetBackupTypeText(-1), "Incremental"},
        {"backup type 2", job.GetBackupTypeText(2), "Mirror"},
        {"backup type 7", job.GetBackupTypeText(7), "Unavailable"},
        {"media of the job", job.GetMediaTypeText(-1), "DVD/CD"},
        {"media 0", job.GetMediaTypeText(0), "Local/Lan"},
        {"media 4", job.GetMediaTypeText(4), "Tape"},
        {"compression of the job", job.GetCompressionText(-1), "Without compression"},
        {"compression 1", job.GetCompressionText(1), "With compression"},
        {"label of the job", job.GetMediaLabel(), "New Backup Job"},
    };
    for (const TextCase& c : kTexts)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.want, c.got);
    }
    // The label check in the table saw "New Backup Job"; once a label is set, that one is returned
    // instead.
    job.m_csMediaLabel = "Disk A";
    EXPECT_STREQ("Disk A", job.GetMediaLabel());

    // Key sizes in bytes: 16, 24 and 32 are 128, 192 and 256 bits. A type outside 0 to 2 gets the
    // largest size.
    struct KeyCase { int type; int want; } const kKeys[] = {{0, 16}, {1, 24}, {2, 32}, {5, 32}, {-1, 32}};
    for (const KeyCase& c : kKeys)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.want, job.GetAESKeySize(c.type));
    }

    // The date text puts the day first, so 5 March reads "05/03/2004", and 14:07 is shown on the
    // 12-hour clock.
    job.m_tJobTime = CTime(2004, 3, 5, 14, 7, 9);
    EXPECT_STREQ("05/03/2004", job.GetDateText());
    EXPECT_STREQ("02:07 PM", job.GetTimeText());

    EXPECT_EQ(MyDocuments() + "\\My Backups", GetDefaultBackupFolder().GetString());
    EXPECT_EQ(MyDocuments() + "\\My Restore", GetDefaultRestoreFolder().GetString());
}

// Assigning one job to another is not a full copy. Passwords, filter rules, the reserved word and
// the loaded-job word are left out, while names, the FTP user, the time stamp and the disc size
// are carried over. Code that needs a complete job must not rely on assignment.
TEST_F(ProjectDataTest, CatalogueCopyHoldsNoSecretsNorRules)
{
    CProjectData job;
    job.LoadDefaults();
    job.m_dwReserved = 5;
    job.m_csJobName = "Weekly";
    job.m_csPassword = "zip-secret";
    job.m_csFTPPassword = "ftp-secret";
    job.m_csFTPProxyPassword = "proxy-secret";
    job.m_csFTPUser = "anna";
    job.m_listRegistryKeys.AddTail("k1");
    job.m_listRegistryKeys.AddTail("k2");
    job.m_listRegistryKeys.AddTail("k3");
    AddRule(job, {"C:\\Data"});
    job.m_csJobTimeStamp = "2004-03-05";
    job.m_csOldBackupFilename = "Weekly.qxr";
    job.m_csCatalogueCopyPath = "C:\\Jobs\\Weekly\\index_kix.001";
    job.m_ullDiscVolumeSize = 1234;
    job.m_ullSplitSize = 5678;
    job.m_dwLoadedJob = 1;

    CProjectData copy;
    copy.LoadDefaults();
    // The target starts with a rule and a key of its own, to show that assignment removes old
    // content and does not add to it.
    AddRule(copy, {"C:\\Before"});
    copy.m_listRegistryKeys.AddTail("before");
    copy = job;
    copy = job;  // assigning again gives the same copy
    EXPECT_EQ(0u, copy.m_dwReserved);
    EXPECT_STREQ("Weekly", copy.m_csJobName);
    EXPECT_STREQ("anna", copy.m_csFTPUser);
    EXPECT_STREQ("", copy.m_csPassword);
    EXPECT_STREQ("", copy.m_csFTPPassword);
    EXPECT_STREQ("", copy.m_csFTPProxyPassword);
    EXPECT_EQ(0, copy.m_mapFileFilters.GetCount());
    // The copy holds the keys in reverse order. After the second assignment there are still three,
    // so the list is rebuilt each time from the source and not appended to.
    EXPECT_EQ((std::vector<std::string>{"k3", "k2", "k1"}), Keys(copy.m_listRegistryKeys));
    EXPECT_STREQ("2004-03-05", copy.m_csJobTimeStamp);
    EXPECT_STREQ("Weekly.qxr", copy.m_csOldBackupFilename);
    EXPECT_STREQ("C:\\Jobs\\Weekly\\index_kix.001", copy.m_csCatalogueCopyPath);
    EXPECT_EQ(1234u, copy.m_ullDiscVolumeSize);
    // The split size is not taken over from the source; the test demands no particular value in
    // its place.
    EXPECT_NE(5678u, copy.m_ullSplitSize);
    EXPECT_EQ(0u, copy.m_dwLoadedJob);
}

// Fills a real combo box and reads it back through window messages. The list position must equal
// the format number, because the selected index is what stands for m_nTimeStampFormat.
TEST_F(ProjectDataTest, TimeStampComboListsEveryFormat)
{
    // Created without CBS_SORT, so the entries keep the order in which they are added. It is never
    // shown, as WS_VISIBLE is not set.
    HWND combo = CreateWindowA("COMBOBOX", "", CBS_DROPDOWNLIST | WS_POPUP, 0, 0, 200, 200, NULL, NULL,
                               GetModuleHandleA(NULL), NULL);
    ASSERT_NE(nullptr, combo);
    // An entry from an earlier filling. It must be gone afterwards, or the count would be 9 and
    // each format would sit one place too low.
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("stale"));
    CProjectData job;
    job.LoadDefaults();
    job.m_nTimeStampFormat = 3;
    EXPECT_TRUE(job.FillTimeStampCombo(combo));
    EXPECT_EQ(8, SendMessageA(combo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(3, SendMessageA(combo, CB_GETCURSEL, 0, 0));
    char text[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text));
    // The entries are samples made from the current time, so entry 3 shows today's date.
    EXPECT_EQ(Strftime("%Y-%m-%d", time(NULL)), text);
    DestroyWindow(combo);
}

// Storing writes 0 for the reserved word whatever the object holds, while loading keeps the word
// it finds. The two directions are therefore tested separately, not as a round trip.
TEST_F(ProjectDataTest, AutoExcludeRuleAlwaysStoresAZeroWord)
{
    CMemFile mem;
    {
        CAutoExcludeObj rule("\\*.crmlog", "ComPlus");
        rule.m_dwReserved = 9;
        // The archive buffers its output and passes it on when it is destroyed, so the memory file
        // is complete only after this block ends.
        CArchive ar(&mem, CArchive::store);
        rule.Serialize(ar);
    }
    // Writing left the position at the end; reading from there would give nothing.
    mem.SeekToBegin();
    std::string bytes(static_cast<size_t>(mem.GetLength()), '\0');
    mem.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    EXPECT_EQ(Bytes().u32(0).text("\\*.crmlog").text("ComPlus").str(), bytes);

    const std::string stored = Bytes().u32(7).text("\\hiberfil.sys").text("Power Management").str();
    // The memory file works directly on the string's buffer and does not own it, so the string
    // must outlive both file and archive. The const_cast is there because the constructor takes a
    // writable pointer; the archive is opened for loading and only reads.
    CMemFile in(reinterpret_cast<BYTE*>(const_cast<char*>(stored.data())), static_cast<UINT>(stored.size()));
    CArchive ar(&in, CArchive::load);
    CAutoExcludeObj rule;
    rule.Serialize(ar);
    EXPECT_EQ(7u, rule.m_dwReserved);
    EXPECT_STREQ("\\hiberfil.sys", rule.m_csPattern);
    EXPECT_STREQ("Power Management", rule.m_csDescription);
}
