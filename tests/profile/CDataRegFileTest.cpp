/*
 * Exercises the writing, converting, merging and macro replacement of registry files against the
 * live registry and real files on disk. The fixture makes one key under HKEY_CURRENT_USER and a
 * test folder. The round-trip tests fill the key, export it, delete it, let the registry editor
 * import the file and compare what came back, so a check passes only on data that travelled
 * through the file. Other tests compare exact file bytes, call the formatting and root-name
 * functions directly, or pass an unusable folder. The last two tests work on the global managers
 * instead of the fixture, and the macro test puts back the paths it changed.
 */
#include "CBackupFilterManager.h"
#include "CBackupManager.h"
#include "CDataRegFile.h"
#include "CRegKeyItemList.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One key in three spellings: relative to the root for the Win32 calls, with the full root name
// for the writer, and with the short root for the query helper. The short form cannot go to the
// writer, as HKeyFromName rejects "HKCU".
const char kTestKey[] = "Software\\QxRegFileTest";
const char kFullKey[] = "HKEY_CURRENT_USER\\Software\\QxRegFileTest";
const char kQueryKey[] = "HKCU\\Software\\QxRegFileTest";

// The test key, fresh for each test and gone afterwards.
class RegFileTest : public ::testing::Test
{
protected:
    // Deletes first because an aborted run may have left the key behind. The result is ignored,
    // since normally there is nothing to delete.
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_CURRENT_USER, kTestKey, &m_key));
        m_folder = qxtest::TestFolder();
    }
    // Closes whichever handle m_key holds by then, which after Reimport is the reopened one.
    void TearDown() override
    {
        ::RegCloseKey(m_key);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    }

    // Stores the bytes exactly as given, so string data must bring its own terminating zero. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    void Set(const char* name, DWORD type, const std::string& data)
    {
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExA(m_key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                                  DWORD(data.size())));
    }
    void SetDword(const char* name, DWORD value)
    {
        // Takes the four bytes as they lie in memory, low byte first, which is how REG_DWORD is
        // stored.
        Set(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4));
    }

    // Deletes the key and imports the file with the registry editor.
    void Reimport(const std::string& path)
    {
        ::RegCloseKey(m_key);
        // Cleared so that TearDown does not close the same handle twice if one of the checks below
        // ends this helper early.
        m_key = NULL;
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        // Proves the key is really gone. Otherwise old values could pass for imported ones.
        ASSERT_EQ(ERROR_FILE_NOT_FOUND, ::RegOpenKeyA(HKEY_CURRENT_USER, kTestKey, &m_key));
        CDataRegFile reg(CString(m_folder.c_str()));
        // The switch /s suppresses the editor's prompts, and the quotes keep a path with blanks
        // together. The key is opened right afterwards, so the import must be complete when
        // RunProgram returns.
        ASSERT_TRUE(reg.RunProgram(CDataRegFile::RegeditCommand() + " /s \"" + path.c_str() + "\""));
        ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyA(HKEY_CURRENT_USER, kTestKey, &m_key));
    }

    // Returns the raw bytes, terminators included, so callers compare with "v\0" and a length of
    // 2. A missing value gives "<missing>", which keeps it apart from an existing value of no
    // bytes.
    std::string Query(const char* name)
    {
        DWORD type = 0, size = 0;
        // The first call passes no buffer and only learns the size; the second one fills a string
        // of that size.
        if (::RegQueryValueExA(m_key, name, NULL, &type, NULL, &size) != ERROR_SUCCESS)
            return "<missing>";
        std::string data(size, '\0');
        ::RegQueryValueExA(m_key, name, NULL, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
        return data;
    }

    HKEY m_key = NULL;
    // Carries no trailing backslash; the tests add one before each file name.
    std::string m_folder;
};

// The values every round trip carries, with what `reg query` shows for them.
struct ValueCase
{
    const char* name;
    DWORD type;
    // The bytes as stored in the registry, including terminators, whereas regData is the printed
    // text without them.
    std::string data;
    const char* regType;
    std::string regData;
};

std::vector<ValueCase> RoundTripValues()
{
    // The 45 bytes exceed the 22 that FormatValue puts on a line, so the value spans three lines
    // (22, 22 and 1) and tests the continuation breaks. The values wrap past 255: index 36 gives
    // 252, index 37 gives 259, stored as 3.
    std::string bin;
    for (int i = 0; i < 45; i++)
        bin += char(i * 7);
    std::string binHex;
    // The loop variable must be unsigned. A negative char would be widened with its sign and print
    // as eight digits, too many for the three-byte buffer.
    for (unsigned char c : bin)
    {
        char b[3];
        sprintf(b, "%02X", c);
        binHex += b;
    }
    // Lengths are passed explicitly because a string built from a bare literal would stop at the
    // first zero. In the multi-string the expected text holds a literal backslash and 0 where the
    // data has a zero byte.
    return {
        {"", REG_SZ, std::string("default text\0", 13), "REG_SZ", "default text"},
        {"Path", REG_SZ, std::string("C:\\Temp\\\0", 9), "REG_SZ", "C:\\Temp\\"},
        {"Quote \"q\"", REG_SZ, std::string("say \"hi\" \\\"\0", 13), "REG_SZ", "say \"hi\" \\\""},
        {"Empty", REG_SZ, std::string("\0", 1), "REG_SZ", ""},
        {"Expand", REG_EXPAND_SZ, std::string("%SystemRoot%\\x\0", 15), "REG_EXPAND_SZ", "%SystemRoot%\\x"},
        {"Multi", REG_MULTI_SZ, std::string("one\0two\\2\0\0", 11), "REG_MULTI_SZ", "one\\0two\\2"},
        {"Count", REG_DWORD, std::string("\x78\x56\x34\x12", 4), "REG_DWORD", "0x12345678"},
        {"Blob", REG_BINARY, bin, "REG_BINARY", binHex},
    };
}

// Checks only the listed values; additional ones in the key go unnoticed, so a test that sets more
// must check them itself.
void ExpectValuesIntact(const std::vector<ValueCase>& cases)
{
    std::map<std::string, qxtest::RegValue> got = qxtest::RegQuery(kQueryKey);
    for (const ValueCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must come before the lookups below, as operator[] would insert an empty entry for a
        // missing name. The ASSERT ends the helper at the first missing value.
        ASSERT_EQ(1u, got.count(c.name));
        EXPECT_EQ(c.regType, got[c.name].type);
        EXPECT_EQ(c.regData, got[c.name].data);
    }
}

// Covers the text after the equals sign. Strings are quoted, a four-byte number becomes eight hex
// digits (bytes 0a 00 00 80 read low byte first give 8000000a), and other supported data becomes a
// byte list with a comma after each byte. Unsupported types give an empty text.
TEST(FormatValueTest, TextOfEachType)
{
    // Bytes 0 to 21 go to b22 and byte 22 to b23, which then gets b22 put in front. The pair sits
    // on both sides of the line break: 22 bytes fit on one line, and the 23rd, 16 in hex, starts
    // the next.
    std::string b22, b23;
    for (int i = 0; i < 23; i++)
        (i < 22 ? b22 : b23) += char(i);
    b23 = b22 + b23;
    struct Case
    {
        const char* name;
        DWORD type;
        std::string data;
        const char* text;
    } kCases[] = {
        {"backslash doubled", REG_SZ, std::string("C:\\Temp\0", 8), "\"C:\\\\Temp\"\n"},
        {"quote escaped", REG_SZ, std::string("a\"b\0", 4), "\"a\\\"b\"\n"},
        {"no terminator", REG_SZ, "abc", "\"abc\"\n"},
        // CR LF cannot stand in a quoted string: type 1 bytes with the terminator.
        {"line break as bytes", REG_SZ, std::string("a\r\nb\0", 5), "hex(1):61,0d,0a,62,00,\n"},
        {"dword", REG_DWORD, std::string("\x0a\0\0\x80", 4), "dword:8000000a\n"},
        {"odd dword as bytes", REG_DWORD, "\x01\x02", "hex(4):01,02,\n"},
        {"empty binary", REG_BINARY, "", "hex:\n"},
        // Indexes 0..21: 22 bytes on one line, the last one not followed by a break.
        {"22 bytes", REG_BINARY, b22,
         "hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\n"},
        // Break after index 21, the 23rd byte at the first column.
        {"23 bytes", REG_BINARY, b23,
         "hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n16,\n"},
        {"expand", REG_EXPAND_SZ, std::string("%a%\0", 4), "hex(2):25,61,25,00,\n"},
        {"multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5), "hex(7):61,00,62,00,00,\n"},
        {"resource list", REG_RESOURCE_LIST, "\xff", "hex(8):ff,\n"},
        {"none", REG_NONE, "x", ""},
        {"link", REG_LINK, "x", ""},
        {"qword", REG_QWORD, "12345678", ""},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Starts non-empty so that the cases expecting "" prove the function clears its output
        // rather than leaving it alone.
        CString text = "stale";
        CDataRegFile::FormatValue(c.type, reinterpret_cast<const BYTE*>(c.data.data()), DWORD(c.data.size()), text);
        EXPECT_STREQ(c.text, (LPCSTR)text);
    }
}

TEST(HKeyFromNameTest, RootAndRest)
{
    struct Case
    {
        const char* name;
        BOOL ok;
        HKEY root;
        const char* rest;
    } kCases[] = {
        {"HKEY_CURRENT_USER\\Control Panel\\Desktop", TRUE, HKEY_CURRENT_USER, "Control Panel\\Desktop"},
        {"HKEY_LOCAL_MACHINE\\Software", TRUE, HKEY_LOCAL_MACHINE, "Software"},
        {"HKEY_USERS", TRUE, HKEY_USERS, ""},
        // The first name of the list found anywhere wins.
        {"HKEY_USERS\\x\\HKEY_CLASSES_ROOT", TRUE, HKEY_CLASSES_ROOT, ""},
        {"HKCU\\Software", FALSE, NULL, ""},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Both outputs start with wrong values. The failing case thus shows that they are reset to
        // NULL and "" even when the result is FALSE.
        HKEY root = HKEY(1);
        CString rest = "stale";
        EXPECT_EQ(c.ok, HKeyFromName(c.name, root, rest));
        EXPECT_EQ(c.root, root);
        EXPECT_STREQ(c.rest, (LPCSTR)rest);
    }
}

// Pins the layout byte for byte, including the CR LF line ends and the blanks around "=". The
// round-trip tests would not notice a change there as long as the editor still accepted the file.
TEST_F(RegFileTest, OwnWriterBytes)
{
    Set("", REG_SZ, std::string("x\\y\0", 4));
    SetDword("N", 1);
    CDataRegFile reg("own.reg", kFullKey, m_folder.c_str());
    CString path = reg.ExportKey(FALSE, FALSE);
    ASSERT_STREQ((m_folder + "\\own.reg").c_str(), (LPCSTR)path);
    EXPECT_EQ("REGEDIT4\r\n"                                    // header
              "\r\n"                                            // blank line before the section
              "[HKEY_CURRENT_USER\\Software\\QxRegFileTest]\r\n"  // section
              "@ = \"x\\\\y\"\r\n"                              // default value, backslash doubled
              "\"N\" = dword:00000001\r\n",                     // named value, blank around "="
              qxtest::ReadFileBytes(path.GetString()));
}

// With "\\" as folder, joining folder and file name would point to the root of the current drive.
// Each of the five export routes must instead return an empty path and create nothing.
TEST_F(RegFileTest, WithoutAFolderNothingIsWrittenAtTheDriveRoot)
{
    SetDword("N", 1);
    char saved[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, saved);
    // A path starting with a backslash resolves against the current drive, so this makes it the
    // test folder's drive, the one atRoot is built from.
    SetCurrentDirectoryA(m_folder.c_str());
    const std::string atRoot = m_folder.substr(0, 2) + "\\qx-no-folder.reg";
    // CObArray stores bare pointers and does not delete what they point to, so the address of a
    // local item can be added.
    CObArray keys;
    CRegKeyItem item;
    item.m_strKey = kFullKey;
    item.m_bWholeKey = TRUE;
    keys.Add(&item);
    CStringArray names;
    names.Add("N");
    for (int way = 0; way < 5; ++way) {
        SCOPED_TRACE(way);
        CDataRegFile reg("qx-no-folder.reg", kFullKey, "\\");
        reg.SetKeyList(&keys);
        EXPECT_STREQ("", reg.GetPath());
        const CString path = way == 0   ? reg.ExportKey(FALSE, FALSE)
                             : way == 1 ? reg.ExportKey(TRUE, FALSE)
                             : way == 2 ? reg.WriteKeyValues(kFullKey, &names)
                             : way == 3 ? reg.ExportKeyList(FALSE)
                                        : reg.ExportUserKey();
        EXPECT_STREQ("", path);
        // The file's absence is the expected result. The delete that follows keeps a file written
        // by one route from failing the routes after it.
        EXPECT_EQ("<missing>", qxtest::ReadFileBytes(atRoot));
        ::DeleteFileA(atRoot.c_str());
    }
    // The current directory belongs to the whole process, so it has to be put back. The loop uses
    // only EXPECT checks, which do not return early and skip this line.
    SetCurrentDirectoryA(saved);
}

TEST_F(RegFileTest, OwnWriterRoundTrip)
{
    std::vector<ValueCase> cases = RoundTripValues();
    for (const ValueCase& c : cases)
        Set(c.name, c.type, c.data);
    // The 23 bytes include a CR LF, which forces the writer to use the hex(1) form. The value
    // stays out of the shared table and is compared as raw bytes, because its line break would
    // split the printed output.
    const std::string broken("line one\r\nline two\ttab\0", 23);
    Set("Broken", REG_SZ, broken);
    CDataRegFile reg("own.reg", kFullKey, m_folder.c_str());
    CString path = reg.ExportKey(FALSE, FALSE);
    ASSERT_FALSE(path.IsEmpty());
    Reimport(path.GetString());
    ExpectValuesIntact(cases);
    EXPECT_EQ(broken, Query("Broken"));
}

TEST_F(RegFileTest, OwnWriterEmptyKeyAndListedValues)
{
    Set("A", REG_SZ, std::string("a\0", 2));
    Set("B", REG_SZ, std::string("b\0", 2));
    Set("C", REG_SZ, std::string("c\0", 2));
    CDataRegFile reg("listed.reg", "", m_folder.c_str());
    CStringArray names;
    // An empty list and a null pointer both mean there is nothing to write, and the empty path
    // reports that.
    EXPECT_TRUE(reg.WriteKeyValues(kFullKey, &names).IsEmpty());
    EXPECT_TRUE(reg.WriteKeyValues(kFullKey, nullptr).IsEmpty());
    // Listed out of alphabetical order and with an unknown name in the middle. The file must
    // follow the order of the list, C before A, and skip the missing value without failing.
    names.Add("C");
    names.Add("Missing");
    names.Add("A");
    CString path = reg.WriteKeyValues(kFullKey, &names);
    EXPECT_EQ("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxRegFileTest]\r\n"
              "\"C\" = \"c\"\r\n"
              "\"A\" = \"a\"\r\n",
              qxtest::ReadFileBytes(path.GetString()));

    // A key without values still yields its section, and the import makes the key.
    HKEY sub;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(m_key, "Empty", &sub));
    ::RegCloseKey(sub);
    CDataRegFile empty("empty.reg", CString(kFullKey) + "\\Empty", m_folder.c_str());
    CString emptyPath = empty.ExportKey(FALSE, FALSE);
    EXPECT_EQ("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QxRegFileTest\\Empty]\r\n",
              qxtest::ReadFileBytes(emptyPath.GetString()));
    // The whole test key is deleted before the import, so both it and its subkey must be recreated
    // from the single section in the file.
    Reimport(emptyPath.GetString());
    EXPECT_EQ(ERROR_SUCCESS, ::RegOpenKeyA(m_key, "Empty", &sub));
    ::RegCloseKey(sub);
}

TEST_F(RegFileTest, RegeditExportConvertedRoundTrip)
{
    std::vector<ValueCase> cases = RoundTripValues();
    for (const ValueCase& c : cases)
        Set(c.name, c.type, c.data);
    HKEY sub;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(m_key, "Sub\\Empty", &sub));
    ::RegCloseKey(sub);
    CDataRegFile reg("editor.reg", kFullKey, m_folder.c_str());
    CString path = reg.ExportKey(TRUE, TRUE);
    ASSERT_FALSE(path.IsEmpty());
    std::string bytes = qxtest::ReadFileBytes(path.GetString());
    // Position 0 also rules out a byte order mark in front of the header.
    EXPECT_EQ(0u, bytes.find("REGEDIT4\r\n")) << bytes;
    // In UTF-16 text each ASCII character has a zero byte, so finding none shows that the file was
    // really converted.
    EXPECT_EQ(std::string::npos, bytes.find('\0'));
    // The expandable and multi-string payloads are ANSI now.
    EXPECT_NE(std::string::npos, bytes.find("hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,5c,78,00,")) << bytes;
    // These are the 11 stored bytes: "one", a zero, "two\2" and two zeros. In UTF-16 there would
    // be 22. The list is shorter than a full line, so no continuation break interrupts the search.
    EXPECT_NE(std::string::npos, bytes.find("hex(7):6f,6e,65,00,74,77,6f,5c,32,00,00,")) << bytes;
    Reimport(path.GetString());
    ExpectValuesIntact(cases);
    EXPECT_EQ(ERROR_SUCCESS, ::RegOpenKeyA(m_key, "Sub\\Empty", &sub));
    ::RegCloseKey(sub);

    // An ANSI file is left as it is.
    reg.ConvertToRegedit4(path);
    EXPECT_EQ(bytes, qxtest::ReadFileBytes(path.GetString()));
}

// The key is passed without a root here. Reimport looks for it under HKEY_CURRENT_USER, so the
// exported section must name that root.
TEST_F(RegFileTest, UserKeyExport)
{
    Set("V", REG_SZ, std::string("v\0", 2));
    CDataRegFile reg("user.reg", "Software\\QxRegFileTest", m_folder.c_str());
    CString path = reg.ExportUserKey();
    ASSERT_FALSE(path.IsEmpty());
    Reimport(path.GetString());
    EXPECT_EQ(std::string("v\0", 2), Query("V"));

    // A folder that does not exist makes the export fail, which the caller sees as an empty path.
    CDataRegFile missing("user.reg", "Software\\QxRegFileTest", (m_folder + "\\no such folder").c_str());
    EXPECT_TRUE(missing.ExportUserKey().IsEmpty());
}

// Mixes whole keys, a key with selected values and an entry without a known root in one list,
// which must end up in a single importable file.
TEST_F(RegFileTest, KeyListMergesEditorExportAndListedValues)
{
    Set("Whole", REG_SZ, std::string("w\0", 2));
    HKEY other;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(m_key, "Other", &other));
    ::RegSetValueExA(other, "X", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    ::RegSetValueExA(other, "Y", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2);
    ::RegSetValueExA(other, "Z", 0, REG_SZ, reinterpret_cast<const BYTE*>("z"), 2);
    ::RegCloseKey(other);
    HKEY third;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(m_key, "Third", &third));
    ::RegSetValueExA(third, "T", 0, REG_SZ, reinterpret_cast<const BYTE*>("t"), 2);
    ::RegCloseKey(third);

    CRegKeyItemList list;
    list.Add(new CRegKeyItem(kFullKey));
    CRegKeyItem* listed = new CRegKeyItem(CString(kFullKey) + "\\Other");
    // Names two of the three values in the key, leaving out Y, so the selection shows in the
    // written section.
    listed->m_arValueNames.Add("X");
    listed->m_arValueNames.Add("Z");
    list.Add(listed);
    list.Add(new CRegKeyItem("NOROOT\\Software\\QxRegFileTest", FALSE));
    list.Add(new CRegKeyItem(CString(kFullKey) + "\\Third"));

    CDataRegFile reg("merged.reg", "", m_folder.c_str());
    // Called before a key list is set, the export must return an empty path instead of failing.
    EXPECT_TRUE(reg.ExportKeyList(TRUE).IsEmpty());
    reg.SetKeyList(&list);
    CString path = reg.ExportKeyList(TRUE);
    ASSERT_FALSE(path.IsEmpty());
    std::string bytes = qxtest::ReadFileBytes(path.GetString());
    EXPECT_EQ(0u, bytes.find("REGEDIT4\r\n")) << bytes;
    // First and last match at the same position mean exactly one header, so the appended parts
    // came in without theirs.
    EXPECT_EQ(bytes.find("REGEDIT4"), bytes.rfind("REGEDIT4")) << bytes;
    // The export of the whole key covers this subkey too, but the registry editor writes no blanks
    // around "=". The spaced form therefore identifies the section made from the listed names, and
    // Z directly after X shows that Y was left out.
    EXPECT_NE(std::string::npos, bytes.find("\r\n[HKEY_CURRENT_USER\\Software\\QxRegFileTest\\Other]\r\n"
                                            "\"X\" = \"x\"\r\n\"Z\" = \"z\"\r\n"))
        << bytes;
    EXPECT_EQ(std::string::npos, bytes.find("NOROOT"));
    // The later editor export was appended and its temporary file removed.
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((m_folder + "\\*.reg").c_str(), &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    int n = 0;
    do
        n++;
    while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    EXPECT_EQ(1, n);

    Reimport(path.GetString());
    EXPECT_EQ(std::string("w\0", 2), Query("Whole"));
    std::map<std::string, qxtest::RegValue> got = qxtest::RegQuery(std::string(kQueryKey) + "\\Other");
    EXPECT_EQ("x", got["X"].data);
    EXPECT_EQ("z", got["Z"].data);
    EXPECT_EQ("t", qxtest::RegQuery(std::string(kQueryKey) + "\\Third")["T"].data);
}

TEST_F(RegFileTest, AppendSkipsHeader)
{
    std::string target = m_folder + "\\t.reg", source = m_folder + "\\s.reg";
    qxtest::WriteFileBytes(target, "REGEDIT4\r\n\r\n[A]\r\n");
    // The lower-case header must be recognised as well, and the last line deliberately lacks its
    // line end.
    qxtest::WriteFileBytes(source, "regedit4\r\n\r\n[B]\r\n\"v\" = \"1\"");
    CDataRegFile reg(m_folder.c_str());
    // A missing source yields FALSE and must leave the target untouched, which the comparison at
    // the end confirms.
    EXPECT_FALSE(reg.AppendRegFile(target.c_str(), (m_folder + "\\none.reg").c_str()));
    EXPECT_TRUE(reg.AppendRegFile(target.c_str(), source.c_str()));
    EXPECT_EQ("REGEDIT4\r\n\r\n[A]\r\n"  // target as it was
              "\r\n"                   // the separating newline
              "\r\n[B]\r\n\"v\" = \"1\"\r\n",  // source without its header, last line ended
              qxtest::ReadFileBytes(target));
}

}  // namespace

TEST(DataRegFile, WithoutAFolderTheFilesGoToANewFolderInTheRunsWorkFolder)
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    CString work = job.GetWorkFolder();
    ASSERT_FALSE(work.IsEmpty());
    // Removes a trailing backslash so that the arithmetic below works for both spellings. With
    // "C:\W" and a folder "C:\W\n1", Left(5) gives "C:\W\" and Mid(5) gives "n1".
    if (work[work.GetLength() - 1] == '\\')
        work = work.Left(work.GetLength() - 1);
    CDataRegFile first("x.reg", "Software\\QxRegFileTest", "");
    CDataRegFile second("x.reg", "Software\\QxRegFileTest", "");
    // Iterates over pointers, as a list of the objects themselves would copy them.
    for (const CDataRegFile* reg : {&first, &second}) {
        CString folder = reg->GetFolder();
        EXPECT_EQ(work + "\\", folder.Left(work.GetLength() + 1));
        // No further backslash means the folder lies directly in the work folder and its name has
        // no trailing backslash.
        EXPECT_EQ(-1, folder.Mid(work.GetLength() + 1).Find('\\')) << folder.GetString();
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder)) << folder.GetString();
    }
    // Both objects use the same file name, so only separate folders keep one from overwriting the
    // other's file.
    EXPECT_NE(first.GetFolder(), second.GetFolder());
    job.DeleteWorkFolder(TRUE);
}

TEST(DataRegFile, CollapseMacrosInFileTakesTheProgramFolderOnlyWhenGiven)
{
    const std::string folder = qxtest::TestFolder();
    char windows[MAX_PATH];
    // Asks the system for the directory, so the test does not depend on where Windows is
    // installed.
    ASSERT_NE(0u, GetWindowsDirectoryA(windows, MAX_PATH));
    std::string doubled;
    for (const char* p = windows; *p; p++)
        doubled += *p == '\\' ? std::string("\\\\") : std::string(1, *p);
    // Values hold their paths with doubled backslashes; the program folder
    // is matched as given, here inside a key name.
    const std::string original = "REGEDIT4\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Tool\\D:\\Tools\\Prog]\r\n"
                                 "\"Fonts\"=\"" + doubled + "\\\\Fonts\"\r\n";
    struct Case
    {
        const char* name;
        const char* programFolder;
        const char* keyLine;
    };
    const Case kCases[] = {
        {"no program folder", "", "[HKEY_CURRENT_USER\\Software\\Tool\\D:\\Tools\\Prog]\r\n"},
        {"program folder", "D:\\Tools\\Prog", "[HKEY_CURRENT_USER\\Software\\Tool\\$$P_APPPATH$$]\r\n"},
    };
    // CollapseMacrosInFile stores the given program folder in the global filter manager, as the
    // check in the loop shows. The old paths are saved here and restored at the end for the tests
    // that follow.
    const CString savedFolder = theFilterManager.m_strAppPath;
    const CString savedFile = theFilterManager.m_strAppPathExe;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "\\tool.reg";
        // Written anew for each case, since the previous call replaced text in this same file.
        qxtest::WriteFileBytes(path, original);
        CDataRegFile reg(folder.c_str());
        EXPECT_TRUE(reg.CollapseMacrosInFile(path.c_str(), c.programFolder));
        EXPECT_STREQ(c.programFolder, theFilterManager.m_strAppPath);
        // The Windows directory is replaced in both cases, the program folder only in the second.
        // The doubled backslash behind the macro stays, because it belongs to the rest of the
        // path.
        EXPECT_EQ(std::string("REGEDIT4\r\n\r\n") + c.keyLine + "\"Fonts\"=\"$$P_WIN$$\\\\Fonts\"\r\n",
                  qxtest::ReadFileBytes(path));
    }
    theFilterManager.SetAppPath(savedFolder, savedFile);
}
