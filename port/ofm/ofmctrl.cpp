// Stand-in for the open-file product's control program:
//   status -q   exit 0 while a snapshot is held, 2 when none is
//   sync -p     takes a snapshot (exit 0)
//   unsync -p   releases it (exit 0)
// Every command fails with exit 1 while the driver service "OFMFsDrv" is not
// running, and so does any other command line. The snapshot is a marker file
// beside the program; each call appends "<arguments> -> <exit code>" to
// ofmctrl.log there, so tests can see what was asked.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

const int kHeld = 0;
const int kDone = 0;
const int kFailed = 1;
const int kNotHeld = 2;

std::string ProgramFolder()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.rfind('\\') + 1);
}

bool DriverRunning()
{
    SC_HANDLE manager = ::OpenSCManagerA(NULL, NULL, SC_MANAGER_CONNECT);
    if (manager == NULL)
        return false;
    bool running = false;
    SC_HANDLE service = ::OpenServiceA(manager, "OFMFsDrv", SERVICE_QUERY_STATUS);
    if (service != NULL) {
        SERVICE_STATUS status = {};
        running = ::QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING;
        ::CloseServiceHandle(service);
    }
    ::CloseServiceHandle(manager);
    return running;
}

int Run(const std::string& args)
{
    if (!DriverRunning())
        return kFailed;
    const std::string marker = ProgramFolder() + "ofmsync.dat";
    if (args == "status -q")
        return ::GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES ? kHeld : kNotHeld;
    if (args == "sync -p") {
        HANDLE h = ::CreateFileA(marker.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return kFailed;
        ::CloseHandle(h);
        return kDone;
    }
    if (args == "unsync -p") {
        ::DeleteFileA(marker.c_str());
        return kDone;
    }
    return kFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string args;
    for (int i = 1; i < argc; i++)
        args += (i > 1 ? " " : "") + std::string(argv[i]);
    int code = Run(args);
    FILE* log = fopen((ProgramFolder() + "ofmctrl.log").c_str(), "ab");
    if (log != NULL) {
        fprintf(log, "%s -> %d\n", args.c_str(), code);
        fclose(log);
    }
    return code;
}
