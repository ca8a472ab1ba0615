/*
 * Restores whole programs, each a loaded object with its own restore logic. LoadDataFile fills
 * m_Programs, FillRestoreList shows them in a list control, and R_StartRestore runs the checked
 * ones and collects the successful ones in m_Restored. UpdateRestoredList then merges these into
 * the file of restored programs. m_Programs owns the objects, while m_Restored and the list rows
 * only point to them, so both become stale when m_Programs is emptied.
 */
#include "CDataMyPrograms.h"

#include <afxwin.h>

#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "Globals.h"

namespace extractor {

namespace {

const int kProgramImage = 31;
// These numbers are one less than the state image index in the list control: checked is 2 here and
// image 3 there. FillRestoreList adds the one and R_StartRestore takes it off again.
const int kStateUnchecked = 1;
const int kStateChecked = 2;
const int kStateDisabled = 5;

BOOL IsFile(const CString& path)
{
    const DWORD attr = ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program records of a stream; FALSE (out empty) when it is damaged or
// holds anything else.
BOOL LoadPrograms(const CString& path, const CString& member, CObArray& out)
{
    // Has to come before the archive is read; the callers later convert the loaded definitions
    // with FromObject.
    CDataApplicationObject::UseForLoadedDefinitions();
    return LoadObjectList(path, member, RUNTIME_CLASS(CDataAppDefinition), out);
}

}  // namespace

CDataMyPrograms::CDataMyPrograms() : m_hList(NULL)
{
    m_strListName = "myapp.kdat";
    m_Programs.SetOwnsItems(TRUE);
    // The restored programs also stand in m_Programs; if both lists owned them, they would be
    // deleted twice.
    m_Restored.SetOwnsItems(FALSE);
}

CDataMyPrograms::~CDataMyPrograms()
{
    // The borrowed pointers go first, before m_Programs releases the objects behind them.
    m_Restored.RemoveAll();
    m_Programs.RemoveAll();
}

void CDataMyPrograms::ClearAll()
{
    CDataBase::ClearAll();
    m_Restored.SetOwnsItems(FALSE);
    m_Restored.RemoveAll();
    m_Programs.RemoveAll();
}

CDataApplicationObject* CDataMyPrograms::GetProgram(int index) const
{
    if (index < 0 || index >= m_Programs.GetSize())
        return NULL;
    return CDataApplicationObject::FromObject(m_Programs.GetAt(index));
}

int CDataMyPrograms::LoadDataFile(CString path)
{
    m_Restored.RemoveAll();
    m_Programs.RemoveAll();
    CObArray loaded;
    if (!LoadPrograms(path, m_strListName, loaded))
        return 0;
    // Tests the whole list before any program is added, so m_Programs gets all of them or none. On
    // failure the objects still belong to this method and are deleted here.
    for (INT_PTR i = 0; i < loaded.GetSize(); ++i) {
        if (CDataApplicationObject::FromObject(loaded.GetAt(i)) == NULL) {
            for (INT_PTR j = 0; j < loaded.GetSize(); ++j)
                delete loaded.GetAt(j);
            return 0;
        }
    }
    for (INT_PTR i = 0; i < loaded.GetSize(); ++i) {
        CDataApplicationObject* pProgram = CDataApplicationObject::FromObject(loaded.GetAt(i));
        pProgram->SetMode(GetMode());
        m_Programs.Add(loaded.GetAt(i));
    }
    return 1;
}

int CDataMyPrograms::FillRestoreList(HWND list)
{
    if (!::IsWindow(list))
        return 0;
    m_hList = list;
    ListView_DeleteAllItems(list);
    if (GetMode() != 1)
        return 0;
    for (int i = 0; i < GetProgramCount(); ++i) {
        CDataApplicationObject* pProgram = GetProgram(i);
        int state = kStateUnchecked;
        // Only a program that needs its path is located. If its file is not found, the row is
        // shown as disabled, and R_StartRestore skips it like an unchecked one.
        if (pProgram->m_bPathMustExist) {
            pProgram->LocateProgram();
            state = IsFile(pProgram->m_csProgramFile) ? kStateUnchecked : kStateDisabled;
        }
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
        item.iItem = ListView_GetItemCount(list);
        item.pszText = const_cast<LPSTR>(pProgram->m_csName.GetString());
        item.iImage = kProgramImage;
        item.state = INDEXTOSTATEIMAGEMASK(state + 1);
        item.stateMask = LVIS_STATEIMAGEMASK;
        // R_StartRestore uses this pointer to find the program again, so the rows need not stay in
        // the order of m_Programs.
        item.lParam = reinterpret_cast<LPARAM>(pProgram);
        ListView_InsertItem(list, &item);
    }
    return 0;
}

int CDataMyPrograms::R_StartRestore(CWordArray& types, CStringArray* pFailed)
{
    m_Restored.SetOwnsItems(FALSE);
    m_Restored.RemoveAll();
    m_ItemList.RemoveAll();
    m_RestoreList.RemoveAll();
    if (m_hList == NULL || !::IsWindow(m_hList))
        return 0;
    const int rows = ListView_GetItemCount(m_hList);
    for (int row = 0; row < rows; ++row) {
        // The state image index sits in bits 12 to 15. A checked row holds 0x3000, which gives 3
        // after the shift and 2 after subtracting one.
        const UINT state = (ListView_GetItemState(m_hList, row, LVIS_STATEIMAGEMASK) >> 12);
        if (static_cast<int>(state) - 1 != kStateChecked)
            continue;
        LVITEMA item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        ListView_GetItem(m_hList, &item);
        // Only programs of this handler's list are taken.
        CDataApplicationObject* pProgram = NULL;
        // Compares addresses only, so a row left over from an earlier load is skipped without its
        // pointer being followed.
        for (int i = 0; i < GetProgramCount() && pProgram == NULL; ++i)
            if (reinterpret_cast<LPARAM>(GetProgram(i)) == item.lParam)
                pProgram = GetProgram(i);
        if (pProgram == NULL)
            continue;
        const int result = pProgram->R_StartRestore();
        // Result 7 ends the run at once and is handed to the caller. Any other nonzero result only
        // adds the program's name to pFailed, and the loop goes on.
        if (result == 7)
            return 7;
        if (result != 0) {
            if (pFailed != NULL)
                pFailed->Add(pProgram->m_csName);
            continue;
        }
        m_Restored.Add(static_cast<CDataAppDefinition*>(pProgram));
        // Adds one type per successful program. The array is not cleared here, so entries the
        // caller already put in it remain.
        types.Add(22);
    }
    if (m_Restored.GetSize() > 0)
        UpdateRestoredList();
    return 0;
}

// Asks the restored programs for their sizes, because this handler's own restore list is left
// empty.
ULONGLONG CDataMyPrograms::GetRestoreSize()
{
    ULONGLONG total = 0;
    for (INT_PTR i = 0; i < m_Restored.GetSize(); ++i)
        total += CDataApplicationObject::FromObject(m_Restored.GetAt(i))->GetRestoreSize();
    return total;
}

// Merges the programs of this run into the stored list, matching names without regard to case. A
// stored "A" and "B" with a restored "b" and "C" give "A", "b" and "C".
void CDataMyPrograms::UpdateRestoredList()
{
    const CString path = GetRestoredListPath();
    CObArray kept;
    if (IsFile(path)) {
        // A damaged file is left as it is instead of being replaced by a list that lacks the
        // earlier programs.
        if (!LoadPrograms(path, "restored.dat", kept)) {
            DebugPrintf("restored.dat is damaged: the restored programs are not recorded");
            return;
        }
        // Backwards, because RemoveAt shifts the elements behind the removed one.
        for (INT_PTR i = kept.GetSize() - 1; i >= 0; --i) {
            const CDataAppDefinition* pOld = static_cast<CDataAppDefinition*>(kept.GetAt(i));
            for (INT_PTR j = 0; j < m_Restored.GetSize(); ++j) {
                if (pOld->m_csName.CompareNoCase(CDataApplicationObject::FromObject(m_Restored.GetAt(j))->m_csName) == 0) {
                    delete kept.GetAt(i);
                    kept.RemoveAt(i);
                    break;
                }
            }
        }
    }
    // Mixes objects owned by kept with borrowed ones from m_Restored. That works because a plain
    // CObArray deletes neither.
    CObArray all;
    all.Append(kept);
    for (INT_PTR j = 0; j < m_Restored.GetSize(); ++j)
        all.Add(m_Restored.GetAt(j));
    if (!StoreFileReplacing(path, [&all](CArchive& ar) { all.Serialize(ar); }))
        DebugPrintf("Failed to create or open restored.dat file");
    // Deleted only after writing, since all still points to them until then. The objects in
    // m_Restored stay with m_Programs.
    for (INT_PTR i = 0; i < kept.GetSize(); ++i)
        delete kept.GetAt(i);
}

}  // namespace extractor
