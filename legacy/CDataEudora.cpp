/*
 * Restores Eudora mail below the data folder found through the registry and Eudora's ini file.
 * After FillRestoreData and FillRestoreTree, R_StartRestore walks the checked tree items: a
 * category item stands for the stored records of its type, a mail file item only for itself. Both
 * ways end in AddEntry, which works out the target. The folder lookup is cached and can be
 * replaced with SetDataFolder.
 */
#include "CDataEudora.h"

#include <shlobj.h>

#include "CItemsTreeWnd.h"
#include "CRegistry.h"
#include "FileFunctions.h"
#include "Globals.h"
#include "SafeNames.h"

namespace extractor {

namespace {

const char kAppPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Eudora.exe";
const char kPrefix[] = "Eudora\\";
const int kPrefixLength = 7;  // "Eudora" and a backslash
const int kMailFile = 43;

// Accepts 31 to 36 and 38 to 42. Type 37 is left out, and 43 is the single mail file that
// R_StartRestore handles separately.
BOOL IsCategory(DWORD type)
{
    return (type >= 31 && type <= 36) || (type >= 38 && type <= 42);
}

}  // namespace

CDataEudora::CDataEudora() : m_pTree(NULL), m_bSearched(FALSE)
{
    m_strListName = "Eudora.kdat";
}

CString CDataEudora::GetDataFolder()
{
    if (m_bSearched || !m_strDataFolder.IsEmpty())
        return m_strDataFolder;
    // Set before the lookup, so a failed search is remembered as well and later calls return the
    // empty folder without reading the registry again.
    m_bSearched = TRUE;
    CRegistry reg(HKEY_LOCAL_MACHINE);
    CString program;
    if (!reg.Open(HKEY_LOCAL_MACHINE, kAppPath, KEY_READ) || !reg.Read("Path", program) || program.IsEmpty())
        return m_strDataFolder;
    if (program.Right(1) == "\\")
        program = program.Left(program.GetLength() - 1);
    const CString ini = program + "\\deudora.ini";
    char folder[MAX_PATH] = {};
    ::GetPrivateProfileStringA("Settings", "DataFolder", "", folder, MAX_PATH, ini);
    m_strDataFolder = folder;
    // An explicit DataFolder entry wins; the application data folder is used only when that entry
    // is empty and UseAppData is 1.
    if (m_strDataFolder.IsEmpty() && ::GetPrivateProfileIntA("Settings", "UseAppData", 0, ini) == 1)
        m_strDataFolder = theGlobals.GetSpecialFolder(CSIDL_APPDATA) + "\\Qualcomm\\Eudora";
    return m_strDataFolder;
}

void CDataEudora::SetDataFolder(CString folder)
{
    m_strDataFolder = folder;
    // Marks the search as done, so that even an empty folder given here is kept and not replaced
    // by a lookup.
    m_bSearched = TRUE;
}

int CDataEudora::FillRestoreData()
{
    ClearAll();
    return LoadList();
}

int CDataEudora::FillRestoreTree(CItemsTreeWnd* pTree)
{
    m_pTree = pTree;
    if (pTree == NULL)
        return 0;
    pTree->DeleteAllItems();
    if (m_nMode != 1)
        return 0;
    FillTree(pTree->GetSafeHwnd(), TVI_ROOT);
    for (HTREEITEM root = pTree->GetRootItem(); root != NULL; root = pTree->GetNextSiblingItem(root)) {
        pTree->Expand(root, TVE_EXPAND);
        pTree->CheckItem(root, CItemsTreeWnd::CT_TOGGLE);
        pTree->CheckItemChildern(root);
    }
    return 0;
}

void CDataEudora::AddEntry(const CAddInfo& record, const CString& dataFolder)
{
    // The stored part must stay below the data folder; without a data
    // folder there is no target.
    CString target;
    // With the data folder "D:\Mail\", the member "Eudora\In.mbx" gives "In.mbx" and the target
    // "D:\Mail\In.mbx". A member with another prefix fails the test below and gets an entry with
    // an empty target.
    const CString relative = record.m_strMember.Mid(kPrefixLength);
    if (record.m_strMember.Left(kPrefixLength).CompareNoCase(kPrefix) == 0 && !dataFolder.IsEmpty() &&
        IsSafeRelativeName(relative)) {
        CString base = dataFolder;
        if (base.Right(1) == "\\")
            base = base.Left(base.GetLength() - 1);
        target = base + "\\" + relative;
    }
    AddRestoreEntry(record, target, record.m_nType);
}

// Goes through the full item list, not the tree, so records without a tree item are included too.
void CDataEudora::AddTypeItems(int type, CString dataFolder)
{
    for (INT_PTR i = 0; i < m_ItemList.GetSize(); ++i) {
        const CAddInfo& record = *static_cast<const CAddInfo*>(m_ItemList.GetAt(i));
        if (record.m_nType == static_cast<DWORD>(type))
            AddEntry(record, dataFolder);
    }
}

int CDataEudora::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    // Looked up once before the walk, so that the entries of one run share the same folder, even
    // if it is empty.
    const CString folder = GetDataFolder();
    if (m_pTree == NULL)
        return 0;
    for (HTREEITEM item = m_pTree->GetRootItem(); item != NULL; item = m_pTree->GetNextItemEx(item)) {
        if (!m_pTree->IsItemChecked(item))
            continue;
        const CAddInfo* pRecord = reinterpret_cast<const CAddInfo*>(m_pTree->GetItemData(item));
        if (pRecord == NULL)
            continue;
        if (IsCategory(pRecord->m_nType))
            AddTypeItems(static_cast<int>(pRecord->m_nType), folder);
        else if (pRecord->m_nType == kMailFile)
            AddEntry(*pRecord, folder);
    }
    return 0;
}

}  // namespace extractor
