/*
 * Checks how CKException turns error codes into texts, reports and system messages. Most texts are
 * strings in the language module, so the fixture loads QXRLang.dll and makes it the resource
 * module around each test. The tests then follow a code from its string number through CodeToText
 * to the report, and the exception from its throw to its deletion by the catcher.
 */
#include "CKException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Loads the language module beside the test program and makes it the
// resource module, as the program does at start-up.
class KExceptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(NULL, path, MAX_PATH);
        std::string dll(path);
        // The +1 keeps the backslash: C:\t\a.exe gives C:\t\QXRLang.dll.
        dll = dll.substr(0, dll.rfind('\\') + 1) + "QXRLang.dll";
        m_hLang = LoadLibraryA(dll.c_str());
        ASSERT_TRUE(m_hLang != NULL) << dll;
        // Saved before the switch, so that TearDown can put the old module back.
        m_hPrevious = AfxGetResourceHandle();
        AfxSetResourceHandle(m_hLang);
    }
    void TearDown() override
    {
        // Goes before FreeLibrary, so the resource handle does not name a module that is already
        // unloaded.
        AfxSetResourceHandle(m_hPrevious);
        if (m_hLang != NULL)
            FreeLibrary(m_hLang);
    }

    // Held by the fixture for the length of one test; StringsSitAtTheirIds also reads from it
    // directly.
    HMODULE m_hLang = NULL;
    HINSTANCE m_hPrevious = NULL;
};

TEST_F(KExceptionTest, CodesGiveTheirTexts)
{
    struct Case
    {
        int code;
        const char* text;
    };
    // The texts are compared letter for letter, odd spelling included, so a change in the module's
    // strings must be made here too. Codes beside the known ranges, such as 199 and 228, give
    // "Unknown error" with a capital, unlike code 100.
    const Case kCases[] = {
        {100, "unknown error"},
        {101, "Fatel Error must terminate the application, but try to clean first"},
        {102, "Fatel Error must terminate the application without cleaning"},
        {200, "KRunScript does not exist"},
        {201, "Can not find Backup tag"},
        {202, "Can not find Main tag"},
        {203, "Failed to load job, make sure the job name is correct"},
        {204, "Must define job type: 0 or 1"},
        {205, "Could not not convert string to integer value"},
        {206, "Could not convert string to boolean value"},
        {207, "Could not find tag <Media>"},
        {208, "Could not find tag <LoaclLan>. User selected type 0"},
        {209, "Could not find tag <Removable>. User selected type 1"},
        {210, "Could not find tag <FTP>. User selected type 2"},
        {211, "Could not find tag <DVD_CD>. User selected type 3"},
        {212, "Could not find tag <TAPE>. User selected type 4"},
        {213, "Invalid Media Type value. Valid values are 0,1,2,3 or 4"},
        {214, "Failed to enter tag <Data>"},
        {215, "Failed to enter tag <Data>_<MyFolders>"},
        {216, "Failed to enter tag <Data> _<MyProfile>"},
        {217, "Failed to load job, using direct command line"},
        {218, "Failed to parse direct command line"},
        {219, "Failed to enter tag <Data>_<MyProfile>_<OultookExpress>"},
        {220, "Failed to enter tag <Data>_<MyProfile>_<MediaPlaylist>"},
        {221, "Failed to enter tag <Data>_<MyProfile>_<Registry>"},
        {222, "Failed to enter tag <Data>_<MyProfile>_<Outlook>"},
        {223, "Failed to enter tag <Data>_<MyProfile>_<MSN>"},
        {224, "Failed to enter tag <Data>_<MyProfile>_<Eudora>"},
        {225, "Could not find Settings"},
        {226, "Failed to set password. Password may not match confirmation\nPassword must be more than 6 characters"},
        {227, "Failed to enter tag <Data>_<MyPrograms>"},
        {-1, "Unknown error"},
        {0, "Unknown error"},
        {199, "Unknown error"},
        {228, "Unknown error"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        // The three ways to the text must agree: by code, formatted, and from an exception object.
        EXPECT_STREQ(c.text, CKException::CodeToText(c.code));
        EXPECT_STREQ(c.text, CKException::FormatCode(c.code));
        EXPECT_STREQ(c.text, CKException(c.code, "").GetCodeText());
    }
}

TEST_F(KExceptionTest, StringsSitAtTheirIds)
{
    // The strings are read straight from the module, past the class library.
    struct Case
    {
        UINT id;
        int code;
    };
    // Up to code 213 the string number is the code plus 664, so 200 is at 864 and 213 at 877.
    // Number 878 is unused, so from 214 on it is the code plus 665: 214 is at 879 and 227 at 892.
    const Case kCases[] = {{864, 200}, {876, 212}, {877, 213}, {879, 214}, {891, 226}, {892, 227}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        char text[256] = "";
        ASSERT_GT(LoadStringA(m_hLang, c.id, text, sizeof(text)), 0);
        EXPECT_STREQ(text, CKException::CodeToText(c.code));
    }
    char unused[16] = "";
    // Confirms the gap: LoadStringA returns 0 for a string that is not there.
    EXPECT_EQ(0, LoadStringA(m_hLang, 878, unused, sizeof(unused)));
}

TEST_F(KExceptionTest, ReportAddsTheDetailLine)
{
    struct Case
    {
        int code;
        const char* detail;
        const char* report;
    };
    // The "In Line:" part is added only when the detail is not empty, and an unknown code such as
    // 500 gets it as well.
    const Case kCases[] = {
        {205, "abc", "Could not not convert string to integer value\r\nIn Line:\r\nabc"},
        {206, "<Verify>maybe</Verify>", "Could not convert string to boolean value\r\nIn Line:\r\n<Verify>maybe</Verify>"},
        {207, "", "Could not find tag <Media>"},
        {101, "", "Fatel Error must terminate the application, but try to clean first"},
        {500, "x", "Unknown error\r\nIn Line:\r\nx"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.report);
        EXPECT_STREQ(c.report, CKException(c.code, c.detail).GetReport());
    }
}

TEST_F(KExceptionTest, ThrownByPointerAndDeletedByTheCatcher)
{
    int code = 0;
    CString report;
    try {
        throw new CKException(205, "<Port>abc</Port>");
    } catch (CException* e) {
        // Checked before the cast, because static_cast does not test the type itself.
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CKException)));
        CKException* k = static_cast<CKException*>(e);
        code = k->m_nCode;
        // Code and report are copied out here, since the exception is gone after Delete.
        report = k->GetReport();
        // No message of its own: the base class's answer.
        char text[64] = "x";
        EXPECT_FALSE(e->GetErrorMessage(text, sizeof(text)));
        // The exception was made with new, so the catcher must free it.
        e->Delete();
    }
    EXPECT_EQ(205, code);
    EXPECT_STREQ("Could not not convert string to integer value\r\nIn Line:\r\n<Port>abc</Port>", report);
}

TEST_F(KExceptionTest, MissingStringGivesEmptyText)
{
    // The test program itself has no string for code 200, which then gives an empty text. Code 100
    // keeps its text, so that one does not depend on the resource module. TearDown undoes the
    // switch.
    AfxSetResourceHandle(GetModuleHandleA(NULL));
    EXPECT_STREQ("", CKException::CodeToText(200));
    EXPECT_STREQ("unknown error", CKException::CodeToText(100));
}

TEST_F(KExceptionTest, EngineErrorStringsStartAt539)
{
    // LoadErrorString adds 539 to its argument: 864 - 539 = 325 leads to string 864, and 339 leads
    // to the unused 878 and an empty text.
    EXPECT_STREQ("KRunScript does not exist", LoadErrorString(864 - 539));
    EXPECT_STREQ("Failed to enter tag <Data>_<MyPrograms>", LoadErrorString(892 - 539));
    EXPECT_STREQ("", LoadErrorString(878 - 539));
}

TEST_F(KExceptionTest, LastErrorTextIsTheSystemMessage)
{
    char expected[512] = "";
    // The expected text is taken from the system, so the test holds in whatever language Windows
    // uses.
    ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                             ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), expected,
                             sizeof(expected), NULL),
              0u);
    // Set directly before the call under test, because other API calls may change the last error.
    SetLastError(ERROR_FILE_NOT_FOUND);
    CString text = CKException::GetLastErrorText();
    EXPECT_STREQ(expected, text);
    // Find gives the first line break, so this shows that the only one is at the very end and has
    // not been trimmed.
    EXPECT_EQ(text.GetLength() - 2, text.Find("\r\n"));

    // Error 0 gives an empty text and not the system's message for success.
    SetLastError(0);
    EXPECT_STREQ("", CKException::GetLastErrorText());
}

}  // namespace
