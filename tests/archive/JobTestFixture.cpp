/*
 * Gives each test a known process-wide state and puts the former one back. SetUp loads the
 * language module, replaces the shell folder function and saves the settings and drive lists;
 * TearDown restores them from the same members. Because the changed state is global, tests on this
 * fixture cannot run side by side in one process.
 */
#include "JobTestFixture.h"

#include <shlobj.h>

#include "TestSupport.h"

namespace {

std::string g_appData;
PFNSHGETFOLDERPATHA g_pfnReal = NULL;

HRESULT WINAPI TestFolderPath(HWND hWnd, int csidl, HANDLE hToken, DWORD flags, LPSTR path)
{
    // Flags such as CSIDL_FLAG_CREATE share the integer with the folder number, so they are masked
    // off first; other folders still reach the real function.
    if ((csidl & ~CSIDL_FLAG_MASK) == CSIDL_APPDATA) {
        lstrcpynA(path, g_appData.c_str(), MAX_PATH);
        return S_OK;
    }
    return g_pfnReal(hWnd, csidl, hToken, flags, path);
}

void CopySettings(CMRegistryData& to, const CMRegistryData& from)
{
    to.TempType = from.TempType;
    to.TempUserPath = from.TempUserPath;
    to.EnableCataloging = from.EnableCataloging;
    to.Cata_Index = from.Cata_Index;
    to.CDWXP_ImportSessions = from.CDWXP_ImportSessions;
    to.m_strProgramFolder = from.m_strProgramFolder;
}

}  // namespace

void JobTestFixture::SetUp()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dll(path);
    dll = dll.substr(0, dll.rfind('\\') + 1) + "QXRLang.dll";
    m_hLang = LoadLibraryA(dll.c_str());
    ASSERT_TRUE(m_hLang != NULL) << dll;
    m_hPreviousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(m_hLang);

    m_folder = qxtest::TestFolder();
    m_appData = m_folder + "\\AppData";
    CreateDirectoryA(m_appData.c_str(), NULL);
    g_appData = m_appData;
    // Taken before the hook goes in; read afterwards it would return TestFolderPath, which would
    // then call itself without end.
    g_pfnReal = GetSHGetFolderPath();
    m_pfnPrevious = SetSHGetFolderPath(TestFolderPath);

    CopySettings(m_savedSettings, theGlobals.m_Registry);
    m_savedFixed.Copy(theGlobals.m_Drives.m_FixedDrives);
    m_savedRemovable.Copy(theGlobals.m_Drives.m_RemovableDrives);
    // Work folders go to the test's own folder unless a test says otherwise.
    theGlobals.m_Registry.TempType = 1;
    theGlobals.m_Registry.TempUserPath = Folder() + "\\Temp";
}

void JobTestFixture::TearDown()
{
    CopySettings(theGlobals.m_Registry, m_savedSettings);
    theGlobals.m_Drives.m_FixedDrives.Copy(m_savedFixed);
    theGlobals.m_Drives.m_RemovableDrives.Copy(m_savedRemovable);
    SetSHGetFolderPath(m_pfnPrevious);
    // The handle must leave the module before FreeLibrary unloads it.
    AfxSetResourceHandle(m_hPreviousResources);
    if (m_hLang != NULL)
        FreeLibrary(m_hLang);
}

void JobTestFixture::Touch(const CString& path, const std::string& bytes)
{
    qxtest::WriteFileBytes(path.GetString(), bytes);
}

CString JobTestFixture::Text(UINT id)
{
    return qxtest::ResourceText(id);
}
