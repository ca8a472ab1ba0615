// While one lives, the user's application-data folder (CSIDL_APPDATA) is a
// folder of the test: settings, jobs and logs stay out of the prefix's own.
// Header only: the test programs that use it link the foundation library.
#pragma once
#include <shlobj.h>

#include <map>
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

// While one lives, the special folders given (by CSIDL) are folders of the
// test, made when missing; every other folder is looked up as before. One at
// a time.
class SpecialFolderRedirect
{
public:
    explicit SpecialFolderRedirect(const std::map<int, std::string>& folders)
    {
        Folders() = folders;
        for (const auto& f : folders)
            SHCreateDirectoryExA(NULL, f.second.c_str(), NULL);
        Real() = GetSHGetFolderPath();
        m_pfnPrevious = SetSHGetFolderPath(&FolderPath);
    }
    ~SpecialFolderRedirect()
    {
        SetSHGetFolderPath(m_pfnPrevious);
        Folders().clear();
    }
    SpecialFolderRedirect(const SpecialFolderRedirect&) = delete;
    SpecialFolderRedirect& operator=(const SpecialFolderRedirect&) = delete;

private:
    static std::map<int, std::string>& Folders()
    {
        static std::map<int, std::string> folders;
        return folders;
    }
    static PFNSHGETFOLDERPATHA& Real()
    {
        static PFNSHGETFOLDERPATHA pfn = NULL;
        return pfn;
    }
    static HRESULT WINAPI FolderPath(HWND hWnd, int csidl, HANDLE hToken, DWORD flags, LPSTR path)
    {
        const auto it = Folders().find(csidl & ~CSIDL_FLAG_MASK);
        if (it != Folders().end()) {
            lstrcpynA(path, it->second.c_str(), MAX_PATH);
            return S_OK;
        }
        return Real()(hWnd, csidl, hToken, flags, path);
    }

    PFNSHGETFOLDERPATHA m_pfnPrevious;
};

}  // namespace qxtest
