/*
 * Checks where a file segment stops reading, against files of known content. Apart from the
 * open-failure test, a test writes a file, opens a CZipFileSegment on it, sets a range of file
 * offsets and compares the byte counts, position and length that follow. A piece can end in two
 * ways: at the end of its range or, once a space limit is set, by the count of consumed bytes the
 * caller reports. Positions are offsets in the file, not in the segment, so the position after one
 * piece can serve as the start of the next.
 */
#include "CZipFileSegment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// i * 13 alone would repeat after 256 bytes; i / 509 shifts the pattern as the offset grows, so
// data from a wrong place shows up. Byte 120 is 1560 & 0xff = 24, and its neighbours are 11 and
// 37.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 13 + i / 509) & 0xff);
    return s;
}

}  // namespace

TEST(ZipFileSegment, RangeWithoutLimitEndsAtItsEnd)
{
    std::string path = qxtest::TestFolder() + "\\source.bin";
    const std::string data = Pattern(1200000);
    qxtest::WriteFileBytes(path, data);

    struct Case { const char* name; ULONGLONG start, end; std::vector<UINT> reads; };
    // Fifteen full reads make 983040 bytes, so the sixteenth brings the 16960 left of the million
    // and the one after it 0.
    const Case kCases[] = {
        {"first million", 0, 1000000,
         {65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536,
          16960, 0}},
        {"inner range", 1000, 1100, {100, 0}},
        {"range past the file", 1199990, 1300000, {10, 0}},
        {"empty range", 5000, 5000, {0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CZipFileSegment seg;
        ASSERT_TRUE(seg.Open(path.c_str(), 0, true));
        seg.SetRange(c.start, c.end);
        // The length is that of the range as set, even where the file stops sooner: 1199990 to
        // 1300000 counts as 100010 although 10 bytes can be read.
        EXPECT_EQ(c.end - c.start, seg.GetLength());
        std::string got;
        std::vector<char> buf(65536);
        for (UINT want : c.reads) {
            UINT n = seg.Read(buf.data(), 65536);
            EXPECT_EQ(want, n);
            got.append(buf.data(), n);
        }
        EXPECT_EQ(data.substr(static_cast<size_t>(c.start), got.size()), got);
        EXPECT_EQ(c.start + got.size(), seg.GetPosition());  // where the next piece starts
    }
}

TEST(ZipFileSegment, SpaceLimitKeepsOnePercentBack)
{
    std::string path = qxtest::TestFolder() + "\\source.bin";
    qxtest::WriteFileBytes(path, Pattern(300000));
    struct Case { const char* name; ULONGLONG consumed; UINT want; };
    // One percent of 100000 is held back, so reading stops at 99000: with 98000 consumed, 1000
    // bytes are left. A count beyond that mark must give 0, where a plain unsigned subtraction
    // would wrap to a huge allowance.
    const Case kCases[] = {
        {"nothing produced yet", 0, 65536},
        {"near the limit", 98000, 1000},
        {"at the limit", 99000, 0},
        {"past the limit", 100000, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CZipFileSegment seg;
        ASSERT_TRUE(seg.Open(path.c_str(), 0, true));
        seg.SetRange(0, 10);  // with a limit the range's end does not bound the reading
        seg.SetSpaceLimit(100000);
        EXPECT_TRUE(seg.SetConsumed(c.consumed));
        std::vector<char> buf(65536);
        EXPECT_EQ(c.want, seg.Read(buf.data(), 65536));
        EXPECT_EQ(c.want, seg.GetPosition());
    }

    // The end of the file still ends a limited piece.
    CZipFileSegment seg;
    ASSERT_TRUE(seg.Open(path.c_str(), 0, true));
    // The range is empty, but the limit takes over from its end. The limit allows more than the
    // buffer holds, so the file decides: 300000 - 299000 = 1000 bytes.
    seg.SetRange(299000, 299000);
    seg.SetSpaceLimit(10000000);
    std::vector<char> buf(65536);
    EXPECT_EQ(1000u, seg.Read(buf.data(), 65536));
    EXPECT_EQ(0u, seg.Read(buf.data(), 65536));
    EXPECT_EQ(300000u, seg.GetPosition());
}

TEST(ZipFileSegment, ConsumedCountWithoutLimitKeepsTheRange)
{
    std::string path = qxtest::TestFolder() + "\\source.bin";
    qxtest::WriteFileBytes(path, Pattern(1000));
    CZipFileSegment seg;
    ASSERT_TRUE(seg.Open(path.c_str(), 0, true));
    seg.SetRange(100, 400);
    char buf[1000];
    // Without a limit the reported count has no effect: the range of 300 bytes gives 200 and then
    // the other 100.
    seg.SetConsumed(0);
    EXPECT_EQ(200u, seg.Read(buf, 200));
    seg.SetConsumed(150);
    EXPECT_EQ(100u, seg.Read(buf, 200));
    EXPECT_EQ(0u, seg.Read(buf, 200));
}

TEST(ZipFileSegment, PositionsAbove4GB)
{
    std::string path = qxtest::TestFolder() + "\\big.bin";
    // Both offsets lie above 4294967296. A start cut to 32 bits would become 705032704 and miss
    // the markers written below.
    const ULONGLONG kStart = 5000000000ull, kEnd = 5000100000ull;
    {
        CZipFile64 f;
        ASSERT_TRUE(f.Open(path.c_str(), CZipFile64::modeCreate | CZipFile64::modeWrite));
        f.SetLength(6000000000ull);  // sparse
        f.Seek(static_cast<LONGLONG>(kStart), CZipFile64::begin);
        f.Write("start", 5);
        f.Seek(static_cast<LONGLONG>(kEnd - 3), CZipFile64::begin);
        f.Write("end", 3);
    }
    CZipFileSegment seg;
    ASSERT_TRUE(seg.Open(path.c_str(), 0, true));
    seg.SetRange(kStart, kEnd);
    EXPECT_EQ(100000u, seg.GetLength());
    std::vector<char> buf(65536);
    ASSERT_EQ(65536u, seg.Read(buf.data(), 65536));
    EXPECT_EQ("start", std::string(buf.data(), 5));
    // 100000 - 65536 = 34464 bytes remain, so the three marker bytes begin at 34461 in this
    // buffer.
    ASSERT_EQ(34464u, seg.Read(buf.data(), 65536));
    EXPECT_EQ("end", std::string(buf.data() + 34461, 3));
    EXPECT_EQ(kEnd, seg.GetPosition());

    // At the end of the file and beyond it nothing comes.
    seg.SetRange(6000000000ull, 6000001000ull);
    EXPECT_EQ(0u, seg.Read(buf.data(), 100));
    seg.SetRange(6000000001ull, 6000001000ull);
    EXPECT_EQ(0u, seg.Read(buf.data(), 100));
    seg.Close();
    EXPECT_TRUE(seg.IsClosed());
    CZipFile64::Remove(path.c_str());
}

TEST(ZipFileSegment, SeekMovesWithinTheSegment)
{
    std::string path = qxtest::TestFolder() + "\\source.bin";
    const std::string data = Pattern(1000);
    qxtest::WriteFileBytes(path, data);
    CZipFileSegment seg;
    ASSERT_TRUE(seg.Open(path.c_str(), 0, true));
    seg.SetRange(100, 200);
    struct Case { const char* name; ULONGLONG offset; int from; ULONGLONG position; ULONGLONG length; };
    // The cases share one segment, so their order matters: 150 + 20 = 170, then 170 - 30 = 140.
    // Negative offsets travel as wrapped unsigned values. Seeking to 250 moves the end from 200 to
    // 250, which makes the length 150, and the unknown origin changes nothing.
    const Case kCases[] = {
        {"from begin", 150, CZipAbstractFile::begin, 150, 100},
        {"from current", 20, CZipAbstractFile::current, 170, 100},
        {"back from current", static_cast<ULONGLONG>(-30), CZipAbstractFile::current, 140, 100},
        {"from end", static_cast<ULONGLONG>(-10), CZipAbstractFile::end, 190, 100},
        {"past the end grows it", 250, CZipAbstractFile::begin, 250, 150},
        {"unknown origin", 5, 7, 250, 150},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.position, seg.Seek(c.offset, c.from));
        EXPECT_EQ(c.position, seg.GetPosition());
        EXPECT_EQ(c.length, seg.GetLength());
    }
    char ch = 0;
    seg.Seek(120, CZipAbstractFile::begin);
    ASSERT_EQ(1u, seg.Read(&ch, 1));
    EXPECT_EQ(data[120], ch);
}

TEST(ZipFileSegment, OpenFailureRaisesOrAnswersFalse)
{
    // The folder exists and the file does not, which is fileNotFound rather than badPath.
    std::string missing = qxtest::TestFolder() + "\\missing.bin";
    CZipFileSegment seg;
    EXPECT_FALSE(seg.Open(missing.c_str(), 0, false));
    EXPECT_TRUE(seg.IsClosed());
    // Stays -1 if the constructor raises nothing, so the last check fails in that case as well.
    int cause = -1;
    try {
        CZipFileSegment raising(missing.c_str(), 0);
    } catch (CFileException* e) {
        cause = e->m_cause;
        EXPECT_STREQ(missing.c_str(), e->m_strFileName);
        e->Delete();
    }
    EXPECT_EQ(CFileException::fileNotFound, cause);
}
