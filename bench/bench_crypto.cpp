// Throughput of the entry cipher (Rijndael ECB for every block and key size,
// through the engine's 57600-byte chunks) and of SHA-256, on one core. The
// best of several runs counts.
#include <afx.h>

#include <stdio.h>

#include <algorithm>
#include <vector>

#include "CFileCryptEngine.h"
#include "CRijndael.h"
#include "CSHA.h"

#include "BenchClock.h"

namespace {

const int kRuns = 7;
const UINT kDataSize = 64u << 20;

// Divides the size by the shortest of kRuns times, in units of a million bytes: 67,108,864 bytes
// in 0.5 s give 134.2 MB/s.
template <typename F> double BestMBps(UINT bytes, F f)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        double t0 = Now();
        f();
        best = std::min(best, Now() - t0);
    }
    return bytes / best / 1e6;
}

}  // namespace

int main()
{
    std::vector<BYTE> data(kDataSize), out(kDataSize);
    for (UINT i = 0; i < kDataSize; ++i)
        data[i] = static_cast<BYTE>(i * 2654435761u >> 24);
    // Collects a byte of the results and is printed at the end, so that the measured work counts
    // as used and can't be optimised away.
    BYTE sink = 0;

    const int kSizes[] = {16, 24, 32};
    for (int block : kSizes) {
        for (int key : kSizes) {
            CRijndael r;
            r.MakeKey("bench-key-bench-key-bench-key-bench", 32, NULL, key, block, CCipherMethod::ECB,
                      CCipherMethod::ZEROES);
            // ECB needs whole blocks. Sizes 16 and 32 divide the data evenly; 24 leaves 16 bytes
            // over, so len becomes 67,108,848.
            UINT len = kDataSize - kDataSize % static_cast<UINT>(block);
            double enc = BestMBps(len, [&] { r.Encrypt(data.data(), out.data(), len); });
            // Works in place, so from the second run on the input is what the run before left
            // there. Only the time matters here, not the contents.
            double dec = BestMBps(len, [&] { r.Decrypt(out.data(), out.data(), len); });
            sink ^= out[0];
            printf("rijndael block %2d key %2d ECB: encrypt %7.1f MB/s, decrypt %7.1f MB/s\n", block, key, enc, dec);
        }
    }

    CFileCryptEngine engine;
    engine.SetKey("a password");
    engine.InitForKeySize(16);
    // Larger than a 57600-byte chunk, which leaves the output room to grow; Encrypt is given this
    // capacity.
    std::vector<BYTE> chunk(65536), cipher(65536);
    double chunked = BestMBps(kDataSize, [&] {
        for (UINT off = 0; off < kDataSize; off += CFileCryptEngine::CHUNK_SIZE) {
            // Set anew on each pass because Encrypt gets its address. The last of the 1166 chunks
            // has only 4864 bytes.
            UINT n = std::min<UINT>(CFileCryptEngine::CHUNK_SIZE, kDataSize - off);
            memcpy(chunk.data(), data.data() + off, n);
            engine.Encrypt(chunk.data(), cipher.data(), &n, 65536);
            sink ^= cipher[0];
        }
    });
    printf("engine key size 16, 57600-byte chunks: %7.1f MB/s\n", chunked);

    CSHA sha;
    BYTE digest[32];
    double hashed = BestMBps(kDataSize, [&] {
        sha.AddData(data.data(), kDataSize);
        sha.FinalDigest(digest);
    });
    sink ^= digest[0];
    printf("sha-256: %7.1f MB/s\n", hashed);
    printf("(check byte %u)\n", sink);
    return 0;
}
