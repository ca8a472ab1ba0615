// The archive's directory: every entry's header in archive order, the
// archive comment, and where the directory starts. Reading finds the end
// record by searching backwards, so bytes appended after the archive and
// bytes in front of it (a self-extractor) are allowed.
#pragma once
#include <afx.h>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "CZipFileHeader.h"

class CZipStorage;

class CZipCentralDir
{
public:
    CZipCentralDir();

    void Clear();
    // Raises CZipException::cdirNotFound when there is no end record and
    // CZipException::badZipFile when the directory is damaged.
    void Read(CZipStorage& storage);
    // Writes the directory and the end record at the storage's position.
    void Write(CZipStorage& storage);

    int GetCount() const { return static_cast<int>(m_headers.size()); }
    CZipFileHeader* operator[](int i) const { return m_headers[i].get(); }
    void Add(std::unique_ptr<CZipFileHeader> header);
    void Remove(const std::vector<int>& sortedIndexes);
    // Index of the entry, -1 when none. '/' and '\' compare equal.
    int Find(LPCTSTR lpszName, bool bCaseSensitive, bool bFileNameOnly);
    void NamesChanged() { m_exactIndex.clear(); m_foldedIndex.clear(); }

    CString m_szComment;
    ULONGLONG m_uBytesBeforeZip;  // bytes in front of the archive (a self-extractor stub)
    ULONGLONG m_uCentralDirOffset;  // where the directory starts, from the archive's first byte
    DWORD m_uSearchBufferSize;

private:
    static std::string Key(LPCTSTR lpszName, bool bFold);
    void BuildIndex(bool bFold);

    std::vector<std::unique_ptr<CZipFileHeader>> m_headers;
    std::unordered_map<std::string, int> m_exactIndex;
    std::unordered_map<std::string, int> m_foldedIndex;
};
