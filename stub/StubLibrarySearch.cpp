// Libraries loaded by name come from the system folder only: a file named
// like a system library beside a downloaded self-extracting backup (the theme
// library that the common controls load, say) is never loaded into the
// restore. The loader resolves a program's imports before any of its code
// runs, so the common controls and dialogs are not imported: the functions
// the stub calls are bound here, at their first call, after the search was
// narrowed.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include "SystemLibrary.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {

struct SystemFolderOnly
{
    SystemFolderOnly()
    {
        typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
        HMODULE hKernel = ::GetModuleHandleA("kernel32.dll");
        auto pSet = hKernel != NULL ? reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                                          ::GetProcAddress(hKernel, "SetDefaultDllDirectories")))
                                    : NULL;
        // Systems without it still lose the current folder.
        if (pSet == NULL || !pSet(LOAD_LIBRARY_SEARCH_SYSTEM32))
            ::SetDllDirectoryA("");
    }
};

// Ahead of every other object of the program, the application object too.
SystemFolderOnly s_systemFolderOnly __attribute__((init_priority(101)));

void* Resolve(const char* library, const char* name)
{
    HMODULE hModule = LoadSystemLibrary(library);
    return hModule != NULL ? reinterpret_cast<void*>(::GetProcAddress(hModule, name)) : NULL;
}

}  // namespace

// The import slot that callers of a system function read (the compiler's
// name for it), filled with a function that binds the real one on its first
// call; a function the system does not have fails as its own failure value.
#if defined(__i386__)
#define QX_IMPORT_SLOT(name, bytes) "__imp__" #name "@" #bytes
#else
#define QX_IMPORT_SLOT(name, bytes) "__imp_" #name
#endif
#define QX_BIND_AT_FIRST_CALL(library, name, bytes, ret, params, args)                            \
    static ret WINAPI FirstCall_##name params                                                     \
    {                                                                                             \
        static const auto fn = reinterpret_cast<decltype(&::name)>(Resolve(library, #name));      \
        return fn != NULL ? fn args : ret();                                                      \
    }                                                                                             \
    extern "C" {                                                                                  \
    constinit decltype(&::name) qx_slot_##name __asm__(QX_IMPORT_SLOT(name, bytes)) = &FirstCall_##name; \
    }

QX_BIND_AT_FIRST_CALL("comctl32.dll", InitCommonControlsEx, 4, BOOL, (const INITCOMMONCONTROLSEX* p), (p))
QX_BIND_AT_FIRST_CALL("comctl32.dll", CreateMappedBitmap, 20, HBITMAP,
                      (HINSTANCE h, INT_PTR id, UINT flags, LPCOLORMAP map, int n), (h, id, flags, map, n))
QX_BIND_AT_FIRST_CALL("comctl32.dll", ImageList_Add, 12, int, (HIMAGELIST l, HBITMAP b, HBITMAP m), (l, b, m))
QX_BIND_AT_FIRST_CALL("comctl32.dll", ImageList_AddMasked, 12, int, (HIMAGELIST l, HBITMAP b, COLORREF c), (l, b, c))
QX_BIND_AT_FIRST_CALL("comctl32.dll", ImageList_Create, 20, HIMAGELIST, (int cx, int cy, UINT f, int n, int g),
                      (cx, cy, f, n, g))
QX_BIND_AT_FIRST_CALL("comctl32.dll", ImageList_Destroy, 4, BOOL, (HIMAGELIST l), (l))
QX_BIND_AT_FIRST_CALL("comctl32.dll", ImageList_Draw, 24, BOOL, (HIMAGELIST l, int i, HDC dc, int x, int y, UINT s),
                      (l, i, dc, x, y, s))
QX_BIND_AT_FIRST_CALL("comctl32.dll", ImageList_Duplicate, 4, HIMAGELIST, (HIMAGELIST l), (l))
QX_BIND_AT_FIRST_CALL("comctl32.dll", ImageList_GetImageInfo, 12, BOOL, (HIMAGELIST l, int i, IMAGEINFO* p), (l, i, p))
QX_BIND_AT_FIRST_CALL("comctl32.dll", ImageList_LoadImageA, 28, HIMAGELIST,
                      (HINSTANCE h, LPCSTR b, int cx, int g, COLORREF c, UINT t, UINT f), (h, b, cx, g, c, t, f))
QX_BIND_AT_FIRST_CALL("comdlg32.dll", GetOpenFileNameA, 4, BOOL, (LPOPENFILENAMEA p), (p))
QX_BIND_AT_FIRST_CALL("comdlg32.dll", GetSaveFileNameA, 4, BOOL, (LPOPENFILENAMEA p), (p))
