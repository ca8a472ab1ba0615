// Adds a mixed corpus of about 200 MB to a zip archive at level 6, with one
// deflate thread and with all of them, and extracts it again, and compares
// each with raw zlib on the same bytes in the same process (raw deflate and
// inflate through the same file reads and writes, without the archive).
// Prints the throughputs, their ratios and the process's peak memory, which
// stays far below one corpus file.
#include <afx.h>

#include <psapi.h>
#include <stdio.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BenchCorpus.h"
#include "CZipArchive.h"

namespace {

// Each figure is the shortest time of three runs, so a run slowed by other load or a cold file
// cache drops out.
const int kRuns = 3;
const DWORD kChunk = 65536;

// Raw deflate of one file into another, through 64 KB reads and writes.
ULONGLONG RawDeflate(const std::string& from, const std::string& to)
{
    CFile in(from.c_str(), CFile::modeRead);
    CFile out(to.c_str(), CFile::modeCreate | CFile::modeWrite);
    std::vector<BYTE> ibuf(kChunk), obuf(kChunk);
    z_stream z = {};
    // Negative window bits make zlib write bare deflate data without its header and checksum, the
    // form a zip entry holds. Level 6 matches the level given to AddNewFile, which keeps the two
    // comparable.
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    ULONGLONG total = 0;
    int flush = Z_NO_FLUSH;
    do {
        UINT n = in.Read(ibuf.data(), kChunk);
        // CFile::Read returns less than asked only at the end of the file, so a short read marks
        // the last chunk. A file of exactly 131072 bytes takes three reads, of 65536, 65536 and 0
        // bytes, and the empty one finishes the stream.
        flush = n < kChunk ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = ibuf.data();
        z.avail_in = n;
        // A full output buffer may mean that deflate holds more, so it is called again until it
        // leaves room. Only then may the input buffer be refilled.
        do {
            z.next_out = obuf.data();
            z.avail_out = kChunk;
            deflate(&z, flush);
            UINT produced = kChunk - z.avail_out;
            out.Write(obuf.data(), produced);
            total += produced;
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return total;
}

// The stream's own end mark ends the loop. The end of the file does so too, or a cut-off stream
// would keep it reading zero bytes for ever.
void RawInflate(const std::string& from, const std::string& to)
{
    CFile in(from.c_str(), CFile::modeRead);
    CFile out(to.c_str(), CFile::modeCreate | CFile::modeWrite);
    std::vector<BYTE> ibuf(kChunk), obuf(kChunk);
    z_stream z = {};
    // The window bits must be negative here as well, because RawDeflate writes no zlib header for
    // inflate to check.
    inflateInit2(&z, -MAX_WBITS);
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        UINT n = in.Read(ibuf.data(), kChunk);
        if (n == 0)
            break;
        z.next_in = ibuf.data();
        z.avail_in = n;
        do {
            z.next_out = obuf.data();
            z.avail_out = kChunk;
            ret = inflate(&z, Z_NO_FLUSH);
            out.Write(obuf.data(), kChunk - z.avail_out);
        } while (z.avail_out == 0 && ret == Z_OK);
    }
    inflateEnd(&z);
}

}  // namespace

int main()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    std::string dir = std::string(temp) + "qx_bench_zip";
    CZipArchive::CreateFolders(dir.c_str());
    const std::vector<std::string> files = WriteCorpus(dir);
    // The cast comes first so that the product is formed in 64 bits, also in a 32-bit build.
    const ULONGLONG corpus = static_cast<ULONGLONG>(kFileSize) * files.size();
    std::string zipPath = dir + "\\bench.zip";
    std::string outDir = dir + "\\out";
    CZipArchive::CreateFolders(outDir.c_str());

    // The start values lie far above a real time in seconds, so the first run replaces them.
    double rawDeflate = 1e9, zipAdd = 1e9, zipAddOne = 1e9, rawInflate = 1e9, zipExtract = 1e9;
    ULONGLONG rawBytes = 0, zipBytes = 0;
    // Times one whole archive, from the construction to the end of Close, so work that is left
    // until closing counts too. The result is in seconds.
    auto addAll = [&](int threads) {
        double t = Now();
        CZipArchive zip;
        zip.SetDeflateThreads(threads);
        zip.SetAdvanced(1000000, 65536, 32768);
        zip.Open(zipPath.c_str(), CZipArchive::zipCreate);
        for (const std::string& f : files)
            zip.AddNewFile(f.c_str(), 6, false, CZipArchive::zipsmLazy, kChunk);
        zip.Close();
        return Now() - t;
    };
    for (int run = 0; run < kRuns; run++) {
        double t = Now();
        rawBytes = 0;
        for (size_t i = 0; i < files.size(); i++)
            rawBytes += RawDeflate(files[i], dir + "\\raw" + std::to_string(i) + ".def");
        rawDeflate = std::min(rawDeflate, Now() - t);

        zipAddOne = std::min(zipAddOne, addAll(1));
        // This call comes last and creates the archive under the same path again, so the
        // extraction below reads the one made with all threads.
        zipAdd = std::min(zipAdd, addAll(0));

        // Reads the .def files that RawDeflate wrote earlier in this run, so it can't move ahead
        // of that step.
        t = Now();
        for (size_t i = 0; i < files.size(); i++)
            RawInflate(dir + "\\raw" + std::to_string(i) + ".def", outDir + "\\raw" + std::to_string(i) + ".bin");
        rawInflate = std::min(rawInflate, Now() - t);

        t = Now();
        {
            CZipArchive zip;
            zip.Open(zipPath.c_str(), CZipArchive::zipOpenReadOnly);
            // Set back in each run, or the printed archive size would be the sum of three runs.
            zipBytes = 0;
            for (WORD i = 0; i < zip.GetCount(); i++) {
                if (!zip.ExtractFile(i, outDir.c_str(), false, NULL, kChunk))
                    printf("extraction of entry %u failed\n", i);
                zipBytes += zip.GetFileInfo(i)->m_uComprSize;
            }
            zip.Close();
        }
        zipExtract = std::min(zipExtract, Now() - t);
    }

    double mb = static_cast<double>(corpus) / (1 << 20);
    printf("corpus: %.0f MB in %u files, deflated to %.1f MB (raw) and %.1f MB (archive)\n", mb,
           static_cast<unsigned>(files.size()), rawBytes / 1048576.0, zipBytes / 1048576.0);
    // Both sides handle the same bytes, so the quotient of the times is the quotient of the
    // speeds: 2.0 s raw against 2.5 s for the archive prints 80 %.
    printf("add, 1 thread:  %7.1f MB/s   raw deflate: %7.1f MB/s   ratio %5.1f %%\n", mb / zipAddOne,
           mb / rawDeflate, 100.0 * rawDeflate / zipAddOne);
    printf("add, %d threads: %7.1f MB/s   raw deflate: %7.1f MB/s   ratio %5.1f %%   %.2f times 1 thread\n",
           CZipDeflatePool::DefaultThreads(), mb / zipAdd, mb / rawDeflate, 100.0 * rawDeflate / zipAdd,
           zipAddOne / zipAdd);
    printf("extract: %7.1f MB/s   raw inflate: %7.1f MB/s   ratio %5.1f %%\n", mb / zipExtract, mb / rawInflate,
           100.0 * rawInflate / zipExtract);
    printf("private memory (Windows' peak figure; under Wine the one at the end): %.1f MB\n", PeakMemory() / 1048576.0);
    // RemoveDirectoryA removes only empty folders, so the files go first, then the out folder,
    // then the folder around it.
    for (size_t i = 0; i < files.size(); i++) {
        DeleteFileA(files[i].c_str());
        DeleteFileA((dir + "\\raw" + std::to_string(i) + ".def").c_str());
        DeleteFileA((outDir + "\\raw" + std::to_string(i) + ".bin").c_str());
        DeleteFileA((outDir + "\\corpus" + std::to_string(i) + ".bin").c_str());
    }
    DeleteFileA(zipPath.c_str());
    RemoveDirectoryA(outDir.c_str());
    RemoveDirectoryA(dir.c_str());
    return 0;
}
