// Small files the caller is about to add, read and deflated on worker
// threads while earlier entries are written. A file is one block, deflated
// alone and closed, as the writer deflates an entry of one block itself, so
// an entry's bytes are the same whichever road made them. A fixed number of
// files is in flight; nothing runs once Drop returns.
#pragma once
#include <afx.h>
#include <deque>
#include <memory>
#include <vector>
#include "CZipDeflatePool.h"

struct CZipReadAheadFile : CZipDeflateBlock
{
    bool Load() override;

    CString path;
    ULONGLONG size = 0;       // as the file was when it was read
    FILETIME written = {};
};

class CZipReadAhead
{
public:
    enum { kInFlight = 8 };
    static const DWORD kMaxSize = CZipDeflateBlock::kDataSize;
    // Below this the worker's own open of the file costs more than the
    // deflate it takes off the writer.
    static const DWORD kMinSize = 8192;

    CZipReadAhead() = default;
    ~CZipReadAhead() { Drop(); }
    CZipReadAhead(const CZipReadAhead&) = delete;
    CZipReadAhead& operator=(const CZipReadAhead&) = delete;

    bool HasRoom() const { return m_files.size() < kInFlight; }
    // Queues the file to be read and deflated at level (0: read only) on
    // that many workers; FALSE when there is no room.
    bool Add(const CString& path, int level, int threads);
    // The finished work for path, valid until the next call; NULL when path
    // was not queued or could not be read. Files queued before it are
    // dropped: the caller passed them over.
    CZipReadAheadFile* Take(const CString& path);
    // Drops every file and joins the workers.
    void Drop();
    // Waits until every queued file is finished.
    void Wait();
    size_t GetCount() const { return m_files.size(); }

private:
    void Recycle(std::unique_ptr<CZipReadAheadFile> file);

    std::unique_ptr<CZipDeflatePool> m_pPool;
    int m_iThreads = 0;
    std::deque<std::unique_ptr<CZipReadAheadFile>> m_files;
    std::unique_ptr<CZipReadAheadFile> m_pTaken;
    std::vector<std::unique_ptr<CZipReadAheadFile>> m_spare;
};
