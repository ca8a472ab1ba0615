// The run-script engine: switch runs of saved jobs and run scripts that
// name a job or define their own, checked on the live job of the engine.
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CBackupManager.h"
#include "CKRSEngine.h"
#include "EngineTestFixture.h"
#include "TestSupport.h"

namespace {

// Feeds scripts and switch lines to the one engine inside the global backup manager, then checks
// the returned code, the message and the state left behind. A test builds XML text, RunScript
// writes it to a numbered file and passes the path on; RunSwitches passes arguments instead, and
// both end in ParseCommandline. Engine, live job and folder list outlive each test, so SetUp and
// TearDown both clear them. The two helpers reset the engine but not the job, so a case that needs
// a fresh job must call SetDefaultValues itself. SaveJob stores a job for the tests that load one
// by name.
class KRSEngineTest : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        // Loading a job makes a work folder: keep it in the test's own folder.
        CMRegistryData& settings = theGlobals.m_Registry;
        // Done again for each test because tests replace some hooks and TearDown sets three of
        // them to null. The test of missing handlers relies on this wiring: it lists a playlist
        // without installing a playlist hook of its own.
        theBackupManager.WireRunScriptHooks();
        Engine().Reset();
        Job().SetDefaultValues();
        theBackupManager.m_DataShellFolders.ClearAll();
        m_nScript = 0;
    }
    void TearDown() override
    {
        Engine().Reset();
        // The playlist and program hooks can hold lambdas that capture a test's local list by
        // reference. They must be gone before anything else calls them, since those lists end with
        // the test body.
        Engine().m_fnProcessCommandLine = nullptr;
        Engine().m_fnPlaylistFiles = nullptr;
        Engine().m_fnAddProgramName = nullptr;
        theBackupManager.m_DataShellFolders.ClearAll();
        Job().SetDefaultValues();
        Job().DeleteWorkFolder(TRUE);
        // The base class goes last, the reverse of SetUp, so its fixture is still in place while
        // the job is reset and the work folder deleted.
        EngineTestFixture::TearDown();
    }

    // Returns the member of the global manager, not a fresh engine, so mode, flags and name lists
    // carry over until Reset is called.
    static CKRSEngine& Engine() { return theBackupManager.m_KRSEngine; }

    CString WriteScript(const std::string& xml)
    {
        CString path;
        // The counter is raised before it is used, so the first file is script1.xml. A new number
        // for each call keeps several scripts of one test from overwriting each other.
        path.Format("%s\\script%d.xml", Folder().GetString(), ++m_nScript);
        // The text goes out as raw bytes, which lets the encoding test choose byte order marks and
        // code pages itself.
        qxtest::WriteFileBytes(path.GetString(), xml);
        return path;
    }
    // Hands the script to the engine as the Backup Monitor does.
    int RunScript(const std::string& xml, CString& message)
    {
        Engine().Reset();
        // The quotes keep the path in one piece if the test folder has a space in its name.
        Engine().SetCommandLine("\"" + WriteScript(xml) + "\"");
        // SetCommandLine only picks the mode; the script is read in ParseCommandline. Checking the
        // mode here tells a path that was not taken for a script from a script that failed.
        EXPECT_EQ(CKRSEngine::kModeScript, Engine().m_nMode);
        // Gives 0 for an accepted script, otherwise the error code, with the report text in
        // message.
        return Engine().ParseCommandline(message);
    }
    int RunSwitches(const CString& arguments, CString& message)
    {
        Engine().Reset();
        // Emptied by hand so that a switch line without a job name cannot pass by using the name
        // an earlier run left in the engine.
        Engine().m_strJobName.Empty();  // as in a new process
        // The hook supplies the whole process command line, program path included, while
        // SetCommandLine below gets the arguments alone. The lambda copies arguments because it
        // stays installed after this method returns.
        Engine().m_fnProcessCommandLine = [arguments] { return "\"C:\\Program Files\\QXRST.exe\" " + arguments; };
        Engine().SetCommandLine(arguments);
        EXPECT_EQ(CKRSEngine::kModeSwitches, Engine().m_nMode);
        return Engine().ParseCommandline(message);
    }
    void SaveJob(const CString& name, int backupType, BOOL bShutdown)
    {
        // Uses the live job as scratch space: defaults, then the few fields the tests look at,
        // then save.
        CProjectDataManager& job = Job();
        job.SetDefaultValues();
        job.m_csJobName = name;
        job.m_nBackupType = backupType;
        job.m_bShutdownAfterRun = bShutdown;
        // A path that serves as a marker: when a switch test finds it in the live job, the value
        // came from the saved job.
        job.m_csLocalLanPath = "C:\\SavedOut";
        // ASSERT returns from this helper only, so after a failed save the calling test goes on
        // and its own load then reports the missing job.
        ASSERT_TRUE(job.SaveJob());
        // Wipes the values just saved from the live job, so that a later check can only pass if
        // loading brought them back.
        job.SetDefaultValues();
    }

    int m_nScript = 0;
};

// A script-defined job with a local destination; body goes inside <Data>.
std::string LocalScript(const std::string& data, const std::string& settings = "")
{
    // Type 0 marks a job the script defines itself, and MediaType 0 goes with the LocalLan
    // element. Settings follows Data as a sibling inside Backup, and is left out when the argument
    // is empty. Both arguments are pasted in unescaped, so callers pass finished XML.
    return "<Backup><Main><Jobname>Scripted</Jobname><Type>0</Type><MediaType>0</MediaType></Main>"
           "<Media><LocalLan><OutputPath>C:\\Out</OutputPath></LocalLan></Media>"
           "<Data>" + data + "</Data>" + settings + "</Backup>";
}

}  // namespace

// Each case spoils one thing in a script that is otherwise good up to that point, so the code
// shows which step refused it.
TEST_F(KRSEngineTest, ScriptErrorsGiveTheirCodeAndReport)
{
    const std::string media0 = "<Media><LocalLan/></Media><Data/>";
    // Has no MediaType, and that alone is no error: with this Main and a LocalLan element the
    // parser gets as far as the missing Data tag and gives 214.
    const std::string main0 = "<Main><Jobname>J</Jobname><Type>0</Type></Main>";
    // Main and Data are in order here, so the result depends only on the type and the media
    // element. For types 0 to 4 the missing element gives 208 plus the type, for example 210 for
    // type 2 without FTP; type 5 is outside the range and gives 213.
    auto withMedia = [](int type, const std::string& media) {
        return "<Backup><Main><Jobname>J</Jobname><Type>0</Type><MediaType>" + std::to_string(type) +
               "</MediaType></Main><Media>" + media + "</Media><Data/></Backup>";
    };
    struct Case
    {
        const char* name;
        std::string xml;
        int code;
        // Compared as a whole string, line breaks and spelling included, so any change to the
        // engine's wording has to be made here too.
        const char* report;
    };
    // The Type cases separate three failures. Elements are looked for in sequence, so a Type
    // placed before Jobname counts as missing and gives 204. The value 2 is a number but neither 0
    // nor 1, also 204. The text 12abc is not cut down to 12; it fails as a number with 205 and the
    // report quotes the element.
    const Case cases[] = {
        {"not well formed", "<Backup><Main>", 200, "KRunScript does not exist"},
        {"no Backup root", "<Script>" + main0 + "</Script>", 201, "Can not find Backup tag"},
        {"no Main", "<Backup>" + media0 + "</Backup>", 202, "Can not find Main tag"},
        {"no Jobname", "<Backup><Main><Type>0</Type></Main></Backup>", 203,
         "Failed to load job, make sure the job name is correct"},
        {"Jobname leaving the jobs folder", "<Backup><Main><Jobname>..\\..\\Windows</Jobname><Type>0</Type></Main>"
         "</Backup>", 203, "Failed to load job, make sure the job name is correct"},
        {"Filename with a path", "<Backup><Main><Jobname>J</Jobname><Type>0</Type><Filename>C:\\x.qxr</Filename>"
         "</Main></Backup>", 203, "Failed to load job, make sure the job name is correct"},
        {"no Type", "<Backup><Main><Jobname>J</Jobname></Main></Backup>", 204, "Must define job type: 0 or 1"},
        {"Type before Jobname", "<Backup><Main><Type>0</Type><Jobname>J</Jobname></Main></Backup>", 204,
         "Must define job type: 0 or 1"},
        {"Type 2", "<Backup><Main><Jobname>J</Jobname><Type>2</Type></Main></Backup>", 204,
         "Must define job type: 0 or 1"},
        {"Type 12abc", "<Backup><Main><Jobname>J</Jobname><Type>12abc</Type></Main></Backup>", 205,
         "Could not not convert string to integer value\r\nIn Line:\r\n<Type>12abc</Type>"},
        {"TimeToBackup empty", "<Backup><Main><Jobname>J</Jobname><Type>0</Type><TimeToBackup/></Main></Backup>",
         205, "Could not not convert string to integer value\r\nIn Line:\r\n<TimeToBackup/>"},
        {"Verify yes", "<Backup><Main><Jobname>J</Jobname><Type>0</Type><Verify>yes</Verify></Main></Backup>", 206,
         "Could not convert string to boolean value\r\nIn Line:\r\n<Verify>yes</Verify>"},
        {"IncludeSub maybe", LocalScript("<MyFolders><Folder IncludeSub=\"maybe\">C:\\A</Folder></MyFolders>"), 206,
         "Could not convert string to boolean value\r\nIn Line:\r\n<Folder IncludeSub=\"maybe\">C:\\A</Folder>"},
        {"no Media", "<Backup>" + main0 + "<Data/></Backup>", 207, "Could not find tag <Media>"},
        {"type 0 without LocalLan", withMedia(0, "<FTP/>"), 208, "Could not find tag <LoaclLan>. User selected type 0"},
        {"type 1 without Removable", withMedia(1, "<LocalLan/>"), 209,
         "Could not find tag <Removable>. User selected type 1"},
        {"type 2 without FTP", withMedia(2, ""), 210, "Could not find tag <FTP>. User selected type 2"},
        {"type 3 without DVD_CD", withMedia(3, "<TAPE/>"), 211, "Could not find tag <DVD_CD>. User selected type 3"},
        {"type 4 without TAPE", withMedia(4, "<DVD_CD/>"), 212, "Could not find tag <TAPE>. User selected type 4"},
        {"MediaType 5", withMedia(5, "<LocalLan/>"), 213,
         "Invalid Media Type value. Valid values are 0,1,2,3 or 4"},
        {"no Data", "<Backup>" + main0 + "<Media><LocalLan/></Media></Backup>", 214, "Failed to enter tag <Data>"},
        {"saved job missing", "<Backup><Main><Jobname>NoSuchJob</Jobname><Type>1</Type></Main></Backup>", 217,
         "Failed to load job, using direct command line"},
        {"password of five", LocalScript("", "<Settings><Security>2</Security><Password>12345</Password></Settings>"),
         226, "Failed to set password. Password may not match confirmation\nPassword must be more than 6 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RunScript resets the engine only. A refused script may have filled part of the live job
        // before it failed, and that must not reach the next case.
        Job().SetDefaultValues();
        CString message;
        EXPECT_EQ(c.code, RunScript(c.xml, message));
        EXPECT_STREQ(c.report, message);
    }

    // A folder names an existing path, so it is taken for a script.
    Engine().Reset();
    // Passed without quotes, unlike in RunScript. Reading a folder as a script fails with the same
    // 200 as text that is not well formed.
    Engine().SetCommandLine(Folder());
    CString message;
    EXPECT_EQ(200, Engine().ParseCommandline(message));
}

// What this program has no handler for is no reason to refuse the script: the
// run backs up the rest and names each such element in an error line; so are
// a playlist that is not there and a program this computer does not have.
TEST_F(KRSEngineTest, ElementsWithoutTheirHandlerOrTheirDataAreErrorLinesOfTheRun)
{
    // The second Identity has an empty name and a GUID, so its error line has to name it by the
    // GUID. The test folder is listed as well because it exists and gives the run something to
    // collect.
    const std::string data =
        "<MyProfile><OutlookExpress><Identity><IdentityName>Main Identity</IdentityName></Identity>"
        "<Identity><IdentityName/><IdentityGUID>{1234}</IdentityGUID></Identity></OutlookExpress>"
        "<Outlook><ProfileName>Work</ProfileName></Outlook><MSN><User>chat@example.org</User></MSN>"
        "<Eudora><User>dora</User></Eudora>"
        "<MediaPlaylist><File>C:\\music\\a.m3u</File></MediaPlaylist></MyProfile>"
        "<MyFolders><Folder IncludeSub=\"true\">" + std::string(Folder().GetString()) + "</Folder></MyFolders>"
        "<MyPrograms><Program>Editor</Program></MyPrograms>";
    CString message;
    // Parsing succeeds although most of the named items cannot be found; that comes out only when
    // BuildSelectedItems looks for them.
    ASSERT_EQ(0, RunScript(LocalScript(data), message)) << message;
    EXPECT_TRUE(Engine().m_bMediaPlaylist);  // the playlist handler took the file

    CBackupManager& engine = theBackupManager;
    // Report and failure flag belong to the global manager, so they are cleared to make sure that
    // every line counted below comes from this call.
    engine.m_arrRunReport.RemoveAll();
    engine.m_bRunFailed = FALSE;
    engine.m_pDataView = NULL;  // as in an unattended run: the hidden tree
    engine.m_bUnattendedRun = TRUE;
    EXPECT_EQ(0, engine.BuildSelectedItems());
    // Put back by hand because TearDown does not touch this flag. Only EXPECT checks lie between
    // setting and clearing it, so a failed check cannot skip this line.
    engine.m_bUnattendedRun = FALSE;
    // The beginnings of the expected lines. The playlist path is in capitals although the script
    // wrote it in small letters.
    const char* const named[] = {"Outlook (2002/2003): Work:", "Outlook Express: Main Identity:",
                                 "Outlook Express: {1234}:", "Failed to locate MSN user: chat@example.org",
                                 "Reading Eudora data: dora: the mail folder was not found",
                                 "Reading Media Playlists: C:\\MUSIC\\A.M3U:", "My Programs: Editor:"};
    for (const char* line : named) {
        SCOPED_TRACE(line);
        // Counts the lines that begin with the text: Find gives 0 for a match at the start, -1 for
        // none and a larger index inside a line. Exactly one hit is wanted, so an item reported
        // twice fails too.
        int found = 0;
        for (INT_PTR i = 0; i < engine.m_arrRunReport.GetSize(); i++)
            found += engine.m_arrRunReport[i].Find(line) == 0 ? 1 : 0;
        EXPECT_EQ(1, found);
    }
    // BuildSelectedItems returned 0 and yet the run counts as failed: missing items do not stop
    // the backup, but they must not pass unnoticed.
    EXPECT_TRUE(engine.m_bRunFailed);
    // The folders are still collected.
    EXPECT_GT(engine.m_DataShellFolders.GetItemCount(), 0);
    engine.m_DataShellFolders.ClearAll();
}

// Writes the byte order mark and then two bytes for each 16-bit wchar_t. U+00E4 becomes E4 00 in
// little-endian and 00 E4 in big-endian order.
std::string Utf16(const std::wstring& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
        // The braces build a string from exactly two characters, so a zero byte is kept; going
        // through a C string would cut the text at the first one.
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
}

// Asks for the size first and converts in a second call. With -1 as the length the count includes
// the terminating zero, so "ab" gives 3 and the last byte is cut off at the end. The code page
// must be valid, because a failed call gives 0 and the resize needs at least 1.
std::string Narrow(const std::wstring& text, UINT codePage)
{
    int n = WideCharToMultiByte(codePage, 0, text.c_str(), -1, NULL, 0, NULL, NULL);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.c_str(), -1, &bytes[0], n, NULL, NULL);
    bytes.resize(static_cast<size_t>(n - 1));
    return bytes;
}

// One script is written in five encodings and each must give the same folder path in the process
// code page.
TEST_F(KRSEngineTest, ScriptsInUnicodeReadLikeTheirAnsiTwin)
{
    const std::wstring folder = L"C:\\D\u00E4t\u00E4 \u00E9t\u00E9";
    BOOL lossy = FALSE;
    char ansi[MAX_PATH] = "";
    // Without WC_NO_BEST_FIT_CHARS Windows may put a similar letter, such as a plain a, in place
    // of one the code page lacks, and lossy would not show it. With the flag such a letter sets
    // lossy and the test is skipped.
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder.c_str(), -1, ansi, MAX_PATH, NULL, &lossy);
    if (lossy)
        GTEST_SKIP() << "the process code page has no form for the folder's name";
    // The XML header names no encoding, so the reader has only the mark or the bytes themselves to
    // go by.
    auto script = [](const std::wstring& name) {
        return L"<?xml version=\"1.0\"?>\r\n<Backup><Main><Jobname>Scripted</Jobname><Type>0</Type>"
               L"<MediaType>0</MediaType></Main><Media><LocalLan><OutputPath>C:\\Out</OutputPath></LocalLan>"
               L"</Media><Data><MyFolders><Folder IncludeSub=\"true\">" + name + L"</Folder></MyFolders></Data>"
               L"</Backup>";
    };
    const std::wstring text = script(folder);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"ANSI", Narrow(text, CP_ACP)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + Narrow(text, CP_UTF8)},
        {"UTF-8 without mark", Narrow(text, CP_UTF8)},
        {"UTF-16 little-endian", Utf16(text, false)},
        {"UTF-16 big-endian", Utf16(text, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the backup manager, not to the engine that RunScript resets.
        // Clearing it means the single item checked below can only come from this case.
        theBackupManager.m_DataShellFolders.ClearAll();
        CString message;
        ASSERT_EQ(0, RunScript(c.bytes, message)) << message;
        const auto& items = theBackupManager.m_DataShellFolders.m_arrScriptItems;
        // ASSERT rather than EXPECT, because the next line reads element 0.
        ASSERT_EQ(1, items.GetSize());
        EXPECT_STREQ(ansi, items[0]->m_csFolderPath);
        EXPECT_STREQ("C:\\Out", Job().m_csLocalLanPath);
    }

    // A character without a form in the code page is refused, never guessed.
    const std::wstring foreign = script(L"C:\\\u4E2D\u6587");
    const struct
    {
        const char* encoding;
        // In the last entry the byte C3 announces a two-byte character, but the bracket after it
        // cannot be its second byte.
        std::string bytes;
    } refused[] = {
        {"UTF-16", Utf16(foreign, false)},
        {"UTF-8", "\xEF\xBB\xBF" + Narrow(foreign, CP_UTF8)},
        {"UTF-8", "\xEF\xBB\xBF<Backup>\xC3(</Backup>"},  // not UTF-8 at all
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.bytes);
        CString message;
        EXPECT_EQ(200, RunScript(r.bytes, message));
        // The spaces around the name make it match as a whole word in the report, so the refusal
        // must say which encoding it was reading.
        EXPECT_GE(message.Find(CString(" ") + r.encoding + " "), 0) << message;
    }
}

TEST_F(KRSEngineTest, MainAndEachMediaFillTheLiveJob)
{
    CString message;
    // LocalLan is filled in beside FTP although MediaType is 2. Its path must not reach the job,
    // which shows that only the element of the chosen type is read.
    ASSERT_EQ(0, RunScript("\xEF\xBB\xBF<Backup><Main><Jobname>Night Run</Jobname><Type>0</Type>"
                           "<MediaType>2</MediaType><HideMonitor>TRUE</HideMonitor><Verify>false</Verify>"
                           "<Showlogfile>true</Showlogfile><TimeToBackup>-1</TimeToBackup>"
                           "<Description>Docs &amp; mail</Description><TimeStamp>true</TimeStamp>"
                           "<TimeStampType>3</TimeStampType><Filename>night</Filename></Main>"
                           "<Media><LocalLan><OutputPath>C:\\Wrong</OutputPath></LocalLan>"
                           "<FTP><Host>ftp.example.org</Host><Port>2121</Port><Username>u</Username>"
                           "<Password>secret1</Password><Folder>/b</Folder><PassiveMode>true</PassiveMode>"
                           "<UsePreConfig>false</UsePreConfig><KeepLocally>true</KeepLocally><StorePath/>"
                           "<UseFTPProxy>true</UseFTPProxy><FTPProxy>proxy</FTPProxy>"
                           "<FTPProxyPort>8021</FTPProxyPort><FTPProxyUsername>pu</FTPProxyUsername>"
                           "<FTPProxyPass></FTPProxyPass></FTP></Media><Data/></Backup>",
                           message))
        << message;
    // Job() hands out the same live job on each call, so this reference stays good for the loop
    // below, where further scripts fill that job again.
    CProjectDataManager& job = Job();
    EXPECT_STREQ("Night Run", job.m_csJobName);
    // The extension is added to the bare name night. Giving a Filename also ends the link between
    // output name and job name; the cases below have none and keep it.
    EXPECT_STREQ("night.qxr", job.m_csJobFileName);
    EXPECT_FALSE(job.m_bOutputNameFollowsJobName);
    EXPECT_STREQ("Docs & mail", job.m_csDescription);
    EXPECT_TRUE(job.m_bTimeStamp);
    EXPECT_EQ(3, job.m_nTimeStampFormat);
    EXPECT_TRUE(Engine().m_bHideMonitor);
    EXPECT_FALSE(Engine().IsVerify());
    EXPECT_TRUE(Engine().IsShowLogFile());
    EXPECT_EQ(-1, Engine().m_nTimeToBackup);
    EXPECT_TRUE(Engine().m_bExecute);
    EXPECT_TRUE(Engine().IsScriptDefinedJob());
    // The manager and its folder list ask through their own hooks, and both must give the engine's
    // answer.
    EXPECT_TRUE(theBackupManager.m_fnIsScriptDefinedJob());
    EXPECT_TRUE(theBackupManager.m_DataShellFolders.m_fnIsScriptDefinedJob());
    EXPECT_EQ(CProjectData::MEDIA_FTP, job.m_nMediaType);
    EXPECT_STRNE("C:\\Wrong", job.m_csLocalLanPath);
    EXPECT_STREQ("ftp.example.org", job.m_csFTPHost);
    EXPECT_EQ(2121, job.m_nFTPPort);
    EXPECT_STREQ("u", job.m_csFTPUser);
    EXPECT_STREQ("secret1", job.m_csFTPPassword);
    EXPECT_STREQ("/b", job.m_csFTPFolder);
    EXPECT_TRUE(job.m_bFTPPassive);
    EXPECT_FALSE(job.m_bFTPUsePreConfig);
    EXPECT_TRUE(job.m_bFTPKeepLocally);
    // StorePath is present but empty, and the job then gets the default backup folder instead of
    // an empty path.
    EXPECT_STREQ(GetDefaultBackupFolder(), job.m_csFTPStorePath);
    EXPECT_TRUE(job.m_bFTPUseProxy);
    EXPECT_STREQ("proxy", job.m_csFTPProxyHost);
    EXPECT_EQ(8021, job.m_nFTPProxyPort);
    EXPECT_STREQ("pu", job.m_csFTPProxyUser);
    // No element of the script sets this flag. It is expected to be on when a proxy user is given,
    // even though the password is empty.
    EXPECT_TRUE(job.m_bFTPProxyLogon);

    struct Case
    {
        int type;
        std::string media;
    };
    // Type 2 is not in the table because the long FTP script above covers it.
    const Case cases[] = {
        {0, "<LocalLan><OutputPath>D:\\Backups</OutputPath><SplitSize>650 MB</SplitSize></LocalLan>"},
        {1, "<Removable><Drive>F:\\</Drive><Erase>true</Erase></Removable>"},
        {3, "<DVD_CD><DriveNumber>2</DriveNumber><SpaceType>1</SpaceType><SplitSize>700 MB</SplitSize>"
            "<UsePacketWriting>true</UsePacketWriting><Erase>true</Erase></DVD_CD>"},
        {4, "<TAPE><DriveNumber>1</DriveNumber><Erase>true</Erase><EnableCompression>true</EnableCompression></TAPE>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Without this, values from the FTP script or the case before could satisfy the checks.
        Job().SetDefaultValues();
        ASSERT_EQ(0, RunScript("<Backup><Main><Jobname>M</Jobname><Type>0</Type><MediaType>" +
                                   std::to_string(c.type) + "</MediaType></Main><Media>" + c.media +
                                   "</Media><Data/></Backup>",
                               message))
            << message;
        EXPECT_EQ(c.type, job.m_nMediaType);
        EXPECT_TRUE(job.m_bOutputNameFollowsJobName);
        switch (c.type) {
        case 0:
            EXPECT_STREQ("D:\\Backups", job.m_csLocalLanPath);
            EXPECT_STREQ("650 MB", job.m_csSplitSize);
            // The text is turned into bytes with 1024 as the step: 650 MB is 681,574,400.
            EXPECT_EQ(650ULL * 1024 * 1024, job.m_ullSplitSize);
            break;
        case 1:
            EXPECT_STREQ("F:\\", job.m_csRemovableDrive);
            EXPECT_TRUE(job.m_bRemovableErase);
            break;
        case 3:
            EXPECT_EQ(2, job.m_nDiscUnitIndex);
            EXPECT_EQ(1, job.m_nDiscSpaceType);
            EXPECT_STREQ("700 MB", job.m_csDiscVolumeSize);
            EXPECT_TRUE(job.m_bDiscPacketWriting);
            EXPECT_TRUE(job.m_bDiscErase);
            break;
        case 4:
            EXPECT_EQ(1, job.m_nTapeDriveNumber);
            EXPECT_TRUE(job.m_bTapeErase);
            EXPECT_TRUE(job.m_bTapeCompression);
            break;
        }
    }
}

TEST_F(KRSEngineTest, MyProfileItemsSelectTheDataTree)
{
    // Starts with one entry so that the script meets a path already listed. Of its three File
    // elements the first is new, the second is the same path in other letter case and the third is
    // the entry already here. The list therefore ends with two, the new one last.
    CStringList playlists;
    playlists.AddTail("C:\\OLD.M3U");
    Engine().m_fnPlaylistFiles = [&playlists] { return &playlists; };
    // Desktop before OutlookExpress is still seen: each item after it is
    // looked for from the first child again.
    const std::string profile =
        "<MyProfile><Desktop>true</Desktop>"
        "<OutlookExpress><Identity><IdentityName>Main Identity</IdentityName></Identity>"
        "<Identity><IdentityName/><IdentityGUID>{1234}</IdentityGUID></Identity></OutlookExpress>"
        "<Outlook><ProfileName>Work</ProfileName><ProfileName>Home</ProfileName></Outlook>"
        "<MSN><User>first@example.org</User><User>last@example.org</User></MSN>"
        "<Eudora><User>dora</User></Eudora>"
        "<Registry>true</Registry><Fonts>TRUE</Fonts><MyDocuments>false</MyDocuments><Favorites>true</Favorites>"
        "<Wab></Wab><WinSettings>true</WinSettings><IESettings>true</IESettings>"
        "<MediaPlaylist><File>c:\\music\\a.m3u</File><File>C:\\MUSIC\\A.M3U</File><File>c:\\old.m3u</File>"
        "</MediaPlaylist>"
        "<Registry><Key>hkey_current_user\\Software\\A</Key><Key>HKEY_CURRENT_USER\\SOFTWARE\\A</Key>"
        "<Key>HKEY_LOCAL_MACHINE\\Software\\B</Key></Registry></MyProfile>";
    CString message;
    ASSERT_EQ(0, RunScript(LocalScript(profile), message)) << message;

    CKRSEngine& e = Engine();
    // An identity goes to one list only: by name when it has one, by GUID when the name is empty.
    ASSERT_EQ(1, e.m_arrIdentityNames.GetSize());
    EXPECT_STREQ("Main Identity", e.m_arrIdentityNames[0]);
    ASSERT_EQ(1, e.m_arrIdentityGuids.GetSize());
    EXPECT_STREQ("{1234}", e.m_arrIdentityGuids[0]);
    EXPECT_FALSE(e.m_bAllIdentities);
    ASSERT_EQ(2, e.m_arrOutlookProfiles.GetSize());
    EXPECT_STREQ("Home", e.m_arrOutlookProfiles[1]);
    // Holds a single user, so of the two in the script the last one stays; the Outlook profiles
    // above are a list and keep both.
    EXPECT_STREQ("last@example.org", e.m_strMsnUser);
    EXPECT_STREQ("dora", e.m_strEudoraUser);
    EXPECT_TRUE(e.m_bMediaPlaylist);
    ASSERT_EQ(2, playlists.GetCount());
    EXPECT_STREQ("C:\\MUSIC\\A.M3U", playlists.GetTail());

    CProjectDataManager& job = Job();
    EXPECT_FALSE(job.m_bWholeRegistry);  // keys were listed
    // Three keys give two entries because keys are put in capitals before they are compared. The
    // first Registry element asked for the whole registry, but the keys of the second one take its
    // place.
    ASSERT_EQ(2, job.m_listRegistryKeys.GetCount());
    EXPECT_STREQ("HKEY_CURRENT_USER\\SOFTWARE\\A", job.m_listRegistryKeys.GetHead());
    // The single WinSettings element switches on every group in the array.
    for (BOOL part : job.m_bWinSettingsGroups)
        EXPECT_TRUE(part);
    EXPECT_TRUE(job.m_bIESettings);
    EXPECT_TRUE(job.m_bIECookies);

    struct Item
    {
        int type;
        const char* text;
        BOOL selected;
    };
    // Rows of type 3 and 17 are also told apart by their text: "work" finds the profile Work
    // despite the small letter, while "Other" finds nothing. The remaining rows pass an empty text
    // and depend on the type alone.
    const Item items[] = {
        {3, "work", TRUE},  {3, "Other", FALSE}, {17, "Main Identity", TRUE}, {17, "Other", FALSE},
        {14, "", TRUE},     {15, "", FALSE},     {25, "", TRUE},              {27, "", TRUE},
        {28, "", TRUE},     {43, "", TRUE},      {44, "", TRUE},              {47, "", TRUE},
        {64, "", TRUE},     {84, "", FALSE},     {85, "", TRUE},              {42, "", FALSE},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.type);
        EXPECT_EQ(item.selected, theBackupManager.m_fnScriptSelectsItem(item.type, item.text, 0));
    }
    // An identity listed without a name can only be matched by its GUID, which is the third
    // argument.
    EXPECT_TRUE(e.IsScriptItemSelected(17, "", "{1234}"));

    // "$$ALL$$" in any case, a whole-registry flag alone and a key "ALL".
    Job().SetDefaultValues();
    ASSERT_EQ(0, RunScript(LocalScript("<MyProfile><OutlookExpress><Identity><IdentityName>$$all$$</IdentityName>"
                                       "</Identity></OutlookExpress><Outlook><ProfileName>$$ALL$$</ProfileName>"
                                       "</Outlook><Registry>true</Registry></MyProfile>"),
                           message))
        << message;
    EXPECT_TRUE(Engine().m_bAllIdentities);
    EXPECT_TRUE(Engine().m_bAllOutlookProfiles);
    EXPECT_TRUE(Engine().IsScriptItemSelected(3, "Anything"));
    EXPECT_TRUE(Job().m_bWholeRegistry);
    Job().SetDefaultValues();
    ASSERT_EQ(0, RunScript(LocalScript("<MyProfile><Registry><Key>HKCU\\A</Key><Key>all</Key><Key>HKCU\\B</Key>"
                                       "</Registry></MyProfile>"),
                           message))
        << message;
    EXPECT_TRUE(Engine().m_bRegistry);
    EXPECT_TRUE(Job().m_bWholeRegistry);
    // The first key is stored, "all" sets the whole-registry flag without being stored, and the
    // key after it is not added, so the count stays at 1.
    EXPECT_EQ(1, Job().m_listRegistryKeys.GetCount());
}

TEST_F(KRSEngineTest, MyFoldersAndMyProgramsReachTheirHandlers)
{
    CStringArray programs;
    Engine().m_fnAddProgramName = [&programs](const CString& name) { programs.Add(name); };
    // The File placed first is still found after the Folder elements.
    const std::string data = "<MyFolders><File>C:\\Docs\\one.txt</File>"
                             "<Folder IncludeSub=\"true\">C:\\Docs</Folder><Folder IncludeSub=\"FALSE\">C:\\Flat</Folder>"
                             "<Folder>C:\\NoAttribute</Folder><File>C:\\two.txt</File></MyFolders>"
                             "<MyPrograms><Program>Editor</Program><Program>Mailer</Program></MyPrograms>";
    CString message;
    ASSERT_EQ(0, RunScript(LocalScript(data), message)) << message;

    const auto& items = theBackupManager.m_DataShellFolders.m_arrScriptItems;
    struct Want
    {
        const char* folder;
        const char* file;
        DWORD recurse;
    };
    // Folders come before files wherever the script placed them. A missing IncludeSub counts as
    // false, and the word is read in any letter case.
    const Want want[] = {
        {"C:\\Docs", "", 1}, {"C:\\Flat", "", 0}, {"C:\\NoAttribute", "", 0},
        {"", "C:\\Docs\\one.txt", 0}, {"", "C:\\two.txt", 0},
    };
    // Stops the test here if the count is wrong, since the loop indexes both arrays up to 4.
    ASSERT_EQ(5, items.GetSize());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(want[i].folder, items[i]->m_csFolderPath);
        EXPECT_STREQ(want[i].file, items[i]->m_csFilePath);
        EXPECT_EQ(want[i].recurse, items[i]->m_bRecurse);
    }
    ASSERT_EQ(2, programs.GetSize());
    EXPECT_STREQ("Mailer", programs[1]);
}

TEST_F(KRSEngineTest, SettingsAndSecurityModes)
{
    struct Case
    {
        const char* name;
        std::string settings;
        int security;
        BOOL exitAfterRun;
        BOOL shutdown;
    };
    // The mode asked for is not always the mode set. Mode 1 needs compression and drops to 0 on a
    // plain copy, while mode 2 works with CompressionType 0. Mode 2 without a password also ends
    // as 0, with no error. A password that is given but too short is refused instead, as the 226
    // case shows.
    const Case cases[] = {
        {"none", "<Security>0</Security><Password>secret1</Password>", 0, FALSE, FALSE},
        {"zip password", "<CompressionType>1</CompressionType><Security>1</Security><Password>secret1</Password>"
                         "<ShutdownQXR>true</ShutdownQXR>", 1, TRUE, FALSE},
        {"zip password on a plain copy", "<CompressionType>0</CompressionType><Security>1</Security>"
                                         "<Password>secret1</Password>", 0, FALSE, FALSE},
        {"AES", "<CompressionType>0</CompressionType><Security>2</Security><AESType>2</AESType>"
                "<Password>secret12</Password><ShutdownComputer>true</ShutdownComputer>", 2, FALSE, TRUE},
        {"AES without a password", "<Security>2</Security>", 0, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job().SetDefaultValues();
        // Both flags are set by hand so that the expected FALSE does not rest on the defaults and
        // a TRUE can only come from this script.
        Job().m_bExitAfterRun = FALSE;
        Job().m_bShutdownAfterRun = FALSE;
        CString message;
        // BackupType has to come first: the reader moves on from it, and elements placed before it
        // are missed.
        ASSERT_EQ(0, RunScript(LocalScript("", "<Settings><BackupType>2</BackupType>" + c.settings + "</Settings>"),
                               message))
            << message;
        EXPECT_EQ(c.security, Job().m_nSecurity);
        EXPECT_EQ(2, Job().m_nBackupType);
        EXPECT_EQ(c.exitAfterRun, Engine().IsExitAfterRun());
        EXPECT_EQ(c.shutdown, Engine().IsShutdownComputer());
    }

    // Without Settings the job keeps its own; CompressionLevel placed before
    // BackupType is not seen.
    Job().SetDefaultValues();
    Job().m_nCompressionLevel = 4;
    Job().m_nBackupType = 1;
    CString message;
    ASSERT_EQ(0, RunScript(LocalScript(""), message));
    EXPECT_EQ(1, Job().m_nBackupType);
    ASSERT_EQ(0, RunScript(LocalScript("", "<Settings><CompressionLevel>9</CompressionLevel>"
                                           "<BackupType>0</BackupType></Settings>"),
                           message));
    // The job was not reset between the two scripts. The type goes from 1 to 0 through the
    // element, while the level stays at the 4 set by hand, not the 9 of the script.
    EXPECT_EQ(0, Job().m_nBackupType);
    EXPECT_EQ(4, Job().m_nCompressionLevel);
}

TEST_F(KRSEngineTest, SwitchesLoadTheSavedJob)
{
    SaveJob("Daily Docs", 0, FALSE);
    struct Case
    {
        const char* name;
        const char* arguments;
        int backupType;
        BOOL exitAfterRun;
        BOOL showLog;
        BOOL verify;
        BOOL shutdown;
    };
    // The digit after -bt is one higher than the stored type, so -bt2 gives 1, and -bt1 followed
    // by -bt3 gives 2. Switches work with a dash or a slash and in capitals, and an unknown one is
    // passed over. Exit after the run and verify are on unless switched off; the log is off unless
    // asked for.
    const Case cases[] = {
        {"scheduled form", "-e -job \"Daily Docs\"", 0, TRUE, FALSE, TRUE, FALSE},
        {"noexit and incremental", "-e -job \"Daily Docs\" -noexit -bt2", 1, FALSE, FALSE, TRUE, FALSE},
        {"last backup type wins", "/E /JOB \"Daily Docs\" -bt1 -bt3", 2, TRUE, FALSE, TRUE, FALSE},
        {"log, no test, shutdown", "-job \"Daily Docs\" -showlogfile -novalidate -shutdown -unknown 7", 0, TRUE,
         TRUE, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString message;
        ASSERT_EQ(0, RunSwitches(c.arguments, message)) << message;
        EXPECT_STREQ("Daily Docs", Job().m_csJobName);
        EXPECT_STREQ("C:\\SavedOut", Job().m_csLocalLanPath);
        EXPECT_NE(0, Job().m_tRunStart.GetTime());
        EXPECT_EQ(c.backupType, Job().m_nBackupType);
        EXPECT_EQ(c.exitAfterRun, Engine().IsExitAfterRun());
        EXPECT_EQ(c.showLog, Engine().IsShowLogFile());
        EXPECT_EQ(c.verify, Engine().IsVerify());
        EXPECT_EQ(c.shutdown, Engine().IsShutdownComputer());
        // Holds for the last case as well, which has no -e.
        EXPECT_TRUE(Engine().m_bExecute);
        EXPECT_FALSE(Engine().IsScriptDefinedJob());
    }

    // The saved job's own shutdown option answers too.
    SaveJob("Shut", 0, TRUE);
    CString message;
    // A name without a space needs no quotes.
    ASSERT_EQ(0, RunSwitches("-e -job Shut", message));
    EXPECT_TRUE(Engine().IsShutdownComputer());

    // An unknown job, no name at all, a name that leaves the jobs folder and a name with a dot all
    // end in the same code and report.
    for (const char* arguments : {"-e -job \"No Such Job\"", "-e", "-e -job \"..\\..\\Jobs\"", "-e -job \"a.b\""}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(217, RunSwitches(arguments, message));
        EXPECT_STREQ("Failed to load job, using direct command line", message);
    }
}

TEST_F(KRSEngineTest, ScriptOfType1RunsTheSavedJobWithSwitchDefaults)
{
    SaveJob("Weekly", 1, FALSE);
    // This command line has no switches, so the exit, verify and log answers checked below are the
    // defaults of switch mode.
    Engine().m_fnProcessCommandLine = [] { return CString("QXRST.exe C:\\scripts\\weekly.xml"); };
    CString message;
    // Nothing after Type is read, not even a bad value.
    ASSERT_EQ(0, RunScript("<Backup><Main><Jobname>Weekly</Jobname><Type>1</Type><Verify>yes</Verify></Main>"
                           "</Backup>",
                           message))
        << message;
    // RunScript saw script mode before parsing, so the engine itself changed over when it read
    // Type 1.
    EXPECT_EQ(CKRSEngine::kModeSwitches, Engine().m_nMode);
    EXPECT_STREQ("Weekly", Job().m_csJobName);
    EXPECT_EQ(1, Job().m_nBackupType);
    EXPECT_TRUE(Engine().IsExitAfterRun());
    EXPECT_TRUE(Engine().IsVerify());
    EXPECT_FALSE(Engine().IsShowLogFile());
    EXPECT_FALSE(Engine().IsScriptDefinedJob());
}

TEST_F(KRSEngineTest, QueriesWithoutAMode)
{
    CKRSEngine& e = Engine();
    EXPECT_EQ(CKRSEngine::kModeNone, e.m_nMode);
    EXPECT_FALSE(e.IsScriptDefinedJob());
    EXPECT_TRUE(e.IsVerify());
    // Differs from switch mode, where the log is off and exit after the run is on by default.
    EXPECT_TRUE(e.IsShowLogFile());
    EXPECT_FALSE(e.IsExitAfterRun());
    EXPECT_FALSE(e.IsShutdownComputer());
    // The old text shows that ParseCommandline empties the message even when there is nothing to
    // parse.
    CString message = "old";
    EXPECT_EQ(0, e.ParseCommandline(message));
    EXPECT_TRUE(message.IsEmpty());
}
