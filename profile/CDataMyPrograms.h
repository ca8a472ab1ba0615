// The "My Programs" handler. On the backup side it loads the program
// definitions installed with the program, finds which programs this computer
// has, fills the page's list, and during a backup lets each checked program
// collect its items; the records of the programs backed up go into the
// archive as "myapp.kdat". On the restore side it reads them back, prepares
// each checked program for extraction and records the restored programs in
// the computer's list of restored programs, from which they can be removed
// again.
//
// Results follow the handlers' rule: 0 done, 9 stopped by the user, any other
// code lets the engine go on with the next handler.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include <functional>

#include "CDataBase.h"
#include "CSortedObArray.h"

class CArchive;
class CCheckListCtrl;
class CDataApplicationObject;

class CDataMyPrograms : public CDataBase
{
public:
    enum
    {
        kTypeProgram = 69,     // a program as a restore unit
        kRestoreRowImage = 51,
        kStopped = 9,
        kNoHiddenList = 32,    // engine error: the hidden list could not be made
    };

    CDataMyPrograms();
    ~CDataMyPrograms();

    int Initialize();
    // Deletes the programs, empties the lists and forgets the list control.
    void ClearAll();

    // The top level of a definition file: its header and its program records
    // (loading appends them to the program list).
    void SerializeDefinitions(CArchive& ar);
    // ClearAll, then the definition files; 1.
    int ReloadDefinitions();
    // 1 when at least one program was loaded (and its installation looked
    // up), else 0.
    int LoadDefinitionFiles();

    // Backup list; 0.
    int FillBackupData(HWND hList, BOOL bShowUnavailable);
    // The job's "programs.xsel".
    void SaveCheckState();
    int LoadCheckState();
    // A program an unattended run script names; each name once.
    void AddProgramName(CString name);
    // 0, 9 stopped, 32 no hidden list for an unattended run.
    int BuildSelectedItems();
    int GetProgramCount() const { return static_cast<int>(m_arrBackedUp.GetSize()); }
    // The handler's own items and every backed-up program's.
    void CollectItems(CObArray& items);

    // Restore side: the archive's "myapp.kdat"; 1 read, 0 not.
    int FillRestoreData();
    int FillRestoreList(HWND hList);
    // 0 or the first program's error.
    int R_StartRestore();

    // "myapp.kdat" in the run's work folder, added to the archive root when
    // bAdd; FALSE when it was not written. LoadDataFile: 1 read, 0 not.
    BOOL SaveDataFile(const CString& name, BOOL bAdd);
    int LoadDataFile(const CString& path);

    CDataApplicationObject* GetProgram(INT_PTR nIndex) const;
    INT_PTR GetProgramListSize() const { return m_arrPrograms.GetSize(); }
    CDataApplicationObject* GetRestoredProgram(INT_PTR nIndex) const;
    // Adds the program to the list of restored programs with the files its
    // restore wrote; called once those files are in place.
    void RecordRestored(CDataApplicationObject* pProgram);
    INT_PTR GetRestoredCount() const { return m_arrRestored.GetSize(); }
    // The list control while its window lives, else NULL.
    CCheckListCtrl* GetListControl() const;

    // Where the definition files are; empty: "KScript" of the program folder.
    CString m_csDefinitionFolder;
    // The restored-program list; empty: the user's usual place.
    CString m_csRestoredListPath;
    // TRUE when the job is defined by a run script (wired by the engine).
    std::function<BOOL()> m_fnIsScriptDefinedJob;

    LONG m_nFormatNumber;
    LONG m_nDefinitionVersion;
    CString m_csDefinitionVersion;
    CStringArray m_arrRunScriptNames;

private:
    CDataMyPrograms(const CDataMyPrograms&) = delete;
    CDataMyPrograms& operator=(const CDataMyPrograms&) = delete;

    static CObject* AsObject(CDataApplicationObject* pProgram);
    static CDataApplicationObject* AsProgram(CObject* pObject);
    CDataApplicationObject* RowProgram(int nRow) const;
    int FindRow(const CString& name) const;
    void AttachList(HWND hList);
    BOOL IsScriptDefinedJob() const { return m_fnIsScriptDefinedJob && m_fnIsScriptDefinedJob(); }

    CSortedObArray m_arrRestored;   // not owning
    CSortedObArray m_arrPrograms;   // owning
    CSortedObArray m_arrBackedUp;   // not owning
    CCheckListCtrl* m_pList;
    HWND m_hList;  // the list's window, to tell a list destroyed since
};
