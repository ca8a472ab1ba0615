// Opening, closing, settings, lookup and deletion of entries.
#include "CZipArchive.h"

#include <algorithm>
#include "ZipFormat.h"

// m_iSuffixLength is computed from m_csSuffix. Members are initialised in the order the class
// declares them, so m_csSuffix has to be declared first.
CZipArchive::CZipArchive()
    : m_bAppendOnExtract(FALSE), m_iVolumeSpaceCheck(0), m_bEncryptionOn(false), m_ullVolumeSize(0),
      m_bOwnsEngine(false), m_pCryptEngine(NULL), m_csSuffix(".kenc"), m_csExtension("kenc"),
      m_iSuffixLength(m_csSuffix.GetLength()), m_bClearArchiveAttribute(TRUE), m_pCallback(NULL),
      m_iCallbackMask(0), m_iGeneralBufferSize(65536), m_bCentralDirChanged(false), m_iFileOpened(nothing),
      m_uNewHeaderPos(0), m_iNewReplaceIndex(-1), m_uReadIndex(0)
{
}

// An archive still open here is closed as after an exception: its changed central directory is not
// written. A writer must call Close itself to keep its changes.
CZipArchive::~CZipArchive()
{
    if (!IsClosed())
        Close(afAfterException);
    DeleteCryptEngine();
}

void CZipArchive::ResetProgramState()
{
    m_ullVolumeSize = 0;
    m_bAppendOnExtract = FALSE;
    m_csPassword.Empty();
}

void CZipArchive::Open(LPCTSTR szPathName, int iMode, ULONGLONG)
{
    ResetProgramState();
    // An archive left open from before is abandoned without its central directory being written,
    // even when the mode is then refused below.
    if (!IsClosed())
        Close(afAfterException);
    if (iMode == zipCreateSpan)
        CZipException::Throw(CZipException::platfNotSupp, szPathName);
    m_storage.Open(szPathName, iMode == zipCreate, iMode == zipOpenReadOnly);
    m_centralDir.Clear();
    // A new archive counts as changed from the start, so Close writes a central directory even if
    // no entry was added.
    m_bCentralDirChanged = iMode == zipCreate;
    if (iMode == zipCreate)
        return;
    try {
        m_centralDir.Read(m_storage);
    } catch (...) {
        // The storage is closed before the exception goes on, so a failed open does not leave the
        // object holding the file.
        m_storage.Close(true);
        throw;
    }
}

void CZipArchive::Open(CZipAbstractFile& af, int iMode)
{
    ResetProgramState();
    if (!IsClosed())
        Close(afAfterException);
    if (iMode == zipCreateSpan)
        CZipException::Throw(CZipException::platfNotSupp);
    m_storage.Open(af, iMode == zipOpenReadOnly);
    m_centralDir.Clear();
    m_bCentralDirChanged = iMode == zipCreate;
    if (iMode == zipCreate) {
        // The caller's file may already hold data. It is emptied and rewound so that the new
        // archive starts at position 0.
        af.SetLength(0);
        af.SeekToBegin();
        return;
    }
    try {
        m_centralDir.Read(m_storage);
    } catch (...) {
        m_storage.Close(true);
        throw;
    }
}

void CZipArchive::Close(int iAfterException, bool bUpdateTimeStamp)
{
    m_readAhead.Drop();
    if (IsClosed())
        return;
    m_compressor.ReleaseWorkers();
    // This path drops an unfinished entry and writes nothing from the central directory.
    if (iAfterException == afAfterException) {
        m_compressor.End();
        m_pNewHeader.reset();
        m_iFileOpened = nothing;
        m_storage.Close(true);
        m_centralDir.Clear();
        return;
    }
    // An entry still open is finished before the central directory is written below.
    if (m_iFileOpened == writing)
        CloseNewFile(true);
    else if (m_iFileOpened == reading)
        CloseFile(NULL, true);
    if (m_bCentralDirChanged && !m_storage.IsReadOnly()) {
        // The directory's offset counts from the start of the zip data, not of the file. With 100
        // bytes before the zip and an offset of 5000, it is written at 5100.
        ULONGLONG cdStart = m_centralDir.m_uBytesBeforeZip + m_centralDir.m_uCentralDirOffset;
        m_storage.Seek(cdStart);
        m_centralDir.Write(m_storage);
        // Cuts off what lies behind the new directory, such as old data left over when entries
        // were removed.
        m_storage.SetLength(m_storage.GetPosition());
    }
    HANDLE hFile = NULL;
    if (bUpdateTimeStamp && m_storage.GetFile() != NULL) {
        // Buffered data goes out before the time is set, because a later write could change the
        // file's time again.
        m_storage.Flush();
        CZipFile* pFile = dynamic_cast<CZipFile*>(m_storage.GetFile());
        if (pFile != NULL)
            hFile = pFile->GetHandle();
    }
    if (hFile != NULL) {
        // The archive takes the time of its newest entry.
        time_t newest = 0;
        for (int i = 0; i < m_centralDir.GetCount(); i++)
            newest = std::max(newest, m_centralDir[i]->GetTime());
        // An archive without entries leaves newest at 0 and keeps the time the file has.
        if (newest != 0) {
            ULARGE_INTEGER u;
            // Turns seconds since 1970 into FILETIME's 100-nanosecond units since 1601. A time of
            // 1 gives 116444736010000000.
            u.QuadPart = static_cast<ULONGLONG>(newest) * 10000000ULL + 116444736000000000ULL;
            FILETIME ft = {u.LowPart, u.HighPart};
            SetFileTime(hFile, NULL, NULL, &ft);
        }
    }
    m_storage.Close(false);
    m_centralDir.Clear();
    m_bCentralDirChanged = false;
}

void CZipArchive::CreateFolders(const CString& folder)
{
    CString path = folder;
    path.Replace('/', '\\');
    path.TrimRight('\\');
    // The system creates no folder whose path is this long, so a name with
    // thousands of components is refused before any of them is made.
    if (path.IsEmpty() || path.GetLength() >= MAX_PATH || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return;
    // The drive ("C:"), the root or the server and share of a UNC path exist
    // or cannot be made; every component after them is made in turn.
    int from = 0;
    if (path.GetLength() >= 2 && path[1] == ':')
        from = 2;
    else if (path.Left(2) == "\\\\") {
        int server = path.Find('\\', 2);
        // For "\\srv\share\x" server is 5 and from becomes 11, the separator before x. Without a
        // separator after the share there is nothing to make.
        from = server < 0 ? path.GetLength() : path.Find('\\', server + 1);
        if (from < 0)
            return;
    }
    // from stands on the separator before the next component. For "C:\a\b" the prefixes are "C:\a"
    // and then "C:\a\b". A failed creation is not reported; callers get no answer.
    while (from < path.GetLength()) {
        int slash = path.Find('\\', from + 1);
        CString prefix = slash < 0 ? path : path.Left(slash);
        if (GetFileAttributesA(prefix) == INVALID_FILE_ATTRIBUTES)
            CreateDirectoryA(prefix, NULL);
        from = slash < 0 ? path.GetLength() : slash;
    }
}

bool CZipArchive::IsClosed(bool) const
{
    return m_storage.IsClosed();
}

CString CZipArchive::GetArchivePath() const
{
    return m_storage.GetFilePath();
}

void CZipArchive::SetAdvanced(int iWriteBuffer, int iGeneralBuffer, int iSearchBuffer)
{
    // The limit is applied while the value is still signed, so -1 becomes 1024 and not a huge
    // DWORD.
    m_storage.SetWriteBufferSize(static_cast<DWORD>(std::max(iWriteBuffer, 1024)));
    m_iGeneralBufferSize = static_cast<DWORD>(std::max(iGeneralBuffer, 1024));
    m_centralDir.m_uSearchBufferSize = static_cast<DWORD>(std::max(iSearchBuffer, 1024));
}

void CZipArchive::SetCallback(CZipActionCallback* pCallback, int iWhich)
{
    // NULL takes just the given kinds away; the pointer is dropped once no kind is left.
    if (pCallback == NULL) {
        m_iCallbackMask &= ~iWhich;
        if (m_iCallbackMask == 0)
            m_pCallback = NULL;
        return;
    }
    m_pCallback = pCallback;
    // The mask is replaced, not extended: there is one callback object, and a second call with
    // another kind ends the reports for the first.
    m_iCallbackMask = iWhich;
}

CZipActionCallback* CZipArchive::GetCallback(int iWhich) const
{
    return (m_iCallbackMask & iWhich) != 0 ? m_pCallback : NULL;
}

void CZipArchive::SetSpanCallback(CZipSpanCallback* pCallback)
{
    m_storage.m_pSpanChangeVolumeFunc = pCallback;
}

CZipActionCallback* CZipArchive::BeginCallback(int iType, LPCTSTR lpszFileInZip, LPCTSTR lpszExternalFile,
                                               ULONGLONG uTotal)
{
    CZipActionCallback* pCallback = GetCallback(iType);
    if (pCallback != NULL) {
        // The kind is set first so that BeginAction can read it. The total comes after
        // BeginAction, whose base version resets it to 0.
        pCallback->m_iType = iType;
        pCallback->BeginAction(lpszFileInZip, lpszExternalFile);
        pCallback->SetActionTotal(uTotal);
    }
    return pCallback;
}

void CZipArchive::EndCallback(CZipActionCallback* pCallback)
{
    if (pCallback != NULL)
        pCallback->EndAction();
}

bool CZipArchive::SetPassword(LPCTSTR lpszPassword)
{
    // The password cannot change while an entry is open for reading or writing. NULL is stored as
    // an empty string.
    if (m_iFileOpened != nothing)
        return false;
    m_szZipPassword = lpszPassword != NULL ? lpszPassword : "";
    return true;
}

void CZipArchive::SetTempPath(LPCTSTR lpszPath, bool bForce)
{
    m_szTempPath = lpszPath != NULL ? lpszPath : "";
    m_szTempPath.TrimRight("\\/");
    // Without bForce the folder is made later, when GetTempPath finds it missing.
    if (bForce && !m_szTempPath.IsEmpty())
        CreateFolders(m_szTempPath);
}

CString CZipArchive::GetTempPath()
{
    if (!m_szTempPath.IsEmpty()) {
        if (GetFileAttributesA(m_szTempPath) == INVALID_FILE_ATTRIBUTES)
            CreateFolders(m_szTempPath);
        return m_szTempPath;
    }
    char buf[MAX_PATH + 1];
    DWORD n = ::GetTempPathA(sizeof(buf), buf);
    // GetTempPathA answers 0 on failure and the needed size when the buffer is too small; both
    // cases fall back to the current folder.
    CString path = n > 0 && n < sizeof(buf) ? CString(buf) : CString(".");
    path.TrimRight("\\/");
    return path;
}

void CZipArchive::SetGlobalComment(LPCTSTR lpszComment)
{
    CheckWritable();
    m_centralDir.m_szComment = lpszComment;
    // The comment lives in memory until Close writes the central directory, which it does because
    // of this flag.
    m_bCentralDirChanged = true;
}

CString CZipArchive::GetGlobalComment() const
{
    return m_centralDir.m_szComment;
}

int CZipArchive::GetCount(bool bOnlyFiles) const
{
    if (IsClosed())
        return 0;
    if (!bOnlyFiles)
        return m_centralDir.GetCount();
    // This count is no limit for indexes, since directories keep their places in the list.
    int n = 0;
    for (int i = 0; i < m_centralDir.GetCount(); i++) {
        if (!m_centralDir[i]->IsDirectory())
            n++;
    }
    return n;
}

bool CZipArchive::GetFileInfo(CZipFileHeader& fhInfo, WORD uIndex) const
{
    if (IsClosed() || uIndex >= m_centralDir.GetCount())
        return false;
    fhInfo = *m_centralDir[uIndex];
    return true;
}

CZipFileHeader* CZipArchive::GetFileInfo(WORD uIndex)
{
    if (IsClosed() || uIndex >= m_centralDir.GetCount())
        return NULL;
    // Hands out the directory's own header, not a copy as the other overload does. Do not keep the
    // pointer past Close or a deletion.
    return m_centralDir[uIndex];
}

bool CZipArchive::IsFileDirectory(WORD uIndex) const
{
    return !IsClosed() && uIndex < m_centralDir.GetCount() && m_centralDir[uIndex]->IsDirectory();
}

int CZipArchive::FindFile(LPCTSTR lpszFileName, int iCaseSensitivity, bool bFileNameOnly)
{
    if (IsClosed() || lpszFileName == NULL)
        return -1;
    CString name = lpszFileName;
    // Callers pass the plain name: with the suffix set by the constructor, "a.txt" is looked up as
    // "a.txt.kenc" while encryption is on.
    if (IsEncrypting())
        name += m_csSuffix;
    return m_centralDir.Find(name, iCaseSensitivity == ffCaseSens, bFileNameOnly);
}

void CZipArchive::CheckWritable()
{
    if (IsClosed())
        CZipException::Throw(CZipException::generic);
    if (m_storage.IsReadOnly())
        CZipException::Throw(CZipException::readOnlyArchive, m_storage.GetFilePath());
}

ULONGLONG CZipArchive::GetWrittenSize()
{
    if (IsClosed())
        return 0;
    try {
        return m_storage.GetLength();
    } catch (CException* e) {
        // An MFC exception caught by pointer has to be released with Delete. The answer 0 thus
        // stands for a closed archive as well as for a failure.
        e->Delete();
        return 0;
    }
}

void CZipArchive::DeleteFile(WORD uIndex)
{
    RemoveEntries(std::vector<int>(1, uIndex));
}

void CZipArchive::DeleteFiles(const CWordArray& aIndexes)
{
    std::vector<int> indexes;
    for (INT_PTR i = 0; i < aIndexes.GetSize(); i++)
        indexes.push_back(aIndexes[i]);
    RemoveEntries(indexes);
}

void CZipArchive::DeleteFiles(const CStringArray& aNames)
{
    std::vector<int> indexes;
    for (INT_PTR i = 0; i < aNames.GetSize(); i++) {
        // All names are looked up before anything is removed, because a removal shifts the indexes
        // behind it. Names not found are skipped.
        int index = FindFile(aNames[i], ffDefault, false);
        if (index >= 0)
            indexes.push_back(index);
    }
    RemoveEntries(indexes);
}

// Removes the entries and moves the data behind each gap down, so the
// archive keeps no dead space.
void CZipArchive::RemoveEntries(std::vector<int> indexes)
{
    CheckWritable();
    if (m_iFileOpened != nothing)
        CZipException::Throw(CZipException::generic, m_storage.GetFilePath());
    int count = m_centralDir.GetCount();
    // Bad indexes are dropped silently and duplicates merged: with five entries, {3, -1, 3, 1}
    // becomes {1, 3}.
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [count](int i) { return i < 0 || i >= count; }),
                  indexes.end());
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.empty())
        return;

    std::vector<bool> removed(count, false);
    for (int i : indexes)
        removed[i] = true;
    std::vector<int> byOffset(count);
    for (int i = 0; i < count; i++)
        byOffset[i] = i;
    // The directory's order need not be the order of the data. Moving down works just in ascending
    // file order; otherwise a copy could overwrite an entry not yet moved.
    std::sort(byOffset.begin(), byOffset.end(),
              [this](int a, int b) { return m_centralDir[a]->m_uOffset < m_centralDir[b]->m_uOffset; });

    ULONGLONG before = m_centralDir.m_uBytesBeforeZip;
    ULONGLONG dataEnd = m_centralDir.m_uCentralDirOffset;
    ULONGLONG moveTotal = 0;
    for (int k = 0; k < count; k++) {
        ULONGLONG start = m_centralDir[byOffset[k]]->m_uOffset;
        // An entry reaches up to the next one's offset, or to the central directory for the last,
        // so whatever lies between two entries moves with the first.
        ULONGLONG end = k + 1 < count ? m_centralDir[byOffset[k + 1]]->m_uOffset : dataEnd;
        if (!removed[byOffset[k]])
            moveTotal += end - start;
    }
    CZipActionCallback* pCallback = BeginCallback(cbDelete, m_storage.GetFilePath(), m_storage.GetFilePath(),
                                                  moveTotal);
    std::vector<BYTE> buffer(std::max<DWORD>(m_iGeneralBufferSize, 1 << 20));
    ULONGLONG writePos = m_centralDir[byOffset[0]]->m_uOffset;
    bool gapSeen = false;
    for (int k = 0; k < count; k++) {
        CZipFileHeader* h = m_centralDir[byOffset[k]];
        ULONGLONG start = h->m_uOffset;
        ULONGLONG end = k + 1 < count ? m_centralDir[byOffset[k + 1]]->m_uOffset : dataEnd;
        if (removed[byOffset[k]]) {
            gapSeen = true;
            continue;
        }
        // Entries before the first gap stay in place. With A at 0-100, B at 100-300 and C at
        // 300-350, removing B leaves writePos at 100, C moves there and writePos ends at 150.
        if (!gapSeen) {
            writePos = end;
            continue;
        }
        ULONGLONG left = end - start;
        ULONGLONG from = start;
        h->m_uOffset = static_cast<DWORD>(writePos);
        while (left > 0) {
            DWORD n = left < buffer.size() ? static_cast<DWORD>(left) : static_cast<DWORD>(buffer.size());
            m_storage.Seek(before + from);
            // The source and target may overlap. Each block is read whole before it is written,
            // and the target is not above the source, so a write cannot reach unread bytes.
            m_storage.ReadExact(buffer.data(), n);
            m_storage.Seek(before + writePos);
            m_storage.Write(buffer.data(), n);
            m_storage.Flush();
            from += n;
            writePos += n;
            left -= n;
            // Stopping halfway would leave an entry half moved: the
            // progress is reported, the answer ignored.
            if (pCallback != NULL)
                pCallback->AddActionBytes(n);
        }
    }
    if (!gapSeen)
        writePos = dataEnd;
    // The entries leave the list after the moves, since byOffset and removed hold indexes into the
    // old list.
    m_centralDir.Remove(indexes);
    // The directory now belongs right behind the moved data, at 150 in the example. The file has
    // no matching directory until Close writes it there.
    m_centralDir.m_uCentralDirOffset = writePos;
    m_bCentralDirChanged = true;
    EndCallback(pCallback);
}
