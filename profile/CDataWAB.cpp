/*
 * Backs up and restores the one address book file whose path the current user's registry holds.
 * Initialize resolves that path into m_strFilePath, and size, backup and restore then work from
 * this member without asking the registry again. A backup adds a single item and stores the list
 * under kDataFile. On the restore side FillRestoreData has to load that list first, because
 * GetExtractedFile and R_StartRestore take their item from m_arrItems[0]. R_StartRestore copies no
 * file itself but queues the item in m_arrRestoreItems.
 */
#include "CDataWAB.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CObjectInfo.h"
#include "CRegistry.h"
#include "CTraceScope.h"
#include "FileFunctions.h"

namespace {

const char kDataFile[] = "wab.kdat";
const int kLoadFailed = 18;

// The result tells whether the key could be opened, not whether it had a default value. value
// changes only after a successful read, so FindWabFile can call this twice on one variable and
// keep the first answer.
BOOL ReadDefault(const char* key, CString& value)
{
    CRegistry reg(HKEY_CURRENT_USER);
    if (!reg.Open(HKEY_CURRENT_USER, key, KEY_READ))
        return FALSE;
    CString text;
    const BOOL bRead = reg.Read("", text);
    reg.Close();
    if (bRead)
        value = text;
    return TRUE;
}

BOOL WriteDefault(const char* key, const CString& value)
{
    CRegistry reg(HKEY_CURRENT_USER);
    if (!reg.Open(HKEY_CURRENT_USER, key, KEY_SET_VALUE))
        return FALSE;
    const BOOL bWritten = reg.Write("", value);
    reg.Close();
    return bWritten;
}

// A full local or network path, never one relative to the current folder.
BOOL IsAbsolutePath(const CString& path)
{
    // "C:\x.wab" and "\\server\x.wab" pass; "C:x.wab" fails, since it depends on the current
    // folder of the drive. The length is tested first so that path[2] is never beyond the text.
    return (path.GetLength() >= 3 && path[1] == ':' && path[2] == '\\') || path.Left(2) == "\\\\";
}

BOOL IsFile(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

BOOL KeyExists(const char* key)
{
    CRegistry reg(HKEY_CURRENT_USER);
    return reg.VerifyKey(HKEY_CURRENT_USER, key, KEY_READ);
}

}  // namespace

const char CDataWAB::kWab4Key[] = "Software\\Microsoft\\WAB\\WAB4\\Wab File Name";
const char CDataWAB::kWab5Key[] = "Software\\Microsoft\\WAB\\WAB5\\Wab File Name";

CDataWAB::CDataWAB() : m_nSpare(-1)
{
    m_csDataFileName = kDataFile;
}

int CDataWAB::Initialize()
{
    // ClearAll of this class hides the one of the base and does not call it, so both calls are
    // needed.
    ClearAll();
    CDataBase::ClearAll();
    FindWabFile();
    return 0;
}

void CDataWAB::ClearAll()
{
    m_nSpare = -1;
    m_strFileName.Empty();
    m_strFilePath.Empty();
    m_strBackedUpName.Empty();
    m_strExtractedFile.Empty();
}

void CDataWAB::FindWabFile()
{
    CString path;
    // The order gives WAB5 its precedence: its value replaces the one from WAB4, which stays when
    // WAB5 cannot be read.
    ReadDefault(kWab4Key, path);
    ReadDefault(kWab5Key, path);
    char expanded[MAX_PATH] = "";
    // The returned length includes the closing null, so a result of exactly MAX_PATH still fits. A
    // longer one gives an empty path instead of a truncated one.
    const DWORD n = ::ExpandEnvironmentStringsA(path, expanded, MAX_PATH);
    m_strFilePath = n > 0 && n <= MAX_PATH ? CString(expanded) : CString();
    m_strFileName = FileNamePart(m_strFilePath);
}

int CDataWAB::GetSelectedSize(ULONGLONG* pSize, int* pCount)
{
    const __int64 size = m_strFilePath.IsEmpty() ? 0 : theGlobals.GetFileSize(m_strFilePath);
    // A negative size would turn into a huge unsigned number, so it becomes 0.
    if (pSize != NULL)
        *pSize = size > 0 ? static_cast<ULONGLONG>(size) : 0;
    if (pCount != NULL)
        *pCount = 1;
    return 1;
}

int CDataWAB::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataWAB::BuildSelectedItems");
    CDataBase::ClearAll();
    if (!theBackupManager.IsTreeItemChecked(kType, CString()))
        return kNothingToDo;
    if (theBackupManager.m_evVerifyStop.IsSet())
        return kStopped;
    const int result = AddFileItem(m_strFilePath, kType, NULL, CString(), NULL, TRUE, CString(), NULL, NULL);
    if (result != 0)
        return result == kStopped ? kStopped : kNothingToDo;
    return StoreItemList(kDataFile, kType);
}

BOOL CDataWAB::FillRestoreData()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataWAB::FillRestoreData");
    m_strBackedUpName.Empty();
    m_strExtractedFile.Empty();
    m_arrItems.RemoveAll();
    CString path;
    if (theBackupManager.Zip_Extract(path, kDataFile, CString()) != 0)
        return FALSE;
    try {
        if (LoadDataInitilizationFile(path) && GetItemCount() > 0)
            m_strBackedUpName = FileNamePart(m_arrItems[0]->m_strSourcePath);
    } catch (CException* e) {
        e->Delete();
        m_arrItems.RemoveAll();
        theBackupManager.ShowError(kLoadFailed);
    }
    // TRUE says only that the list was extracted. A damaged list has been reported and emptied by
    // now, so callers depend on the item count.
    return TRUE;
}

CString CDataWAB::GetExtractedFile()
{
    if (m_strExtractedFile.IsEmpty() || !IsFile(m_strExtractedFile))
        m_strExtractedFile = ExtractWabFile();
    return m_strExtractedFile;
}

CString CDataWAB::ExtractWabFile()
{
    if (GetItemCount() == 0)
        return CString();
    const CString folder = theGlobals.CreateTempFolder(theBackupManager.m_ProjectDataManager.GetWorkFolder());
    if (folder.IsEmpty())
        return CString();
    CString path;
    if (theBackupManager.Zip_Extract(path, m_arrItems[0]->GetArchivePath(), folder) != 0)
        return CString();
    return path;
}

int CDataWAB::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataWAB::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    if (GetItemCount() == 0)
        return 0;
    const CObjectInfo& item = *m_arrItems[0];
    // Never a relative or empty destination: no address book here means no
    // place for it.
    if (m_strFilePath.IsEmpty() || !IsAbsolutePath(m_strFilePath)) {
        theBackupManager.AddLogText("No address book is registered on this computer: " + item.GetArchivePath() +
                                        " is not restored",
                                    1);
        return 0;
    }
    // The restore path goes into a copy, so the loaded item keeps its own data and a second call
    // starts from the same state.
    CObjectInfo* pCopy = new CObjectInfo;
    pCopy->CopyFrom(item);
    pCopy->m_nItemType = kType;
    pCopy->SetRestorePath(m_strFilePath);
    m_arrRestoreItems.Add(pCopy);
    return 0;
}

int CDataWAB::R_SetWabFileName(CString path)
{
    // Only keys that exist already are written; with neither of them nothing is registered.
    if (KeyExists(kWab4Key)) {
        WriteDefault(kWab4Key, path);
        if (KeyExists(kWab5Key))
            WriteDefault(kWab5Key, path);
    } else if (KeyExists(kWab5Key)) {
        WriteDefault(kWab5Key, path);
    }
    return 1;
}
