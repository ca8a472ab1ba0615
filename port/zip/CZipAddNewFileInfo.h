// A request to add a file or a stream to the archive.
#pragma once
#include <afx.h>

class CZipAbstractFile;

struct CZipAddNewFileInfo
{
    CZipAddNewFileInfo();
    CZipAddNewFileInfo(LPCTSTR lpszFilePath, bool bFullPath = true);
    CZipAddNewFileInfo(LPCTSTR lpszFilePath, LPCTSTR lpszFileNameInZip);
    CZipAddNewFileInfo(CZipAbstractFile* pFile, LPCTSTR lpszFileNameInZip);

    // "PARTIAL" for a piece of a big file; the copy-mode add returns the path
    // of the file it produced here.
    CString m_szStoredPath;
    CString m_szFilePath;
    CString m_szFileNameInZip;
    bool m_bFullPath;
    int m_iComprLevel;      // -1: the default level, 0: stored
    int m_iSmartLevel;      // CZipArchive::Smartness bits
    int m_iReplaceIndex;    // -1: add; else the entry this one replaces
    DWORD m_nBufSize;       // bytes read from the source at a time
    CZipAbstractFile* m_pFile;  // the source stream, or NULL for a file
    // Out: the source bytes the entry holds, which may differ from the size
    // the file had when it was listed.
    ULONGLONG m_uBytesRead;

    // 57600 bytes: a whole number of cipher blocks for every key size.
    static const DWORD kDefaultBufSize = 57600;
};
