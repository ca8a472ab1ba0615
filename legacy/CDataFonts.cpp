/*
 * Restores the checked fonts into the system fonts folder. Initialize must come first to find that
 * folder, then FillRestoreList loads the records and checks each row, and R_StartRestore adds
 * entries for the rows still checked.
 */
#include "CDataFonts.h"

#include <shlobj.h>

#include "FileFunctions.h"
#include "Globals.h"

namespace extractor {

CDataFonts::CDataFonts()
{
    m_strListName = "Fonts.kdat";
}

int CDataFonts::Initialize()
{
    CDataBase::Initialize();
    m_strFontsFolder = theGlobals.GetSpecialFolder(CSIDL_FONTS);
    return 0;
}

int CDataFonts::FillRestoreList()
{
    if (!HasFontsFolder())
        return 14;
    ClearAll();
    const int result = LoadList();
    m_RowChecked.assign(static_cast<size_t>(m_ItemList.GetSize()), TRUE);
    return result;
}

int CDataFonts::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
        // Row i belongs to record i; a record without a row counts as unchecked.
        if (static_cast<size_t>(i) >= m_RowChecked.size() || !m_RowChecked[i])
            continue;
        const CAddInfo& record = *static_cast<CAddInfo*>(m_ItemList.GetAt(i));
        AddRestoreEntry(record, TargetBelow(m_strFontsFolder, FileNamePart(record.m_strPath)), 0);
    }
    return 0;
}

}  // namespace extractor
