/*
 * Turns stored settings records into checkable rows, then into a list of files to restore.
 * FillRestoreList loads the records and makes one row for each known type it meets. R_StartRestore
 * walks the checked rows and queues their records, along with the companion files some types need.
 * Both work on m_ItemList, so the list has to be filled before the restore starts.
 */
#include "CDataWinSettings.h"

#include <shlobj.h>

#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

const struct
{
    DWORD type;
    UINT label;
} kGroups[] = {
    {67, IDS_X_WS_WALLPAPERS}, {57, IDS_X_WS_APPEARANCE}, {58, IDS_X_WS_INTERNATIONAL}, {59, IDS_X_WS_KEYBOARD},
    {60, IDS_X_WS_CURSORS}, {61, IDS_X_WS_MOUSE}, {62, IDS_X_WS_DIALUP}, {63, IDS_X_WS_POWER},
    {64, IDS_X_WS_CONSOLE}, {65, IDS_X_WS_MULTIMEDIA}, {66, IDS_X_WS_ADVANCED},
};

CString WindowsFolder()
{
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    return windows;
}

}  // namespace

CDataWinSettings::CDataWinSettings()
{
    m_strListName = "winsettings.kdat";
}

UINT CDataWinSettings::GroupLabel(DWORD type)
{
    for (const auto& g : kGroups)
        if (g.type == type)
            return g.label;
    return 0;
}

int CDataWinSettings::FillRestoreList()
{
    ClearAll();
    m_Rows.clear();
    if (m_nMode != 1)
        return 0;
    const int result = LoadList();
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
        const DWORD type = static_cast<CAddInfo*>(m_ItemList.GetAt(i))->m_nType;
        // A type without a label counts as seen, so companion types such as 68 or 70 never get a
        // row. Records of types 60, 68, 60, 57 give two rows, 60 and 57.
        bool seen = GroupLabel(type) == 0;
        for (const Row& r : m_Rows)
            seen = seen || r.type == type;
        if (!seen)
            m_Rows.push_back({type, TRUE});
    }
    return result;
}

int CDataWinSettings::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    // Queues the records of one type into a folder, under their own file names. asType is the type
    // given to the queued entry and may differ from the record's; firstOnly stops after the first
    // match.
    auto companions = [this](DWORD type, const CString& folder, DWORD asType, bool firstOnly) {
        for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
            const CAddInfo& record = *static_cast<CAddInfo*>(m_ItemList.GetAt(i));
            if (record.m_nType != type)
                continue;
            AddRestoreEntry(record, TargetBelow(folder, FileNamePart(record.m_strPath)), asType);
            if (firstOnly)
                return;
        }
    };
    const CString windows = WindowsFolder();
    for (const Row& row : m_Rows) {
        if (!row.checked)
            continue;
        for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
            const CAddInfo& record = *static_cast<CAddInfo*>(m_ItemList.GetAt(i));
            if (record.m_nType != row.type)
                continue;
            const CString folder = theGlobals.CreateTempFolder(theProjectManager.GetWorkFolder());
            AddRestoreEntry(record, TargetBelow(folder, FileNamePart(record.m_strPath)), record.m_nType);
            switch (row.type) {
            case 60:
                companions(68, windows + "\\Cursors", 68, false);
                break;
            case 62: {
                const CString pbk = "\\Microsoft\\Network\\Connections\\Pbk";
                const BOOL nt = !theGlobals.m_bWin9x;
                // Types 70 and 71 differ only in their target, the common or the user's
                // application data, and are both queued as 70. On Windows 9x both go to the
                // Windows folder.
                companions(70, nt ? theGlobals.GetSpecialFolder(CSIDL_COMMON_APPDATA) + pbk : windows, 70, false);
                companions(71, nt ? theGlobals.GetSpecialFolder(CSIDL_APPDATA) + pbk : windows, 70, false);
                break;
            }
            case 65:
                companions(69, windows + "\\Media", 69, false);
                break;
            case 67:
                // Only the first record of type 56 is taken, straight into the Windows folder.
                companions(56, windows, 56, true);
                break;
            default:
                break;
            }
        }
    }
    return 0;
}

}  // namespace extractor
