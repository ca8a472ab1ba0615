/*
 * Lists, reads and writes named streams with Win32 file calls and NtQueryInformationFile, which is
 * fetched from ntdll.dll at run time. Callers reach the current store through GetNTFSStreamStore,
 * and SetNTFSStreamStore can swap in another one behind the same virtual methods. The store class
 * has no data members, so its calls do not depend on each other.
 */
#include "CNTFSStreamStore.h"
#include "SystemLibrary.h"

#include <stddef.h>
#include <string.h>

#include "CGlobals.h"
#include "CLogger.h"
#include "ScopedHandle.h"

namespace {

const ULONG kFileStreamInformation = 22;
const LONG kStatusBufferOverflow = static_cast<LONG>(0x80000005);
const ULONG kListBufferStep = 16384;

struct IoStatusBlock
{
    union {
        LONG Status;
        PVOID Pointer;
    };
    ULONG_PTR Information;
};

// FILE_STREAM_INFORMATION; the name (UTF-16, no terminator) follows the fixed part.
struct StreamInfoRecord
{
    ULONG NextEntryOffset;
    ULONG StreamNameLength;  // bytes
    LARGE_INTEGER StreamSize;
    LARGE_INTEGER StreamAllocationSize;
    WCHAR StreamName[1];
};
// offsetof gives 24, where sizeof would give 32 because it counts the one-character name and
// padding; a last record with a short name could then look cut off.
const size_t kStreamInfoFixed = offsetof(StreamInfoRecord, StreamName);

typedef LONG(NTAPI* PFNNTQUERYINFORMATIONFILE)(HANDLE, IoStatusBlock*, PVOID, ULONG, ULONG);

// Looked up once; kept for the rest of the run.
PFNNTQUERYINFORMATIONFILE QueryInformationFile()
{
    // The lambda runs on the first call only; a failed lookup is kept as NULL too.
    static PFNNTQUERYINFORMATIONFILE pfn = [] {
        HMODULE ntdll = LoadSystemLibrary("ntdll.dll");
        return ntdll ? reinterpret_cast<PFNNTQUERYINFORMATIONFILE>(
                           reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQueryInformationFile")))
                     : NULL;
    }();
    return pfn;
}

void Trace(const CString& text)
{
    if (theGlobals.m_pLogger)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, text);
}

CNTFSStreamStore g_systemStore;
CNTFSStreamStore* g_pStore = &g_systemStore;

}  // namespace

CNTFSStreamStore* SetNTFSStreamStore(CNTFSStreamStore* pStore)
{
    CNTFSStreamStore* pPrevious = g_pStore;
    // The store is not owned: whoever passes one in must keep it alive until another is set.
    g_pStore = pStore ? pStore : &g_systemStore;
    return pPrevious;
}

CNTFSStreamStore& GetNTFSStreamStore()
{
    return *g_pStore;
}

BOOL CNTFSStreamStore::ListStreams(const CString& path, std::vector<Record>& out)
{
    out.clear();
    PFNNTQUERYINFORMATIONFILE pfnQuery = QueryInformationFile();
    if (pfnQuery == NULL) {
        Trace("\nCould not find NtQueryInformationFile entry point in NTDLL.DLL\n");
        return FALSE;
    }
    CScopedFile file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, NULL));
    if (!file.IsValid()) {
        CString text;
        text.Format("\rFailed to open %s: ", (LPCSTR)path);
        Trace(text);
        return FALSE;
    }
    std::vector<BYTE> buffer;
    IoStatusBlock status = {};
    LONG result = 0;
    // Overflow means the list did not fit, so the call is repeated with 32768, 49152 and more
    // bytes until it does.
    for (ULONG size = kListBufferStep;; size += kListBufferStep) {
        buffer.assign(size, 0);
        result = pfnQuery(file.Get(), &status, buffer.data(), size, kFileStreamInformation);
        if (result != kStatusBufferOverflow)
            break;
    }
    if (result < 0)
        return TRUE;
    // The walk stays inside the bytes the call said it returned.
    const size_t used = status.Information < buffer.size() ? status.Information : buffer.size();
    size_t offset = 0;
    // used is checked against the fixed part first, as the unsigned subtraction would otherwise
    // wrap round to a huge limit.
    while (used >= kStreamInfoFixed && offset <= used - kStreamInfoFixed) {
        const StreamInfoRecord* pRecord = reinterpret_cast<const StreamInfoRecord*>(buffer.data() + offset);
        size_t nameBytes = pRecord->StreamNameLength;
        if (nameBytes > used - offset - kStreamInfoFixed)
            break;
        Record record;
        // The length is in bytes: "::$DATA" comes as 14 and gives 7 characters.
        record.name.assign(pRecord->StreamName, nameBytes / sizeof(WCHAR));
        record.size = static_cast<ULONGLONG>(pRecord->StreamSize.QuadPart);
        out.push_back(record);
        if (pRecord->NextEntryOffset == 0)
            break;
        // Offsets count from the start of the current record, not of the buffer.
        offset += pRecord->NextEntryOffset;
    }
    return TRUE;
}

BOOL CNTFSStreamStore::ReadStream(const CString& streamPath, BYTE* buffer, DWORD size)
{
    CScopedFile file(::CreateFileA(streamPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL));
    if (!file.IsValid())
        return FALSE;
    DWORD done = 0;
    while (done < size) {
        DWORD got = 0;
        // Zero bytes read means the end of the stream; a stream shorter than size still gives
        // TRUE, and the rest of the buffer stays as the caller filled it.
        if (!::ReadFile(file.Get(), buffer + done, size - done, &got, NULL) || got == 0)
            break;
        done += got;
    }
    return TRUE;
}

BOOL CNTFSStreamStore::WriteStream(const CString& streamPath, const BYTE* data, DWORD size)
{
    // OPEN_ALWAYS leaves old content in place, so the writing goes over it from the first byte and
    // the end is set afterwards.
    CScopedFile file(::CreateFileA(streamPath, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS, 0, NULL));
    if (!file.IsValid())
        return FALSE;
    DWORD done = 0;
    while (done < size) {
        DWORD wrote = 0;
        if (!::WriteFile(file.Get(), data + done, size - done, &wrote, NULL) || wrote == 0)
            return FALSE;
        done += wrote;
    }
    // A longer stream from before must not keep its old tail.
    return ::SetEndOfFile(file.Get());
}

BOOL CNTFSStreamStore::SupportsNamedStreams(const CString& path)
{
    return theGlobals.SupportsNamedStreams(path);
}
