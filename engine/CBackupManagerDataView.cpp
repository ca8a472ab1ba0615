// The "My Profile" category tree of the data page, the ticks saved with the
// job, and the main menu while a run is active.
#include "CBackupManager.h"

#include <afxwin.h>

#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "resource.h"

namespace {

const char kSelectionFile[] = "MainTree.xsel";

struct Category
{
    UINT textId;
    int image;
    int type;
    enum Initial { kFree, kFixed, kFreeWhenAvailable } initial;
};

// In order of insertion, below the root.
const Category kCategories[] = {
    {IDS_TREE_OUTLOOK, 3, 2, Category::kFixed},
    {IDS_TREE_OUTLOOK_EXPRESS, 7, 16, Category::kFreeWhenAvailable},
    {IDS_DATA_MSN, 29, 64, Category::kFreeWhenAvailable},
    {IDS_DATA_EUDORA, 22, 28, Category::kFreeWhenAvailable},
    {IDS_DATA_REGISTRY, 23, 43, Category::kFree},
    {IDS_DATA_WINDOWS_SETTINGS, 26, 47, Category::kFree},
    {IDS_DATA_IE, 25, 44, Category::kFree},
    {IDS_DATA_FAVORITES, 10, 14, Category::kFree},
    {IDS_DATA_MY_DOCUMENTS, 41, 84, Category::kFree},
    {IDS_DATA_WAB, 28, 15, Category::kFree},
    {IDS_DATA_DESKTOP, 32, 27, Category::kFree},
    {IDS_DATA_FONTS, 14, 25, Category::kFree},
    {IDS_DATA_PLAYLISTS, 45, 85, Category::kFree},
};
const int kRootImage = 30;
const int kTypeOutlookExpressGroup = 16;
const int kRootType = 0;

// The item types a run script can tick.
bool IsScriptTickable(int type)
{
    static const int kTypes[] = {3, 17, 14, 15, 25, 27, 28, 43, 44, 47, 64, 84, 85};
    for (int t : kTypes) {
        if (t == type)
            return true;
    }
    return false;
}

}  // namespace

int CBackupManager::FillDataView(HWND hTree)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::FillDataView");
    m_pDataView = NULL;
    if (hTree == NULL || !::IsWindow(hTree))
        return 1;
    CItemsTreeWnd* pTree = dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree));
    if (pTree == NULL)
        return 1;
    m_pDataView = pTree;

    auto insert = [&](UINT textId, int image, int type, UINT state, HTREEITEM hParent) {
        CTreeItemData* pRecord = new CTreeItemData{0, type};
        m_arrTreeItemData.Add(pRecord);
        return pTree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM,
                                 LoadText(textId), image, image, INDEXTOSTATEIMAGEMASK(state),
                                 TVIS_STATEIMAGEMASK, reinterpret_cast<LPARAM>(pRecord), hParent, TVI_LAST);
    };
    HTREEITEM hRoot = insert(IDS_DATA_BACKUP_ITEMS, kRootImage, kRootType, CItemsTreeWnd::CHECK_FIXED, TVI_ROOT);
    for (const Category& c : kCategories) {
        // Outlook, Outlook Express, MSN and Eudora can be ticked only where
        // they are found.
        BOOL bFree = c.initial == Category::kFree;
        if (c.initial == Category::kFreeWhenAvailable)
            bFree = c.type == CDataMSN::kType ? m_DataMSN.IsAvailable() : m_DataEudora.IsAvailable();
        const BOOL bOutlook = c.type == CDataOLManager::kTypeGroup;
        if (bOutlook && m_DataOLManager.IsAvailable())
            bFree = TRUE;
        if (c.type == kTypeOutlookExpressGroup && m_DataOEManager.IsAvailable())
            bFree = TRUE;
        UINT state = bFree ? CItemsTreeWnd::CHECK_UNCHECKED : CItemsTreeWnd::CHECK_FIXED;
        HTREEITEM hItem = insert(c.textId, c.image, c.type, state, hRoot);
        pTree->SetCheckStringState(hItem, pTree->GetItemText(hItem));
        if (bOutlook)
            m_DataOLManager.FillDataView(hItem, pTree->m_hWnd);
        if (c.type == kTypeOutlookExpressGroup)
            m_DataOEManager.FillDataView(hItem, hTree);
    }
    pTree->Expand(hRoot, TVE_EXPAND);

    if (m_fnIsScriptDefinedJob && m_fnIsScriptDefinedJob()) {
        for (HTREEITEM hItem = pTree->GetRootItem(); hItem != NULL; hItem = pTree->GetNextItemEx(hItem)) {
            const CTreeItemData* pRecord = reinterpret_cast<const CTreeItemData*>(pTree->GetItemData(hItem));
            if (pRecord == NULL || !IsScriptTickable(pRecord->type) || !m_fnScriptSelectsItem)
                continue;
            if (m_fnScriptSelectsItem(pRecord->type, pTree->GetItemText(hItem), pRecord->data))
                pTree->CheckItem(hItem, CItemsTreeWnd::CT_CHECK);
        }
    } else {
        pTree->LoadCheckStateFromFile(m_ProjectDataManager.GetJobFilePath(kSelectionFile, FALSE));
    }
    return 1;
}

int CBackupManager::SaveSelections()
{
    // The backup itself does not depend on these files: a failure is a
    // warning of the run, not an error.
    if (m_bUnattendedRun)
        return 0;
    m_ProjectDataManager.m_bImportedSelection = FALSE;
    // The selection files belong to the job file: without a new job file
    // they keep the selection of the job that is still saved.
    if (!m_ProjectDataManager.SaveJob()) {
        AddLogText("Failed to save the job", 2);
        return 1;
    }
    if (m_pDataView != NULL && ::IsWindow(m_pDataView->m_hWnd)) {
        CString path = m_ProjectDataManager.GetJobFilePath(kSelectionFile, TRUE);
        if (!m_pDataView->SaveCheckStateToFileEx(path))
            AddLogText("Failed to save selections " + path, 2);
    }
    // Each handler's own selection file, in this order: My Folders, fonts,
    // desktop, My Documents, Outlook Express, then (once it exists here)
    // Outlook, media playlists, then Eudora and MSN, My Programs.
    m_DataShellFolders.SaveCheckState();
    m_DataFonts.SaveCheckState();
    m_DataDesktop.SaveCheckState();
    m_DataMyDoc.SaveCheckState();
    m_DataOLManager.SaveCheckState();
    m_DataOEManager.SaveCheckState();
    m_DataMediaPlaylist.SaveCheckState();
    m_DataEudora.SaveCheckState();
    m_DataMSN.SaveCheckState();
    m_DataMyPrograms.SaveCheckState();
    return 0;
}

void CBackupManager::Backup_SaveSelections()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::StartBackup");
    SaveSelections();
}

void CBackupManager::EnableMainMenu(BOOL bEnable, CMenu* pMenu)
{
    if (pMenu == NULL) {
        CWnd* pMain = AfxGetMainWnd();
        pMenu = pMain != NULL && pMain->GetSafeHwnd() != NULL ? pMain->GetMenu() : NULL;
        if (pMenu == NULL)
            return;
    }
    // The last popup (help) stays usable during a run.
    const int count = static_cast<int>(pMenu->GetMenuItemCount());
    for (int i = 0; i < count - 1; i++) {
        CMenu* pPopup = pMenu->GetSubMenu(i);
        if (pPopup == NULL)
            continue;
        if (bEnable)
            theGlobals.EnableMenuItems(pPopup);
        else
            theGlobals.DisableMenuItems(pPopup);
    }
}
