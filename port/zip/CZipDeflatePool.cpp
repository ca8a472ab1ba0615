#include "CZipDeflatePool.h"

#include <algorithm>
#include "ZipCrc32.h"

CZipDeflateBlock::CZipDeflateBlock()
    : input(kDictSize + kDataSize), dictLength(0), dataLength(0), level(6), final(false),
      output(Bound(kDataSize)), outLength(0), crc(0), failed(false), busy(false)
{
}

CZipBlockDeflater::CZipBlockDeflater() : m_stream(), m_iLevel(kNone)
{
}

CZipBlockDeflater::~CZipBlockDeflater()
{
    if (m_iLevel != kNone)
        deflateEnd(&m_stream);
}

bool CZipBlockDeflater::Run(CZipDeflateBlock& b)
{
    b.outLength = 0;
    b.crc = ZipCrc32(0, b.Data(), b.dataLength);
    if (m_iLevel != b.level) {
        if (m_iLevel != kNone)
            deflateEnd(&m_stream);
        m_iLevel = kNone;
        m_stream = z_stream();
        if (deflateInit2(&m_stream, b.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        m_iLevel = b.level;
    } else if (deflateReset(&m_stream) != Z_OK) {
        return false;
    }
    if (b.dictLength > 0 && deflateSetDictionary(&m_stream, b.Data() - b.dictLength, b.dictLength) != Z_OK)
        return false;

    // A block that is not the last ends with an empty stored block, which
    // leaves the stream on a byte boundary for the next one.
    const int flush = b.final ? Z_FINISH : Z_SYNC_FLUSH;
    m_stream.next_in = b.Data();
    m_stream.avail_in = b.dataLength;
    for (;;) {
        if (b.output.size() - b.outLength < 64)
            b.output.resize(b.output.size() * 2);
        m_stream.next_out = b.output.data() + b.outLength;
        m_stream.avail_out = static_cast<uInt>(b.output.size() - b.outLength);
        int ret = deflate(&m_stream, flush);
        b.outLength = static_cast<DWORD>(m_stream.next_out - b.output.data());
        if (ret == Z_STREAM_ERROR)
            return false;
        if (b.final ? ret == Z_STREAM_END : (m_stream.avail_in == 0 && m_stream.avail_out != 0))
            return true;
    }
}

int CZipDeflatePool::DefaultThreads()
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    int n = static_cast<int>(si.dwNumberOfProcessors);
    return std::clamp(n, 1, 8);
}

CZipDeflatePool::CZipDeflatePool(int threads)
    : m_iRunning(0), m_iPriority(GetThreadPriority(GetCurrentThread())), m_bStop(false)
{
    // Fewer threads than asked (none at all) only cost speed: blocks the pool
    // cannot take are deflated by the caller.
    try {
        for (int i = 0; i < threads; i++)
            m_threads.emplace_back(&CZipDeflatePool::Work, this);
    } catch (const std::exception&) {
    }
}

CZipDeflatePool::~CZipDeflatePool()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
        for (CZipDeflateBlock* b : m_queue)
            b->busy = false;
        m_queue.clear();
    }
    m_work.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void CZipDeflatePool::Submit(CZipDeflateBlock* block, int priority)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        block->busy = true;
        m_iPriority = priority;
        m_queue.push_back(block);
    }
    m_work.notify_one();
}

bool CZipDeflatePool::IsDone(const CZipDeflateBlock* block)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !block->busy;
}

void CZipDeflatePool::Wait(const CZipDeflateBlock* block)
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_done.wait(guard, [block] { return !block->busy; });
}

void CZipDeflatePool::Cancel()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (CZipDeflateBlock* b : m_queue) {
        b->busy = false;
        b->failed = true;
    }
    m_queue.clear();
    m_done.wait(guard, [this] { return m_iRunning == 0; });
}

void CZipDeflatePool::Work()
{
    CZipBlockDeflater deflater;
    int priority = GetThreadPriority(GetCurrentThread());
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_work.wait(guard, [this] { return m_bStop || !m_queue.empty(); });
        if (m_bStop)
            return;
        CZipDeflateBlock* b = m_queue.front();
        m_queue.pop_front();
        ++m_iRunning;
        int wanted = m_iPriority;
        guard.unlock();
        if (wanted != priority && SetThreadPriority(GetCurrentThread(), wanted))
            priority = wanted;
        bool ok = false;
        try {
            ok = deflater.Run(*b);
        } catch (...) {
            ok = false;  // out of memory for a bigger output
        }
        guard.lock();
        b->failed = !ok;
        b->busy = false;
        --m_iRunning;
        m_done.notify_all();
    }
}
