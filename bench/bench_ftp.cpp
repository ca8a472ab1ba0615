// Uploads one file of 200 MB through the FTP library to the test server on
// loopback and prints the rate beside Python's ftplib storing the same file
// to the same server (measured by bench_ftp.sh just before, handed over as
// the argument); then the average rate of a run limited to 100 bytes per
// millisecond. The server's ports come as for the library's tests.
#include <afxwin.h>

#include <stdio.h>
#include <stdlib.h>

#include <sstream>
#include <string>

#include "BenchClock.h"
#include "CFTPEngine.h"

namespace {

const char kPayload[] = "payload.bin";
const ULONGLONG kLimitedBytes = 600000;  // six seconds at the limit
const double kLimit = 100.0;             // bytes per millisecond

int Port()
{
    const char* ports = getenv("QX_FTP_PORTS");
    return ports != NULL ? atoi(ports) : 0;
}

std::string Work()
{
    const char* work = getenv("QX_FTP_WORK");
    return work != NULL ? work : "";
}

ULONGLONG FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Seconds for one upload of the file under the remote name; negative when
// the upload failed or the server's copy has another size.
double Upload(const std::string& local, const char* remote, double dMaxRate)
{
    CFTPSettings settings;
    settings.m_csHost = "127.0.0.1";
    settings.m_nPort = static_cast<WORD>(Port());
    settings.m_bUsePreConfig = FALSE;
    settings.m_bPassiveMode = TRUE;
    settings.m_dwTimeout = 10000;
    settings.m_dMaxRate = dMaxRate;
    settings.AddFile(remote, local.c_str(), 0);
    CFTPEngine engine;
    engine.SetSettings(settings);
    double t = Now();
    BOOL ok = engine.UploadFiles(NULL);
    t = Now() - t;
    engine.Logoff();
    if (!ok) {
        printf("upload of %s failed: %s\n", remote, engine.GetLastFTPError().GetString());
        return -1;
    }
    std::string stored = Work() + "\\root\\" + remote;
    if (FileSize(stored) != FileSize(local)) {
        printf("the server's %s has %llu bytes, not %llu\n", remote, FileSize(stored), FileSize(local));
        return -1;
    }
    return t;
}

// A file of the payload's first bytes.
std::string WritePart(const std::string& payload, ULONGLONG bytes)
{
    std::string part = Work() + "\\part" + std::to_string(bytes) + ".bin";
    HANDLE in = CreateFileA(payload.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    HANDLE out = CreateFileA(part.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    std::string buffer(static_cast<size_t>(bytes), '\0');
    DWORD n = 0;
    ReadFile(in, &buffer[0], static_cast<DWORD>(bytes), &n, NULL);
    WriteFile(out, buffer.data(), n, &n, NULL);
    CloseHandle(in);
    CloseHandle(out);
    return part;
}

}  // namespace

int main(int argc, char** argv)
{
    if (Port() == 0 || Work().empty()) {
        printf("bench_ftp needs the test FTP server: run it through tools/bench\n");
        return 2;
    }
    const double ftplibRate = argc > 1 ? atof(argv[1]) : 0.0;
    const std::string payload = Work() + "\\" + kPayload;
    const ULONGLONG size = FileSize(payload);
    if (size == 0) {
        printf("no payload %s\n", payload.c_str());
        return 2;
    }
    const double mb = static_cast<double>(size) / 1048576.0;

    // The first dialog of the process pays for loading fonts and themes:
    // a small upload first, as ftplib's figure leaves its start-up out too.
    const std::string small = WritePart(payload, 4096);
    if (Upload(small, "warmup.bin", 0) <= 0)
        return 1;
    // What one call costs besides its bytes (dialog, connection, login,
    // folders, the size check): ftplib's figure leaves its session out.
    const double session = Upload(small, "small.bin", 0);
    double t = Upload(payload, "engine.bin", 0);
    if (t <= 0 || session <= 0)
        return 1;
    const double rate = mb / t;
    const double dataRate = t > session ? mb / (t - session) : rate;
    printf("upload of %.0f MB: library %.1f MB/s (%.1f MB/s without the %.0f ms of a call's own set-up), "
           "ftplib %.1f MB/s: %.0f %% of ftplib (goal at least 50 %%)\n",
           mb, rate, dataRate, session * 1000, ftplibRate, ftplibRate > 0 ? 100.0 * dataRate / ftplibRate : 0.0);

    const std::string part = WritePart(payload, kLimitedBytes);
    t = Upload(part, "limited.bin", kLimit);
    if (t <= 0)
        return 1;
    printf("limited to %.0f bytes/ms: %.0f bytes in %.2f s, average %.0f bytes/s (goal at most about 100000)\n",
           kLimit, static_cast<double>(kLimitedBytes), t, kLimitedBytes / t);
    return 0;
}
