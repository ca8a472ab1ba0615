/*
 * Carries a file's named streams through a backup. On the way out, SetPath comes first,
 * CollectStreams lists names and sizes through the stream store, and SaveStreamsFile reads the
 * contents and archives the list; on the way back, RestoreStreams loads that archive and writes
 * the streams into the file at m_strPath. Both directions share m_arrStreams, which is emptied
 * before it is filled again. Archive exceptions are caught here and become FALSE.
 */
#include "CNTFSStreamSet.h"

#include <shlwapi.h>
#include <stdlib.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CNTFSStreamStore.h"
#include "CProcessList.h"
#include "ScopedHandle.h"

namespace {

const UINT kArchiveBufferSize = 4096;
const char kStreamsExtension[] = ".streams";
const wchar_t kMainStreamName[] = L"::$DATA";

void Trace(int level, const CString& text)
{
    if (theGlobals.m_pLogger)
        theGlobals.m_pLogger->Log(level, text);
}

CString ToAnsi(const std::wstring& text)
{
    if (text.empty())
        return CString();
    int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), NULL, 0, NULL, NULL);
    CString out;
    if (n > 0) {
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.GetBuffer(n), n, NULL,
                              NULL);
        out.ReleaseBuffer(n);
    }
    return out;
}

}  // namespace

CNTFSStreamSet::CNTFSStreamSet()
{
}

CNTFSStreamSet::~CNTFSStreamSet()
{
    m_arrStreams.RemoveAll();
}

void CNTFSStreamSet::SetPath(const char* path)
{
    m_strPath = path;
}

BOOL CNTFSStreamSet::IsValidStreamName(const CString& name)
{
    return !name.IsEmpty() && name.FindOneOf(":\\/") < 0;
}

BOOL CNTFSStreamSet::CollectStreams()
{
    m_arrStreams.RemoveAll();
    std::vector<CNTFSStreamStore::Record> records;
    if (!GetNTFSStreamStore().ListStreams(m_strPath, records))
        return FALSE;
    for (const CNTFSStreamStore::Record& record : records) {
        // The main content is listed along with the named streams but belongs to the file itself,
        // so it is left out.
        if (::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, record.name.c_str(), -1, kMainStreamName, -1) ==
            CSTR_EQUAL)
            continue;
        // ":Zone.Identifier:$DATA" loses its leading colon and then everything from the next colon
        // on, which leaves "Zone.Identifier".
        CString name = ToAnsi(record.name);
        name.TrimLeft(':');
        int colon = name.Find(':');
        if (colon >= 0)
            name = name.Left(colon);
        // The stored size is 32-bit signed: a bigger stream cannot be kept.
        if (record.size > 0x7FFFFFFF) {
            Trace(CLogger::LOG_ERROR, "Stream too large to keep: " + m_strPath + ":" + name);
            continue;
        }
        m_arrStreams.Add(new CNTFSStreamObj(name, static_cast<LONG>(record.size)));
    }
    return TRUE;
}

BOOL CNTFSStreamSet::ReadStreamData(const CString& path, const CString& name, LONG size, BYTE* buffer)
{
    if (size < 0)
        return FALSE;
    // The name may come with or without its leading colon; either way one colon stands between
    // path and name.
    CString streamPath = path + (name.Left(1) == ":" ? "" : ":") + name;
    return GetNTFSStreamStore().ReadStream(streamPath, buffer, static_cast<DWORD>(size));
}

// Unlike on the reading side, the name is checked, because it can come from a companion file and
// becomes part of a path to write to.
BOOL CNTFSStreamSet::WriteStreamData(const CString& path, const CString& name, LONG size, const BYTE* buffer)
{
    if (size < 0 || !IsValidStreamName(name))
        return FALSE;
    return GetNTFSStreamStore().WriteStream(path + ":" + name, buffer, static_cast<DWORD>(size));
}

BOOL CNTFSStreamSet::SaveStreamsFile(CString& outPath)
{
    if (m_arrStreams.GetSize() == 0)
        return FALSE;
    BOOL bHasData = FALSE;
    for (INT_PTR i = 0; i < m_arrStreams.GetSize(); i++) {
        CNTFSStreamObj* pStream = m_arrStreams.GetStream(i);
        if (pStream->m_nSize <= 0)
            continue;
        // calloc matters here: bytes that the read does not fill stay zero.
        BYTE* pData = static_cast<BYTE*>(calloc(static_cast<size_t>(pStream->m_nSize), 1));
        if (pData == NULL)
            return FALSE;
        // A stream that cannot be read is kept as zeros of its size.
        ReadStreamData(m_strPath, pStream->m_csName, pStream->m_nSize, pData);
        pStream->SetData(pData);
        bHasData = TRUE;
    }
    if (!bHasData)
        return FALSE;

    CString folder = theGlobals.CreateTempFolder(CString());
    // "C:\Docs\a.txt" gives "a.txt.streams" in the temporary folder.
    CString path = folder + "\\" + ::PathFindFileNameA(m_strPath) + kStreamsExtension;
    CFile file;
    // The folder is tested first; with an empty one the path would point at the root of the
    // current drive.
    if (folder.IsEmpty() || !file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        Trace(CLogger::LOG_ERROR, "Failed to create streams file");
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store, kArchiveBufferSize);
        m_arrStreams.Serialize(ar);
        // Closing the archive flushes its buffer into the file, so it must come before the file is
        // closed, and inside the try because it can throw.
        ar.Close();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing, and the half-written file can be deleted only
        // once it is closed.
        file.Abort();
        ::DeleteFileA(path);
        Trace(CLogger::LOG_ERROR, "Failed to create streams file");
        return FALSE;
    }
    outPath = path;
    return TRUE;
}

BOOL CNTFSStreamSet::RestoreStreams(CString& streamsFile)
{
    m_arrStreams.RemoveAll();
    CFile file;
    if (!file.Open(streamsFile, CFile::modeRead | CFile::shareDenyWrite)) {
        Trace(CLogger::LOG_ERROR, "Failed to read streams file");
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        ar.m_strFileName = streamsFile;
        m_arrStreams.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        // A damaged file gives nothing back: half a list would look complete.
        e->Delete();
        m_arrStreams.RemoveAll();
        Trace(CLogger::LOG_ERROR, "Failed to read streams file");
        return FALSE;
    }
    file.Close();
    BOOL bAll = TRUE;
    for (INT_PTR i = 0; i < m_arrStreams.GetSize(); i++) {
        CNTFSStreamObj* pStream = m_arrStreams.GetStream(i);
        if (pStream->m_nSize == 0)
            continue;
        if (!IsValidStreamName(pStream->m_csName)) {
            CString text;
            text.Format("Refused stream name \"%s\" of %s", (LPCSTR)pStream->m_csName, (LPCSTR)m_strPath);
            theBackupManager.AddLogText(text, 1);
            continue;
        }
        if (!WriteStreamData(m_strPath, pStream->m_csName, pStream->m_nSize, pStream->m_pData)) {
            Trace(CLogger::LOG_ERROR, "Failed to write stream " + pStream->m_csName + " of " + m_strPath);
            // One failed stream does not stop the others; it only turns the result to FALSE.
            bAll = FALSE;
        }
    }
    return bAll;
}

BOOL CNTFSStreamSet::IsStreamVolume()
{
    return GetNTFSStreamStore().SupportsNamedStreams(m_strPath);
}

// The token is opened with the rights to query and adjust it, and the change itself is left to
// CProcessList; FALSE when the token cannot be opened.
BOOL EnablePrivilege(const char* privilege)
{
    HANDLE hToken = NULL;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &hToken))
        return FALSE;
    CScopedKernelHandle token(hToken);
    return CProcessList::EnablePrivilege(token.Get(), privilege, TRUE);
}
