/*
 * Checks the crash report code at two levels. The text helpers (exception names, Windows names,
 * file times, stack lines, module versions) are called directly and compared with exact strings.
 * The filter itself runs in a separate crashhelper.exe, because a real crash would end the test
 * program; its exit code and the files left in the crash folder are then examined. That folder is
 * shared by the crash tests, so each of them empties it before starting the helper.
 */
#include <afx.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "CModuleVersion.h"
#include "CrashReportFilter.h"
#include "TestSupport.h"

namespace {

// The crash report program inherits this variable through the helper. It names the file in which
// the test later looks for that program's command line, folder and report.
const char kKCrashOutputVariable[] = "QX_KCRASH_OUT";

std::string ProgramFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    // Keeps the trailing backslash, so a file name can be appended directly: "C:\t\a.exe" gives
    // "C:\t\".
    return s.substr(0, s.rfind('\\') + 1);
}

// Spelled out here rather than taken from the filter's own helper.
std::string CrashFolder()
{
    char base[MAX_PATH];
    if (FAILED(SHGetFolderPathA(NULL, CSIDL_LOCAL_APPDATA, NULL, SHGFP_TYPE_CURRENT, base)))
        return std::string();
    return std::string(base) + "\\Brannock\\QXRZada\\Crash";
}

// The files go first because RemoveDirectoryA fails on a folder that isn't empty. Files that don't
// exist are simply passed over.
void RemoveCrashFolder()
{
    std::string folder = CrashFolder();
    for (const char* name : {"KERRORLOG.TXT", "KCRASH.DMP", "KERRORLOG.1ST", "KCRASH.1ST"})
        DeleteFileA((folder + "\\" + name).c_str());
    RemoveDirectoryA(folder.c_str());
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs the crash helper with the arguments; its exit code, or -1.
long RunCrashHelper(const std::string& arguments)
{
    // The quotes keep a program folder with blanks together as one argument. With no separate
    // application name, CreateProcessA takes the program from this first token.
    std::string command = "\"" + ProgramFolder() + "crashhelper.exe\" " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessA may write into the command line, hence the pointer to the string's own buffer
    // instead of c_str(). The NULL environment hands down the current one, including what
    // ScopedEnvironment has set.
    if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, ProgramFolder().c_str(), &si, &pi))
        return -1;
    // Stays -1 when the helper is still running after a minute and has to be terminated, so a hang
    // never looks like a normal exit code.
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Codes with the top bit set turn negative: 0xC0000005 comes back as -1073741819. A caller
    // must cast its expected code to long as well.
    return static_cast<long>(code);
}

std::string WaitForFile(const std::string& path, DWORD ms)
{
    // Looks every 100 ms, so 30000 allows up to 300 sleeps. When time runs out the read is still
    // tried, and the caller's checks report the missing content.
    for (DWORD waited = 0; !Exists(path) && waited < ms; waited += 100)
        Sleep(100);
    return qxtest::ReadFileBytes(path);
}

class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        SetEnvironmentVariableA(name, value.c_str());
    }
    // Removes the variable instead of bringing back an earlier value, so it suits names that are
    // otherwise unset.
    ~ScopedEnvironment() { SetEnvironmentVariableA(m_name, NULL); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; a constant or a literal does.
    const char* m_name;
};

// Each expected piece must follow the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces)
{
    size_t pos = 0;
    for (const std::string& piece : pieces)
    {
        size_t found = text.find(piece, pos);
        // Being an ASSERT in a void helper, this leaves only the helper at the first missing
        // piece. The calling test goes on.
        ASSERT_NE(found, std::string::npos) << "missing after offset " << pos << ": " << piece;
        // The search resumes behind the match, so two pieces can't share the same characters.
        pos = found + piece.size();
    }
}

std::string Hex8(DWORD_PTR value)
{
    char text[16];
    // Keeps the low 32 bits, in lower case and padded to eight digits, the form the stack lines
    // use for addresses.
    wsprintfA(text, "%08x", static_cast<DWORD>(value));
    return text;
}

// Writes ReportStack's output for [from, to) to a file and returns it.
std::string StackText(const void* from, const void* to)
{
    std::string path = qxtest::TestFolder() + "\\stack.txt";
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    ReportStack(h, reinterpret_cast<DWORD_PTR>(from), reinterpret_cast<DWORD_PTR>(to));
    // Must run while the handle is still open, so that text not yet written reaches the file
    // before it is read back.
    ReportFlush(h);
    CloseHandle(h);
    return qxtest::ReadFileBytes(path);
}

}  // namespace

// The texts are compared with their article, because the report puts them straight into a
// sentence: "crashhelper caused an Access Violation". A code outside the table, 0 included, gets
// the unknown text and not NULL.
TEST(CrashReportFilter, ExceptionTexts)
{
    struct Case
    {
        DWORD code;
        const char* text;
    };
    static const Case kCases[] = {
        {0x40010005, "a Control-C"},
        {0x40010008, "a Control-Break"},
        {0x80000002, "a Datatype Misalignment"},
        {0x80000003, "a Breakpoint"},
        {0xC0000005, "an Access Violation"},
        {0xC0000006, "an In Page Error"},
        {0xC0000017, "a No Memory"},
        {0xC000001D, "an Illegal Instruction"},
        {0xC0000025, "a Noncontinuable Exception"},
        {0xC0000026, "an Invalid Disposition"},
        {0xC000008C, "a Array Bounds Exceeded"},
        {0xC000008D, "a Float Denormal Operand"},
        {0xC000008E, "a Float Divide by Zero"},
        {0xC000008F, "a Float Inexact Result"},
        {0xC0000090, "a Float Invalid Operation"},
        {0xC0000091, "a Float Overflow"},
        {0xC0000092, "a Float Stack Check"},
        {0xC0000093, "a Float Underflow"},
        {0xC0000094, "an Integer Divide by Zero"},
        {0xC0000095, "an Integer Overflow"},
        {0xC0000096, "a Privileged Instruction"},
        {0xC00000FD, "a Stack Overflow"},
        {0xC0000142, "a DLL Initialization Failed"},
        {0xE06D7363, "a Microsoft C++ Exception"},
        {0xE0000001, "an Unknown exception type"},
        {0, "an Unknown exception type"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(GetExceptionText(c.code), c.text);
    }
}

TEST(CrashReportFilter, WindowsNames)
{
    const DWORD k9x = VER_PLATFORM_WIN32_WINDOWS;
    const DWORD kNT = VER_PLATFORM_WIN32_NT;
    const DWORD kCE = 3;
    struct Case
    {
        DWORD platform, major, minor, build;
        const char* name;
        const char* version;
    };
    // Most rows sit on either side of a build limit: 949 is unknown, 950 is Windows 95, 951 is
    // already SP1, and 1080 to 1081 moves on to OSR2. The row with 0x04000000 must be judged and
    // printed by its low word, 1111.
    static const Case kCases[] = {
        {k9x, 4, 0, 949, "unknown Windows version", "4.0.949"},
        {k9x, 4, 0, 950, "Windows 95", "4.0.950"},
        {k9x, 4, 0, 951, "Windows 95 SP1", "4.0.951"},
        {k9x, 4, 3, 1080, "Windows 95 SP1", "4.3.1080"},
        {k9x, 4, 3, 1081, "Windows 95 OSR2", "4.3.1081"},
        {k9x, 4, 0, 0x04000000 | 1111, "Windows 95 OSR2", "4.0.1111"},  // 9x puts the version in the high word
        {k9x, 4, 10, 1997, "unknown Windows version", "4.10.1997"},
        {k9x, 4, 10, 1998, "Windows 98", "4.10.1998"},
        {k9x, 4, 10, 1999, "Windows 98 SP1", "4.10.1999"},
        {k9x, 4, 10, 2182, "Windows 98 SP1", "4.10.2182"},
        {k9x, 4, 10, 2183, "Windows 98 SE", "4.10.2183"},
        {k9x, 4, 90, 3000, "Windows ME", "4.90.3000"},
        {k9x, 4, 20, 2222, "unknown Windows version", "4.20.2222"},
        {kNT, 3, 51, 1057, "Windows NT 3.51", "3.51.1057"},
        {kNT, 4, 0, 1381, "Windows NT 4", "4.0.1381"},
        {kNT, 5, 0, 2195, "Windows 2000", "5.0.2195"},
        {kNT, 5, 1, 2600, "Windows XP", "5.1.2600"},
        {kNT, 5, 2, 3790, "Windows 2003 Server", "5.2.3790"},
        {kNT, 6, 0, 6000, "unknown Windows version", "6.0.6000"},
        {kCE, 3, 0, 126, "Windows CE", "3.0.126"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.version);
        OSVERSIONINFOA info = {};
        info.dwOSVersionInfoSize = sizeof(info);
        info.dwPlatformId = c.platform;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        info.dwBuildNumber = c.build;
        // The "x" shows whether the function really wrote its outputs.
        char name[64] = "x";
        char version[64] = "x";
        ASSERT_TRUE(GetWindowsNameFromVersion(&info, name, version));
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(version, c.version);
    }
}

TEST(CrashReportFilter, WindowsNameOfThisSystem)
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExA(&info));
#pragma GCC diagnostic pop
    char want[64];
    // Masked like the 9x case above, so that the expected text holds the bare build number.
    wsprintfA(want, "%u.%u.%u", info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber & 0xFFFF);
    char name[64];
    char version[64];
    ASSERT_TRUE(GetWindowsName(name, version));
    EXPECT_STREQ(version, want);
    // A missing output buffer is refused with FALSE, whichever of the two it is.
    EXPECT_FALSE(GetWindowsName(NULL, version));
    EXPECT_FALSE(GetWindowsName(name, NULL));
}

TEST(CrashReportFilter, FormatFileTime)
{
    struct Case
    {
        const char* name;
        SYSTEMTIME local;
        const char* text;
    };
    // SYSTEMTIME puts the day of the week between month and day, so {2003, 7, 5, 4, ...} is
    // Friday, 4 July. DOS time counts seconds in twos: 59 is stored as 29 and comes back as 58.
    // DOS dates begin in 1980, so the 1979 row has no text.
    static const Case kCases[] = {
        {"odd seconds drop to even", {2003, 7, 5, 4, 13, 5, 59, 0}, "7/4/2003 13:05:58"},
        {"single digits", {2010, 1, 5, 1, 0, 0, 0, 0}, "1/1/2010 00:00:00"},
        {"before DOS time begins", {1979, 12, 1, 31, 12, 0, 0, 0}, ""},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        FILETIME local;
        FILETIME utc;
        ASSERT_TRUE(SystemTimeToFileTime(&c.local, &local));
        // The function takes UTC and prints local time. Starting from local time and converting
        // here makes the expected text the same in every time zone.
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
        char text[64] = "x";
        FormatFileTime(text, utc);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(CrashReportFilter, StackLinesWithPaddingAndCharacters)
{
    // Six words: a full line and a short one padded for the two missing words.
    const DWORD words[6] = {0x64636261 /* "abcd" */, 0x0000007F, 0x20FF411F, 0x00000000,
                            0x34333231 /* "1234" */, 0x01000039};
    // Words print as numbers but their characters follow memory order, low byte first: 0x64636261
    // gives "abcd" and 0x20FF411F gives a dot, "A", 0xFF and a blank. Control characters and 0x7F
    // become dots, while 0xFF is kept.
    std::string want = "\r\n\r\nStack:\r\n";
    want += "0x" + Hex8(reinterpret_cast<DWORD_PTR>(&words[0])) +
            ": 64636261 0000007f 20ff411f 00000000 abcd.....A\xFF ....\r\n";
    // A missing word takes nine columns, eight digits and a blank, so two of them make the 18
    // blanks that keep the character column aligned.
    want += "0x" + Hex8(reinterpret_cast<DWORD_PTR>(&words[4])) + ": 34333231 01000039 " +
            std::string(18, ' ') + "12349...\r\n";
    want += "\r\n";
    EXPECT_EQ(StackText(&words[0], &words[6]), want);

    // An empty range still writes the heading and the closing blank line.
    EXPECT_EQ(StackText(&words[0], &words[0]), "\r\n\r\nStack:\r\n\r\n");
}

TEST(CrashReportFilter, StackEndsAtUnreadableMemory)
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    // Two pages are reserved but only the first is committed, so reading fails exactly at the page
    // border.
    BYTE* block = static_cast<BYTE*>(VirtualAlloc(NULL, 2 * si.dwPageSize, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(block, nullptr);
    ASSERT_NE(VirtualAlloc(block, si.dwPageSize, MEM_COMMIT, PAGE_READWRITE), nullptr);
    // The last eight bytes of the readable page. The range passed below runs on to the end of the
    // second page, yet the output must stop after these two words, pad the line and close the
    // section as usual.
    DWORD* last = reinterpret_cast<DWORD*>(block + si.dwPageSize) - 2;
    last[0] = 0x41414141;
    last[1] = 0x42424242;
    std::string want = "\r\n\r\nStack:\r\n0x" + Hex8(reinterpret_cast<DWORD_PTR>(last)) + ": 41414141 42424242 " +
                       std::string(18, ' ') + "AAAABBBB\r\n\r\n";
    EXPECT_EQ(StackText(last, block + 2 * si.dwPageSize), want);
    // MEM_RELEASE needs a size of 0 and frees the whole reservation, both pages.
    VirtualFree(block, 0, MEM_RELEASE);
}

TEST(CrashReportFilter, ModuleVersionOfLanguageModule)
{
    CModuleVersion version((ProgramFolder() + "QXRLang.dll").c_str());
    char text[64];
    ASSERT_TRUE(version.GetCompanyName(text, sizeof(text)));
    EXPECT_STREQ(text, "Brannock");
    ASSERT_TRUE(version.GetProductName(text, sizeof(text)));
    EXPECT_STREQ(text, "QXRZada");
    ASSERT_TRUE(version.GetFileDescription(text, sizeof(text)));
    EXPECT_STREQ(text, "QXRZada language resources");
    WORD file[4];
    version.GetFileVersion(file);
    EXPECT_EQ(std::vector<WORD>(file, file + 4), std::vector<WORD>({1, 0, 0, 0}));
    EXPECT_EQ(version.GetFileType(), static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(version.GetFileOS(), static_cast<DWORD>(VOS_NT_WINDOWS32));

    // At most size - 2 characters, the rest zeroed.
    char small[6];
    memset(small, 'x', sizeof(small));
    ASSERT_TRUE(version.GetCompanyName(small, sizeof(small)));
    // Built with an explicit length so that the zeros are compared too: a buffer of 6 leaves room
    // for "Bran" and two zero bytes.
    EXPECT_EQ(std::string(small, sizeof(small)), std::string("Bran\0\0", 6));
    EXPECT_FALSE(version.GetCompanyName(NULL, 10));
}

// A file that can't be read is no error for the getters: the text call still returns TRUE with an
// empty string, and the version numbers are set to zero. The "x" and the nines prove that the
// outputs are overwritten.
TEST(CrashReportFilter, ModuleVersionOfMissingFile)
{
    CModuleVersion version((qxtest::TestFolder() + "\\none.dll").c_str());
    char text[16] = "x";
    ASSERT_TRUE(version.GetProductName(text, sizeof(text)));
    EXPECT_STREQ(text, "");
    WORD product[4] = {9, 9, 9, 9};
    version.GetProductVersion(product);
    EXPECT_EQ(std::vector<WORD>(product, product + 4), std::vector<WORD>({0, 0, 0, 0}));
}

// In the small helper process: a dump of this test program takes far longer.
TEST(CrashReportFilter, MiniDumpWithoutExceptionPointers)
{
    std::string path = qxtest::TestFolder() + "\\self.dmp";
    EXPECT_EQ(RunCrashHelper("dump \"" + path + "\""), 0);
    // A minidump file begins with the signature "MDMP", which is enough to tell that a dump was
    // written.
    EXPECT_EQ(qxtest::ReadFileBytes(path).substr(0, 4), "MDMP");
}

// The helper writes to address 0 with the filter installed: the report, the
// dump and the crash report program's command line.
TEST(CrashReportFilter, AccessViolationIsReported)
{
    // A report left by an earlier run could otherwise satisfy the checks below.
    RemoveCrashFolder();
    std::string kcrashOut = qxtest::TestFolder() + "\\kcrash.txt";
    // Must be set before the helper starts, since a process gets its copy of the environment at
    // creation.
    ScopedEnvironment quiet(kKCrashOutputVariable, kcrashOut);

    // The process must end with the exception's own code, as it would without a filter that
    // swallows the crash.
    EXPECT_EQ(RunCrashHelper("write0"), static_cast<long>(EXCEPTION_ACCESS_VIOLATION));

    std::string folder = CrashFolder();
    std::string report = qxtest::ReadFileBytes(folder + "\\KERRORLOG.TXT");
    std::string program = ProgramFolder() + "crashhelper.exe";
    char user[257];
    // In and out: the buffer size goes in, the length with its terminator comes back.
    DWORD cchUser = sizeof(user);
    ASSERT_TRUE(GetUserNameA(user, &cchUser));
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    char processors[64];
    wsprintfA(processors, "%d processor(s), type %d.\r\n", si.dwNumberOfProcessors, si.dwProcessorType);
    // Only the fixed parts and the values known here are listed; addresses, registers and memory
    // sizes differ from run to run and fall into the gaps between pieces.
    ExpectInOrder(report, {
                              "crashhelper caused an Access Violation (0xc0000005) \r\nin module crashhelper.exe at ",
                              ".\r\n\r\nError occurred at ",
                              ".\r\n" + program + ", run by " + user + ".\r\n",
                              "Operating system:  ",
                              processors,
                              "% memory in use.\r\n",
                              " MBytes physical memory.\r\n",
                              " MBytes physical memory free.\r\n",
                              " MBytes paging file.\r\n",
                              " MBytes paging file free.\r\n",
                              " MBytes user address space.\r\n",
                              " MBytes user address space free.\r\n"
                              "Write to location 00000000 caused an access violation.\r\n"
                              "\r\nContext:\r\nEDI:    0x",
                              "\r\nEIP:    0x",
                              "\r\nEFlags: 0x",
                              "\r\n\r\nBytes at CS:EIP:\r\n",
                              "\r\n\r\nStack:\r\n0x",
                              "Module 1\r\n",
                              // The module line's own line end comes before the path.
                              program + "\r\nImage Base: 0x",
                              "\r\nVersion Information:\r\n   Company:    ",
                              "\r\n===== [end of KERRORLOG.TXT] =====\r\n",
                          });
    // "=====\r\n" is seven characters long, so a distance of 7 from its last occurrence means that
    // nothing follows it.
    EXPECT_EQ(report.size() - report.rfind("=====\r\n"), 7u) << "the end line is the last";
    EXPECT_EQ(qxtest::ReadFileBytes(folder + "\\KCRASH.DMP").substr(0, 4), "MDMP");

    // The helper's exit doesn't mean that the program it started has finished, so its output is
    // waited for.
    std::string kcrash = WaitForFile(kcrashOut, 30000);
    std::string commandLine = "\"" + ProgramFolder() + "KCrash.exe\" \"crashhelper.exe\"";
    EXPECT_EQ(kcrash.substr(0, kcrash.find("\r\n")), "Command line: " + commandLine);
    EXPECT_NE(kcrash.find("\r\nFolder: " + folder + "\r\n"), std::string::npos);
    // The report must arrive there whole and unchanged, not just its beginning.
    EXPECT_NE(kcrash.find("\r\nReport:\r\n" + report), std::string::npos);
}

// With a debugger present the files are written and KCrash is not started;
// a second entry leaves the files alone. The old report is replaced.
TEST(CrashReportFilter, DebuggerPresentAndSecondEntry)
{
    RemoveCrashFolder();
    std::string folder = CrashFolder();
    ASSERT_TRUE(SHCreateDirectoryExA(NULL, folder.c_str(), NULL) == ERROR_SUCCESS);
    // An old report of 300000 bytes, so that writing over it without cutting it off would leave a
    // tail of X behind.
    qxtest::WriteFileBytes(folder + "\\KERRORLOG.TXT", std::string(300000, 'X'));

    EXPECT_EQ(RunCrashHelper("debugger"), 0) << "bit 0: first call, bit 1: second call did not return 0";

    std::string report = qxtest::ReadFileBytes(folder + "\\KERRORLOG.1ST");
    // 0xe0000001 is not in the table of known codes, so the sentence carries the unknown text.
    const std::string firstLine = "crashhelper caused an Unknown exception type (0xe0000001) \r\n";
    EXPECT_EQ(report.substr(0, firstLine.size()), firstLine);
    EXPECT_EQ(report.find("XXXX"), std::string::npos);
    EXPECT_EQ(qxtest::ReadFileBytes(folder + "\\KCRASH.1ST").substr(0, 4), "MDMP");
    // The first call's output is expected under the .1ST names, so a report or dump under the
    // usual names would mean that the second entry had written again.
    EXPECT_FALSE(Exists(folder + "\\KERRORLOG.TXT"));
    EXPECT_FALSE(Exists(folder + "\\KCRASH.DMP"));
}
