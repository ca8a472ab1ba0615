// The archive file as the zip library writes and reads it: a disk file or a
// caller's stream behind one write buffer. Logical positions include the
// bytes still in the buffer.
#pragma once
#include <afx.h>
#include <vector>
#include "CZipFile.h"

class CZipSpanCallback;

class CZipStorage
{
public:
    CZipStorage();
    ~CZipStorage();
    CZipStorage(const CZipStorage&) = delete;
    CZipStorage& operator=(const CZipStorage&) = delete;

    // Raises CFileException when the file cannot be opened.
    void Open(LPCTSTR lpszPath, bool bCreate, bool bReadOnly);
    void Open(CZipAbstractFile& af, bool bReadOnly);
    // Nothing is written; buffered bytes are written unless after an exception.
    void Close(bool bAfterException);
    bool IsClosed() const { return m_pFile == NULL; }
    bool IsReadOnly() const { return m_bReadOnly; }

    void SetWriteBufferSize(DWORD nSize);
    void Write(const void* pBuf, DWORD nSize);
    // Overwrites bytes already given when they are all still in the write
    // buffer (a small entry's local header mostly is); FALSE, with nothing
    // changed, when the file must be sought instead.
    bool PatchBuffered(ULONGLONG nPos, const void* pBuf, DWORD nSize);
    void Flush();
    // Reads up to nSize bytes at the current position.
    DWORD Read(void* pBuf, DWORD nSize);
    // Reads exactly nSize bytes; a short read raises CZipException::badZipFile.
    void ReadExact(void* pBuf, DWORD nSize);
    ULONGLONG GetPosition() const;
    void Seek(ULONGLONG nPos);
    ULONGLONG GetLength() const;
    void SetLength(ULONGLONG nLength);
    CString GetFilePath() const;
    CZipAbstractFile* GetFile() const { return m_pFile; }

    // Copy-mode volume accounting: the copied files are counted into volumes
    // instead of being written into a zip file.
    void Open_NoComp(CString path, int openMode, ULONGLONG volumeSize);
    int AccountFile_NoComp(ULONGLONG size, CString path);
    void NextVolume_NoComp(int needed, CString path);
    ULONGLONG GetFreeInVolume_NoComp() const;
    void Reset_NoComp();

    CZipSpanCallback* m_pSpanChangeVolumeFunc;  // the disk-change callback

    int m_iCopySpanMode;             // 0 no volumes, 1 removable disks, 2 volumes of a fixed size
    ULONGLONG m_uCopyVolumeSize;
    ULONGLONG m_uCopyCapacity;       // space of the current volume
    ULONGLONG m_uCopyLastFileSize;   // 0 while the current volume holds nothing
    int m_iCopyVolumeNumber;         // 0 for the first volume, -1 when closed
    ULONGLONG m_uCopyBytesInVolume;
    int m_iCopyFilesInVolume;

private:
    CZipFile m_internalFile;
    CZipAbstractFile* m_pFile;
    bool m_bReadOnly;
    std::vector<BYTE> m_writeBuffer;
    DWORD m_nBuffered;
};
