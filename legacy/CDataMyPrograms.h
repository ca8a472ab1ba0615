// My Programs of a previous-version backup: the programs stored in
// "myapp.kdat", the wizard's program list, the preparation of every checked
// program and the record of restored programs (restored.dat).
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <commctrl.h>

#include "CDataApplicationObject.h"
#include "CDataBase.h"
#include "CSortedObArray.h"

namespace extractor {

class CDataMyPrograms : public CDataBase
{
public:
    CDataMyPrograms();
    ~CDataMyPrograms() override;

    void ClearAll() override;
    // 1 when the stored programs were loaded, else 0 (the list stays empty).
    int LoadDataFile(CString path);
    int LoadDataInitilizationFile(CString path) override { return LoadDataFile(path); }
    // One row per stored program in the list view: unchecked, or disabled
    // (state 5) when the program must exist here and does not.
    int FillRestoreList(HWND list);
    // Prepares every checked row's program, appending type 22 per program to
    // types; 0, or 7 when a preparation was cancelled. Programs that could
    // not be prepared are named in failed.
    int R_StartRestore(CWordArray& types, CStringArray* pFailed = NULL);
    ULONGLONG GetRestoreSize() override;

    int GetProgramCount() const { return static_cast<int>(m_Programs.GetSize()); }
    CDataApplicationObject* GetProgram(int index) const;

    CSortedObArray m_Programs;  // stored programs, owned
    CSortedObArray m_Restored;  // programs prepared in this run, not owned
    HWND m_hList;

private:
    // Replaces records of the same names in restored.dat and appends the
    // programs prepared now; the old file stays when anything fails.
    void UpdateRestoredList();
};

}  // namespace extractor
