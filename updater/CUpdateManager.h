// The update run: finds the installed programs from their descriptors,
// downloads their update lists and the packages of the files that are out of
// date, extracts and checks every file, and only then puts them in place.
//
// Everything runs on the calling (user-interface) thread; the waits for
// downloads pump its messages, so Cancel runs nested inside Run and only sets
// events.
#pragma once
#include <windows.h>

#include <afx.h>
#include <afxcoll.h>

#include <memory>

#include "CBackupFilterManager.h"
#include "CEventEx.h"

class CListCtrl;
class CUpdateObj;
class CUpdateSystem;

// Set when any file was left for the next start of Windows.
extern BOOL g_bRestartNeeded;

class CUpdateManager
{
public:
    enum Result {
        kNoError = 0,
        kConnectFailed = 1,   // an update list could not be downloaded
        kParseFailed = 2,     // an update list is unusable
        kDownloadFailed = 3,  // a package could not be downloaded
        kExtractFailed = 4,   // a file could not be extracted or failed its check
        kAborted = 5,
        kInstallFailed = 6,   // a program's installation stopped
    };

    CUpdateManager();
    ~CUpdateManager();
    CUpdateManager(const CUpdateManager&) = delete;
    CUpdateManager& operator=(const CUpdateManager&) = delete;

    // Appends a record for every usable descriptor; TRUE when there is any.
    BOOL ReadUpdateFiles();
    // TRUE when the run ended normally (also with nothing to update); FALSE
    // with the result code set.
    BOOL Run(HWND notifyWnd);
    BOOL HasDownloads() const { return m_nDownloaded > 0; }
    int GetResult() const { return m_nResult; }
    CString GetResultText() const;
    static CString GetEngineName();
    // One row per program, its name, in array order.
    void FillProductList(CListCtrl* pList) const;

    // Cancel: the abort event, and the stop of a running download.
    CEventEx& GetAbortEvent() { return m_evAbort; }
    BOOL IsDownloadRunning() const { return m_pRunningStop != NULL; }
    void StopDownload();

    // The descriptor folder (with an optional sub-folder) and the cache.
    static CString GetSharedFolder(CString sub);
    static CString GetCacheFolder();

    INT_PTR GetProgramCount() const { return m_arrPrograms.GetSize(); }
    CUpdateObj* GetProgram(INT_PTR i) const;
    void RemoveAllPrograms();

    // Replaces the system calls of the installation (tests); NULL: the real ones.
    void SetSystem(CUpdateSystem* pSystem) { m_pSystem = pSystem; }

private:
    BOOL Download(HWND notifyWnd, const CString& url, const CString& localFile);
    BOOL Fail(int result);
    CString PackageCachePath(CUpdateObj* pProgram, INT_PTR nFile);

    CObArray m_arrPrograms;  // of CUpdateObj, owned
    CEventEx m_evAbort;
    int m_nResult;
    int m_nDownloaded;
    CEventEx* m_pRunningStop;
    CUpdateSystem* m_pSystem;
    std::unique_ptr<CBackupFilterManager> m_pMacros;  // folders only, made on first use
};

extern CUpdateManager theUpdateManager;
