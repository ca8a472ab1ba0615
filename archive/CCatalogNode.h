// One record of the catalogue (index.kix): a stored object, where its data lies
// and which run last wrote or confirmed it. A file stored in segments has one
// child record per segment.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxtempl.h>

class CCatalogNode;

// Owns its nodes.
class CCatalogNodeArray : public CTypedPtrArray<CObArray, CCatalogNode*>
{
public:
    CCatalogNodeArray() = default;
    ~CCatalogNodeArray() override;
    CCatalogNodeArray(const CCatalogNodeArray&) = delete;
    CCatalogNodeArray& operator=(const CCatalogNodeArray&) = delete;

    void DeleteAll();
    void DeleteAt(INT_PTR index);
};

class CCatalogNode : public CObject
{
public:
    enum State { kAdded = 0, kUnchanged = 1, kUpdated = 2, kRemoved = 3 };

    CCatalogNode();

    ULONGLONG GetFileSize() const;
    void SetFileSize(ULONGLONG size);

    // The node form of index.kix, children included. Reading throws
    // CArchiveException for a damaged node.
    void Serialize(CArchive& ar) override;

    CString m_strName;         // catalogue key: the record's archive path
    CString m_strEntryName;    // name of the data in the archive
    CString m_strSourcePath;
    CString m_strArchiveFile;  // file name of the archive file that holds the entry
    DWORD m_dwRun;
    DWORD m_dwDisk;            // removable disk, -1 when none
    BYTE m_byReserved;
    DWORD m_dwState;
    DWORD m_dwLastWriteTime;   // time_t
    DWORD m_dwSizeLow;
    DWORD m_dwSizeHigh;
    DWORD m_dwItemType;
    DWORD m_dwDirectory;
    CString m_strStoredName;   // name given when stored; a segment's own name
    DWORD m_dwSegment;
    CCatalogNodeArray m_arrSegments;
    DWORD m_dwReserved;

private:
    void Load(CArchive& ar, int depth);
};
