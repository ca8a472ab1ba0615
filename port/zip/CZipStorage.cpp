/*
 * Puts one write buffer in front of either the object's own disk file or a caller's file, both
 * reached through m_pFile, which is NULL while closed. Small writes collect in the buffer until
 * Flush writes them at the file's position. Read, Seek and SetLength flush first, so that they act
 * on a file that holds everything written so far. Reading and writing need a successful Open.
 */
#include "CZipStorage.h"

#include <string.h>
#include "CZipException.h"

CZipStorage::CZipStorage()
    : m_pSpanChangeVolumeFunc(NULL), m_iCopySpanMode(0), m_uCopyVolumeSize(0), m_uCopyCapacity(0),
      m_uCopyLastFileSize(0), m_iCopyVolumeNumber(-1), m_uCopyBytesInVolume(0), m_iCopyFilesInVolume(0),
      m_pFile(NULL), m_bReadOnly(false), m_writeBuffer(65536), m_nBuffered(0)
{
}

CZipStorage::~CZipStorage()
{
    // This discards buffered bytes; a caller who wants them kept must call Close(false) first.
    if (!IsClosed())
        Close(true);
}

void CZipStorage::Open(LPCTSTR lpszPath, bool bCreate, bool bReadOnly)
{
    UINT flags;
    if (bCreate)
        flags = CZipFile::modeCreate | CZipFile::modeReadWrite | CZipFile::shareDenyWrite;
    else if (bReadOnly)
        flags = CZipFile::modeRead | CZipFile::shareDenyWrite;
    else
        flags = CZipFile::modeReadWrite | CZipFile::shareDenyWrite;
    m_internalFile.Open(lpszPath, flags, true);
    // Set only after the open succeeds, so an open that throws leaves m_pFile as it was.
    m_pFile = &m_internalFile;
    m_bReadOnly = bReadOnly;
    m_nBuffered = 0;
}

void CZipStorage::Open(CZipAbstractFile& af, bool bReadOnly)
{
    m_pFile = &af;
    m_bReadOnly = bReadOnly;
    m_nBuffered = 0;
}

void CZipStorage::Close(bool bAfterException)
{
    if (IsClosed())
        return;
    if (bAfterException) {
        m_nBuffered = 0;
        if (m_pFile == &m_internalFile) {
            try {
                m_internalFile.Close();
            } catch (CException* e) {
                e->Delete();
            }
        }
    } else {
        Flush();
        // Only the storage's own file is closed; a caller's file stays open.
        if (m_pFile == &m_internalFile)
            m_internalFile.Close();
    }
    m_pFile = NULL;
}

void CZipStorage::SetWriteBufferSize(DWORD nSize)
{
    if (nSize < 1024)
        nSize = 1024;
    // Pending bytes must leave first, since assign overwrites the buffer.
    Flush();
    m_writeBuffer.assign(nSize, 0);
}

void CZipStorage::Write(const void* pBuf, DWORD nSize)
{
    const BYTE* p = static_cast<const BYTE*>(pBuf);
    DWORD capacity = static_cast<DWORD>(m_writeBuffer.size());
    if (m_nBuffered + nSize <= capacity) {
        memcpy(m_writeBuffer.data() + m_nBuffered, p, nSize);
        m_nBuffered += nSize;
        return;
    }
    // Older bytes must reach the file before newer ones. With 60000 of 65536 bytes held, a write
    // of 10000 flushes the 60000 and then starts the buffer afresh.
    Flush();
    // Big blocks go straight to the file rather than through the buffer.
    if (nSize >= capacity) {
        m_pFile->Write(p, nSize);
        return;
    }
    memcpy(m_writeBuffer.data(), p, nSize);
    m_nBuffered = nSize;
}

bool CZipStorage::PatchBuffered(ULONGLONG nPos, const void* pBuf, DWORD nSize)
{
    if (m_nBuffered == 0 || IsClosed())
        return false;
    // The buffered bytes go to the file's position when flushed.
    const ULONGLONG start = m_pFile->GetPosition();
    // With the file at 1000 and 200 bytes buffered, 50 bytes for position 1100 are patched at
    // buffer offset 100; position 990 is refused.
    if (nPos < start || nPos + nSize > start + m_nBuffered)
        return false;
    memcpy(m_writeBuffer.data() + (nPos - start), pBuf, nSize);
    return true;
}

void CZipStorage::Flush()
{
    if (m_nBuffered == 0 || IsClosed())
        return;
    DWORD n = m_nBuffered;
    // Cleared before the write, so if that throws, a later Flush does not send the same bytes
    // again.
    m_nBuffered = 0;
    m_pFile->Write(m_writeBuffer.data(), n);
}

DWORD CZipStorage::Read(void* pBuf, DWORD nSize)
{
    Flush();
    BYTE* p = static_cast<BYTE*>(pBuf);
    DWORD done = 0;
    while (done < nSize) {
        UINT n = m_pFile->Read(p + done, nSize - done);
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void CZipStorage::ReadExact(void* pBuf, DWORD nSize)
{
    if (Read(pBuf, nSize) != nSize)
        CZipException::Throw(CZipException::badZipFile, GetFilePath());
}

ULONGLONG CZipStorage::GetPosition() const
{
    return m_pFile->GetPosition() + m_nBuffered;
}

void CZipStorage::Seek(ULONGLONG nPos)
{
    Flush();
    m_pFile->Seek(nPos, CZipAbstractFile::begin);
}

ULONGLONG CZipStorage::GetLength() const
{
    ULONGLONG length = m_pFile->GetLength();
    ULONGLONG end = m_pFile->GetPosition() + m_nBuffered;
    // Buffered bytes may overwrite rather than extend: in a file of 500, 50 bytes pending at 100
    // leave the length at 500, but at 480 they make it 530.
    return end > length ? end : length;
}

void CZipStorage::SetLength(ULONGLONG nLength)
{
    Flush();
    m_pFile->SetLength(nLength);
}

CString CZipStorage::GetFilePath() const
{
    return m_pFile != NULL ? m_pFile->GetFilePath() : CString();
}
