/*
 * Loads the list of stored registry exports and queues the checked ones into one new temporary
 * folder. FillRestoreList has to run first, as it fills both the records and their check flags,
 * which share one index.
 */
#include "CDataRegistry.h"

#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "Globals.h"

namespace extractor {

CDataRegistry::CDataRegistry()
{
    m_strListName = "regsitry.kdat";
}

int CDataRegistry::FillRestoreList()
{
    ClearAll();
    m_RowChecked.clear();
    if (m_nMode != 1)
        return 0;
    const int result = LoadList();
    // Sized after loading, so there is one flag per record whatever LoadList returned.
    m_RowChecked.assign(static_cast<size_t>(m_ItemList.GetSize()), TRUE);
    return result;
}

int CDataRegistry::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    if (m_ItemList.GetSize() == 0)
        return 0;
    const CString folder = theGlobals.CreateTempFolder(theProjectManager.GetWorkFolder());
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
        // The flags are public and may be fewer than the records; a record without a flag counts
        // as unchecked.
        if (static_cast<size_t>(i) >= m_RowChecked.size() || !m_RowChecked[i])
            continue;
        const CAddInfo& record = *static_cast<CAddInfo*>(m_ItemList.GetAt(i));
        AddRestoreEntry(record, TargetBelow(folder, FileNamePart(record.m_strPath)), record.m_nType);
    }
    return 0;
}

}  // namespace extractor
