// Moves one entry's data between the caller and the archive file: deflate
// (raw, no zlib header) or stored, the crc, and the traditional encryption
// when a cryptograph is given. Data passes through fixed buffers; nothing is
// held per byte.
//
// Deflate cuts the data into blocks that worker threads compress while the
// caller reads on (CZipDeflatePool.h); the blocks are written in order by
// the caller's thread, so the archive's bytes do not depend on the number
// of threads. At most kWindow blocks are in flight.
#pragma once
#include <afx.h>
#include <memory>
#include <vector>
#include <zlib.h>
#include "CZipDeflatePool.h"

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
    // The whole entry as one final block deflated elsewhere at the entry's
    // level, in place of Compress; the output is encrypted in place.
    void CompressBlock(CZipDeflateBlock& block);
    // At least the compressed size of everything given so far, for a source
    // bounded by its output. The estimate depends on sizes only, never on
    // timing; with bExact the blocks given are finished first and the count
    // errs only on the block being filled.
    ULONGLONG GetProduced(bool bExact);

    // Deflate threads: 0 one per processor (at most 8), 1 the caller's alone.
    void SetThreads(int threads);
    int GetThreads() const { return m_iThreads; }
    // Stops the worker threads; they are started again when needed.
    void ReleaseWorkers();

    void InitDecompress(CZipStorage* pStorage, WORD method, CZipCryptograph* pCrypt, DWORD compressedSize,
                        DWORD uncompressedSize, DWORD nBufSize);
    // Fills the buffer unless the data ends; raises CZipException::badZipFile
    // for damaged data or more data than the header announced.
    DWORD Decompress(void* pBuf, DWORD nSize);
    // All data read and the deflate stream (if any) complete.
    bool IsComplete() const;

    // Drops the entry being compressed (waiting for its blocks) or read.
    void End();

    enum { kWindow = 16 };  // blocks in flight; also the reach of GetProduced's estimate

    DWORD m_uCrc32;
    ULONGLONG m_uUncompressed;  // bytes given or produced so far
    ULONGLONG m_uCompressed;    // bytes written or read so far, encryption header excluded

private:
    void WriteOut(BYTE* p, DWORD n);
    void CheckLimit();
    CZipDeflateBlock& Slot(ULONGLONG index);
    void StartBlock();
    void SubmitBlock(bool bFinal);
    // Writes the blocks up to index (waiting for them); with -1 only those done.
    void WriteBlocks(LONGLONG index);
    void CancelBlocks();

    CZipStorage* m_pStorage;
    CZipCryptograph* m_pCrypt;
    z_stream m_stream;
    bool m_bStreamInit;
    bool m_bCompressing;
    bool m_bDeflate;
    bool m_bStreamEnd;
    bool m_bBlockGiven;               // the entry came whole from CompressBlock
    std::vector<BYTE> m_buffer;
    DWORD m_uCompressedLeft;
    DWORD m_uUncompressedSize;

    // Block deflate of the entry being written.
    int m_iThreads;
    int m_iPoolThreads;               // asked of the pool for this entry
    int m_iLevel;
    std::unique_ptr<CZipDeflatePool> m_pPool;
    CZipBlockDeflater m_deflater;     // blocks made on the caller's thread
    std::vector<std::unique_ptr<CZipDeflateBlock>> m_slots;
    size_t m_nSlots;                  // slots of this entry: 1, or kWindow with workers
    ULONGLONG m_uFill;                // index of the block being filled
    ULONGLONG m_uWritten;             // blocks written
    DWORD m_aBound[kWindow];          // per block in the window, by index modulo kWindow
    DWORD m_aExact[kWindow];
    ULONGLONG m_uSettled;             // exact output of the blocks behind the window
    ULONGLONG m_uBoundInWindow;       // bounds of the blocks given, inside the window
};
