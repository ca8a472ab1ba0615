/*
 * Sets up and clears what the restore tests share in the one global engine: the work folder, a
 * host window and the engine's restore lists. SetUp and TearDown mirror each other, with the base
 * fixture first in and last out.
 */
#include "RestoreFixture.h"

#include "TestSupport.h"

void RestoreFixture::SetUp()
{
    EngineTestFixture::SetUp();
    CBackupManager& engine = theBackupManager;
    m_savedWorkFolder = engine.m_ProjectDataManager.m_csWorkFolder;
    ::CreateDirectoryA(WorkFolder(), NULL);
    engine.m_ProjectDataManager.m_csWorkFolder = WorkFolder();
    m_hHost = ::CreateWindowExA(0, "STATIC", "restore test", WS_POPUP, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(m_hHost != NULL);
}

void RestoreFixture::TearDown()
{
    CBackupManager& engine = theBackupManager;
    // A seam left here could refer to locals of the finished test.
    engine.m_fnExtractSeam = nullptr;
    engine.m_arrBackupTreeItems.RemoveAll();
    engine.m_DataMainFiles.ClearAll();
    engine.CDataBase::ClearAll();
    engine.m_pDataView = NULL;
    engine.m_ArchiveState.Reset();
    engine.m_ProjectDataManager.m_csWorkFolder = m_savedWorkFolder;
    if (m_hHost != NULL)
        ::DestroyWindow(m_hHost);
    EngineTestFixture::TearDown();
}

CString RestoreFixture::MakeFile(const CString& relative, const std::string& bytes)
{
    CString path = Folder() + "\\" + relative;
    // Starts behind the test folder's own separator and creates parents first: for
    // Checks\bad.wab.xbak\inside.txt it makes Checks, then Checks\bad.wab.xbak.
    for (int n = path.Find('\\', Folder().GetLength() + 1); n >= 0; n = path.Find('\\', n + 1))
        ::CreateDirectoryA(path.Left(n), NULL);
    qxtest::WriteFileBytes(path.GetString(), bytes);
    return path;
}

RestoreFixture::RestoreTree::RestoreTree(HWND hHost)
{
    m_tree.EnableCheckBoxs(TRUE);
    m_tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(hHost), 5003);
    m_tree.Intilize();
}

RestoreFixture::RestoreTree::~RestoreTree()
{
    // Must run before TearDown destroys the host, the tree's parent.
    m_tree.DestroyWindow();
}
