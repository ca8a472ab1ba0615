// One interface over a zip backup (mode 0) and a CD backup folder (mode 1).
#pragma once
#include "CZipArchive.h"

namespace extractor {

class CZipArchiveEx : public CZipArchive
{
public:
    enum { modeZip = 0, modeCD = 1 };

    CZipArchiveEx() : m_iMode(modeZip) {}
    void SetMode(int mode) { m_iMode = mode; }
    int GetMode() const { return m_iMode; }

    // Zip mode: the entry with that index. CD mode: the table-of-contents
    // object with that index, found on the disc by archiveName (and its disc
    // path), written to folder under newName (else archiveName's file name).
    bool ExtractFile(WORD uIndex, LPCTSTR folder, bool bFullPath, LPCTSTR newName, LPCTSTR archiveName,
                     DWORD realSize, DWORD bufSize = 65536);
    bool GetFileInfo(CZipFileHeader& out, WORD uIndex);

private:
    int m_iMode;
};

}  // namespace extractor
