// Reading entries: extraction to a folder or a stream, the test, and the
// entry-by-entry reading they are built on.
#include "CZipArchive.h"

#include "SafeNames.h"
#include "ZipFormat.h"

using namespace ZipFormat;

namespace {

// Reads one entry at a time through a decompressor and a storage position that the whole archive
// shares. OpenFile places the storage at the entry's data and marks it open, ReadFile is called
// until it returns less than asked for, and CloseFile compares length and CRC and frees the
// archive for the next entry. The extraction and test methods run that sequence, and after an
// exception they close without the check. OpenFile and GetLocalExtraField refuse to start while an
// entry is open, since moving the storage would shift the place the decompressor reads from.
const UINT kKencHeaderSize = 64;
const UINT kLocalNameLength = 26, kLocalExtraLength = 28;

// The byte of a ZIP-password entry's header that the right password gives.
BYTE CheckByteOf(const CZipFileHeader& h)
{
    // With a data descriptor the CRC is not yet known when the header is written, so the high byte
    // of the time stands in for it. A time of 0x6B3A gives 0x6B, a CRC of 0x12345678 gives 0x12.
    return h.IsDataDescriptor() ? static_cast<BYTE>(h.m_uModTime >> 8) : static_cast<BYTE>(h.m_uCrc32 >> 24);
}

void CreateParentFolders(const CString& filePath)
{
    int slash = filePath.ReverseFind('\\');
    if (slash <= 0)
        return;
    CString folder = filePath.Left(slash);
    if (folder.GetLength() == 2 && folder[1] == ':')
        return;
    CZipArchive::CreateFolders(folder);
}

void ApplyTime(HANDLE hFile, const CZipFileHeader& h, time_t given = 0)
{
    const time_t t = given > 0 ? given : h.GetTime();
    if (t > 0) {
        // FILETIME counts 100-nanosecond steps from 1601 and time_t counts seconds from 1970, so
        // the seconds are scaled and the distance between the two starts is added. One second past
        // 1970 becomes 116444736010000000.
        const ULONGLONG ticks = static_cast<ULONGLONG>(t) * 10000000ULL + 116444736000000000ULL;
        FILETIME utc = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        SetFileTime(hFile, NULL, NULL, &utc);
    }
}

DWORD EntryAttributes(const CZipFileHeader& h)
{
    // Only these four bits are taken from the entry. The directory bit comes from IsDirectory
    // instead, and a result of zero becomes FILE_ATTRIBUTE_NORMAL, the value Windows uses for a
    // file without attributes.
    DWORD attr = h.GetSystemAttr() &
                 (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (h.IsDirectory())
        attr |= FILE_ATTRIBUTE_DIRECTORY;
    return attr == 0 ? FILE_ATTRIBUTE_NORMAL : attr;
}

void ApplyAttributes(LPCTSTR lpszPath, const CZipFileHeader& h)
{
    const DWORD attr = EntryAttributes(h);
    // Looking costs less than writing, and a new file mostly has them already.
    if (GetFileAttributesA(lpszPath) != attr)
        SetFileAttributesA(lpszPath, attr);
}

void ApplyTimeAndAttributes(LPCTSTR lpszPath, const CZipFileHeader& h)
{
    // Windows opens a folder this way only with FILE_FLAG_BACKUP_SEMANTICS, and extracted folders
    // are stamped here too. If the open fails the time is skipped but the attributes are still
    // applied.
    HANDLE hFile = CreateFileA(lpszPath, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (hFile != INVALID_HANDLE_VALUE) {
        ApplyTime(hFile, h);
        CloseHandle(hFile);
    }
    ApplyAttributes(lpszPath, h);
}

// A new file at the path, or the end of the one there to append to.
bool OpenOutput(CZipFile& out, const CString& outPath, bool bAppend)
{
    CreateParentFolders(outPath);
    DWORD existing = bAppend ? GetFileAttributesA(outPath) : INVALID_FILE_ATTRIBUTES;
    if (bAppend && existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY)) {
        // A read-only file cannot be opened for writing, so the bit is cleared before the append.
        if (existing & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesA(outPath, existing & ~FILE_ATTRIBUTE_READONLY);
        if (!out.OpenAsGiven(outPath, CZipFile::modeWrite | CZipFile::shareDenyWrite, 0, false))
            return false;
        out.SeekToEnd();
        return true;
    }
    return out.OpenAsGiven(outPath, CZipFile::modeCreate | CZipFile::modeWrite | CZipFile::shareDenyWrite, 0, false);
}

}  // namespace

CString CZipArchive::SafeRelativeName(const CString& name)
{
    if (!IsSafeRelativeName(name))
        return CString();
    CString n = name;
    n.Replace('/', '\\');
    return n;
}

CString CZipArchive::PredictExtractedFileName(LPCTSTR lpszFileNameInZip, LPCTSTR lpszPath, bool bFullPath,
                                              LPCTSTR lpszNewName) const
{
    CString name = lpszNewName != NULL && *lpszNewName ? lpszNewName : lpszFileNameInZip;
    name.Replace('/', '\\');
    if (bFullPath) {
        name = SafeRelativeName(name);
        name.TrimRight('\\');
    } else {
        // Trailing separators go first, or a folder entry such as docs/sub/ would leave nothing
        // after its last separator. Here it gives sub, and docs/a.txt gives a.txt, which is
        // checked only after the cut.
        name.TrimRight('\\');
        int slash = name.ReverseFind('\\');
        if (slash >= 0)
            name = name.Mid(slash + 1);
        if (!IsSafeRelativeName(name, FALSE))
            name.Empty();
    }
    if (name.IsEmpty())
        return CString();
    CString folder = lpszPath != NULL ? lpszPath : "";
    folder.TrimRight("\\/");
    return folder.IsEmpty() ? name : folder + "\\" + name;
}

void CZipArchive::SeekEntryData(const CZipFileHeader& h)
{
    const CString path = m_storage.GetFilePath();
    // Offsets recorded in the archive count from where the zip begins. The bytes in front of it
    // are added only for the seeks, and the bounds test below works without them.
    const ULONGLONG before = m_centralDir.m_uBytesBeforeZip;
    m_storage.Seek(before + h.m_uOffset);
    BYTE local[kLocalHeaderSize];
    m_storage.ReadExact(local, kLocalHeaderSize);
    if (GetDword(local) != kLocalSignature)
        CZipException::Throw(CZipException::badZipFile, path);
    // The name and extra lengths are read from the local header because they may differ from those
    // in the central directory. With an offset of 100, a 30-byte header, a 5-byte name and no
    // extra field, the data starts at 135.
    const ULONGLONG dataStart = h.m_uOffset + kLocalHeaderSize +
                                static_cast<ULONGLONG>(GetWord(local + kLocalNameLength)) +
                                GetWord(local + kLocalExtraLength);
    if (dataStart + h.m_uComprSize > m_centralDir.m_uCentralDirOffset)
        CZipException::Throw(CZipException::badZipFile, path);
    m_storage.Seek(before + dataStart);
}

bool CZipArchive::OpenFile(WORD uIndex)
{
    // A wrong state, index or method returns false, while a bad local header, a cut crypt header
    // or a refused password throws.
    if (IsClosed() || uIndex >= m_centralDir.GetCount() || m_iFileOpened != nothing)
        return false;
    const CZipFileHeader* h = m_centralDir[uIndex];
    if (h->m_uMethod != kMethodStored && h->m_uMethod != kMethodDeflated)
        return false;
    CString path = m_storage.GetFilePath();
    SeekEntryData(*h);
    DWORD compressed = h->m_uComprSize;
    bool zipCrypt = h->IsEncrypted();
    if (zipCrypt) {
        if (m_szZipPassword.IsEmpty())
            CZipException::Throw(CZipException::badPassword, path);
        // Tested before the subtraction below, which would otherwise wrap to a huge remaining
        // length.
        if (compressed < kCryptHeaderSize)
            CZipException::Throw(CZipException::badZipFile, path);
        BYTE cryptHeader[kCryptHeaderSize];
        m_storage.ReadExact(cryptHeader, kCryptHeaderSize);
        m_cryptograph.Init(m_szZipPassword, m_szZipPassword.GetLength());
        // This compares one byte, so a wrong password can pass. ReadFile and CloseFile ask the
        // other entries when the data then turns out bad.
        if (!m_cryptograph.CheckHeader(cryptHeader, CheckByteOf(*h)))
            CZipException::Throw(CZipException::badPassword, path);
        compressed -= kCryptHeaderSize;
    }
    m_compressor.InitDecompress(&m_storage, h->m_uMethod, zipCrypt ? &m_cryptograph : NULL, compressed,
                                h->m_uUncomprSize, m_iGeneralBufferSize);
    m_uReadIndex = uIndex;
    // Set last, so that a refusal or an exception above leaves the archive with nothing open.
    m_iFileOpened = reading;
    return true;
}

bool CZipArchive::IsPasswordRefusedElsewhere(WORD uIndex)
{
    // A few agreeing entries leave a wrong password one chance in 256 to the
    // power of their number.
    const int kMostChecked = 8;
    // True means another encrypted entry contradicts the password. False only means no
    // contradiction was found, as when there is no other encrypted entry to ask.
    if (uIndex >= m_centralDir.GetCount() || !m_centralDir[uIndex]->IsEncrypted() || m_szZipPassword.IsEmpty())
        return false;
    int checked = 0;
    for (int i = 0; i < m_centralDir.GetCount() && checked < kMostChecked; ++i) {
        const CZipFileHeader* h = m_centralDir[i];
        if (i == uIndex || !h->IsEncrypted() || h->m_uComprSize < kCryptHeaderSize)
            continue;
        BYTE cryptHeader[kCryptHeaderSize];
        try {
            SeekEntryData(*h);
            m_storage.ReadExact(cryptHeader, kCryptHeaderSize);
        } catch (CException* e) {
            e->Delete();
            continue;  // a damaged entry says nothing of the password
        }
        // A cryptograph of its own keeps m_cryptograph's state out of this, but the storage
        // position does move, so callers ask only once reading the entry has failed.
        CZipCryptograph other;
        other.Init(m_szZipPassword, m_szZipPassword.GetLength());
        if (!other.CheckHeader(cryptHeader, CheckByteOf(*h)))
            return true;
        ++checked;
    }
    return false;
}

// Gives the extra field of the local header, which may differ from the central one. An entry
// without one gives true and an empty string; false means it could not be read.
bool CZipArchive::GetLocalExtraField(WORD uIndex, std::string& extra)
{
    extra.clear();
    if (IsClosed() || uIndex >= m_centralDir.GetCount() || m_iFileOpened != nothing)
        return false;
    const CZipFileHeader* h = m_centralDir[uIndex];
    try {
        m_storage.Seek(m_centralDir.m_uBytesBeforeZip + h->m_uOffset);
        BYTE local[kLocalHeaderSize];
        m_storage.ReadExact(local, kLocalHeaderSize);
        if (GetDword(local) != kLocalSignature)
            return false;
        WORD nameLen = GetWord(local + kLocalNameLength);
        WORD extraLen = GetWord(local + kLocalExtraLength);
        if (h->m_uOffset + kLocalHeaderSize + static_cast<ULONGLONG>(nameLen) + extraLen >
            m_centralDir.m_uCentralDirOffset)
            return false;
        m_storage.Seek(m_centralDir.m_uBytesBeforeZip + h->m_uOffset + kLocalHeaderSize + nameLen);
        extra.resize(extraLen);
        if (extraLen > 0)
            m_storage.ReadExact(&extra[0], extraLen);
    } catch (CException* e) {
        e->Delete();
        // The resize may already have filled the string with zero bytes, which must not pass for a
        // field.
        extra.clear();
        return false;
    }
    return true;
}

DWORD CZipArchive::ReadFile(void* pBuf, DWORD uSize)
{
    if (m_iFileOpened != reading)
        return 0;
    try {
        return m_compressor.Decompress(pBuf, uSize);
    } catch (CZipException* e) {
        // Data deciphered with a wrong password usually looks damaged to the decompressor. Only a
        // badZipFile error is looked into, and it is reported as badPassword when another entry
        // contradicts the password; other errors pass through unchanged.
        if (e->m_iCause != CZipException::badZipFile || !IsPasswordRefusedElsewhere(m_uReadIndex))
            throw;
        e->Delete();
        CZipException::Throw(CZipException::badPassword, m_storage.GetFilePath());
    }
}

int CZipArchive::CloseFile(LPCTSTR lpszFilePath, bool bAfterException)
{
    if (m_iFileOpened != reading)
        return 0;
    // Cleared before anything below can throw, so the archive is free for another entry whatever
    // the outcome.
    m_iFileOpened = nothing;
    if (bAfterException) {
        m_compressor.End();
        return 1;
    }
    const CZipFileHeader* h = m_centralDir[m_uReadIndex];
    // A read broken off before the end of the entry fails this test as well, so it never counts as
    // whole.
    bool ok = m_compressor.IsComplete() && m_compressor.m_uUncompressed == h->m_uUncomprSize &&
              m_compressor.m_uCrc32 == h->m_uCrc32;
    m_compressor.End();
    if (ok && lpszFilePath != NULL)
        ApplyTimeAndAttributes(lpszFilePath, *h);
    if (!ok && IsPasswordRefusedElsewhere(m_uReadIndex))
        CZipException::Throw(CZipException::badPassword, m_storage.GetFilePath());
    return ok ? 1 : -1;
}

bool CZipArchive::ExtractFile(WORD uIndex, LPCTSTR lpszPath, bool bFullPath, LPCTSTR lpszNewName, DWORD nBufSize,
                              DWORD nPlainLength)
{
    // The time holds for one extraction. It is taken and cleared ahead of the refusals below, so a
    // refused call cannot pass it on to the next entry.
    const time_t givenTime = m_tNextExtractTime;
    m_tNextExtractTime = 0;
    bool noFolder = lpszPath == NULL || *lpszPath == '\0';
    if (nBufSize == 0 && noFolder)
        return false;
    if (nBufSize == 0)
        nBufSize = zipDefaultBufSize;
    if (IsClosed() || uIndex >= m_centralDir.GetCount() || m_iFileOpened != nothing)
        return false;
    CZipFileHeader header = *m_centralDir[uIndex];
    // Only entries stored under the suffix are enciphered; anything else in
    // the archive is extracted as it is. The suffix comes off the entry's own
    // name only: a name the caller gives is the file's name.
    CString entryName = header.GetFileName();
    // With encryption on, report.txt.kenc is deciphered to report.txt, and the comparison ignores
    // case.
    bool kenc = IsEncrypting() && entryName.Right(m_iSuffixLength).CompareNoCase(m_csSuffix) == 0;
    CString name = lpszNewName != NULL && *lpszNewName ? CString(lpszNewName)
                   : kenc                              ? entryName.Left(entryName.GetLength() - m_iSuffixLength)
                                                       : entryName;
    CString outPath = PredictExtractedFileName(name, lpszPath, bFullPath);
    if (outPath.IsEmpty() || outPath.GetLength() >= MAX_PATH)
        return false;
    if (header.IsDirectory()) {
        CreateFolders(outPath);
        ApplyTimeAndAttributes(outPath, header);
        return true;
    }

    return WriteEntry(uIndex, header, kenc, outPath, NULL, nBufSize, nPlainLength, givenTime);
}

bool CZipArchive::ExtractFile(WORD uIndex, HANDLE hFile, LPCTSTR lpszFilePath, DWORD nBufSize, DWORD nPlainLength,
                              DWORD* pAttributes)
{
    const time_t givenTime = m_tNextExtractTime;
    m_tNextExtractTime = 0;
    if (nBufSize == 0)
        nBufSize = zipDefaultBufSize;
    if (hFile == NULL || hFile == INVALID_HANDLE_VALUE || IsClosed() || uIndex >= m_centralDir.GetCount() ||
        m_iFileOpened != nothing)
        return false;
    CZipFileHeader header = *m_centralDir[uIndex];
    if (header.IsDirectory())
        return false;
    if (pAttributes != NULL)
        *pAttributes = EntryAttributes(header);
    CString entryName = header.GetFileName();
    bool kenc = IsEncrypting() && entryName.Right(m_iSuffixLength).CompareNoCase(m_csSuffix) == 0;
    return WriteEntry(uIndex, header, kenc, lpszFilePath != NULL ? lpszFilePath : "", hFile, nBufSize, nPlainLength,
                      givenTime);
}

// The data of one entry into the file at outPath, which is opened here and
// then takes the entry's attributes, or into hGiven as it stands, which stays
// open and whose attributes are its owner's. Either takes the time.
bool CZipArchive::WriteEntry(WORD uIndex, const CZipFileHeader& header, bool kenc, const CString& outPath,
                             HANDLE hGiven, DWORD nBufSize, DWORD nPlainLength, time_t givenTime)
{
    CZipActionCallback* pCallback = BeginCallback(cbExtract, header.GetFileName(), outPath, header.m_uUncomprSize);
    CZipFile out;
    int abortCode = 0;
    bool ok = false;
    // Deciphering takes whole cipher blocks, so the read size for enciphered entries is fixed and
    // the caller's buffer size is not used.
    DWORD readSize = kenc ? CZipAddNewFileInfo::kDefaultBufSize : nBufSize;
    std::vector<BYTE> readBuf(readSize);
    std::vector<BYTE> plainBuf(kenc ? std::max<DWORD>(m_iGeneralBufferSize, readSize) : 0);
    try {
        if (!OpenFile(uIndex)) {
            EndCallback(pCallback);
            return false;
        }
        // The entry's own header decides before the output is touched: it
        // must be ours, of this archive's key size and password, and agree
        // with the stored length and the length the caller expects.
        ULONGLONG limit = 0;
        if (kenc) {
            BYTE kencHeader[kKencHeaderSize];
            DWORD got = 0;
            while (got < kKencHeaderSize) {
                DWORD n = ReadFile(kencHeader + got, kKencHeaderSize - got);
                if (n == 0)
                    break;
                got += n;
            }
            if (got < kKencHeaderSize || !KencPlainSize(kencHeader, header.m_uUncomprSize, limit) ||
                (nPlainLength != 0 && limit != nPlainLength)) {
                // Closed as after an exception, since the entry was not read to its end and its
                // check would fail.
                CloseFile(NULL, true);
                EndCallback(pCallback);
                return false;
            }
        }
        const bool opened =
            hGiven != NULL ? out.Attach(hGiven, outPath) : OpenOutput(out, outPath, m_bAppendOnExtract != FALSE);
        if (!opened) {
            CloseFile(NULL, true);
            EndCallback(pCallback);
            return false;
        }

        ULONGLONG written = 0;
        for (;;) {
            DWORD n = ReadFile(readBuf.data(), readSize);
            const BYTE* data = readBuf.data();
            DWORD length = n;
            if (kenc && n > 0) {
                if (!KencDecrypt(readBuf.data(), plainBuf.data(), n)) {
                    abortCode = CZipException::abortedAction;
                    break;
                }
                data = plainBuf.data();
                // Deciphered data can run past the plain length, and the surplus is dropped. With
                // a limit of 100 and 112 bytes read at the start, 100 are written; once 100 are
                // written, further bytes count as 0.
                if (written + length > limit)
                    length = static_cast<DWORD>(limit > written ? limit - written : 0);
            }
            out.Write(data, length);
            written += length;
            if (pCallback != NULL && !pCallback->AddActionBytes(n)) {
                // A stop with data still to come leaves a partial file and is abortedAction. A
                // stop on the last block leaves nothing missing and is abortedSafely.
                bool more = n == readSize && m_compressor.m_uUncompressed < header.m_uUncomprSize;
                abortCode = more ? CZipException::abortedAction : CZipException::abortedSafely;
                break;
            }
            if (n < readSize)
                break;
        }
        if (kenc) {
            // SecureZeroMemory is used because the compiler may drop an ordinary clearing of
            // buffers that are not read again.
            SecureZeroMemory(readBuf.data(), readBuf.size());
            SecureZeroMemory(plainBuf.data(), plainBuf.size());
        }
        // Checked before the output is closed, so that a whole file takes its
        // time through the handle already open.
        ok = CloseFile(NULL) == 1;
        // A file that was appended to, cancelled or found damaged is not stamped with the entry's
        // time and attributes.
        const bool stamp = ok && !m_bAppendOnExtract && abortCode == 0;
        if (stamp)
            ApplyTime(out.GetHandle(), header, givenTime);
        out.Close();
        if (stamp && hGiven == NULL)
            ApplyAttributes(outPath, header);
        // A cancel on the last block keeps its milder code only if the entry passed its check.
        if (!ok && abortCode == CZipException::abortedSafely)
            abortCode = CZipException::abortedAction;
    } catch (...) {
        if (kenc) {
            SecureZeroMemory(readBuf.data(), readBuf.size());
            SecureZeroMemory(plainBuf.data(), plainBuf.size());
        }
        // CloseFile may be what threw, in which case the entry is no longer open and must not be
        // closed again.
        if (m_iFileOpened == reading)
            CloseFile(NULL, true);
        EndCallback(pCallback);
        throw;
    }
    EndCallback(pCallback);
    if (abortCode != 0)
        CZipException::Throw(abortCode, outPath);
    return ok;
}

// Writes the entry's bytes as they come out of the decompressor, so a .kenc entry stays enciphered
// here. A time set for the next extraction is not used up either.
bool CZipArchive::ExtractFile(WORD uIndex, CZipAbstractFile& af, bool bRewind, DWORD nBufSize)
{
    if (IsClosed() || uIndex >= m_centralDir.GetCount() || m_iFileOpened != nothing)
        return false;
    if (nBufSize == 0)
        nBufSize = zipDefaultBufSize;
    CZipFileHeader header = *m_centralDir[uIndex];
    if (header.IsDirectory())
        return false;
    CZipActionCallback* pCallback = BeginCallback(cbExtract, header.GetFileName(), CString(), header.m_uUncomprSize);
    std::vector<BYTE> buffer(nBufSize);
    ULONGLONG start = af.GetPosition();
    bool ok = false;
    int abortCode = 0;
    try {
        if (!OpenFile(uIndex)) {
            EndCallback(pCallback);
            return false;
        }
        for (;;) {
            DWORD n = ReadFile(buffer.data(), nBufSize);
            af.Write(buffer.data(), n);
            if (pCallback != NULL && !pCallback->AddActionBytes(n)) {
                bool more = n == nBufSize && m_compressor.m_uUncompressed < header.m_uUncomprSize;
                abortCode = more ? CZipException::abortedAction : CZipException::abortedSafely;
                break;
            }
            if (n < nBufSize)
                break;
        }
        ok = CloseFile() == 1;
    } catch (...) {
        if (m_iFileOpened == reading)
            CloseFile(NULL, true);
        EndCallback(pCallback);
        throw;
    }
    EndCallback(pCallback);
    if (abortCode != 0)
        CZipException::Throw(ok || abortCode == CZipException::abortedAction ? abortCode : CZipException::abortedAction);
    if (bRewind)
        af.Seek(start, CZipAbstractFile::begin);
    return ok;
}

bool CZipArchive::TestFile(WORD uIndex, DWORD uBufSize)
{
    if (IsClosed() || uIndex >= m_centralDir.GetCount() || m_iFileOpened != nothing)
        return false;
    if (uBufSize == 0)
        uBufSize = zipDefaultBufSize;
    CZipFileHeader header = *m_centralDir[uIndex];
    if (header.IsDirectory())
        return header.m_uUncomprSize == 0;
    CZipActionCallback* pCallback = BeginCallback(cbTest, header.GetFileName(), CString(), header.m_uUncomprSize);
    std::vector<BYTE> buffer(uBufSize);
    bool ok = false;
    try {
        if (!OpenFile(uIndex)) {
            EndCallback(pCallback);
            return false;
        }
        for (;;) {
            DWORD n = ReadFile(buffer.data(), uBufSize);
            // A cancel always throws, even after the last byte, so a broken-off test never returns
            // a result. The handler below then closes the entry.
            if (pCallback != NULL && !pCallback->AddActionBytes(n))
                CZipException::Throw(CZipException::abortedTest, header.GetFileName());
            if (n < uBufSize)
                break;
        }
        ok = CloseFile() == 1;
    } catch (...) {
        if (m_iFileOpened == reading)
            CloseFile(NULL, true);
        EndCallback(pCallback);
        throw;
    }
    EndCallback(pCallback);
    return ok;
}
