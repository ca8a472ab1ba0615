// The restore run: preparation of the ticked categories, the worker that
// extracts their files, and the restore log.
#include "CBackupManager.h"
#include "CDataOEIdentity.h"

#include <afxwin.h>

#include "CCatalogNode.h"
#include "CDataApplicationObject.h"
#include "CDataOLProfile.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "COutsideActions.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

// R_CreateLog loads the page and writes at the first tag; R_StartRestore moves on to the second
// before it prepares the categories.
const char kRestoreTemplate[] = "restore_reg.html";
const char kRestoreInfoTag[] = "<!--$RestoreInfo$-->";
const char kRestoreRunTag[] = "<!--$RestoreSt$-->";

// R_StartRestore returns this when no category produced a unit, before the archive or the worker
// is touched.
const int kNothingToRestore = 26;
// No worker, no restore: "Data restore aborted...".
const int kWorkerNotStarted = 47;
// Shares its number with the code above but is met elsewhere: _Restore compares it with the result
// of one file and ends the run on it.
const int kVolumePromptCancelled = 47;
// Being neither 0 nor kTargetKept, it takes the ordinary failed-file path in _Restore.
const int kExtractionThrew = 13;
// The file found absent in its folder's listing was there after all and,
// looked at again, is kept.
const int kTargetKept = -3;

// These two types are skipped in the walk over the ticked items, because R_StartRestore prepares
// them separately after it.
const int kTypeMyFolders = 42;
const int kTypeMyPrograms = 69;

// Notification codes of the restore worker.
enum
{
    // The meaning of lParam depends on the code: 13 carries a CString on the heap, 14 a string id,
    // 16 and 19 the category's byte total, and 17 the result, where 0 is a complete restore.
    kNotifyStatusString = 13,
    kNotifyStatusId = 14,
    kNotifyItemPath = 15,
    kNotifyCategoryDone = 16,
    kNotifyRestoreDone = 17,
    kNotifyRestoreStart = 18,
    kNotifyCategoryRange = 19,
};

// A category the restore can put back. handler is NULL while the program has
// no handler for it: the category is then passed over.
struct RestoreCategory
{
    int type;
    UINT prepareText;  // 0: the preparation says nothing
    UINT restoreText;  // code 14, or with name a "%1" text sent as code 13
    // Gives the object whose m_arrRestoreItems the worker extracts and whose size and count go
    // into the totals.
    CDataBase* (*handler)(CBackupManager& engine, const CTreeItemData& unit);
    // A result other than 0 ends R_StartRestore with that code. It may be NULL only for a type
    // that the walk over the ticked items skips, since the call there is not tested.
    int (*prepare)(CBackupManager& engine, const CTreeItemData& unit);
    // When set, the text it returns fills the "%1" of restoreText.
    CString (*name)(const CTreeItemData& unit);
};

// The unit stores the program's address as an integer, so this cast holds only for units of type
// 69.
CDataApplicationObject* ProgramOfUnit(const CTreeItemData& unit)
{
    return reinterpret_cast<CDataApplicationObject*>(unit.data);
}

// In the order of the restore tree's categories.
const RestoreCategory kCategories[] = {
    {3, IDS_PREP_OUTLOOK, IDS_REST_OUTLOOK,
     [](CBackupManager&, const CTreeItemData& unit) -> CDataBase* {
         // The profile is its own handler, so two ticked profiles become two units with different
         // handlers. Most other categories answer with a member of the engine.
         return reinterpret_cast<CDataOLProfile*>(unit.data);
     },
     [](CBackupManager&, const CTreeItemData& unit) {
         return reinterpret_cast<CDataOLProfile*>(unit.data)->R_StartRestore();
     },
     NULL},
    {14, IDS_PREP_FAVORITES, IDS_REST_FAVORITES,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataFav; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataFav.R_StartRestore(); }, NULL},
    {15, IDS_PREP_WAB, IDS_REST_WAB,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataWAB; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataWAB.R_StartRestore(); }, NULL},
    {17, 0, IDS_REST_IDENTITY,
     [](CBackupManager&, const CTreeItemData& unit) -> CDataBase* {
         return reinterpret_cast<CDataOEIdentity*>(unit.data);
     },
     [](CBackupManager&, const CTreeItemData& unit) {
         return reinterpret_cast<CDataOEIdentity*>(unit.data)->R_StartRestore();
     },
     NULL},
    {25, IDS_PREP_FONTS, IDS_REST_FONTS,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataFonts; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataFonts.R_StartRestore(); }, NULL},
    {27, IDS_PREP_DESKTOP, IDS_REST_DESKTOP,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataDesktop; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataDesktop.R_StartRestore(); }, NULL},
    {28, IDS_PREP_EUDORA, IDS_REST_EUDORA,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataEudora; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataEudora.R_StartRestore(); }, NULL},
    {kTypeMyFolders, IDS_PREP_MY_FOLDERS, IDS_REST_MY_FOLDERS,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataShellFolders; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataShellFolders.R_StartRestore(); }, NULL},
    {43, IDS_PREP_REGISTRY, IDS_REST_REGISTRY,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataRegistry; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataRegistry.R_StartRestore(); }, NULL},
    {44, IDS_PREP_IE, IDS_REST_IE,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataIE; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataIE.R_StartRestore(); }, NULL},
    {47, IDS_PREP_WINSETTINGS, IDS_REST_WINSETTINGS,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataWinSettings; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataWinSettings.R_StartRestore(); }, NULL},
    {64, IDS_PREP_MSN, IDS_REST_MSN,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataMSN; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataMSN.R_StartRestore(); }, NULL},
    // One unit per program, which the My Programs handler adds itself.
    {kTypeMyPrograms, IDS_PREP_MY_PROGRAMS, IDS_REST_MY_PROGRAM,
     [](CBackupManager&, const CTreeItemData& unit) -> CDataBase* { return ProgramOfUnit(unit); }, NULL,
     [](const CTreeItemData& unit) { return ProgramOfUnit(unit)->m_csName; }},
    {84, IDS_PREP_MY_DOCUMENTS, IDS_REST_MY_DOCUMENTS,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataMyDoc; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataMyDoc.R_StartRestore(); }, NULL},
    {85, IDS_PREP_PLAYLISTS, IDS_REST_PLAYLISTS,
     [](CBackupManager& e, const CTreeItemData&) -> CDataBase* { return &e.m_DataMediaPlaylist; },
     [](CBackupManager& e, const CTreeItemData&) { return e.m_DataMediaPlaylist.R_StartRestore(); }, NULL},
};

// Returns NULL for a type without an entry, which callers must test. The table is static, so the
// pointer stays valid.
const RestoreCategory* FindCategory(int type)
{
    for (const RestoreCategory& c : kCategories) {
        if (c.type == type)
            return &c;
    }
    return NULL;
}

// A window object can outlive its window, so the handle is checked with the system as well as the
// pointer.
BOOL IsWindowObject(const CWnd* pWnd)
{
    return pWnd != NULL && pWnd->m_hWnd != NULL && ::IsWindow(pWnd->m_hWnd);
}

// The receiver owns a sent status string; without one it is freed here.
void SendStatusString(CProgressNotifier& notifier, const CString& text)
{
    CString* pText = new CString(text);
    // With no window nobody would take over the string, and it would leak.
    if (!IsWindowObject(notifier.m_pWnd)) {
        delete pText;
        return;
    }
    notifier.SendNotify(kNotifyStatusString, reinterpret_cast<LPARAM>(pText));
}

BOOL IsFolderPath(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    // The error value has all bits set, the directory bit included, so it must be ruled out before
    // that bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A new range for the category; a stop asked for earlier is kept.
void ResetKeepingStop(CProgressNotifier& notifier, ULONGLONG total)
{
    // The stop state is read before Reset and put back after it, so a stop requested during one
    // category is still seen in the next.
    const BOOL bStop = notifier.m_evStop.IsSet();
    notifier.Reset(total);
    if (bStop)
        notifier.m_evStop.Set();
}

}  // namespace

// Has to run before R_StartRestore, which adds its lines to the report loaded here and does not
// load one itself.
int CBackupManager::R_PreStartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_PreStartRestore");
    R_CreateLog();
    return 0;
}

int CBackupManager::R_CreateLog()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_CreateLog");
    // The failed mark is cleared here and not when the worker starts, so an error line from the
    // preparation still makes the final result a failure.
    m_bRunFailed = FALSE;
    m_HtmlReport.LoadTemplate(kRestoreTemplate, theGlobals.m_strPagesModule);
    m_HtmlReport.SetInsertTag(kRestoreInfoTag);
    CString line;
    line.Format("%s %s", LoadText(IDS_RESTORE_FILE_NAME).GetString(), m_ArchiveState.m_csArchivePath.GetString());
    AddLogText(line, 0);
    return 0;
}

// Frees the units but not the objects their data fields point to, which belong to the handlers.
void CBackupManager::R_DeleteRestoreUnits()
{
    for (INT_PTR i = 0; i < m_arrRestoreUnits.GetSize(); ++i)
        delete static_cast<CTreeItemData*>(m_arrRestoreUnits[i]);
    m_arrRestoreUnits.RemoveAll();
}

// Runs in the caller's thread and returns 0 once the worker has started, not when the restore is
// done. Any other value means that no worker runs: a preparation's own code, kNothingToRestore or
// kWorkerNotStarted.
int CBackupManager::R_StartRestore(HWND hWnd)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_StartRestore");
    m_ullSelectedBytes = 0;
    m_nSelectedFiles = 0;
    // Units of the previous run are kept until now, because its worker read them. This also frees
    // those left by a preparation that failed halfway.
    R_DeleteRestoreUnits();
    m_HtmlReport.SetInsertTag(kRestoreRunTag);

    // Call it after the handler's preparation, since the handler's restore size and count are
    // added to the totals at this moment.
    auto addUnit = [this](DWORD_PTR data, int type, CDataBase* pHandler) {
        CTreeItemData* pUnit = new CTreeItemData;
        pUnit->data = data;
        pUnit->type = type;
        m_arrRestoreUnits.Add(pUnit);
        m_ullSelectedBytes += pHandler->GetRestoreSize();
        m_nSelectedFiles += pHandler->GetRestoreCount();
    };

    // Without a data view there are no ticked items to walk, but My Folders and My Programs below
    // are still prepared.
    if (IsWindowObject(m_pDataView)) {
        for (HTREEITEM hItem = m_pDataView->GetFirstCheckedItem(); hItem != NULL;
             hItem = m_pDataView->GetNextCheckedItem(hItem)) {
            const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_pDataView->GetItemData(hItem));
            if (pData == NULL || pData->type == kTypeMyFolders || pData->type == kTypeMyPrograms)
                continue;
            const RestoreCategory* pCategory = FindCategory(pData->type);
            if (pCategory == NULL || pCategory->handler == NULL)
                continue;
            // Type 17 has 0 here, so its preparation adds neither the blank line nor a heading.
            if (pCategory->prepareText != 0) {
                AddLogText("", 0);
                AddLogString(pCategory->prepareText, 0);
            }
            const int result = pCategory->prepare(*this, *pData);
            // Leaves at once; the units added so far stay in the array until the next call clears
            // them.
            if (result != 0)
                return result;
            addUnit(pData->data, pData->type, pCategory->handler(*this, *pData));
        }
    }

    // Prepared whether or not anything was ticked. Its restore count then decides if it gets a
    // unit, so an empty selection leaves no heading in the log.
    int result = m_DataShellFolders.R_StartRestore();
    if (result != 0)
        return result;
    if (m_DataShellFolders.GetRestoreCount() > 0) {
        AddLogText("", 0);
        AddLogString(IDS_PREP_MY_FOLDERS, 0);
        addUnit(0, kTypeMyFolders, &m_DataShellFolders);
    }
    // My Programs last: it appends one unit of type 69 per program itself.
    result = m_DataMyPrograms.R_StartRestore();
    if (result != 0)
        return result;

    if (m_arrRestoreUnits.GetSize() == 0)
        return kNothingToRestore;

    // The archive and the notifier are set up completely before the thread begins, because the
    // worker uses both from its first steps.
    m_ZipArchive.SetCallback(&m_NotifierCallback, CZipArchive::cbAll);
    m_ZipArchive.SetSpanCallback(&m_DiskChangeCallback);
    m_ZipArchive.SetTempPath(m_ProjectDataManager.GetWorkFolder());
    // The worker receives only the notifier and finds the engine through this pointer.
    m_Notifier.m_pOwner = this;
    m_Notifier.SetWindow(hWnd);
    // A new run: only now is an earlier stop request forgotten.
    m_Notifier.m_evStop.Reset();
    m_Notifier.SetRunning();
    m_ZipArchive.SetMode(m_ArchiveState.m_byRestoreMode);
    m_bRestoreErrors = FALSE;

    if (AfxBeginThread(_Restore, &m_Notifier, theGlobals.m_Registry.Priority) == NULL) {
        // The running state was set before the thread existed, so it is taken back when the thread
        // could not be created.
        m_Notifier.m_evRunning.Reset();
        return kWorkerNotStarted;
    }
    return 0;
}

// Handles one unit at a time: collects its items, sorts them, restores each, then runs the closing
// step. A stop leaves the loops but not the function, so the archive is closed, the log written
// and the window told in that case too.
UINT CBackupManager::_Restore(LPVOID pParam)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::_Restore");
    CProgressNotifier& notifier = *static_cast<CProgressNotifier*>(pParam);
    CBackupManager& engine = *notifier.m_pOwner;
    engine.m_bCursorChanged = FALSE;
    engine.m_RestoreListing.Reset();
    // While this is set, R_CheckBeforeRestore_File first asks the folder listing and goes to the
    // disk only for files that may exist.
    engine.m_bListTargets = TRUE;
    engine.m_bTargetUnlisted = FALSE;
    notifier.SendNotify(kNotifyRestoreStart, 0);

    BOOL bStopped = FALSE;
    CSortedObArray working;
    // The items belong to their handlers, so the list must not own them; it is emptied and
    // refilled for each unit.
    working.SetOwnsItems(FALSE);
    working.SetCompare(R_CompareRestoreItems, reinterpret_cast<LPARAM>(&engine));
    for (INT_PTR u = 0; u < engine.m_arrRestoreUnits.GetSize() && !bStopped; ++u) {
        CTreeItemData& unit = *static_cast<CTreeItemData*>(engine.m_arrRestoreUnits[u]);
        notifier.SetRunning();
        working.RemoveAll();

        const RestoreCategory* pCategory = FindCategory(unit.type);
        // This value reaches R_CheckAfterRestore_File, which casts it to the owning object for
        // some item types. My Folders has no such object and passes 0.
        const DWORD_PTR data = unit.type == kTypeMyFolders ? 0 : unit.data;
        // A unit without a handler adds no items, so its total is 0 and it goes straight on to the
        // closing step.
        if (pCategory != NULL && pCategory->handler != NULL) {
            CDataBase* pHandler = pCategory->handler(engine, unit);
            for (INT_PTR i = 0; i < pHandler->m_arrRestoreItems.GetSize(); ++i)
                working.Add(pHandler->m_arrRestoreItems[i]);
            if (pCategory->name != NULL) {
                CString text;
                AfxFormatString1(text, pCategory->restoreText, pCategory->name(unit));
                engine.AddLogText("", 0);
                engine.AddLogText(text, 0);
                SendStatusString(notifier, text);
            } else {
                notifier.SendNotify(kNotifyStatusId, pCategory->restoreText);
                engine.AddLogText("", 0);
                engine.AddLogString(pCategory->restoreText, 0);
            }
        }

        // Sorting comes after all items are added, so that files on the same disk are extracted
        // together and disks are asked for in ascending order.
        working.Sort();
        ULONGLONG total = 0;
        for (INT_PTR i = 0; i < working.GetSize(); ++i)
            total += static_cast<CObjectInfo*>(working[i])->GetFileSize();
        ResetKeepingStop(notifier, total);
        notifier.PostProgress(1);
        notifier.SendNotify(kNotifyCategoryRange, static_cast<LPARAM>(static_cast<DWORD>(total)));

        // Stays NULL for other categories; the tests below use it to decide whether a path must be
        // forgotten.
        CDataApplicationObject* pProgram = unit.type == CDataApplicationObject::kTypeProgramUnit
                                               ? reinterpret_cast<CDataApplicationObject*>(unit.data)
                                               : NULL;
        for (INT_PTR i = 0; i < working.GetSize() && !bStopped; ++i) {
            CObjectInfo* pObject = static_cast<CObjectInfo*>(working[i]);
            const ULONGLONG size = pObject->GetFileSize();
            engine.m_ZipArchive.SetAppendOnExtract(FALSE);
            notifier.NoteLatestFile(kNotifyItemPath, pObject->m_strRestorePath);
            BOOL bGoOn = TRUE;
            // A FALSE here covers an existing folder, a file that is kept and a rename that
            // failed. The item's whole size is still counted as progress, so the bar can reach the
            // category's total.
            if (!engine.R_CheckBeforeRestore_File(pObject)) {
                // A path this run did not write is dropped before the closing step records the
                // program as restored, so a later removal does not take it.
                if (pProgram != NULL)
                    pProgram->ForgetRestoredPath(pObject->m_strRestorePath);
                bGoOn = notifier.AddProgress(size);
            } else {
                // What the archive does not report of this file is counted after it.
                notifier.m_ullActionTotal = pObject->m_bDirectory ? 0 : size;
                notifier.m_ullActionDone = 0;
                if (pObject->m_bDirectory) {
                    CreateFolder(pObject->m_strRestorePath);
                    // The folder is looked up on disk afterwards instead of relying on the call
                    // above. A failure adds an error line, which fails the run, but the next item
                    // is still tried.
                    if (IsFolderPath(pObject->m_strRestorePath)) {
                        engine.R_CheckAfterRestore_File(pObject, data, 0);
                    } else {
                        CString text;
                        AfxFormatString1(text, IDS_RESTORE_FAILED_FILE, pObject->GetArchivePath());
                        engine.AddLogText(text, 1);
                    }
                } else {
                    const int code = engine.R_RestoreFile(pObject, data);
                    // Keeping the existing file is not an error: no line is added and the run goes
                    // on.
                    if (code == kTargetKept) {
                        if (pProgram != NULL)
                            pProgram->ForgetRestoredPath(pObject->m_strRestorePath);
                    } else if (code != 0) {
                        if (pProgram != NULL)
                            pProgram->ForgetRestoredPath(pObject->m_strRestorePath);
                        CString text;
                        AfxFormatString1(text, IDS_RESTORE_FAILED_FILE, pObject->GetArchivePath());
                        engine.AddLogText(text, 1);
                        engine.m_bRestoreErrors = TRUE;
                        // One failed file does not end a run with others waiting. It ends when
                        // that file was the unit's only item, or when the prompt for a volume was
                        // cancelled, since further files would ask again.
                        if (working.GetSize() == 1 || code == kVolumePromptCancelled)
                            bStopped = TRUE;
                    }
                }
                // Adds what the archive left unreported: with a total of 1000 and 700 done, 300
                // remain. The comparison comes first because the values are unsigned, and 700
                // minus 1000 would wrap to a huge number.
                const ULONGLONG rest = notifier.m_ullActionTotal > notifier.m_ullActionDone
                                           ? notifier.m_ullActionTotal - notifier.m_ullActionDone
                                           : 0;
                // A FALSE from AddProgress ends both loops, and the closing step of this unit is
                // then skipped.
                bGoOn = notifier.AddProgress(rest);
            }
            if (!bGoOn)
                bStopped = TRUE;
        }

        // The category's closing step runs unless the run was stopped.
        if (!bStopped) {
            engine.R_CheckAfterRestore_Item(&unit);
            notifier.SendNotify(kNotifyCategoryDone, static_cast<LPARAM>(static_cast<DWORD>(total)));
            notifier.Finish(0, 1);
        }
    }

    // Done once for the run, however many cursor items were restored.
    if (engine.m_bCursorChanged)
        GetOutsideActions().ReloadCursors();
    // The listing describes the folders as this run found them, so later checks must go back to
    // the disk.
    engine.m_bListTargets = FALSE;
    engine.m_DataFonts.R_EndRestore();
    engine.Zip_CloseZipFile();
    // Any error line of the run (a refused name, a failed import or stream, a
    // folder not made, an item refused before the worker started) is a restore
    // that did not complete.
    const BYTE result = (bStopped || engine.m_bRestoreErrors || engine.m_bRunFailed) ? 1 : 0;
    // The log is on disk before the window hears that the run is over.
    engine.m_ProjectDataManager.WriteRestoreLog(engine.m_HtmlReport.GetText());
    // The result is 1 for a stopped run as well as for one with errors; the window gets the same
    // value in the message that follows.
    notifier.Finish(0, result);
    notifier.SendNotify(kNotifyRestoreDone, result);
    return 0;
}

// Makes up to two attempts. A file believed absent is first written in new-only mode; if something
// turns out to be in the way, the normal overwrite rules are applied and the file is extracted
// again or kept.
int CBackupManager::R_RestoreFile(CObjectInfo* pObject, DWORD_PTR data)
{
    // R_CheckBeforeRestore_File has just set m_bTargetUnlisted for this same file, so nothing may
    // come between the two calls. The flag is used up here and cannot affect the next file.
    m_bWriteNewOnly = m_bTargetUnlisted;
    m_bTargetUnlisted = FALSE;
    // The member is cleared after the first attempt, so the mode is remembered here for the test
    // that follows.
    const BOOL bNewOnly = m_bWriteNewOnly;
    int code = R_RestoreFileOnce(pObject, data);
    m_bWriteNewOnly = FALSE;
    if (bNewOnly && code == kTargetInTheWay) {
        // A file came into the folder after it was listed: it is looked at
        // as any file in the way is.
        m_bListTargets = FALSE;
        // With the listing switched off, the check looks at the disk and may answer keep,
        // overwrite or rename first. The listing is switched on again straight afterwards for the
        // files still to come.
        const BOOL bRestore = R_CheckBeforeRestore_File(pObject);
        m_bListTargets = TRUE;
        // The first attempt's error has been dealt with, so it is wiped before the second one and
        // is not left behind if the file is kept.
        m_nLastError = 0;
        m_strLastError.Empty();
        code = bRestore ? R_RestoreFileOnce(pObject, data) : kTargetKept;
    }
    return code;
}

// Returns 0 when the file was extracted, the archive's code when it was not, or kExtractionThrew.
int CBackupManager::R_RestoreFileOnce(CObjectInfo* pObject, DWORD_PTR data)
{
    // Nothing thrown may end the worker: a throw is a file that failed.
    try {
        CString extracted;
        // An Outlook personal folder file may have been given a free name
        // beside an existing file of its own name.
        const CString ownName = FileNamePart(pObject->m_strRestorePath);
        // Applies to type 4 items that carry no restore name: the file name from the restore path
        // is then passed explicitly. Other items pass on whatever GetRestoreName gives, NULL
        // included.
        const BOOL bOwnName = pObject->m_nItemType == 4 && pObject->GetRestoreName() == NULL && !ownName.IsEmpty();
        const int code = Zip_Extract(extracted, pObject->GetArchivePath(), pObject->m_strRestorePath, TRUE, TRUE,
                                     bOwnName ? ownName.GetString() : pObject->GetRestoreName(), pObject);
        // Follow-up work such as a registry import needs the file in place, so it runs only after
        // success. It sits inside the try block, so a throw there also counts as a failed file.
        if (code == 0)
            R_CheckAfterRestore_File(pObject, data, 0);
        return code;
    } catch (CException* e) {
        // MFC exceptions are caught by pointer and have to be released with Delete.
        e->Delete();
        return kExtractionThrew;
    }
}

// Orders by disk number first, so an item on disk 1 comes before one on disk 2. On the same disk,
// a file with segments goes after one without.
int CBackupManager::R_CompareRestoreItems(CObject* a, CObject* b, LPARAM lParam)
{
    CBackupManager* pEngine = reinterpret_cast<CBackupManager*>(lParam);
    CCatalogNode* pA = pEngine->m_DBManager.FindNode(static_cast<CObjectInfo*>(a)->GetArchivePath());
    CCatalogNode* pB = pEngine->m_DBManager.FindNode(static_cast<CObjectInfo*>(b)->GetArchivePath());
    // An item missing from the catalog has no disk to compare, so the pair is treated as equal.
    if (pA == NULL || pB == NULL)
        return 0;
    const int diskA = static_cast<int>(pA->m_dwDisk);
    const int diskB = static_cast<int>(pB->m_dwDisk);
    if (diskA != diskB)
        return diskA < diskB ? -1 : 1;
    if (pA->m_Segments.GetSize() > 0)
        return 1;
    if (pB->m_Segments.GetSize() > 0)
        return -1;
    return 0;
}
