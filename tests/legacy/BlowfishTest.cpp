/*
 * Encrypts and decrypts fixed blocks with CBlowfish and compares the bytes with known results,
 * then checks how key length matters. Keys, input and output are held as text: hex is turned into
 * bytes before a call and the result back into hex, so a mismatch prints readable digits. Keys are
 * passed as C strings without a length, so a key in these tables must not contain a zero byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBlowfish.h"

using extractor::CBlowfish;

namespace {

// An odd last digit is dropped, so "ABC" gives the one byte AB; a pair such as "zz" makes
// std::stoi throw.
std::vector<BYTE> Hex(const std::string& hex)
{
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const BYTE* p, size_t n)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        // High half first: 0xD5 gives D, then 5. Expected strings must be in upper case to match.
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

std::string KeyText(const std::string& hex)
{
    std::vector<BYTE> bytes = Hex(hex);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The published vectors in the previous version's block layout (each 4-byte
// half reversed).
TEST(Blowfish, PublishedVectorsInTheArchiveLayout)
{
    struct Case
    {
        const char* key;
        const char* in;
        const char* out;
    };
    const Case kCases[] = {
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "D56F86518ACB5EB8"},
        {"0123456789ABCDEF", "1111111111111111", "80C3F96196B08122"},
        {"FEDCBA9876543210", "67452301EFCDAB89", "0FABCE0A8DA2A0C6"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "98BADCFE10325476", "872814935CE13BEE"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        CBlowfish cipher(KeyText(c.key).c_str());
        std::vector<BYTE> block = Hex(c.in);
        // Input and output share one buffer, so Decrypt below starts from the ciphertext left
        // here.
        EXPECT_EQ(8u, cipher.Encrypt(block.data(), 8, block.data()));
        EXPECT_EQ(c.out, ToHex(block.data(), 8));
        EXPECT_EQ(8u, cipher.Decrypt(block.data(), 8, block.data()));
        EXPECT_EQ(c.in, ToHex(block.data(), 8));
    }
}

TEST(Blowfish, TrailerAndMemberExamples)
{
    struct Case
    {
        const char* key;
        std::string plain;
        const char* cipher;
    };
    const Case kCases[] = {
        {"QxTestTrailerK16", "Secret123", "34B9AD1B7336D3E6B5F09777CCF8C7D3"},
        {"Secret123", "Hello, world!", "C59D16BA941D6304C235C37D1C2B2840"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        CBlowfish cipher(c.key);
        // Both plaintexts, 9 and 13 bytes long, round up to two 8-byte blocks, which fill this
        // buffer exactly.
        BYTE buf[16] = {};
        // Padded with zeros to whole blocks; Decrypt removes nothing.
        EXPECT_EQ(16u, cipher.Encrypt(c.plain.data(), static_cast<unsigned>(c.plain.size()), buf));
        EXPECT_EQ(c.cipher, ToHex(buf, 16));
        BYTE back[16];
        EXPECT_EQ(16u, cipher.Decrypt(buf, 16, back));
        std::string expected = c.plain + std::string(16 - c.plain.size(), '\0');
        EXPECT_EQ(expected, std::string(reinterpret_cast<char*>(back), 16));
    }
}

TEST(Blowfish, KeyLengthLimits)
{
    const std::string key120(120, 'k');
    const std::string key20 = "0123456789abcdefghij";
    BYTE a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8], c[8], d[8], e[8];
    CBlowfish(key120.c_str()).Encrypt(a, 8, b);
    CBlowfish(key120.substr(0, 99).c_str()).Encrypt(a, 8, c);
    EXPECT_EQ(0, memcmp(b, c, 8)) << "only the first 99 bytes key the cipher";
    // If the key were cut at 16 bytes, d and e would be equal.
    CBlowfish(key20.c_str()).Encrypt(a, 8, d);
    CBlowfish(key20.substr(0, 16).c_str()).Encrypt(a, 8, e);
    EXPECT_NE(0, memcmp(d, e, 8)) << "all 20 bytes take part";
    EXPECT_FALSE(CBlowfish("").HasKey());
}
