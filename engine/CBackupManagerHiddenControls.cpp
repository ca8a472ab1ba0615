/*
 * Creates zero-sized tree and list controls for the engine to work with, and reports error codes
 * to the user or the log. Each creating method gets its parent from GetHiddenControlParent, makes
 * the MFC object on the heap and passes on only its window handle. If there is no parent or the
 * window cannot be made, the object is deleted and the caller gets NULL. The engine's own parent
 * window is kept in m_hHiddenParent, so later calls use it again while it lives.
 */
#include "CBackupManager.h"

#include <afxwin.h>

#include "CCheckListCtrl.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CKException.h"
#include "CLogger.h"
#include "CShellTreeCtrl.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

const UINT kTempTreeId = 5000;
const UINT kHiddenShellTreeId = 5005;
// Same id as the hidden shell tree, so under a shared parent only the returned handles tell the
// two apart.
const UINT kHiddenListId = 5005;
const DWORD kHiddenTreeStyle =
    WS_CHILD | WS_BORDER | TVS_SHOWSELALWAYS | TVS_LINESATROOT | TVS_HASLINES | TVS_HASBUTTONS;

void TraceError(const char* text)
{
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, text);
}

}  // namespace

CWnd* CBackupManager::GetHiddenControlParent()
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL && ::IsWindow(pMain->GetSafeHwnd()))
        return pMain;
    // Without a main window (an unattended run before it has one, or a
    // worker thread's view) the controls live under a hidden window of the
    // engine's own. It dies with the thread that made it; then a new one is
    // made.
    if (m_hHiddenParent == NULL || !::IsWindow(m_hHiddenParent)) {
        // Without WS_VISIBLE the window never appears, and the system class STATIC needs no
        // registration.
        m_hHiddenParent = ::CreateWindowExA(0, "STATIC", "QXR hidden controls", WS_POPUP, 0, 0, 0, 0, NULL, NULL,
                                            ::GetModuleHandleA(NULL), NULL);
    }
    // FromHandle may give a temporary object that MFC deletes at idle time, so use the result at
    // once and do not store it.
    return m_hHiddenParent != NULL ? CWnd::FromHandle(m_hHiddenParent) : NULL;
}

HWND CBackupManager::Backup_CreateHiddenTempTree()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Backup_CreateHiddenTempTree");
    CWnd* pParent = GetHiddenControlParent();
    auto* pTree = new CItemsTreeWnd;
    if (pParent == NULL || !pTree->Create(kHiddenTreeStyle, CRect(0, 0, 0, 0), pParent, kTempTreeId)) {
        delete pTree;
        TraceError("Failed to create Temp Tree Control view");
        return NULL;
    }
    pTree->Intilize();
    // The object stays alive behind the handle; CWnd::FromHandle on the creating thread leads back
    // to it.
    return pTree->m_hWnd;
}

HWND CBackupManager::Backup_CreateHiddenShellTree()
{
    CWnd* pParent = GetHiddenControlParent();
    auto* pTree = new CShellTreeCtrl;
    if (pParent == NULL || !pTree->Create(kHiddenTreeStyle, CRect(0, 0, 0, 0), pParent, kHiddenShellTreeId)) {
        delete pTree;
        TraceError("Failed to create Tree Shell Control");
        return NULL;
    }
    pTree->Intilize();
    pTree->EnableRightClickCheckBox(FALSE);
    pTree->InitializeControl();
    pTree->RefreshShellRoot(NULL, TRUE, theGlobals.m_Registry.ShowHiddenFolders != 0);
    return pTree->m_hWnd;
}

HWND CBackupManager::Backup_CreateHiddenTempListCtrl()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Backup_CreateHiddenTempListCtrl");
    CWnd* pParent = GetHiddenControlParent();
    auto* pList = new CCheckListCtrl;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                        LVS_SHAREIMAGELISTS;
    if (pParent == NULL || !pList->Create(pParent, CRect(0, 0, 0, 0), style, kHiddenListId)) {
        delete pList;
        return NULL;
    }
    struct Column
    {
        UINT text;
        int width;
    };
    static const Column kColumns[] = {
        {IDS_PROGRAM_NAME, 240}, {IDS_PROGRAM_VERSION, 80}, {IDS_PROGRAM_CATEGORY, 110}, {IDS_PROGRAM_SUBCATEGORY, 110}};
    for (const Column& c : kColumns) {
        CString text;
        text.LoadString(c.text);
        pList->AddColumn(text, c.width);
    }
    pList->m_bSortEnabled = FALSE;
    return pList->m_hWnd;
}

void CBackupManager::ShowError(int code)
{
    CString text = LoadErrorString(code);
    // A message box would hold up an unattended run until somebody answered it, so the text goes
    // to the log instead.
    if (m_bUnattendedRun) {
        AddLogText(text, 1);
        return;
    }
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}
