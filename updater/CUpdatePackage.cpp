/*
 * Opens a zip archive, looks up file entries and writes one to disk with its times and attributes.
 * m_zip is the only state: it is set between a successful Open and the next Close, and FindEntry
 * and Extract refuse to work without it. An index from FindEntry is meant for Extract and holds
 * only for the archive that is open at that moment. Extract writes the data first, then has
 * ApplyTimes set the times, and sets the attributes last.
 */
#include "CUpdatePackage.h"

#include <string>
#include <vector>

#include "CZipArchive.h"
#include "ZipFormat.h"

namespace {

const DWORD kBlockSize = 16384;

// Turns seconds since 1970 into 100 ns ticks since 1601: 1 gives 116444736010000000. The step
// through LONGLONG extends the sign, so times before 1970 work too: -1 gives 116444735990000000.
FILETIME UnixToFileTime(LONG seconds)
{
    ULONGLONG ticks = static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds)) * 10000000ULL + 116444736000000000ULL;
    FILETIME ft = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return ft;
}

}  // namespace

CUpdatePackage::CUpdatePackage() {}

CUpdatePackage::~CUpdatePackage()
{
    Close();
}

BOOL CUpdatePackage::Open(const CString& path)
{
    Close();
    std::unique_ptr<CZipArchive> zip(new CZipArchive);
    try {
        zip->Open(path, CZipArchive::zipOpenReadOnly);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    // m_zip is set only after the open succeeded, so a failed Open leaves the object closed and
    // the earlier archive gone.
    m_zip = std::move(zip);
    return TRUE;
}

void CUpdatePackage::Close()
{
    if (!m_zip)
        return;
    // The destructor calls this method, so an exception must not get out; the object is released
    // whether or not closing worked.
    try {
        m_zip->Close(CZipArchive::afAfterException);
    } catch (CException* e) {
        e->Delete();
    }
    m_zip.reset();
}

int CUpdatePackage::FindEntry(const CString& name)
{
    if (!m_zip)
        return -1;
    for (int i = 0; i < m_zip->GetCount(); i++) {
        CZipFileHeader* h = m_zip->GetFileInfo(static_cast<WORD>(i));
        // Folders are skipped, and of several names that differ only in case the first entry wins.
        if (h != NULL && !h->IsDirectory() && h->GetFileName().CompareNoCase(name) == 0)
            return i;
    }
    return -1;
}

BOOL CUpdatePackage::Extract(int index, const CString& target)
{
    // Checked before the target is created, because CREATE_ALWAYS empties a file that already
    // exists there.
    if (!m_zip || index < 0 || index >= m_zip->GetCount())
        return FALSE;
    const WORD uIndex = static_cast<WORD>(index);
    HANDLE hFile = CreateFileA(target, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    bool ok = false;
    try {
        if (m_zip->OpenFile(uIndex)) {
            std::vector<BYTE> block(kBlockSize);
            // Set before the loop, so an empty entry, whose first read returns 0, succeeds and
            // gives an empty file.
            ok = true;
            for (;;) {
                DWORD n = m_zip->ReadFile(block.data(), kBlockSize);
                if (n == 0)
                    break;
                DWORD written = 0;
                if (!WriteFile(hFile, block.data(), n, &written, NULL) || written != n) {
                    ok = false;
                    break;
                }
            }
            // Closing counts as part of the extraction: any result but 1 makes it fail, even when
            // all blocks were written.
            if (m_zip->CloseFile(NULL, !ok) != 1)
                ok = false;
        }
    } catch (CException* e) {
        e->Delete();
        m_zip->CloseFile(NULL, true);
        ok = false;
    }
    // The handle was opened without sharing, so it must be closed before the file can be deleted
    // or reopened by ApplyTimes.
    CloseHandle(hFile);
    if (!ok) {
        DeleteFileA(target);
        return FALSE;
    }
    ApplyTimes(index, target);
    const CZipFileHeader* h = m_zip->GetFileInfo(uIndex);
    // Only these four attribute bits are taken from the archive; if none is set,
    // FILE_ATTRIBUTE_NORMAL stands for "no attributes".
    DWORD attr = h->GetSystemAttr() &
                 (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    SetFileAttributesA(target, attr != 0 ? attr : FILE_ATTRIBUTE_NORMAL);
    return TRUE;
}

void CUpdatePackage::ApplyTimes(int index, const CString& target)
{
    const CZipFileHeader* h = m_zip->GetFileInfo(static_cast<WORD>(index));
    FILETIME local, dos;
    // DOS times are local and SetFileTime wants UTC. If the date does not convert, the file keeps
    // the times it got when written.
    if (!DosDateTimeToFileTime(h->m_uModDate, h->m_uModTime, &local) || !LocalFileTimeToFileTime(&local, &dos))
        return;
    FILETIME created = dos, accessed = dos, modified = dos;
    ZipFormat::UnixTimes times;
    std::string extra;
    const std::string& central = h->GetExtraField();
    // The local extra field is tried first, the central one only when that gives no times. A time
    // whose flag is missing keeps the DOS value: with kUtModified alone, created and accessed stay
    // at the DOS time.
    if ((m_zip->GetLocalExtraField(static_cast<WORD>(index), extra) &&
         ZipFormat::ParseExtendedTimestamp(reinterpret_cast<const BYTE*>(extra.data()), extra.size(), times)) ||
        ZipFormat::ParseExtendedTimestamp(reinterpret_cast<const BYTE*>(central.data()), central.size(), times)) {
        if (times.flags & ZipFormat::kUtModified)
            modified = UnixToFileTime(times.modified);
        if (times.flags & ZipFormat::kUtAccessed)
            accessed = UnixToFileTime(times.accessed);
        if (times.flags & ZipFormat::kUtCreated)
            created = UnixToFileTime(times.created);
    }
    HANDLE hFile = CreateFileA(target, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                               0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    SetFileTime(hFile, &created, &accessed, &modified);
    CloseHandle(hFile);
}
