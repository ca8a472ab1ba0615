// Moves one entry's data between the caller and the archive file: deflate
// (raw, no zlib header) or stored, the crc, and the traditional encryption
// when a cryptograph is given. Data passes through one buffer in each
// direction; nothing is held per byte.
#pragma once
#include <afx.h>
#include <vector>
#include <zlib.h>

class CZipStorage;
class CZipCryptograph;

class CZipCompressor
{
public:
    CZipCompressor();
    ~CZipCompressor();
    CZipCompressor(const CZipCompressor&) = delete;
    CZipCompressor& operator=(const CZipCompressor&) = delete;

    // level 0 stores the data; 1 to 9 deflate.
    void InitCompress(CZipStorage* pStorage, int level, CZipCryptograph* pCrypt, DWORD nBufSize);
    void Compress(const void* pBuf, DWORD nSize);
    void FinishCompress();
    // Ends the current deflate block, so that everything given so far is
    // counted in GetProduced (a source bounded by its output needs that).
    void FlushBlock();
    // Compressed bytes the entry has produced so far, those still in the
    // output buffer included.
    ULONGLONG GetProduced() const { return m_bDeflate && m_bStreamInit ? m_stream.total_out : m_uCompressed; }

    void InitDecompress(CZipStorage* pStorage, WORD method, CZipCryptograph* pCrypt, DWORD compressedSize,
                        DWORD uncompressedSize, DWORD nBufSize);
    // Fills the buffer unless the data ends; raises CZipException::badZipFile
    // for damaged data or more data than the header announced.
    DWORD Decompress(void* pBuf, DWORD nSize);
    // All data read and the deflate stream (if any) complete.
    bool IsComplete() const;

    void End();

    DWORD m_uCrc32;
    ULONGLONG m_uUncompressed;  // bytes given or produced so far
    ULONGLONG m_uCompressed;    // bytes written or read so far, encryption header excluded

private:
    void WriteOut(BYTE* p, DWORD n);
    void CheckLimit();

    CZipStorage* m_pStorage;
    CZipCryptograph* m_pCrypt;
    z_stream m_stream;
    bool m_bStreamInit;
    bool m_bCompressing;
    bool m_bDeflate;
    bool m_bStreamEnd;
    std::vector<BYTE> m_buffer;
    DWORD m_uCompressedLeft;
    DWORD m_uUncompressedSize;
};
