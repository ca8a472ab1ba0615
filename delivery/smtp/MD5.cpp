/*
 * Computes MD5 digests piece by piece and builds HMAC-MD5 on top of them. A context goes through
 * MD5Init, then MD5Update for as many pieces as there are, then MD5Final; between calls it carries
 * the four state words, the message length in bits and the bytes of a block that is not yet full.
 * Complete 64-byte blocks go to Transform, and MD5Final sends padding and length through MD5Update
 * so that the last block completes itself. MD5Final also wipes the context, which needs a new
 * MD5Init before further use.
 */
#include "MD5.h"

#include <string.h>

namespace {

const int kBlock = 64;

inline UINT32 Rotl(UINT32 x, int n) { return (x << n) | (x >> (32 - n)); }

// Per-round shift amounts and the sine-derived constants of RFC 1321.
const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
const UINT32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Runs 64 steps on a working copy of the four state words and adds the result to the old values,
// so every block depends on those before it.
void Transform(UINT32 state[4], const BYTE block[kBlock])
{
    UINT32 x[16];
    // Words are read low byte first whatever the host's byte order: bytes 01 02 03 04 give
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = block[i * 4] | (block[i * 4 + 1] << 8) | (block[i * 4 + 2] << 16) |
               (static_cast<UINT32>(block[i * 4 + 3]) << 24);
    UINT32 a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        UINT32 f;
        int g;
        // Each group of 16 steps has its own mixing function and its own order of visiting the 16
        // words. The mask keeps g in range: step 17 reads word (5 * 17 + 1) & 15 = 6.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        UINT32 next = b + Rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    SecureZeroMemory(x, sizeof(x));
}

}  // namespace

void MD5Init(MD5_CTX* context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5Update(MD5_CTX* context, const BYTE* data, UINT length)
{
    UINT index = (context->count[0] >> 3) & (kBlock - 1);
    UINT32 bits = static_cast<UINT32>(length) << 3;
    context->count[0] += bits;
    // A sum smaller than what was added means that the low word wrapped. The three bits that the
    // shift by 3 pushed out of length are added to the high word below.
    if (context->count[0] < bits)
        ++context->count[1];
    context->count[1] += static_cast<UINT32>(length) >> 29;

    UINT room = kBlock - index;
    UINT i = 0;
    // With 10 bytes waiting and 150 new ones, 54 fill the buffer, 64 are transformed straight from
    // data and the last 32 are kept for the next call.
    if (length >= room) {
        memcpy(context->buffer + index, data, room);
        Transform(context->state, context->buffer);
        for (i = room; i + kBlock <= length; i += kBlock)
            Transform(context->state, data + i);
        index = 0;
    }
    memcpy(context->buffer + index, data + i, length - i);
}

void MD5Final(BYTE digest[16], MD5_CTX* context)
{
    // The length is saved before padding, because MD5Update counts the padding as well.
    BYTE bits[8];
    for (int i = 0; i < 8; ++i)
        bits[i] = static_cast<BYTE>(context->count[i / 4] >> ((i % 4) * 8));
    static const BYTE kPadding[kBlock] = {0x80};
    UINT index = (context->count[0] >> 3) & (kBlock - 1);
    // Padding is at least one byte and ends at byte 56 of a block, leaving 8 for the length: index
    // 55 gives 1, index 56 gives 64.
    UINT padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding, padLength);
    MD5Update(context, bits, 8);
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<BYTE>(context->state[i / 4] >> ((i % 4) * 8));
    SecureZeroMemory(context, sizeof(*context));
}

void ComputeHmacMd5(const char* data, int dataLength, const char* key, int keyLength,
                    BYTE digest[16])
{
    BYTE keyDigest[16];
    if (keyLength > kBlock) {
        MD5_CTX c;
        MD5Init(&c);
        MD5Update(&c, reinterpret_cast<const BYTE*>(key), keyLength);
        MD5Final(keyDigest, &c);
        key = reinterpret_cast<const char*>(keyDigest);
        keyLength = sizeof(keyDigest);
    }
    BYTE inner[kBlock] = {};
    BYTE outer[kBlock] = {};
    memcpy(inner, key, keyLength);
    memcpy(outer, key, keyLength);
    for (int i = 0; i < kBlock; ++i) {
        inner[i] ^= 0x36;
        outer[i] ^= 0x5C;
    }
    BYTE innerDigest[16];
    // The result is MD5(outer + MD5(inner + data)); MD5Init makes the wiped context usable for the
    // second pass.
    MD5_CTX c;
    MD5Init(&c);
    MD5Update(&c, inner, kBlock);
    MD5Update(&c, reinterpret_cast<const BYTE*>(data), dataLength);
    MD5Final(innerDigest, &c);
    MD5Init(&c);
    MD5Update(&c, outer, kBlock);
    MD5Update(&c, innerDigest, sizeof(innerDigest));
    MD5Final(digest, &c);
    SecureZeroMemory(inner, sizeof(inner));
    SecureZeroMemory(outer, sizeof(outer));
    SecureZeroMemory(keyDigest, sizeof(keyDigest));
}
