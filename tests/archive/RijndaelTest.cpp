/*
 * Checks the cipher CRijndael, the stream reader CDoubleBuffering and the hash CSHA against known
 * answers, round trips and exact error texts. Binary results are compared as lowercase hex, which
 * keeps a mismatch readable, and refusals are caught as runtime_error and compared by message. A
 * CRijndael object needs a successful MakeKey before other use, and in the chained modes it
 * carries state from call to call until ResetChain.
 */
#include "CDoubleBuffering.h"
#include "CRijndael.h"
#include "CSHA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <string.h>

#include "TestSupport.h"

namespace {

// Takes digits in pairs; a last digit without a partner is dropped, so "0a1" gives the one byte
// 0a.
std::vector<BYTE> Hex(const std::string& text)
{
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const BYTE* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// Turns the message into a value, so that a call which fails to throw shows up as "<no error>" in
// the comparison. Exceptions of other kinds pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

// The key's size is passed both as the length of the data and as the key length, so no key byte is
// repeated. Tests that need the two to differ call CRijndael::MakeKey directly.
void MakeKey(CRijndael& r, const std::vector<BYTE>& key, int block, int mode = CCipherMethod::ECB,
             const BYTE* chain = NULL, int padding = CCipherMethod::ZEROES)
{
    r.MakeKey(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size()), chain,
              static_cast<int>(key.size()), block, mode, padding);
}

}  // namespace

TEST(Rijndael, AesKnownAnswers)
{
    // FIPS-197 appendix C: one plaintext under 128-, 192- and 256-bit keys.
    struct Case { const char* name; const char* key; const char* cipher; };
    const Case kCases[] = {
        {"AES-128", "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"AES-192", "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"AES-256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    const std::vector<BYTE> plain = Hex("00112233445566778899aabbccddeeff");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CRijndael r;
        MakeKey(r, Hex(c.key), 16);
        BYTE out[16], back[16];
        r.Encrypt(plain.data(), out, 16);
        EXPECT_EQ(c.cipher, ToHex(out, 16));
        r.Decrypt(out, back, 16);
        EXPECT_EQ(ToHex(plain.data(), 16), ToHex(back, 16));
    }
}

TEST(Rijndael, AllBlockAndKeySizesMatchIndependentImplementation)
{
    // Made with libmcrypt (tests/data/crypto/make_rijndael_vectors.c): block
    // bytes, key bytes, key, two blocks of plain text, their ECB encryption.
    std::ifstream in("T:\\crypto\\rijndael_vectors.txt");
    ASSERT_TRUE(in.good());
    // Lines are counted because a cut or empty vector file would otherwise pass with few checks or
    // none.
    int seen = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int block = 0, keyLength = 0;
        std::string key, plain, cipher;
        fields >> block >> keyLength >> key >> plain >> cipher;
        SCOPED_TRACE(line.substr(0, 6));
        CRijndael r;
        std::vector<BYTE> k = Hex(key);
        ASSERT_EQ(static_cast<size_t>(keyLength), k.size());
        MakeKey(r, k, block);
        std::vector<BYTE> p = Hex(plain);
        std::vector<BYTE> out(p.size()), back(p.size());
        // Two blocks go through in one call, so stepping from block to block is tested as well as
        // the cipher itself.
        r.Encrypt(p.data(), out.data(), static_cast<UINT>(p.size()));
        EXPECT_EQ(cipher, ToHex(out.data(), out.size()));
        r.Decrypt(out.data(), back.data(), static_cast<UINT>(out.size()));
        EXPECT_EQ(plain, ToHex(back.data(), back.size()));
        ++seen;
    }
    EXPECT_EQ(9, seen);  // every block size with every key size
}

// Five bytes of data fill a 16-byte key as 5 + 5 + 5 + 1, so the last key byte is 1 again. Equal
// cipher text shows that both objects hold the same key.
TEST(Rijndael, ShortKeyDataRepeatsCyclically)
{
    CRijndael shortKey, fullKey;
    shortKey.MakeKey("\x01\x02\x03\x04\x05", 5, NULL, 16, 16, CCipherMethod::ECB, CCipherMethod::ZEROES);
    MakeKey(fullKey, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1}, 16);
    BYTE in[16] = {9, 8, 7}, a[16], b[16];
    shortKey.Encrypt(in, a, 16);
    fullKey.Encrypt(in, b, 16);
    EXPECT_EQ(ToHex(b, 16), ToHex(a, 16));
}

TEST(Rijndael, MakeKeyRefusesBadParameters)
{
    struct Case { const char* name; const char* keyData; int dataLength, keyLength, block, mode, padding;
                  const char* error; };
    // One parameter is wrong in each row. The single byte "k" is enough for a 16-byte key because
    // short data is repeated, so it does not cause the refusal itself.
    const Case kCases[] = {
        {"no key data", NULL, 16, 16, 16, 0, 0, "FileCrypt ERROR: No Key DataSpecified!"},
        {"empty key data", "k", 0, 16, 16, 0, 0, "FileCrypt ERROR: Key Data Length should be > 0!"},
        {"key length 20", "k", 1, 20, 16, 0, 0, "Illegal Key Length!"},
        {"block 8", "k", 1, 16, 8, 0, 0, "Illegal Block Size!"},
        {"mode 3", "k", 1, 16, 16, 3, 0, "FileCrypt ERROR: Illegal Operation Mode!"},
        {"padding -1", "k", 1, 16, 16, 0, -1, "FileCrypt ERROR: Illegal Padding Mode!"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CRijndael r;
        EXPECT_EQ(c.error, ErrorOf([&] { r.MakeKey(c.keyData, c.dataLength, NULL, c.keyLength, c.block, c.mode,
                                                   c.padding); }));
        // A refused MakeKey has to leave the object without a key, so even asking for the block
        // size fails.
        EXPECT_EQ("FileCrypt ERROR: Encryption/Decryption Object not Initialized!",
                  ErrorOf([&] { r.GetBlockSize(); }));
    }
}

// 20 bytes are one block and 4 over. The length has to be checked before the first block is
// written, or the 0xAB filling would be gone from the start of the output.
TEST(Rijndael, PartialBlockIsRefusedAndOutputUntouched)
{
    CRijndael r;
    MakeKey(r, std::vector<BYTE>(16, 0x11), 16);
    BYTE in[20] = {}, out[20];
    memset(out, 0xAB, sizeof(out));
    EXPECT_EQ("Illegal Block Size!", ErrorOf([&] { r.Encrypt(in, out, 20); }));
    EXPECT_EQ("Illegal Block Size!", ErrorOf([&] { r.Decrypt(in, out, 20); }));
    EXPECT_EQ(std::string(20, '\xAB'), std::string(reinterpret_cast<char*>(out), 20));
}

// With blocks of 24, a length of 20 gets 4 bytes, and PKCS7 fills them with the count 4. A length
// that is already whole, like 48, gets nothing, unlike standard PKCS#7, which would add a full
// block. The 0xEE behind the result shows that Pad writes no further than the length it returns.
TEST(Rijndael, PadFillsToWholeBlock)
{
    struct Case { const char* name; int padding; UINT length; UINT want; BYTE fill; };
    const Case kCases[] = {
        {"zeros", CCipherMethod::ZEROES, 20, 24, 0},
        {"spaces", CCipherMethod::BLANKS, 20, 24, ' '},
        {"count", CCipherMethod::PKCS7, 20, 24, 4},
        {"whole blocks", CCipherMethod::PKCS7, 48, 48, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CRijndael r;
        MakeKey(r, std::vector<BYTE>(24, 1), 24, CCipherMethod::ECB, NULL, c.padding);
        BYTE buf[64];
        memset(buf, 0xEE, sizeof(buf));
        ASSERT_EQ(c.want, r.Pad(buf, c.length));
        for (UINT i = c.length; i < c.want; ++i)
            EXPECT_EQ(c.fill, buf[i]);
        EXPECT_EQ(0xEE, buf[c.want]);
    }
}

// One call over 32 bytes has to equal two calls over 16, which holds only if the second call
// continues from the chain the first one left. ResetChain goes back to the initial vector, so the
// first block then comes out the same again.
TEST(Rijndael, ChainedModesCarryTheChainAcrossCalls)
{
    const BYTE iv[32] = {0x0f, 0x0e, 0x0d, 0x0c, 0x0b, 0x0a, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const std::vector<BYTE> key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    BYTE plain[32];
    for (int i = 0; i < 32; ++i)
        plain[i] = static_cast<BYTE>(i * 5);
    for (int mode : {CCipherMethod::CBC, CCipherMethod::CFB}) {
        SCOPED_TRACE(mode);
        CRijndael r, ecb;
        MakeKey(r, key, 16, mode, iv);
        MakeKey(ecb, key, 16);
        BYTE one[32], two[32], first[16], back[32];
        r.Encrypt(plain, one, 32);
        r.ResetChain();
        r.Encrypt(plain, two, 16);
        r.Encrypt(plain + 16, two + 16, 16);
        EXPECT_EQ(ToHex(one, 32), ToHex(two, 32));
        r.ResetChain();
        r.Encrypt(plain, first, 16);
        EXPECT_EQ(ToHex(one, 16), ToHex(first, 16));

        // The first block from ECB: CBC is E(P xor IV), CFB is E(IV) xor P.
        BYTE block[16], want[16];
        for (int i = 0; i < 16; ++i)
            block[i] = mode == CCipherMethod::CBC ? plain[i] ^ iv[i] : iv[i];
        ecb.Encrypt(block, want, 16);
        if (mode == CCipherMethod::CFB) {
            for (int i = 0; i < 16; ++i)
                want[i] ^= plain[i];
        }
        EXPECT_EQ(ToHex(want, 16), ToHex(one, 16));

        // Encryption has moved the chain on, so it is reset before decrypting. In place, the
        // cipher text of a block is overwritten by its plain text although the next block still
        // needs it, so it has to be saved first.
        r.ResetChain();
        memcpy(back, one, 32);
        r.Decrypt(back, back, 32);  // in place
        EXPECT_EQ(ToHex(plain, 32), ToHex(back, 32));
    }
}

TEST(Rijndael, FileRoundTripChecksTheKeySignature)
{
    std::string dir = qxtest::TestFolder();
    std::string plainPath = dir + "\\plain.bin", encPath = dir + "\\plain.enc", outPath = dir + "\\out.bin";
    std::string plain;
    for (int i = 0; i < 1000; ++i)
        plain += static_cast<char>(i * 31);
    qxtest::WriteFileBytes(plainPath, plain);
    CRijndael r;
    MakeKey(r, std::vector<BYTE>(32, 7), 32, CCipherMethod::CBC);
    r.EncryptFile(plainPath, encPath);
    std::string enc = qxtest::ReadFileBytes(encPath);
    // 1000 bytes make two units of 384 and a rest of 232, which is padded to 256, eight blocks of
    // 32: 768 + 256 = 1024.
    ASSERT_EQ(32u + 1024u, enc.size());  // signature, then units of 384 bytes, the last padded
    BYTE signature[32];
    r.GetKeySignature(signature);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(signature), 32), enc.substr(0, 32));

    // ResetChain is not called between the two file calls. The first block would come out wrong if
    // DecryptFile went on from the chain that encryption left.
    r.DecryptFile(encPath, outPath);
    std::string out = qxtest::ReadFileBytes(outPath);
    EXPECT_EQ(plain, out.substr(0, plain.size()));
    EXPECT_EQ(std::string(24, '\0'), out.substr(plain.size()));  // padding stays

    // Another key has another signature, so the mismatch with the first 32 bytes of the file is
    // reported instead of writing out garbage.
    CRijndael other;
    MakeKey(other, std::vector<BYTE>(32, 8), 32, CCipherMethod::CBC);
    EXPECT_EQ("FileCrypt ERROR: File " + encPath + " cannot be Correctly Decrypted!",
              ErrorOf([&] { other.DecryptFile(encPath, outPath); }));
    EXPECT_EQ("FileCrypt ERROR: The same File for Input and Output " + encPath + "!",
              ErrorOf([&] { r.EncryptFile(encPath, encPath); }));
    EXPECT_EQ("FileCrypt ERROR: Cannot open File " + dir + "\\none!",
              ErrorOf([&] { r.EncryptFile(dir + "\\none", outPath); }));
}

// The buffer of 64 works as two halves of 32. Units of 12 do not divide a half, so the third one,
// bytes 24 to 35, lies across both. 1000 is 83 units and 4 bytes, so the last unit is short, and
// after it GetData returns 0.
TEST(DoubleBuffering, DeliversTheStreamAcrossBothHalves)
{
    std::string data;
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i);
    std::istringstream in(data);
    char buffer[64];
    CDoubleBuffering reader(in, buffer, 64, 12);
    std::string got;
    char unit[32];
    int n;
    while ((n = reader.GetData(unit)) > 0)
        got.append(unit, n);
    EXPECT_EQ(data, got);
    EXPECT_EQ(0, reader.GetData(unit, 5));
    // A request may not be longer than a half, here 32 bytes; the constructor refuses a unit of 33
    // in the same way.
    EXPECT_EQ("CDoubleBuffering::GetData(): Illegal iDataLen!", ErrorOf([&] { reader.GetData(unit, 33); }));

    std::istringstream bad("x");
    bad.setstate(std::ios::failbit);
    EXPECT_EQ("CDoubleBuffering: m_iSize should be Even Number!",
              ErrorOf([&] { CDoubleBuffering b(in, buffer, 63, 12); }));
    EXPECT_EQ("CDoubleBuffering: Referenced File not Opened or in Bad State!",
              ErrorOf([&] { CDoubleBuffering b(bad, buffer, 64, 12); }));
    std::istringstream ok("x");
    EXPECT_EQ("CDoubleBuffering: Illegal Construction Data!",
              ErrorOf([&] { CDoubleBuffering b(ok, buffer, 64, 33); }));
}

TEST(Sha256, PublishedDigests)
{
    // FIPS 180-2 appendix B.
    struct Case { const char* name; std::string message; size_t chunk; const char* digest; };
    // The 56-byte message leaves no room in its 64-byte block for the end mark and the 8-byte
    // length, so padding needs a second block. Pieces of 63 are one short of a block, so the block
    // border falls at a different place in each piece; 1000000 is 15873 of them and one byte.
    const Case kCases[] = {
        {"abc", "abc", 3, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 56,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"448 bits in odd pieces", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 5,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", std::string(1000000, 'a'), 1000000,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"a million a in pieces of 63", std::string(1000000, 'a'), 63,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    CSHA sha;  // one object: each digest starts over
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const BYTE* p = reinterpret_cast<const BYTE*>(c.message.data());
        for (size_t off = 0; off < c.message.size(); off += c.chunk)
            sha.AddData(p + off, static_cast<UINT>(std::min(c.chunk, c.message.size() - off)));
        BYTE digest[32];
        sha.FinalDigest(digest);
        EXPECT_EQ(c.digest, ToHex(digest, 32));
    }
    EXPECT_EQ("FileCrypt ERROR: in CSHA::AddData(), Data Length should be > 0!",
              ErrorOf([&] { sha.AddData(reinterpret_cast<const BYTE*>("x"), 0); }));
    // The last digest emptied the object and the refused AddData added nothing, so there is no
    // data to finish.
    BYTE digest[32];
    EXPECT_EQ("FileCrypt ERROR: in CSHA::FinalDigest(), No data Added before call!",
              ErrorOf([&] { sha.FinalDigest(digest); }));
}
