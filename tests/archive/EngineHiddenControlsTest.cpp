/*
 * Exercises the engine's calls that create trees and lists nobody sees, and the way it reports
 * errors. Each control comes back as a bare HWND, and its MFC object is found through the
 * permanent handle map, so a test reads the object's members that way and ends with DestroyControl
 * to release window and object. The parent depends on the current MFC thread: with a main window
 * the control goes under it, without one the engine makes a parent of its own. The fixture clears
 * that thread and restores the hidden-folders setting, as both would outlast a test.
 */
#include <afxwin.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CShellTreeCtrl.h"
#include "JobTestFixture.h"
#include "TestSupport.h"

namespace {

std::string ClassOf(HWND hWnd)
{
    // Starts empty, so a failed lookup returns "" and the class comparison fails on it.
    char name[64] = "";
    ::GetClassNameA(hWnd, name, sizeof(name));
    return name;
}

// Destroys a hidden control the way its callers do.
void DestroyControl(HWND hWnd)
{
    // Looks in the permanent map alone, so a window without a lasting MFC object gives NULL here,
    // where FromHandle would have made a temporary wrapper.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    ASSERT_NE(nullptr, pWnd);
    // The window goes first, while its object is still whole. The object stays allocated after
    // that and needs its own delete.
    pWnd->DestroyWindow();
    delete pWnd;
}

// The shell's own name for an item-id list.
std::string ShellName(LPCITEMIDLIST pidl)
{
    SHFILEINFOA sfi = {};
    ::SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl), 0, &sfi, sizeof(sfi), SHGFI_PIDL | SHGFI_DISPLAYNAME);
    return sfi.szDisplayName;
}

class EngineHiddenControls : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        // Saved after the base set-up, so TearDown puts back the value in force when the test body
        // began.
        m_savedShowHidden = theGlobals.m_Registry.ShowHiddenFolders;
    }
    void TearDown() override
    {
        theGlobals.m_Registry.ShowHiddenFolders = m_savedShowHidden;
        // A failed ASSERT leaves a test early, and the thread set there is a local CWinThread.
        // Clearing it here keeps a pointer to a dead object from staying behind.
        AfxSetThread(NULL);
        JobTestFixture::TearDown();
    }
    int m_savedShowHidden = 0;
};

TEST_F(EngineHiddenControls, ControlsUnderTheMainWindowOrTheEnginesOwn)
{
    struct Case
    {
        const char* name;
        HWND (CBackupManager::*create)();
        int id;
        const char* windowClass;
        bool visibleStyle;
    };
    // The shell tree and the program list share id 5005, so the class name is what tells them
    // apart.
    const Case kCases[] = {
        {"temp tree", &CBackupManager::Backup_CreateHiddenTempTree, 5000, WC_TREEVIEWA, false},
        {"shell tree", &CBackupManager::Backup_CreateHiddenShellTree, 5005, WC_TREEVIEWA, false},
        {"program list", &CBackupManager::Backup_CreateHiddenTempListCtrl, 5005, WC_LISTVIEWA, true},
    };
    CWnd mainWnd;
    // Created without WS_VISIBLE and not shown later. The list has the visible style and still
    // counts as invisible under it, because IsWindowVisible also looks at the parents.
    ASSERT_TRUE(mainWnd.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200),
                                 NULL, 0));
    CWinThread thread;
    for (bool withMain : {false, true}) {
        AfxSetThread(withMain ? &thread : NULL);
        thread.m_pMainWnd = &mainWnd;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (withMain ? " under the main window" : " without one"));
            // A new engine for each case has no hidden parent yet, so m_hHiddenParent shows what
            // this one call did.
            CBackupManager engine;
            HWND hWnd = (engine.*c.create)();
            ASSERT_NE(nullptr, hWnd);
            EXPECT_EQ(c.windowClass, ClassOf(hWnd));
            EXPECT_EQ(c.id, ::GetDlgCtrlID(hWnd));
            EXPECT_EQ(c.visibleStyle, (::GetWindowLongA(hWnd, GWL_STYLE) & WS_VISIBLE) != 0);
            EXPECT_FALSE(::IsWindowVisible(hWnd));
            RECT rc = {};
            ::GetWindowRect(hWnd, &rc);
            EXPECT_EQ(0, rc.right - rc.left);
            HWND hParent = ::GetParent(hWnd);
            if (withMain) {
                EXPECT_EQ(mainWnd.m_hWnd, hParent);
                EXPECT_EQ(nullptr, engine.m_hHiddenParent);
            } else {
                EXPECT_EQ(engine.m_hHiddenParent, hParent);
                EXPECT_EQ(nullptr, ::GetParent(hParent));
                EXPECT_FALSE(::IsWindowVisible(hParent));
            }
            DestroyControl(hWnd);
        }
    }
    // Not as the main window: its end would end the thread's loop.
    AfxSetThread(NULL);
    mainWnd.DestroyWindow();
}

TEST_F(EngineHiddenControls, TreesAreReadyToUse)
{
    CBackupManager engine;
    HWND hTemp = engine.Backup_CreateHiddenTempTree();
    ASSERT_NE(nullptr, hTemp);
    EXPECT_NE(nullptr, TreeView_GetImageList(hTemp, TVSIL_STATE));  // check boxes installed
    DestroyControl(hTemp);

    for (int showHidden : {0, 1}) {
        SCOPED_TRACE(showHidden);
        // Set before the call, since the tree must have taken the setting over by the time it is
        // returned.
        theGlobals.m_Registry.ShowHiddenFolders = showHidden;
        HWND hShell = engine.Backup_CreateHiddenShellTree();
        ASSERT_NE(nullptr, hShell);
        auto* pTree = static_cast<CShellTreeCtrl*>(CWnd::FromHandlePermanent(hShell));
        ASSERT_NE(nullptr, pTree);
        EXPECT_EQ(showHidden, pTree->m_bShowHidden);
        EXPECT_TRUE(pTree->m_bShowFiles);
        EXPECT_NE(nullptr, TreeView_GetImageList(hShell, TVSIL_STATE));
        EXPECT_NE(nullptr, TreeView_GetImageList(hShell, TVSIL_NORMAL));  // the system's icons
        HTREEITEM hRoot = pTree->GetRootItem();
        ASSERT_NE(nullptr, hRoot);
        // Filled from the shell: the first item is what the shell calls it.
        ASSERT_NE(nullptr, pTree->GetItemPidl(hRoot));
        // Comparing with the shell's own answer instead of a fixed text keeps the check
        // independent of the Windows language.
        EXPECT_EQ(ShellName(pTree->GetItemPidl(hRoot)), std::string(pTree->GetItemText(hRoot)));
        DestroyControl(hShell);
    }

    HWND hList = engine.Backup_CreateHiddenTempListCtrl();
    ASSERT_NE(nullptr, hList);
    auto* pList = static_cast<CCheckListCtrl*>(CWnd::FromHandlePermanent(hList));
    EXPECT_FALSE(pList->m_bSortEnabled);
    struct Column
    {
        const char* text;
        int width;
    };
    const Column kColumns[] = {{"Program Name", 240}, {"Version", 80}, {"Category", 110}, {"Subcategory", 110}};
    HWND hHeader = ListView_GetHeader(hList);
    // Stops on a wrong count, since the loop below uses the table's positions as column numbers.
    ASSERT_EQ(static_cast<int>(std::size(kColumns)), Header_GetItemCount(hHeader));
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); i++) {
        SCOPED_TRACE(kColumns[i].text);
        char text[64] = "";
        LVCOLUMNA col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = text;
        col.cchTextMax = sizeof(text);
        ASSERT_TRUE(ListView_GetColumn(hList, i, &col));
        EXPECT_STREQ(kColumns[i].text, text);
        EXPECT_EQ(kColumns[i].width, col.cx);
    }
    DestroyControl(hList);
}

TEST_F(EngineHiddenControls, ShowErrorAsksOrLogs)
{
    CBackupManager engine;
    {
        // The inner block ends this script before the next one is set up, so the two never
        // overlap.
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        engine.ShowError(32);
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(AFX_PROMPT::messageBox, prompts.Seen()[0].kind);
        EXPECT_EQ("Failed to create Temp Tree", prompts.Seen()[0].text);
        // MB_TYPEMASK keeps just the button bits, so an icon flag in the type makes no difference.
        EXPECT_EQ(static_cast<UINT>(MB_OK), prompts.Seen()[0].type & MB_TYPEMASK);
        EXPECT_EQ(0, engine.m_arrRunReport.GetSize());
    }
    engine.m_bUnattendedRun = TRUE;
    qxtest::ScriptedPrompts prompts;  // nothing may be asked now
    engine.ShowError(31);
    EXPECT_TRUE(prompts.Seen().empty());
    // The attended call put its text in the box and left the report empty, so this one line comes
    // from code 31.
    ASSERT_EQ(1, engine.m_arrRunReport.GetSize());
    EXPECT_STREQ("Windows fonts path does not exist", engine.m_arrRunReport[0]);
}

}  // namespace
