/*
 * Computes a running CRC-32 by two roads that give the same result. Inputs of 64 bytes or more go
 * to FoldCrc in the longest multiple of 16 when the processor allows it, and zlib takes the
 * remainder or the whole. The returned crc can be passed in again with the next piece of data,
 * starting from 0.
 */
#include "ZipCrc32.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <smmintrin.h>
#include <wmmintrin.h>
#include <zlib.h>

namespace {

bool HasCarrylessMultiply()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    return (c & bit_PCLMUL) != 0 && (c & bit_SSE4_1) != 0;
}

// Set during start-up; a call from another static initializer may still see false and then simply
// uses zlib.
const bool kFold = HasCarrylessMultiply();

// Folds 64-byte blocks of the bit-reflected crc, then reduces to 32 bits
// (Barrett). n is a multiple of 16 and at least 64; crc is the raw state
// (not inverted).
__attribute__((target("pclmul,sse4.1"))) DWORD FoldCrc(DWORD crc, const BYTE* buf, size_t n)
{
    alignas(16) static const unsigned long long k1k2[] = {0x0154442bd4ULL, 0x01c6e41596ULL};
    alignas(16) static const unsigned long long k3k4[] = {0x01751997d0ULL, 0x00ccaa009eULL};
    alignas(16) static const unsigned long long k5k0[] = {0x0163cd6124ULL, 0};
    alignas(16) static const unsigned long long poly[] = {0x01db710641ULL, 0x01f7011641ULL};

    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
    // The crc is linear, so mixing the state into the first four bytes equals having started from
    // it.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    buf += 64;
    n -= 64;
    while (n >= 64) {
        // Each lane's low and high halves are multiplied separately, and both products are mixed
        // with the bytes 64 further on. The low product must be taken before x1 to x4 are
        // overwritten.
        __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        __m128i x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        __m128i x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        __m128i x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30)));
        buf += 64;
        n -= 64;
    }

    // Four lanes into one.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    const __m128i* lanes[] = {&x2, &x3, &x4};
    // Each step carries x1 forward by 16 bytes, so the lanes must be taken in input order.
    for (const __m128i* lane : lanes) {
        __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, *lane), x5);
    }
    // At most 48 bytes are left here, in whole steps of 16.
    while (n >= 16) {
        __m128i x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf))), x5);
        buf += 16;
        n -= 16;
    }

    // 128 bits to 64, then 64 to 32.
    __m128i x2b = _mm_clmulepi64_si128(x1, x0, 0x10);
    // Keeps the low 32 bits of each 64-bit half.
    __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2b);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2b = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, mask);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2b);

    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    // The first product estimates the quotient and the second multiplies it back by the
    // polynomial; the xor leaves the remainder in the second 32-bit word.
    x2b = _mm_and_si128(x1, mask);
    x2b = _mm_clmulepi64_si128(x2b, x0, 0x10);
    x2b = _mm_and_si128(x2b, mask);
    x2b = _mm_clmulepi64_si128(x2b, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2b);
    return static_cast<DWORD>(_mm_extract_epi32(x1, 1));
}

}  // namespace

DWORD ZipCrc32(DWORD crc, const BYTE* p, size_t n)
{
    if (kFold && n >= 64) {
        // For 100 bytes, 96 are folded and 4 go to zlib. FoldCrc works on the raw state, hence the
        // inversion on the way in and out.
        size_t chunk = n & ~static_cast<size_t>(15);
        crc = ~FoldCrc(~crc, p, chunk);
        p += chunk;
        n -= chunk;
    }
    while (n > 0) {
        // zlib's length is a 32-bit uInt, so longer input is passed in pieces of at most 1 GiB.
        uInt part = n > 0x40000000 ? 0x40000000 : static_cast<uInt>(n);
        crc = crc32(crc, p, part);
        p += part;
        n -= part;
    }
    return crc;
}
