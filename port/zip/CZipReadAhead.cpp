/*
 * Prepares queued files on a worker pool and hands them back in the order the caller asks for
 * them. Add gives the pool a raw pointer while m_files keeps ownership, so a file must be waited
 * for before it is reused. Take moves the wanted file to m_pTaken, and the next Take passes it to
 * m_spare, from which Add draws.
 */
#include "CZipReadAhead.h"

bool CZipReadAheadFile::Load()
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION fi;
    // A file of 4 GB or more, or one larger than the block's buffer, is refused.
    bool ok = GetFileInformationByHandle(h, &fi) && fi.nFileSizeHigh == 0 && fi.nFileSizeLow <= kDataSize;
    DWORD got = 0;
    while (ok && got < fi.nFileSizeLow) {
        DWORD n = 0;
        // Zero bytes before the recorded size means the file became shorter, so loading fails. An
        // empty file skips the loop and loads with length 0.
        ok = ReadFile(h, Data() + got, fi.nFileSizeLow - got, &n, NULL) && n > 0;
        got += n;
    }
    CloseHandle(h);
    if (!ok)
        return false;
    size = got;
    written = fi.ftLastWriteTime;
    dictLength = 0;
    dataLength = got;
    final = true;
    return true;
}

bool CZipReadAhead::Add(const CString& path, int level, int threads)
{
    if (!HasRoom() || threads < 2)
        return false;
    if (m_pPool && m_iThreads != threads)
        Drop();
    if (!m_pPool) {
        m_pPool = std::make_unique<CZipDeflatePool>(threads);
        m_iThreads = threads;
        if (m_pPool->GetThreads() == 0) {
            m_pPool.reset();
            return false;
        }
    }
    std::unique_ptr<CZipReadAheadFile> file;
    if (!m_spare.empty()) {
        file = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        file = std::make_unique<CZipReadAheadFile>();
    }
    file->path = path;
    file->size = 0;
    file->level = level;
    file->failed = false;
    m_pPool->Submit(file.get(), GetThreadPriority(GetCurrentThread()));
    m_files.push_back(std::move(file));
    return true;
}

void CZipReadAhead::Recycle(std::unique_ptr<CZipReadAheadFile> file)
{
    if (file)
        m_spare.push_back(std::move(file));
}

CZipReadAheadFile* CZipReadAhead::Take(const CString& path)
{
    Recycle(std::move(m_pTaken));
    size_t k = 0;
    while (k < m_files.size() && m_files[k]->path != path)
        ++k;
    if (k == m_files.size())
        return NULL;
    // With A, B and C queued, Take of B waits for A and recycles it, keeps B, and leaves C queued.
    for (size_t i = 0; i <= k; i++) {
        std::unique_ptr<CZipReadAheadFile> file = std::move(m_files.front());
        m_files.pop_front();
        m_pPool->Wait(file.get());
        if (i < k)
            Recycle(std::move(file));
        else
            m_pTaken = std::move(file);
    }
    return m_pTaken->failed ? NULL : m_pTaken.get();
}

void CZipReadAhead::Wait()
{
    for (auto& file : m_files)
        m_pPool->Wait(file.get());
}

void CZipReadAhead::Drop()
{
    if (m_pPool)
        m_pPool->Cancel();
    // The pool goes before the files because it was given raw pointers to them.
    m_pPool.reset();
    m_files.clear();
    m_pTaken.reset();
    m_spare.clear();
}
