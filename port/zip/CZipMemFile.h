// A file in memory for the zip library: an archive or entry held in a buffer.
#pragma once
#include <afx.h>
#include <vector>
#include "CZipAbstractFile.h"

class CZipMemFile : public CZipAbstractFile
{
public:
    CZipMemFile() = default;
    CZipMemFile(const void* lpData, size_t nSize);  // a copy of the bytes

    bool Open(LPCTSTR, UINT, bool) override { return true; }
    void Close() override {}
    void Flush() override {}
    ULONGLONG GetPosition() const override { return m_nPos; }
    ULONGLONG Seek(ULONGLONG lOff, int nFrom) override;
    ULONGLONG GetLength() const override { return m_data.size(); }
    void SetLength(ULONGLONG nNewLen) override;
    CString GetFilePath() const override { return CString(); }
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    bool IsClosed() const override { return false; }
    BOOL SetConsumed(ULONGLONG) override { return TRUE; }

    const BYTE* GetData() const { return m_data.data(); }
    const std::vector<BYTE>& GetBytes() const { return m_data; }

private:
    std::vector<BYTE> m_data;
    ULONGLONG m_nPos = 0;
};
