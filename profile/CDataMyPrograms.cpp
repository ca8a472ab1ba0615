/*
 * Backs up and restores whole programs, each described by a definition object that knows its own
 * files. Definition files, or the data file of an archive, fill m_arrPrograms, which owns the
 * objects; list rows, m_arrBackedUp and m_arrRestored only point into it, so they must not be used
 * after it is emptied. A backup asks each checked row's program to build its items and then writes
 * those programs to the data file. A restore reads that file, shows its programs in the list and
 * queues one restore unit for each checked program. RecordRestored notes what a restore wrote, so
 * that the program can be uninstalled later.
 */
#include "CDataMyPrograms.h"

#include <afxwin.h>
#include <commctrl.h>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataApplicationObject.h"
#include "CDefinitionFile.h"
#include "CGlobals.h"
#include "CObjectInfo.h"
#include "CProjectDataManager.h"
#include "CRestoredProgramList.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "SafeNames.h"
#include "resource.h"

namespace {

const char kDataFileName[] = "myapp.kdat";
const char kCheckStateFile[] = "programs.xsel";
const char kMainDefinitions[] = "main.kpc";
const UINT kArchiveBufferSize = 4096;

// States of a row's check box (the list's state index).
const int kRowUnchecked = 1;
const int kRowChecked = 2;
const int kRowDisabled = 5;

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

int AddRow(CCheckListCtrl* pList, const CString& text, int image, int state)
{
    LVITEMA item = {};
    // The list keeps a record behind each row, which holds its value.
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
    item.iItem = pList->GetItemCount();
    item.pszText = const_cast<LPSTR>(text.GetString());
    item.iImage = image;
    // The state image index is one above the row constant, and the macro shifts it by 12 bits:
    // kRowChecked, 2, becomes index 3, or 0x3000. GetCheck results are compared with the plain
    // constants.
    item.state = INDEXTOSTATEIMAGEMASK(state + 1);
    item.stateMask = LVIS_STATEIMAGEMASK;
    return pList->InsertItem(&item);
}

// File names compared without case, "main.kpc" first.
int CompareDefinitionFiles(const CString& a, const CString& b)
{
    // Comes before the plain name comparison because "main.kpc" would otherwise sort after a name
    // such as "games.kpc".
    const BOOL bMainA = FileNamePart(a).CompareNoCase(kMainDefinitions) == 0;
    const BOOL bMainB = FileNamePart(b).CompareNoCase(kMainDefinitions) == 0;
    if (bMainA != bMainB)
        return bMainA ? -1 : 1;
    return FileNamePart(a).CompareNoCase(FileNamePart(b));
}

}  // namespace

CDataMyPrograms::CDataMyPrograms()
    : m_nFormatNumber(-1), m_nDefinitionVersion(0), m_pList(NULL), m_hList(NULL)
{
    m_csDataFileName = kDataFileName;
    // These two arrays borrow their objects from m_arrPrograms. If they owned them as well, each
    // program would be deleted twice.
    m_arrRestored.SetOwnsItems(FALSE);
    m_arrBackedUp.SetOwnsItems(FALSE);
    m_arrPrograms.SetOwnsItems(TRUE);
    // Every program list this program reads holds program objects.
    QxRegisterProgramDefinitionClasses();
    CDataApplicationObject::UseForLoadedDefinitions();
}

CDataMyPrograms::~CDataMyPrograms()
{
    ClearAll();
    m_arrRunScriptNames.RemoveAll();
}

// The way up to CObject goes through CDataAppDefinition, and AsProgram comes down the same way.
// Both must name the same base, or the pointer taken from an array would not be the one put in.
CObject* CDataMyPrograms::AsObject(CDataApplicationObject* pProgram)
{
    return static_cast<CObject*>(static_cast<CDataAppDefinition*>(pProgram));
}

CDataApplicationObject* CDataMyPrograms::AsProgram(CObject* pObject)
{
    // The first cast is unchecked, so the object must be a CDataAppDefinition. The second gives
    // NULL for a definition of another class, and for NULL itself, which the loaders use as their
    // test.
    return dynamic_cast<CDataApplicationObject*>(static_cast<CDataAppDefinition*>(pObject));
}

CDataApplicationObject* CDataMyPrograms::GetProgram(INT_PTR nIndex) const
{
    return AsProgram(m_arrPrograms[nIndex]);
}

CDataApplicationObject* CDataMyPrograms::GetRestoredProgram(INT_PTR nIndex) const
{
    return AsProgram(m_arrRestored[nIndex]);
}

int CDataMyPrograms::Initialize()
{
    CDataBase::Initialize();
    CDataBase::ClearAll();
    ClearAll();
    // Only here and in the destructor are the script's names dropped. ClearAll leaves them,
    // because BuildSelectedItems calls it through ReloadDefinitions and needs the names
    // afterwards.
    m_arrRunScriptNames.RemoveAll();
    return 0;
}

void CDataMyPrograms::ClearAll()
{
    // The borrowing arrays are emptied before the owner deletes the programs, so they never hold
    // pointers to deleted objects.
    m_arrRestored.RemoveAll();
    m_arrBackedUp.RemoveAll();
    m_arrPrograms.RemoveAll();
    // The list is let go as well, since its rows hold pointers to the programs just deleted. It
    // has to be attached again before use.
    m_pList = NULL;
    m_hList = NULL;
}

void CDataMyPrograms::SerializeDefinitions(CArchive& ar)
{
    CDefinitionFile file;
    // When storing, the local file object only borrows the programs, so they outlive it.
    file.m_arrPrograms.SetOwnsItems(FALSE);
    if (ar.IsStoring()) {
        file.m_nFormatNumber = m_nFormatNumber;
        file.m_nDefinitionVersion = m_nDefinitionVersion;
        file.m_csVersionText = m_csDefinitionVersion;
        file.m_arrPrograms.Append(m_arrPrograms);
        file.Serialize(ar);
        return;
    }
    // While loading, the file object owns what it reads, so the programs have an owner if
    // Serialize throws. Ownership is given up only after the read, just before the pointers move
    // to m_arrPrograms.
    file.m_arrPrograms.SetOwnsItems(TRUE);
    file.Serialize(ar);
    m_nFormatNumber = file.m_nFormatNumber;
    m_nDefinitionVersion = file.m_nDefinitionVersion;
    m_csDefinitionVersion = file.m_csVersionText;
    file.m_arrPrograms.SetOwnsItems(FALSE);
    // Loaded programs are added to those already present; a caller who wants only the new ones
    // must clear the array first.
    m_arrPrograms.Append(file.m_arrPrograms);
}

// Gives 1 even when no definition was found. It also detaches the list through ClearAll, so the
// list must be filled after this call, not before.
int CDataMyPrograms::ReloadDefinitions()
{
    ClearAll();
    LoadDefinitionFiles();
    return 1;
}

int CDataMyPrograms::LoadDefinitionFiles()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMyPrograms::LoadDefinitionFiles");
    m_arrPrograms.RemoveAll();
    const CString folder =
        m_csDefinitionFolder.IsEmpty() ? theGlobals.GetProgramFilePath("KScript") : m_csDefinitionFolder;
    CStringArray files;
    theGlobals.FindFiles(folder, files, "*.kpc", TRUE);
    // A fixed order whatever the file system lists: with two definitions of
    // one program it decides which one the list keeps.
    for (INT_PTR i = 1; i < files.GetSize(); ++i) {
        // An insertion sort. From "b.kpc", "main.kpc", "a.kpc" the first round moves "main.kpc" to
        // the front, and the second moves "a.kpc" past "b.kpc" but not past "main.kpc", which
        // gives main, a, b.
        CString file = files[i];
        INT_PTR j = i;
        for (; j > 0 && CompareDefinitionFiles(files[j - 1], file) > 0; --j)
            files[j] = files[j - 1];
        files[j] = file;
    }

    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        CDefinitionFile definitions;
        if (definitions.LoadFromFile(files[i]) != CDefinitionFile::kLoaded)
            continue;  // a file that cannot be read gives no program
        // Programs of another class than ours cannot be used.
        BOOL bUsable = TRUE;
        // One program of a foreign class rules out its whole file, so GetProgram does not give
        // NULL for anything added here.
        for (int p = 0; p < definitions.GetCount(); ++p) {
            if (dynamic_cast<CDataApplicationObject*>(definitions.GetAt(p)) == NULL)
                bUsable = FALSE;
        }
        if (!bUsable)
            continue;
        // The version shown for the definitions is that of "main.kpc" alone. When that file is
        // absent or cannot be used, both members keep their earlier values.
        if (FileNamePart(files[i]).CompareNoCase(kMainDefinitions) == 0) {
            m_nDefinitionVersion = definitions.m_nDefinitionVersion;
            m_csDefinitionVersion = definitions.m_csVersionText;
        }
        // The programs change owner here. Without switching ownership off first, the local object
        // would delete them at the end of this round while m_arrPrograms still points to them.
        definitions.m_arrPrograms.SetOwnsItems(FALSE);
        m_arrPrograms.Append(definitions.m_arrPrograms);
        definitions.m_arrPrograms.RemoveAll();
    }
    if (m_arrPrograms.GetSize() == 0)
        return 0;
    for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); ++i)
        GetProgram(i)->GetInstalledVersion();
    return 1;
}

void CDataMyPrograms::AttachList(HWND hList)
{
    // Detached first, so that a NULL handle, a dead window or a window of another class leaves no
    // list attached. FromHandlePermanent finds only windows that already have a lasting MFC
    // object.
    m_pList = NULL;
    m_hList = NULL;
    if (hList == NULL || !::IsWindow(hList))
        return;
    m_pList = dynamic_cast<CCheckListCtrl*>(CWnd::FromHandlePermanent(hList));
    if (m_pList != NULL) {
        m_hList = hList;
        // The rows' ticks are the list's state images.
        m_pList->EnableCheckBoxes(TRUE);
        // Old rows go at once, because their values may point to programs that are no longer
        // there.
        m_pList->DeleteAllItems();
    }
}

// Gives NULL once the list's window is gone, although m_pList still holds the old address. Methods
// that may run after the page has closed must ask here before they use m_pList.
CCheckListCtrl* CDataMyPrograms::GetListControl() const
{
    return IsLiveWindowObject(m_pList, m_hList) ? m_pList : NULL;
}

// The value is a borrowed pointer into m_arrPrograms, set after the row is inserted. It can be
// NULL, so callers that walk the rows test for that.
CDataApplicationObject* CDataMyPrograms::RowProgram(int nRow) const
{
    return reinterpret_cast<CDataApplicationObject*>(m_pList->GetItemValue(nRow));
}

// Compares the name in the program behind the row, not the row's text, and gives the first match
// or -1. The list must be attached.
int CDataMyPrograms::FindRow(const CString& name) const
{
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        CDataApplicationObject* pProgram = RowProgram(row);
        if (pProgram != NULL && pProgram->m_csName.CompareNoCase(name) == 0)
            return row;
    }
    return -1;
}

// Adds the installed programs first, then on request the others as disabled rows, and ticks rows
// at the end, when all of them exist. The list is attached before the test for programs, so
// BuildSelectedItems has a usable list even when there are no definitions.
int CDataMyPrograms::FillBackupData(HWND hList, BOOL bShowUnavailable)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMyPrograms::FillBackupData");
    AttachList(hList);
    if (m_pList == NULL || m_arrPrograms.GetSize() == 0)
        return 0;

    for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); ++i) {
        CDataApplicationObject* pProgram = GetProgram(i);
        if (!pProgram->IsInstalled())
            continue;
        int row = -1;
        for (int r = 0; r < m_pList->GetItemCount() && row < 0; ++r) {
            if (m_pList->GetItemText(r, 0).CompareNoCase(pProgram->m_csName) == 0)
                row = r;
        }
        // If the first definition of a name is unsupported and a later one supported, the row
        // passes to the later one. If both are supported, the first keeps the row, which is where
        // the sorted file order matters.
        if (row >= 0) {
            // One row per name: a supported definition wins over one that
            // does not support the version found.
            if (RowProgram(row)->m_nSupportState != CDataApplicationObject::kSupported &&
                pProgram->m_nSupportState == CDataApplicationObject::kSupported) {
                m_pList->SetItemValue(row, reinterpret_cast<DWORD_PTR>(pProgram));
                m_pList->SetItemText(pProgram->m_csInstalledVersion, row, 1);
                m_pList->SetItemText(pProgram->m_csCategory, row, 2);
                m_pList->SetItemText(pProgram->m_csSubCategory, row, 3);
            }
            continue;
        }
        row = AddRow(m_pList, pProgram->m_csName, pProgram->m_nIconIndex, kRowUnchecked);
        if (row < 0)
            continue;
        m_pList->SetItemValue(row, reinterpret_cast<DWORD_PTR>(pProgram));
        m_pList->SetItemText(pProgram->m_csInstalledVersion, row, 1);
        m_pList->SetItemText(pProgram->m_csCategory, row, 2);
        m_pList->SetItemText(pProgram->m_csSubCategory, row, 3);
    }

    if (bShowUnavailable) {
        // These rows follow the installed ones, so FindRow, which searches from the top, meets an
        // installed definition of a name first.
        for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); ++i) {
            CDataApplicationObject* pProgram = GetProgram(i);
            if (pProgram->IsInstalled())
                continue;
            BOOL bListed = FALSE;
            for (int r = 0; r < m_pList->GetItemCount() && !bListed; ++r) {
                bListed = m_pList->GetCheck(r) == kRowDisabled &&
                          m_pList->GetItemText(r, 0).CompareNoCase(pProgram->m_csName) == 0;
            }
            if (bListed)
                continue;
            int row = AddRow(m_pList, pProgram->m_csName, -1, kRowDisabled);
            if (row < 0)
                continue;
            m_pList->SetItemValue(row, reinterpret_cast<DWORD_PTR>(pProgram));
            m_pList->SetItemText(pProgram->m_csCategory, row, 2);
            m_pList->SetItemText(pProgram->m_csInstalledVersion, row, 1);
        }
    }

    // A script job takes its ticks from the script's names alone; the choice saved with the job is
    // not read then.
    if (IsScriptDefinedJob()) {
        for (INT_PTR i = 0; i < m_arrRunScriptNames.GetSize(); ++i) {
            int row = FindRow(m_arrRunScriptNames[i]);
            if (row >= 0)
                m_pList->SetCheck(row, CCheckListCtrl::CHECK_OP_CHECK);
        }
    } else {
        LoadCheckState();
    }
    return 0;
}

// Stores names, not row numbers, so the choice still fits when definitions are added or reordered.
// With no live list, or a list without rows, nothing is written and the earlier choice stays on
// disk.
void CDataMyPrograms::SaveCheckState()
{
    // Also with nothing checked: a program the user unticked stays unticked.
    if (GetListControl() == NULL || m_pList->GetItemCount() == 0)
        return;
    CStringArray names;
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) == kRowChecked && RowProgram(row) != NULL)
            names.Add(RowProgram(row)->m_csName);
    }
    StoreFileReplacing(theBackupManager.m_ProjectDataManager.GetJobFilePath(kCheckStateFile, TRUE),
                       [&names](CArchive& ar) { names.Serialize(ar); });
}

// Gives 1 when no choice was saved, and 0 when the file is there but cannot be opened or read.
// Rows are only ticked, never unticked, and a name without a row is passed over.
int CDataMyPrograms::LoadCheckState()
{
    const CString path = theBackupManager.m_ProjectDataManager.GetJobFilePath(kCheckStateFile, FALSE);
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 1;
    CStringArray names;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        names.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    if (GetListControl() == NULL)
        return 1;
    // Ticks are set only after the whole file has been read, so a damaged file changes no row.
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        int row = FindRow(names[i]);
        if (row >= 0)
            m_pList->SetCheck(row, CCheckListCtrl::CHECK_OP_CHECK);
    }
    return 1;
}

// The name is only noted here and looked up among the rows later, so a script may name programs
// before any definition is loaded.
void CDataMyPrograms::AddProgramName(CString name)
{
    if (!theGlobals.FindInArray(m_arrRunScriptNames, name, NULL))
        m_arrRunScriptNames.Add(name);
}

int CDataMyPrograms::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMyPrograms::BuildSelectedItems");
    m_arrItems.RemoveAll();
    m_arrRestoreItems.RemoveAll();
    m_arrBackedUp.RemoveAll();
    m_arrRestored.RemoveAll();

    CCheckListCtrl* pHiddenList = NULL;
    if (GetListControl() == NULL) {
        m_pList = NULL;
        // A script job that names no program has nothing to do here, so neither the hidden list
        // nor the definitions are needed.
        if (IsScriptDefinedJob() && m_arrRunScriptNames.GetSize() == 0)
            return 0;
        HWND hList = theBackupManager.Backup_CreateHiddenTempListCtrl();
        pHiddenList = hList != NULL ? dynamic_cast<CCheckListCtrl*>(CWnd::FromHandlePermanent(hList)) : NULL;
        if (pHiddenList == NULL) {
            theBackupManager.ShowError(kNoHiddenList);
            return kNoHiddenList;
        }
        // The order matters: ReloadDefinitions detaches any list, and FillBackupData then attaches
        // the hidden one and ticks its rows.
        ReloadDefinitions();
        FillBackupData(hList, TRUE);
    }

    int result = 0;
    BOOL bStopped = FALSE;
    BOOL bFirstChecked = TRUE;
    const int rows = m_pList->GetItemCount();
    for (int row = 0; row < rows; ++row) {
        if (theBackupManager.m_evVerifyStop.IsSet()) {
            bStopped = TRUE;
            break;
        }
        if (m_pList->GetCheck(row) != kRowChecked)
            continue;
        CDataApplicationObject* pProgram = RowProgram(row);
        if (pProgram == NULL)
            continue;
        if (bFirstChecked) {
            theBackupManager.AddLogText(CString(), 0);
            theBackupManager.AddLogString(IDS_READING_MY_PROGRAMS, 0);
            bFirstChecked = FALSE;
        }
        // Only kStopped ends the run. After any other result the program counts as backed up.
        const int programResult = pProgram->BuildSelectedItems();
        if (programResult == kStopped) {
            bStopped = TRUE;
            break;
        }
        // Added even when the program has no items, so its record still goes into the data file.
        // Only the log line and the totals depend on items.
        m_arrBackedUp.Add(AsObject(pProgram));
        if (pProgram->GetItemCount() > 0) {
            CString line;
            line.Format("%s %s", LoadText(IDS_READING_PROGRAM).GetString(), pProgram->m_csName.GetString());
            theBackupManager.AddLogText(line, 0);
            theBackupManager.AddCategoryTotals(pProgram->GetItemsSize(), pProgram->GetItemCount());
        }
    }
    if (!bStopped) {
        if (rows > 0)
            theBackupManager.AddLogText(CString(), 0);
        // A program the run script names that this computer does not have
        // would be missing from the backup without a word.
        if (IsScriptDefinedJob()) {
            for (INT_PTR i = 0; i < m_arrRunScriptNames.GetSize(); ++i) {
                const int row = FindRow(m_arrRunScriptNames[i]);
                // A named program is reported both when it has no row and when its row is not
                // checked, as with one that is still disabled.
                if (row < 0 || m_pList->GetCheck(row) != kRowChecked)
                    theBackupManager.AddLogText(LoadText(IDS_TREE_MY_PROGRAMS) + ": " + m_arrRunScriptNames[i] +
                                                    ": not installed on this computer",
                                                1);
            }
        }
        // Written also when nothing was checked, with a count of 0. A stopped run leaves this file
        // unwritten.
        SaveDataFile(kDataFileName, TRUE);
    } else {
        result = kStopped;
    }

    // Only the window goes. The programs stay in m_arrPrograms, because m_arrBackedUp still points
    // to them and CollectItems reads their items later.
    if (pHiddenList != NULL) {
        pHiddenList->DestroyWindow();
        delete pHiddenList;
        m_pList = NULL;
        m_hList = NULL;
    }
    return result;
}

// Hands out pointers, not copies: the handler's own items first, then those of each backed-up
// program. They are valid only as long as those programs are.
void CDataMyPrograms::CollectItems(CObArray& items)
{
    items.Append(m_arrItems);
    for (INT_PTR i = 0; i < m_arrBackedUp.GetSize(); ++i)
        items.Append(AsProgram(m_arrBackedUp[i])->m_arrItems);
}

BOOL CDataMyPrograms::SaveDataFile(const CString& name, BOOL bAdd)
{
    const CString path = theBackupManager.m_ProjectDataManager.GetWorkFolder() + "\\" + name;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return FALSE;
    try {
        CArchive ar(&file, CArchive::store, kArchiveBufferSize);
        // The layout is a count followed by that many objects, which LoadDataFile reads in the
        // same order. Both sides must change together.
        ar.WriteCount(m_arrBackedUp.GetSize());
        for (INT_PTR i = 0; i < m_arrBackedUp.GetSize(); ++i)
            ar.WriteObject(m_arrBackedUp[i]);
        ar.Close();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing. It has to come before the deletion, because the
        // file was opened for exclusive use.
        file.Abort();
        ::DeleteFileA(path);
        theBackupManager.ShowMessage(IDS_PROGRAMS_SAVE_FAILED);
        return FALSE;
    }
    // The file is announced to the backup only after it has been written and closed without error.
    if (bAdd)
        theBackupManager.m_DataMainFiles.AddMainFile(path, name);
    return TRUE;
}

// Replaces m_arrPrograms with the programs of the file, all or none: an error at any record
// empties the array again and gives 0.
int CDataMyPrograms::LoadDataFile(const CString& path)
{
    m_arrPrograms.RemoveAll();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        ar.m_strFileName = path;
        const DWORD_PTR count = ar.ReadCount();
        for (DWORD_PTR i = 0; i < count; ++i) {
            CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CDataAppDefinition));
            if (AsProgram(pObject) == NULL) {
                // The object is not yet in the owning array, so it must be deleted here before the
                // throw. The catch below then handles it like any other read error.
                delete pObject;
                AfxThrowArchiveException(CArchiveException::badClass, path);
            }
            m_arrPrograms.Add(pObject);
        }
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        m_arrPrograms.RemoveAll();
        theBackupManager.ShowMessage(IDS_PROGRAMS_READ_FAILED);
        return 0;
    }
    // Records of an archive say nothing of this computer.
    for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); ++i)
        GetProgram(i)->m_csInstalledVersion.Empty();
    return 1;
}

// ClearAll detaches the list, so FillRestoreList has to be called after this, never before. Gives
// 0 when the data file cannot be extracted or read.
int CDataMyPrograms::FillRestoreData()
{
    ClearAll();
    CString path;
    if (theBackupManager.Zip_Extract(path, kDataFileName, CString()) != 0)
        return 0;
    return LoadDataFile(path);
}

int CDataMyPrograms::FillRestoreList(HWND hList)
{
    AttachList(hList);
    if (m_pList == NULL)
        return 0;
    for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); ++i) {
        CDataApplicationObject* pProgram = GetProgram(i);
        int state = kRowUnchecked;
        if (pProgram->m_bPathMustExist) {
            // Restored only over a program that is here already.
            const CString folder = pProgram->m_csProgramFolder;
            const CString programFile = pProgram->m_csProgramFile;
            // The search is for the program on this computer, while the restore needs the folder
            // and file recorded in the archive. Both are therefore kept in locals and put back
            // once the row's state is known.
            pProgram->LocateProgram();
            if (::GetFileAttributesA(pProgram->m_csProgramFile) == INVALID_FILE_ATTRIBUTES)
                state = kRowDisabled;
            pProgram->m_csProgramFolder = folder;
            pProgram->m_csProgramFile = programFile;
        }
        int row = AddRow(m_pList, pProgram->m_csName, kRestoreRowImage, state);
        if (row < 0)
            continue;
        m_pList->SetItemValue(row, reinterpret_cast<DWORD_PTR>(pProgram));
        m_pList->SetItemText(pProgram->m_csInstalledVersion, row, 1);
    }
    return 0;
}

int CDataMyPrograms::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataMyPrograms::R_StartRestore");
    // The results of an earlier run are dropped, but m_arrPrograms must stay: the rows still point
    // into it.
    m_arrBackedUp.RemoveAll();
    m_arrRestored.RemoveAll();
    m_arrItems.RemoveAll();
    m_arrRestoreItems.RemoveAll();
    if (GetListControl() == NULL)
        return 0;

    if (m_pList->GetItemCount() > 0)
        theBackupManager.AddLogText(CString(), 0);
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) != kRowChecked)
            continue;
        CDataApplicationObject* pProgram = RowProgram(row);
        if (pProgram == NULL)
            continue;
        // The name comes from the archive and names the program's folder
        // there: one that would leave it is refused, the others go on.
        if (!IsSafeRelativeName(pProgram->m_csName, FALSE)) {
            theBackupManager.AddLogText("Refused program name " + pProgram->m_csName, 1);
            continue;
        }
        CString line;
        line.Format("%s %s", LoadText(IDS_PREP_MY_PROGRAMS).GetString(), pProgram->m_csName.GetString());
        theBackupManager.AddLogText(line, 0);
        const int result = pProgram->R_StartRestore();
        // The first failing program ends the preparation, and its code is returned as it is.
        // Programs further down the list are then not prepared.
        if (result != 0)
            return result;
        m_arrRestored.Add(AsObject(pProgram));
        CTreeItemData* pUnit = new CTreeItemData;
        // The unit carries a bare pointer to the program, so m_arrPrograms must not be cleared
        // while the restore units are in use.
        pUnit->data = reinterpret_cast<DWORD_PTR>(pProgram);
        pUnit->type = kTypeProgram;
        theBackupManager.m_arrRestoreUnits.Add(pUnit);
        // The totals are added to, not set, so they build up from whatever the backup manager held
        // before.
        theBackupManager.m_ullSelectedBytes += pProgram->GetRestoreSize();
        theBackupManager.m_nSelectedFiles += pProgram->GetRestoreCount();
    }
    return 0;
}

void CDataMyPrograms::RecordRestored(CDataApplicationObject* pProgram)
{
    if (pProgram == NULL)
        return;
    const CString path = m_csRestoredListPath.IsEmpty() ? GetRestoredListPath() : m_csRestoredListPath;
    CRestoredProgramList list;
    // An unreadable list starts anew with this restore's programs.
    list.Load(path);
    CStringArray paths;
    // Works on a copy, so the merge below does not alter the program's own list of restored paths.
    paths.Copy(pProgram->m_arrRestoredPaths);
    // Restored again into the same folder, the files an earlier restore wrote
    // there stay removable, also those this run kept in place.
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        const CDataAppDefinition* pOld = list.GetAt(i);
        // Name and folder must both match, so files restored into another folder are not mixed in.
        if (pOld->m_csName.CompareNoCase(pProgram->m_csName) != 0 ||
            pOld->m_csProgramFolder.CompareNoCase(pProgram->m_csProgramFolder) != 0)
            continue;
        const CStringArray* pOldPaths = list.GetRecordedPaths(pOld->m_csName);
        // Adds the old paths that are not yet listed, compared without case. If an earlier run
        // recorded a.ini and b.ini and this one a.ini and c.ini, the result is a.ini, c.ini,
        // b.ini.
        for (INT_PTR p = 0; pOldPaths != NULL && p < pOldPaths->GetSize(); ++p) {
            BOOL bListed = FALSE;
            for (INT_PTR n = 0; n < paths.GetSize() && !bListed; ++n)
                bListed = paths[n].CompareNoCase((*pOldPaths)[p]) == 0;
            if (!bListed)
                paths.Add((*pOldPaths)[p]);
        }
    }
    list.AddRestored(pProgram, paths);
    // Comes before the save, since opening a file for writing does not create its folder.
    CreateFolder(FolderPart(path));
    // Without the list the program cannot be uninstalled later: the run says so.
    if (!list.Save(path))
        theBackupManager.AddLogText("Failed to record the restored programs in " + path, 1);
}
