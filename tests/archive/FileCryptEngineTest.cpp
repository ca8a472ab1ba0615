/*
 * Tests the encryption of single archive entries. An entry is a 64-byte header with magic,
 * key-size code, plain size and password verifier, followed by ciphertext padded with zeros to
 * whole blocks. EncryptEntry and DecryptEntry do the archive layer's part: one builds the header,
 * resets the chain and enciphers chunk by chunk, the other drops the header and returns the text
 * with its padding. SetKey comes before InitForKeySize, which derives block and key length from
 * the size. The last test has CZipArchive make entries and writes them to files for OpenSSL.
 */
#include "CFileCryptEngine.h"
#include "CRijndael.h"
#include "CZipAbstractFile.h"
#include "CZipArchive.h"
#include "CZipMemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <string.h>

#include "TestSupport.h"

namespace {

const UINT kBufferSize = 65536;  // the archive's general buffer

std::string ToHex(const BYTE* p, size_t n)
{
    // Lower case, unlike the upper-case digits that BytesToHex and ByteToHex give.
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

std::string Pattern(size_t n)
{
    // The i / 251 term shifts a sequence that would otherwise repeat every 256 bytes: byte 0 is 0,
    // but byte 256 is (1792 + 1) & 255 = 1. A chunk that ends up in the wrong place therefore
    // shows.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return s;
}

// An entry as the archive layer stores it: the header with the source's
// length, then the source read in chunks and enciphered one by one.
std::string EncryptEntry(CFileCryptEngine& engine, const std::string& plain)
{
    // Both buffers are larger than a chunk, which leaves room for the padding of the last one.
    std::vector<BYTE> in(kBufferSize), out(kBufferSize);
    BYTE header[CFileCryptEngine::HEADER_SIZE];
    // The header gets the unpadded size, the one thing that later tells text from padding.
    EXPECT_EQ(64u, engine.BuildHeader(header, sizeof(header), plain.size(), 0));
    std::string entry(reinterpret_cast<char*>(header), sizeof(header));
    engine.ResetChain();
    for (size_t off = 0; off < plain.size(); off += CFileCryptEngine::CHUNK_SIZE) {
        // n goes in as the plain length and comes back as the padded one. The 57600 bytes of a
        // whole chunk divide by 16, 24 and 32, so only the last chunk can grow.
        UINT n = static_cast<UINT>(std::min<size_t>(CFileCryptEngine::CHUNK_SIZE, plain.size() - off));
        memcpy(in.data(), plain.data() + off, n);
        // The ASSERT macros need a function that returns void, so a failure here is recorded and
        // the entry is still built to its end.
        EXPECT_TRUE(engine.Encrypt(in.data(), out.data(), &n, kBufferSize)) << engine.GetErrorText().GetString();
        entry.append(reinterpret_cast<char*>(out.data()), n);
    }
    return entry;
}

std::string DecryptEntry(CFileCryptEngine& engine, const std::string& entry)
{
    // An entry without data leaves an empty string here, and decrypting zero bytes still has to
    // succeed.
    std::string cipher = entry.substr(CFileCryptEngine::HEADER_SIZE);
    std::string plain(cipher.size(), '\0');
    EXPECT_TRUE(engine.Decrypt(reinterpret_cast<const BYTE*>(cipher.data()), reinterpret_cast<BYTE*>(&plain[0]),
                               static_cast<UINT>(cipher.size())));
    return plain;
}

std::string Verifier(const char* password, int keySize)
{
    // A fresh engine each time, so nothing of an earlier password or key size can enter the
    // signature.
    CFileCryptEngine engine;
    engine.SetKey(password);
    EXPECT_TRUE(engine.InitForKeySize(keySize));
    BYTE v[32];
    engine.GetKeySignature(v);
    return ToHex(v, 32);
}

// A file in memory, enough for the header operations.
class MemoryFile : public CZipAbstractFile
{
public:
    std::string data;
    ULONGLONG pos = 0;

    bool Open(LPCTSTR, UINT, bool) override { return true; }
    void Close() override {}
    void Flush() override {}
    ULONGLONG GetPosition() const override { return pos; }
    ULONGLONG Seek(ULONGLONG off, int from) override
    {
        // An origin other than begin or current counts from the end. The position isn't held
        // within the data, so Read and Write have to cope with one beyond it.
        pos = from == begin ? off : from == current ? pos + off : data.size() + off;
        return pos;
    }
    ULONGLONG GetLength() const override { return data.size(); }
    void SetLength(ULONGLONG n) override { data.resize(static_cast<size_t>(n)); }
    CString GetFilePath() const override { return "memory"; }
    UINT Read(void* buf, UINT n) override
    {
        // At or past the end nothing is left, so a read returns a short count and not an error.
        // The empty and the 63-byte file below rely on this.
        size_t left = pos < data.size() ? data.size() - static_cast<size_t>(pos) : 0;
        UINT got = static_cast<UINT>(std::min<size_t>(n, left));
        memcpy(buf, data.data() + pos, got);
        pos += got;
        return got;
    }
    void Write(const void* buf, UINT n) override
    {
        // Grows the data only when the write passes its end. A gap before the position is filled
        // with zero bytes by resize, and bytes behind the write stay as they were.
        if (data.size() < pos + n)
            data.resize(static_cast<size_t>(pos + n));
        memcpy(&data[static_cast<size_t>(pos)], buf, n);
        pos += n;
    }
    bool IsClosed() const override { return false; }
    BOOL SetConsumed(ULONGLONG) override { return TRUE; }
};

}  // namespace

TEST(FileCryptEngine, HeaderInFiles)
{
    CFileCryptEngine engine;
    engine.SetKey("password");
    ASSERT_TRUE(engine.InitForKeySize(32));
    std::string entry = EncryptEntry(engine, Pattern(70));  // 64 + 96 bytes

    MemoryFile file;
    file.data = std::string(40, 'x');
    // A position inside the old data shows that WriteHeader goes to the start by itself: the 40
    // old bytes are covered and the file ends at 64.
    file.pos = 30;
    EXPECT_EQ(1, engine.WriteHeader(file, 70, 0));
    EXPECT_EQ(entry.substr(0, 64), file.data);  // written at the start, over what was there
    EXPECT_EQ(0, engine.WriteHeader(file, 0x100000000ull, 0));  // too large for the header: nothing written
    EXPECT_EQ(64u, file.data.size());

    file.data = entry;
    EXPECT_EQ(1, engine.SkipHeader(file));
    EXPECT_EQ(64u, file.GetPosition());
    // The position is 64 after SkipHeader and the read must succeed all the same, so ReadHeader
    // goes back to the start first.
    EXPECT_TRUE(engine.ReadHeader(file));
    EXPECT_EQ(64u, file.GetPosition());
    ULONGLONG plainSize = 0;
    // This form also takes the length of the file into account: 70 bytes in 32-byte blocks need 64
    // + 96 bytes, and one byte less is refused below.
    EXPECT_TRUE(engine.ReadHeader(file, plainSize));
    EXPECT_EQ(70u, plainSize);

    struct Case { const char* name; std::string data; };
    const Case kCases[] = {{"empty", ""}, {"short", entry.substr(0, 63)}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        file.data = c.data;
        // Away from the start, so the position 0 checked below must have been set by the failed
        // read.
        file.pos = 5;
        EXPECT_FALSE(engine.ReadHeader(file));
        EXPECT_EQ(0u, file.GetPosition());
        EXPECT_FALSE(engine.ReadHeader(file, plainSize));
    }
    file.data = entry.substr(0, 64 + 95);  // ciphertext cut short
    EXPECT_FALSE(engine.ReadHeader(file, plainSize));
}

TEST(FileCryptEngine, HeaderBytes)
{
    CFileCryptEngine engine;
    engine.SetKey("secret");
    // Size 24 has code 1, which makes byte 7 stand out from the zero bytes before it.
    ASSERT_TRUE(engine.InitForKeySize(24));
    std::string entry = EncryptEntry(engine, Pattern(100));
    const BYTE* h = reinterpret_cast<const BYTE*>(entry.data());
    EXPECT_EQ("4b454e43", ToHex(h, 4));                  // "KENC"
    EXPECT_EQ("000000", ToHex(h + 4, 3));                // zero bytes
    EXPECT_EQ(1, h[7]);                                  // key-size code of 24
    EXPECT_EQ("64000000", ToHex(h + 8, 4));              // plain size 100, little-endian
    EXPECT_EQ("00000000", ToHex(h + 12, 4));             // reserved
    EXPECT_EQ(std::string(32, '0'), ToHex(h + 16, 16));  // zero bytes
    // SHA-256 of "KENCSIGNsecret" (sha256sum): the short password stops the
    // hashed text at its first zero byte.
    EXPECT_EQ("51f93fb5c647968cddcdf9de4d908909e18fa840223836001b72588689489f99", ToHex(h + 32, 32));
}

TEST(FileCryptEngine, EntryLengths)
{
    struct Case { const char* name; size_t plain; int keySize; size_t cipher; };
    // The cipher length is the plain one rounded up to the block: 100 bytes become 7 * 16 = 112, 5
    // * 24 = 120 or 4 * 32 = 128. A source that fills its blocks gets no extra one, and 57601
    // gives 57600 + 24.
    const Case kCases[] = {
        {"empty source", 0, 16, 0},
        {"100 bytes, 16-byte blocks", 100, 16, 112},
        {"100 bytes, 24-byte blocks", 100, 24, 120},
        {"100 bytes, 32-byte blocks", 100, 32, 128},
        {"one whole chunk", 57600, 16, 57600},
        {"one whole chunk, 32-byte blocks", 57600, 32, 57600},
        {"chunk and a bit, 24-byte blocks", 57601, 24, 57624},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFileCryptEngine engine;
        engine.SetKey("password");
        ASSERT_TRUE(engine.InitForKeySize(c.keySize));
        std::string plain = Pattern(c.plain);
        std::string entry = EncryptEntry(engine, plain);
        EXPECT_EQ(64 + c.cipher, entry.size());
        std::string back = DecryptEntry(engine, entry);
        EXPECT_EQ(plain, back.substr(0, c.plain));
        EXPECT_EQ(std::string(c.cipher - c.plain, '\0'), back.substr(c.plain));  // zero padding

        // None of the plain sizes is 99, so ParseHeader must have stored its own answer, the zero
        // of the empty source included.
        ULONGLONG plainSize = 99;
        EXPECT_TRUE(engine.ParseHeader(reinterpret_cast<const BYTE*>(entry.data()), entry.size(), plainSize))
            << engine.GetErrorText().GetString();
        EXPECT_EQ(c.plain, plainSize);
    }
}

TEST(FileCryptEngine, PasswordVerifierRules)
{
    const char* k40 = "0123456789abcdefghijklmnopqrstuvWXYZ!@#$";
    // SHA-256 (sha256sum) of the fixed text, the key and "%d%d%d%d" of block,
    // key length, mode and padding.
    EXPECT_EQ("87b8df92e8df32c03f84ed9074a26c322c9525fb19e89310b43d53ed784102a5", Verifier("0123456789abcdef", 16));
    // When the password fills the key, the parameters follow it in the hashed text: 161600 in the
    // case above, 323200 here.
    EXPECT_EQ("eff0c4803c2ff8d6dcfebf74303b04bc45e1112e0a9381d0637feee1da701f12", Verifier(k40, 32));
    EXPECT_EQ(Verifier("0123456789abcdefghijklmnopqrstuv", 32), Verifier(k40, 32));
    // A password shorter than the key leaves a zero byte that ends the hashed text before the
    // parameters, so the key size has no influence.
    EXPECT_EQ(Verifier("short", 16), Verifier("short", 24));
    EXPECT_EQ(Verifier("short", 16), Verifier("short", 32));
    // Twenty characters are cut to 16 for the small key and kept whole for the large one, so the
    // hashed texts differ.
    EXPECT_NE(Verifier("abcdefghijklmnopqrst", 16), Verifier("abcdefghijklmnopqrst", 32));
    EXPECT_NE(Verifier("short", 16), Verifier("shorT", 16));

    // Characters past the key length change nothing in the stored bytes.
    CFileCryptEngine a, b;
    a.SetKey(k40);
    b.SetKey("0123456789abcdefghijklmnopqrstuv~~~~~~~~");
    ASSERT_TRUE(a.InitForKeySize(32));
    ASSERT_TRUE(b.InitForKeySize(32));
    std::string plain = Pattern(300);
    EXPECT_EQ(EncryptEntry(a, plain), EncryptEntry(b, plain));
}

TEST(FileCryptEngine, KeySizeParameters)
{
    struct Case { int keySize; int code; int block; int keyLength; };
    // Sizes 20 and 0 both fall back to 16-byte blocks with a 32-byte key, yet they share code 2
    // with size 32. The code alone therefore doesn't tell the block size.
    const Case kCases[] = {{16, 0, 16, 16}, {24, 1, 24, 24}, {32, 2, 32, 32}, {20, 2, 16, 32}, {0, 2, 16, 32}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.keySize);
        CFileCryptEngine engine;
        // With 36 characters the password fills even the longest key. A short one would end the
        // hashed text early, and the verifier would no longer show the key length.
        engine.SetKey("0123456789abcdefghijklmnopqrstuvwxyz");
        ASSERT_TRUE(engine.InitForKeySize(c.keySize));
        EXPECT_EQ(c.code, engine.GetKeySizeCode());
        // The block size shows in the padded length of one byte.
        BYTE in[64] = {1}, out[64];
        UINT n = 1;
        ASSERT_TRUE(engine.Encrypt(in, out, &n, sizeof(out)));
        EXPECT_EQ(static_cast<UINT>(c.block), n);
        // The key length shows in the verifier's parameter text.
        CRijndael r;
        // The expected verifier comes straight from CRijndael, with key length and block given
        // outright and not derived from a key size.
        r.MakeKey("0123456789abcdefghijklmnopqrstuvwxyz", 32, NULL, c.keyLength, c.block, 0, 0);
        BYTE want[32], got[32];
        r.GetKeySignature(want);
        engine.GetKeySignature(got);
        EXPECT_EQ(ToHex(want, 32), ToHex(got, 32));
    }
}

TEST(FileCryptEngine, CipherErrorsAnswerFalseWithTheirText)
{
    // Has neither a password nor a key set up, so its cipher calls must refuse.
    CFileCryptEngine none;
    BYTE in[64] = {}, out[64];
    UINT n = 16;
    EXPECT_FALSE(none.Encrypt(in, out, &n, sizeof(out)));
    EXPECT_STREQ("FileCrypt ERROR: Encryption/Decryption Object not Initialized!", none.GetErrorText());
    EXPECT_FALSE(none.Decrypt(in, out, 16));
    BYTE v[32];
    // Filled with 0xFF, so the zeros checked below must have been written by the call.
    memset(v, 0xFF, sizeof(v));
    none.GetKeySignature(v);
    EXPECT_EQ(std::string(64, '0'), ToHex(v, 32));

    CFileCryptEngine engine;
    engine.SetKey("pw");
    ASSERT_TRUE(engine.InitForKeySize(16));
    // n is input and output, so it is set again before each call. With 16-byte blocks 20 bytes pad
    // to 32: a capacity of 30 is refused and one of 32 is just enough.
    n = 20;
    EXPECT_FALSE(engine.Encrypt(in, out, &n, 0));  // no capacity: no padding
    EXPECT_STREQ("Illegal Block Size!", engine.GetErrorText());
    n = 20;
    EXPECT_FALSE(engine.Encrypt(in, out, &n, 30));  // padding would pass the capacity
    n = 20;
    EXPECT_TRUE(engine.Encrypt(in, out, &n, 32));
    EXPECT_EQ(32u, n);
    // Decrypt doesn't pad, so a length that isn't whole blocks is an error.
    EXPECT_FALSE(engine.Decrypt(in, out, 20));
    EXPECT_STREQ("Illegal Block Size!", engine.GetErrorText());

    // InitForKeySize replaces a size of 20 by its fallback, but Init takes the key length as given
    // and refuses it.
    EXPECT_FALSE(engine.Init(16, NULL, 20, 16, 0, 0));
    EXPECT_STREQ("Illegal Key Length!", engine.GetErrorText());
}

TEST(FileCryptEngine, DamagedHeadersAreRefused)
{
    CFileCryptEngine engine;
    engine.SetKey("password");
    ASSERT_TRUE(engine.InitForKeySize(16));
    const std::string good = EncryptEntry(engine, Pattern(100));  // 64 + 112 bytes

    struct Case { const char* name; int offset; BYTE value; ULONGLONG length; };
    // With 16-byte blocks, 112 bytes of data allow plain sizes from 97 to 112: 113 doesn't fit and
    // 96 would have needed a block less. A length of 192 has one block more than 100 bytes take.
    // 0x100000040 leaves exactly 4 GiB behind the header, which would look like 0 if cut to 32
    // bits.
    const Case kCases[] = {
        {"magic", 0, 'k', 176},
        {"byte 4", 4, 1, 176},
        {"byte 6", 6, 0x80, 176},
        {"key-size code 3", 7, 3, 176},
        {"key-size code of another size", 7, 1, 176},
        {"plain size beyond the data", 8, 113, 176},
        {"plain size a block short", 8, 96, 176},
        {"plain size with high bits", 11, 0x80, 176},
        {"verifier of another password", 40, 0x5A, 176},
        {"shorter than a header", -1, 0, 63},
        {"data not whole blocks", -1, 0, 175},
        {"data a block too long", -1, 0, 192},
        {"stored length above 4 GiB", -1, 0, 0x100000040ull},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string header = good.substr(0, 64);
        // An offset of -1 keeps the header intact, so just the length passed to ParseHeader is
        // wrong.
        if (c.offset >= 0)
            header[c.offset] = static_cast<char>(c.value);
        // Not zero at the start, to show that a refusal clears the size and doesn't leave the
        // caller's old value.
        ULONGLONG plainSize = 7;
        EXPECT_FALSE(engine.ParseHeader(reinterpret_cast<const BYTE*>(header.data()), c.length, plainSize));
        EXPECT_EQ(0u, plainSize);
        EXPECT_NE(0, engine.GetErrorText().GetLength());
    }
    ULONGLONG plainSize = 0;
    // The same engine still accepts the undamaged header, so the refusals above haven't disturbed
    // its key.
    EXPECT_TRUE(engine.ParseHeader(reinterpret_cast<const BYTE*>(good.data()), good.size(), plainSize));
    EXPECT_EQ(100u, plainSize);

    // The same password under another key size: the code and the verifier differ.
    CFileCryptEngine other;
    other.SetKey("a password longer than 16");
    ASSERT_TRUE(other.InitForKeySize(32));
    engine.SetKey("a password longer than 16");
    ASSERT_TRUE(engine.InitForKeySize(16));
    std::string header = EncryptEntry(other, Pattern(100)).substr(0, 64);
    // With the code changed to that of size 16 and a length that fits 16-byte blocks, the verifier
    // alone is left to refuse. This needs a password of more than 16 characters, as a shorter one
    // gives the same verifier for both sizes.
    header[7] = 0;
    EXPECT_FALSE(engine.ParseHeader(reinterpret_cast<const BYTE*>(header.data()), 176, plainSize));
}

TEST(FileCryptEngine, HeaderRefusesSizesBeyond32Bits)
{
    CFileCryptEngine engine;
    engine.SetKey("password");
    ASSERT_TRUE(engine.InitForKeySize(16));
    BYTE header[64];
    // A filler that shows whether a refused call wrote to the buffer.
    memset(header, 0xCC, sizeof(header));
    EXPECT_EQ(0u, engine.BuildHeader(header, sizeof(header), 0x100000000ull, 0));
    EXPECT_EQ(0u, engine.BuildHeader(header, 63, 10, 0));
    EXPECT_EQ(0xCC, header[0]);
    // The size field has four bytes, so this is the largest plain size it can hold.
    EXPECT_EQ(64u, engine.BuildHeader(header, sizeof(header), 0xFFFFFFFFull, 0));
    EXPECT_EQ("ffffffff", ToHex(header + 8, 4));
}

TEST(FileCryptEngine, HexadecimalKeyForm)
{
    CFileCryptEngine hex, text;
    // The second argument makes SetKey read pairs of hexadecimal digits: 41 42 43 44 45 are the
    // bytes of "ABCDE".
    hex.SetKey("4142434445", 1);
    text.SetKey("ABCDE");
    ASSERT_TRUE(hex.InitForKeySize(16));
    ASSERT_TRUE(text.InitForKeySize(16));
    BYTE a[32], b[32];
    hex.GetKeySignature(a);
    text.GetKeySignature(b);
    EXPECT_EQ(ToHex(b, 32), ToHex(a, 32));

    struct Case { const char* text; int count; BOOL ok; const char* bytes; };
    // The count is in bytes, so twice as many digits are needed and a lone "1" is half a pair.
    // Conversion stops at the first bad pair, and the 0xEE filler marks the bytes not written.
    const Case kCases[] = {
        {"00FF7A", 3, TRUE, "00ff7a"},
        {"0aFF", 2, FALSE, "eeee"},   // lower case is not a digit here
        {"12G4", 2, FALSE, "12ee"},   // the pair before the bad one stays written
        {"1", 1, FALSE, "ee"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        BYTE out[4];
        memset(out, 0xEE, sizeof(out));
        EXPECT_EQ(c.ok, HexToBytes(c.text, out, c.count));
        EXPECT_EQ(c.bytes, ToHex(out, c.count));
    }
    // The data begins with a zero byte, so its length has to be passed and can't be found from the
    // text.
    EXPECT_STREQ("00A5FF", BytesToHex(reinterpret_cast<const BYTE*>("\x00\xA5\xFF"), 3));
    // Room for two digits and the terminating zero.
    char pair[3];
    ByteToHex(0x3C, pair);
    EXPECT_STREQ("3C", pair);
}

TEST(FileCryptEngine, EntriesForOpenSsl)
{
    // Key-size code 0 is AES-128 in ECB: openssl decrypts what follows the
    // header (kenc_openssl_check.sh), cut to the header's plain size. The
    // entries are the archive layer's own: a zip entry's stored bytes and a
    // plain copy's ".kenc" file.
    std::string dir = qxtest::OracleFolder();
    if (dir.empty())
        GTEST_SKIP() << "no oracle folder";
    struct Case { const char* name; const char* password; size_t size; };
    // The last size is 172817 bytes: three whole chunks and 17 bytes that are padded to 32.
    const Case kCases[] = {
        {"empty", "pw", 0},
        {"short", "pw", 100},
        {"whole", "0123456789abcdef", 57600},
        {"longer", "a longer password than the key", 3 * 57600 + 17},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string plain = Pattern(c.size);
        std::string base = dir + "\\" + c.name;
        std::string src = base + ".src";
        qxtest::WriteFileBytes(src, plain);
        // The raw key for openssl is the password cut to 16 bytes or filled up with zeros: "pw"
        // becomes 7077 followed by 28 zero digits.
        BYTE key[16] = {};
        memcpy(key, c.password, std::min<size_t>(strlen(c.password), 16));

        // Declared before the archive that works on it, so it is destroyed after it.
        CZipMemFile mem;
        CZipArchive zip;
        zip.Open(mem, CZipArchive::zipCreate);
        zip.SetEncryption(true, c.password, "", 16);
        CZipAddNewFileInfo entry(src.c_str(), "entry");
        ASSERT_TRUE(zip.AddNewFile(entry));
        // Encryption is turned off before extracting, so the entry comes out as it is stored,
        // header and ciphertext, and not deciphered.
        zip.SetEncryption(false, "", "", 16);
        CZipMemFile stored;
        ASSERT_TRUE(zip.ExtractFile(0, stored));
        qxtest::WriteFileBytes(base + "-zip.kenc",
                               std::string(reinterpret_cast<const char*>(stored.GetData()),
                                           static_cast<size_t>(stored.GetLength())));

        const std::string copyFolder = qxtest::TestFolder();
        CZipArchive copy;
        copy.Open_NoComp(copyFolder.c_str(), CZipArchive::zipCreate, 0);
        copy.SetEncryption(true, c.password, "", 16);
        CZipAddNewFileInfo copied(src.c_str(), "entry");
        ASSERT_TRUE(copy.AddNewFile_NoComp(copied));
        qxtest::WriteFileBytes(base + "-copy.kenc", qxtest::ReadFileBytes(copyFolder + "\\entry.kenc"));

        for (const char* kind : {"-zip", "-copy"}) {
            // Both kinds get their own copy of the text and the key, so the files of one set
            // differ only in their endings.
            qxtest::WriteFileBytes(base + kind + ".plain", plain);
            qxtest::WriteFileBytes(base + kind + ".key", ToHex(key, 16));
        }
        // Removed last, since both archives read the source by its name.
        DeleteFileA(src.c_str());
    }
}
