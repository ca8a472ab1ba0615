/*
 * Locates, loads, searches and rewrites the directory at the end of a zip archive. Read works
 * backwards from the file's tail to the end record, lets Zip64 records override its values,
 * derives the length of a prefix and then parses the entries in order; Write produces the records
 * again from m_headers and m_szComment. Offsets kept here count from the archive's first byte, and
 * m_uBytesBeforeZip converts them to file positions. The two name maps cache positions in
 * m_headers: Find fills them on demand, Add extends them, and code that renames or moves entries
 * must call NamesChanged.
 */
#include "CZipCentralDir.h"

#include <algorithm>
#include "CZipException.h"
#include "CZipStorage.h"
#include "ZipFormat.h"

using namespace ZipFormat;

namespace {

// End record fields, offsets from the signature.
const UINT kEndDisk = 4, kEndCdDisk = 6, kEndEntriesOnDisk = 8, kEndEntries = 10, kEndCdSize = 12,
           kEndCdOffset = 16, kEndCommentLength = 20;
const DWORD kMaxCommentSpan = 0xFFFF + kEndRecordSize;
const DWORD kReadChunk = 65536;

}  // namespace

CZipCentralDir::CZipCentralDir() : m_uBytesBeforeZip(0), m_uCentralDirOffset(0), m_uSearchBufferSize(32768)
{
}

// m_uSearchBufferSize is kept: it is a setting for the next Read, not something learned from an
// archive.
void CZipCentralDir::Clear()
{
    m_headers.clear();
    NamesChanged();
    m_szComment.Empty();
    m_uBytesBeforeZip = 0;
    m_uCentralDirOffset = 0;
}

void CZipCentralDir::Read(CZipStorage& storage)
{
    Clear();
    CString path = storage.GetFilePath();
    ULONGLONG length = storage.GetLength();
    if (length < kEndRecordSize)
        CZipException::Throw(CZipException::cdirNotFound, path);

    // The tail holds the end record, its comment and whatever was appended;
    // the search reaches back a full comment plus the search buffer.
    ULONGLONG span = kMaxCommentSpan + std::max<DWORD>(m_uSearchBufferSize, 1024);
    // A file shorter than the span is read whole. The length check above leaves room for at least
    // one fixed end record, so the loop's start index cannot wrap.
    if (span > length)
        span = length;
    std::vector<BYTE> tail(static_cast<size_t>(span));
    ULONGLONG tailStart = length - span;
    storage.Seek(tailStart);
    storage.ReadExact(tail.data(), static_cast<DWORD>(span));

    bool found = false;
    ULONGLONG endPos = 0, cdSize = 0, cdOffset = 0;
    DWORD entries = 0;
    for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
        const BYTE* p = tail.data() + i;
        if (GetDword(p) != kEndSignature)
            continue;
        DWORD commentLen = GetWord(p + kEndCommentLength);
        // The comment must fit in the bytes that follow but may end before them, which is what
        // lets appended data through. With 30 bytes after the fixed part, a length of 10 is
        // accepted, while 31 means the signature turned up by chance.
        if (commentLen > tail.size() - i - kEndRecordSize)
            continue;
        endPos = tailStart + i;
        cdSize = GetDword(p + kEndCdSize);
        cdOffset = GetDword(p + kEndCdOffset);
        entries = GetWord(p + kEndEntries);
        if (GetWord(p + kEndDisk) != 0 || GetWord(p + kEndCdDisk) != 0 ||
            GetWord(p + kEndEntriesOnDisk) != entries)
            CZipException::Throw(CZipException::badZipFile, path);  // spanned archives are not read
        // A directory cannot be longer than what lies in front of its end record, so the search
        // goes on. kMax32 is let through because it marks a value held in the Zip64 records.
        if (cdSize != kMax32 && cdSize > endPos)
            continue;
        m_szComment = CString(reinterpret_cast<const char*>(p + kEndRecordSize), static_cast<int>(commentLen));
        found = true;
        break;
    }
    if (!found)
        CZipException::Throw(CZipException::cdirNotFound, path);

    // The directory ends where the end record begins, or where the Zip64
    // records in front of it begin. Streaming writers add those to small
    // archives too; their values are taken when they fit 32 bits.
    ULONGLONG cdEnd = endPos;
    size_t locator = static_cast<size_t>(endPos - tailStart);
    // The locator must touch the end record, and the Zip64 end record must touch the locator. The
    // offset stored in the locator is not used, so a prefix cannot mislead this step.
    if (locator >= kZip64LocatorSize && GetDword(&tail[locator - kZip64LocatorSize]) == kZip64LocatorSignature) {
        size_t record = locator - kZip64LocatorSize;
        if (record < kZip64EndSize || GetDword(&tail[record - kZip64EndSize]) != kZip64EndSignature)
            CZipException::Throw(CZipException::badZipFile, path);
        const BYTE* p = &tail[record - kZip64EndSize];
        ULONGLONG entries64 = GetQword(p + 32), size64 = GetQword(p + 40), offset64 = GetQword(p + 48);
        if (entries64 >= kMax16 || size64 >= kMax32 || offset64 >= kMax32)
            CZipException::Throw(CZipException::tooBigSize, path);
        entries = static_cast<DWORD>(entries64);
        cdSize = size64;
        cdOffset = offset64;
        cdEnd = tailStart + record - kZip64EndSize;
    } else if (cdOffset == kMax32 || entries == kMax16) {
        CZipException::Throw(CZipException::tooBigSize, path);
    }
    if (cdSize > cdEnd)
        CZipException::Throw(CZipException::badZipFile, path);
    // Anything in front of the archive's first byte is a prefix.
    ULONGLONG cdStart = cdEnd - cdSize;
    // The stored offset leaves out a prefix; the position worked out from the end includes it. A
    // directory ending at 1500 with size 200 starts at 1300, so a stored offset of 1000 gives a
    // prefix of 300. An offset above 1300 would make the subtraction wrap.
    if (cdStart < cdOffset)
        CZipException::Throw(CZipException::badZipFile, path);
    m_uBytesBeforeZip = cdStart - cdOffset;
    m_uCentralDirOffset = cdOffset;
    // Every record takes at least its fixed part.
    if (cdSize < static_cast<ULONGLONG>(entries) * kCentralHeaderSize)
        CZipException::Throw(CZipException::badZipFile, path);

    storage.Seek(cdStart);
    std::string buf;
    size_t pos = 0;
    ULONGLONG left = cdSize;
    m_headers.reserve(entries);
    for (DWORD n = 0; n < entries; n++) {
        // Keep at least one largest possible record in the buffer.
        const size_t kMaxRecord = kCentralHeaderSize + 3 * 0xFFFF;
        // Used bytes are dropped only at a refill, not after each record. Once left is 0 the
        // buffer may hold less than a largest record, so ReadCentral is given the exact number of
        // bytes remaining.
        if (buf.size() - pos < kMaxRecord && left > 0) {
            buf.erase(0, pos);
            pos = 0;
            while (buf.size() < kMaxRecord + kReadChunk && left > 0) {
                DWORD chunk = left < kReadChunk ? static_cast<DWORD>(left) : kReadChunk;
                size_t old = buf.size();
                buf.resize(old + chunk);
                storage.ReadExact(&buf[old], chunk);
                left -= chunk;
            }
        }
        auto header = std::make_unique<CZipFileHeader>();
        size_t used = 0;
        if (!header->ReadCentral(reinterpret_cast<const BYTE*>(buf.data()) + pos, buf.size() - pos, &used))
            CZipException::Throw(CZipException::badZipFile, path);
        pos += used;
        // Local headers come before the directory, so an entry pointing at or past its start is
        // damaged.
        if (header->m_uOffset >= cdOffset)
            CZipException::Throw(CZipException::badZipFile, path);
        m_headers.push_back(std::move(header));
    }
}

void CZipCentralDir::Write(CZipStorage& storage)
{
    ULONGLONG start = storage.GetPosition() - m_uBytesBeforeZip;
    std::string out;
    for (const auto& h : m_headers) {
        h->WriteCentral(out);
        if (out.size() >= kReadChunk) {
            storage.Write(out.data(), static_cast<DWORD>(out.size()));
            out.clear();
        }
    }
    // Adds the records already flushed to those still in out. Without a prefix, start 1000,
    // position 66600 and 400 pending bytes give 65600 + 400 = 66000.
    ULONGLONG cdSize = storage.GetPosition() - m_uBytesBeforeZip - start + out.size();
    // The limits themselves are refused too, since those values are Zip64 marks in these fields.
    // Passing this check also makes the narrowing casts below lossless.
    if (start + cdSize >= kMax32 || m_headers.size() >= kMax16)
        CZipException::Throw(CZipException::tooBigSize, storage.GetFilePath());
    BYTE end[kEndRecordSize];
    WORD count = static_cast<WORD>(m_headers.size());
    PutDword(end, kEndSignature);
    PutWord(end + kEndDisk, 0);
    PutWord(end + kEndCdDisk, 0);
    PutWord(end + kEndEntriesOnDisk, count);
    PutWord(end + kEndEntries, count);
    PutDword(end + kEndCdSize, static_cast<DWORD>(cdSize));
    PutDword(end + kEndCdOffset, static_cast<DWORD>(start));
    int commentLen = std::min(m_szComment.GetLength(), 0xFFFF);
    PutWord(end + kEndCommentLength, static_cast<WORD>(commentLen));
    out.append(reinterpret_cast<char*>(end), kEndRecordSize);
    out.append(m_szComment.GetString(), commentLen);
    storage.Write(out.data(), static_cast<DWORD>(out.size()));
    m_uCentralDirOffset = start;
}

void CZipCentralDir::Add(std::unique_ptr<CZipFileHeader> header)
{
    // The position the header is about to take, so it must be read before the push. An empty map
    // is left for Find to build, and emplace keeps the earlier entry when names repeat.
    int index = GetCount();
    if (!m_exactIndex.empty())
        m_exactIndex.emplace(Key(header->GetFileName(), false), index);
    if (!m_foldedIndex.empty())
        m_foldedIndex.emplace(Key(header->GetFileName(), true), index);
    m_headers.push_back(std::move(header));
}

void CZipCentralDir::Remove(const std::vector<int>& sortedIndexes)
{
    // Goes from the highest index down so that the remaining ones stay valid: for {1, 3}, erasing
    // 1 first would move entry 3 to 2. The indexes must be ascending, without duplicates and in
    // range.
    for (auto it = sortedIndexes.rbegin(); it != sortedIndexes.rend(); ++it)
        m_headers.erase(m_headers.begin() + *it);
    NamesChanged();
}

std::string CZipCentralDir::Key(LPCTSTR lpszName, bool bFold)
{
    std::string key(lpszName);
    for (char& c : key) {
        if (c == '/')
            c = '\\';
    }
    if (bFold && !key.empty())
        CharUpperBuffA(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

void CZipCentralDir::BuildIndex(bool bFold)
{
    auto& index = bFold ? m_foldedIndex : m_exactIndex;
    index.clear();
    // The first of several entries with one name wins, as a scan would.
    for (int i = 0; i < GetCount(); i++)
        index.emplace(Key(m_headers[i]->GetFileName(), bFold), i);
}

int CZipCentralDir::Find(LPCTSTR lpszName, bool bCaseSensitive, bool bFileNameOnly)
{
    std::string key = Key(lpszName, !bCaseSensitive);
    if (bFileNameOnly) {
        for (int i = 0; i < GetCount(); i++) {
            std::string name = Key(m_headers[i]->GetFileName(), !bCaseSensitive);
            // Starts before the last character so that a folder's closing separator is not taken
            // for the one in front of its name: "a\b\" becomes "b\", not an empty string. The key
            // keeps its own path, so callers pass a bare name here.
            size_t slash = name.find_last_of('\\', name.size() > 1 ? name.size() - 2 : 0);
            if (slash != std::string::npos && slash + 1 < name.size())
                name.erase(0, slash + 1);
            if (name == key)
                return i;
        }
        return -1;
    }
    auto& index = bCaseSensitive ? m_exactIndex : m_foldedIndex;
    if (index.empty() && !m_headers.empty())
        BuildIndex(!bCaseSensitive);
    auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
}
