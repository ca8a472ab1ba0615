// Extracts one named member of the archive the engine has open.
#pragma once
#include <windows.h>
#include <afx.h>

class CArchiveFileExtractor
{
public:
    CArchiveFileExtractor();
    virtual ~CArchiveFileExtractor();

    // The engine's result code as it is: 0 extracted, 12 wrong password,
    // others failures. An empty folder lets the engine choose the place.
    virtual int ExtractFile(CString& outPath, CString member, CString folder, int flags);
};
