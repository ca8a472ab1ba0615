#pragma once
#include <afx.h>

#include "CSfxFileEntry.h"

// Progress of a copy: the bytes done so far (low and high halves).
typedef void (*SFX_PROGRESS_CALLBACK)(DWORD dwDoneLow, DWORD dwDoneHigh, LPVOID pContext);
// Called once per file of a table (after appending it, before extracting it).
typedef void (*SFX_FILE_CALLBACK)(const CSfxFileEntry* pEntry, LPVOID pContext);

// Writer and reader of self-extracting archives: the restore stub (resource
// type "SFX_EXE"), the appended files, a directory that is read backwards
// from the end and the end marker. Operations answer the SFX_* codes below.
class CSfxArchive
{
public:
    enum
    {
        SFX_ERR_OPEN_SOURCE = 1000,  // the self-extractor cannot be opened
        SFX_ERR_NO_MARKER = 1001,    // no end marker, or a damaged directory
        SFX_OK = 1002,
        SFX_ERR_NO_FILES = 1004,
        SFX_ERR_WRITE = 1005,        // output not created, file error, or past 4 GiB
        SFX_ERR_OPEN_INPUT = 1006,
        SFX_ERR_RESOURCE = 1007,
    };
    enum
    {
        MAX_FILES = 256,
        MAX_NAME_LENGTH = 260,
    };

    CSfxArchive();
    ~CSfxArchive();
    CSfxArchive(const CSfxArchive&) = delete;
    CSfxArchive& operator=(const CSfxArchive&) = delete;

    BOOL SetProgressCallback(SFX_PROGRESS_CALLBACK pfnProgress);
    BOOL AddFile(CString strPath);
    void ClearFiles();

    int Create(UINT nResourceId, CString strExePath, SFX_FILE_CALLBACK pfnFile, LPVOID pContext);
    int AppendFiles(CFile& out, SFX_FILE_CALLBACK pfnFile, LPVOID pContext);

    void SetSourcePath(CString strPath) { m_strSourcePath = strPath; }
    CString GetSourcePath() const;

    int ReadDirectory();
    int ReadDirectoryFromFile(CString strPath);

    int ExtractFile(int nIndex, CString strFolder, LPVOID pContext, CString strName);
    int ExtractFile(int nIndex, CString strFolder);
    int ExtractAll(CString strFolder, SFX_FILE_CALLBACK pfnFile, LPVOID pContext);
    int ExtractEntry(CFile& source, int nIndex, CString strFolder, LPVOID pContext, CString strName);

    int GetFileCount() const { return m_nFileCount; }
    const CSfxFileEntry& GetFile(int nIndex) const { return m_Files[nIndex]; }
    int GetDirectoryLength() const { return m_nDirectoryLength; }

private:
    // Copies nCount bytes from source to target in small blocks, reporting
    // progress; FALSE when the source ends early. File errors are thrown.
    BOOL CopyBlocks(CFile& source, CFile& target, ULONGLONG nCount, ULONGLONG& nTotal,
                    ULONGLONG& nReports, LPVOID pContext);
    int OpenSourceForExtraction(CString& strFolder, CFile& source);

    CString m_strSourcePath;
    CSfxFileEntry m_Files[MAX_FILES];
    int m_nFileCount;
    int m_nDirectoryLength;
    SFX_PROGRESS_CALLBACK m_pfnProgress;
};
