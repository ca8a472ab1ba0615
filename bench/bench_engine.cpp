// Backs up and restores the benchmark corpus through the engine's whole road
// (collection, volumes, catalogue, trailer; restore through the catalogue)
// and compares with the zip layer alone adding and extracting the same files
// in the same process; then the time per file for 20,000 small files. Each
// figure stands beside its floor, measured in the same process on the same
// files: a bare walk that opens, reads, CRCs and closes every file (with
// and without deflate on one thread) and a bare loop that creates, writes,
// dates and closes every file. The engine backs up the corpus once with one
// deflate thread and once with one per processor (the setting
// "DeflateThreads": 1 and 0).
//   bench_engine          corpus and small files
//   bench_engine small    the small files only
//   bench_engine small 1  the same, one run instead of the best of two
//   bench_engine small 1 500   and 500 small files instead of 20,000
//   bench_engine small 1 500 1 the small files with one deflate thread (no
//                              read-ahead); 0, the default, one per processor
//   bench_engine small 1 500 0 20000  small files of 20,000 bytes and more
#include <afxwin.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BenchCorpus.h"
#include "BenchEngineRun.h"
#include "CZipArchive.h"
#include "CZipDeflatePool.h"

namespace {

const int kDefaultRuns = 2;
const int kDefaultSmallFiles = 20000;
const int kSmallPerFolder = 500;
const DWORD kChunk = 65536;

// Every file below the folder, in the order the walk finds them.
void Walk(const std::string& folder, const std::function<void(const std::string&)>& visit)
{
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Walk(path, visit);
        else
            visit(path);
    } while (FindNextFileA(hFind, &found));
    FindClose(hFind);
}

// The read floor: walk, open, read, CRC and close every file; with a level,
// each file's bytes also go through raw deflate on this thread. Seconds.
double FloorRead(const std::string& folder, int level)
{
    std::vector<BYTE> in(kChunk), out(kChunk);
    uLong sum = 0;
    const double t = Now();
    Walk(folder, [&](const std::string& path) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return;
        z_stream z = {};
        if (level > 0)
            deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        uLong crc = crc32(0, NULL, 0);
        DWORD n = 0;
        while (ReadFile(h, in.data(), kChunk, &n, NULL) && n > 0) {
            crc = crc32(crc, in.data(), n);
            if (level > 0) {
                z.next_in = in.data();
                z.avail_in = n;
                do {
                    z.next_out = out.data();
                    z.avail_out = kChunk;
                    deflate(&z, Z_NO_FLUSH);
                } while (z.avail_out == 0);
            }
        }
        if (level > 0) {
            int ret;
            do {
                z.next_out = out.data();
                z.avail_out = kChunk;
                ret = deflate(&z, Z_FINISH);
            } while (ret == Z_OK);
            deflateEnd(&z);
        }
        sum += crc;
        CloseHandle(h);
    });
    const double seconds = Now() - t;
    if (sum == 1)
        printf(" ");
    return seconds;
}

// The write floor: create, write, date and close each file below the folder
// (which exists), with the contents given. Seconds.
double FloorWrite(const std::string& folder, const std::vector<std::string>& contents, int perFolder)
{
    FILETIME when;
    GetSystemTimeAsFileTime(&when);
    const double t = Now();
    for (size_t i = 0; i < contents.size(); i++) {
        const std::string sub = folder + "\\d" + std::to_string(i / perFolder);
        if (i % perFolder == 0)
            CreateDirectoryA(sub.c_str(), NULL);
        HANDLE h = CreateFileA((sub + "\\f" + std::to_string(i) + ".txt").c_str(), GENERIC_WRITE, 0, NULL,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        DWORD n = 0;
        WriteFile(h, contents[i].data(), static_cast<DWORD>(contents[i].size()), &n, NULL);
        SetFileTime(h, NULL, NULL, &when);
        CloseHandle(h);
    }
    return Now() - t;
}

double ZipAdd(const std::vector<std::string>& files, const std::string& zipPath)
{
    const double t = Now();
    CZipArchive zip;
    zip.SetAdvanced(1000000, 65536, 32768);
    zip.Open(zipPath.c_str(), CZipArchive::zipCreate);
    for (const std::string& f : files)
        zip.AddNewFile(f.c_str(), 6, false, CZipArchive::zipsmLazy, kChunk);
    zip.Close();
    return Now() - t;
}

double ZipExtract(const std::string& zipPath, const std::string& outDir)
{
    const double t = Now();
    CZipArchive zip;
    zip.Open(zipPath.c_str(), CZipArchive::zipOpenReadOnly);
    for (WORD i = 0; i < zip.GetCount(); i++)
        zip.ExtractFile(i, outDir.c_str(), false, NULL, kChunk);
    zip.Close();
    return Now() - t;
}

void Report(const char* what, double mb, double engine, double zip)
{
    if (engine < 0) {
        printf("%-8s engine run failed\n", what);
        return;
    }
    printf("%-8s engine %7.1f MB/s   zip layer %7.1f MB/s   engine adds %5.1f %%\n", what, mb / engine, mb / zip,
           100.0 * (engine - zip) / zip);
}

// One figure beside its floor: seconds, MB/s and the ratio to the floor.
void Line(const char* what, double mb, double seconds, double floor)
{
    if (seconds < 0) {
        printf("  %-34s failed\n", what);
        return;
    }
    printf("  %-34s %7.3f s %8.1f MB/s   %5.2f x floor\n", what, seconds, mb / seconds, seconds / floor);
}

// The same, per file.
void LinePerFile(const char* what, int files, double seconds, double floor)
{
    if (seconds < 0) {
        printf("  %-34s failed\n", what);
        return;
    }
    printf("  %-34s %7.3f ms a file   %5.2f x floor\n", what, seconds * 1000.0 / files, seconds / floor);
}

}  // namespace

int main(int argc, char** argv)
{
    // Each line as soon as it is known, also through a pipe.
    setvbuf(stdout, NULL, _IONBF, 0);
    const bool bSmallOnly = argc > 1 && std::string(argv[1]) == "small";
    const int kRuns = argc > 2 ? std::max(1, atoi(argv[2])) : kDefaultRuns;
    const int kSmallFiles = argc > 3 ? std::max(1, atoi(argv[3])) : kDefaultSmallFiles;
    const int kSmallThreads = argc > 4 ? std::max(0, atoi(argv[4])) : 0;
    const int kSmallSize = argc > 5 ? std::max(0, atoi(argv[5])) : 300;
    char temp[MAX_PATH];
    GetTempPathA(sizeof(temp), temp);
    const std::string dir = std::string(temp) + "qx_bench_engine";
    if (!SetUpEngine(dir))
        return 1;
    CMRegistryData& settings = theGlobals.m_Registry;
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    printf("deflate threads: one per processor, at most 8: %d\n", CZipDeflatePool::DefaultThreads());

    double engineBackup = 1e9, engineBackupOne = 1e9, engineRestore = 1e9;
    if (!bSmallOnly) {
        const std::string corpusDir = dir + "\\corpus";
        CreateDirectoryA(corpusDir.c_str(), NULL);
        const std::vector<std::string> files = WriteCorpus(corpusDir);
        const double mb = static_cast<double>(kFileSize) * files.size() / 1048576.0;
        double floorRead = 1e9, floorDeflate = 1e9, zipAdd = 1e9, zipExtract = 1e9;
        const std::string zipPath = dir + "\\layer\\layer.zip";
        CreateDirectoryA((dir + "\\layer").c_str(), NULL);
        const std::string zipOut = dir + "\\layer-out";
        for (int run = 0; run < kRuns; run++) {
            floorRead = std::min(floorRead, FloorRead(corpusDir, 0));
            floorDeflate = std::min(floorDeflate, FloorRead(corpusDir, 6));
            zipAdd = std::min(zipAdd, ZipAdd(files, zipPath));
            RemoveTree(zipOut);
            CreateDirectoryA(zipOut.c_str(), NULL);
            zipExtract = std::min(zipExtract, ZipExtract(zipPath, zipOut));
            settings.DeflateThreads = 1;
            const double backupOne = EngineBackup(corpusDir, dir + "\\out");
            engineBackupOne = backupOne < 0 ? -1 : std::min(engineBackupOne, backupOne);
            settings.DeflateThreads = 0;
            const double backup = EngineBackup(corpusDir, dir + "\\out");
            engineBackup = backup < 0 ? -1 : std::min(engineBackup, backup);
            const double restore = backup < 0 ? -1 : EngineRestore(dir + "\\restored");
            engineRestore = restore < 0 ? -1 : std::min(engineRestore, restore);
            // The zip layer again after the engine, on a disk as busy with
            // what the runs before wrote: the first extraction found the
            // disk idle, and the order alone would make the engine look slower.
            RemoveTree(dir + "\\restored");
            RemoveTree(zipOut);
            CreateDirectoryA(zipOut.c_str(), NULL);
            zipExtract = std::min(zipExtract, ZipExtract(zipPath, zipOut));
        }
        printf("corpus: %.0f MB in %u files, best of %d runs\n", mb, static_cast<unsigned>(files.size()), kRuns);
        printf(" backup, against the read floor with deflate (level 6, one thread):\n");
        Line("floor: walk, read, CRC", mb, floorRead, floorDeflate);
        Line("floor with deflate", mb, floorDeflate, floorDeflate);
        Line("zip layer, all threads", mb, zipAdd, floorDeflate);
        Line("engine, one thread", mb, engineBackupOne, floorDeflate);
        Line("engine, all threads", mb, engineBackup, floorDeflate);
        printf(" restore, against the zip layer alone:\n");
        Line("zip layer", mb, zipExtract, zipExtract);
        Line("engine", mb, engineRestore, zipExtract);
        Report("backup", mb, engineBackup, zipAdd);
        Report("restore", mb, engineRestore, zipExtract);
        printf("         of the restore: %.3f s opening and listing the archive\n", g_restoreOpen);
        RemoveTree(corpusDir);
        RemoveTree(zipOut);
        DeleteFileA(zipPath.c_str());
    }

    // Many small files: what the engine spends per file.
    settings.DeflateThreads = kSmallThreads;
    const std::string smallDir = dir + "\\small";
    CreateDirectoryA(smallDir.c_str(), NULL);
    std::vector<std::string> contents;
    for (int i = 0; i < kSmallFiles; i++)
        contents.push_back(MakeContent(0, i, kSmallSize + i % 700));
    FloorWrite(smallDir, contents, kSmallPerFolder);
    double floorRead = 1e9, floorWrite = 1e9, floorDeflate = 1e9, smallBackup = 1e9, smallRestore = 1e9;
    const std::string floorDir = dir + "\\floor";
    for (int run = 0; run < kRuns; run++) {
        floorRead = std::min(floorRead, FloorRead(smallDir, 0));
        floorDeflate = std::min(floorDeflate, FloorRead(smallDir, 6));
        RemoveTree(floorDir);
        CreateDirectoryA(floorDir.c_str(), NULL);
        floorWrite = std::min(floorWrite, FloorWrite(floorDir, contents, kSmallPerFolder));
        // The marks split a trace of the system calls (WINEDEBUG=+server,
        // +debugstr) into the roads, to count the calls made per file.
        OutputDebugStringA("qxbench: small backup begins");
        const double backup = EngineBackup(smallDir, dir + "\\out");
        OutputDebugStringA("qxbench: small backup ends");
        smallBackup = backup < 0 ? -1 : std::min(smallBackup, backup);
        OutputDebugStringA("qxbench: small restore begins");
        const double restore = backup < 0 ? -1 : EngineRestore(dir + "\\restored");
        OutputDebugStringA("qxbench: small restore ends");
        smallRestore = restore < 0 ? -1 : std::min(smallRestore, restore);
    }
    RemoveTree(floorDir);
    printf("%d small files, best of %d runs, deflate threads %d:\n", kSmallFiles, kRuns, kSmallThreads);
    LinePerFile("floor: walk, read, CRC", kSmallFiles, floorRead, floorRead);
    LinePerFile("floor with deflate", kSmallFiles, floorDeflate, floorRead);
    LinePerFile("engine backup", kSmallFiles, smallBackup, floorRead);
    LinePerFile("floor: create, write, date", kSmallFiles, floorWrite, floorWrite);
    LinePerFile("engine restore", kSmallFiles, smallRestore, floorWrite);
    printf("         of the restore: %.3f s opening and listing the archive\n", g_restoreOpen);
    printf("private memory (Windows' peak figure; under Wine the one at the end): %.1f MB\n", PeakMemory() / 1048576.0);

    job.DeleteWorkFolder(TRUE);
    RemoveTree(dir);
    const bool failed = smallBackup < 0 || smallRestore < 0 || engineBackup < 0 || engineBackupOne < 0 || engineRestore < 0;
    return failed ? 1 : 0;
}
