// The data pages inside a wizard host window that stands in for the main
// window, with the job's folder, the settings and the engine's selection
// that the pages change put back afterwards.
#pragma once
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <utility>
#include <vector>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CKPage_DataFolderView.h"
#include "CKPage_DataView.h"
#include "CWizardHost.h"
#include "FrameFixture.h"

class FakeWizardWindow : public CDialog, public CWizardHost
{
public:
    FakeWizardWindow() : CDialog(IDD_FRAME_WINDOW) {}
    void GoToPage(UINT pageId) override { wentTo.push_back(pageId); }
    int UpdateSideBar(int, BOOL) override { return 0; }
    int UpdateSideBarPage(int group, UINT pageId) override
    {
        sideBar.push_back(std::make_pair(group, pageId));
        return 0;
    }
    UINT GetCurrentPageId() override { return host.GetCurrentPageDlg(); }
    void ResetPages(UINT) override {}
    CKPropertiesPages* GetWizardPages() override { return &host; }

    CKPropertiesPages host;
    std::vector<UINT> wentTo;
    std::vector<std::pair<int, UINT>> sideBar;

protected:
    void OnOK() override {}
    void OnCancel() override {}
};

class DataPages : public ::testing::Test
{
protected:
    enum { kClientWidth = 700, kClientHeight = 500 };

    void SetUp() override;
    void TearDown() override;

    // The two pages in the host, in the main window's order; not created.
    void AddPages();
    // Makes a page current; TRUE when the host switched.
    BOOL Show(UINT templateId);
    CKPage_DataView* DataView() { return m_pDataView; }
    CKPage_DataFolderView* MyFolders() { return m_pMyFolders; }
    // The page object put in place of a destroyed one, as a reset does.
    void RebuildPages();

    CString JobFile(const char* name) { return theBackupManager.m_ProjectDataManager.GetJobFilePath(name, TRUE); }
    // Lets a running size count end (it talks to the tree through this thread).
    void WaitForSizeCount();

    // The fixture tree below the test's folder:
    //   Tree\f1.txt (5 bytes), Tree\f2.doc (3), Tree\README (1), Tree\Sub\deep.doc (10)
    std::string MakeTree();
    HTREEITEM Reach(const std::string& path);
    // Ticks the tree's caret item with the space key, as a person does.
    void TickWithSpace(HTREEITEM hItem);
    // The list row whose name is shown as text, -1 when none.
    int Row(const char* text);

    qxtest::AllowDialogs m_allow;
    FakeWizardWindow m_wnd;
    CKPage_DataView* m_pDataView = nullptr;
    CKPage_DataFolderView* m_pMyFolders = nullptr;
    std::string m_folder;

private:
    CWinThread m_thread;
    CWinThread* m_pPreviousThread = nullptr;
    PFNSHGETFOLDERPATHA m_pfnPrevious = nullptr;
    CString m_savedJobName;
    int m_savedSplitter = 0;
    int m_savedShowHidden = 0;
    BOOL m_savedImported = FALSE;
};
