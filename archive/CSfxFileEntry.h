#pragma once
#include <afx.h>

// One file of a self-extractor's table. The stored form keeps the size and
// the offset as 32-bit values; the writer refuses anything that would not fit.
class CSfxFileEntry
{
public:
    CSfxFileEntry() : m_nSize(0), m_nOffset(0) {}

    CString GetName() const { return m_strName; }
    void Clear()
    {
        m_strName.Empty();
        m_strPath.Empty();
        m_nSize = 0;
        m_nOffset = 0;
    }

    CString m_strName;   // file name without folder
    CString m_strPath;   // full path on disk, writer side only
    ULONGLONG m_nSize;   // bytes
    DWORD m_nOffset;     // first byte, counted from the start of the stub
};
