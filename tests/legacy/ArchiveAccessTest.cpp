// Members found and extracted in zip mode and CD mode, ".bf0" members
// deciphered, each compared with the builder's manifest.
#include <gtest/gtest.h>

#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "CZipException.h"
#include "Globals.h"
#include "LegacyTestSupport.h"
#include "TestSupport.h"

using namespace extractor;
using legacytest::Fixture;
using legacytest::Manifest;
using legacytest::Sha256OfFile;

namespace {

const char kPassword[] = "Secret123";
// The text is compared byte for byte with the deciphered maindata.ini, so the line ends must stay
// "\r\n".
const char kMaindata[] =
    "[Main]\r\nProjectName=Legacy job\r\nProjectDescription=Fixture backup\r\n"
    "ProjectDate=01/02/2005\r\nProjectTime=10:00:00\r\n";

// Works on the program's global archive, tables and project manager, so both SetUp and TearDown
// reset them. A test picks its source with OpenZip for an archive file or UseCD for a disc folder,
// then extracts into the folder in out and compares hashes with the manifest.
class ArchiveAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        legacytest::ResetBackup();
        out = qxtest::TestFolder();
    }
    void TearDown() override
    {
        CZipArchiveEx& zip = theBackupManager.m_ZipArchive;
        // A test that stops half way may leave the archive open, and the next one uses the same
        // object. It is closed as after an error, then mode, encryption and the append flag go
        // back to their plain state.
        if (!zip.IsClosed())
            zip.Close(::CZipArchive::afAfterException);
        zip.SetMode(CZipArchiveEx::modeZip);
        zip.SetEncryption(false, "");
        zip.SetAppendOnExtract(FALSE);
        legacytest::ResetBackup();
    }
    // A NULL key means that the members are not enciphered. This password is for the ".bf0"
    // members; the zip format's own password is set separately with SetPassword.
    void OpenZip(const std::string& rel, const char* key)
    {
        CZipArchiveEx& zip = theBackupManager.m_ZipArchive;
        zip.SetMode(CZipArchiveEx::modeZip);
        zip.Open(Fixture(rel).c_str());
        zip.SetEncryption(key != NULL, "");
        zip.SetEncryptionPassword(key != NULL ? key : "");
    }
    // No archive is opened in CD mode. The project manager names the disc folder, and the two
    // tables loaded here are what member names are looked up in, so both must load before anything
    // is extracted.
    void UseCD(const std::string& rel, const char* password)
    {
        theProjectManager.m_bCDMode = TRUE;
        theProjectManager.m_strBackupFile = Fixture(rel).c_str();
        theProjectManager.m_bPasswordProtected = password != NULL;
        theProjectManager.m_strArchivePassword = password != NULL ? password : "";
        CCDTOCItemManager& toc = theBackupManager.m_CDTOCItemManager;
        ASSERT_EQ(1, toc.LoadIndex(theProjectManager.m_strBackupFile));
        ASSERT_EQ(1, toc.LoadPathIndex(theProjectManager.m_strBackupFile));
        CZipArchiveEx& zip = theBackupManager.m_ZipArchive;
        zip.SetMode(CZipArchiveEx::modeCD);
        zip.SetEncryption(password != NULL, "");
        zip.SetEncryptionPassword(password != NULL ? password : "");
    }
    // Each manifest file through the archive object, at its plain size.
    void ExtractAll(const std::string& fixture)
    {
        CZipArchiveEx& zip = theBackupManager.m_ZipArchive;
        for (const legacytest::ManifestEntry& e : Manifest(fixture)) {
            SCOPED_TRACE(e.member);
            // Both lookups leave or return a negative index when a name is unknown, which the
            // check below catches before the cast to WORD could turn -1 into 65535.
            int index = -1, disc = -1;
            if (zip.GetMode() == CZipArchiveEx::modeZip)
                index = zip.FindFile(e.member.c_str());
            else
                theBackupManager.m_CDTOCItemManager.FindPath(e.member.c_str(), index, disc);
            ASSERT_GE(index, 0);
            // maindata.ini is asked for without a size, yet its hash must still match in the
            // enciphered fixtures: its padding goes by its name, while other members need their
            // size for that.
            const DWORD realSize = e.member == "maindata.ini" ? 0 : e.size;
            ASSERT_TRUE(zip.ExtractFile(static_cast<WORD>(index), out.c_str(), false, NULL, e.member.c_str(),
                                        realSize));
            EXPECT_EQ(e.sha256, Sha256OfFile(out + "\\" + e.target));
        }
    }
    std::string out;
};

}  // namespace

TEST_F(ArchiveAccess, ZipModePlainAndEnciphered)
{
    OpenZip("zip_plain/job.qxr", NULL);
    ExtractAll("zip_plain");
    theBackupManager.m_ZipArchive.Close();
    OpenZip("zip_prot/job.qxr", kPassword);
    // The qualified call goes round the class's own FindFile. The archive does not hold the plain
    // name, so when ExtractAll finds it, the class must have translated it to the stored one.
    EXPECT_LT(theBackupManager.m_ZipArchive.::CZipArchive::FindFile("maindata.ini"), 0);
    ExtractAll("zip_prot");
}

// Without a known size the padding stays (the archive streams' readers stop
// at their last field); a stored length that does not fit the size is damage.
TEST_F(ArchiveAccess, PlainSizeRules)
{
    OpenZip("zip_prot/job.qxr", kPassword);
    CZipArchiveEx& zip = theBackupManager.m_ZipArchive;
    const int hello = zip.FindFile("My Folders\\docs\\hello.txt");
    ASSERT_GE(hello, 0);
    struct Case
    {
        DWORD realSize;
        bool ok;
        std::string want;
    };
    // The 13 bytes of text are stored as 16, in blocks of 8. A size fits when 16 minus the size is
    // 0 to 7: 13 leaves 3 and 9 leaves 7, but 8 leaves 8 and 17 is more than there is. Size 0
    // means unknown and keeps all 16.
    const Case kCases[] = {
        {0, true, std::string("Hello, world!") + std::string(3, '\0')},
        {13, true, "Hello, world!"},
        {9, true, "Hello, wo"},
        {8, false, "<missing>"},   // 16 stored bytes are 8 or more above 8
        {17, false, "<missing>"},  // fewer stored bytes than the size
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.realSize);
        const std::string folder = qxtest::TestFolder();
        EXPECT_EQ(c.ok, zip.ExtractFile(static_cast<WORD>(hello), folder.c_str(), false, NULL, "", c.realSize));
        EXPECT_EQ(c.want, qxtest::ReadFileBytes(folder + "\\hello.txt"));
    }
}

TEST_F(ArchiveAccess, TraditionalZipPassword)
{
    OpenZip("zip_trad/job.qxr", NULL);
    CZipArchiveEx& zip = theBackupManager.m_ZipArchive;
    const int index = zip.FindFile("hello.txt");
    ASSERT_GE(index, 0);
    int cause = 0;
    // Without a password the library throws instead of returning false. The exception is an MFC
    // object passed by pointer, so the handler has to delete it. The archive stays open and
    // usable, as the second try with the password shows.
    try {
        zip.ExtractFile(static_cast<WORD>(index), out.c_str(), false, NULL, "", 0);
    } catch (CZipException* e) {
        cause = e->m_iCause;
        e->Delete();
    }
    EXPECT_EQ(CZipException::badPassword, cause);
    zip.SetPassword("Zip Secret");
    ASSERT_TRUE(zip.ExtractFile(static_cast<WORD>(index), out.c_str(), false, NULL, "", 13));
    EXPECT_EQ(Manifest("zip_trad")[0].sha256, Sha256OfFile(out + "\\hello.txt"));
}

// The pieces of a split member appended, in order, to one target.
TEST_F(ArchiveAccess, SplitMemberAcrossVolumes)
{
    CZipArchiveEx& zip = theBackupManager.m_ZipArchive;
    OpenZip("zip_multi/job.001", NULL);
    // The fourth argument names the target file. Both pieces use "split.bin", although the second
    // is stored as "split.bin.001".
    ASSERT_TRUE(zip.ExtractFile(static_cast<WORD>(zip.FindFile("My Folders\\a\\split.bin")), out.c_str(), false,
                                "split.bin", "", 0));
    zip.Close();
    OpenZip("zip_multi/job.qxr", NULL);
    EXPECT_FALSE(zip.GetAppendOnExtract()) << "every open clears the flag";
    // The flag has to be set after the second OpenZip, since opening clears it. Without it the
    // second piece would not be joined to the first.
    zip.SetAppendOnExtract(TRUE);
    ASSERT_TRUE(zip.ExtractFile(static_cast<WORD>(zip.FindFile("My Folders\\a\\split.bin.001")), out.c_str(), false,
                                "split.bin", "", 0));
    EXPECT_EQ(Manifest("zip_multi")[0].sha256, Sha256OfFile(out + "\\split.bin"));
}

TEST_F(ArchiveAccess, CDModePlainAndEnciphered)
{
    UseCD("cd_plain", NULL);
    ExtractAll("cd_plain");
    legacytest::ResetBackup();
    out = qxtest::TestFolder();
    UseCD("cd_prot", kPassword);
    ExtractAll("cd_prot");
    CZipFileHeader header;
    // Nothing is open behind this header in CD mode, so its size cannot come from a zip directory.
    // An index without an entry gives FALSE.
    EXPECT_TRUE(theBackupManager.m_ZipArchive.GetFileInfo(header, 4));
    EXPECT_EQ(65536u, header.m_uUncomprSize);
    EXPECT_FALSE(theBackupManager.m_ZipArchive.GetFileInfo(header, 99));
}

// A protected CD member handed to a reader: the deciphered copy in the work
// folder, maindata.ini without its padding, streams with theirs.
TEST_F(ArchiveAccess, MemberFilesFromADisc)
{
    UseCD("cd_prot", kPassword);
    const CString main = theProjectManager.GetMemberFile("maindata.ini", "", TRUE);
    EXPECT_STREQ(theProjectManager.GetWorkFolder() + "\\maindata.ini", main);
    EXPECT_EQ(kMaindata, qxtest::ReadFileBytes(main.GetString()));
    const CString tree = theProjectManager.GetMemberFile("treeobj.kdat", "", TRUE);
    // The padding stays, so the length is a whole number of 8-byte blocks. A file that was not
    // written fails too: "<missing>" has 9 characters, and 9 % 8 is 1.
    EXPECT_EQ(0u, qxtest::ReadFileBytes(tree.GetString()).size() % 8);
    // With FALSE as the last argument the caller gets the path of the enciphered file on the disc
    // itself, not a copy in the work folder.
    const CString raw = theProjectManager.GetMemberFile("maindata.ini", "", FALSE);
    EXPECT_STREQ(Fixture("cd_prot\\maindata.ini.bf0").c_str(), raw);
    EXPECT_STREQ("", theProjectManager.GetMemberFile("not in the table", "", TRUE));
}

// The next disc's file arrives while the question is up; Ignore skips the
// member; Abort stops with exception 117 and notification 26.
TEST_F(ArchiveAccess, DiscRequests)
{
    const std::string disc = qxtest::TestFolder();
    // Only the tables and maindata.ini of the last disc are copied. The member's first piece lies
    // on disc0, so asking for it must bring up the question. A folder of its own also lets the
    // test add the file later.
    for (const char* name : {"index.kix", "indexq.kix", "maindata.ini"})
        CopyFileA(Fixture(std::string("cd_split\\disc1\\") + name).c_str(), (disc + "\\" + name).c_str(), FALSE);
    theProjectManager.m_bCDMode = TRUE;
    theProjectManager.m_strBackupFile = disc.c_str();
    ASSERT_EQ(1, theBackupManager.m_CDTOCItemManager.LoadIndex(disc.c_str()));
    ASSERT_EQ(1, theBackupManager.m_CDTOCItemManager.LoadPathIndex(disc.c_str()));
    const char* member = "My Folders\\big.bin";
    CString question;
    // The expected question is built from the program's own string, with the disc number and the
    // member as inserts; the piece in the fixture's disc0 is asked for as disc "1".
    AfxFormatString2(question, 359, "1", member);

    {
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDIGNORE);
        EXPECT_STREQ("", theProjectManager.GetMemberFile(member, "", TRUE));
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(question.GetString(), prompts.Seen()[0].text);
    }
    {
        std::vector<UINT> notes;
        theBackupManager.m_pfnNotify = [&notes](UINT code) { notes.push_back(code); };
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDABORT);
        int cause = 0;
        try {
            theProjectManager.GetMemberFile(member, "", TRUE);
        } catch (CZipException* e) {
            cause = e->m_iCause;
            e->Delete();
        }
        // The callback refers to the local vector, so it is removed before the vector goes out of
        // scope.
        theBackupManager.m_pfnNotify = nullptr;
        EXPECT_EQ(117, cause);
        EXPECT_EQ(std::vector<UINT>{26}, notes);
    }
    {
        // Retry after the disc was "inserted": no second question.
        struct Insert : qxtest::ScriptedPrompts
        {
            std::string from, to;
            // The file is put in place before the answer is given, so the look that follows Retry
            // finds it. The base class still records the question and supplies the scripted
            // answer.
            int Prompt(const AFX_PROMPT& p) override
            {
                CreateDirectoryA((to + "\\My Folders").c_str(), NULL);
                CopyFileA(from.c_str(), (to + "\\My Folders\\big.bin").c_str(), FALSE);
                return qxtest::ScriptedPrompts::Prompt(p);
            }
        } prompts;
        prompts.from = Fixture("cd_split\\disc0\\My Folders\\big.bin");
        prompts.to = disc;
        prompts.Answer(IDRETRY);
        // An unprotected member is handed over where it lies on the disc, without a copy in the
        // work folder.
        EXPECT_STREQ((disc + "\\My Folders\\big.bin").c_str(), theProjectManager.GetMemberFile(member, "", TRUE));
        EXPECT_EQ(1u, prompts.Seen().size());
    }
}

// Names from the disc's table that would leave the disc root are refused.
TEST_F(ArchiveAccess, HostileDiscNames)
{
    for (const char* name : {"dotdot", "drive", "unc"}) {
        SCOPED_TRACE(name);
        legacytest::ResetBackup();
        UseCD(std::string("hostile\\") + name, NULL);
        // The refused name is the one in the table's first entry. Extraction must fail even though
        // the target name "x.txt" is harmless, because the name also decides which file is read.
        CCDObject object;
        ASSERT_TRUE(theBackupManager.m_CDTOCItemManager.GetObject(object, 0));
        EXPECT_STREQ("", theProjectManager.GetMemberFile(object.m_strName, "", TRUE));
        EXPECT_FALSE(theBackupManager.m_ZipArchive.ExtractFile(0, out.c_str(), false, "x.txt", object.m_strName, 4));
    }
    legacytest::ResetBackup();
    EXPECT_STREQ("", theProjectManager.GetMemberFile("..\\outside.txt", "", TRUE)) << "zip mode";
    UseCD("hostile\\discpath", NULL);
    // Here the requested name is harmless and the path in the disc's table is not, so checking
    // only the caller's name would not be enough. Nothing may be written either.
    EXPECT_FALSE(theBackupManager.m_ZipArchive.ExtractFile(0, out.c_str(), false, NULL, "ok.txt", 4));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(out + "\\ok.txt"));
}

TEST_F(ArchiveAccess, DecryptFileEndsAtThePlainSize)
{
    theProjectManager.m_strArchivePassword = kPassword;
    const std::string source = Fixture("cd_prot\\My Folders\\docs\\hello.txt.bf0");
    struct Case
    {
        DWORD realSize;
        const char* target;
        std::string want;
    };
    // The source is the same 16 stored bytes in all rows. Size 13 cuts the 3 bytes of padding, and
    // 0 keeps them unless the target is called maindata.ini. Size 40 is more than is stored, so
    // the call fails and leaves no target.
    const Case kCases[] = {
        {13, "a.txt", "Hello, world!"},
        {0, "b.txt", std::string("Hello, world!") + std::string(3, '\0')},
        {0, "maindata.ini", "Hello, world!"},
        {40, "c.txt", "<missing>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.target);
        const std::string target = out + "\\" + c.target;
        EXPECT_EQ(c.want != "<missing>" ? 1 : 0,
                  theBackupManager.DecryptFile(source.c_str(), target.c_str(), c.realSize));
        EXPECT_EQ(c.want, qxtest::ReadFileBytes(target));
    }
    EXPECT_EQ(0, theBackupManager.DecryptFile((out + "\\none.bf0").c_str(), (out + "\\d.txt").c_str()));
}

// A file split over two discs: the second piece appended to the first under
// the caller's name, whatever the pieces are called on the discs.
TEST_F(ArchiveAccess, SplitFileAcrossDiscs)
{
    UseCD("cd_split\\disc1", NULL);
    CZipArchiveEx& zip = theBackupManager.m_ZipArchive;
    // Changing the folder stands for changing the disc. The tables loaded from disc1 stay in
    // memory and serve both pieces.
    theProjectManager.m_strBackupFile = Fixture("cd_split\\disc0").c_str();
    ASSERT_TRUE(zip.ExtractFile(0, out.c_str(), false, "big.bin", "My Folders\\big.bin", 70000));
    theProjectManager.m_strBackupFile = Fixture("cd_split\\disc1").c_str();
    // Set only after the first piece, which has to start the file. No archive is opened between
    // the two calls in CD mode, so the flag holds until the second.
    zip.SetAppendOnExtract(TRUE);
    const DWORD rest = static_cast<DWORD>(theBackupManager.m_CDTOCItemManager.GetObjectSize(1));
    ASSERT_TRUE(zip.ExtractFile(1, out.c_str(), false, "big.bin", "My Folders\\big.bin.001", rest));
    EXPECT_EQ(Manifest("cd_split")[0].sha256, Sha256OfFile(out + "\\big.bin"));
}
