/*
 * Runs one entry at a time through compression or decompression, keeping the crc and both byte
 * counts as it goes. Writing goes InitCompress, Compress as often as needed, FinishCompress;
 * CompressBlock can replace the Compress calls. Reading goes InitDecompress, then Decompress until
 * the data ends, then IsComplete. Deflated output is built in a ring of slots, where m_uFill
 * numbers the block being filled and m_uWritten the next one to write, so blocks between the two
 * are submitted but not yet in the archive.
 */
#include "CZipCompressor.h"

#include <string.h>
#include <algorithm>
#include "CZipCryptograph.h"
#include "CZipException.h"
#include "CZipStorage.h"
#include "ZipCrc32.h"
#include "ZipFormat.h"

CZipCompressor::CZipCompressor()
    : m_uCrc32(0), m_uUncompressed(0), m_uCompressed(0), m_pStorage(NULL), m_pCrypt(NULL), m_stream(),
      m_bStreamInit(false), m_bCompressing(false), m_bDeflate(false), m_bStreamEnd(false), m_bBlockGiven(false), m_uCompressedLeft(0),
      m_uUncompressedSize(0), m_iThreads(0), m_iPoolThreads(1), m_iLevel(6), m_nSlots(1), m_uFill(0), m_uWritten(0), m_aBound(),
      m_aExact(), m_uSettled(0), m_uBoundInWindow(0)
{
}

CZipCompressor::~CZipCompressor()
{
    End();
}

void CZipCompressor::End()
{
    if (m_bCompressing && m_bDeflate)
        CancelBlocks();
    if (m_bStreamInit) {
        inflateEnd(&m_stream);
        m_bStreamInit = false;
    }
}

void CZipCompressor::SetThreads(int threads)
{
    if (threads < 0)
        threads = 0;
    // A change also discards blocks not yet written, through CancelBlocks, so it belongs between
    // entries and not in the middle of one.
    if (threads != m_iThreads)
        ReleaseWorkers();
    m_iThreads = threads;
}

void CZipCompressor::ReleaseWorkers()
{
    // The order matters: submitted blocks are pointers into m_slots, so the pool has to let go of
    // them before the slots are freed.
    CancelBlocks();
    m_pPool.reset();
    m_slots.clear();
}

void CZipCompressor::CancelBlocks()
{
    if (m_pPool)
        m_pPool->Cancel();
    m_uFill = m_uWritten = 0;
}

void CZipCompressor::InitCompress(CZipStorage* pStorage, int level, CZipCryptograph* pCrypt, DWORD nBufSize)
{
    End();
    m_pStorage = pStorage;
    m_pCrypt = pCrypt;
    m_bCompressing = true;
    m_bDeflate = level != 0;
    m_bBlockGiven = false;
    m_uCrc32 = crc32(0, Z_NULL, 0);
    m_uUncompressed = m_uCompressed = 0;
    if (nBufSize < 1024)
        nBufSize = 1024;
    if (m_buffer.size() != nBufSize)
        m_buffer.assign(nBufSize, 0);
    if (m_bDeflate) {
        // A level outside 0 to 9 becomes 6, so -1 and 12 both deflate at 6. Level 0 never gets
        // here.
        m_iLevel = level < 0 || level > 9 ? 6 : level;
        int threads = m_iThreads == 0 ? CZipDeflatePool::DefaultThreads() : m_iThreads;
        // The pool outlives an entry and is replaced only when the thread count differs.
        // SubmitBlock creates it on first need, so small entries start no threads.
        if (m_pPool && m_iPoolThreads != threads)
            m_pPool.reset();
        m_iPoolThreads = threads;
        m_nSlots = threads > 1 ? kWindow : 1;
        m_uFill = m_uWritten = 0;
        m_uSettled = m_uBoundInWindow = 0;
        StartBlock();
    }
}

CZipDeflateBlock& CZipCompressor::Slot(ULONGLONG index)
{
    // Slots are reused in turn: with 16 of them, block 17 lands in slot 1. They are held by
    // pointer so that growing the vector does not move a block a worker is using.
    size_t i = static_cast<size_t>(index % m_nSlots);
    while (m_slots.size() <= i)
        m_slots.push_back(std::make_unique<CZipDeflateBlock>());
    return *m_slots[i];
}

void CZipCompressor::StartBlock()
{
    // Block j takes over the slot of block j - m_nSlots, which must be written first. With 16
    // slots, starting block 16 waits for block 0; with one slot, each block waits for the one
    // before.
    const ULONGLONG j = m_uFill;
    if (j >= m_nSlots)
        WriteBlocks(static_cast<LONGLONG>(j - m_nSlots));
    // Block j - kWindow leaves the window, so its bound is exchanged for its exact size. This
    // happens at a fixed block number, not when the block finishes, which keeps GetProduced's
    // estimate independent of timing. It must come before SubmitBlock reuses the same array
    // element.
    if (j >= kWindow) {
        const size_t i = static_cast<size_t>((j - kWindow) % kWindow);
        m_uSettled += m_aExact[i];
        m_uBoundInWindow -= m_aBound[i];
    }
    CZipDeflateBlock& b = Slot(j);
    b.dictLength = 0;
    if (j > 0) {
        // Only full blocks are followed by another, so the one before holds
        // a whole window; with one slot it is this block's own data.
        const CZipDeflateBlock& prev = Slot(j - 1);
        // The end of the previous block becomes the dictionary, so matches can reach back across
        // the cut. With one slot both areas are in the same block, hence memmove.
        memmove(b.Data() - CZipDeflateBlock::kDictSize,
                prev.Data() + CZipDeflateBlock::kDataSize - CZipDeflateBlock::kDictSize, CZipDeflateBlock::kDictSize);
        b.dictLength = CZipDeflateBlock::kDictSize;
    }
    b.dataLength = 0;
    b.level = m_iLevel;
    b.final = false;
    b.failed = false;
}

void CZipCompressor::SubmitBlock(bool bFinal)
{
    const ULONGLONG j = m_uFill;
    CZipDeflateBlock& b = Slot(j);
    b.final = bFinal;
    const DWORD bound = CZipDeflateBlock::Bound(b.dataLength);
    m_aBound[j % kWindow] = bound;
    m_uBoundInWindow += bound;
    // A whole entry in one block is made here: handing it over costs more
    // than it saves.
    if (m_nSlots > 1 && !m_pPool && !(bFinal && m_uWritten == j))
        m_pPool = std::make_unique<CZipDeflatePool>(m_iPoolThreads);
    // The last block also runs here when all earlier ones are already written, as no other work is
    // left to overlap with. The test of m_pPool comes last because the pool may not exist in the
    // first two cases.
    if (m_nSlots == 1 || (bFinal && m_uWritten == j) || m_pPool->GetThreads() == 0)
        b.failed = !m_deflater.Run(b);
    else
        m_pPool->Submit(&b, GetThreadPriority(GetCurrentThread()));
    // Counted before the call, since WriteBlocks looks only at blocks below m_uFill.
    m_uFill = j + 1;
    WriteBlocks(-1);
}

void CZipCompressor::WriteBlocks(LONGLONG index)
{
    while (m_uWritten < m_uFill) {
        CZipDeflateBlock& b = Slot(m_uWritten);
        if (m_pPool) {
            // With -1 the first unfinished block ends the loop even if later ones are done,
            // because blocks must go out in order.
            if (index < 0 && !m_pPool->IsDone(&b))
                return;
            if (index >= 0 && static_cast<LONGLONG>(m_uWritten) > index)
                return;
            m_pPool->Wait(&b);
        } else if (index >= 0 && static_cast<LONGLONG>(m_uWritten) > index) {
            return;
        }
        if (b.failed)
            CZipException::Throw(CZipException::zlibError);
        // Joins the block's crc to the running one using the length of its uncompressed data, so
        // the order of blocks counts here as well.
        m_uCrc32 = crc32_combine(m_uCrc32, b.crc, static_cast<z_off_t>(b.dataLength));
        WriteOut(b.output.data(), b.outLength);
        m_aExact[m_uWritten % kWindow] = b.outLength;
        ++m_uWritten;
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
    // Encoding overwrites the buffer, so a block's output can be passed here only once.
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
    m_uUncompressed += nSize;
    CheckLimit();
    if (!m_bDeflate) {
        m_uCrc32 = ZipCrc32(m_uCrc32, p, nSize);
        // Stored data has equal sizes on both sides, so the CheckLimit above already covers the
        // compressed count.
        if (m_pCrypt == NULL) {
            m_pStorage->Write(p, nSize);
            m_uCompressed += nSize;
            return;
        }
        // The caller's data is const and encryption works in place, so it goes through m_buffer
        // piece by piece.
        while (nSize > 0) {
            DWORD n = nSize < m_buffer.size() ? nSize : static_cast<DWORD>(m_buffer.size());
            memcpy(m_buffer.data(), p, n);
            WriteOut(m_buffer.data(), n);
            p += n;
            nSize -= n;
        }
        return;
    }
    while (nSize > 0) {
        CZipDeflateBlock* b = &Slot(m_uFill);
        // A full block waits for more data: only then is it known not to be the last.
        if (b->dataLength == CZipDeflateBlock::kDataSize) {
            SubmitBlock(false);
            StartBlock();
            b = &Slot(m_uFill);
        }
        DWORD n = std::min<DWORD>(nSize, CZipDeflateBlock::kDataSize - b->dataLength);
        memcpy(b->Data() + b->dataLength, p, n);
        b->dataLength += n;
        p += n;
        nSize -= n;
    }
}

ULONGLONG CZipCompressor::GetProduced(bool bExact)
{
    if (!m_bDeflate)
        return m_uCompressed;
    const DWORD filling = CZipDeflateBlock::Bound(Slot(m_uFill).dataLength);
    if (bExact) {
        // Guards the subtraction: with no block submitted yet, m_uFill - 1 would wrap.
        if (m_uFill > 0)
            WriteBlocks(static_cast<LONGLONG>(m_uFill - 1));
        return m_uCompressed + filling;
    }
    return m_uSettled + m_uBoundInWindow + filling;
}

// The block must already be deflated as a final one. The flag set at the end keeps FinishCompress
// from adding a second final block.
void CZipCompressor::CompressBlock(CZipDeflateBlock& b)
{
    // What FinishCompress does with an entry of one block.
    m_uUncompressed += b.dataLength;
    CheckLimit();
    m_uCrc32 = crc32_combine(m_uCrc32, b.crc, static_cast<z_off_t>(b.dataLength));
    WriteOut(b.output.data(), b.outLength);
    m_bBlockGiven = true;
}

void CZipCompressor::FinishCompress()
{
    if (!m_bDeflate || m_bBlockGiven)
        return;
    // Runs even when no data was given: an empty entry still needs a final block to be a valid
    // deflate stream.
    SubmitBlock(true);
    WriteBlocks(static_cast<LONGLONG>(m_uFill - 1));
    m_uFill = m_uWritten = 0;
}

void CZipCompressor::InitDecompress(CZipStorage* pStorage, WORD method, CZipCryptograph* pCrypt,
                                    DWORD compressedSize, DWORD uncompressedSize, DWORD nBufSize)
{
    End();
    m_pStorage = pStorage;
    m_pCrypt = pCrypt;
    m_bCompressing = false;
    // Every method other than deflate is copied as stored data, so callers must turn away methods
    // they do not support beforehand.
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
        // Negative window bits select raw deflate, without zlib header or checksum. m_bStreamInit
        // is set only after success, so End never closes a stream that was not opened.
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
            // Refills only when all input is used, since the read overwrites m_buffer from its
            // start.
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
            // No progress is possible without input, and none is left. Z_BUF_ERROR otherwise just
            // leads to another round.
            if (ret == Z_BUF_ERROR && m_stream.avail_in == 0 && m_uCompressedLeft == 0)
                break;  // truncated data: the close reports it
            if (ret != Z_OK && ret != Z_BUF_ERROR)
                CZipException::Throw(CZipException::badZipFile, m_pStorage->GetFilePath());
        }
        produced = nSize - m_stream.avail_out;
    }
    m_uCrc32 = ZipCrc32(m_uCrc32, out, produced);
    m_uUncompressed += produced;
    // The output never exceeds nSize, so this check can follow the decoding; it stops an entry
    // that expands past its announced size.
    if (m_uUncompressed > m_uUncompressedSize)
        CZipException::Throw(CZipException::badZipFile, m_pStorage->GetFilePath());
    return produced;
}

bool CZipCompressor::IsComplete() const
{
    // A read that exactly fills its buffer can stop before the stream's end marker is seen, so one
    // more Decompress call, returning 0, may be needed before this turns true.
    if (m_bDeflate)
        return m_bStreamEnd;
    return m_uCompressedLeft == 0;
}
