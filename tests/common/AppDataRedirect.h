// While one lives, the user's application-data folder (CSIDL_APPDATA) is a
// folder of the test: settings, jobs and logs stay out of the prefix's own.
// Header only: the test programs that use it link the foundation library.
#pragma once
#include <shlobj.h>

#include <string>

#include "CGlobals.h"

namespace qxtest {

class AppDataRedirect
{
public:
    explicit AppDataRedirect(const std::string& folder)
    {
        Folder() = folder;
        CreateDirectoryA(folder.c_str(), NULL);
        Real() = GetSHGetFolderPath();
        m_pfnPrevious = SetSHGetFolderPath(&FolderPath);
    }
    ~AppDataRedirect() { SetSHGetFolderPath(m_pfnPrevious); }
    AppDataRedirect(const AppDataRedirect&) = delete;
    AppDataRedirect& operator=(const AppDataRedirect&) = delete;

private:
    static std::string& Folder()
    {
        static std::string folder;
        return folder;
    }
    static PFNSHGETFOLDERPATHA& Real()
    {
        static PFNSHGETFOLDERPATHA pfn = NULL;
        return pfn;
    }
    static HRESULT WINAPI FolderPath(HWND hWnd, int csidl, HANDLE hToken, DWORD flags, LPSTR path)
    {
        if ((csidl & ~CSIDL_FLAG_MASK) == CSIDL_APPDATA) {
            lstrcpynA(path, Folder().c_str(), MAX_PATH);
            return S_OK;
        }
        return Real()(hWnd, csidl, hToken, flags, path);
    }

    PFNSHGETFOLDERPATHA m_pfnPrevious;
};

}  // namespace qxtest
