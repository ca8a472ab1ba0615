// My Folders size count: a worker thread walks the ticked part of the shell
// tree as a backup would and reports the running totals to the engine's size
// slot and the job summary.
#include "CDataShellFolders.h"

#include "CBackupManager.h"
#include "CItemsTreeWnd.h"
#include "CPathParser.h"
#include "CShellFolderItem.h"
#include "ScopedHandle.h"

int CDataShellFolders::StartSizeThread()
{
    StopSizeThread();
    if (m_pShellTree == NULL)
        return 0;
    m_evSizeStop.Reset();
    m_evSizeRunning.Set();
    m_ullCountedSize = 0;
    m_dwCountedFiles = 0;
    ClearFilterCache();
    m_dwLastReport = ::GetTickCount();
    m_pSizeThread = AfxBeginThread(SizeThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (m_pSizeThread == NULL) {
        m_evSizeRunning.Reset();
        return 5;
    }
    // Kept until stopped, so that the wait for its end has a handle.
    m_pSizeThread->m_bAutoDelete = FALSE;
    m_pSizeThread->ResumeThread();
    return 0;
}

void CDataShellFolders::StopSizeThread()
{
    if (m_evSizeRunning.IsSet()) {
        m_evSizeStop.Set();
        // The wait pumps this thread's messages: the worker may be inside a
        // call to the tree or the summary panel. A worker that ended without
        // clearing the event (killed at exit) ends the wait too.
        while (!m_evSizeRunning.WaitUntilReset(50)) {
            if (m_pSizeThread == NULL || ::WaitForSingleObject(m_pSizeThread->m_hThread, 0) == WAIT_OBJECT_0)
                break;
        }
    }
    if (m_pSizeThread != NULL) {
        ::WaitForSingleObject(m_pSizeThread->m_hThread, INFINITE);
        delete m_pSizeThread;
        m_pSizeThread = NULL;
    }
}

UINT CDataShellFolders::SizeThreadProc(LPVOID pParam)
{
    CDataShellFolders* pThis = static_cast<CDataShellFolders*>(pParam);
    if (pThis->CountSelection())
        pThis->ReportSize();
    pThis->m_evSizeRunning.Reset();
    return 0;
}

BOOL CDataShellFolders::CountSelection()
{
    CItemsTreeWnd* pTree = m_pShellTree;
    for (HTREEITEM hItem = pTree->GetRootItem(); hItem != NULL; hItem = pTree->GetNextItemEx(hItem)) {
        if (m_evSizeStop.IsSet())
            return FALSE;
        if (!IsTicked(pTree->GetItemCheckState(hItem)))
            continue;
        const CShellFolderItem* pRecord = reinterpret_cast<const CShellFolderItem*>(pTree->GetItemData(hItem));
        if (pRecord == NULL)
            continue;
        if (HasFileList(pRecord)) {
            for (INT_PTR i = 0; i < pRecord->GetSize(); ++i) {
                if (m_evSizeStop.IsSet())
                    return FALSE;
                const CShellFileItem* pFile = pRecord->GetFile(i);
                if (IsFileTicked(pFile->m_nCheckState))
                    CountFile(pFile->m_strPath, ULONGLONG(pFile->m_nSize));
            }
        } else if (pTree->GetChildItem(hItem) == NULL) {
            CString folder = GetRecordPath(pRecord);
            if (!folder.IsEmpty() && !CountFolder(folder))
                return FALSE;
        }
    }
    return TRUE;
}

BOOL CDataShellFolders::CountFolder(const CString& folder)
{
    CString base = AddTrailingBackslash(folder);
    WIN32_FIND_DATAA data;
    CScopedFind find(::FindFirstFileA(base + "*.*", &data));
    if (!find.IsValid())
        return TRUE;
    do {
        if (strcmp(data.cFileName, ".") == 0 || strcmp(data.cFileName, "..") == 0)
            continue;
        if (m_evSizeStop.IsSet())
            return FALSE;
        CString path = base + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!CountFolder(path))
                return FALSE;
        } else {
            CountFile(path, (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        }
    } while (::FindNextFileA(find.Get(), &data));
    return TRUE;
}

void CDataShellFolders::CountFile(const CString& path, ULONGLONG size)
{
    if (!IsFiltered(path))
        return;
    m_ullCountedSize = m_ullCountedSize + size;
    m_dwCountedFiles = m_dwCountedFiles + 1;
    // An interval of 0 reports every file.
    if (m_dwReportInterval == 0 || ::GetTickCount() - m_dwLastReport > m_dwReportInterval)
        ReportSize();
}

void CDataShellFolders::ReportSize()
{
    m_dwLastReport = ::GetTickCount();
    ULONGLONG size = m_ullCountedSize;
    DWORD files = m_dwCountedFiles;
    theBackupManager.SetItemSize(size, kSizeSlot, CString());
    theBackupManager.SetItemCount(int(files), kSizeSlot, CString());
    theBackupManager.SetItemSelected(files > 0, kSizeSlot, CString());
    theBackupManager.m_ProjectDataManager.UpdateSummary(kSummaryItem, NULL);
}
