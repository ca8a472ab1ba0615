// Deflate of one entry on several threads. The entry's data is cut into
// blocks of a fixed size; each block is deflated alone, primed with the
// 32 KiB before it, and ends on a byte boundary (the last one closes the
// stream), so the blocks joined in order form one raw deflate stream. Which
// thread made a block never shows in its bytes.
#pragma once
#include <windows.h>
#include <deque>
#include <vector>
#include <zlib.h>

struct CZipDeflateBlock
{
    enum : DWORD {
        kDictSize = 32768,    // deflate's window
        kDataSize = 131072,
    };

    CZipDeflateBlock();
    virtual ~CZipDeflateBlock() = default;
    // Fills the data before it is deflated, on the worker; FALSE fails the block.
    virtual bool Load() { return true; }
    BYTE* Data() { return input.data() + kDictSize; }
    const BYTE* Data() const { return input.data() + kDictSize; }
    // Worst case of deflate's output for n bytes, flush marker included.
    static DWORD Bound(DWORD n) { return n + (n >> 10) + 64; }

    std::vector<BYTE> input;  // the dictionary's room, then the data
    DWORD dictLength;
    DWORD dataLength;
    int level;                // 0: loaded only, not deflated
    bool final;
    std::vector<BYTE> output;
    DWORD outLength;
    DWORD crc;                // of the data alone
    bool failed;
    bool busy;                // queued or being deflated; guarded by the pool's lock
};

// A deflate state kept from block to block: reset, not made again, unless
// the level changes.
class CZipBlockDeflater
{
public:
    CZipBlockDeflater();
    ~CZipBlockDeflater();
    CZipBlockDeflater(const CZipBlockDeflater&) = delete;
    CZipBlockDeflater& operator=(const CZipBlockDeflater&) = delete;

    // Fills the block's output, length and crc; FALSE when zlib fails.
    bool Run(CZipDeflateBlock& block);

private:
    z_stream m_stream;
    int m_iLevel;  // of the state in m_stream; kNone when there is none
    enum { kNone = -100 };
};

// Worker threads of one archive. They are the system's own threads, started
// at the caller's priority and joined by the destructor: none outlives the
// pool, so none is left for the process's exit.
class CZipDeflatePool
{
public:
    explicit CZipDeflatePool(int threads);
    // Queued blocks are dropped; blocks being deflated are finished first.
    ~CZipDeflatePool();
    CZipDeflatePool(const CZipDeflatePool&) = delete;
    CZipDeflatePool& operator=(const CZipDeflatePool&) = delete;

    // May be fewer than asked when the system refused threads.
    int GetThreads() const { return static_cast<int>(m_threads.size()); }
    // Every worker, idle or not, takes the given thread priority.
    void Submit(CZipDeflateBlock* block, int priority);
    bool IsDone(const CZipDeflateBlock* block);
    void Wait(const CZipDeflateBlock* block);
    // Drops the queued blocks and waits for those being deflated.
    void Cancel();

    // One worker per processor, at most 8.
    static int DefaultThreads();

private:
    static unsigned __stdcall ThreadMain(void* pPool);
    void Work();

    SRWLOCK m_lock;
    CONDITION_VARIABLE m_work;  // a block queued, or the stop
    CONDITION_VARIABLE m_done;  // a block finished
    std::deque<CZipDeflateBlock*> m_queue;
    int m_iRunning;
    int m_iPriority;
    bool m_bStop;
    std::vector<HANDLE> m_threads;
};
