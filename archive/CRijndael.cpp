/*
 * Encrypts and decrypts single blocks, buffers and whole files with the Rijndael cipher. The
 * lookup tables are computed at compile time; MakeKey checks the parameters, stores the key and
 * has ExpandKey derive the round keys for both directions. Encrypt and Decrypt apply the chaining
 * mode and pass one block at a time to the 16-byte path or the wider templates. In CBC and CFB,
 * m_chain carries the state from one call to the next until ResetChain restores the start value.
 * Encrypted files begin with a key signature, which DecryptFile compares before it decrypts.
 */
#include "CRijndael.h"

#include "CDoubleBuffering.h"
#include "CSHA.h"

#include <fstream>
#include <stdexcept>
#include <stdio.h>
#include <string.h>

namespace {

// Fixed text at the start of every key signature; changing it would lock
// every existing archive.
const char kSignatureText[] = "KENCSIGN";

// Doubles x in the cipher's byte field: when the top bit is shifted out, 0x1b is folded back in,
// so 0x80 gives 0x1b.
constexpr BYTE XTime(BYTE x)
{
    return static_cast<BYTE>((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

// Shift-and-add multiplication with XOR as the addition, so nothing carries. Mul(3, 3) adds 3 and
// then the doubled 6, giving 5.
constexpr BYTE Mul(BYTE a, BYTE b)
{
    BYTE r = 0;
    while (b != 0) {
        if (b & 1)
            r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

constexpr UINT32 Rotl(UINT32 v, int n)
{
    return (v << n) | (v >> (32 - n));
}

// Words are little-endian: byte 0 of a column is the low byte. te[0][x] is
// the MixColumns column of S(x) in row 0; te[1..3] are its byte rotations.
struct Tables
{
    BYTE sbox[256];
    BYTE inv[256];
    UINT32 te[4][256];
    UINT32 td[4][256];
};

// Builds the S-boxes first and then the round tables that depend on them. Being constexpr, it
// costs nothing at run time, and undefined behaviour on the way would stop the build.
constexpr Tables MakeTables()
{
    Tables t{};
    BYTE exp[256] = {};
    BYTE log[256] = {};
    BYTE p = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = p;
        log[p] = static_cast<BYTE>(i);
        p = static_cast<BYTE>(p ^ XTime(p));  // times 3, a generator
    }
    for (int x = 0; x < 256; ++x) {
        // The inverse of 3^n is 3^(255-n). The modulo matters for x = 1, whose log is 0: it
        // selects exp[0] = 1 instead of exp[255], which the loop above never fills. Zero has no
        // inverse and stays 0.
        BYTE b = x == 0 ? 0 : exp[(255 - log[x]) % 255];
        // XORs b with its rotations by 1 to 4 bits and then with 0x63; the cast drops the bits
        // shifted above the byte. For x = 1, b is 1, the rotations add up to 0x1f, and the entry
        // is 0x7c.
        BYTE s = static_cast<BYTE>(b ^ ((b << 1) | (b >> 7)) ^ ((b << 2) | (b >> 6)) ^ ((b << 3) | (b >> 5)) ^
                                   ((b << 4) | (b >> 4)) ^ 0x63);
        t.sbox[x] = s;
        t.inv[s] = static_cast<BYTE>(x);
    }
    for (int x = 0; x < 256; ++x) {
        BYTE s = t.sbox[x];
        UINT32 e = Mul(s, 2) | (UINT32(s) << 8) | (UINT32(s) << 16) | (UINT32(Mul(s, 3)) << 24);
        BYTE v = t.inv[x];
        // td is indexed by the byte before the inverse S-box, so one lookup does both the inverse
        // substitution and that byte's share of InvMixColumns.
        UINT32 d = Mul(v, 14) | (UINT32(Mul(v, 9)) << 8) | (UINT32(Mul(v, 13)) << 16) | (UINT32(Mul(v, 11)) << 24);
        for (int k = 0; k < 4; ++k) {
            // Row 0 skips Rotl because a rotation by 0 would shift right by 32, which is undefined
            // for a 32-bit value.
            t.te[k][x] = k == 0 ? e : Rotl(e, 8 * k);
            t.td[k][x] = k == 0 ? d : Rotl(d, 8 * k);
        }
    }
    return t;
}

constexpr Tables kT = MakeTables();

// memcpy allows unaligned input. The swap on big-endian machines keeps byte 0 in the low byte,
// which the tables and shifts rely on.
inline UINT32 Load(const BYTE* p)
{
    UINT32 v;
    memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void Store(BYTE* p, UINT32 v)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    memcpy(p, &v, 4);
}

inline UINT32 SubWord(UINT32 w)
{
    return kT.sbox[w & 0xff] | (UINT32(kT.sbox[(w >> 8) & 0xff]) << 8) | (UINT32(kT.sbox[(w >> 16) & 0xff]) << 16) |
           (UINT32(kT.sbox[w >> 24]) << 24);
}

// The td tables undo the S-box before they mix, so each byte goes through the S-box first. The two
// cancel out and InvMixColumns alone remains, which is what the decryption round keys need.
inline UINT32 InvMixWord(UINT32 w)
{
    return kT.td[0][kT.sbox[w & 0xff]] ^ kT.td[1][kT.sbox[(w >> 8) & 0xff]] ^ kT.td[2][kT.sbox[(w >> 16) & 0xff]] ^
           kT.td[3][kT.sbox[w >> 24]];
}

}  // namespace

CRijndael::CRijndael() : m_key{}, m_Ke{}, m_Kd{}, m_chain0{}, m_chain{}, m_iROUNDS(0), m_work{}
{
}

// SecureZeroMemory is used because a compiler may drop a plain memset on an object that is about
// to disappear. The round keys are wiped too, since m_Ke starts with the key itself.
CRijndael::~CRijndael()
{
    // Key material should not linger in freed memory.
    SecureZeroMemory(m_key, sizeof(m_key));
    SecureZeroMemory(m_Ke, sizeof(m_Ke));
    SecureZeroMemory(m_Kd, sizeof(m_Kd));
    SecureZeroMemory(m_work, sizeof(m_work));
}

// The arguments are checked before a member changes, so a rejected call leaves the previous key
// usable. Keys shorter than keyLength repeat: "abc" for 16 bytes becomes "abcabcabcabcabca". When
// chain is given, blockSize bytes are read from it.
void CRijndael::MakeKey(const char* keyData, int keyDataLength, const BYTE* chain, int keyLength, int blockSize,
                        int mode, int padding)
{
    if (keyData == NULL)
        throw std::runtime_error("FileCrypt ERROR: No Key DataSpecified!");
    if (keyDataLength < 1)
        throw std::runtime_error("FileCrypt ERROR: Key Data Length should be > 0!");
    if (keyLength != 16 && keyLength != 24 && keyLength != 32)
        throw std::runtime_error("Illegal Key Length!");
    if (blockSize != 16 && blockSize != 24 && blockSize != 32)
        throw std::runtime_error("Illegal Block Size!");
    if (mode < ECB || mode > CFB)
        throw std::runtime_error("FileCrypt ERROR: Illegal Operation Mode!");
    if (padding < ZEROES || padding > PKCS7)
        throw std::runtime_error("FileCrypt ERROR: Illegal Padding Mode!");

    m_iMode = mode;
    m_iPadding = padding;
    m_iKeyLength = keyLength;
    m_iBlockSize = blockSize;
    memset(m_key, 0, sizeof(m_key));
    for (int i = 0; i < keyLength; ++i)
        m_key[i] = static_cast<BYTE>(keyData[i % keyDataLength]);
    memset(m_chain0, 0, sizeof(m_chain0));
    if (chain != NULL)
        memcpy(m_chain0, chain, blockSize);
    memcpy(m_chain, m_chain0, sizeof(m_chain));
    int kc = keyLength / 4;
    int bc = blockSize / 4;
    // The longer of key and block decides the rounds: 16 and 16 bytes give 4 + 6 = 10, while a
    // 16-byte key with a 32-byte block gives 8 + 6 = 14, the maximum the arrays are sized for.
    m_iROUNDS = (kc > bc ? kc : bc) + 6;
    ExpandKey();
    m_bKeyInit = true;
}

void CRijndael::ExpandKey()
{
    int kc = m_iKeyLength / 4;
    int bc = m_iBlockSize / 4;
    // One block of words for the initial key addition and one per round: 4 * 11 = 44 words for a
    // 16-byte key and block, at most 8 * 15 = 120, which is exactly the size of w.
    int total = bc * (m_iROUNDS + 1);
    UINT32 w[(MAX_ROUNDS + 1) * MAX_BC];
    for (int i = 0; i < kc; ++i)
        w[i] = Load(m_key + 4 * i);
    BYTE rcon = 1;
    for (int i = kc; i < total; ++i) {
        UINT32 temp = w[i - 1];
        if (i % kc == 0) {
            temp = SubWord(Rotl(temp, 24)) ^ rcon;  // RotWord moves byte 1 to byte 0
            rcon = XTime(rcon);
        } else if (kc > 6 && i % kc == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - kc] ^ temp;
    }
    memcpy(m_Ke, w, total * sizeof(UINT32));
    // Equivalent inverse cipher: round keys in reverse, the inner ones through
    // InvMixColumns.
    for (int r = 0; r <= m_iROUNDS; ++r) {
        for (int j = 0; j < bc; ++j) {
            UINT32 k = w[(m_iROUNDS - r) * bc + j];
            // The first and last decryption keys stay unmixed, because the whitening step and the
            // final round have no InvMixColumns for them to be moved through.
            m_Kd[r * bc + j] = (r == 0 || r == m_iROUNDS) ? k : InvMixWord(k);
        }
    }
    SecureZeroMemory(w, sizeof(w));
}

// Each table lookup combines substitution and column mixing, and the choice of s0 to s3 performs
// the row shift. The input is fully loaded before the first Store, so in and out may be the same
// block.
void CRijndael::EncryptBlock16(const BYTE* in, BYTE* out) const
{
    const UINT32* k = m_Ke;
    UINT32 s0 = Load(in) ^ k[0];
    UINT32 s1 = Load(in + 4) ^ k[1];
    UINT32 s2 = Load(in + 8) ^ k[2];
    UINT32 s3 = Load(in + 12) ^ k[3];
    const UINT32* T0 = kT.te[0];
    const UINT32* T1 = kT.te[1];
    const UINT32* T2 = kT.te[2];
    const UINT32* T3 = kT.te[3];
    for (int r = 1; r < m_iROUNDS; ++r) {
        k += 4;
        // The new columns go into temporaries because each one needs bytes from all four old
        // columns; updating s0 in place would corrupt the other three.
        UINT32 t0 = T0[s0 & 0xff] ^ T1[(s1 >> 8) & 0xff] ^ T2[(s2 >> 16) & 0xff] ^ T3[s3 >> 24] ^ k[0];
        UINT32 t1 = T0[s1 & 0xff] ^ T1[(s2 >> 8) & 0xff] ^ T2[(s3 >> 16) & 0xff] ^ T3[s0 >> 24] ^ k[1];
        UINT32 t2 = T0[s2 & 0xff] ^ T1[(s3 >> 8) & 0xff] ^ T2[(s0 >> 16) & 0xff] ^ T3[s1 >> 24] ^ k[2];
        UINT32 t3 = T0[s3 & 0xff] ^ T1[(s0 >> 8) & 0xff] ^ T2[(s1 >> 16) & 0xff] ^ T3[s2 >> 24] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    k += 4;
    const BYTE* S = kT.sbox;
    // The final round has no MixColumns, so it takes plain S-box bytes instead of the te tables.
    auto last = [S](UINT32 a, UINT32 b, UINT32 c, UINT32 d) {
        return S[a & 0xff] | (UINT32(S[(b >> 8) & 0xff]) << 8) | (UINT32(S[(c >> 16) & 0xff]) << 16) |
               (UINT32(S[d >> 24]) << 24);
    };
    Store(out, last(s0, s1, s2, s3) ^ k[0]);
    Store(out + 4, last(s1, s2, s3, s0) ^ k[1]);
    Store(out + 8, last(s2, s3, s0, s1) ^ k[2]);
    Store(out + 12, last(s3, s0, s1, s2) ^ k[3]);
}

// Mirrors EncryptBlock16 with the td tables and m_Kd. Rows shift the other way, so row 1 of column
// 0 comes from s3 rather than s1. This round order works only because ExpandKey has already put
// the inner keys through InvMixColumns.
void CRijndael::DecryptBlock16(const BYTE* in, BYTE* out) const
{
    const UINT32* k = m_Kd;
    UINT32 s0 = Load(in) ^ k[0];
    UINT32 s1 = Load(in + 4) ^ k[1];
    UINT32 s2 = Load(in + 8) ^ k[2];
    UINT32 s3 = Load(in + 12) ^ k[3];
    const UINT32* T0 = kT.td[0];
    const UINT32* T1 = kT.td[1];
    const UINT32* T2 = kT.td[2];
    const UINT32* T3 = kT.td[3];
    for (int r = 1; r < m_iROUNDS; ++r) {
        k += 4;
        UINT32 t0 = T0[s0 & 0xff] ^ T1[(s3 >> 8) & 0xff] ^ T2[(s2 >> 16) & 0xff] ^ T3[s1 >> 24] ^ k[0];
        UINT32 t1 = T0[s1 & 0xff] ^ T1[(s0 >> 8) & 0xff] ^ T2[(s3 >> 16) & 0xff] ^ T3[s2 >> 24] ^ k[1];
        UINT32 t2 = T0[s2 & 0xff] ^ T1[(s1 >> 8) & 0xff] ^ T2[(s0 >> 16) & 0xff] ^ T3[s3 >> 24] ^ k[2];
        UINT32 t3 = T0[s3 & 0xff] ^ T1[(s2 >> 8) & 0xff] ^ T2[(s1 >> 16) & 0xff] ^ T3[s0 >> 24] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    k += 4;
    const BYTE* S = kT.inv;
    auto last = [S](UINT32 a, UINT32 b, UINT32 c, UINT32 d) {
        return S[a & 0xff] | (UINT32(S[(b >> 8) & 0xff]) << 8) | (UINT32(S[(c >> 16) & 0xff]) << 16) |
               (UINT32(S[d >> 24]) << 24);
    };
    Store(out, last(s0, s3, s2, s1) ^ k[0]);
    Store(out + 4, last(s1, s0, s3, s2) ^ k[1]);
    Store(out + 8, last(s2, s1, s0, s3) ^ k[2]);
    Store(out + 12, last(s3, s2, s1, s0) ^ k[3]);
}

namespace {

// Wider blocks: BC columns, row shifts C1..C3 known at compile time so the
// column loops unroll.
template <int BC, int C1, int C2, int C3>
void EncryptWide(const UINT32* k, int rounds, const BYTE* in, BYTE* out)
{
    // t holds the new columns until the whole round is done, since later columns still read the
    // old values in s.
    UINT32 s[BC], t[BC];
    for (int j = 0; j < BC; ++j)
        s[j] = Load(in + 4 * j) ^ k[j];
    for (int r = 1; r < rounds; ++r) {
        k += BC;
        for (int j = 0; j < BC; ++j) {
            // The modulo wraps the row shift around the block: with eight columns and C3 = 4, row
            // 3 of column 6 comes from column (6 + 4) % 8 = 2.
            t[j] = kT.te[0][s[j] & 0xff] ^ kT.te[1][(s[(j + C1) % BC] >> 8) & 0xff] ^
                   kT.te[2][(s[(j + C2) % BC] >> 16) & 0xff] ^ kT.te[3][s[(j + C3) % BC] >> 24] ^ k[j];
        }
        for (int j = 0; j < BC; ++j)
            s[j] = t[j];
    }
    k += BC;
    for (int j = 0; j < BC; ++j) {
        UINT32 v = kT.sbox[s[j] & 0xff] | (UINT32(kT.sbox[(s[(j + C1) % BC] >> 8) & 0xff]) << 8) |
                   (UINT32(kT.sbox[(s[(j + C2) % BC] >> 16) & 0xff]) << 16) |
                   (UINT32(kT.sbox[s[(j + C3) % BC] >> 24]) << 24);
        Store(out + 4 * j, v ^ k[j]);
    }
}

// Inverse row shifts take from the left: column j - C, modulo BC.
template <int BC, int C1, int C2, int C3>
void DecryptWide(const UINT32* k, int rounds, const BYTE* in, BYTE* out)
{
    UINT32 s[BC], t[BC];
    for (int j = 0; j < BC; ++j)
        s[j] = Load(in + 4 * j) ^ k[j];
    for (int r = 1; r < rounds; ++r) {
        k += BC;
        for (int j = 0; j < BC; ++j) {
            // BC is added before subtracting so that the index never goes negative: with six
            // columns, column 0 and C1 = 1 select column 5.
            t[j] = kT.td[0][s[j] & 0xff] ^ kT.td[1][(s[(j + BC - C1) % BC] >> 8) & 0xff] ^
                   kT.td[2][(s[(j + BC - C2) % BC] >> 16) & 0xff] ^ kT.td[3][s[(j + BC - C3) % BC] >> 24] ^ k[j];
        }
        for (int j = 0; j < BC; ++j)
            s[j] = t[j];
    }
    k += BC;
    for (int j = 0; j < BC; ++j) {
        UINT32 v = kT.inv[s[j] & 0xff] | (UINT32(kT.inv[(s[(j + BC - C1) % BC] >> 8) & 0xff]) << 8) |
                   (UINT32(kT.inv[(s[(j + BC - C2) % BC] >> 16) & 0xff]) << 16) |
                   (UINT32(kT.inv[s[(j + BC - C3) % BC] >> 24]) << 24);
        Store(out + 4 * j, v ^ k[j]);
    }
}

}  // namespace

// Expects a 24- or 32-byte block; callers send 16-byte blocks elsewhere. The 32-byte block shifts
// its rows by 1, 3 and 4 instead of 1, 2 and 3, and DecryptBlockN must use the same numbers.
void CRijndael::EncryptBlockN(const BYTE* in, BYTE* out) const
{
    if (m_iBlockSize == 24)
        EncryptWide<6, 1, 2, 3>(m_Ke, m_iROUNDS, in, out);
    else
        EncryptWide<8, 1, 3, 4>(m_Ke, m_iROUNDS, in, out);
}

void CRijndael::DecryptBlockN(const BYTE* in, BYTE* out) const
{
    if (m_iBlockSize == 24)
        DecryptWide<6, 1, 2, 3>(m_Kd, m_iROUNDS, in, out);
    else
        DecryptWide<8, 1, 3, 4>(m_Kd, m_iROUNDS, in, out);
}

// Transforms one block without touching the chain, whatever the mode. Encrypt and Decrypt build
// the chained modes on top of this.
void CRijndael::EncryptBlock(const BYTE* in, BYTE* out)
{
    CheckInitialized();
    if (m_iBlockSize == 16)
        EncryptBlock16(in, out);
    else
        EncryptBlockN(in, out);
}

void CRijndael::DecryptBlock(const BYTE* in, BYTE* out)
{
    CheckInitialized();
    if (m_iBlockSize == 16)
        DecryptBlock16(in, out);
    else
        DecryptBlockN(in, out);
}

void CRijndael::ResetChain()
{
    memcpy(m_chain, m_chain0, sizeof(m_chain));
}

// Accepts whole blocks only. Zero passes the test, and the loops in Encrypt and Decrypt then do
// nothing.
void CRijndael::CheckLength(UINT length) const
{
    CheckInitialized();
    if (length % static_cast<UINT>(m_iBlockSize) != 0)
        throw std::runtime_error("Illegal Block Size!");
}

// CBC and CFB continue from the chain the previous call left, so a message may be split into
// several calls at block boundaries. A new message needs ResetChain first. ECB leaves the chain
// alone.
void CRijndael::Encrypt(const BYTE* in, BYTE* out, UINT length)
{
    CheckLength(length);
    UINT bs = static_cast<UINT>(m_iBlockSize);
    if (m_iMode == ECB) {
        if (bs == 16) {
            for (UINT i = 0; i < length; i += 16)
                EncryptBlock16(in + i, out + i);
        } else {
            for (UINT i = 0; i < length; i += bs)
                EncryptBlockN(in + i, out + i);
        }
        return;
    }
    for (UINT i = 0; i < length; i += bs) {
        if (m_iMode == CBC) {
            Xor(m_chain, in + i);
            EncryptBlock(m_chain, out + i);
            memcpy(m_chain, out + i, bs);
        } else {
            // CFB encrypts the previous ciphertext block into a key stream and combines it with
            // the input; the result is both the output and the next chain.
            EncryptBlock(m_chain, m_work);
            Xor(m_work, in + i);
            memcpy(out + i, m_work, bs);
            memcpy(m_chain, m_work, bs);
        }
    }
}

void CRijndael::Decrypt(const BYTE* in, BYTE* out, UINT length)
{
    CheckLength(length);
    UINT bs = static_cast<UINT>(m_iBlockSize);
    if (m_iMode == ECB) {
        if (bs == 16) {
            for (UINT i = 0; i < length; i += 16)
                DecryptBlock16(in + i, out + i);
        } else {
            for (UINT i = 0; i < length; i += bs)
                DecryptBlockN(in + i, out + i);
        }
        return;
    }
    // Large enough for the widest block. The copy is needed after the output is written, because
    // the ciphertext becomes the next chain value.
    BYTE cipherBlock[32];
    for (UINT i = 0; i < length; i += bs) {
        memcpy(cipherBlock, in + i, bs);  // in and out may be the same buffer
        if (m_iMode == CBC) {
            DecryptBlock(cipherBlock, m_work);
            Xor(m_work, m_chain);
        } else {
            // CFB runs the cipher forwards here as well, as decryption has to reproduce the same
            // key stream that encryption used.
            EncryptBlock(m_chain, m_work);
            Xor(m_work, cipherBlock);
        }
        memcpy(out + i, m_work, bs);
        memcpy(m_chain, cipherBlock, bs);
    }
}

// Hashes the fixed text, the key and the parameter digits, so the same key and settings give the
// same 32 bytes. The fixed text fills the first 8 bytes, so AddData never receives an empty
// message. With a 32-byte key, 48 - 8 - 32 = 8 bytes are left for the digits and terminator.
void CRijndael::GetKeySignature(BYTE out[32])
{
    CheckInitialized();
    // The hash stops at the first zero byte, so a key with zero bytes (a
    // short password) leaves out the rest and the parameter text.
    char buf[48] = {};
    memcpy(buf, kSignatureText, 8);
    memcpy(buf + 8, m_key, m_iKeyLength);
    snprintf(buf + 8 + m_iKeyLength, sizeof(buf) - 8 - m_iKeyLength, "%d%d%d%d", m_iBlockSize, m_iKeyLength, m_iMode,
             m_iPadding);
    CSHA sha;
    sha.AddData(reinterpret_cast<const BYTE*>(buf), static_cast<UINT>(strnlen(buf, sizeof(buf))));
    sha.FinalDigest(out);
    SecureZeroMemory(buf, sizeof(buf));
}

namespace {

const int kFileBufferSize = 1024;
// 384 is 24 * 16, 16 * 24 and 12 * 32, so a full unit never needs padding.
const int kFileUnit = 384;  // a whole number of blocks for every block size

// Equal names are refused because truncating the output would empty the input. The input is opened
// first, so a missing one leaves an existing output untouched.
void OpenPair(const std::string& in, const std::string& out, std::ifstream& fin, std::ofstream& fout)
{
    if (in == out)
        throw std::runtime_error("FileCrypt ERROR: The same File for Input and Output " + in + "!");
    fin.open(in, std::ios::in | std::ios::binary);
    if (!fin)
        throw std::runtime_error("FileCrypt ERROR: Cannot open File " + in + "!");
    fout.open(out, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!fout)
        throw std::runtime_error("FileCrypt ERROR: Cannot open File " + out + "!");
}

}  // namespace

// Writes the 32-byte signature and then the ciphertext in units of 384 bytes. A unit shorter than
// that counts as the last one and is padded, so 400 bytes are handled as 384 and then 16. An empty
// input yields the signature alone.
void CRijndael::EncryptFile(const std::string& in, const std::string& out)
{
    CheckInitialized();
    std::ifstream fin;
    std::ofstream fout;
    OpenPair(in, out, fin, fout);
    BYTE signature[32];
    GetKeySignature(signature);
    fout.write(reinterpret_cast<const char*>(signature), sizeof(signature));
    ResetChain();
    char buffer[kFileBufferSize];
    // The extra 32 bytes leave room for padding up to one widest block after a short unit: 383 +
    // 32 is still below 416.
    BYTE unit[kFileUnit + 32];
    BYTE cipher[kFileUnit + 32];
    CDoubleBuffering reader(fin, buffer, kFileBufferSize, kFileUnit);
    for (;;) {
        int n = reader.GetData(reinterpret_cast<char*>(unit));
        if (n <= 0)
            break;
        UINT len = static_cast<UINT>(n);
        if (n < kFileUnit)
            len = Pad(unit, len);
        Encrypt(unit, cipher, len);
        fout.write(reinterpret_cast<const char*>(cipher), len);
        if (n < kFileUnit)
            break;
    }
    if (!fout)
        throw std::runtime_error("FileCrypt ERROR: Cannot open File " + out + "!");
}

void CRijndael::DecryptFile(const std::string& in, const std::string& out)
{
    CheckInitialized();
    std::ifstream fin;
    std::ofstream fout;
    OpenPair(in, out, fin, fout);
    BYTE expected[32], stored[32];
    GetKeySignature(expected);
    fin.read(reinterpret_cast<char*>(stored), sizeof(stored));
    // A file shorter than the signature is rejected just like one made with a different key or
    // different parameters. After this read the stream stands at the first ciphertext byte, where
    // the reader begins.
    if (fin.gcount() != sizeof(stored) || memcmp(expected, stored, sizeof(stored)) != 0)
        throw std::runtime_error("FileCrypt ERROR: File " + in + " cannot be Correctly Decrypted!");
    ResetChain();
    char buffer[kFileBufferSize];
    BYTE unit[kFileUnit];
    BYTE plain[kFileUnit];
    CDoubleBuffering reader(fin, buffer, kFileBufferSize, kFileUnit);
    for (;;) {
        int n = reader.GetData(reinterpret_cast<char*>(unit));
        if (n <= 0)
            break;
        // The size must be a whole number of blocks; a file cut off in the middle of a block makes
        // CheckLength throw here.
        Decrypt(unit, plain, static_cast<UINT>(n));
        fout.write(reinterpret_cast<const char*>(plain), n);
    }
    if (!fout)
        throw std::runtime_error("FileCrypt ERROR: Cannot open File " + out + "!");
}
