/*
 * Restores a stored address book over the one registered for the current user. FindWabFile, run
 * from Initialize, looks up the current book's path, FillRestoreData loads the stored list, and
 * R_StartRestore queues the first entry with that path as its target. The path has to be looked up
 * before R_StartRestore, or the target stays empty.
 */
#include "CDataWAB.h"

#include "FileFunctions.h"

namespace extractor {

namespace {

CString DefaultValue(const char* key)
{
    HKEY h = NULL;
    CString out;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return out;
    char buffer[MAX_PATH] = {};
    // One byte is held back so that the zeroed buffer still ends the text when the stored value
    // has no terminator. A longer value fails the query and gives an empty string.
    DWORD size = sizeof(buffer) - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(h, NULL, NULL, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ))
        out = buffer;
    ::RegCloseKey(h);
    return out;
}

}  // namespace

CDataWAB::CDataWAB()
{
    m_strListName = "wab.kdat";
}

int CDataWAB::Initialize()
{
    CDataBase::Initialize();
    FindWabFile();
    return 0;
}

void CDataWAB::FindWabFile()
{
    m_strWabFile = DefaultValue("Software\\Microsoft\\WAB\\WAB4\\Wab File Name");
    // The WAB5 entry wins when both exist; an empty one leaves the WAB4 path in place.
    const CString five = DefaultValue("Software\\Microsoft\\WAB\\WAB5\\Wab File Name");
    if (!five.IsEmpty())
        m_strWabFile = five;
    m_strWabFileName = FileNamePart(m_strWabFile);
}

int CDataWAB::FillRestoreData()
{
    ClearAll();
    const int result = LoadList();
    m_strBackedUpName.Empty();
    if (m_ItemList.GetSize() > 0)
        m_strBackedUpName = FileNamePart(static_cast<CAddInfo*>(m_ItemList.GetAt(0))->m_strPath);
    return result;
}

int CDataWAB::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    if (m_ItemList.GetSize() == 0)
        return 0;
    // Only the first book, onto the one this computer uses; none registered:
    // nothing to restore it to, refused by the run.
    CAddInfo* pEntry = AddRestoreEntry(*static_cast<CAddInfo*>(m_ItemList.GetAt(0)), m_strWabFile, 0);
    pEntry->m_strTargetName = m_strWabFileName;
    return 0;
}

}  // namespace extractor
