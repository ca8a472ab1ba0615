#include "CRestoreStubApp.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "CBackupManager.h"
#include "CDataApplicationObject.h"
#include "CGlobals.h"
#include "CKPage_DataRestoreBrowse.h"
#include "CRestoreStubDlg.h"
#include "CSfxWelcomeDlg.h"
#include "FileFunctions.h"
#include "StubFolders.h"

namespace {

const char kCopyName[] = "KelvaneEXE_SFX1.exe";

BOOL IsFolder(const CString& path)
{
    const DWORD attr = ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL IsFile(const CString& path)
{
    const DWORD attr = ::GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('\\');
    CString folder = slash >= 0 ? path.Left(slash) : CString();
    if (folder.GetLength() == 2 && folder[1] == ':')
        folder += '\\';
    return folder;
}

// A new folder of the temporary folder that this call created: a unique name
// from GetTempFileName, and CreateDirectory must make it (an existing folder
// or link is never taken).
CString NewPrivateFolder()
{
    char temp[MAX_PATH + 1] = "";
    if (!::GetTempPathA(MAX_PATH + 1, temp))
        return CString();
    for (int i = 0; i < 100; ++i) {
        char file[MAX_PATH] = "";
        if (!::GetTempFileNameA(temp, "QXR", 0, file))
            return CString();
        ::DeleteFileA(file);
        CString folder = file;
        folder += ".d";
        if (::CreateDirectoryA(folder, NULL))
            return folder;
    }
    return CString();
}

}  // namespace

CRestoreStubApp::CRestoreStubApp() : m_bComStarted(FALSE) {}

BOOL CRestoreStubApp::InitInstance()
{
    if (__argc > 1 && m_lpCmdLine != NULL)
        m_strArguments = m_lpCmdLine;
    m_strArguments.Trim();
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);
    m_bComStarted = SUCCEEDED(::CoInitialize(NULL));

    InitStubSettings();
    // The stub's work folder is its own for the whole run: the engine's
    // resets keep it and only make it again when it is gone.
    CProjectDataManager::SetWorkFolderMaker([] { CreateStubTempFolder(); });
    theGlobals.LoadResources();
    // The templates and pages live in this file.
    theGlobals.m_strResourceModule = theGlobals.m_Registry.m_strProgramFile;
    theGlobals.m_strPagesModule = theGlobals.m_Registry.m_strProgramFile;
    CDataApplicationObject::UseForLoadedDefinitions();
    m_strIndexPath.Empty();

    const BOOL bMarker = CBackupManager::ValidateExeFile(theGlobals.m_Registry.m_strProgramFile);
    if (bMarker && m_strArguments.IsEmpty()) {
        // Not the main window: the end of that would end the main window's
        // loop that follows before it starts.
        CSfxWelcomeDlg welcome;
        const INT_PTR result = welcome.DoModal();
        if (result != IDOK)
            return FALSE;
        m_strIndexPath = welcome.m_strIndexPath;
        theGlobals.m_strLibraryFallbackPath = welcome.m_strLibraryPath;
    }
    if (!m_strArguments.IsEmpty())
        TakeArgument();

    const UINT drive = GetDriveTypeOfPath(theGlobals.m_Registry.m_strProgramFile);
    if ((drive == DRIVE_REMOVABLE || drive == DRIVE_CDROM) && RestartFromTemporaryCopy()) {
        KeepStubWorkFolder();
        return FALSE;
    }

    CKPage_DataRestoreBrowse::SetStubPaths(m_strIndexPath, theGlobals.m_Registry.m_strProgramFolder);
    CRestoreStubDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = NULL;
    return FALSE;
}

void CRestoreStubApp::TakeArgument()
{
    const CString argument = StripQuotes(m_strArguments);
    if (argument.IsEmpty())
        return;
    if (IsFolder(argument)) {
        ::SetCurrentDirectoryA(argument);
        theGlobals.m_Registry.m_strProgramFolder = argument;
        return;
    }
    if (IsFile(argument)) {
        m_strIndexPath = argument;
        theGlobals.m_Registry.m_strProgramFolder = FolderOf(argument);
        // An archive in a work folder that the instance restarting this one
        // extracted: this copy removes that folder when it ends.
        SetHandedWorkFolder(FolderOf(argument));
    }
}

BOOL CRestoreStubApp::RestartFromTemporaryCopy()
{
    const CString folder = NewPrivateFolder();
    if (folder.IsEmpty())
        return FALSE;
    const CString target = folder + "\\" + kCopyName;
    // A new file in the new folder, never over anything already there.
    if (!::CopyFileA(theGlobals.m_Registry.m_strProgramFile, target, TRUE)) {
        ::RemoveDirectoryA(folder);
        return FALSE;
    }
    const CString& argumentPath = m_strIndexPath.IsEmpty() ? theGlobals.m_Registry.m_strProgramFolder : m_strIndexPath;
    const CString parameters = " \"" + argumentPath + "\"";
    HINSTANCE h = ::ShellExecuteA(NULL, "open", target, parameters, theGlobals.m_Registry.m_strProgramFolder,
                                  SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(h) <= 32) {
        ::DeleteFileA(target);
        ::RemoveDirectoryA(folder);
        return FALSE;
    }
    return TRUE;
}

int CRestoreStubApp::ExitInstance()
{
    if (m_bComStarted) {
        ::CoUninitialize();
        m_bComStarted = FALSE;
    }
    DeleteStubTempFolder();
    CWinApp::ExitInstance();
    return 0;
}
