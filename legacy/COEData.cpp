/*
 * Loads one mail identity's stored records into a tree and turns the checked items into a restore
 * list. SetIdentity names the list to load, FillRestoreData fills the tree, SetTargetIdentity
 * picks the identity to restore into, and R_StartRestore reads the tree's check marks.
 * SetTargetIdentity belongs after FillRestoreData, which clears the target id. The tree items
 * point at records in m_ItemList, so that list must stay unchanged while the tree is in use.
 */
#include "COEData.h"

#include "CBackupManager.h"
#include "CDataOEManager.h"
#include "CItemsTreeWnd.h"
#include "CProjectDataManager.h"
#include "CRegistry.h"
#include "FileFunctions.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

const char kAccounts[] = "OEAccounts.reg";
const char kFolders[] = "folders.dbx";

CString Label(UINT id, const CString& value)
{
    CString label, line;
    label.LoadString(id);
    line.Format("%s %s", label.GetString(), value.GetString());
    return line;
}

}  // namespace

COEData::COEData() : m_nTargetIndex(-1), m_pTree(NULL) {}

void COEData::SetIdentity(CString name, CString id)
{
    m_strName = name;
    m_strId = id;
    // The name doubles as the list member that LoadList reads, so this has to run before
    // FillRestoreData.
    m_strListName = name;
    const CString identity = CString(CDataOEManager::kIdentitiesKey) + "\\" + name;
    const CString oe = identity + "\\Software\\Microsoft\\Outlook Express\\5.0";
    HKEY h = NULL;
    // The key is opened only to see whether it exists. If it doesn't, the path members below keep
    // their former values, which are empty in a new object.
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, oe, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return;
    ::RegCloseKey(h);
    m_strOEKey = oe;
    m_strFoldersFile = ExpandRegistryText(CDataOEManager::ReadRegString(oe, "Store Root")) + "\\" + kFolders;
    m_strRulesKey = oe + "\\Rules\\Mail";
    m_strBlockSendersKey = oe + "\\Block Senders";
    m_strMailKey = oe + "\\Mail";
    m_strSignaturesKey = oe + "\\signatures";
    m_strAccountsKey = identity + "\\Software\\Microsoft\\Internet Account Manager\\Accounts";
}

int COEData::FillRestoreData(CItemsTreeWnd* pTree)
{
    m_strTargetId.Empty();
    m_pTree = pTree;
    ClearAll();
    // The old items go together with the records they point to, before new ones are loaded.
    if (pTree != NULL)
        pTree->DeleteAllItems();
    if (m_nMode != 1)
        return 1;
    // Zero means the list was loaded. Another result goes straight back to the caller, with the
    // tree left empty.
    const int result = LoadList();
    if (result != 0)
        return result;
    if (pTree != NULL) {
        FillTree(pTree->GetSafeHwnd(), TVI_ROOT);
        for (HTREEITEM root = pTree->GetRootItem(); root != NULL; root = pTree->GetNextSiblingItem(root)) {
            pTree->Expand(root, TVE_EXPAND);
            pTree->CheckItem(root, CItemsTreeWnd::CT_TOGGLE);
            pTree->CheckItemChildern(root);
        }
    }
    return 1;
}

void COEData::SetTargetIdentity(CString id, int index)
{
    m_strTargetId = id;
    m_strTargetStore = GetIdentityStoreRoot(id);
    m_nTargetIndex = index;
}

CString COEData::GetKeyStem() const
{
    // The dot has to come after the last backslash to count as an extension: "abc.kdat" gives
    // "abc", while "a.b\c" stays whole. Without a dot both searches give -1 and the name is
    // returned unchanged.
    const int dot = m_strName.ReverseFind('.');
    return dot > m_strName.ReverseFind('\\') ? m_strName.Left(dot) : m_strName;
}

int COEData::R_StartRestore()
{
    m_RestoreList.RemoveAll();
    theBackupManager.AddReportLine("");
    CString preparing;
    preparing.LoadString(IDS_X_PREPARING_OE);
    theBackupManager.AddReportLine(preparing);
    theBackupManager.AddReportLine(Label(IDS_X_OE_LABEL_ID, m_strId));
    theBackupManager.AddReportLine(Label(IDS_X_OE_LABEL_KEY, GetKeyStem()));
    theBackupManager.AddReportLine(Label(IDS_X_OE_LABEL_TARGET, m_strTargetId));
    // Without a tree there are no check marks to read, so the restore list stays empty and only
    // the report lines are written.
    if (m_pTree == NULL)
        return 0;
    const CString work = theProjectManager.GetWorkFolder();
    // Searches from the end and ignores case, so the last of several records with the same file
    // name wins. The result points into m_ItemList and is not to be freed.
    auto lastNamed = [this](const char* name) -> const CAddInfo* {
        for (INT_PTR i = m_ItemList.GetSize() - 1; i >= 0; --i) {
            const CAddInfo* p = static_cast<const CAddInfo*>(m_ItemList.GetAt(i));
            if (FileNamePart(p->m_strPath).CompareNoCase(name) == 0)
                return p;
        }
        return NULL;
    };
    auto add = [this](const CAddInfo& record, const CString& folder) {
        AddRestoreEntry(record, TargetBelow(folder, FileNamePart(record.m_strPath)), record.m_nType);
    };
    int folders = 0;
    for (HTREEITEM item = m_pTree->GetRootItem(); item != NULL; item = m_pTree->GetNextItemEx(item)) {
        if (!m_pTree->IsItemChecked(item))
            continue;
        const CAddInfo* pRecord = reinterpret_cast<const CAddInfo*>(m_pTree->GetItemData(item));
        // Items with no record, or whose path ends without a file name, have nothing to restore.
        if (pRecord == NULL || FileNamePart(pRecord->m_strPath).IsEmpty())
            continue;
        switch (pRecord->m_nType) {
        case 10: case 16: case 17: case 18: case 19:
            add(*pRecord, work);
            break;
        case 20:
            // The accounts export is queued ahead of the checked record, whether or not it has an
            // item of its own.
            if (const CAddInfo* pAccounts = lastNamed(kAccounts))
                add(*pAccounts, work);
            add(*pRecord, work);
            break;
        case 21:
            // Without a target identity the store folder is empty: refused.
            add(*pRecord, m_strTargetStore);
            ++folders;
            break;
        default:
            // Not expected in an identity's list: no target folder, refused.
            add(*pRecord, CString());
            break;
        }
    }
    // The folder index is queued once, after the stores, however many of them were checked; with
    // none checked it is left alone.
    if (folders > 0)
        if (const CAddInfo* pFolders = lastNamed(kFolders))
            add(*pFolders, m_strTargetStore);
    return 0;
}

}  // namespace extractor
