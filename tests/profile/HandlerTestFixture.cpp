/*
 * Gives a test known start values for the job's fields and empties the engine's run lists and
 * totals, then puts the saved values back. The values are process-wide globals, so a missed one
 * would leak into later tests. SetUp runs the base fixture first and TearDown runs it last, so the
 * base's folders exist for as long as this code uses them. TestTree creates a tree control under a
 * parent window such as m_hHost.
 */
#include "HandlerTestFixture.h"

#include <commctrl.h>

#include "TestSupport.h"

void HandlerTestFixture::SetUp()
{
    JobTestFixture::SetUp();
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    m_nBackupType = job.m_nBackupType;
    m_dwLoadedJob = job.m_dwLoadedJob;
    m_nCompressionType = job.m_nCompressionType;
    m_nIgnoreArchiveFlag = theGlobals.m_Registry.IgnoreArchiveFlag;
    m_nEnableAdvLogging = theGlobals.m_Registry.EnableAdvLogging;
    job.m_nBackupType = 0;
    job.m_dwLoadedJob = 0;
    job.m_nCompressionType = 1;
    theBackupManager.m_DataMainFiles.ClearAll();
    theBackupManager.EmptySourcePaths();
    ResetTotals();
    m_hHost = ::CreateWindowExA(0, "STATIC", "handler test", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(m_hHost != NULL);
}

void HandlerTestFixture::TearDown()
{
    // TearDown also runs after a fatal failure in SetUp, so the window may not exist.
    if (m_hHost != NULL)
        ::DestroyWindow(m_hHost);
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.DeleteWorkFolder(TRUE);
    job.m_nBackupType = m_nBackupType;
    job.m_dwLoadedJob = m_dwLoadedJob;
    job.m_nCompressionType = m_nCompressionType;
    theGlobals.m_Registry.IgnoreArchiveFlag = m_nIgnoreArchiveFlag;
    theGlobals.m_Registry.EnableAdvLogging = m_nEnableAdvLogging;
    theBackupManager.m_DataMainFiles.ClearAll();
    theBackupManager.EmptySourcePaths();
    ResetTotals();
    JobTestFixture::TearDown();
}

CString HandlerTestFixture::MakeFile(const CString& relative, const std::string& bytes)
{
    CString path = Folder() + "\\" + relative;
    // The search starts just past the backslash after Folder(), so "Music\Songs\a.mp3" creates
    // Music, then Music\Songs. CreateDirectoryA fails on a folder that exists, and that result is
    // ignored.
    for (int n = path.Find('\\', Folder().GetLength() + 1); n >= 0; n = path.Find('\\', n + 1))
        ::CreateDirectoryA(path.Left(n), NULL);
    Touch(path, bytes);
    return path;
}

void HandlerTestFixture::ResetTotals()
{
    theBackupManager.m_ullVerifyBytes = 0;
    theBackupManager.m_nVerifyFiles = 0;
    theBackupManager.m_ullVerifyEstimate = 0;
}

TestTree::TestTree(HWND hParent)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    HWND hTree = ::CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | TVS_HASBUTTONS | TVS_CHECKBOXES, 0, 0, 300, 200,
                                   hParent, (HMENU)1, NULL, NULL);
    m_tree.Attach(hTree);
}

TestTree::~TestTree()
{
    m_tree.DestroyWindow();
}
