// Copy mode: files are stored unchanged (or enciphered as ".kenc" files) in
// a folder instead of being deflated into a zip archive. With the volume
// space check on, another component writes the volumes: plain files are only
// accounted, and enciphered files and pieces of big files become temporary
// files whose paths the request carries back.
#include "CZipArchive.h"

#include <algorithm>
#include <vector>
#include "SafeNames.h"

namespace {

// Moves files one at a time between a source and a stored file, block by block, with the cipher
// step between read and write when encryption is on. Adding settles the name, the source's
// attributes and the output path first, writes the data, and stamps the time and attributes once
// the output is closed. Extraction checks the stored file before it opens the output. Each
// enciphered file starts with KencResetChain, then its header, then its data, and both sides must
// keep that order.
const DWORD kKencChunk = CZipAddNewFileInfo::kDefaultBufSize;  // whole cipher blocks for every key size
const UINT kKencHeaderSize = 64;
const ULONGLONG kMaxKencPlainSize = 0xFFFFFFFFull;  // the header records a 32-bit plain size
const char kPartialMarker[] = "PARTIAL";

CString FileNamePart(const CString& path)
{
    int slash = path.ReverseFind('\\');
    // Both separators count and the later one wins, so a\b/c.txt gives c.txt. Without any, slash
    // is -1 and Mid(0) returns the whole path.
    if (path.ReverseFind('/') > slash)
        slash = path.ReverseFind('/');
    return path.Mid(slash + 1);
}

CString FolderPart(const CString& path)
{
    int slash = path.ReverseFind('\\');
    if (path.ReverseFind('/') > slash)
        slash = path.ReverseFind('/');
    return slash > 0 ? path.Left(slash) : CString();
}

bool EndsWithNoCase(const CString& text, const CString& suffix)
{
    return text.GetLength() >= suffix.GetLength() &&
           text.Right(suffix.GetLength()).CompareNoCase(suffix) == 0;
}

bool Exists(const CString& path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Stored files and sources are read while other programs may still write them.
bool OpenForReading(CZipFile& file, const CString& path)
{
    // The first try fails when another program has the file open for writing; the second then
    // reads it alongside that writer.
    return file.Open(path, CZipFile::modeRead | CZipFile::shareDenyWrite, false) ||
           file.Open(path, CZipFile::modeRead | CZipFile::shareDenyNone, false);
}

// A read-only copy left by an earlier run must not block this one.
void MakeWritable(const CString& path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

// The time first: a read-only attribute would keep it from being set.
void ApplyTimeAndAttributes(const CString& path, const FILETIME& modified, DWORD attributes)
{
    HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                           NULL);
    if (h != INVALID_HANDLE_VALUE) {
        SetFileTime(h, NULL, NULL, &modified);
        CloseHandle(h);
    }
    // Zero would mean no attributes at all, for which Windows has FILE_ATTRIBUTE_NORMAL. This runs
    // even when the handle could not be opened.
    SetFileAttributesA(path, attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

void CZipArchive::Open_NoComp(CString copyFolder, int openMode, ULONGLONG volumeSize)
{
    m_csCopyFolder = copyFolder;
    m_storage.Open_NoComp(copyFolder, openMode, volumeSize);
}

void CZipArchive::Close_NoComp()
{
    m_storage.Reset_NoComp();
}

void CZipArchive::SetVolumeSpaceCheck(int iCheck)
{
    m_iVolumeSpaceCheck = iCheck;
}

bool CZipArchive::AddFolder_NoComp(const CString& name, const CString& path)
{
    // A folder is made again in the copy: an empty one would otherwise be lost.
    // The volume writer reads the source tree itself.
    CZipActionCallback* pCallback = BeginCallback(cbAdd, name, path, 0);
    bool made = true;
    if (m_iVolumeSpaceCheck == 0) {
        CString folder = m_csCopyFolder;
        folder.TrimRight("\\/");
        CString outPath = folder + "\\" + name;
        outPath.TrimRight("\\/");
        // An empty name would stand for the copy folder itself and an empty copy folder for the
        // drive's root, so both fail. With the volume space check on nothing is made and the
        // result stays true.
        made = !name.IsEmpty() && !folder.IsEmpty();
        if (made) {
            CreateFolders(outPath);
            made = Exists(outPath);
        }
    }
    EndCallback(pCallback);
    return made;
}

bool CZipArchive::AddNewFile_NoComp(CZipAddNewFileInfo& info)
{
    if (m_iGeneralBufferSize == 0)
        return false;
    CString path = info.m_szFilePath;
    path.TrimRight("\\/");
    if (path.IsEmpty() && info.m_pFile == NULL)
        return false;
    if (!path.IsEmpty() && info.m_szFileNameInZip.IsEmpty())
        info.m_szFileNameInZip = NameFromPath(path, info.m_bFullPath);
    const CString name = info.m_szFileNameInZip;

    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    FILETIME modified;
    // A stream has no file to ask, so it gets the present time and the archive attribute. A file
    // replaces both, except that a zero write time keeps the present one.
    GetSystemTimeAsFileTime(&modified);
    ULONGLONG size = 0;
    if (info.m_pFile == NULL) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
            return false;
        attributes = data.dwFileAttributes;
        if (data.ftLastWriteTime.dwLowDateTime != 0 || data.ftLastWriteTime.dwHighDateTime != 0)
            modified = data.ftLastWriteTime;
        // Windows gives the size in two halves: a high part of 1 and a low part of 5 make
        // 4294967301.
        size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    // Handled before the callback below begins, as AddFolder_NoComp begins and ends one of its
    // own.
    if (info.m_pFile == NULL && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return AddFolder_NoComp(name, path);

    CZipActionCallback* pCallback = BeginCallback(cbAdd, name, path, 0);
    bool encrypt = false;
    CString outPath;
    try {
        // Inside the try because a stream may throw when asked for its length, and the callback
        // begun above must still be ended.
        if (info.m_pFile != NULL)
            size = info.m_pFile->GetLength();

        if (m_iVolumeSpaceCheck != 0) {
            m_storage.AccountFile_NoComp(size, path);
            if (pCallback != NULL)
                pCallback->SetActionTotal(size);
            encrypt = IsEncrypting();
            // The stored path arrives holding the marker when AddNewStream_NoComp made the
            // request. It has to be read before the field is emptied for the result. Encryption
            // needs a temporary file in any case, so the marker is not looked at then.
            bool partial = false;
            if (encrypt)
                KencResetChain();
            else
                partial = info.m_szStoredPath == kPartialMarker;
            info.m_szStoredPath.Empty();
            // outPath stays empty on this branch, which skips the whole writing part below.
            if (!encrypt && !partial) {
                // The file stays where it is; the volume writer reads it there.
                info.m_uBytesRead = size;
                if (pCallback != NULL && !pCallback->AddActionBytes(size))
                    CZipException::Throw(CZipException::abortedSafely, info.m_szFilePath);
                EndCallback(pCallback);
                pCallback = NULL;
            } else {
                // The encryption folder serves enciphered files only; plain pieces go to the
                // folder that GetTempPath returns.
                CString folder = encrypt && !m_csEncryptionTempFolder.IsEmpty() ? m_csEncryptionTempFolder
                                                                                 : GetTempPath();
                folder.TrimRight("\\/");
                folder += '\\';
                CString suffix = encrypt ? m_csSuffix : CString();
                outPath = folder + FileNamePart(name) + suffix;
                // When the bare file name is taken, the entry's own folders are added: docs\a.txt
                // first becomes a.txt.kenc and then docs\a.txt.kenc below the temporary folder.
                if (Exists(outPath))
                    outPath = folder + name + suffix;
                info.m_szStoredPath = outPath;
            }
        } else {
            // In this mode the marker has no effect. A plain copy returns an empty stored path, an
            // enciphered one the path with the suffix.
            info.m_szStoredPath.Empty();
            CString folder = m_csCopyFolder;
            folder.TrimRight("\\/");
            // Without a copy folder the files would land in the root of the current drive.
            if (name.IsEmpty() || folder.IsEmpty()) {
                EndCallback(pCallback);
                return false;
            }
            outPath = folder + "\\" + name;
            m_storage.AccountFile_NoComp(size, path);
            if (pCallback != NULL)
                pCallback->SetActionTotal(size);
            encrypt = IsEncrypting();
            if (encrypt) {
                outPath += m_csSuffix;
                KencResetChain();
                info.m_szStoredPath = outPath;
            }
        }
    } catch (...) {
        EndCallback(pCallback);
        throw;
    }

    if (!outPath.IsEmpty()) {
        // The largest size accepted is 4294967295, and the refusal comes before any output is
        // opened.
        if (encrypt && size > kMaxKencPlainSize) {
            EndCallback(pCallback);
            return false;
        }
        CreateFolders(FolderPart(outPath));
        CZipFile fileSource;
        CZipAbstractFile* pSource = info.m_pFile;
        if (pSource == NULL) {
            // Opened before the output is created, so an unreadable source leaves an earlier copy
            // as it was.
            if (!OpenForReading(fileSource, path)) {
                EndCallback(pCallback);
                return false;
            }
            pSource = &fileSource;
        }
        MakeWritable(outPath);
        CZipFile out;
        if (!out.Open(outPath, CZipFile::modeCreate | CZipFile::modeWrite | CZipFile::shareDenyWrite, false)) {
            EndCallback(pCallback);
            return false;
        }

        int abortCode = 0;
        try {
            // Enciphered files are read in a fixed block size whatever the request asks, so that
            // only the last block can be incomplete.
            DWORD readSize = encrypt ? kKencChunk : (info.m_nBufSize != 0 ? info.m_nBufSize : zipDefaultBufSize);
            std::vector<BYTE> readBuf(readSize + 64);
            std::vector<BYTE> cipherBuf;
            if (encrypt) {
                cipherBuf.resize(std::max<DWORD>(m_iGeneralBufferSize, readSize + 64));
                // The plain size goes into the header before any data is read, and extraction
                // later cuts the output to it.
                UINT n = KencBuildHeader(cipherBuf.data(), static_cast<UINT>(cipherBuf.size()), size);
                if (n == 0)
                    CZipException::Throw(CZipException::abortedAction, info.m_szFilePath);
                out.Write(cipherBuf.data(), n);
            }
            ULONGLONG done = 0;
            for (;;) {
                DWORD n = pSource->Read(readBuf.data(), readSize);
                done += n;
                if (n > 0) {
                    const BYTE* data = readBuf.data();
                    UINT length = n;
                    if (encrypt) {
                        // length goes in as the number of plain bytes and comes back as the number
                        // of enciphered bytes to write.
                        if (!KencEncrypt(readBuf.data(), cipherBuf.data(), &length,
                                         static_cast<UINT>(cipherBuf.size()))) {
                            AfxMessageBox(KencErrorText(), MB_OK);
                            abortCode = CZipException::abortedAction;
                            break;
                        }
                        data = cipherBuf.data();
                    }
                    out.Write(data, length);
                    if (pCallback != NULL && !pCallback->AddActionBytes(length)) {
                        // With 100 bytes and a block of 64, a stop after the first block has 36 to
                        // go and is abortedAction; after the second, short block it is
                        // abortedSafely because the copy is whole.
                        bool more = n == readSize && done < size;
                        abortCode = more ? CZipException::abortedAction : CZipException::abortedSafely;
                        break;
                    }
                }
                if (n < readSize)
                    break;
            }
            out.Close();
            // Counts plain bytes from the source, while the callback was told the bytes written.
            info.m_uBytesRead = done;
        } catch (...) {
            EndCallback(pCallback);
            throw;
        }
        if (pSource == &fileSource)
            fileSource.Close();
        EndCallback(pCallback);
        // A cancel leaves here, so the output is not stamped and the source keeps its archive
        // attribute.
        if (abortCode != 0)
            CZipException::Throw(abortCode, info.m_szFilePath);
        ApplyTimeAndAttributes(outPath, modified, attributes);
    }

    if (m_bClearArchiveAttribute && info.m_pFile == NULL && (attributes & FILE_ATTRIBUTE_ARCHIVE)) {
        // If archive was the only attribute the result is 0, which is replaced by
        // FILE_ATTRIBUTE_NORMAL.
        DWORD cleared = attributes & ~FILE_ATTRIBUTE_ARCHIVE;
        SetFileAttributesA(path, cleared != 0 ? cleared : FILE_ATTRIBUTE_NORMAL);
    }
    return true;
}

bool CZipArchive::AddNewStream_NoComp(CZipAbstractFile& source, LPCTSTR nameInZip, CString& storedPath, int level,
                                      int, DWORD bufSize)
{
    CZipAddNewFileInfo info(&source, nameInZip);
    // Asks for a temporary file holding just this stream when the volume space check is on. Its
    // path comes back through the same field.
    info.m_szStoredPath = kPartialMarker;
    info.m_iComprLevel = level;
    info.m_iSmartLevel = zipsmSmartest;
    info.m_nBufSize = bufSize;
    bool ok = AddNewFile_NoComp(info);
    storedPath = info.m_szStoredPath;
    return ok;
}

bool CZipArchive::ExtractFile_NoComp(LPCTSTR folder, bool, LPCTSTR newName, DWORD bufSize, LPCTSTR storedFile,
                                     DWORD plainLength)
{
    CString outFolder = folder != NULL ? folder : "";
    if (bufSize == 0 && outFolder.IsEmpty())
        return false;
    const bool encrypt = IsEncrypting();
    const DWORD readSize = encrypt ? kKencChunk : (bufSize != 0 ? bufSize : zipDefaultBufSize);

    // The suffix comes off the stored file's own name only: a name the
    // caller gives is the file's name.
    CString stored = storedFile != NULL ? storedFile : "";
    const bool named = newName != NULL && *newName != '\0';
    // Only the last part of either name is used, so sub\a.txt lands directly in the folder as
    // a.txt.
    CString name = FileNamePart(named ? CString(newName) : stored);
    if (encrypt && !named && EndsWithNoCase(name, m_csSuffix))
        name = name.Left(name.GetLength() - m_csSuffix.GetLength());
    if (!IsSafeRelativeName(name, FALSE))
        return false;
    outFolder.TrimRight("\\/");
    CString outPath = outFolder + "\\" + name;
    if (outPath.GetLength() >= MAX_PATH)
        return false;
    // Looked up before the suffix is added, because folders are stored under their plain names
    // even with encryption on.
    DWORD storedFolder = GetFileAttributesA(stored);
    if (storedFolder != INVALID_FILE_ATTRIBUTES && (storedFolder & FILE_ATTRIBUTE_DIRECTORY)) {
        CreateFolders(outPath);
        return Exists(outPath);
    }
    // Both spellings are accepted: with encryption on, a.txt opens a.txt.kenc and a.txt.kenc is
    // taken as it is.
    if (encrypt && !EndsWithNoCase(stored, m_csSuffix))
        stored += m_csSuffix;

    WIN32_FILE_ATTRIBUTE_DATA storedData = {};
    const bool bStoredKnown = GetFileAttributesExA(stored, GetFileExInfoStandard, &storedData) != FALSE;
    ULONGLONG storedLength = static_cast<ULONGLONG>(-1);
    if (bStoredKnown)
        storedLength = (static_cast<ULONGLONG>(storedData.nFileSizeHigh) << 32) | storedData.nFileSizeLow;

    // The stored file and, when enciphered, its header first: a missing,
    // cut or foreign stored file never empties an existing output.
    CZipFile source;
    if (!OpenForReading(source, stored))
        return false;
    ULONGLONG limit = plainLength;
    if (encrypt) {
        // The chain restarts for each file; left over from another one it would not match how this
        // file was enciphered.
        KencResetChain();
        BYTE header[kKencHeaderSize];
        UINT got = 0;
        while (got < kKencHeaderSize) {
            UINT n = source.Read(header + got, kKencHeaderSize - got);
            if (n == 0)
                break;
            got += n;
        }
        ULONGLONG recorded = 0;
        // A plainLength of 0 means the caller expects no particular size. Otherwise the header
        // must record exactly that size.
        if (got < kKencHeaderSize || !KencPlainSize(header, source.GetLength(), recorded) ||
            (plainLength != 0 && recorded != plainLength))
            return false;
        limit = recorded;
    } else if (source.GetLength() < plainLength) {
        // For plain files plainLength is a minimum: a shorter file is refused, a longer one is
        // copied whole.
        return false;
    }

    CZipActionCallback* pCallback = BeginCallback(cbExtract, stored, outPath, storedLength);
    CreateFolders(outFolder);
    CZipFile out;
    DWORD existing = GetFileAttributesA(outPath);
    MakeWritable(outPath);
    bool opened;
    // modeCreate is left out when appending, so the bytes already there stay and the new ones
    // follow. A folder at that path is not taken for a file.
    if (m_bAppendOnExtract && existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY)) {
        opened = out.Open(outPath, CZipFile::modeWrite | CZipFile::shareDenyWrite, false);
        if (opened)
            out.SeekToEnd();
    } else {
        opened = out.Open(outPath, CZipFile::modeCreate | CZipFile::modeWrite | CZipFile::shareDenyWrite, false);
    }
    if (!opened) {
        EndCallback(pCallback);
        return false;
    }

    std::vector<BYTE> readBuf(readSize + 64);
    std::vector<BYTE> plainBuf(encrypt ? std::max<DWORD>(m_iGeneralBufferSize, readSize + 64) : 0);
    int abortCode = 0;
    bool ok = true;
    try {
        const ULONGLONG total = source.GetLength();
        ULONGLONG written = 0;
        while (ok) {
            UINT n = source.Read(readBuf.data(), readSize);
            const BYTE* data = readBuf.data();
            UINT length = n;
            if (encrypt && n > 0) {
                // A failed block ends the copy with false rather than an exception, and the output
                // keeps what was written before it.
                if (!KencDecrypt(readBuf.data(), plainBuf.data(), n)) {
                    ok = false;
                    break;
                }
                data = plainBuf.data();
                // Bytes past the recorded plain size are dropped. With 50 recorded and 64
                // deciphered in the first block, 50 are written and 14 dropped.
                if (written + length > limit)
                    length = static_cast<UINT>(limit > written ? limit - written : 0);
            }
            out.Write(data, length);
            written += length;
            if (pCallback != NULL && !pCallback->AddActionBytes(n)) {
                // Compares the position with the stored file's own length, which for enciphered
                // files includes the header.
                bool more = n == readSize && source.GetPosition() < total;
                abortCode = more ? CZipException::abortedAction : CZipException::abortedSafely;
                break;
            }
            if (n < readSize)
                break;
        }
        if (encrypt) {
            SecureZeroMemory(readBuf.data(), readBuf.size());
            SecureZeroMemory(plainBuf.data(), plainBuf.size());
        }
        out.Close();
        source.Close();
    } catch (...) {
        if (encrypt) {
            SecureZeroMemory(readBuf.data(), readBuf.size());
            SecureZeroMemory(plainBuf.data(), plainBuf.size());
        }
        EndCallback(pCallback);
        throw;
    }
    EndCallback(pCallback);
    if (abortCode != 0)
        CZipException::Throw(abortCode, outPath);
    // The copy kept the source's time and attributes; a piece appended to a
    // file leaves them to the file's first piece.
    if (ok && !m_bAppendOnExtract && bStoredKnown)
        ApplyTimeAndAttributes(outPath, storedData.ftLastWriteTime,
                               storedData.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    return ok;
}

bool CZipArchive::TestFile_NoComp(WORD, CZipFileHeader& header, CString folder, DWORD bufSize)
{
    folder.TrimRight("\\/");
    CString path = folder.IsEmpty() ? header.GetFileName() : folder + "\\" + header.GetFileName();
    if (m_bEncryptionOn && !EndsWithNoCase(path, m_csSuffix))
        path += m_csSuffix;

    CZipSpanCallback* pSpan = m_storage.m_pSpanChangeVolumeFunc;
    // The callback gets a chance to bring a missing file into place. The path used below does not
    // change, so the file must appear exactly there, and a refusal throws.
    if (!Exists(path) && pSpan != NULL) {
        pSpan->m_szExternalFile = path;
        pSpan->m_uDiskNeeded = header.m_uDiskStart;
        if (!pSpan->Callback(-6))  // a stored file is missing
            CZipException::Throw(CZipException::aborted, path);
    }

    const DWORD readSize = bufSize != 0 ? bufSize : zipDefaultBufSize;
    CZipActionCallback* pCallback = BeginCallback(cbTest, path, path, header.m_uUncomprSize);
    CZipFile file;
    // A file still missing after the callback agreed gives false, not an exception.
    if (!OpenForReading(file, path)) {
        EndCallback(pCallback);
        return false;
    }
    int abortCode = 0;
    try {
        // Presence and readability only: the content is neither deciphered nor checked.
        std::vector<BYTE> buffer(readSize);
        const ULONGLONG total = file.GetLength();
        for (;;) {
            UINT n = file.Read(buffer.data(), readSize);
            if (pCallback != NULL && !pCallback->AddActionBytes(n)) {
                bool more = n == readSize && file.GetPosition() < total;
                abortCode = more ? CZipException::abortedAction : CZipException::abortedSafely;
                break;
            }
            // A file whose size is a multiple of the block ends with one more read of 0 bytes.
            if (n < readSize)
                break;
        }
        file.Close();
    } catch (...) {
        EndCallback(pCallback);
        throw;
    }
    EndCallback(pCallback);
    if (abortCode != 0)
        CZipException::Throw(abortCode, path);
    return true;
}
