// One entry of the archive as its central directory records it. Names are
// kept with backslashes and written with '/' as the format wants; a folder's
// name ends with a separator.
#pragma once
#include <afx.h>
#include <string>

class CZipFileHeader
{
public:
    CZipFileHeader();

    CString GetFileName() const { return m_szFileName; }
    // '/' becomes '\'; the stored form is rebuilt when the entry is written.
    void SetFileName(LPCTSTR lpszName);
    CString GetComment() const { return m_szComment; }
    void SetComment(LPCTSTR lpszComment) { m_szComment = lpszComment; }

    bool IsDirectory() const;
    bool IsEncrypted() const;
    bool IsDataDescriptor() const;
    DWORD GetSize() const { return m_uUncomprSize; }
    // The compressed size without the encryption header.
    DWORD GetEffComprSize() const;

    // Local time of the entry's DOS date and time.
    time_t GetTime() const;
    void SetTime(const time_t& ttime);
    void SetTime(const FILETIME& ftUtc);
    // Windows attributes (the low byte of the external attributes).
    DWORD GetSystemAttr() const;
    void SetSystemAttr(DWORD uAttr);

    // The central extra field as read.
    const std::string& GetExtraField() const { return m_extraField; }

    // The entry's name as stored: '/' separators, ANSI bytes.
    std::string GetStoredName() const;

    // Central directory record at p (avail bytes); FALSE when it is damaged.
    // *pUsed receives the record's whole length.
    bool ReadCentral(const BYTE* p, size_t avail, size_t* pUsed);
    void WriteCentral(std::string& out) const;
    // Local header for the entry (sizes and crc as they stand).
    void WriteLocal(std::string& out) const;
    UINT GetLocalSize() const;

    WORD m_uVersionMadeBy;
    WORD m_uVersionNeeded;
    WORD m_uFlag;
    WORD m_uMethod;
    WORD m_uModTime;
    WORD m_uModDate;
    DWORD m_uCrc32;
    DWORD m_uComprSize;    // encryption header included
    DWORD m_uUncomprSize;
    WORD m_uDiskStart;
    WORD m_uInternalAttr;
    DWORD m_uExternalAttr;
    DWORD m_uOffset;       // of the local header, from the archive's first byte

private:
    CString m_szFileName;
    CString m_szComment;
    std::string m_extraField;  // central extra field, kept as read
};
