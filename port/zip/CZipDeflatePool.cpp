/*
 * Deflates the blocks of an entry on worker threads that share one queue under one lock. Submit
 * marks a block busy and queues it; a worker takes it from the front, loads and deflates it
 * outside the lock with a zlib state of its own, then records the outcome and wakes the waiters.
 * From Submit until Wait returns or IsDone answers true, the block must be neither changed nor
 * freed by the caller. Blocks may finish in a different order than they were queued, so the caller
 * has to join the outputs in the right order.
 */
#include "CZipDeflatePool.h"

#include <process.h>

#include <algorithm>
#include "ZipCrc32.h"

// The output starts at 131072 + 128 + 64 = 131264 bytes; Run doubles it when it runs short.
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
        // Set before the init, so that after a failure neither the destructor nor the next Run
        // ends a state that is already gone.
        m_iLevel = kNone;
        m_stream = z_stream();
        // Negative window bits select raw deflate, without zlib's header and trailer, which would
        // otherwise stand between the joined blocks.
        if (deflateInit2(&m_stream, b.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        m_iLevel = b.level;
    } else if (deflateReset(&m_stream) != Z_OK) {
        return false;
    }
    // The dictionary ends right where the data starts, so one shorter than its room has to sit at
    // the end of that room.
    if (b.dictLength > 0 && deflateSetDictionary(&m_stream, b.Data() - b.dictLength, b.dictLength) != Z_OK)
        return false;

    // A block that is not the last ends with an empty stored block, which
    // leaves the stream on a byte boundary for the next one.
    const int flush = b.final ? Z_FINISH : Z_SYNC_FLUSH;
    m_stream.next_in = b.Data();
    m_stream.avail_in = b.dataLength;
    for (;;) {
        // With Z_SYNC_FLUSH zlib wants more than six free bytes on each call, or it may write the
        // flush marker again.
        if (b.output.size() - b.outLength < 64)
            b.output.resize(b.output.size() * 2);
        // Set anew on every pass, because the resize may have moved the buffer.
        m_stream.next_out = b.output.data() + b.outLength;
        m_stream.avail_out = static_cast<uInt>(b.output.size() - b.outLength);
        int ret = deflate(&m_stream, flush);
        b.outLength = static_cast<DWORD>(m_stream.next_out - b.output.data());
        if (ret == Z_STREAM_ERROR)
            return false;
        // For a block that is not the last, room left in the output shows that zlib had nothing
        // more to write. A full buffer may hide an unfinished flush, so another pass follows.
        if (b.final ? ret == Z_STREAM_END : (m_stream.avail_in == 0 && m_stream.avail_out != 0))
            return true;
    }
}

int CZipDeflatePool::DefaultThreads()
{
    // Asked for by every entry; the processors do not change while we run.
    static const int threads = [] {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        return std::clamp(static_cast<int>(si.dwNumberOfProcessors), 1, 8);
    }();
    return threads;
}

namespace {

// The pool's lock, held for a scope; it may be let go and taken again.
class PoolLock
{
public:
    explicit PoolLock(SRWLOCK& lock) : m_lock(lock), m_bHeld(false) { Lock(); }
    ~PoolLock()
    {
        if (m_bHeld)
            ReleaseSRWLockExclusive(&m_lock);
    }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;
    void Lock()
    {
        AcquireSRWLockExclusive(&m_lock);
        m_bHeld = true;
    }
    void Unlock()
    {
        m_bHeld = false;
        ReleaseSRWLockExclusive(&m_lock);
    }
    // Gives the lock up while asleep and holds it again on return. Wake-ups can be spurious, so
    // callers test their condition in a loop.
    void Wait(CONDITION_VARIABLE& cv) { SleepConditionVariableSRW(&cv, &m_lock, INFINITE, 0); }

private:
    SRWLOCK& m_lock;
    bool m_bHeld;
};

}  // namespace

CZipDeflatePool::CZipDeflatePool(int threads)
    : m_iRunning(0), m_iPriority(GetThreadPriority(GetCurrentThread())), m_bStop(false)
{
    InitializeSRWLock(&m_lock);
    InitializeConditionVariable(&m_work);
    InitializeConditionVariable(&m_done);
    // With the room reserved, push_back cannot throw and lose a thread that the destructor has to
    // join.
    m_threads.reserve(static_cast<size_t>(std::max(threads, 0)));
    // Fewer threads than asked (none at all) only cost speed: blocks the pool
    // cannot take are deflated by the caller. Each one starts suspended, so it
    // runs at the caller's priority from its first instruction.
    for (int i = 0; i < threads; i++) {
        HANDLE h = reinterpret_cast<HANDLE>(_beginthreadex(NULL, 0, &ThreadMain, this, CREATE_SUSPENDED, NULL));
        if (h == NULL)
            break;
        SetThreadPriority(h, m_iPriority);
        m_threads.push_back(h);
        ResumeThread(h);
    }
}

CZipDeflatePool::~CZipDeflatePool()
{
    {
        PoolLock guard(m_lock);
        m_bStop = true;
        for (CZipDeflateBlock* b : m_queue)
            b->busy = false;
        m_queue.clear();
    }
    WakeAllConditionVariable(&m_work);
    for (HANDLE h : m_threads) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
}

void CZipDeflatePool::Submit(CZipDeflateBlock* block, int priority)
{
    {
        PoolLock guard(m_lock);
        if (priority != m_iPriority) {
            for (HANDLE h : m_threads)
                SetThreadPriority(h, priority);
            m_iPriority = priority;
        }
        m_queue.push_back(block);
        block->busy = true;
    }
    // One new block needs one worker; a busy worker looks at the queue again by itself before it
    // sleeps.
    WakeConditionVariable(&m_work);
}

bool CZipDeflatePool::IsDone(const CZipDeflateBlock* block)
{
    PoolLock guard(m_lock);
    return !block->busy;
}

void CZipDeflatePool::Wait(const CZipDeflateBlock* block)
{
    PoolLock guard(m_lock);
    while (block->busy)
        guard.Wait(m_done);
}

void CZipDeflatePool::Cancel()
{
    PoolLock guard(m_lock);
    for (CZipDeflateBlock* b : m_queue) {
        b->busy = false;
        b->failed = true;
    }
    m_queue.clear();
    while (m_iRunning != 0)
        guard.Wait(m_done);
}

unsigned __stdcall CZipDeflatePool::ThreadMain(void* pPool)
{
    static_cast<CZipDeflatePool*>(pPool)->Work();
    return 0;
}

void CZipDeflatePool::Work()
{
    CZipBlockDeflater deflater;
    PoolLock guard(m_lock);
    for (;;) {
        while (!m_bStop && m_queue.empty())
            guard.Wait(m_work);
        if (m_bStop)
            return;
        CZipDeflateBlock* b = m_queue.front();
        m_queue.pop_front();
        // Counted under the same hold of the lock that took the block off the queue, so Cancel
        // finds each unfinished block either queued or running.
        ++m_iRunning;
        guard.Unlock();
        bool ok = false;
        // An exception leaving the thread function would end the process, so one thrown by Load
        // also just fails the block.
        try {
            // At level 0 Run is skipped, so outLength and crc keep their values unless Load sets
            // them.
            ok = b->Load() && (b->level == 0 || deflater.Run(*b));
        } catch (...) {
            ok = false;  // out of memory for a bigger output
        }
        guard.Lock();
        b->failed = !ok;
        b->busy = false;
        --m_iRunning;
        // Waiters for different blocks and Cancel share m_done, so all are woken and each checks
        // its own condition.
        WakeAllConditionVariable(&m_done);
    }
}
