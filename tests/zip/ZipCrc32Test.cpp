// The folded crc against zlib's, at every length class and alignment, and against known values.
#include <gtest/gtest.h>
#include <zlib.h>
#include "ZipCrc32.h"
#include "ZipTestTree.h"

TEST(ZipCrc32, EqualsZlib)
{
    std::string data = ziptest::NoiseBytes(70000, 99);
    const BYTE* p = reinterpret_cast<const BYTE*>(data.data());
    const size_t kLengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 1000, 4096, 65536 + 7};
    for (size_t offset : {0, 1, 3, 8}) {
        for (size_t n : kLengths) {
            SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(n));
            DWORD want = crc32(crc32(0, Z_NULL, 0), p + offset, static_cast<uInt>(n));
            EXPECT_EQ(ZipCrc32(0, p + offset, n), want);
            // Chained: the second call goes on from the first.
            DWORD first = ZipCrc32(0, p + offset, n / 3);
            EXPECT_EQ(ZipCrc32(first, p + offset + n / 3, n - n / 3), want);
        }
    }
}

// Values from another implementation, so that the test means something where
// the processor has no carry-less multiply and both sides above are zlib.
TEST(ZipCrc32, KnownValues)
{
    std::string data(70000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 131 + (i >> 8));
    const BYTE* p = reinterpret_cast<const BYTE*>(data.data());
    struct Case { size_t offset, n; DWORD want; } const kCases[] = {
        {0, 64, 0x9e279317}, {1, 64, 0xa26b1b28}, {0, 100, 0x93c13a32}, {1, 100, 0x183c99fb},
        {0, 1000, 0xfb45e7ee}, {1, 1000, 0xf04f7f2b}, {0, 65543, 0xec637592}, {1, 65543, 0x7459c903},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.n));
        EXPECT_EQ(c.want, ZipCrc32(0, p + c.offset, c.n));
        EXPECT_EQ(c.want, ZipCrc32(ZipCrc32(0, p + c.offset, c.n / 3), p + c.offset + c.n / 3, c.n - c.n / 3));
    }
    EXPECT_EQ(0xcbf43926u, ZipCrc32(0, reinterpret_cast<const BYTE*>("123456789"), 9));
}
