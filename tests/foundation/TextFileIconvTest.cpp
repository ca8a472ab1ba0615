// UTF-16 text files against iconv, a converter we did not write: a fixture
// that iconv made is read, and a file we write is converted back by iconv on
// the Linux side after this program (utf16_check.sh).
#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CUnicodeStdioFile.h"
#include "TestSupport.h"

namespace {

const char kAnsiFixture[] = "T:\\text\\sample_cp1252.txt";
const char kUtf16Fixture[] = "T:\\text\\sample_utf16_by_iconv.txt";

std::vector<CString> AnsiLines()
{
    std::string all = qxtest::ReadFileBytes(kAnsiFixture);
    std::vector<CString> lines;
    for (size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(CString(all.data() + at, static_cast<int>(end - at)));
    return lines;
}

}  // namespace

TEST(TextFileIconv, ReadsWhatIconvWrote)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "the fixture is in code page 1252";
    std::vector<CString> want = AnsiLines();
    ASSERT_EQ(3u, want.size());
    CUnicodeStdioFile file;
    ASSERT_TRUE(file.Open(kUtf16Fixture, CFile::modeRead));
    std::vector<CString> got;
    CString line;
    while (file.ReadString(line))
        got.push_back(line);
    EXPECT_EQ(want, got);
}

TEST(TextFileIconv, WritesWhatIconvReads)
{
    const std::string dir = qxtest::OracleFolder();
    if (dir.empty() || GetACP() != 1252)
        GTEST_SKIP() << "no Linux-side check, or not code page 1252";
    CUnicodeStdioFile file;
    ASSERT_TRUE(file.Open((dir + "\\written_utf16.txt").c_str(),
                          CFile::modeCreate | CFile::modeWrite | CUnicodeStdioFile::modeWriteUnicode));
    for (const CString& line : AnsiLines())
        file.WriteString(line + "\r\n");
    file.Close();
}
