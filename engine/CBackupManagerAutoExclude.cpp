// Start-up of the engine and the auto-exclude list: "AutoEx.xdat", the
// built-in rules and the lookup structures of the My Folders handler.
#include "CBackupManager.h"

#include <shlwapi.h>

#include "CBackupFilterManager.h"
#include "CFileFiltersObj.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "COFMManager.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

const char kAutoExcludeFileName[] = "AutoEx.xdat";
const UINT kArchiveBufferSize = 4096;

struct DefaultRule
{
    const char* description;
    const char* pattern;
};

// A pattern that begins with a backslash is relative to the root of the
// Windows drive.
const DefaultRule kDefaultRules[] = {
    {"ComPlus", "\\*.crmlog"},
    {"Power Management", "\\hiberfil.sys"},
    {"Memory Page File", "\\pagefile.sys"},
    {"Internet Explorer", "$$P_APPDATA$$\\..\\index.dat"},
    {"Windows Temporary Location", "$$P_WINTEMP$$"},
    {"Internet Temporary Location", "$$P_INTERNET_CACHE$$"},
    {"DRM", "$$P_COMMON_APPDATA$$\\..\\DRM\\*.*"},
    {"Client Side Cache", "$$P_WIN$$\\CSC"},
    {"Winlogon debug", "$$P_WIN$$\\Debug"},
    {"Netlogon", "$$P_WIN$$\\netlogon.chg"},
    {"ComPlus", "$$P_WIN$$\\Registration\\*.clb"},
    {"Schedule Task", "$$P_WIN$$\\schedlgu.txt"},
    {"Schedule Task", "$$P_SYSTEM$$\\DTCLog\\MSDTC.LOG"},
    {"", "$$P_APPDATA$$\\..\\NTUSER.DAT"},
};

CString WindowsDriveRoot()
{
    char windows[MAX_PATH] = "";
    UINT n = ::GetWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return "C:\\";
    ::PathStripToRootA(windows);
    return windows;
}

BOOL IsFolder(const CString& path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Later entries for the same folder replace earlier ones; the map owns its values.
void PutFolderRule(CMapStringToOb& map, const CString& folder, const CString& mask)
{
    CObject* pOld = NULL;
    if (map.Lookup(folder, pOld))
        delete pOld;
    CFileFiltersObj* pRule = new CFileFiltersObj;
    pRule->m_nMode = CFileFiltersObj::MODE_EXCLUDE;
    pRule->m_csExcludeMasks = mask;
    map.SetAt(folder, pRule);
}

}  // namespace

BOOL CBackupManager::InitializeOnStartup()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::InitializeOnStartup");
    if (!LoadAutoExclude())
        LoadAutoExcludeDefaults();
    ApplyAutoExclude();
    theOFMManager.Detect();
    OFM_Start();
    // The driver never holds the program's own files.
    theOFMManager.AddFolderExclusion(&theGlobals.m_Registry.m_strProgramFolder);
    // The recording engine starts quietly here: a program start never shows
    // its failure, the first CD/DVD feature that needs it does.
    if (!InitCDEngine(TRUE))
        return FALSE;
    return DVD_InitCDDrives(FALSE);
}

void CBackupManager::UninitializeOnExit()
{
    m_arrAutoExclude.RemoveAll();
    ReleaseCDEngine();
}

BOOL CBackupManager::InitCDEngine(BOOL bQuiet)
{
    if (m_CDEngine.IsInitialized())
        return TRUE;
    if (m_CDEngine.Initialize() == 0) {
        m_bCDEngineFailureShown = FALSE;
        return TRUE;
    }
    // Every caller on the way of one run would ask again: the user hears of
    // the failure once, until the engine starts or is shut down.
    if (bQuiet || m_bCDEngineFailureShown) {
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->WriteRaw("The CD/DVD recording engine could not be started");
    } else {
        m_bCDEngineFailureShown = TRUE;
        ShowMessage(IDS_CD_ENGINE_FAILED);
    }
    return FALSE;
}

void CBackupManager::ReleaseCDEngine()
{
    m_bCDEngineFailureShown = FALSE;
    if (m_CDEngine.IsInitialized())
        m_CDEngine.Uninitialize();
}

CString CBackupManager::GetAutoExcludeFilePath()
{
    return theGlobals.GetDataFolder(kAutoExcludeFileName);
}

BOOL CBackupManager::LoadAutoExclude()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::LoadAutoExclude");
    const CString path = GetAutoExcludeFilePath();
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        m_arrAutoExclude.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        // A damaged list is dropped whole: the built-in rules take its place.
        e->Delete();
        scope << CString("Damaged auto-exclude list: ") + path;
        m_arrAutoExclude.RemoveAll();
        return FALSE;
    }
    return TRUE;
}

BOOL CBackupManager::SaveAutoExclude()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::SaveAutoExclude");
    // Written beside the old file and moved over it, so a failed write
    // leaves the old list for the next start.
    CMemFile memory;
    try {
        CArchive ar(&memory, CArchive::store, kArchiveBufferSize);
        m_arrAutoExclude.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    const UINT size = static_cast<UINT>(memory.GetLength());
    BYTE* data = memory.Detach();
    const BOOL saved = theGlobals.WriteFileData(GetAutoExcludeFilePath(), data, size);
    free(data);
    if (!saved)
        scope << CString("Cannot write the auto-exclude list: ") + GetAutoExcludeFilePath();
    return saved;
}

void CBackupManager::LoadAutoExcludeDefaults()
{
    m_arrAutoExclude.RemoveAll();
    for (const DefaultRule& rule : kDefaultRules)
        m_arrAutoExclude.Add(new CAutoExcludeObj(rule.pattern, rule.description));
}

void CBackupManager::ApplyAutoExclude()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::ApplyAutoExclude");
    CMapStringToOb& folders = m_ProjectDataManager.m_mapAutoExcludeFolders;
    CStringList& files = m_ProjectDataManager.m_listAutoExcludeFiles;
    const CString driveRoot = WindowsDriveRoot();
    // Both the main dialog and the Backup Monitor run the start-up.
    m_ProjectDataManager.ClearAutoExclusions();

    for (INT_PTR i = 0; i < m_arrAutoExclude.GetSize(); i++) {
        CAutoExcludeObj* pEntry = m_arrAutoExclude.GetEntry(i);
        CString path = pEntry->m_csPattern;
        theFilterManager.SetAppPath("", "");
        theFilterManager.ExpandMacros(path, FALSE, FALSE);

        char canonical[MAX_PATH] = "";
        if (path.GetLength() < MAX_PATH && ::PathCanonicalizeA(canonical, path)) {
            ::PathRemoveBackslashA(canonical);  // a drive root keeps its own
            path = canonical;
        }
        if (path.Left(1) == "\\" && path.Left(2) != "\\\\")
            path = driveRoot + path.Mid(1);
        pEntry->m_csPattern = path;

        path.MakeUpper();
        if (IsFolder(path)) {
            PutFolderRule(folders, path, "");
            continue;
        }
        int slash = path.ReverseFind('\\');
        CString name = path.Mid(slash + 1);
        if (name.FindOneOf("*?") < 0) {
            files.AddTail(path);
            continue;
        }
        // A drive root keeps its backslash ("C:\").
        CString folder = path.Left(slash);
        if (folder.GetLength() == 2 && folder[1] == ':')
            folder += "\\";
        PutFolderRule(folders, folder, name);
    }
}
