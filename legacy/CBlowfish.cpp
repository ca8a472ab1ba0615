/*
 * Enciphers and deciphers buffers with Blowfish, each 8-byte block on its own. The constructor
 * expands the key text into the P and S tables, which the block methods afterwards only read.
 * Encrypt and Decrypt copy the source to the destination, zero-fill the last block and work there
 * in place. An empty key leaves both tables null, and the data passes through unchanged.
 */
#include "CBlowfish.h"

#include <string.h>

#include "BlowfishTables.h"

namespace extractor {

namespace {

// Block halves are little-endian: bytes 01 00 00 00 give 1, unlike the key words.
DWORD ReadLE(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

void WriteLE(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

}  // namespace

CBlowfish::CBlowfish(const char* key) : m_pP(NULL), m_pS(NULL)
{
    if (key != NULL)
        strncpy(m_szKey, key, kKeyFieldSize - 1);
    m_szKey[kKeyFieldSize - 1] = 0;
    const size_t keyLength = strlen(m_szKey);
    // A null key ends here too, since the base class zeroes m_szKey; past this point the modulo by
    // keyLength is valid.
    if (keyLength == 0)
        return;

    m_pP = new DWORD[kRounds + 2];
    m_pS = new DWORD[4][256];
    memcpy(m_pP, kBlowfishInitP, sizeof(kBlowfishInitP));
    memcpy(m_pS, kBlowfishInitS, sizeof(kBlowfishInitS));

    // Key bytes packed big-endian, the key used cyclically.
    size_t k = 0;
    for (int i = 0; i < kRounds + 2; ++i) {
        DWORD word = 0;
        for (int b = 0; b < 4; ++b) {
            // The BYTE cast keeps a negative char from sign-extending over the bytes already
            // packed.
            word = (word << 8) | static_cast<BYTE>(m_szKey[k]);
            k = (k + 1) % keyLength;
        }
        m_pP[i] ^= word;
    }
    DWORD left = 0, right = 0;
    // Each pass enciphers the previous result with the tables as changed so far, so P must be
    // finished before S.
    for (int i = 0; i < kRounds + 2; i += 2) {
        EncryptBlock(left, right);
        m_pP[i] = left;
        m_pP[i + 1] = right;
    }
    for (int box = 0; box < 4; ++box) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            m_pS[box][i] = left;
            m_pS[box][i + 1] = right;
        }
    }
}

CBlowfish::~CBlowfish()
{
    if (m_pP != NULL)
        SecureZeroMemory(m_pP, sizeof(DWORD) * (kRounds + 2));
    if (m_pS != NULL)
        SecureZeroMemory(m_pS, sizeof(DWORD) * 4 * 256);
    delete[] m_pP;
    delete[] m_pS;
}

DWORD CBlowfish::F(DWORD x) const
{
    return ((m_pS[0][x >> 24] + m_pS[1][(x >> 16) & 0xFF]) ^ m_pS[2][(x >> 8) & 0xFF]) + m_pS[3][x & 0xFF];
}

void CBlowfish::EncryptBlock(DWORD& left, DWORD& right) const
{
    DWORD l = left, r = right;
    for (int i = 0; i < kRounds; i += 2) {
        l ^= m_pP[i];
        r ^= F(l);
        r ^= m_pP[i + 1];
        l ^= F(r);
    }
    l ^= m_pP[kRounds];
    r ^= m_pP[kRounds + 1];
    left = r;
    right = l;
}

// Runs the rounds of EncryptBlock with the subkeys from last to first, which undoes it.
void CBlowfish::DecryptBlock(DWORD& left, DWORD& right) const
{
    DWORD l = left, r = right;
    for (int i = kRounds + 1; i > 1; i -= 2) {
        l ^= m_pP[i];
        r ^= F(l);
        r ^= m_pP[i - 1];
        l ^= F(r);
    }
    l ^= m_pP[1];
    r ^= m_pP[0];
    left = r;
    right = l;
}

unsigned CBlowfish::Encrypt(const void* src, unsigned len, void* dst)
{
    BYTE* out = static_cast<BYTE*>(dst);
    if (src != dst)
        memmove(out, src, len);
    // A len of 13 becomes 16, so dst needs room for 16 bytes.
    const unsigned rounded = (len + 7) & ~7u;
    memset(out + len, 0, rounded - len);
    if (m_pP == NULL)
        return rounded;
    for (unsigned off = 0; off < rounded; off += 8) {
        DWORD l = ReadLE(out + off), r = ReadLE(out + off + 4);
        EncryptBlock(l, r);
        WriteLE(out + off, l);
        WriteLE(out + off + 4, r);
    }
    return rounded;
}

unsigned CBlowfish::Decrypt(const void* src, unsigned len, void* dst)
{
    BYTE* out = static_cast<BYTE*>(dst);
    if (src != dst)
        memmove(out, src, len);
    const unsigned rounded = (len + 7) & ~7u;
    memset(out + len, 0, rounded - len);
    if (m_pP == NULL)
        return len;
    for (unsigned off = 0; off < rounded; off += 8) {
        DWORD l = ReadLE(out + off), r = ReadLE(out + off + 4);
        DecryptBlock(l, r);
        WriteLE(out + off, l);
        WriteLE(out + off + 4, r);
    }
    // Returns len, not the rounded size, although whole blocks were written to dst.
    return len;
}

}  // namespace extractor
