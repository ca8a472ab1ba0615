#pragma once
#include <afx.h>
#include <afxcoll.h>
#include "CZipArchive.h"

// The engine's archive object. Mode 1 runs the zip archive; mode 0 copies
// the files unchanged into a folder (the "_NoComp" operations); any other
// mode makes every operation succeed without doing anything.
class CZipArchiveEx : public CZipArchive
{
public:
    enum { modeCopy = 0, modeZip = 1 };

    CZipArchiveEx();
    ~CZipArchiveEx() override;

    void SetMode(int iMode) { m_iMode = iMode; }
    int GetMode() const { return m_iMode; }

    bool AddNewFile(CZipAddNewFileInfo& info);
    // storedName names the stored file in copy mode (looked for in the folder
    // of the backup being read); plainLength cuts an enciphered file.
    bool ExtractFile(WORD uIndex, LPCTSTR lpszFolder, bool bFullPath, LPCTSTR lpszNewName, LPCTSTR lpszStoredName,
                     DWORD nPlainLength, DWORD nBufSize);
    // Into a file the caller has open (zip mode only).
    bool ExtractFile(WORD uIndex, HANDLE hFile, LPCTSTR lpszFilePath, DWORD nBufSize, DWORD nPlainLength,
                     DWORD* pAttributes)
    {
        return m_iMode == modeZip &&
               CZipArchive::ExtractFile(uIndex, hFile, lpszFilePath, nBufSize, nPlainLength, pAttributes);
    }
    bool TestFile(WORD uIndex, DWORD nBufSize);
    bool GetFileInfo(CZipFileHeader& header, WORD uIndex);
    int GetCount(bool bOnlyFiles) const;
    void DeleteFiles(const CStringArray& names);
    ULONGLONG GetWrittenSize();
    ULONGLONG GetFreeInVolume();
    // Deletes stored files of a plain-copy run by name, whatever the mode.
    void DeleteFiles_NoComp(CStringArray& names);

private:
    int m_iMode;
};
