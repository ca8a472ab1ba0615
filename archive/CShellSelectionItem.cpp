/*
 * Saves and loads one folder record, choosing the layout by file name when loading and writing the
 * current layout when saving. The old layout fills fields of its own, so such a record goes
 * through CreateConverted before its file names stand in the array that a save writes. The three
 * object arrays own their elements until the destructor frees them.
 */
#include "CShellSelectionItem.h"

#include "CFileSelectionItem.h"
#include "OwnedObjectList.h"

IMPLEMENT_SERIAL(CShellSelectionItem, CObject, 0)

namespace {

const char kOldLayoutFileName[] = "Shell.xsel";
const char kOldLayoutMarker[] = "V1";  // older files start with the path itself
const int kFileChecked = 2;

}  // namespace

CShellSelectionItem::CShellSelectionItem()
    : m_nCheckState(0), m_bSubFoldersUnchecked(0), m_nFilesMode(0), m_nOldCheckState(0)
{
}

CShellSelectionItem::CShellSelectionItem(CString path, int checkState)
    : m_strPath(path), m_nCheckState(static_cast<DWORD>(checkState)), m_bSubFoldersUnchecked(0), m_nFilesMode(0),
      m_nOldCheckState(0)
{
}

CShellSelectionItem::~CShellSelectionItem()
{
    DeleteOwnedObjects(m_arrFiles);
    DeleteOwnedObjects(m_arrSubFolders);
    DeleteOwnedObjects(m_arrOldSubItems);
}

BOOL CShellSelectionItem::IsOldLayoutArchive(CArchive& ar)
{
    CFile* pFile = ar.GetFile();
    // The folder and the letter case do not count, so D:\Jobs\SHELL.XSEL selects the old layout
    // too. An archive without a file is taken as current.
    return pFile != NULL && pFile->GetFileName().CompareNoCase(kOldLayoutFileName) == 0;
}

void CShellSelectionItem::Serialize(CArchive& ar)
{
    if (ar.IsLoading() && IsOldLayoutArchive(ar)) {
        SerializeOld(ar);
        return;
    }
    DWORD dwLeading = 0;  // written as 0, skipped when read
    if (ar.IsStoring()) {
        ar << dwLeading << m_nCheckState << m_bSubFoldersUnchecked << m_nFilesMode << m_strPath;
        m_pidl.Serialize(ar);
        StoreOwnedObjects(ar, m_arrFiles);
        StoreOwnedObjects(ar, m_arrSubFolders);
        return;
    }
    // The fields carry no names in the archive, so this order must match the storing branch
    // exactly.
    ar >> dwLeading >> m_nCheckState >> m_bSubFoldersUnchecked >> m_nFilesMode >> m_strPath;
    m_pidl.Serialize(ar);
    LoadOwnedObjects(ar, m_arrFiles, RUNTIME_CLASS(CFileSelectionItem));
    LoadOwnedObjects(ar, m_arrSubFolders, RUNTIME_CLASS(CFileSelectionItem));
}

void CShellSelectionItem::SerializeOld(CArchive& ar)
{
    CString first;
    ar >> first >> m_nOldCheckState >> m_bSubFoldersUnchecked >> m_nFilesMode;
    m_arrOldFiles.Serialize(ar);
    // A first string of "C:\Docs" is itself the path and ends the record. "V1" means that the
    // path, the item-id list and a counted run of sub-item lists follow.
    if (first != kOldLayoutMarker) {
        m_strPath = first;
        return;
    }
    ar >> m_strPath;
    m_pidl.Serialize(ar);
    DeleteOwnedObjects(m_arrOldSubItems);
    DWORD n = 0;
    ar >> n;
    for (DWORD i = 0; i < n; i++) {
        CPidl* pPidl = new CPidl;
        m_arrOldSubItems.Add(pPidl);  // owned before it is read, so a throw frees it
        pPidl->Serialize(ar);
    }
}

CShellSelectionItem* CShellSelectionItem::CreateConverted() const
{
    // The old state becomes the current one. The new record's sub-folder array stays empty,
    // because the old layout has no such records.
    CShellSelectionItem* pNew = new CShellSelectionItem(m_strPath, static_cast<int>(m_nOldCheckState));
    pNew->m_pidl.m_pidl = CPidl::Copy(m_pidl.m_pidl);
    pNew->m_bSubFoldersUnchecked = m_bSubFoldersUnchecked;
    pNew->m_nFilesMode = m_nFilesMode;
    for (INT_PTR i = 0; i < m_arrOldFiles.GetSize(); i++)
        pNew->m_arrFiles.Add(new CFileSelectionItem(m_arrOldFiles[i], kFileChecked));
    return pNew;
}
