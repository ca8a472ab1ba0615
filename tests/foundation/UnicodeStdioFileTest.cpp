/*
 * Checks a text file class that reads UTF-16 or ANSI lines into ANSI strings and writes UTF-16
 * when asked to by an open flag, along with the conversion helpers between both forms. Input files
 * are written as raw bytes and output is compared as raw bytes, so marks and line ends are seen
 * exactly as stored. Expected ANSI values come from Windows where the active code page decides
 * them, which keeps most cases independent of the machine's setting.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnsiWideConversion.h"
#include "CUnicodeStdioFile.h"
#include "TestSupport.h"

namespace {

// The bytes of the text as they lie in memory, two per wchar_t and low byte first on Windows, with
// neither mark nor terminator. Callers put kMarkLE in front where a whole file is meant.
std::string Utf16(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

const std::string kMarkLE("\xFF\xFE", 2);

// Collects lines until ReadString fails. A file that does not open is recorded as a failure at the
// EXPECT, but the helper goes on.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    CUnicodeStdioFile file;
    EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CString line;
    while (file.ReadString(line))
        lines.push_back(std::string(line));
    return lines;
}

// The ANSI form Windows itself gives a character, "#" standing in for one it
// cannot map.
std::string SystemAnsi(const std::wstring& text)
{
    char buf[64] = {};
    WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, text.c_str(), -1, buf, sizeof(buf), "#", NULL);
    return buf;
}

}  // namespace

TEST(UnicodeStdioFile, ReadsLinesOfEitherEncoding)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::vector<std::string> lines;
    };
    // In UTF-16 a line ends at LF and a CR directly before it is dropped, while a CR elsewhere
    // stays in the line. A last line without LF is still delivered. The UTF-8 mark has no special
    // meaning: the file is read as ANSI and the mark's three bytes stay in the first line.
    const Case kCases[] = {
        {"UTF-16 CR LF", kMarkLE + Utf16(L"[HKEY]\r\n\"a\"=\"Caf\u00E9\"\r\nlast"),
         {"[HKEY]", "\"a\"=\"" + SystemAnsi(L"Caf\u00E9") + "\"", "last"}},
        {"UTF-16 LF and CR", kMarkLE + Utf16(L"one\ntwo\rthree\r\n"), {"one", "two\rthree"}},
        {"UTF-16 unmappable", kMarkLE + Utf16(L"x\u4E2Dy\r\n"), {"x#y"}},
        {"UTF-16 mark only", kMarkLE, {}},
        {"ANSI text", "alpha\r\nbeta\n\ngamma", {"alpha", "beta", "", "gamma"}},
        {"UTF-8 with mark", "\xEF\xBB\xBFh\r\n", {"\xEF\xBB\xBFh"}},
    };
    std::string folder = qxtest::TestFolder();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "\\lines.txt";
        qxtest::WriteFileBytes(path, c.file);
        EXPECT_EQ(ReadLines(path), c.lines);
    }
}

// A piece holds at most 4095 characters, so 5000 arrive as 4095 and 905. The line end goes with
// the second piece, so no empty line appears before "next".
TEST(UnicodeStdioFile, LongUtf16LineArrivesInPieces)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\long.txt";
    std::wstring line(5000, L'x');
    qxtest::WriteFileBytes(path, kMarkLE + Utf16(line + L"\r\nnext\r\n"));
    std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(4095, 'x'));
    EXPECT_EQ(lines[1], std::string(905, 'x'));
    EXPECT_EQ(lines[2], "next");
}

TEST(UnicodeStdioFile, WritesUtf16WithOneMarkAndNoAddedCR)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\out.reg";
    {
        CUnicodeStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText |
                                                CUnicodeStdioFile::modeWriteUnicode));
        file.WriteString("Windows Registry Editor Version 5.00\n");
        file.WriteString("\"v\"=\"Caf\xE9\"\n");
        // Counts characters written, LF included and the mark not: 37 for the first line and 11
        // for the second.
        EXPECT_EQ(file.GetCharCount(), 37u + 11u);
    }
    std::wstring second(L"\"v\"=\"Caf");
    wchar_t e = 0;
    MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, &e, 1);  // the system's reading of the ANSI byte
    second += e;
    second += L"\"\n";
    EXPECT_EQ(qxtest::ReadFileBytes(path), kMarkLE + Utf16(L"Windows Registry Editor Version 5.00\n") + Utf16(second));
    EXPECT_TRUE(CUnicodeStdioFile::IsUnicodeFile(path.c_str()));
}

// Without modeWriteUnicode the class writes ordinary text mode, where LF becomes CR LF and no mark
// is added. IsUnicodeFile answers FALSE both for such a file and for one that does not exist.
TEST(UnicodeStdioFile, WithoutTheFlagWritesTextMode)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\out.txt";
    {
        CUnicodeStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        file.WriteString("a\nb\n");
        file.Close();
        EXPECT_EQ(file.GetCharCount(), 0u);  // no file open
    }
    EXPECT_EQ(qxtest::ReadFileBytes(path), "a\r\nb\r\n");
    EXPECT_FALSE(CUnicodeStdioFile::IsUnicodeFile(path.c_str()));
    EXPECT_FALSE(CUnicodeStdioFile::IsUnicodeFile((folder + "\\missing").c_str()));

    CUnicodeStdioFile missing;
    CFileException e;
    EXPECT_FALSE(missing.Open((folder + "\\missing").c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
}

TEST(UnicodeStdioFile, ConversionHelpers)
{
    wchar_t wide[8];
    EXPECT_TRUE(AnsiToWide("abc", wide, 8));
    EXPECT_EQ(std::wstring(wide), L"abc");
    // Eight characters and a terminator need nine places, so four are too few and the call reports
    // failure.
    EXPECT_FALSE(AnsiToWide("too long", wide, 4));

    char narrow[8];
    EXPECT_EQ(WideToAnsi(L"a\u4E2Db", narrow, 8), 4);  // terminator counted
    EXPECT_STREQ(narrow, "a#b");
    // 0 means that the result did not fit; a success is at least 1, because the terminator is
    // counted.
    EXPECT_EQ(WideToAnsi(L"abcdefgh", narrow, 4), 0);
    // In UTF-8 the last letter takes two bytes: 3 + 2 and the terminator make 6.
    EXPECT_EQ(WideToAnsi(L"caf\u00E9", narrow, 8, CP_UTF8), 6);
    EXPECT_STREQ(narrow, "caf\xC3\xA9");
}
