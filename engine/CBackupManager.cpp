/*
 * Builds and tears down the engine object, connects its run-script hooks and lists the disc
 * recorders. The constructor wires the hooks, so handlers can ask the script engine without
 * knowing it. The recorder list holds heap copies, which are freed both on a new enumeration and
 * in the destructor.
 */
#include "CBackupManager.h"
#include "CDataOEIdentity.h"
#include "CDlg_PleaseWait.h"
#include "CTraceScope.h"
#include "CWaitCursorScope.h"
#include "resource.h"

#include "CGlobals.h"
#include "CLogger.h"

CBackupManager::CBackupManager()
    : m_bSilentRun(FALSE),
      m_bUnattendedRun(FALSE),
      m_nOutlookRestoreMode(0),
      m_dwPasswordExit(0),
      m_bZipContinuesSpannedSet(FALSE),
      m_pDataView(NULL),
      m_pVerifyWnd(NULL),
      m_ullSelectedBytes(0),
      m_nSelectedFiles(0),
      m_ItemSizes(),
      m_hHiddenParent(NULL)
{
    m_arrBackupTreeItems.SetOwnsItems(TRUE);
    m_mapItemSizes.InitHashTable(17);
    m_mapRedirectedRoots.InitHashTable(17);
    WireRunScriptHooks();
}

void CBackupManager::WireRunScriptHooks()
{
    // The lambdas capture this, so they must not be called after the engine object is gone.
    m_fnIsScriptDefinedJob = [this] { return m_KRSEngine.IsScriptDefinedJob(); };
    m_fnScriptSelectsItem = [this](int type, const CString& text, DWORD_PTR data) {
        // An identity is also named by its GUID.
        const CDataOEIdentity* pIdentity = type == 17 ? reinterpret_cast<const CDataOEIdentity*>(data) : NULL;
        // Only type 17 reads data as an identity; other types, or a zero data value, pass an empty
        // id and match by text alone.
        return m_KRSEngine.IsScriptItemSelected(type, text, pIdentity != NULL ? pIdentity->m_strId : CString());
    };
    m_fnScriptElements = [this](int type, CStringArray& names) { m_KRSEngine.GetScriptElements(type, names); };
    // Each handler gets its own copy of the function: replacing the engine's hook later does not
    // change theirs.
    m_DataShellFolders.m_fnIsScriptDefinedJob = m_fnIsScriptDefinedJob;
    m_DataMediaPlaylist.m_fnIsScriptDefinedJob = m_fnIsScriptDefinedJob;
    m_DataFonts.m_fnIsScriptDefinedJob = m_fnIsScriptDefinedJob;
    m_DataMyPrograms.m_fnIsScriptDefinedJob = m_fnIsScriptDefinedJob;
    // Hands out the address of the live list, so later changes to the playlists are seen.
    m_KRSEngine.m_fnPlaylistFiles = [this] { return &m_DataMediaPlaylist.m_lstPlaylists; };
    m_KRSEngine.m_fnAddProgramName = [this](const CString& name) { m_DataMyPrograms.AddProgramName(name); };
}

CBackupManager::~CBackupManager()
{
    UninitializeOnExit();
    R_DeleteRestoreUnits();
    EmptySourcePaths();
    ClearItemSizes();
    // The window may already have been destroyed along with its thread's other windows, hence the
    // IsWindow check.
    if (m_hHiddenParent != NULL && ::IsWindow(m_hHiddenParent))
        ::DestroyWindow(m_hHiddenParent);
    for (INT_PTR i = 0; i < m_arrCDUnits.GetSize(); i++)
        delete m_arrCDUnits[i];
    m_arrCDUnits.RemoveAll();
}

BOOL CBackupManager::DVD_InitCDDrives(BOOL bShowWait)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::DVD_InitCDDrives");
    CDlg_PleaseWait box(AfxGetMainWnd());
    if (bShowWait && box.Create(IDD_PLEASE_WAIT, AfxGetMainWnd())) {
        box.CenterWindow(CWnd::GetDesktopWindow());
        box.ShowWindow(SW_SHOW);
        box.SetMessage(IDS_ANALYZING_DRIVES);
        // Paints the box at once, since no message loop runs here during the enumeration.
        box.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    }
    BOOL ok = InitCDEngine();
    // If the engine cannot start, the earlier unit list stays as it was. TRUE says only that it
    // runs; the list may still be empty.
    if (ok) {
        CWaitCursorScope wait;
        m_CDEngine.EnumerateUnits();
        // The old copies go first, so a repeated call neither leaks nor lists a unit twice.
        for (INT_PTR i = 0; i < m_arrCDUnits.GetSize(); i++)
            delete m_arrCDUnits[i];
        m_arrCDUnits.RemoveAll();
        for (INT_PTR i = 0; i < m_CDEngine.GetRecorderListSize(); i++)
            m_arrCDUnits.Add(new CDiscUnitInfo(m_CDEngine.GetRecorder(i)));
    }
    // There is no window when bShowWait was FALSE or Create failed.
    if (box.GetSafeHwnd() != NULL)
        box.DestroyWindow();
    return ok;
}

