#include "CDataFonts.h"

#include <shlobj.h>

#include "CProjectDataManager.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "SafeNames.h"

namespace extractor {

namespace {

CString Below(const CString& folder, const CString& name)
{
    if (folder.IsEmpty() || !IsSafeRelativeName(name, FALSE))
        return CString();
    CString base = folder;
    if (base.Right(1) == "\\")
        base = base.Left(base.GetLength() - 1);
    return base + "\\" + name;
}

CString DefaultValue(const char* key)
{
    HKEY h = NULL;
    CString out;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return out;
    char buffer[MAX_PATH] = {};
    DWORD size = sizeof(buffer) - 1;
    DWORD type = 0;
    if (::RegQueryValueExA(h, NULL, NULL, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ))
        out = buffer;
    ::RegCloseKey(h);
    return out;
}

}  // namespace

// ------------------------------------------------------------------ fonts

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
        if (static_cast<size_t>(i) >= m_RowChecked.size() || !m_RowChecked[i])
            continue;
        const CAddInfo& record = *static_cast<CAddInfo*>(m_ItemList.GetAt(i));
        AddRestoreEntry(record, Below(m_strFontsFolder, FileNamePart(record.m_strPath)), 0);
    }
    return 0;
}

// ----------------------------------------------------------- address book

CDataWAB::CDataWAB()
{
    m_strListName = "wab.kdat";
}

int CDataWAB::Initialize()
{
    CDataBase::Initialize();
    FindWabFile();
    return 0;
}

void CDataWAB::FindWabFile()
{
    m_strWabFile = DefaultValue("Software\\Microsoft\\WAB\\WAB4\\Wab File Name");
    const CString five = DefaultValue("Software\\Microsoft\\WAB\\WAB5\\Wab File Name");
    if (!five.IsEmpty())
        m_strWabFile = five;
    m_strWabFileName = FileNamePart(m_strWabFile);
}

int CDataWAB::FillRestoreData()
{
    ClearAll();
    const int result = LoadList();
    m_strBackedUpName.Empty();
    if (m_ItemList.GetSize() > 0)
        m_strBackedUpName = FileNamePart(static_cast<CAddInfo*>(m_ItemList.GetAt(0))->m_strPath);
    return result;
}

int CDataWAB::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    if (m_ItemList.GetSize() == 0)
        return 0;
    // Only the first book, onto the one this computer uses; none registered:
    // nothing to restore it to, refused by the run.
    CAddInfo* pEntry = AddRestoreEntry(*static_cast<CAddInfo*>(m_ItemList.GetAt(0)), m_strWabFile, 0);
    pEntry->m_strTargetName = m_strWabFileName;
    return 0;
}

// ------------------------------------------------------- browser settings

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
                if (settingsFolder.IsEmpty())
                    settingsFolder = theGlobals.CreateTempFolder(theProjectManager.GetWorkFolder());
                folder = settingsFolder;
            } else {
                folder = m_strCookiesFolder;
            }
            AddRestoreEntry(record, Below(folder, FileNamePart(record.m_strPath)), record.m_nType);
        }
    }
    return 0;
}

}  // namespace extractor
