// What every benchmark that drives the engine or its pages needs: the
// language and pages modules from beside the benchmark, and removing a folder.
#pragma once
#include <afxwin.h>

#include <stdio.h>

#include <string>

#include "CGlobals.h"

namespace {

// FALSE (said on the output) where the language module is missing.
inline bool LoadBenchModules()
{
    char modulePath[MAX_PATH];
    GetModuleFileNameA(NULL, modulePath, MAX_PATH);
    std::string programFolder(modulePath);
    programFolder = programFolder.substr(0, programFolder.rfind('\\') + 1);
    HMODULE hLang = LoadLibraryA((programFolder + "QXRLang.dll").c_str());
    if (hLang == NULL) {
        printf("QXRLang.dll not found beside the benchmark\n");
        return false;
    }
    AfxSetResourceHandle(hLang);
    theGlobals.m_strPagesModule = (programFolder + "QXRPages.dll").c_str();
    return true;
}

inline void RemoveTree(const std::string& path)
{
    theGlobals.DeleteFolderContents(path.c_str(), TRUE, TRUE);
    RemoveDirectoryA(path.c_str());
}

}  // namespace
