// Adds one 3 GB file to a zip archive and extracts it again, printing the
// process's private memory after each step (see PeakMemory): it must not
// grow with the size of the file.
#include <afx.h>

#include <psapi.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "BenchClock.h"
#include "CZipArchive.h"

namespace {

// 3,221,225,472 bytes. The ULL suffix keeps the shift in 64 bits, as a plain int would overflow.
// The size is exactly 3072 times kBlock, so the writing loop ends on it without a short last
// block.
const ULONGLONG kFileSize = 3ULL << 30;
const DWORD kBlock = 1u << 20;

// Returns 0 when the attributes can't be read, so a missing output shows as 0 MB and fails the
// comparison with kFileSize in main.
ULONGLONG FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    // The high half is widened before the shift, since a 32-bit value can't be shifted by 32.
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Compressible but not trivial: text lines that vary with the block number.
void WriteBigFile(const std::string& path)
{
    std::vector<char> block(kBlock);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD written = 0;
    for (ULONGLONG done = 0, n = 0; done < kFileSize; done += kBlock, ++n) {
        // One 64-byte slot for each line. The limit given to snprintf includes the terminating
        // zero, so the last line, at offset 1048512, still ends inside the block.
        for (DWORD i = 0; i < kBlock; i += 64)
            snprintf(&block[i], 64, "%020llu block %10llu line %08lx of the big file\n", done + i, n,
                     static_cast<unsigned long>(i));
        WriteFile(h, block.data(), kBlock, &written, NULL);
    }
    CloseHandle(h);
}

}  // namespace

int main()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    std::string dir = std::string(temp) + "qx_bench_bigfile";
    CZipArchive::CreateFolders(dir.c_str());
    std::string source = dir + "\\big.bin";
    std::string zipPath = dir + "\\big.zip";
    std::string outDir = dir + "\\out";
    CZipArchive::CreateFolders(outDir.c_str());

    WriteBigFile(source);
    // Taken after the source is written, so that what writing it cost does not count as growth
    // through the archive.
    double base = PeakMemory() / 1048576.0;
    printf("file: %.0f MB; private memory before the archive: %.1f MB\n", FileSize(source) / 1048576.0, base);

    double t = Now();
    {
        CZipArchive zip;
        zip.Open(zipPath.c_str(), CZipArchive::zipCreate);
        if (!zip.AddNewFile(source.c_str(), 1, false))
            printf("adding failed\n");
        zip.Close();
    }
    // Read after the scope ends, so closing and destroying the archive object count in the time.
    double add = Now() - t;
    double afterAdd = PeakMemory() / 1048576.0;
    printf("add (level 1): %.1f s, archive %.0f MB; private memory %.1f MB\n", add,
           FileSize(zipPath) / 1048576.0, afterAdd);

    t = Now();
    {
        CZipArchive zip;
        zip.Open(zipPath.c_str(), CZipArchive::zipOpenReadOnly);
        // Index 0 is the entry just added, the first one in a newly created archive.
        if (!zip.ExtractFile(0, outDir.c_str(), false))
            printf("extraction failed\n");
        zip.Close();
    }
    double extract = Now() - t;
    double afterExtract = PeakMemory() / 1048576.0;
    ULONGLONG restored = FileSize(outDir + "\\big.bin");
    printf("extract: %.1f s, %s; private memory %.1f MB\n", extract,
           restored == kFileSize ? "size equal" : "SIZE DIFFERS", afterExtract);
    printf("memory growth over the whole run: %.1f MB\n", afterExtract - base);

    DeleteFileA(source.c_str());
    DeleteFileA(zipPath.c_str());
    DeleteFileA((outDir + "\\big.bin").c_str());
    // RemoveDirectory takes only empty folders: files go first, then the inner folder, then the
    // outer one.
    RemoveDirectoryA(outDir.c_str());
    RemoveDirectoryA(dir.c_str());
    return restored == kFileSize ? 0 : 1;
}
