// Loads a library of the system by its full path in the system folder, so a
// file of the same name beside the program (a downloaded self-extracting
// backup, say) is never loaded instead.
#pragma once
#include <windows.h>

#include <string.h>

inline HMODULE LoadSystemLibrary(LPCSTR name)
{
    char path[MAX_PATH] = "";
    const UINT n = ::GetSystemDirectoryA(path, MAX_PATH);
    if (n == 0 || n + 1 + strlen(name) >= MAX_PATH)
        return NULL;
    strcat(path, "\\");
    strcat(path, name);
    return ::LoadLibraryA(path);
}
