// One stored file or folder of a backup: where it came from, its name in the
// archive, its place in the restore tree, size, time, attributes and data
// type. Lists of these are the handlers' ".kdat" members.
#pragma once
#include <windows.h>
#include <afx.h>

class CObjectInfo : public CObject
{
    DECLARE_SERIAL(CObjectInfo)
public:
    CObjectInfo();
    ~CObjectInfo() override;

    void Serialize(CArchive& ar) override;

    // Registers the path with the run's source-path map; a path already there
    // marks this record as a duplicate.
    void SetSourcePath(CString path);
    // Applies the naming rules of the job being run; an empty name changes
    // nothing.
    void SetArchivePath(CString name);
    // The name the restore side shows and restores under.
    CString GetArchivePath() const;
    void SetRestorePath(CString path);
    // The name to restore under: the given name once SetRestorePath saw one,
    // else NULL. Kept as text of this record, never a pointer that could
    // outlive a changed name.
    LPCSTR GetRestoreName() const;
    // With low and high both 0 a non-zero size is split into them.
    void SetFileSize(ULONGLONG size, DWORD low, DWORD high);
    ULONGLONG GetFileSize();
    void ApplyFileAttributes(CString path);
    // Every stored member but the leading status word.
    void CopyFrom(const CObjectInfo& other);

    // A new GUID as 32 hexadecimal digits, no braces, no hyphens.
    static CString NewBareGuid();

    DWORD m_dwStatus;            // leading stored word, 0 in this system
    CString m_strSourcePath;
    CString m_strArchivePath;
    CString m_strTreePath;       // display names joined with '|'
    DWORD m_bDirectory;
    DWORD m_dwSizeLow;
    DWORD m_dwSizeHigh;
    ULONGLONG m_nSize;           // not stored; rebuilt from the halves
    DWORD m_nItemType;
    DWORD m_tLastWrite;          // time_t, UTC
    DWORD m_dwAttributes;
    DWORD m_bHasStreams;         // stored; no step of this system sets it
    CString m_strStreamFile;     // stored; empty in this system
    CString m_strExtra;
    CString m_strGivenName;      // the name the entry had before a substitute
    CString m_strRestorePath;    // not stored
    BOOL m_bRestoreUnderGivenName;  // not stored; set by SetRestorePath
    DWORD m_bDuplicate;          // not stored
    DWORD m_bCatalogOnly;        // not stored
    BOOL m_bInSourceMap;         // this record is the map's entry for its path

private:
    // Media type and compression of the job being run.
    static void GetJobStorage(int& media, int& compression);
};
