/*
 * Builds a self-extracting program and unpacks one again. Create writes the stub from the
 * resources, then the contents of the files collected by AddFile, and finally a directory, a file
 * count and an end marker. Reading goes the other way: the marker is found at the end of the file
 * and the directory is decoded backwards from there. Both directions share m_Files, so extracting,
 * which reads the directory first, replaces a list made with AddFile.
 */
#include "CSfxArchive.h"

#include <string.h>

#include <vector>

#include "SafeNames.h"

namespace {

const char kEndMarker[] = "!KEXE_SFX_V3!";
const UINT kEndMarkerSize = 13;        // no terminator
const UINT kMaxTrailingZeros = 8;      // padding some copy tools add
const UINT kCopyBlock = 1000;
const ULONGLONG kProgressStep = 150000;
const ULONGLONG kMaxOffset = 0xFFFFFFFFull;  // offsets and sizes are stored in 32 bits
// Directory entry: offset, size, name bytes, name length.
const UINT kEntryFixedSize = 4 + 4 + 4;
// The largest possible directory with its count, marker and trailing zeros. ReadDirectoryFromFile
// loads no more than this from the end of the file, so raising a limit has to be reflected here.
const UINT kMaxTail = CSfxArchive::MAX_FILES * (kEntryFixedSize + CSfxArchive::MAX_NAME_LENGTH) + 4 +
                      kEndMarkerSize + kMaxTrailingZeros;

// Writes the low byte first; CBackwardReader::U32 depends on this order.
void PutU32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// Reads the directory backwards out of the file's tail; any read that would
// leave the buffer fails and stays failed.
class CBackwardReader
{
public:
    // end is the position just behind the last byte to be read. The buffer is held by reference
    // and must outlive the reader.
    CBackwardReader(const std::vector<BYTE>& data, size_t end) : m_data(data), m_pos(end), m_ok(true) {}

    // Returns 0 on failure, which is also a valid value, so callers have to ask Ok().
    DWORD U32()
    {
        if (!Step(4))
            return 0;
        const BYTE* p = &m_data[m_pos];
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
    }
    CString Text(DWORD n)
    {
        if (!Step(n))
            return CString();
        return CString(reinterpret_cast<const char*>(&m_data[m_pos]), static_cast<int>(n));
    }
    bool Ok() const { return m_ok; }
    size_t Pos() const { return m_pos; }

private:
    // Compares before subtracting, because m_pos is unsigned and would wrap to a huge position.
    // After success m_pos is the start of the item just passed.
    bool Step(DWORD n)
    {
        if (!m_ok || n > m_pos) {
            m_ok = false;
            return false;
        }
        m_pos -= n;
        return true;
    }

    const std::vector<BYTE>& m_data;
    size_t m_pos;
    bool m_ok;
};

void AddTrailingBackslash(CString& folder)
{
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
}

}  // namespace

CSfxArchive::CSfxArchive() : m_nFileCount(0), m_nDirectoryLength(0), m_pfnProgress(NULL)
{
}

CSfxArchive::~CSfxArchive()
{
}

BOOL CSfxArchive::SetProgressCallback(SFX_PROGRESS_CALLBACK pfnProgress)
{
    m_pfnProgress = pfnProgress;
    return TRUE;
}

// Opens the file only to check that it is readable and to note its size; AppendFiles opens it
// again to copy it. The count rises last, so a failure leaves the list as it was.
BOOL CSfxArchive::AddFile(CString strPath)
{
    if (m_nFileCount >= MAX_FILES)
        return FALSE;
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
        return FALSE;
    ULONGLONG nLength = 0;
    try {
        nLength = file.GetLength();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    CSfxFileEntry& entry = m_Files[m_nFileCount];
    entry.m_strPath = strPath;
    int nSlash = strPath.ReverseFind('\\');
    // The later of the two separators wins, so "C:\a/b.txt" is stored as "b.txt". Without a
    // separator nSlash is -1 and the whole path is the name.
    if (strPath.ReverseFind('/') > nSlash)
        nSlash = strPath.ReverseFind('/');
    entry.m_strName = strPath.Mid(nSlash + 1);
    entry.m_nSize = nLength;
    entry.m_nOffset = 0;
    ++m_nFileCount;
    return TRUE;
}

// Clears every slot, not just the first m_nFileCount, because ReadDirectoryFromFile fills entries
// before it sets the count.
void CSfxArchive::ClearFiles()
{
    for (CSfxFileEntry& entry : m_Files)
        entry.Clear();
    m_nFileCount = 0;
    m_nDirectoryLength = 0;
}

// The stub is located before the target is created, so a missing resource does not overwrite an
// existing file.
int CSfxArchive::Create(UINT nResourceId, CString strExePath, SFX_FILE_CALLBACK pfnFile, LPVOID pContext)
{
    if (m_nFileCount == 0)
        return SFX_ERR_NO_FILES;

    HINSTANCE hModule = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hModule, MAKEINTRESOURCEA(nResourceId), "SFX_EXE");
    HGLOBAL hData = hRes != NULL ? ::LoadResource(hModule, hRes) : NULL;
    const void* pStub = hData != NULL ? ::LockResource(hData) : NULL;
    if (pStub == NULL)
        return SFX_ERR_RESOURCE;
    DWORD nStubSize = ::SizeofResource(hModule, hRes);

    CFile out;
    if (!out.Open(strExePath, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite))
        return SFX_ERR_WRITE;
    int nResult = SFX_ERR_WRITE;
    try {
        out.Write(pStub, nStubSize);
        nResult = AppendFiles(out, pfnFile, pContext);
        // Close stays inside the try block because it can throw when the last data cannot be
        // written, and that must count as a failed build.
        out.Close();
    } catch (CException* e) {
        e->Delete();
        nResult = SFX_ERR_WRITE;
    }
    // Reached after returned errors and caught exceptions alike. Abort closes the file without
    // throwing, and it has to be closed before it can be deleted.
    if (nResult != SFX_OK) {
        // Without its directory the file is no self-extractor: do not leave it behind.
        out.Abort();
        ::DeleteFileA(strExePath);
    }
    return nResult;
}

int CSfxArchive::AppendFiles(CFile& out, SFX_FILE_CALLBACK pfnFile, LPVOID pContext)
{
    ULONGLONG nTotal = 0;
    ULONGLONG nReports = 0;
    try {
        for (int i = 0; i < m_nFileCount; ++i) {
            CSfxFileEntry& entry = m_Files[i];
            CFile source;
            if (!source.Open(entry.m_strPath, CFile::modeRead | CFile::shareDenyNone))
                return SFX_ERR_OPEN_INPUT;
            // The position includes the stub, so stored offsets count from the start of the
            // finished program.
            ULONGLONG nOffset = out.GetPosition();
            // The first test keeps the subtraction from wrapping, and comparing with the remaining
            // space avoids an overflowing sum.
            if (nOffset > kMaxOffset || entry.m_nSize > kMaxOffset - nOffset)
                return SFX_ERR_WRITE;
            entry.m_nOffset = static_cast<DWORD>(nOffset);
            // A file that shrank since it was added would shift every later offset.
            if (!CopyBlocks(source, out, entry.m_nSize, nTotal, nReports, pContext))
                return SFX_ERR_WRITE;
            if (pfnFile != NULL)
                pfnFile(&entry, pContext);
        }

        std::vector<BYTE> directory;
        for (int i = 0; i < m_nFileCount; ++i) {
            const CSfxFileEntry& entry = m_Files[i];
            PutU32(directory, entry.m_nOffset);
            PutU32(directory, static_cast<DWORD>(entry.m_nSize));
            const BYTE* pName = reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(entry.m_strName));
            directory.insert(directory.end(), pName, pName + entry.m_strName.GetLength());
            // The length follows the name because the directory is read from the end: the reader
            // must know the length before it can step back over the text. An entry named "a.txt"
            // takes 4 + 4 + 5 + 4 = 17 bytes.
            PutU32(directory, static_cast<DWORD>(entry.m_strName.GetLength()));
        }
        PutU32(directory, static_cast<DWORD>(m_nFileCount));
        directory.insert(directory.end(), kEndMarker, kEndMarker + kEndMarkerSize);
        out.Write(directory.data(), static_cast<UINT>(directory.size()));
    } catch (CException* e) {
        e->Delete();
        return SFX_ERR_WRITE;
    }
    return SFX_OK;
}

// Copies exactly nCount bytes and returns FALSE if the source ends sooner; bytes beyond nCount are
// ignored. nTotal and nReports belong to the caller, so progress runs across all files in
// AppendFiles but restarts for each entry in ExtractEntry.
BOOL CSfxArchive::CopyBlocks(CFile& source, CFile& target, ULONGLONG nCount, ULONGLONG& nTotal,
                             ULONGLONG& nReports, LPVOID pContext)
{
    BYTE buffer[kCopyBlock];
    while (nCount > 0) {
        UINT nWant = nCount < kCopyBlock ? static_cast<UINT>(nCount) : kCopyBlock;
        UINT nRead = source.Read(buffer, nWant);
        if (nRead == 0)
            return FALSE;
        target.Write(buffer, nRead);
        nCount -= nRead;
        nTotal += nRead;
        // The first report comes after the first block and later ones as each further step is
        // passed. With full blocks of 1000 bytes, that means at 1000, 151000 and 301000.
        if (nTotal > nReports * kProgressStep) {
            if (m_pfnProgress != NULL)
                m_pfnProgress(static_cast<DWORD>(nTotal), static_cast<DWORD>(nTotal >> 32), pContext);
            ++nReports;
        }
    }
    return TRUE;
}

// Without an explicit source path this is the running program itself, which is how a
// self-extractor finds its own contents.
CString CSfxArchive::GetSourcePath() const
{
    if (!m_strSourcePath.IsEmpty())
        return m_strSourcePath;
    char szPath[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, szPath, MAX_PATH);
    return CString(szPath);
}

int CSfxArchive::ReadDirectory()
{
    return ReadDirectoryFromFile(GetSourcePath());
}

int CSfxArchive::ReadDirectoryFromFile(CString strPath)
{
    ClearFiles();
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
        return SFX_ERR_OPEN_SOURCE;

    ULONGLONG nLength = 0;
    std::vector<BYTE> tail;
    try {
        nLength = file.GetLength();
        size_t nTail = nLength < kMaxTail ? static_cast<size_t>(nLength) : kMaxTail;
        tail.resize(nTail);
        file.Seek(static_cast<LONGLONG>(nLength - nTail), CFile::begin);
        UINT nGot = 0;
        // Read may deliver less than requested, so the loop goes on until the tail is complete; an
        // early end counts as an unreadable source.
        while (nGot < nTail) {
            UINT nRead = file.Read(tail.data() + nGot, static_cast<UINT>(nTail - nGot));
            if (nRead == 0)
                return SFX_ERR_OPEN_SOURCE;
            nGot += nRead;
        }
    } catch (CException* e) {
        e->Delete();
        return SFX_ERR_OPEN_SOURCE;
    }
    const ULONGLONG nTailStart = nLength - tail.size();

    size_t nEnd = tail.size();
    // The marker ends in a nonzero character, so skipping zeros cannot eat into it.
    for (UINT nZeros = 0; nZeros < kMaxTrailingZeros && nEnd > 0 && tail[nEnd - 1] == 0; ++nZeros)
        --nEnd;
    if (nEnd < kEndMarkerSize || memcmp(&tail[nEnd - kEndMarkerSize], kEndMarker, kEndMarkerSize) != 0)
        return SFX_ERR_NO_MARKER;

    CBackwardReader reader(tail, nEnd - kEndMarkerSize);
    DWORD nCount = reader.U32();
    if (!reader.Ok())
        return SFX_ERR_NO_MARKER;
    if (nCount == 0)
        return SFX_ERR_NO_FILES;
    if (nCount > MAX_FILES)
        return SFX_ERR_NO_MARKER;

    bool bOk = true;
    for (int i = static_cast<int>(nCount) - 1; bOk && i >= 0; --i) {
        CSfxFileEntry& entry = m_Files[i];
        // Entries and their fields come back in the reverse of the order AppendFiles wrote them:
        // length, name, size, offset. The length is checked before it is used to take the name.
        DWORD nNameLength = reader.U32();
        bOk = nNameLength <= MAX_NAME_LENGTH;
        if (bOk) {
            entry.m_strName = reader.Text(nNameLength);
            entry.m_nSize = reader.U32();
            entry.m_nOffset = reader.U32();
            // Names are tested here because ExtractEntry appends the stored name to the target
            // folder unchanged.
            bOk = reader.Ok() && IsSafeRelativeName(entry.m_strName, FALSE);
        }
    }
    // Every file must lie in front of the directory.
    const ULONGLONG nDirectoryStart = nTailStart + reader.Pos();
    for (DWORD i = 0; bOk && i < nCount; ++i) {
        const CSfxFileEntry& entry = m_Files[i];
        // With the directory at 5000 and an offset of 4000, a size of 1000 passes and 1001 fails.
        // Testing the offset first keeps the subtraction from wrapping.
        bOk = entry.m_nOffset <= nDirectoryStart && entry.m_nSize <= nDirectoryStart - entry.m_nOffset;
    }
    if (!bOk) {
        ClearFiles();
        return SFX_ERR_NO_MARKER;
    }
    m_nFileCount = static_cast<int>(nCount);
    // Includes the count, the marker and any trailing zeros, as it runs to the end of the file.
    m_nDirectoryLength = static_cast<int>(nLength - nDirectoryStart);
    return SFX_OK;
}

// Adds the backslash to the caller's string, which ExtractEntry needs because it joins folder and
// name directly. The directory is read anew on every extraction.
int CSfxArchive::OpenSourceForExtraction(CString& strFolder, CFile& source)
{
    AddTrailingBackslash(strFolder);
    int nResult = ReadDirectory();
    if (nResult != SFX_OK)
        return nResult;
    if (!source.Open(GetSourcePath(), CFile::modeRead | CFile::shareDenyNone))
        return SFX_ERR_OPEN_INPUT;
    return SFX_OK;
}

int CSfxArchive::ExtractFile(int nIndex, CString strFolder, LPVOID pContext, CString strName)
{
    CFile source;
    int nResult = OpenSourceForExtraction(strFolder, source);
    if (nResult != SFX_OK)
        return nResult;
    return ExtractEntry(source, nIndex, strFolder, pContext, strName);
}

int CSfxArchive::ExtractFile(int nIndex, CString strFolder)
{
    return ExtractFile(nIndex, strFolder, NULL, CString());
}

// Goes from the last entry to the first and carries on after a failure, returning the first error
// it met. The callback runs before each entry is written, whereas AppendFiles calls it after
// copying.
int CSfxArchive::ExtractAll(CString strFolder, SFX_FILE_CALLBACK pfnFile, LPVOID pContext)
{
    CFile source;
    int nResult = OpenSourceForExtraction(strFolder, source);
    if (nResult != SFX_OK)
        return nResult;
    int nFirstFailure = SFX_OK;
    for (int i = m_nFileCount - 1; i >= 0; --i) {
        if (pfnFile != NULL)
            pfnFile(&m_Files[i], pContext);
        int nOne = ExtractEntry(source, i, strFolder, pContext, CString());
        if (nOne != SFX_OK && nFirstFailure == SFX_OK)
            nFirstFailure = nOne;
    }
    return nFirstFailure;
}

// strFolder must already end in a backslash. A non-empty strName replaces the stored name, and an
// index outside the directory gives SFX_ERR_NO_FILES.
int CSfxArchive::ExtractEntry(CFile& source, int nIndex, CString strFolder, LPVOID pContext, CString strName)
{
    if (nIndex < 0 || nIndex >= m_nFileCount)
        return SFX_ERR_NO_FILES;
    const CSfxFileEntry& entry = m_Files[nIndex];
    CString strTarget = strFolder + (strName.IsEmpty() ? entry.m_strName : strName);
    CFile target;
    if (!target.Open(strTarget, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite))
        return SFX_ERR_WRITE;
    ULONGLONG nTotal = 0;
    ULONGLONG nReports = 0;
    try {
        // Entries share one open source and may be taken in any order, so each starts with its own
        // seek.
        source.Seek(entry.m_nOffset, CFile::begin);
        if (!CopyBlocks(source, target, entry.m_nSize, nTotal, nReports, pContext))
            return SFX_ERR_WRITE;
        target.Close();
    } catch (CException* e) {
        e->Delete();
        return SFX_ERR_WRITE;
    }
    return SFX_OK;
}
