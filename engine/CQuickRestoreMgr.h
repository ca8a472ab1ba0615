// Puts single files or items of the open backup into one folder at once, on
// a worker thread, while a modeless progress dialog follows the engine. The
// caller fills the lists and the target folder and calls Start with its
// window, which stays disabled for the run and gets WM_QUICKRESTORE_DONE at
// the end. The archive must already be open for restore.
#pragma once
#include <afxwin.h>

#include "CCatalogNodeArray.h"
#include "CDlg_OperationProgress.h"
#include "CEventEx.h"
#include "CObjectInfoArray.h"

class CBackupManager;
class CCatalogNode;
class CObjectInfo;

class CQuickRestoreMgr
{
public:
    CQuickRestoreMgr();
    virtual ~CQuickRestoreMgr();
    CQuickRestoreMgr(const CQuickRestoreMgr&) = delete;
    CQuickRestoreMgr& operator=(const CQuickRestoreMgr&) = delete;

    // The shell's folder browser; FALSE when nothing was chosen.
    static BOOL SelectRestoreFolder(CString& folder);
    // Empties both lists (deleting the items only while the list owns them).
    void ClearItems();
    // Callers that pass items they keep (catalogue nodes of a loaded
    // catalogue, records of a handler) clear the flag before adding them.
    void SetOwnsEntries(BOOL bOwns) { m_bOwnsEntries = bOwns; }
    void SetOwnsFiles(BOOL bOwns) { m_bOwnsFiles = bOwns; }
    // TRUE once the worker runs; FALSE when another quick restore is still
    // running or the thread could not start (the owner is then enabled again).
    BOOL Start(CWnd* pOwner);
    BOOL IsRunning() const { return m_evRunning.IsSet(); }

    static UINT _Restore(LPVOID pParam);
    int PrepareEngine(HWND hProgress);
    // 0, or the engine's code for this item.
    int RestoreNode(CCatalogNode* pNode, CString target);
    int RestoreObject(CObjectInfo* pObject, CString target);
    // 0 when every item was restored; 12 wrong password given up, 43 stopped;
    // otherwise the code of the first item that failed (the others were
    // still tried).
    int RestoreItems();

    CCatalogNodeArray m_arrEntries;
    CObjectInfoArray m_arrFiles;
    CString m_strTargetFolder;
    // The file this run extracted last; empty when it extracted none.
    CString m_strLastFile;
    CEventEx m_evRunning;
    CWnd* m_pOwner;
    CDlg_OperationProgress m_dlgProgress;
    // The engine that extracts; the program's own unless a test sets another.
    CBackupManager* m_pEngine;

private:
    int RestoreOne(const CString& name, CString target, const CTime* pTime, const DWORD* pAttributes);
    // The item at index i of the run's order: nodes first, then records.
    int RestoreAt(INT_PTR i, const CString& target);

    BOOL m_bOwnsEntries;
    BOOL m_bOwnsFiles;
    HWND m_hOwner;
    // The program's main window, closed after too many wrong passwords: the
    // worker thread has none of its own.
    HWND m_hMainWnd;
};
