// Installs the disc-recording engine: runs the engine's own installer from
// this program's folder, hidden, and turns its exit code into at most one box.
#include <windows.h>

#include <string.h>

// The installer's exit code, or -1 when it could not be started or its code
// could not be read.
static int RunInstaller(const char* fileName, const char* folder)
{
    char path[MAX_PATH * 2];
    if (lstrlenA(folder) + 1 + lstrlenA(fileName) >= (int)sizeof(path))
        return -1;
    lstrcpyA(path, folder);
    lstrcatA(path, "\\");
    lstrcatA(path, fileName);

    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof(pi));
    // The path is named as the program itself, so nothing is searched for
    // and blanks in the folder need no quoting.
    if (!CreateProcessA(path, NULL, NULL, NULL, FALSE, 0, NULL, folder, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    BOOL read = GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return read ? (int)code : -1;
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    char folder[MAX_PATH];
    DWORD length = GetModuleFileNameA(hInstance, folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        folder[0] = '\0';
    else if (char* slash = strrchr(folder, '\\'))
        *slash = '\0';

    int result = folder[0] ? RunInstaller("PXSETUP.EXE", folder) : -1;
    if (result == 3010)
        MessageBoxA(NULL, "You must restart your computer before using the program.", "Error",
                    MB_OK | MB_ICONERROR);
    else if (result != 0)
        MessageBoxA(NULL, "Failed to install CD/DVD recording engine.", "Error", MB_OK | MB_ICONERROR);
    return 0;
}
