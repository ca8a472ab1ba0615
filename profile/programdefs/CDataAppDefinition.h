// The stored part of one "My Programs" program: how the program is found, the
// versions it supports, what of it is backed up (files, folders, registry
// keys, ini values, shortcuts) and where it is restored. It is what a
// compiled definition file, an archive's program list and the list of
// restored programs hold; the handler's program object adds its item lists
// to it. Stored under the class name "CDataApplicationObject".
#pragma once
#include <windows.h>
#include <afx.h>

#include "CSortedObArray.h"

class CDataAppDefinition : public CObject
{
    DECLARE_SERIAL(CDataAppDefinition)
public:
    // Detection types.
    enum
    {
        kDetectNone = -1,
        kDetectAppPaths = 1,
        kDetectClassesRoot = 2,
        kDetectFullKey = 3,
    };

    CDataAppDefinition();
    ~CDataAppDefinition() override = default;

    // The record in its stored order (not the declaration order).
    void Serialize(CArchive& ar) override;

    // What a loading archive makes for a stored "CDataApplicationObject": the
    // program that links this library may make a larger object whose stored
    // part this is. Returns the previous function; NULL makes plain records.
    typedef CDataAppDefinition* (*PFN_CREATE)();
    static PFN_CREATE SetCreateFunction(PFN_CREATE pfnCreate);
    static CDataAppDefinition* Create();

    CString m_csName;  // also the program's archive folder; matched without case
    CString m_csZadaPageURL;
    CString m_csZadaPageText;
    CString m_csRestoreNote;
    CString m_csRestorePath;  // with path macros; empty = where it was found
    CString m_csCategory;
    CString m_csSubCategory;
    CString m_csNote;
    BOOL m_bPathMustExist;
    BOOL m_bUninstall;
    CString m_csAuthorName;
    CString m_csAuthorCompany;
    CString m_csAuthorDate;
    CString m_csAuthorZadaPage;
    CString m_csAuthorEmail;
    CString m_csMinVersion;  // "a.b.c" or "ALL"
    CString m_csMaxVersion;
    CString m_csFileName;  // the program's executable inside its folder
    LONG m_nDetectionType;
    CString m_csKeyName;
    BOOL m_bIncludeSub;  // the program folder with its sub-folders
    BOOL m_bEnable;      // the program folder itself is backed up
    CString m_csValueName;
    CSortedObArray m_arrRegistryKeys;  // CDataApp_Registry, owned
    CSortedObArray m_arrFiles;         // CDataApp_Files, owned
    CSortedObArray m_arrLinks;         // CDataApp_Links, owned
    CSortedObArray m_arrFolders;       // CDataApp_Folders, owned
    CSortedObArray m_arrIniFiles;      // CDataApp_IniFiles, owned
    CString m_csProgramFolder;  // found at backup, or the restore's destination
    CString m_csProgramFile;
};
