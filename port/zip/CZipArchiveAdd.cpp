// Adding entries: whole files, folders and streams, or one entry by hand.
#include "CZipArchive.h"

#include <time.h>
#include <algorithm>
#include "ZipFormat.h"

using namespace ZipFormat;

namespace {

const UINT kLocalCrcOffset = 14;  // crc, compressed and uncompressed size follow

// Compression option bits 1 and 2 of the flags, for readers that show them.
WORD LevelFlags(int level)
{
    if (level >= 8)
        return 0x0002;
    if (level == 2)
        return 0x0004;
    if (level == 1)
        return 0x0006;
    return 0;
}

// Raises the stop the callback asks for after n more bytes: 105 when data
// remained to be read, else 106.
void StepOrStop(CZipActionCallback* pCallback, ULONGLONG n, bool more, LPCTSTR path)
{
    if (pCallback != NULL && !pCallback->AddActionBytes(n))
        CZipException::Throw(more ? CZipException::abortedAction : CZipException::abortedSafely, path);
}

}  // namespace

CString CZipArchive::NameFromPath(const CString& path, bool bFullPath)
{
    CString name = path;
    name.Replace('/', '\\');
    if (!bFullPath) {
        int slash = name.ReverseFind('\\');
        return slash >= 0 ? name.Mid(slash + 1) : name;
    }
    if (name.GetLength() >= 2 && name[1] == ':') {
        name = name.Mid(2);
    } else if (name.Left(2) == "\\\\") {
        // A UNC path's drive is the server and share.
        int server = name.Find('\\', 2);
        int share = server >= 0 ? name.Find('\\', server + 1) : -1;
        name = share >= 0 ? name.Mid(share) : CString();
    }
    name.TrimLeft('\\');
    return name;
}

bool CZipArchive::AddNewFile(LPCTSTR lpszFilePath, int iComprLevel, bool bFullPath, int iSmartLevel, DWORD nBufSize)
{
    CZipAddNewFileInfo info(lpszFilePath, bFullPath);
    info.m_iComprLevel = iComprLevel;
    info.m_iSmartLevel = iSmartLevel;
    info.m_nBufSize = nBufSize;
    return AddNewFile(info);
}

bool CZipArchive::AddNewFile(LPCTSTR lpszFilePath, LPCTSTR lpszFileNameInZip, int iComprLevel, int iSmartLevel,
                             DWORD nBufSize)
{
    CZipAddNewFileInfo info(lpszFilePath, lpszFileNameInZip);
    info.m_iComprLevel = iComprLevel;
    info.m_iSmartLevel = iSmartLevel;
    info.m_nBufSize = nBufSize;
    return AddNewFile(info);
}

bool CZipArchive::AddNewFile(CZipAbstractFile& af, LPCTSTR lpszFileNameInZip, int iComprLevel, int iSmartLevel,
                             DWORD nBufSize)
{
    CZipAddNewFileInfo info(&af, lpszFileNameInZip);
    info.m_iComprLevel = iComprLevel;
    info.m_iSmartLevel = iSmartLevel;
    info.m_nBufSize = nBufSize;
    return AddNewFile(info);
}

bool CZipArchive::ReadAhead(LPCTSTR lpszFilePath, int iComprLevel)
{
    if (IsClosed() || IsEncrypting())
        return false;
    CString path = lpszFilePath;
    path.TrimRight("\\/");
    const int threads = m_compressor.GetThreads() == 0 ? CZipDeflatePool::DefaultThreads() : m_compressor.GetThreads();
    const int level = iComprLevel < 0 ? 6 : std::min(iComprLevel, 9);  // as the compressor takes it
    return m_readAhead.Add(path, level, threads);
}

bool CZipArchive::AddNewFile(CZipAddNewFileInfo& info)
{
    try {
        return AddFileOnce(info);
    } catch (...) {
        // A stop or a failure ends the run's road: nothing read ahead is kept.
        m_readAhead.Drop();
        throw;
    }
}

bool CZipArchive::AddFileOnce(CZipAddNewFileInfo& info)
{
    if (IsClosed() || m_iFileOpened != nothing)
        return false;
    CheckWritable();
    CString path = info.m_szFilePath;
    path.TrimRight("\\/");
    if (info.m_pFile == NULL && path.IsEmpty())
        return false;
    if (info.m_szFileNameInZip.IsEmpty())
        info.m_szFileNameInZip = NameFromPath(path, info.m_bFullPath);
    if (info.m_szFileNameInZip.IsEmpty())
        return false;

    CZipFileHeader templ;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    FILETIME written = {};
    if (info.m_pFile == NULL) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
            return false;
        attributes = data.dwFileAttributes;
        written = data.ftLastWriteTime;
        templ.SetTime(data.ftLastWriteTime);
    } else {
        templ.SetTime(time(NULL));
    }
    templ.SetSystemAttr(attributes);
    bool zipCrypt = !m_szZipPassword.IsEmpty();

    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        CString name = info.m_szFileNameInZip;
        name.TrimRight("\\/");
        templ.SetFileName(name + "\\");
        CZipActionCallback* pCallback = BeginCallback(cbAdd, templ.GetFileName(), path, 0);
        OpenNewEntry(templ, 0, zipCrypt && !(info.m_iSmartLevel & zipsmCPassDir), info.m_iReplaceIndex);
        CloseNewFile();
        EndCallback(pCallback);
        return true;
    }

    bool kenc = IsEncrypting();
    if (kenc) {
        // Always appended, also to a name that ends in it already: the user's
        // file "x.kenc" must not share its entry name with the file "x".
        info.m_szFileNameInZip += m_csSuffix;
        KencResetChain();
    }
    templ.SetFileName(info.m_szFileNameInZip);

    // Taken before the file is opened here: the worker is done with it.
    CZipReadAheadFile* ready = info.m_pFile == NULL ? m_readAhead.Take(path) : NULL;
    CZipFile file;
    CZipAbstractFile* pSource = info.m_pFile;
    // The archive bit is cleared through the handle that reads the file, so
    // the file is opened once; where that right is refused, by its name.
    const bool bClearBit = m_bClearArchiveAttribute && (attributes & FILE_ATTRIBUTE_ARCHIVE);
    bool bClearByHandle = false;
    if (pSource == NULL) {
        try {
            const UINT mode = CZipFile::modeRead | CZipFile::shareDenyWrite;
            bClearByHandle = bClearBit && file.OpenAsGiven(path, mode, FILE_WRITE_ATTRIBUTES, false);
            if (!bClearByHandle)
                file.OpenAsGiven(path, mode, 0, true);
        } catch (CFileException* e) {
            if (e->m_cause == CFileException::accessDenied || e->m_cause == CFileException::sharingViolation ||
                e->m_cause == CFileException::lockViolation)
                throw;
            e->Delete();
            EndCallback(BeginCallback(cbAdd, info.m_szFileNameInZip, path, 0));
            return false;
        }
        pSource = &file;
    }

    ULONGLONG startPos = pSource->GetPosition();
    ULONGLONG length = pSource->GetLength();
    if (length == 0 && (info.m_iSmartLevel & zipsmCPFile0))
        zipCrypt = false;
    int level = info.m_iComprLevel < 0 ? Z_DEFAULT_COMPRESSION : (info.m_iComprLevel > 9 ? 9 : info.m_iComprLevel);
    // The work read ahead stands for the file only while the file is as it
    // was read; else the file is read here, as it is now.
    if (ready != NULL && (kenc || ready->size != length || CompareFileTime(&ready->written, &written) != 0 ||
                          ready->level != (level < 0 ? 6 : level)))
        ready = NULL;
    if (ready != NULL)
        AddReadyEntry(info, *ready, templ, level, zipCrypt, cbAdd);
    else
        AddEntry(info, *pSource, templ, level, zipCrypt, kenc, cbAdd);

    // Smart store: deflate did not help, so the entry is stored instead.
    CZipFileHeader* added = m_centralDir[m_centralDir.GetCount() - 1];
    if ((info.m_iSmartLevel & zipsmCheckForEff) && added->m_uMethod == kMethodDeflated &&
        added->m_uUncomprSize > 0 && added->GetEffComprSize() >= added->m_uUncomprSize) {
        m_storage.Seek(m_centralDir.m_uBytesBeforeZip + added->m_uOffset);
        m_storage.SetLength(m_storage.GetPosition());
        m_centralDir.m_uCentralDirOffset = added->m_uOffset;
        m_centralDir.Remove(std::vector<int>(1, m_centralDir.GetCount() - 1));
        if (ready != NULL) {
            AddReadyEntry(info, *ready, templ, 0, zipCrypt, cbAddStore);
        } else {
            pSource->Seek(startPos, CZipAbstractFile::begin);
            if (kenc)
                KencResetChain();
            AddEntry(info, *pSource, templ, 0, zipCrypt, kenc, cbAddStore);
        }
    }
    if (info.m_iReplaceIndex >= 0 && info.m_iReplaceIndex < m_centralDir.GetCount() - 1)
        RemoveEntries(std::vector<int>(1, info.m_iReplaceIndex));

    if (info.m_pFile == NULL) {
        const DWORD cleared = attributes & ~FILE_ATTRIBUTE_ARCHIVE;
        FILE_BASIC_INFO basic = {};  // times of zero are left as they are
        basic.FileAttributes = cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL;
        const bool bCleared =
            bClearByHandle && SetFileInformationByHandle(file.GetHandle(), FileBasicInfo, &basic, sizeof(basic));
        file.Close();
        if (bClearBit && !bCleared)
            SetFileAttributesA(path, basic.FileAttributes);
    }
    return true;
}

bool CZipArchive::AddEntry(CZipAddNewFileInfo& info, CZipAbstractFile& source, const CZipFileHeader& templ,
                           int iLevel, bool bZipCrypt, bool bKenc, int iCallbackType)
{
    ULONGLONG total = source.GetLength();
    CString externalPath = info.m_pFile != NULL ? source.GetFilePath() : info.m_szFilePath;
    CZipActionCallback* pCallback = BeginCallback(iCallbackType, templ.GetFileName(), externalPath, total);

    // Enciphered data is read in whole cipher chunks whatever was asked.
    const DWORD kKencChunk = CZipAddNewFileInfo::kDefaultBufSize;
    DWORD readSize = bKenc ? kKencChunk : (info.m_nBufSize != 0 ? info.m_nBufSize : zipDefaultBufSize);
    std::vector<BYTE> readBuf(readSize + 64);
    std::vector<BYTE> cipherBuf(bKenc ? std::max<DWORD>(m_iGeneralBufferSize, kKencChunk + 64) : 0);
    ULONGLONG done = 0;
    // A stream bounded by its output first gets an estimate that does not
    // wait for the blocks in flight; when it stops short on it, it is asked
    // again with the exact count, so it stops where it would on one thread.
    const bool bStream = info.m_pFile != NULL;
    bool exact = false;
    try {
        OpenNewEntry(templ, iLevel, bZipCrypt, -1);
        if (bKenc) {
            UINT n = KencBuildHeader(cipherBuf.data(), static_cast<UINT>(cipherBuf.size()), total);
            m_compressor.Compress(cipherBuf.data(), n);
        }
        for (;;) {
            source.SetConsumed(m_compressor.GetProduced(exact));
            DWORD n = source.Read(readBuf.data(), readSize);
            done += n;
            const BYTE* data = readBuf.data();
            UINT length = n;
            if (bKenc && n > 0) {
                if (!KencEncrypt(readBuf.data(), cipherBuf.data(), &length, static_cast<UINT>(cipherBuf.size()))) {
                    AfxMessageBox(KencErrorText(), MB_OK);
                    CZipException::Throw(CZipException::abortedAction, externalPath);
                }
                data = cipherBuf.data();
            }
            m_compressor.Compress(data, length);
            StepOrStop(pCallback, length, n == readSize && done < total, externalPath);
            if (n < readSize) {
                // Enciphered chunks are padded when short: one is the last.
                // Stored data is counted exactly from the start.
                if (!bStream || bKenc || exact || iLevel == 0)
                    break;
                exact = true;
            }
        }
        CloseNewFile();
        info.m_uBytesRead = done;
    } catch (...) {
        if (m_iFileOpened == writing)
            CloseNewFile(true);
        EndCallback(pCallback);
        throw;
    }
    EndCallback(pCallback);
    return true;
}

void CZipArchive::AddReadyEntry(CZipAddNewFileInfo& info, CZipReadAheadFile& ready, const CZipFileHeader& templ,
                                int iLevel, bool bZipCrypt, int iCallbackType)
{
    const ULONGLONG total = ready.size;
    CZipActionCallback* pCallback = BeginCallback(iCallbackType, templ.GetFileName(), info.m_szFilePath, total);
    const DWORD readSize = info.m_nBufSize != 0 ? info.m_nBufSize : zipDefaultBufSize;
    try {
        OpenNewEntry(templ, iLevel, bZipCrypt, -1);
        if (iLevel == 0)
            m_compressor.Compress(ready.Data(), ready.dataLength);
        else
            m_compressor.CompressBlock(ready);
        // The callback hears the steps a read in buffers of readSize makes.
        ULONGLONG done = 0;
        for (;;) {
            const DWORD n = static_cast<DWORD>(std::min<ULONGLONG>(readSize, total - done));
            done += n;
            StepOrStop(pCallback, n, n == readSize && done < total, info.m_szFilePath);
            if (n < readSize)
                break;
        }
        CloseNewFile();
        info.m_uBytesRead = total;
    } catch (...) {
        if (m_iFileOpened == writing)
            CloseNewFile(true);
        EndCallback(pCallback);
        throw;
    }
    EndCallback(pCallback);
}

bool CZipArchive::OpenNewFile(CZipFileHeader& header, int iLevel, LPCTSTR, int iReplaceIndex)
{
    if (IsClosed() || m_iFileOpened != nothing)
        return false;
    CheckWritable();
    if (iLevel < 0 || iLevel > 9)
        iLevel = iLevel < 0 ? Z_DEFAULT_COMPRESSION : 9;
    OpenNewEntry(header, iLevel, !m_szZipPassword.IsEmpty() && !header.IsDirectory(), iReplaceIndex);
    return true;
}

void CZipArchive::OpenNewEntry(const CZipFileHeader& header, int iLevel, bool bZipCrypt, int iReplaceIndex)
{
    auto h = std::make_unique<CZipFileHeader>(header);
    if (h->IsDirectory()) {
        iLevel = 0;
        bZipCrypt = false;
    }
    h->m_uVersionMadeBy = kVersionMadeBy;
    h->m_uVersionNeeded = kVersionNeeded;
    h->m_uMethod = iLevel == 0 ? kMethodStored : kMethodDeflated;
    h->m_uFlag = iLevel == 0 ? 0 : LevelFlags(iLevel == Z_DEFAULT_COMPRESSION ? 6 : iLevel);
    // An encrypted entry is checked by the time's high byte: its crc is not
    // known before the data is written.
    if (bZipCrypt)
        h->m_uFlag |= kFlagEncrypted | kFlagDescriptor;
    h->m_uCrc32 = 0;
    h->m_uComprSize = 0;
    h->m_uUncomprSize = 0;
    h->m_uDiskStart = 0;

    ULONGLONG before = m_centralDir.m_uBytesBeforeZip;
    ULONGLONG pos = before + m_centralDir.m_uCentralDirOffset;
    if (m_storage.GetPosition() != pos)
        m_storage.Seek(pos);
    if (m_centralDir.m_uCentralDirOffset >= kMax32 - h->GetLocalSize() || m_centralDir.GetCount() >= kMax16 - 1)
        CZipException::Throw(CZipException::tooBigSize, m_storage.GetFilePath());
    h->m_uOffset = static_cast<DWORD>(m_centralDir.m_uCentralDirOffset);
    BYTE cryptHeader[kCryptHeaderSize];
    if (bZipCrypt) {
        m_cryptograph.Init(m_szZipPassword, m_szZipPassword.GetLength());
        if (!m_cryptograph.MakeHeader(cryptHeader, static_cast<BYTE>(h->m_uModTime >> 8)))
            CZipException::Throw(CZipException::generic, m_storage.GetFilePath());
    }
    std::string local;
    h->WriteLocal(local);
    m_storage.Write(local.data(), static_cast<DWORD>(local.size()));
    if (bZipCrypt)
        m_storage.Write(cryptHeader, kCryptHeaderSize);
    m_compressor.InitCompress(&m_storage, iLevel, bZipCrypt ? &m_cryptograph : NULL, m_iGeneralBufferSize);
    m_uNewHeaderPos = pos;
    m_iNewReplaceIndex = iReplaceIndex;
    m_pNewHeader = std::move(h);
    m_iFileOpened = writing;
}

bool CZipArchive::WriteNewFile(const void* pBuf, DWORD uSize)
{
    if (m_iFileOpened != writing)
        return false;
    m_compressor.Compress(pBuf, uSize);
    return true;
}

bool CZipArchive::CloseNewFile(bool bAfterException)
{
    if (m_iFileOpened != writing)
        return false;
    m_iFileOpened = nothing;
    if (bAfterException) {
        // A stopped add leaves no worker behind.
        m_compressor.End();
        m_compressor.ReleaseWorkers();
        m_pNewHeader.reset();
        // The entry's bytes are dropped; a failing file (a full disk) must
        // not turn the clean-up into another error.
        try {
            m_storage.Seek(m_uNewHeaderPos);
            m_storage.SetLength(m_uNewHeaderPos);
        } catch (CException* e) {
            e->Delete();
        }
        return true;
    }
    std::unique_ptr<CZipFileHeader> h = std::move(m_pNewHeader);
    try {
        m_compressor.FinishCompress();
    } catch (...) {
        m_compressor.End();
        throw;
    }
    bool zipCrypt = h->IsEncrypted();
    h->m_uCrc32 = m_compressor.m_uCrc32;
    h->m_uComprSize = static_cast<DWORD>(m_compressor.m_uCompressed + (zipCrypt ? kCryptHeaderSize : 0));
    h->m_uUncomprSize = static_cast<DWORD>(m_compressor.m_uUncompressed);
    BYTE fields[kDescriptorSize];
    PutDword(fields, kDescriptorSignature);
    PutDword(fields + 4, h->m_uCrc32);
    PutDword(fields + 8, h->m_uComprSize);
    PutDword(fields + 12, h->m_uUncomprSize);
    if (h->IsDataDescriptor()) {
        m_storage.Write(fields, kDescriptorSize);
    } else if (!m_storage.PatchBuffered(m_uNewHeaderPos + kLocalCrcOffset, fields + 4, 12)) {
        ULONGLONG end = m_storage.GetPosition();
        m_storage.Seek(m_uNewHeaderPos + kLocalCrcOffset);
        m_storage.Write(fields + 4, 12);
        m_storage.Seek(end);
    }
    ULONGLONG dataEnd = m_storage.GetPosition() - m_centralDir.m_uBytesBeforeZip;
    if (dataEnd >= kMax32)
        CZipException::Throw(CZipException::tooBigSize, m_storage.GetFilePath());
    m_centralDir.m_uCentralDirOffset = dataEnd;
    m_centralDir.Add(std::move(h));
    m_bCentralDirChanged = true;
    if (m_iNewReplaceIndex >= 0 && m_iNewReplaceIndex < m_centralDir.GetCount() - 1)
        RemoveEntries(std::vector<int>(1, m_iNewReplaceIndex));
    m_iNewReplaceIndex = -1;
    return true;
}
