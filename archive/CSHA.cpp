/*
 * Computes SHA-256 over a message delivered in pieces. AddData collects bytes until a 64-byte
 * block is full and passes it to Transform, which folds it into m_H; FinalDigest pads the rest,
 * writes the digest and resets the object. At least one AddData call must precede each
 * FinalDigest.
 */
#include "CSHA.h"

#include <stdexcept>
#include <string.h>

namespace {

// One constant per round of Transform. Changing one would change the digests and with them the key
// signatures in existing encrypted files.
const UINT32 kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be from 1 to 31; a rotation by 0 would shift by 32, which is undefined.
inline UINT32 Rotr(UINT32 v, int n)
{
    return (v >> n) | (v << (32 - n));
}

}  // namespace

CSHA::CSHA()
{
    Init();
}

void CSHA::Init()
{
    static const UINT32 kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memcpy(m_H, kInit, sizeof(m_H));
    m_ullBits = 0;
    memset(m_block, 0, sizeof(m_block));
    m_bAdded = false;
}

void CSHA::PutUInt32BigEndian(UINT32 value, BYTE* out)
{
    out[0] = static_cast<BYTE>(value >> 24);
    out[1] = static_cast<BYTE>(value >> 16);
    out[2] = static_cast<BYTE>(value >> 8);
    out[3] = static_cast<BYTE>(value);
}

UINT32 CSHA::GetUInt32BigEndian(const BYTE* in)
{
    return (UINT32(in[0]) << 24) | (UINT32(in[1]) << 16) | (UINT32(in[2]) << 8) | in[3];
}

// Expands the 16 message words to 64, runs 64 rounds on a copy of the state and adds the result to
// the old state. Sums wrap modulo 2^32 on purpose.
void CSHA::Transform(const BYTE* block)
{
    UINT32 w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = GetUInt32BigEndian(block + 4 * i);
    for (int i = 16; i < 64; ++i) {
        UINT32 s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        UINT32 s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    UINT32 a = m_H[0], b = m_H[1], c = m_H[2], d = m_H[3];
    UINT32 e = m_H[4], f = m_H[5], g = m_H[6], h = m_H[7];
    for (int i = 0; i < 64; ++i) {
        UINT32 t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
        UINT32 t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_H[0] += a;
    m_H[1] += b;
    m_H[2] += c;
    m_H[3] += d;
    m_H[4] += e;
    m_H[5] += f;
    m_H[6] += g;
    m_H[7] += h;
}

void CSHA::AddData(const BYTE* data, UINT length)
{
    if (length == 0)
        throw std::runtime_error("FileCrypt ERROR: in CSHA::AddData(), Data Length should be > 0!");
    // The bit count also tells how full m_block is, so this must be read before the count grows.
    // With 60 bytes waiting and 10 added, 4 complete the block and the remaining 6 start the next.
    UINT used = static_cast<UINT>((m_ullBits >> 3) & 63);
    m_ullBits += static_cast<ULONGLONG>(length) << 3;
    m_bAdded = true;
    if (used != 0) {
        UINT take = 64 - used;
        if (take > length)
            take = length;
        memcpy(m_block + used, data, take);
        data += take;
        length -= take;
        // The block is still incomplete and the input is used up; Transform must wait for more
        // data.
        if (used + take < 64)
            return;
        Transform(m_block);
    }
    while (length >= 64) {
        Transform(data);
        data += 64;
        length -= 64;
    }
    if (length != 0)
        memcpy(m_block, data, length);
}

void CSHA::FinalDigest(BYTE out[32])
{
    if (!m_bAdded)
        throw std::runtime_error("FileCrypt ERROR: in CSHA::FinalDigest(), No data Added before call!");
    ULONGLONG bits = m_ullBits;
    UINT used = static_cast<UINT>((bits >> 3) & 63);
    m_block[used++] = 0x80;
    // The length field needs the last 8 bytes. After 55 message bytes the 0x80 mark ends at 56 and
    // one block is enough; after 56 it ends at 57, so this block is zero-filled and processed, and
    // the length goes into another.
    if (used > 56) {
        memset(m_block + used, 0, 64 - used);
        Transform(m_block);
        used = 0;
    }
    memset(m_block + used, 0, 56 - used);
    PutUInt32BigEndian(static_cast<UINT32>(bits >> 32), m_block + 56);
    PutUInt32BigEndian(static_cast<UINT32>(bits), m_block + 60);
    Transform(m_block);
    for (int i = 0; i < 8; ++i)
        PutUInt32BigEndian(m_H[i], out + 4 * i);
    Reset();
}
