// Collecting the selected items from every handler, and the verification
// worker that does it before a backup while its dialog shows the progress.
#include "CBackupManager.h"

#include <afxwin.h>

#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "EngineMessages.h"
#include "resource.h"

namespace {

const int kCancelled = 9;
const int kNoTempTree = 32;
const int kHashExtraPercent = 30;

}  // namespace

int CBackupManager::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::BuildSelectedItems");
    m_ullSelectedBytes = 0;
    m_nSelectedFiles = 0;
    m_ullVerifyBytes = 0;
    m_nVerifyFiles = 0;
    m_ullVerifyEstimate = 0;
    m_ullVolumeCapacity = 0;

    EmptySourcePaths();
    m_arrBackupTreeItems.RemoveAll();
    const int selected = GetSelectedCount();
    if (selected > 0)
        m_mapSourcePath.InitHashTable(theGlobals.GetHashTableSize(selected, kHashExtraPercent));

    // An unattended run has no data page: a hidden tree takes its place.
    CItemsTreeWnd* pTempTree = NULL;
    const INT_PTR recordsBefore = m_arrTreeItemData.GetSize();
    if (m_pDataView == NULL) {
        // Made by this thread just now, so its object is this thread's to find.
        HWND hTree = Backup_CreateHiddenTempTree();
        pTempTree = hTree != NULL ? dynamic_cast<CItemsTreeWnd*>(CWnd::FromHandlePermanent(hTree)) : NULL;
        if (pTempTree == NULL) {
            ShowError(kNoTempTree);
            return kNoTempTree;
        }
        FillDataView(hTree);
    }

    m_DataMainFiles.BuildSelectedItems();

    // The handlers in their fixed order. One still to come takes its place
    // with its handler and its collection; until then a ticked category of
    // it, or an element of it that a run script names, is an error of the
    // run, since its data would silently be missing.
    struct Step
    {
        UINT labelId;         // its reading line (Outlook's have none: their tree text)
        int type;             // its category in the data tree; 0 for none
        int elementType;      // the run script's elements of it; 0 for none
        CDataBase* pHandler;  // NULL: reports its own lines and totals
        std::function<int()> collect;  // empty: not part of this program yet
    };
    const Step steps[] = {
        // Outlook reports each profile's reading and totals itself.
        {IDS_TREE_OUTLOOK, 2, 3, NULL, [this] { return m_DataOLManager.BuildSelectedItems(); }},
        {IDS_TREE_OUTLOOK_EXPRESS, 16, 17, NULL, [this] { return m_DataOEManager.BuildSelectedItems(); }},
        {IDS_READING_WIN_SETTINGS, 47, 0, &m_DataWinSettings, [this] { return m_DataWinSettings.BuildSelectedItems(); }},
        {IDS_READING_MY_DOCUMENTS, 84, 84, &m_DataMyDoc, [this] { return m_DataMyDoc.BuildSelectedItems(); }},
        {IDS_READING_MSN, 64, 64, &m_DataMSN, [this] { return m_DataMSN.BuildSelectedItems(); }},
        {IDS_READING_EUDORA, 28, 28, &m_DataEudora, [this] { return m_DataEudora.BuildSelectedItems(); }},
        {IDS_READING_FAVORITES, 14, 0, &m_DataFav, [this] { return m_DataFav.BuildSelectedItems(); }},
        {IDS_READING_IE, 44, 0, &m_DataIE, [this] { return m_DataIE.BuildSelectedItems(); }},
        {IDS_READING_REGISTRY, 43, 0, &m_DataRegistry, [this] { return m_DataRegistry.BuildSelectedItems(); }},
        {IDS_READING_WAB, 15, 0, &m_DataWAB, [this] { return m_DataWAB.BuildSelectedItems(); }},
        {IDS_READING_DESKTOP, 27, 0, &m_DataDesktop, [this] { return m_DataDesktop.BuildSelectedItems(); }},
        {IDS_READING_FONTS, 25, 0, &m_DataFonts, [this] { return m_DataFonts.BuildSelectedItems(); }},
        {IDS_READING_PLAYLISTS, 85, 85, &m_DataMediaPlaylist, [this] { return m_DataMediaPlaylist.BuildSelectedItems(); }},
    };
    int result = 0;
    for (const Step& step : steps) {
        const BOOL bTicked = IsTreeItemChecked(step.type, CString());
        if (!step.collect) {
            ReportMissingHandler(LoadText(step.labelId), step.elementType, bTicked);
            continue;
        }
        result = step.collect();
        if (result == kCancelled)
            break;
        if (result == 0 && step.pHandler != NULL) {
            AddLogString(step.labelId, 0);
            AddCategoryTotals(step.pHandler->GetItemsSize(), step.pHandler->GetItemCount());
        } else if (result != 0 && bTicked) {
            CString line;
            line.Format("%s: failed (%d)", LoadText(step.labelId).GetString(), result);
            AddLogText(line, 1);
        }
    }

    if (result != kCancelled) {
        result = m_DataShellFolders.BuildSelectedItems();
        if (result == 0) {
            if (m_DataShellFolders.GetItemsSize() != 0) {
                AddLogString(IDS_READING_MY_FOLDERS, 0);
                AddCategoryTotals(m_DataShellFolders.GetItemsSize(), m_DataShellFolders.GetItemCount());
            }
        } else if (result != kCancelled) {
            CString line;
            line.Format("%s: failed (%d)", LoadText(IDS_READING_MY_FOLDERS).GetString(), result);
            AddLogText(line, 1);
        }
    }
    // My Programs last; it logs and counts each program itself.
    if (result != kCancelled) {
        result = m_DataMyPrograms.BuildSelectedItems();
        if (result != 0 && result != kCancelled) {
            CString line;
            line.Format("%s: failed (%d)", LoadText(IDS_TREE_MY_PROGRAMS).GetString(), result);
            AddLogText(line, 1);
        }
    }

    if (pTempTree != NULL) {
        pTempTree->DestroyWindow();
        delete pTempTree;
        m_pDataView = NULL;
        for (INT_PTR i = recordsBefore; i < m_arrTreeItemData.GetSize(); i++)
            delete static_cast<CTreeItemData*>(m_arrTreeItemData[i]);
        m_arrTreeItemData.SetSize(recordsBefore);
    }
    return result == kCancelled ? kCancelled : 0;
}

void CBackupManager::ReportMissingHandler(const CString& label, int elementType, BOOL bTicked)
{
    CStringArray names;
    if (elementType != 0 && m_fnScriptElements)
        m_fnScriptElements(elementType, names);
    for (INT_PTR i = 0; i < names.GetSize(); i++)
        AddLogText(label + ": " + names[i] + ": cannot be backed up by this program", 1);
    if (names.IsEmpty() && bTicked)
        AddLogText(label + ": this data type cannot be backed up by this program", 1);
}

BOOL CBackupManager::CheckMediaFreeSpace(CString& sizeText, BOOL bShowMessage)
{
    CProjectDataManager& job = m_ProjectDataManager;
    const int media = job.GetMediaType();
    if (media == CProjectData::MEDIA_TAPE) {
        sizeText.Empty();
        return TRUE;
    }
    // A recorder index past the list (none found, or the recorder is gone)
    // names no unit.
    const INT_PTR unitIndex = job.m_nDiscUnitIndex;
    if (media == CProjectData::MEDIA_DVDCD && (unitIndex < 0 || unitIndex >= m_arrCDUnits.GetSize())) {
        sizeText.Empty();
        if (bShowMessage)
            ShowMessage(IDS_CD_NO_RECORDER);
        return FALSE;
    }
    sizeText = job.GetSelectedMediaFreeSizeText();
    if (!sizeText.IsEmpty())
        return TRUE;
    // An FTP job measures only its local staging folder: no reason to stop.
    if (media != CProjectData::MEDIA_DVDCD)
        return media == CProjectData::MEDIA_FTP;

    for (;;) {
        const __int64 discFree = job.GetDiscFreeSize();
        UINT message = 0;
        if (discFree == -2)
            message = IDS_CD_CANT_OPEN;
        else if (discFree != -1)
            message = IDS_CD_DISC_FULL;
        if (message != 0) {
            if (bShowMessage)
                ShowMessage(message);
            return FALSE;
        }
        CString text;
        AfxFormatString1(text, IDS_CD_NO_DISC, m_arrCDUnits[unitIndex]->m_csRoot);
        if (AskUser(text, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
            return FALSE;
        sizeText = job.GetSelectedMediaFreeSizeText();
        if (!sizeText.IsEmpty())
            return TRUE;
    }
}

BOOL CBackupManager::VerifySelectedItems_Start(CWnd* pWnd, int nTextId)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::VerifySelectedItems_Start");
    const int media = m_ProjectDataManager.GetMediaType();
    // Without the recording engine (message 303 shown) there is nothing to
    // check the disc with.
    if (media == CProjectData::MEDIA_DVDCD && !DVD_InitCDDrives(FALSE))
        return FALSE;
    CString sizeText;
    if (!CheckMediaFreeSpace(sizeText, TRUE))
        return FALSE;
    Backup_CreateLog();
    if (nTextId != -1 && pWnd != NULL && pWnd->GetSafeHwnd() != NULL)
        pWnd->SetDlgItemText(nTextId, media == CProjectData::MEDIA_TAPE ? LoadText(IDS_BACKUP_UNAVAILABLE) : sizeText);

    m_evVerifyStop.Reset();
    m_evVerifyRunning.Set();
    m_pVerifyWnd = pWnd;
    if (AfxBeginThread(_Verify, this, theGlobals.m_Registry.Priority) == NULL) {
        m_evVerifyRunning.Reset();
        return FALSE;
    }
    return TRUE;
}

UINT CBackupManager::_Verify(LPVOID pParam)
{
    CBackupManager* pThis = static_cast<CBackupManager*>(pParam);
    int result = 1;
    try {
        result = pThis->m_fnCollectSelection ? pThis->m_fnCollectSelection() : pThis->BuildSelectedItems();
    } catch (CException* e) {
        // Nothing may leave the worker: the collection ends as failed.
        char text[512] = "";
        e->GetErrorMessage(text, sizeof(text));
        e->Delete();
        pThis->AddLogText(CString("Exception: ") + text, 1);
    } catch (...) {
        pThis->AddLogText("Exception while collecting the selected items", 1);
    }
    // The window hears of every end, so that a failed collection ends the
    // run instead of leaving it waiting.
    CWnd* pWnd = pThis->m_pVerifyWnd;
    HWND hWnd = pWnd != NULL ? pWnd->GetSafeHwnd() : NULL;
    pThis->m_evVerifyRunning.Reset();
    pThis->m_evVerifyStop.Reset();
    if (hWnd != NULL)
        ::PostMessageA(hWnd, WM_ENGINE_VERIFYDONE, static_cast<WPARAM>(result), 0);
    return 0;
}
