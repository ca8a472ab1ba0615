/* A library that says it was loaded: on attach it creates C:\QxMarker_<its
   file name>.txt. Named like a system library and put beside a program, it
   shows whether the program loads that name from its own folder. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH] = "";
        char marker[MAX_PATH + 32] = "C:\\QxMarker_";
        GetModuleFileNameA(hInstance, path, MAX_PATH);
        const char* name = strrchr(path, '\\');
        lstrcatA(marker, name != NULL ? name + 1 : path);
        lstrcatA(marker, ".txt");
        HANDLE h = CreateFileA(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    return TRUE;
}
