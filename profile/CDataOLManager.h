// Outlook (Office 8.0 to 11.0) of the current user: the Office version, the
// Outlook folders and keys, and one CDataOLProfile per MAPI profile. The
// manager lists the Outlook folders once, puts the profiles into the main
// data tree and runs their backups; it is not a data handler itself.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>
#include <commctrl.h>

#include "CSortedObArray.h"

class CDataOLProfile;

// A file found for a profile or in an Outlook folder.
struct COLFileEntry
{
    CString m_strName;
    CString m_strPath;
    __int64 m_nSize = 0;
    DWORD m_dwReserved1 = 0;
    DWORD m_dwReserved2 = 0;
    CString m_strAccountKey;  // a personal folder file: the account entry that names it
};

class CDataOLManager
{
public:
    enum
    {
        kTypeGroup = 2,
        kTypeProfile = 3,
        kImageProfile = 3,
        kNoOffice = 34,  // Office subkeys, none of version 8 or later
    };

    CDataOLManager();
    virtual ~CDataOLManager();

    // ClearAll, then ReadProfiles; the manager is available when that gave 0.
    int Initialize();
    // Deletes the profiles; folders, keys, version and file lists stay.
    void ClearAll();
    // 0, or 34 when the Office key holds numeric subkeys but none of 8 or more.
    int ReadProfiles();
    BOOL IsAvailable() const;
    // One checkable item per profile below the main data tree's Outlook item.
    void FillDataView(HTREEITEM hParent, HWND hTree);
    // Lists the five Outlook folders, once; FALSE without profiles.
    BOOL FindPSTFiles();
    // 0, 9 stopped, or the first other result of a profile but 6.
    int BuildSelectedItems();
    int GetItemCount();
    ULONGLONG GetItemsSize();
    int CollectItems(CObArray& out);
    void SaveCheckState();
    // Restore side: a profile of that name with no key.
    CDataOLProfile* AddProfile(CString name);
    // Starts Outlook by its App Paths entry.
    void StartOutlook();

    int GetProfileCount() const { return static_cast<int>(m_arrProfiles.GetSize()); }
    CDataOLProfile* GetProfile(int index) const;
    CDataOLProfile* FindProfile(const CString& name) const;
    static void FreeEntries(CPtrArray& entries);

    CPtrArray m_arrLocalFiles;      // COLFileEntry*, owned
    CPtrArray m_arrRoamingFiles;
    CPtrArray m_arrFormsFiles;
    CPtrArray m_arrSignatureFiles;
    CPtrArray m_arrStationeryFiles;
    CString m_strOptionsKey;
    CString m_strCategoriesKey;
    CString m_strAccountManagerKey;
    CString m_strStationeryFolder;
    CString m_strSignaturesFolder;
    CString m_strFormsFolder;
    CString m_strLocalFolder;
    CString m_strRoamingFolder;
    CString m_strProfilesKey;
    CSortedObArray m_arrProfiles;  // CDataOLProfile, owned, in the order added
    int m_bAvailable;
    int m_nOfficeVersion;
    int m_bFilesListed;

    // The Outlook folders as this user has them, whether they exist or not
    // (restore destinations).
    static CString RoamingFolderPath();
    static CString LocalFolderPath();
    static CString FormsFolderPath();
    static CString SignaturesFolderPath();
    static CString StationeryFolderPath();
    // The MAPI profiles key of this platform.
    static CString ProfilesKeyPath();
    // The Office Outlook key of a version ("Software\Microsoft\Office" alone
    // for 12 and later).
    static CString OutlookKeyPath(int version);

private:
    CDataOLManager(const CDataOLManager&) = delete;
    CDataOLManager& operator=(const CDataOLManager&) = delete;

    void ListFolder(const CString& folder, CPtrArray& out, BOOL bLocal);
};

// TRUE when Outlook's data may be used now: Outlook is not running, the
// Open File Manager copies open files, or Outlook was closed.
BOOL CloseOutlook(BOOL bUnattended);
BOOL IsOutlookRunning();

// A profile or user name as one component of an archive or job file name:
// "\", "/", ":" and control characters become "_"; "", "." and ".." are "_".
CString OLNameComponent(const CString& name);
// A profile name from an archive that may name a registry key: not empty,
// no "\" and no control characters.
BOOL IsValidProfileKeyName(const CString& name);
