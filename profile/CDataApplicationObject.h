// One program of "My Programs": its stored definition plus the handler base
// that holds the program's own archive items, and what is found about it on
// this computer (where it is, which version, whether the definition supports
// that version).
//
// Paths of the definition may hold path macros; the program folder and
// program file found here are what the program macros stand for.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include "CDataAppDefinition.h"
#include "CDataBase.h"

class CObjectInfo;

class CDataApplicationObject : public CDataBase, public CDataAppDefinition
{
public:
    // Item types of a program's archive items.
    enum
    {
        kTypeProgramUnit = 69,   // the program as a restore unit (no file)
        kTypeProgramFile = 71,   // a file of the program folder
        kTypeProgramReg = 72,    // an exported registry key
        kTypeNamedFile = 73,     // a file element
        kTypeFolderFile = 74,    // a file of a folder element
        kTypeFilteredFile = 75,  // a file element stored as a copy with macros
    };
    // Support states.
    enum
    {
        kSupported = 0,
        kOlder = 1,
        kNewer = 2,
    };

    CDataApplicationObject();
    ~CDataApplicationObject() override;

    // Makes loading archives create programs of this class for their stored
    // program records.
    static void UseForLoadedDefinitions();

    // Sets program folder and program file from the detection; always 1.
    int LocateProgram();
    // Detection, installed flag, installed version, support state and text,
    // icon; 0 when not installed, else 1.
    int GetInstalledVersion();
    BOOL IsInstalled() const { return m_bInstalled; }

    // a.b.c of a version text split at the delimiter (each part read as atoi
    // reads it); FALSE for fewer than three parts, the parts read so far kept
    // and the others 0.
    static BOOL ParseVersion(const CString& text, char delimiter, int numbers[3]);
    // The comparison key of a.b.c; a fourth number is never part of it.
    static ULONGLONG VersionKey(const int numbers[3]);

    // Backup of one checked program: the program folder, the file and folder
    // elements and the registry keys become items, and the item list goes
    // into the archive as "App\<name>\AppObj.xdat". 0 done, 9 stopped (the
    // list is then not saved).
    int BuildSelectedItems();
    // One item; nType one of the program's item types. The result of
    // CDataBase::AddFileItem.
    int AddProgramItem(CString path, int nType, CString treePath);
    // Every file of the folder matching the masks (empty: all); 0 or 9.
    int AddProgramFolder(CString path, BOOL bIncludeSub, int nType, CString treePath, CString masks);

    // Reads the program's item list from the archive and makes its restore
    // list for the destination folder: 0, the extraction's error code, or
    // 50 when the list cannot be read.
    int R_StartRestore();

    // Destination folder of a restore: the folder chosen on the restore page,
    // else the definition's restore path expanded, else the program folder.
    CString GetRestorePath();

    // After the extraction, each for every element of its kind; an element
    // that fails is an error line of the run report and the others go on.
    // 1 when every element succeeded, else 0. The shortcuts made are added
    // to the restored paths.
    int R_CreateLinks();
    int R_WriteIniValues();
    // regsvr32 of the system folder started (not waited for) through the
    // outside actions for each restored file marked for registration.
    int R_RegisterFiles();

    // Removes what the restore of this program wrote: the recorded files
    // (program-folder files, named files, shortcuts; none without a record),
    // the folders below the program folder left empty, the shortcuts under
    // the names their creation gives, the registry values or keys of the
    // registry elements (only below a root key) and the ini values. TRUE when
    // nothing it set out to remove is left.
    BOOL Uninstall(const CStringArray* pRecorded);

    // Run-time state, never stored.
    CString m_csInstalledVersion;
    int m_nInstalledVersion[3];
    ULONGLONG m_ullInstalledKey;
    ULONGLONG m_ullMinKey;
    ULONGLONG m_ullMaxKey;
    int m_nSupportState;
    CString m_csSupportText;
    int m_nIconIndex;  // in the system's small-icon list
    BOOL m_bAltRestore;  // the restore pages chose another folder
    CString m_csAltRestoreFolder;
    BOOL m_bInstalled;
    CStringArray m_arrKeptCopies;  // expanded paths of files kept as separate copies
    CStringArray m_arrRestoredPaths;  // files the last restore wrote, for a later removal
    // A target the run left as it was (kept, or failed): a later removal
    // must not take the user's own file there.
    void ForgetRestoredPath(const CString& path);

private:
    // The archive's member of this program's item list.
    CString ItemListName() const;
    CString Expand(CString path) const;
    // The expanded, canonical form of a path of the definition.
    CString ExpandCanonical(const CString& path) const;
    BOOL IsKeptCopy(const CString& path) const;
    // Where a stored item goes: below the folder it was below at backup
    // (the program folder of then, or its folder element's folder), never
    // outside it; "" for a refused item.
    CString RestoreDestination(const CObjectInfo& item, const CString& destination, const CString& regFolder,
                               const CString& oldFolder, const CString& oldFile);
    void LocateAppPaths();
    void LocateClassesRoot();
    void LocateFullKey();
    // A registry text value as detection reads it: cut at the first comma,
    // without double quotes at either end. FALSE when the key is absent.
    static BOOL ReadCommandValue(HKEY hRoot, const CString& subKey, const CString& valueName, CString& value);

    // Names below "AFile" and "AFolder" already taken during one backup
    // (lower case), with the element that took each.
    CMapStringToPtr m_mapUsedFileNames;
    CMapStringToPtr m_mapUsedFolderNames;
    int m_nFolderElement;  // the folder element being walked, -1 outside
    int m_nFileElement;    // the file element being added, -1 outside
};
