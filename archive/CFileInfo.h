// A stat of one file or folder taken when the record is made, with an
// estimate of its size once compressed. Never stored: its serialisation
// writes and reads nothing.
#pragma once
#include <windows.h>
#include <afx.h>

class CFileInfo : public CObject
{
    DECLARE_SERIAL(CFileInfo)
public:
    CFileInfo();
    explicit CFileInfo(CString path);  // stats the path at once

    void Serialize(CArchive& ar) override;

    // FALSE when the path is missing or a directory search cannot find it.
    BOOL GetInfo();
    // Takes what a directory listing already told of the path.
    void SetFound(const WIN32_FIND_DATAA& fd);
    BOOL IsDirectory() const;
    ULONGLONG GetEstimatedCompressedSize() const;

    CString m_strPath;
    ULONGLONG m_nSize;        // 0 for folders
    DWORD m_dwAttributes;
    DWORD m_tCreation;        // time_t
    DWORD m_tLastAccess;
    DWORD m_tLastWrite;
    DWORD m_bFound;
};
