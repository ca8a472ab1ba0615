// The folded crc against zlib's, at every length class and alignment.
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
