// Taking over the previous major version's settings and jobs at start-up.
#include "CBackupManager.h"

#include <afxwin.h>
#include <shlobj.h>
#include <stdlib.h>

#include "CCheckStateString.h"
#include "CDlg_ImportProgress.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CPrevVersionSettings.h"
#include "CProjectData.h"
#include "CProjectData_QXR4.h"
#include "CShellSelectionItem.h"
#include "FileFunctions.h"
#include "OwnedObjectList.h"
#include "resource.h"

namespace {

void TraceError(const char* text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, text);
}

// Frees the owned records of a selection list on every way out.
struct OwnedList
{
    // CObArray holds bare pointers and would not delete the records itself.
    CObArray list;
    ~OwnedList() { DeleteOwnedObjects(list); }
};

// Category keys of the main tree that were renamed since the previous version.
struct RenamedKey
{
    const char* oldKey;
    UINT newKey;
};
const RenamedKey kRenamedKeys[] = {
    {"MSN 8", IDS_DATA_MSN},
    {"Eudora E-mail", IDS_DATA_EUDORA},
    {"Windows Registry", IDS_DATA_REGISTRY},
    {"Windows Favorites", IDS_DATA_FAVORITES},
    {"Internet Explorer Settings", IDS_DATA_IE},
    {"Windows Desktop", IDS_DATA_DESKTOP},
};

const char kPrevDataFolder[] = "\\Brannock\\Quillmoor";

// True for a file and a folder alike; a path whose attributes cannot be read counts as absent.
BOOL Exists(const CString& path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The previous version's job folders that can be jobs here.
void ListPrevJobs(CStringArray& jobs)
{
    CStringArray names;
    theGlobals.ListFolder(names, CBackupManager::QXR4_GetDataFolder(), "*.*", FALSE);
    // Both the start-up check and the import itself come through here, so a rejected folder name
    // is traced each time.
    for (INT_PTR i = 0; i < names.GetSize(); i++) {
        if (CProjectDataManager::IsJobFolderName(names[i]))
            jobs.Add(names[i]);
        else
            TraceError(CString("Failed to import: ") + names[i]);
    }
}

}  // namespace

CString CBackupManager::QXR4_GetDataFolder()
{
    return theGlobals.GetSpecialFolder(CSIDL_APPDATA) + kPrevDataFolder;
}

// FALSE means only that the user declined the offer. A set ImportQXR4 value, nothing new to import
// and a closed progress dialog all give TRUE. The question comes at most once per call: if the
// first job already has a folder here and the second has none, the loop passes over the first,
// asks at the second and then stops.
BOOL CBackupManager::QXR4_CheckForImportData()
{
    if (theGlobals.m_Registry.ImportQXR4 != 0)
        return TRUE;
    CStringArray jobs;
    ListPrevJobs(jobs);
    for (INT_PTR i = 0; i < jobs.GetSize(); i++) {
        if (Exists(CProjectDataManager::GetJobFolderPath(jobs[i], FALSE)))
            continue;
        if (AfxMessageBox(IDS_IMPORT_PREV_OFFER, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
        CDlg_ImportProgress dialog(AfxGetMainWnd());
        dialog.m_dwPause = m_dwImportPause;
        dialog.DoModal();
        break;
    }
    return TRUE;
}

// The two steps are independent: settings that cannot be loaded do not keep the jobs from being
// imported, and neither result reaches the caller.
BOOL CBackupManager::QXR4_ImportData()
{
    QXR4_ImportData_Registry();
    QXR4_ImportData_Jobs();
    return TRUE;
}

BOOL CBackupManager::QXR4_ImportData_Registry()
{
    CPrevVersionSettings prev;
    if (!prev.Load())
        return FALSE;
    return prev.ApplyToSettings();
}

// For each job, makes the target folder, converts the project data and then takes over the
// selection files. A failure is traced and the loop carries on, so one bad job does not stop the
// others.
BOOL CBackupManager::QXR4_ImportData_Jobs()
{
    const CString source = QXR4_GetDataFolder();
    CStringArray jobs;
    ListPrevJobs(jobs);
    for (INT_PTR i = 0; i < jobs.GetSize(); i++) {
        // The target folder doubles as the mark of an imported job. Creating it anywhere earlier
        // would make this loop skip the job.
        const CString target = CProjectDataManager::GetJobFolderPath(jobs[i], TRUE);
        if (Exists(target))
            continue;  // imported before, or a job of that name exists
        // CreateFolder reports success as 0.
        if (CreateFolder(target) != 0) {
            TraceError(CString("Failed to import: ") + target);
            continue;
        }
        const CString folder = source + "\\" + jobs[i];
        // Only the project data is guarded here; whether it loads, fails or throws, the selection
        // files below are still handled.
        try {
            CProjectData_QXR4 old;
            if (old.LoadProject(folder)) {
                CProjectData job;
                old.ConvertToProjectData(job);
                if (!job.SaveProject(target))
                    TraceError(CString("Failed to import: ") + folder);
            }
        } catch (CException* e) {
            // A damaged record still leaves the job its folder and selections.
            e->Delete();
            TraceError(CString("Failed to import: ") + folder);
        }

        CStringArray files;
        if (!theGlobals.FindFiles(folder, files, "*.xsel", TRUE))
            continue;
        for (INT_PTR f = 0; f < files.GetSize(); f++) {
            const CString& path = files[f];
            // Without a backslash ReverseFind gives -1, and Mid(0) then takes the whole text as
            // the name.
            const int slash = path.ReverseFind('\\');
            const CString name = path.Mid(slash + 1);
            // Two selection files need converting, and the shell one also changes its name to
            // ShellV2.xsel. Others are copied as they are; the copy refuses to overwrite, and a
            // file already present at the target counts as success.
            BOOL ok;
            if (name.CompareNoCase("Shell.xsel") == 0)
                ok = QXR4_ImportData_ShellSel(path, target + "\\ShellV2.xsel");
            else if (name.CompareNoCase("MainTree.xsel") == 0)
                ok = QXR4_ImportData_MainTree(path, target + "\\MainTree.xsel");
            else
                ok = ::CopyFileA(path, target + "\\" + name, TRUE) || Exists(target + "\\" + name);
            if (!ok)
                TraceError(CString("Failed to import: ") + path);
        }
    }
    return TRUE;
}

// Loads the records, renames outdated category keys and stores the list again under the new path.
// The old file is only read.
BOOL CBackupManager::QXR4_ImportData_MainTree(CString oldPath, CString newPath)
{
    OwnedList items;
    CFile oldFile;
    if (!oldFile.Open(oldPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    try {
        // Declared inside the try block so that the archive is gone before the file it reads from
        // is closed.
        CArchive ar(&oldFile, CArchive::load);
        LoadOwnedObjects(ar, items.list, RUNTIME_CLASS(CCheckStateString));
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    oldFile.Close();

    for (INT_PTR i = 0; i < items.list.GetSize(); i++) {
        CCheckStateString* pState = static_cast<CCheckStateString*>(items.list[i]);
        // The comparison ignores case, so "msn 8" is renamed too. The new key is the resource
        // text, and the break keeps it from being compared with the rest of the table. Keys
        // without an entry stay as they are.
        for (const RenamedKey& renamed : kRenamedKeys) {
            if (pState->m_strKey.CompareNoCase(renamed.oldKey) == 0) {
                pState->m_strKey.LoadString(renamed.newKey);
                break;
            }
        }
    }

    BYTE* pBytes = NULL;
    ULONGLONG nBytes = 0;
    // The list is stored in memory first, so a failure while storing leaves no half-written target
    // file.
    try {
        CMemFile mem;
        {
            CArchive ar(&mem, CArchive::store);
            StoreOwnedObjects(ar, items.list);
            // Close flushes the archive's buffer into the memory file; a length taken before that
            // could be too small.
            ar.Close();
        }
        // The length has to be read before Detach, which leaves the memory file empty.
        nBytes = mem.GetLength();
        // Detach hands the buffer to this method, which must release it with free, matching
        // CMemFile's default allocation.
        pBytes = mem.Detach();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    // The cast to UINT would cut off a length above 0xFFFFFFFF, so such a list is refused before
    // anything is written.
    BOOL ok = nBytes <= 0xFFFFFFFFu && theGlobals.WriteFileData(newPath, pBytes, static_cast<UINT>(nBytes));
    free(pBytes);
    return ok;
}

// Works like the main tree's import, but builds a second list of converted records instead of
// changing the loaded ones.
BOOL CBackupManager::QXR4_ImportData_ShellSel(CString oldPath, CString newPath)
{
    OwnedList oldItems;
    CFile oldFile;
    if (!oldFile.Open(oldPath, CFile::modeRead | CFile::shareDenyWrite)) {
        TraceError("failed to open Version 4.0 Shell Tree Data");
        return FALSE;
    }
    try {
        CArchive ar(&oldFile, CArchive::load);
        LoadOwnedObjects(ar, oldItems.list, RUNTIME_CLASS(CShellSelectionItem));
    } catch (CException* e) {
        // A damaged file is reported and nothing is written.
        e->Delete();
        TraceError(CString("Failed to import: ") + oldPath);
        return FALSE;
    }
    oldFile.Close();

    OwnedList newItems;
    for (INT_PTR i = 0; i < oldItems.list.GetSize(); i++) {
        const CShellSelectionItem* pOld = static_cast<const CShellSelectionItem*>(oldItems.list[i]);
        // The converted record belongs to newItems and the old one stays with oldItems, so each is
        // deleted once. Empty entries are dropped.
        if (pOld != NULL)
            newItems.list.Add(pOld->CreateConverted());
    }

    BYTE* pBytes = NULL;
    ULONGLONG nBytes = 0;
    try {
        CMemFile mem;
        {
            CArchive ar(&mem, CArchive::store);
            StoreOwnedObjects(ar, newItems.list);
            ar.Close();
        }
        nBytes = mem.GetLength();
        pBytes = mem.Detach();
    } catch (CException* e) {
        e->Delete();
        TraceError("Failed to save selections");
        return FALSE;
    }
    BOOL ok = nBytes <= 0xFFFFFFFFu && theGlobals.WriteFileData(newPath, pBytes, static_cast<UINT>(nBytes));
    free(pBytes);
    // Covers both an oversized list and a failed write; the calling loop adds a trace line with
    // the source path.
    if (!ok)
        TraceError("Failed to save selections");
    return ok;
}
