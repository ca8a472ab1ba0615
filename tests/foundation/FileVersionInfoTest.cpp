/*
 * Checks CFileVersionInfo against a module with known version strings, a system module and files
 * that carry no version. The version expected of the system module is read through the Win32
 * version calls, so the test is not tied to one Windows release. Open comes before the getters;
 * after a failed Open the texts must be empty and GetFixedInfo must return FALSE.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFileVersionInfo.h"
#include "TestSupport.h"

namespace {

// Looks in the folder of the running program, whatever the current directory is. The + 1 keeps the
// last backslash.
std::string BesideTheProgram(const char* name)
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.rfind('\\') + 1) + name;
}

}  // namespace

TEST(FileVersionInfo, ResourceModule)
{
    CFileVersionInfo info;
    ASSERT_TRUE(info.Open(BesideTheProgram("QXRLang.dll").c_str()));
    EXPECT_EQ(info.GetDefaultTranslation(), 0x040904B0u);  // U.S. English, code page 1200
    EXPECT_STREQ(info.GetString("CompanyName"), "Brannock");
    EXPECT_STREQ(info.GetString("ProductName", 0x040904B0), "QXRZada");
    EXPECT_STREQ(info.GetString("NoSuchValue"), "");
    EXPECT_STREQ(info.GetString("CompanyName", 0x04070000), "");  // no German table
    EXPECT_STREQ(info.GetFileVersionText(), "1,0,0,0");
    EXPECT_STREQ(info.GetProductVersionText(), "1,0,0,0");
    VS_FIXEDFILEINFO fixed;
    ASSERT_TRUE(info.GetFixedInfo(&fixed));
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
}

// The parts of a version the system reports, most significant first.
TEST(FileVersionInfo, SystemModuleAgreesWithVerQueryValue)
{
    char path[MAX_PATH];
    GetSystemDirectoryA(path, MAX_PATH);
    std::string kernel = std::string(path) + "\\kernel32.dll";
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(kernel.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(kernel.c_str(), 0, size, block.data()));
    // VerQueryValueA points this into block and copies nothing, so block has to outlive its use.
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
    char want[64];
    // Each 32-bit half holds two parts of 16 bits: 0x00060001 gives "6,1".
    wsprintfA(want, "%u,%u,%u,%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
              HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));

    CFileVersionInfo info;
    ASSERT_TRUE(info.Open(kernel.c_str()));
    EXPECT_STREQ(info.GetFileVersionText(), want);
    EXPECT_STRNE(info.GetString("FileVersion"), "");
}

TEST(FileVersionInfo, FileWithoutVersion)
{
    std::string file = qxtest::TestFolder() + "\\plain.txt";
    // Closed at once, because the file is opened without sharing and could not be read while the
    // handle is open.
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    CFileVersionInfo info;
    EXPECT_FALSE(info.Open(file.c_str()));
    EXPECT_FALSE(info.Open("C:\\no\\such.dll"));
    EXPECT_STREQ(info.GetString("CompanyName"), "");
    EXPECT_STREQ(info.GetFileVersionText(), "");
    VS_FIXEDFILEINFO fixed;
    EXPECT_FALSE(info.GetFixedInfo(&fixed));
}
