/*
 * Carries an update from descriptors to installed files. ReadUpdateFiles makes a CUpdateObj for
 * each usable descriptor, and Run then takes the programs through lists, decisions, packages,
 * extraction and installation, finishing one stage for all of them before starting the next. A
 * failure before installation therefore ends the run with no ApplyUpdates call made. The stages
 * hand their results on in the fields of each program's file entries. ReadUpdateFiles has to come
 * first, since Run returns FALSE without any program.
 */
#include "CUpdateManager.h"

#include <afxcmn.h>
#include <shlobj.h>

#include "CGlobals.h"
#include "CHttpEngine.h"
#include "CIni.h"
#include "CUpdateObj.h"
#include "CXMLFileObj.h"
#include "UpdateHelpers.h"

// Run only ever sets this, so it stays TRUE through later runs.
BOOL g_bRestartNeeded = FALSE;
CUpdateManager theUpdateManager;

namespace {

const UINT IDS_ENGINE_NAME = 105;
// The string table must follow the order of the Result enum: kNoError is 113, kInstallFailed 113 +
// 6 = 119.
const UINT IDS_RESULT_FIRST = 113;  // + result code
const LONGLONG kEmptyListSize = 75;  // a list this short lists nothing

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

CUpdateManager::CUpdateManager() : m_nResult(kNoError), m_nDownloaded(0), m_pRunningStop(NULL), m_pSystem(NULL) {}

CUpdateManager::~CUpdateManager()
{
    // CObArray does not delete what its pointers refer to. This also runs before m_pMacros is
    // destroyed, so no program outlives the macro table it points to.
    RemoveAllPrograms();
}

CUpdateObj* CUpdateManager::GetProgram(INT_PTR i) const
{
    // The cast is unchecked; it holds because ReadUpdateFiles adds nothing but CUpdateObj to the
    // array.
    return static_cast<CUpdateObj*>(m_arrPrograms[i]);
}

void CUpdateManager::RemoveAllPrograms()
{
    for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); i++)
        delete m_arrPrograms[i];
    m_arrPrograms.RemoveAll();
}

CString CUpdateManager::GetSharedFolder(CString sub)
{
    CString folder = theGlobals.GetSpecialFolder(CSIDL_PROGRAM_FILES_COMMON) + "\\Brannock RiruriV";
    if (!sub.IsEmpty())
        folder += "\\" + sub;
    return folder;
}

CString CUpdateManager::GetCacheFolder()
{
    CString folder = theGlobals.GetSpecialFolder(CSIDL_APPDATA) + "\\Brannock\\KelvaneUpdateA\\Cache";
    // The result is ignored, as the folder normally exists already after the first run.
    SHCreateDirectoryExA(NULL, folder, NULL);
    return folder;
}

CString CUpdateManager::GetEngineName()
{
    return LoadText(IDS_ENGINE_NAME);
}

CString CUpdateManager::GetResultText() const
{
    return LoadText(IDS_RESULT_FIRST + m_nResult);
}

BOOL CUpdateManager::ReadUpdateFiles()
{
    CStringArray files;
    theGlobals.FindFiles(GetSharedFolder("Update"), files, "*.aupdate", TRUE);
    const CString cache = GetCacheFolder();
    // Built once and shared: each program gets the bare pointer and must not delete it.
    if (!m_pMacros) {
        m_pMacros.reset(new CBackupFilterManager);
        m_pMacros->BuildMacroTable(FALSE);
    }
    // Marks where this call's records begin; the duplicate check below compares only with those.
    const INT_PTR nFirstNew = m_arrPrograms.GetSize();
    for (INT_PTR i = 0; i < files.GetSize(); i++) {
        CIni ini;
        ini.SetPathName(files[i]);
        CString unid = ini.GetString("Main", "UNID", "");
        // The UNID names the program's cache folder: it must be a name of its
        // own, or one list would overwrite another's.
        BOOL bUsable = IsBareFileName(unid);
        // Case is ignored because Windows folder names ignore it too: "Abc" and "ABC" would share
        // one cache folder. The first descriptor found keeps the name.
        for (INT_PTR j = nFirstNew; bUsable && j < m_arrPrograms.GetSize(); j++)
            bUsable = GetProgram(j)->m_strUNID.CompareNoCase(unid) != 0;
        if (!bUsable)
            continue;
        CUpdateObj* pProgram = new CUpdateObj;
        pProgram->m_strProgramName = ini.GetString("Main", "ProgramName", "");
        pProgram->m_strUNID = unid;
        pProgram->m_strVersion = ini.GetString("Main", "Version", "");
        pProgram->m_strRegKey = ini.GetString("Main", "RegKey", "");
        pProgram->m_strListUrl = ini.GetString("Main", "ls", "");
        pProgram->m_strCacheRoot = cache;
        pProgram->m_pMacros = m_pMacros.get();
        m_arrPrograms.Add(pProgram);
    }
    // Counts records of earlier calls as well, so TRUE does not prove that this call added one.
    return m_arrPrograms.GetSize() > 0;
}

void CUpdateManager::FillProductList(CListCtrl* pList) const
{
    for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); i++)
        pList->InsertItem(pList->GetItemCount(), GetProgram(i)->m_strProgramName);
}

void CUpdateManager::StopDownload()
{
    // Does nothing between downloads, when there is no event to set.
    if (m_pRunningStop != NULL)
        m_pRunningStop->Set();
}

BOOL CUpdateManager::Fail(int result)
{
    m_nResult = result;
    return FALSE;
}

BOOL CUpdateManager::Download(HWND notifyWnd, const CString& url, const CString& localFile)
{
    CHttpEngine engine;
    engine.m_strUrl = url;
    engine.m_strLocalFile = localFile;
    engine.m_strName = GetEngineName();
    engine.m_nMode = 1;
    engine.SetParentWindow(notifyWnd);
    // The event belongs to the local engine, so the pointer may be used only until the wait below
    // returns. It is set before the start so that a Cancel arriving during the wait finds it, and
    // cleared before the engine goes out of scope.
    m_pRunningStop = &engine.m_evStop;
    engine.StartDownload();
    BOOL bEnded = engine.m_evRunning.WaitUntilReset(INFINITE);
    m_pRunningStop = NULL;
    // The wait also ends after a stop, so the stop event is what tells a cancelled download from a
    // finished one.
    return bEnded && !engine.m_evStop.IsSet();
}

// The last part of the package's URL; a second URL with the same last part
// gets a name of its own, so one package never overwrites another.
CString CUpdateManager::PackageCachePath(CUpdateObj* pProgram, INT_PTR nFile)
{
    CXMLFileObj* pFile = pProgram->GetFile(nFile);
    // An empty path is returned when the last part of the URL is no plain file name; Run reports
    // that as a failed download.
    CString name = SplitFileName(pFile->m_strDownloadLocation, NULL);
    if (!IsBareFileName(name))
        return CString();
    CString path = pProgram->GetCachePath(name);
    // If "a.zip" is taken by another URL, "2-a.zip" is tried, then "3-a.zip". Only earlier entries
    // are compared, as later ones have no path yet. Entries with the same URL share one path,
    // since they name the same package.
    for (int n = 2;; n++) {
        BOOL bTaken = FALSE;
        for (INT_PTR i = 0; i < nFile && !bTaken; i++) {
            CXMLFileObj* pOther = pProgram->GetFile(i);
            bTaken = pOther->m_strPackagePath.CompareNoCase(path) == 0 &&
                     pOther->m_strDownloadLocation != pFile->m_strDownloadLocation;
        }
        if (!bTaken)
            return path;
        CString numbered;
        numbered.Format("%d-%s", n, (LPCSTR)name);
        path = pProgram->GetCachePath(numbered);
    }
}

BOOL CUpdateManager::Run(HWND notifyWnd)
{
    m_nDownloaded = 0;
    m_pRunningStop = NULL;
    if (m_arrPrograms.GetSize() == 0)
        return FALSE;

    // Lists.
    for (INT_PTR p = 0; p < m_arrPrograms.GetSize(); p++) {
        CUpdateObj* pProgram = GetProgram(p);
        pProgram->m_pSystem = m_pSystem;
        // Entries of an earlier run go first; otherwise a program whose new list is skipped as
        // empty would keep its old decisions.
        pProgram->RemoveAllFiles();
        if (!Download(notifyWnd, pProgram->GetListUrl(), pProgram->GetCachePath("Update.xml")))
            return Fail(kConnectFailed);
    }
    if (m_evAbort.IsSet())
        return Fail(kAborted);

    // Decisions. A list that short lists nothing for its program.
    for (INT_PTR p = 0; p < m_arrPrograms.GetSize(); p++) {
        CUpdateObj* pProgram = GetProgram(p);
        // 75 bytes or fewer skips the program, 76 is parsed. A negative size is not taken for an
        // empty list but goes on to the parser, which fails if it cannot load the file.
        LONGLONG size = GetFileSize64(pProgram->GetCachePath("Update.xml"));
        if (size >= 0 && size <= kEmptyListSize)
            continue;
        if (!pProgram->ParseUpdateList())
            return Fail(kParseFailed);
        if (m_evAbort.IsSet())
            return Fail(kAborted);
    }

    // Packages.
    for (INT_PTR p = 0; p < m_arrPrograms.GetSize(); p++) {
        CUpdateObj* pProgram = GetProgram(p);
        for (INT_PTR f = 0; f < pProgram->GetFileCount(); f++) {
            CXMLFileObj* pFile = pProgram->GetFile(f);
            if (!pFile->m_bNeedsUpdate)
                continue;
            // Stored before the download because PackageCachePath compares later entries with it,
            // and the extraction stage opens the package by it.
            pFile->m_strPackagePath = PackageCachePath(pProgram, f);
            if (pFile->m_strPackagePath.IsEmpty() ||
                !Download(notifyWnd, pFile->m_strDownloadLocation, pFile->m_strPackagePath))
                return Fail(kDownloadFailed);
            m_nDownloaded++;
        }
    }

    // Extraction and checks: nothing is installed unless every file passed.
    BOOL bFailed = FALSE;
    for (INT_PTR p = 0; p < m_arrPrograms.GetSize(); p++) {
        CUpdateObj* pProgram = GetProgram(p);
        for (INT_PTR f = 0; f < pProgram->GetFileCount(); f++) {
            CXMLFileObj* pFile = pProgram->GetFile(f);
            if (!pFile->m_bNeedsUpdate)
                continue;
            CString folder;
            // Takes the folder part with its closing backslash, because InstallFromPackage joins
            // folder and name without adding one.
            SplitFileName(pProgram->GetCachePath(pFile->m_strFileName), &folder);
            if (!pProgram->InstallFromPackage(pFile->m_strPackagePath, folder, pFile->m_strFileName)) {
                bFailed = TRUE;
                // Leaves only this program's entries; the other programs are still extracted
                // before the run fails.
                break;
            }
        }
    }
    if (bFailed)
        return Fail(kExtractFailed);

    // Installation.
    BOOL bInstallFailed = FALSE;
    // A failure here does not hold back the other programs, whose files have all been extracted
    // and checked by now.
    for (INT_PTR p = 0; p < m_arrPrograms.GetSize(); p++) {
        CUpdateObj* pProgram = GetProgram(p);
        if (!pProgram->ApplyUpdates(pProgram->GetCachePath(CString())))
            bInstallFailed = TRUE;
    }
    // Runs even after a failed installation, because files handled before the failure may still
    // wait for a restart.
    for (INT_PTR p = 0; p < m_arrPrograms.GetSize(); p++) {
        CUpdateObj* pProgram = GetProgram(p);
        for (INT_PTR f = 0; f < pProgram->GetFileCount(); f++) {
            if (pProgram->GetFile(f)->m_bRestartNeeded)
                g_bRestartNeeded = TRUE;
        }
    }
    if (bInstallFailed)
        return Fail(kInstallFailed);
    return TRUE;
}
