/*
 * Restores browser settings and cookies, chosen as two possible rows and not file by file.
 * Initialize finds the cookies folder, FillRestoreList loads the records and makes the rows, and
 * R_StartRestore adds the records of each checked row's type.
 */
#include "CDataIE.h"

#include <shlobj.h>

#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "Globals.h"

namespace extractor {

CDataIE::CDataIE()
{
    m_strListName = "iesettings.kdat";
}

int CDataIE::Initialize()
{
    CDataBase::Initialize();
    m_strCookiesFolder = theGlobals.GetSpecialFolder(CSIDL_COOKIES);
    return 0;
}

int CDataIE::FillRestoreList()
{
    ClearAll();
    m_Rows.clear();
    const int result = LoadList();
    // The outer loop fixes the order, settings before cookies, and the break limits each type to
    // one row. Records of type typeHistory get no row and are therefore not restored.
    for (DWORD type : {static_cast<DWORD>(typeSettings), static_cast<DWORD>(typeCookies)})
        for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i)
            if (static_cast<CAddInfo*>(m_ItemList.GetAt(i))->m_nType == type) {
                m_Rows.push_back({type, TRUE});
                break;
            }
    return result;
}

int CDataIE::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    CString settingsFolder;
    for (const Row& row : m_Rows) {
        if (!row.checked)
            continue;
        for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
            const CAddInfo& record = *static_cast<CAddInfo*>(m_ItemList.GetAt(i));
            if (record.m_nType != row.type)
                continue;
            CString folder;
            if (row.type == typeSettings) {
                // Created when the first settings record turns up, then shared by the others, so
                // no folder is made when settings are absent or unchecked.
                if (settingsFolder.IsEmpty())
                    settingsFolder = theGlobals.CreateTempFolder(theProjectManager.GetWorkFolder());
                folder = settingsFolder;
            } else {
                folder = m_strCookiesFolder;
            }
            AddRestoreEntry(record, TargetBelow(folder, FileNamePart(record.m_strPath)), record.m_nType);
        }
    }
    return 0;
}

}  // namespace extractor
