#include "CZipCompressor.h"

#include <string.h>
#include "CZipCryptograph.h"
#include "CZipException.h"
#include "CZipStorage.h"
#include "ZipCrc32.h"
#include "ZipFormat.h"

CZipCompressor::CZipCompressor()
    : m_uCrc32(0), m_uUncompressed(0), m_uCompressed(0), m_pStorage(NULL), m_pCrypt(NULL), m_stream(),
      m_bStreamInit(false), m_bCompressing(false), m_bDeflate(false), m_bStreamEnd(false), m_uCompressedLeft(0),
      m_uUncompressedSize(0)
{
}

CZipCompressor::~CZipCompressor()
{
    End();
}

void CZipCompressor::End()
{
    if (m_bStreamInit) {
        if (m_bCompressing)
            deflateEnd(&m_stream);
        else
            inflateEnd(&m_stream);
        m_bStreamInit = false;
    }
}

void CZipCompressor::InitCompress(CZipStorage* pStorage, int level, CZipCryptograph* pCrypt, DWORD nBufSize)
{
    End();
    m_pStorage = pStorage;
    m_pCrypt = pCrypt;
    m_bCompressing = true;
    m_bDeflate = level != 0;
    m_uCrc32 = crc32(0, Z_NULL, 0);
    m_uUncompressed = m_uCompressed = 0;
    if (nBufSize < 1024)
        nBufSize = 1024;
    if (m_buffer.size() != nBufSize)
        m_buffer.assign(nBufSize, 0);
    if (m_bDeflate) {
        m_stream = z_stream();
        if (deflateInit2(&m_stream, level < 0 ? Z_DEFAULT_COMPRESSION : level, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            CZipException::Throw(CZipException::zlibError);
        m_bStreamInit = true;
        m_stream.next_out = m_buffer.data();
        m_stream.avail_out = static_cast<uInt>(m_buffer.size());
    }
}

void CZipCompressor::CheckLimit()
{
    // The format's sizes are 32-bit; a bigger entry is refused, not cut.
    if (m_uUncompressed >= ZipFormat::kMax32 || m_uCompressed >= ZipFormat::kMax32 - ZipFormat::kCryptHeaderSize)
        CZipException::Throw(CZipException::tooBigSize, m_pStorage->GetFilePath());
}

void CZipCompressor::WriteOut(BYTE* p, DWORD n)
{
    if (n == 0)
        return;
    if (m_pCrypt != NULL)
        m_pCrypt->Encode(p, n);
    m_pStorage->Write(p, n);
    m_uCompressed += n;
    CheckLimit();
}

void CZipCompressor::Compress(const void* pBuf, DWORD nSize)
{
    if (nSize == 0)
        return;
    const BYTE* p = static_cast<const BYTE*>(pBuf);
    m_uCrc32 = ZipCrc32(m_uCrc32, p, nSize);
    m_uUncompressed += nSize;
    CheckLimit();
    if (!m_bDeflate) {
        if (m_pCrypt == NULL) {
            m_pStorage->Write(p, nSize);
            m_uCompressed += nSize;
            return;
        }
        while (nSize > 0) {
            DWORD n = nSize < m_buffer.size() ? nSize : static_cast<DWORD>(m_buffer.size());
            memcpy(m_buffer.data(), p, n);
            WriteOut(m_buffer.data(), n);
            p += n;
            nSize -= n;
        }
        return;
    }
    m_stream.next_in = const_cast<Bytef*>(p);
    m_stream.avail_in = nSize;
    while (m_stream.avail_in > 0) {
        if (deflate(&m_stream, Z_NO_FLUSH) == Z_STREAM_ERROR)
            CZipException::Throw(CZipException::zlibError);
        if (m_stream.avail_out == 0) {
            WriteOut(m_buffer.data(), static_cast<DWORD>(m_buffer.size()));
            m_stream.next_out = m_buffer.data();
            m_stream.avail_out = static_cast<uInt>(m_buffer.size());
        }
    }
}

void CZipCompressor::FlushBlock()
{
    if (!m_bDeflate || !m_bStreamInit)
        return;
    m_stream.next_in = Z_NULL;
    m_stream.avail_in = 0;
    for (;;) {
        if (deflate(&m_stream, Z_BLOCK) == Z_STREAM_ERROR)
            CZipException::Throw(CZipException::zlibError);
        if (m_stream.avail_out != 0)
            break;
        WriteOut(m_buffer.data(), static_cast<DWORD>(m_buffer.size()));
        m_stream.next_out = m_buffer.data();
        m_stream.avail_out = static_cast<uInt>(m_buffer.size());
    }
}

void CZipCompressor::FinishCompress()
{
    if (!m_bDeflate)
        return;
    m_stream.next_in = Z_NULL;
    m_stream.avail_in = 0;
    for (;;) {
        int ret = deflate(&m_stream, Z_FINISH);
        if (ret == Z_STREAM_ERROR)
            CZipException::Throw(CZipException::zlibError);
        DWORD n = static_cast<DWORD>(m_buffer.size()) - m_stream.avail_out;
        WriteOut(m_buffer.data(), n);
        m_stream.next_out = m_buffer.data();
        m_stream.avail_out = static_cast<uInt>(m_buffer.size());
        if (ret == Z_STREAM_END)
            break;
    }
    End();
}

void CZipCompressor::InitDecompress(CZipStorage* pStorage, WORD method, CZipCryptograph* pCrypt,
                                    DWORD compressedSize, DWORD uncompressedSize, DWORD nBufSize)
{
    End();
    m_pStorage = pStorage;
    m_pCrypt = pCrypt;
    m_bCompressing = false;
    m_bDeflate = method == ZipFormat::kMethodDeflated;
    m_bStreamEnd = false;
    m_uCrc32 = crc32(0, Z_NULL, 0);
    m_uUncompressed = m_uCompressed = 0;
    m_uCompressedLeft = compressedSize;
    m_uUncompressedSize = uncompressedSize;
    if (nBufSize < 1024)
        nBufSize = 1024;
    if (m_buffer.size() != nBufSize)
        m_buffer.assign(nBufSize, 0);
    if (m_bDeflate) {
        m_stream = z_stream();
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            CZipException::Throw(CZipException::zlibError);
        m_bStreamInit = true;
    }
}

DWORD CZipCompressor::Decompress(void* pBuf, DWORD nSize)
{
    BYTE* out = static_cast<BYTE*>(pBuf);
    DWORD produced = 0;
    if (!m_bDeflate) {
        DWORD n = nSize < m_uCompressedLeft ? nSize : m_uCompressedLeft;
        produced = m_pStorage->Read(out, n);
        m_uCompressedLeft -= produced;
        m_uCompressed += produced;
        if (m_pCrypt != NULL)
            m_pCrypt->Decode(out, produced);
    } else if (!m_bStreamEnd) {
        m_stream.next_out = out;
        m_stream.avail_out = nSize;
        while (m_stream.avail_out > 0) {
            if (m_stream.avail_in == 0 && m_uCompressedLeft > 0) {
                DWORD n = m_uCompressedLeft < m_buffer.size() ? m_uCompressedLeft : static_cast<DWORD>(m_buffer.size());
                DWORD got = m_pStorage->Read(m_buffer.data(), n);
                if (got == 0) {
                    m_uCompressedLeft = 0;  // the archive ends early
                    break;
                }
                m_uCompressedLeft -= got;
                m_uCompressed += got;
                if (m_pCrypt != NULL)
                    m_pCrypt->Decode(m_buffer.data(), got);
                m_stream.next_in = m_buffer.data();
                m_stream.avail_in = got;
            }
            int ret = inflate(&m_stream, Z_NO_FLUSH);
            if (ret == Z_STREAM_END) {
                m_bStreamEnd = true;
                break;
            }
            if (ret == Z_BUF_ERROR && m_stream.avail_in == 0 && m_uCompressedLeft == 0)
                break;  // truncated data: the close reports it
            if (ret != Z_OK && ret != Z_BUF_ERROR)
                CZipException::Throw(CZipException::badZipFile, m_pStorage->GetFilePath());
        }
        produced = nSize - m_stream.avail_out;
    }
    m_uCrc32 = ZipCrc32(m_uCrc32, out, produced);
    m_uUncompressed += produced;
    if (m_uUncompressed > m_uUncompressedSize)
        CZipException::Throw(CZipException::badZipFile, m_pStorage->GetFilePath());
    return produced;
}

bool CZipCompressor::IsComplete() const
{
    if (m_bDeflate)
        return m_bStreamEnd;
    return m_uCompressedLeft == 0;
}
