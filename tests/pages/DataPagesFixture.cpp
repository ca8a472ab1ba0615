/*
 * Puts a wizard window with a page host around the data pages and gives the engine known job
 * values for each test. SetUp reroutes the application data folder and saves what it overwrites
 * before any window exists; TearDown destroys the windows first and then puts the values back. A
 * test calls AddPages before Show, because Show picks a page by the position AddPages gave it.
 */
#include "DataPagesFixture.h"

#include "CFileFiltersObj.h"
#include "CFolderTreeCtrl.h"
#include "CPidl.h"
#include "CShellListCtrl.h"

namespace {

// Kept at file scope because TestFolderPath is called through a plain function pointer and has no
// object to read them from.
std::string g_appData;
PFNSHGETFOLDERPATHA g_pfnReal = NULL;

HRESULT WINAPI TestFolderPath(HWND hWnd, int csidl, HANDLE hToken, DWORD flags, LPSTR path)
{
    // Callers may add flag bits to the folder id: CSIDL_APPDATA with CSIDL_FLAG_CREATE is 0x801A,
    // which masks down to 0x1A and still matches.
    if ((csidl & ~CSIDL_FLAG_MASK) == CSIDL_APPDATA) {
        lstrcpynA(path, g_appData.c_str(), MAX_PATH);
        return S_OK;
    }
    return g_pfnReal(hWnd, csidl, hToken, flags, path);
}

void ClearRules()
{
    theBackupManager.m_ProjectDataManager.ClearFileFilters();
}

}  // namespace

void DataPages::SetUp()
{
    m_folder = qxtest::TestFolder();
    g_appData = m_folder + "\\AppData";
    ::CreateDirectoryA(g_appData.c_str(), NULL);
    // Read before the replacement goes in; in the other order TestFolderPath could end up
    // forwarding to itself.
    g_pfnReal = GetSHGetFolderPath();
    m_pfnPrevious = SetSHGetFolderPath(TestFolderPath);

    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    m_savedJobName = job.m_csJobName;
    m_savedImported = job.m_bImportedSelection;
    job.m_csJobName = "Data pages";
    job.m_bImportedSelection = FALSE;
    ClearRules();
    m_savedSplitter = theGlobals.m_Registry.ShellSplitter;
    m_savedShowHidden = theGlobals.m_Registry.ShowHiddenFolders;
    theGlobals.m_Registry.ShellSplitter = 100;
    theGlobals.m_Registry.ShowHiddenFolders = 0;
    theBackupManager.ClearItemSizes();

    ASSERT_TRUE(m_wnd.Create(IDD_FRAME_WINDOW, NULL));
    SetClientSize(m_wnd.m_hWnd, kClientWidth, kClientHeight);
    // The window has to be shown, since IsWindowVisible is true for a page only when its parents
    // are visible too.
    m_wnd.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    ASSERT_TRUE(m_wnd.host.Create(&m_wnd, CRect(0, 0, kClientWidth, kClientHeight), KPAGES_NEXT | KPAGES_PREVIOUS,
                                  0xFFFF));
    // The thread's main window is the wizard host the pages ask for.
    m_thread.m_pMainWnd = &m_wnd;
    m_pPreviousThread = AfxGetThread();
    AfxSetThread(&m_thread);
    qxtest::PumpMessages();
}

void DataPages::TearDown()
{
    // Windows go while m_thread still names m_wnd, so a page that asks for the wizard host while
    // closing finds it.
    if (::IsWindow(m_wnd.m_hWnd))
        m_wnd.DestroyWindow();
    m_thread.m_pMainWnd = NULL;
    AfxSetThread(m_pPreviousThread);
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.m_csJobName = m_savedJobName;
    job.m_bImportedSelection = m_savedImported;
    ClearRules();
    theGlobals.m_Registry.ShellSplitter = m_savedSplitter;
    theGlobals.m_Registry.ShowHiddenFolders = m_savedShowHidden;
    theBackupManager.ClearItemSizes();
    SetSHGetFolderPath(m_pfnPrevious);
}

void DataPages::AddPages()
{
    m_wnd.host.InsertPage(CKPage_DataView::kPageId, m_pDataView = new CKPage_DataView, KPAGE_SHOWBAR, FALSE);
    m_wnd.host.InsertPage(CKPage_DataFolderView::kPageId, m_pMyFolders = new CKPage_DataFolderView, KPAGE_SHOWBAR,
                          FALSE);
}

void DataPages::RebuildPages()
{
    // The member takes the new page as the argument is evaluated, so references a test took from
    // the old page, such as its tree, end here.
    m_wnd.host.DestroyPage(CKPage_DataView::kPageId, m_pDataView = new CKPage_DataView);
    m_wnd.host.DestroyPage(CKPage_DataFolderView::kPageId, m_pMyFolders = new CKPage_DataFolderView);
}

BOOL DataPages::Show(UINT templateId)
{
    // AddPages put them first, in this order.
    const int index = templateId == CKPage_DataView::kPageId ? 0 : 1;
    return m_wnd.host.SetPage(index);
}

void DataPages::WaitForSizeCount()
{
    CDataShellFolders& folders = theBackupManager.m_DataShellFolders;
    // The turns are limited so that a stuck count fails the test instead of hanging it.
    for (int i = 0; i < 1000 && folders.IsSizeThreadRunning(); ++i)
        qxtest::PumpMessages(10);
    ASSERT_FALSE(folders.IsSizeThreadRunning()) << "the size count did not end";
}

std::string DataPages::MakeTree()
{
    const std::string root = m_folder + "\\Tree";
    ::CreateDirectoryA(root.c_str(), NULL);
    ::CreateDirectoryA((root + "\\Sub").c_str(), NULL);
    qxtest::WriteFileBytes(root + "\\f1.txt", "hello");
    qxtest::WriteFileBytes(root + "\\f2.doc", "abc");
    qxtest::WriteFileBytes(root + "\\README", "r");
    qxtest::WriteFileBytes(root + "\\Sub\\deep.doc", "0123456789");
    return root;
}

HTREEITEM DataPages::Reach(const std::string& path)
{
    CFolderTreeCtrl* pTree = m_pMyFolders->GetTree();
    LPITEMIDLIST pidl = pTree->PathToPidl(path.c_str());
    EXPECT_NE(nullptr, pidl) << path;
    HTREEITEM hItem = pidl != NULL ? pTree->FindItemByPidl(pidl, TRUE, NULL) : NULL;
    // The item list is only needed for the lookup and is released here; the tree item stays valid
    // without it.
    CPidl::Free(pidl);
    return hItem;
}

void DataPages::TickWithSpace(HTREEITEM hItem)
{
    CFolderTreeCtrl* pTree = m_pMyFolders->GetTree();
    // The key acts on the caret item, so the selection has to move first.
    pTree->SelectItem(hItem);
    pTree->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
}

int DataPages::Row(const char* text)
{
    CShellListCtrl* pList = m_pMyFolders->GetList();
    for (int i = 0; i < pList->GetItemCount(); ++i) {
        if (pList->GetItemText(i, 0) == text)
            return i;
    }
    return -1;
}
