// Adds a mixed corpus of about 200 MB to a zip archive at level 6 and
// extracts it again, and compares each with raw zlib on the same bytes in
// the same process (raw deflate and inflate through the same file reads and
// writes, without the archive). Prints the throughputs, their ratios and
// the process's peak memory, which stays far below one corpus file.
#include <afx.h>

#include <psapi.h>
#include <stdio.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CZipArchive.h"

namespace {

const int kRuns = 3;
const size_t kFileSize = 25u << 20;
const DWORD kChunk = 65536;

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Lcg
{
    unsigned x;
    unsigned Next() { return x = x * 1664525u + 1013904223u; }
};

// One kind of content per file: text, log lines, structured records,
// noise, a sparse binary and repeated blocks.
std::string MakeContent(int kind, int piece, size_t size)
{
    static const char* kWords[] = {"backup", "archive", "volume", "restore", "the", "of", "file", "folder",
                                   "settings", "profile", "mail", "catalogue", "and", "to", "copy", "data"};
    Lcg rnd{static_cast<unsigned>(kind * 7919 + piece * 104729 + 17)};
    std::string s;
    s.reserve(size + 256);
    char line[256];
    while (s.size() < size) {
        switch (kind % 6) {
        case 0:
            s += kWords[rnd.Next() >> 28];
            s += (rnd.Next() >> 28) == 0 ? ".\r\n" : " ";
            break;
        case 1:
            snprintf(line, sizeof(line), "0x%04x : 0x%02x : 2026-12-17 10:%02u:%02u : %12s : item %u stored\n",
                     rnd.Next() >> 16, rnd.Next() >> 26, (rnd.Next() >> 8) % 60, (rnd.Next() >> 8) % 60, "Info",
                     rnd.Next() % 100000);
            s += line;
            break;
        case 2: {
            unsigned v[8];
            for (unsigned& x : v)
                x = (rnd.Next() >> 20) & 0x3FF;
            s.append(reinterpret_cast<const char*>(v), sizeof(v));
            break;
        }
        case 3:
            for (int i = 0; i < 64; i++)
                s += static_cast<char>(rnd.Next() >> 24);
            break;
        case 4:
            s.append(200, '\0');
            for (int i = 0; i < 24; i++)
                s += static_cast<char>(rnd.Next() >> 24);
            break;
        default: {
            std::string block;
            for (int i = 0; i < 4096; i++)
                block += static_cast<char>(rnd.Next() >> 24);
            for (int r = 0; r < 8; r++)
                s += block;
            break;
        }
        }
    }
    s.resize(size);
    return s;
}

// Written in 1 MB pieces, so that the process's peak memory is the archive's.
void WriteCorpusFile(const std::string& path, int kind)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    for (size_t done = 0; done < kFileSize; done += 1u << 20) {
        std::string piece = MakeContent(kind, static_cast<int>(done >> 20), 1u << 20);
        f.Write(piece.data(), static_cast<UINT>(piece.size()));
    }
}

SIZE_T PeakMemory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakPagefileUsage;
}

// Raw deflate of one file into another, through 64 KB reads and writes.
ULONGLONG RawDeflate(const std::string& from, const std::string& to)
{
    CFile in(from.c_str(), CFile::modeRead);
    CFile out(to.c_str(), CFile::modeCreate | CFile::modeWrite);
    std::vector<BYTE> ibuf(kChunk), obuf(kChunk);
    z_stream z = {};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    ULONGLONG total = 0;
    int flush = Z_NO_FLUSH;
    do {
        UINT n = in.Read(ibuf.data(), kChunk);
        flush = n < kChunk ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = ibuf.data();
        z.avail_in = n;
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

void RawInflate(const std::string& from, const std::string& to)
{
    CFile in(from.c_str(), CFile::modeRead);
    CFile out(to.c_str(), CFile::modeCreate | CFile::modeWrite);
    std::vector<BYTE> ibuf(kChunk), obuf(kChunk);
    z_stream z = {};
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
    std::vector<std::string> files;
    ULONGLONG corpus = 0;
    for (int kind = 0; kind < 8; kind++) {
        std::string path = dir + "\\corpus" + std::to_string(kind) + ".bin";
        WriteCorpusFile(path, kind);
        files.push_back(path);
        corpus += kFileSize;
    }
    std::string zipPath = dir + "\\bench.zip";
    std::string outDir = dir + "\\out";
    CZipArchive::CreateFolders(outDir.c_str());

    double rawDeflate = 1e9, zipAdd = 1e9, rawInflate = 1e9, zipExtract = 1e9;
    ULONGLONG rawBytes = 0, zipBytes = 0;
    for (int run = 0; run < kRuns; run++) {
        double t = Now();
        rawBytes = 0;
        for (size_t i = 0; i < files.size(); i++)
            rawBytes += RawDeflate(files[i], dir + "\\raw" + std::to_string(i) + ".def");
        rawDeflate = std::min(rawDeflate, Now() - t);

        t = Now();
        {
            CZipArchive zip;
            zip.SetAdvanced(1000000, 65536, 32768);
            zip.Open(zipPath.c_str(), CZipArchive::zipCreate);
            for (const std::string& f : files)
                zip.AddNewFile(f.c_str(), 6, false, CZipArchive::zipsmLazy, kChunk);
            zip.Close();
        }
        zipAdd = std::min(zipAdd, Now() - t);

        t = Now();
        for (size_t i = 0; i < files.size(); i++)
            RawInflate(dir + "\\raw" + std::to_string(i) + ".def", outDir + "\\raw" + std::to_string(i) + ".bin");
        rawInflate = std::min(rawInflate, Now() - t);

        t = Now();
        {
            CZipArchive zip;
            zip.Open(zipPath.c_str(), CZipArchive::zipOpenReadOnly);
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
    printf("add:     %7.1f MB/s   raw deflate: %7.1f MB/s   ratio %5.1f %%\n", mb / zipAdd, mb / rawDeflate,
           100.0 * rawDeflate / zipAdd);
    printf("extract: %7.1f MB/s   raw inflate: %7.1f MB/s   ratio %5.1f %%\n", mb / zipExtract, mb / rawInflate,
           100.0 * rawInflate / zipExtract);
    printf("peak private memory of the process: %.1f MB\n", PeakMemory() / 1048576.0);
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
