// One record of the catalogue (index.kix): a stored object, where its data lies
// and which run last wrote or confirmed it. A file stored in segments has one
// child record per segment.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include "CCatalogNodeArray.h"

class CCatalogNode : public CObject
{
public:
    enum State { kAdded = 0, kUnchanged = 1, kUpdated = 2, kRemoved = 3 };

    CCatalogNode();

    ULONGLONG GetFileSize() const;
    void SetFileSize(ULONGLONG size);
    // The bytes of the whole file: this node's piece and every further piece.
    ULONGLONG GetStoredLength() const;

    // The node form of index.kix, children included. Reading throws
    // CArchiveException for a damaged node.
    void Serialize(CArchive& ar) override;

    CString m_csName;         // catalogue key: the record's archive path
    CString m_csEntryName;    // name of the data in the archive
    CString m_csSourcePath;
    CString m_csArchiveFile;  // file name of the archive file that holds the entry
    DWORD m_dwRun;
    DWORD m_dwDisk;            // removable disk, -1 when none
    BYTE m_byReserved;
    DWORD m_dwState;
    DWORD m_dwLastWriteTime;   // time_t
    DWORD m_dwSizeLow;
    DWORD m_dwSizeHigh;
    DWORD m_dwItemType;
    DWORD m_dwDirectory;
    CString m_csStoredName;   // name given when stored; a segment's own name
    DWORD m_dwSegment;
    CCatalogNodeArray m_Segments;
    DWORD m_dwReserved;

private:
    void Load(CArchive& ar, int depth);
};
