// One stored program of a previous-version backup's My Programs: its
// definition record plus the handler base that holds the program's own item
// list ("AppObj.xdat") and the restore list made from it, and what the
// restore page chose for it.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "CDataAppDefinition.h"
#include "CDataBase.h"

class CBackupFilterManager;
class CDataApp_Links;

namespace extractor {

class CDataApplicationObject : public CDataBase, public CDataAppDefinition
{
public:
    // Item types of a program's stored items.
    enum
    {
        kTypeProgramFile = 44,   // below "\Files": a file of the program folder
        kTypeRegistry = 45,      // below "\Reg": an export of the program's keys
        kTypeNamedFile = 46,     // a files entry's file; tree path = entry number
        kTypeFolderFile = 47,    // below "\AFolder"; tree path = the folder
        kTypeFilteredFile = 49,  // as 46, stored with its paths as macros
    };

    CDataApplicationObject();
    ~CDataApplicationObject() override;

    // Makes loading archives create programs of this class for their stored
    // program records.
    static void UseForLoadedDefinitions();
    // The program of a loaded record; NULL for any other object.
    static CDataApplicationObject* FromObject(CObject* pObject);

    // "APP\<Name>": the program's folder in the archive.
    CString ArchiveFolder() const;
    // Program folder and file from this computer's registry.
    void LocateProgram();
    CString GetRestorePath();
    // 0, the extraction's result, 7 when a disc request was aborted, or 20
    // when the item list cannot be had (a refused name included).
    int R_StartRestore() override;

    // The steps after the extraction; each 1. What fails or is refused is a
    // line in m_Problems, which the engine reports.
    int R_CreateLinks();
    int R_WriteIniValues();
    int R_RegisterFiles();

    // Text with the path macros expanded, the program macros standing for
    // the program folder and file.
    CString Expand(const CString& text) const;

    int m_nAltChoice;         // 1: restore to the alternate folder
    CString m_strAltFolder;
    CStringList m_FilterList;  // expanded "From" of the files entries marked Filter
    CStringArray m_Problems;

private:
    // One shortcut at path (macros in it); FALSE when refused or not saved.
    BOOL SaveLink(const CString& savePath, const CDataApp_Links& link);
};

}  // namespace extractor
