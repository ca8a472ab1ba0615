// Throughput of the previous version's entry cipher on one core, and of the
// restore utility's extraction of one ".bf0" member from a zip volume
// (inflate, decipher, write) beside it. The best of several runs counts.
#include <afx.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CBlowfish.h"
#include "CZipArchiveEx.h"

#include "BenchClock.h"

namespace {

const int kRuns = 5;
// 67,108,864 bytes, exactly 1024 chunks of kChunk, so the loops below need no short last chunk. A
// chunk is also a whole number of 8-byte Blowfish blocks.
const UINT kDataSize = 64u << 20;
const UINT kChunk = 65536;

// Calls f kRuns times and keeps the shortest time, so f must be repeatable. The start value of
// 1e30 gives way to the first run.
template <typename F> double BestSeconds(F f)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        double t0 = Now();
        f();
        best = std::min(best, Now() - t0);
    }
    return best;
}

std::string TempPath(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

}  // namespace

int main()
{
    std::vector<BYTE> data(kDataSize), out(kDataSize);
    // The unsigned product wraps at 32 bits and its top byte is kept: i = 1 gives 0x9E, i = 2
    // gives 0x3C.
    for (UINT i = 0; i < kDataSize; ++i)
        data[i] = static_cast<BYTE>(i * 2654435761u >> 24);

    extractor::CBlowfish cipher("bench password");
    const double enc = BestSeconds([&] {
        for (UINT off = 0; off < kDataSize; off += kChunk)
            cipher.Encrypt(data.data() + off, kChunk, out.data() + off);
    });
    // Deciphers from out back into data. The ciphertext in out is needed again as the contents of
    // the zip member.
    const double dec = BestSeconds([&] {
        for (UINT off = 0; off < kDataSize; off += kChunk)
            cipher.Decrypt(out.data() + off, kChunk, data.data() + off);
    });
    printf("CBlowfish encrypt: %.1f MB/s\n", kDataSize / enc / 1e6);
    printf("CBlowfish decrypt: %.1f MB/s\n", kDataSize / dec / 1e6);

    // One enciphered member, stored, then extracted as the restore does.
    const std::string zipPath = TempPath("bench_bf0.qxr");
    const std::string folder = TempPath("bench_bf0_out");
    CreateDirectoryA(folder.c_str(), NULL);
    {
        ::CZipArchive writer;
        writer.Open(zipPath.c_str(), ::CZipArchive::zipCreate);
        CZipFileHeader header;
        header.SetFileName("member.bin.bf0");
        header.SetTime(time(NULL));
        writer.OpenNewFile(header, 0);
        writer.WriteNewFile(out.data(), kDataSize);
        writer.CloseNewFile();
        writer.Close();
    }
    extractor::CZipArchiveEx zip;
    zip.Open(zipPath.c_str());
    zip.SetEncryption(true, "");
    zip.SetEncryptionPassword("bench password");
    // The member is looked up without the ".bf0" it was stored with. A negative index leaves ok
    // false through all runs.
    const int index = zip.FindFile("member.bin");
    bool ok = index >= 0;
    const double extract = BestSeconds([&] {
        // The extraction stands before "&& ok" so that it runs, and is timed, even after an
        // earlier failure.
        ok = zip.ExtractFile(static_cast<WORD>(index), folder.c_str(), false, NULL, "", kDataSize) && ok;
    });
    zip.Close();
    // Both times cover the same number of bytes, so the ratio of rates is the inverse ratio of
    // times: 0.5 s to decipher and 1 s to extract give 50 %.
    printf("bf0 member extraction: %.1f MB/s (%.0f%% of the cipher's decrypt rate)%s\n", kDataSize / extract / 1e6,
           100.0 * dec / extract, ok ? "" : " FAILED");
    DeleteFileA((folder + "\\member.bin").c_str());
    RemoveDirectoryA(folder.c_str());
    DeleteFileA(zipPath.c_str());
    return ok ? 0 : 1;
}
