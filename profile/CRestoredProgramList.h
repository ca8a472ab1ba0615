// The programs "My Programs" restored on this computer: "restored.dat" (an
// object array of program records, program folder and file set to where each
// was restored) and beside it the files each restore wrote, which are all
// that uninstalling the program may remove. Both files are replaced through
// a temporary file in their folder, so a failed write leaves the old ones.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include "CSortedObArray.h"

class CDataAppDefinition;

class CRestoredProgramList
{
public:
    // Outcomes of Load.
    enum
    {
        kLoaded = 0,
        kMissing = 1,   // no list yet: an empty one
        kDamaged = 2,   // cannot be opened or read: nothing kept
    };

    CRestoredProgramList();
    ~CRestoredProgramList();

    // The file of recorded paths that goes with a restored list.
    static CString RecordedPathsFile(const CString& listPath);

    // Replaces the records with the list's. A damaged companion file only
    // loses the recorded paths.
    int Load(const CString& listPath);
    // Both files written anew; FALSE (the old files intact) when either fails.
    BOOL Save(const CString& listPath) const;

    // Records a restored program: an older record of the same name (compared
    // without case) goes, the new one is appended with the paths its restore
    // wrote. The list does not own pProgram.
    void AddRestored(CDataAppDefinition* pProgram, const CStringArray& paths);
    // Drops the record at nIndex with its recorded paths (deleting it when
    // the list owns it).
    void RemoveAt(INT_PTR nIndex);

    INT_PTR GetCount() const { return m_arrPrograms.GetSize(); }
    CDataAppDefinition* GetAt(INT_PTR nIndex) const;
    // The paths the program's restore recorded; NULL for a record without any
    // (restored before paths were recorded).
    const CStringArray* GetRecordedPaths(const CString& name) const;

private:
    CRestoredProgramList(const CRestoredProgramList&) = delete;
    CRestoredProgramList& operator=(const CRestoredProgramList&) = delete;

    void Clear();
    static CString Key(CString name);

    // In file order; each entry owned when its flag in m_arrOwned is set.
    CObArray m_arrPrograms;
    CByteArray m_arrOwned;
    CMapStringToOb m_mapRecorded;  // lower-case name -> CStringArray*, owned
};
