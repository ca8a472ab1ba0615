// The catalogue browser over a job that the engine backs up twice in the
// test (incremental, a new archive each run): its runs and file lists, the
// catalogue copies it deletes, files put into a folder or opened, and a whole
// run handed to the restore wizard.
#include <afxwin.h>
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CCatalogItemData.h"
#include "CCatalogNode.h"
#include "CCheckListCtrl.h"
#include "CDateTimeFormat.h"
#include "CDlg_Cataloging.h"
#include "COutsideActions.h"
#include "EngineRunWindow.h"
#include "FileFunctions.h"
#include "ModalScript.h"
#include "RestoreArchiveFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

using qxtest::DoModalWith;

// Folder choices answered, programs started only recorded.
class RecordedActions : public COutsideActions
{
public:
    // One started program. content holds the bytes of the opened file as they were at the moment
    // of the call.
    struct Call
    {
        std::string verb, file, parameters, content;
    };
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int) override
    {
        Call call{verb ? verb : "", file ? file : "", parameters ? parameters : ""};
        // A viewer gets the path in its parameters, while a file opened directly is itself the
        // file argument. The quotes are removed, so that "C:\x\new.txt" in quotes becomes a path
        // that can be read.
        std::string opened = call.parameters.empty() ? call.file : call.parameters;
        opened.erase(std::remove(opened.begin(), opened.end(), '"'), opened.end());
        // Read during the call and not by the test later, when the extracted copy may have been
        // replaced or removed.
        call.content = qxtest::ReadFileBytes(opened);
        m_calls.push_back(call);
    }
    // Counts the questions for a folder and answers with m_folder, which is empty until a test
    // sets it.
    CString BrowseForFolder(HWND, LPCSTR, UINT) override
    {
        m_browsed++;
        return m_folder;
    }
    std::vector<Call> m_calls;
    CString m_folder;
    int m_browsed = 0;
};

// Each test works on real archives and catalogue copies written by the engine. Global settings,
// outside actions and the menu seam are replaced for the length of a test.
class CatalogDialog : public EngineTestFixture
{
protected:
    void SetUp() override
    {
        EngineTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        // TearDown puts these back by position, so the order here and the indexes there must stay
        // the same.
        m_saved = {settings.EnableCataloging, settings.Cata_Index, settings.AutoExclude};
        settings.EnableCataloging = 1;
        settings.Cata_Index = 1;
        settings.AutoExclude = 0;
        theDateTimeFormat.Load();
        m_pPreviousActions = SetOutsideActions(&m_actions);
        m_previousTrack = CDlg_Cataloging::s_fnTrackMenu;
        m_src = Folder() + "\\Src";
    }

    void TearDown() override
    {
        // The seam is static and may hold a lambda that captured this fixture, so it must be
        // replaced before the fixture is destroyed.
        CDlg_Cataloging::s_fnTrackMenu = m_previousTrack;
        SetOutsideActions(m_pPreviousActions);
        ResetEngineRun();
        theBackupManager.R_InitializeRestore();
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_saved[0];
        settings.Cata_Index = m_saved[1];
        settings.AutoExclude = m_saved[2];
        EngineTestFixture::TearDown();
    }

    void Write(const CString& rel, const std::string& bytes) { WriteBelow(m_src, rel, bytes); }

    // Performs one complete backup of the source folder and waits for it. The result is the value
    // the engine sends under 6, which is 0 on success; -200 means that the selection could not be
    // built, -100 that the run did not start, and -1 that no end came within a minute.
    int Run()
    {
        CBackupManager& engine = theBackupManager;
        engine.m_DataMainFiles.BuildSelectedItems();
        // The selection is built anew for each run. Without clearing it, the second run would
        // start with the entries of the first.
        engine.EmptySourcePaths();
        engine.m_DataShellFolders.ClearAll();
        engine.m_DataShellFolders.m_fnIsScriptDefinedJob = [] { return TRUE; };
        engine.m_DataShellFolders.S_AddFolder(m_src, TRUE);
        if (engine.m_DataShellFolders.BuildSelectedItems() != 0)
            return -200;
        engine.m_HtmlReport.Empty();
        engine.Backup_CreateLog();
        engine.CheckDestinationSpace(0);
        EngineRunWindow sink;
        if (engine.StartBackup(sink.Handle()) != 0)
            return -100;
        const bool ended = sink.WaitFor({6}, 60000);
        // The end message alone does not show that the run is over, so the running event is
        // awaited too before the caller touches the engine again. Messages still in the queue are
        // then handled while the receiving window exists.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        qxtest::PumpMessages(0);
        return ended ? static_cast<int>(sink.Value(6)) : -1;
    }

    // Two runs of "CatJob": the second changes one file, adds one and
    // removes one. The job is saved, as the browser loads it by name.
    void BackUpTwice()
    {
        NewLocalJob("CatJob", Out(), "cat.qxr");
        CProjectDataManager& job = Job();
        // Incremental with a new archive for each run: the second archive holds the changes, and
        // unchanged files stay in the first. The tests rely on this when they restore b.bin or
        // delete one of the archives.
        job.m_nBackupType = 1;
        job.m_bNewArchiveEachRun = TRUE;
        Write("a.txt", "alpha alpha alpha");
        Write("keep.txt", "kept");
        Write("gone.txt", "removed before the second run");
        // The 30000 bytes are shown as 29.30 KB (30000 / 1024) and keep.txt with its four as 4
        // Bytes, which gives the sorting check a pair that text order would get wrong.
        Write("Sub Dir\\b.bin", qxtest::Noise(30000, 5));
        ASSERT_EQ(0, Run());
        // Taken right after the run, because the next one puts its own archive path in the same
        // place.
        m_firstArchive = theBackupManager.m_csWrittenArchivePath;

        Write("a.txt", "alpha changed");
        FILETIME ft;
        // The third field is the day of the week, which the conversion ignores. A fixed time far
        // from the present makes the file count as modified even if both writes happen within the
        // same tick of the clock.
        SYSTEMTIME st = {2031, 1, 0, 2, 3, 4, 5, 0};
        SystemTimeToFileTime(&st, &ft);
        HANDLE h = CreateFileA(m_src + "\\a.txt", FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
        SetFileTime(h, NULL, NULL, &ft);
        CloseHandle(h);
        Write("Sub Dir\\new.txt", "new in run two");
        DeleteFileA(m_src + "\\gone.txt");
        ASSERT_EQ(0, Run());
        m_secondArchive = theBackupManager.m_csWrittenArchivePath;
        ASSERT_TRUE(job.SaveJob());
        // The browser has to start from an idle engine, without the state of the two runs just
        // made.
        ResetEngineRun();
        theBackupManager.R_InitializeRestore();
    }

    CString JobFolder() const { return CProjectDataManager::GetJobFolderPath("CatJob", FALSE); }

    // Sorted, so that lists taken at different moments can be compared and the copy of the first
    // run comes before that of the second.
    std::vector<std::string> CopiesInJobFolder() const
    {
        CStringArray files;
        theGlobals.ListFolder(files, JobFolder(), "index_kix*", TRUE);
        std::vector<std::string> names;
        for (INT_PTR i = 0; i < files.GetSize(); i++)
            names.push_back(files[i].GetString());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Text(CTreeCtrl& tree, HTREEITEM h) { return tree.GetItemText(h).GetString(); }

    static std::vector<std::string> Children(CTreeCtrl& tree, HTREEITEM hParent)
    {
        std::vector<std::string> texts;
        for (HTREEITEM h = tree.GetChildItem(hParent); h != NULL; h = tree.GetNextSiblingItem(h))
            texts.push_back(Text(tree, h));
        return texts;
    }

    // The index counts from 0 in tree order. With fewer children the walk ends at NULL, which is
    // then returned.
    static HTREEITEM Child(CTreeCtrl& tree, HTREEITEM hParent, int index)
    {
        HTREEITEM h = tree.GetChildItem(hParent);
        while (h != NULL && index-- > 0)
            h = tree.GetNextSiblingItem(h);
        return h;
    }

    // The file names the list shows, sorted.
    static std::vector<std::string> Rows(CDlg_Cataloging& dlg)
    {
        // The first column holds the names. Sorting them keeps the expected lists independent of
        // the order in which the list control shows its rows.
        std::vector<std::string> names;
        for (int i = 0; i < dlg.m_pList->GetItemCount(); i++)
            names.push_back(dlg.m_pList->GetItemText(i, 0).GetString());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The position holds until the list is sorted or filled again, so it is looked up right before
    // each use; -1 means that the file is not listed.
    static int RowOf(CDlg_Cataloging& dlg, const char* name)
    {
        for (int i = 0; i < dlg.m_pList->GetItemCount(); i++)
            if (dlg.m_pList->GetItemText(i, 0) == name)
                return i;
        return -1;
    }

    // Answers the next context menu with a command and keeps which entries it greyed.
    void ChooseFromMenu(UINT command)
    {
        // The replacement returns the command at once without opening a menu. It stays in place
        // until the next call of this function, so one choice can serve several right clicks; a
        // command of 0 stands for a menu closed without a choice.
        CDlg_Cataloging::s_fnTrackMenu = [this, command](CMenu* pMenu, CPoint, CWnd*) {
            m_greyed.clear();
            for (int i = 0; i < static_cast<int>(pMenu->GetMenuItemCount()); i++) {
                // Separators have the id 0 and are left out. The greyed ids are kept in menu
                // order, which is the order the tests expect.
                const UINT id = pMenu->GetMenuItemID(i);
                if (id != 0 && (pMenu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED))
                    m_greyed.push_back(id);
            }
            return command;
        };
    }

    // Files are extracted by a worker, so the event is awaited first. The messages are then pumped
    // for a moment, so that what the dialog does on its own thread afterwards is done before the
    // test looks.
    static void WaitForQuickRestore(CDlg_Cataloging& dlg)
    {
        dlg.m_QuickRestore.m_evRunning.WaitUntilReset(30000);
        qxtest::PumpMessages(50);
    }

    RecordedActions m_actions;
    COutsideActions* m_pPreviousActions = NULL;
    std::function<UINT(CMenu*, CPoint, CWnd*)> m_previousTrack;
    std::vector<UINT> m_greyed;
    std::vector<int> m_saved;
    CString m_src;
    CString m_firstArchive;
    CString m_secondArchive;
};

// For a dialog the prompt text carries the class name. The catalogue itself is shown, and another
// dialog that comes up is cancelled, so that it cannot block the test.
PromptScript* ShowCatalogue(PromptScript& prompts)
{
    prompts.m_onDialog = [](const AFX_PROMPT& prompt) {
        return std::string(prompt.lpszText) == "CDlg_Cataloging" ? AFX_PROMPT_SHOW : IDCANCEL;
    };
    return &prompts;
}

}  // namespace

TEST_F(CatalogDialog, RunsListsAndRestores)
{
    BackUpTwice();
    const std::vector<std::string> copies = CopiesInJobFolder();
    ASSERT_EQ(2u, copies.size());
    // A job without any catalogue copy is left out.
    NewLocalJob("NoRuns", Out(), "none.qxr");
    ASSERT_TRUE(Job().SaveJob());

    PromptScript prompts;
    ShowCatalogue(prompts);
    CDlg_Cataloging dlg;
    // The lambda runs while the dialog is open, so it can drive the controls directly. The checks
    // that follow the call look at what is left after closing.
    const INT_PTR result = DoModalWith(dlg, [&] {
        CTreeCtrl& tree = dlg.m_tree;
        EXPECT_EQ(std::vector<std::string>{"CatJob"}, Children(tree, TVI_ROOT));
        // The splitter shares the width between tree and list.
        CRect treeBefore, listBefore, treeAfter, listAfter;
        tree.GetWindowRect(&treeBefore);
        dlg.m_pList->GetWindowRect(&listBefore);
        // Plays the message the splitter sends after a move of 30 pixels. Both inner edges must
        // shift by that amount while the right edge of the list stays, so the total width is
        // unchanged.
        SPLITTER_NOTIFY moved = {{dlg.m_splitter.m_hWnd, IDC_CAT_SPLITTER, SPN_MOVED}, 30};
        ::SendMessageA(dlg.m_hWnd, WM_NOTIFY, IDC_CAT_SPLITTER, reinterpret_cast<LPARAM>(&moved));
        tree.GetWindowRect(&treeAfter);
        dlg.m_pList->GetWindowRect(&listAfter);
        EXPECT_EQ(treeBefore.right + 30, treeAfter.right);
        EXPECT_EQ(listBefore.left + 30, listAfter.left);
        EXPECT_EQ(listBefore.right, listAfter.right);
        HTREEITEM hJob = tree.GetRootItem();
        const std::vector<std::string> runs = Children(tree, hJob);
        ASSERT_EQ(2u, runs.size());
        // find gives 0 when the text begins with the prefix. What stands in the brackets differs
        // from run to run and is not compared.
        EXPECT_EQ(0u, runs[0].find("Backup Run 1 (")) << runs[0];
        EXPECT_EQ(0u, runs[1].find("Backup Run 2 (")) << runs[1];
        HTREEITEM hRun2 = Child(tree, hJob, 1);
        EXPECT_EQ((std::vector<std::string>{"All files", "New files", "Unchanged files", "Modified files",
                                            "Deleted files"}),
                  Children(tree, hRun2));

        // The run's properties, then each file list of the second run.
        tree.SelectItem(hRun2);
        ASSERT_EQ(9, dlg.m_pList->GetItemCount());
        EXPECT_EQ(CString("CatJob"), dlg.m_pList->GetItemText(0, 1));
        EXPECT_EQ(CString("Enabled"), dlg.m_pList->GetItemText(8, 1));
        qxtest::SaveWindowShot(dlg.m_hWnd, "catalogue_run_properties");
        // A run shows its properties here and not files, so there is nothing for the button to
        // restore. It becomes available with the file lists below.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_CAT_RESTORE)));
        struct Case
        {
            int child;
            std::vector<std::string> rows;
        };
        // Against the first run, a.txt was changed, new.txt added and gone.txt removed, while
        // b.bin and keep.txt stayed. "All files" is the union of the four other lists, so it
        // includes the deleted file too.
        const Case kCases[] = {
            {0, {"a.txt", "b.bin", "gone.txt", "keep.txt", "new.txt"}},
            {1, {"new.txt"}},
            {2, {"b.bin", "keep.txt"}},
            {3, {"a.txt"}},
            {4, {"gone.txt"}},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.child);
            tree.SelectItem(Child(tree, hRun2, c.child));
            EXPECT_EQ(c.rows, Rows(dlg));
            char count[32] = "";
            ::GetDlgItemTextA(dlg.m_hWnd, IDC_CAT_COUNT, count, sizeof(count));
            EXPECT_EQ(std::to_string(c.rows.size()), count);
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_CAT_RESTORE)));
        }
        // The first run still lists gone.txt, which existed then, and does not know new.txt.
        tree.SelectItem(Child(tree, Child(tree, hJob, 0), 0));
        EXPECT_EQ((std::vector<std::string>{"a.txt", "b.bin", "gone.txt", "keep.txt"}), Rows(dlg));

        // Size sorts by the stored 64-bit size, not by its text ("4 Bytes"
        // would come after "29.30 KB"); a second click reverses the order.
        tree.SelectItem(Child(tree, hRun2, 0));
        // Each row carries a pointer to its catalogue node, so the sizes compared are the stored
        // numbers and not the rounded texts.
        auto sizes = [&] {
            std::vector<ULONGLONG> values;
            for (int i = 0; i < dlg.m_pList->GetItemCount(); i++)
                values.push_back(reinterpret_cast<CCatalogNode*>(dlg.m_pList->GetItemValue(i))->GetFileSize());
            return values;
        };
        dlg.m_pList->Sort(1);
        std::vector<ULONGLONG> first = sizes();
        dlg.m_pList->Sort(1);
        std::vector<ULONGLONG> second = sizes();
        // Either direction is accepted for the first click. What counts is that the rows are in
        // order and that the second click gives the exact mirror image.
        EXPECT_TRUE(std::is_sorted(first.begin(), first.end()) || std::is_sorted(first.rbegin(), first.rend()));
        std::reverse(second.begin(), second.end());
        EXPECT_EQ(first, second);
        // With equal sizes the checks above would hold for a list that was never sorted.
        EXPECT_NE(first.front(), first.back());

        // Checked files of the second run into a chosen folder, byte for byte;
        // b.bin lies in the first run's archive.
        tree.SelectItem(Child(tree, hRun2, 0));
        const CString target = Folder() + "\\Chosen";
        m_actions.m_folder = target;
        // This list uses state image 3 for a checked row, where a standard check-box list uses 2.
        // The macro moves the number into the bits of the item state that hold the image.
        for (const char* name : {"a.txt", "b.bin"})
            dlg.m_pList->SetItemState(RowOf(dlg, name), INDEXTOSTATEIMAGEMASK(3), LVIS_STATEIMAGEMASK);
        // Without a selected row the button does nothing.
        ::SendMessageA(dlg.m_hWnd, WM_COMMAND, IDC_CAT_RESTORE, 0);
        EXPECT_EQ(0, m_actions.m_browsed);
        // The selected row is deliberately not one of the checked ones. It makes the button act,
        // but the two checked files are restored, and keep.txt must not turn up in the target
        // folder.
        dlg.m_pList->SelectItem(RowOf(dlg, "keep.txt"));
        qxtest::SaveWindowShot(dlg.m_hWnd, "catalogue_all_files_checked");
        ::SendMessageA(dlg.m_hWnd, WM_COMMAND, IDC_CAT_RESTORE, 0);
        WaitForQuickRestore(dlg);
        EXPECT_EQ(1, m_actions.m_browsed);
        EXPECT_EQ(qxtest::ReadFileBytes((m_src + "\\a.txt").GetString()),
                  qxtest::ReadFileBytes((target + "\\a.txt").GetString()));
        EXPECT_EQ(qxtest::ReadFileBytes((m_src + "\\Sub Dir\\b.bin").GetString()),
                  qxtest::ReadFileBytes((target + "\\b.bin").GetString()));
        EXPECT_FALSE(PathExists(target + "\\keep.txt"));

        // Run and View open exactly the file just extracted.
        dlg.m_pList->SelectItem(RowOf(dlg, "new.txt"));
        // The menu opens inside the right-click message sent next, so the answer has to be ready
        // beforehand.
        ChooseFromMenu(ID_CAT_FILE_VIEW);
        ::SendMessageA(dlg.m_hWnd, WM_CHECKLIST_RCLICK, 0, 0);
        WaitForQuickRestore(dlg);
        dlg.m_pList->SelectItem(RowOf(dlg, "a.txt"));
        ChooseFromMenu(ID_CAT_FILE_RUN);
        ::SendMessageA(dlg.m_hWnd, WM_CHECKLIST_RCLICK, 0, 0);
        WaitForQuickRestore(dlg);
        // The two entries are read by index below, in the order of the commands: View first, then
        // Run.
        ASSERT_EQ(2u, m_actions.m_calls.size());
        char windows[MAX_PATH] = "";
        GetWindowsDirectoryA(windows, MAX_PATH);
        const RecordedActions::Call& view = m_actions.m_calls[0];
        EXPECT_EQ("open", view.verb);
        EXPECT_EQ(std::string(windows) + "\\notepad.exe", view.file);
        // The path is passed in quotes, because a folder name with a space would otherwise split
        // it into several arguments.
        EXPECT_EQ('"', view.parameters.front());
        EXPECT_NE(std::string::npos, view.parameters.find("new.txt\""));
        EXPECT_EQ("new in run two", view.content);
        const RecordedActions::Call& run = m_actions.m_calls[1];
        EXPECT_EQ("open", run.verb);
        // Just the name is compared, as the folder the file was extracted to is not what this
        // check is about.
        EXPECT_EQ("a.txt", std::string(FileNamePart(run.file.c_str())));
        EXPECT_EQ("alpha changed", run.content);

        // Deleted files of a rolled-back run can be restored; of a run
        // without rollback they cannot.
        tree.SelectItem(Child(tree, hRun2, 4));
        dlg.m_pList->SelectItem(0);
        // Nothing is chosen from the menu; it is opened so that its greyed entries are noted.
        ChooseFromMenu(0);
        ::SendMessageA(dlg.m_hWnd, WM_CHECKLIST_RCLICK, 0, 0);
        EXPECT_EQ((std::vector<UINT>{ID_CAT_FILE_RESTORE_CHECKED, ID_CAT_FILE_PROPERTIES}), m_greyed);
        // The flag is changed in the loaded catalogue of the shown run, not on disk. The same
        // right click then has to grey Restore, Run and View as well.
        CCatalogItemData* pRunData = dlg.GetItemData(hRun2);
        pRunData->pCatalogue->m_JobData.m_bNewArchiveEachRun = FALSE;
        ::SendMessageA(dlg.m_hWnd, WM_CHECKLIST_RCLICK, 0, 0);
        EXPECT_EQ((std::vector<UINT>{ID_CAT_FILE_RESTORE, ID_CAT_FILE_RESTORE_CHECKED, ID_CAT_FILE_PROPERTIES,
                                     ID_CAT_FILE_RUN, ID_CAT_FILE_VIEW}),
                  m_greyed);
        // The steps below work on the same run, so it gets its rollback back.
        pRunData->pCatalogue->m_JobData.m_bNewArchiveEachRun = TRUE;

        // Deleting the first run removes only its catalogue copy.
        prompts.Answer(IDYES);
        ChooseFromMenu(ID_CAT_RUN_DELETE);
        ::SendMessageA(dlg.m_hWnd, WM_ITEMSTREE_RCLICK, reinterpret_cast<WPARAM>(Child(tree, hJob, 0)), 0);
        // The copy of the second run remains. The job settings and the first archive itself must
        // remain too, as the next lines check.
        EXPECT_EQ(std::vector<std::string>{copies[1]}, CopiesInJobFolder());
        EXPECT_TRUE(PathExists(JobFolder() + "\\JobSettings.dat"));
        EXPECT_TRUE(PathExists(m_firstArchive));
        // With the first run gone, the second moves up to index 0, which is where its item is
        // fetched next.
        EXPECT_EQ(1u, Children(tree, hJob).size());

        // Restoring the run through the wizard: asked first (No keeps the
        // dialog), then the archive is opened and the dialog ends with 2000.
        hRun2 = Child(tree, hJob, 0);
        prompts.Answer(IDNO);
        ChooseFromMenu(ID_CAT_RUN_RESTORE);
        ::SendMessageA(dlg.m_hWnd, WM_ITEMSTREE_RCLICK, reinterpret_cast<WPARAM>(hRun2), 0);
        EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
        // The menu seam still answers with the restore command, so the next right click takes the
        // same path again, now with the home page reported as shown.
        dlg.m_fnIsHomePageShown = [] { return TRUE; };
        ::SendMessageA(dlg.m_hWnd, WM_ITEMSTREE_RCLICK, reinterpret_cast<WPARAM>(hRun2), 0);
    });
    EXPECT_EQ(CDlg_Cataloging::kResultRestore, result);
    EXPECT_EQ(m_secondArchive, dlg.m_strResultPath);
    // The archive stays open for the wizard, which goes on from there; TearDown resets the restore
    // state of the engine.
    EXPECT_FALSE(theBackupManager.Zip_IsClosed());
    // The engine's catalogue, which the file restores loaded, is emptied.
    EXPECT_FALSE(theBackupManager.m_DBManager.HasPathMap());
}

TEST_F(CatalogDialog, TapeRunEndsWith5012AndLabelsWithoutRollback)
{
    BackUpTwice();
    // The copies as a tape job without rollback would have left them.
    for (const std::string& name : CopiesInJobFolder()) {
        // Each copy is read completely into memory, changed there and written over its own file.
        // The reading must come first, because modeCreate empties the file.
        CDBManager copy;
        const CString path = JobFolder() + "\\" + name.c_str();
        ASSERT_TRUE(copy.Open(path, FALSE));
        copy.m_JobData.m_nMediaType = CProjectData::MEDIA_TAPE;
        copy.m_JobData.m_bNewArchiveEachRun = FALSE;
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        copy.Serialize(ar);
        // Closing the archive writes out its buffer while the file is still open.
        ar.Close();
    }
    PromptScript prompts;
    ShowCatalogue(prompts);
    CDlg_Cataloging dlg;
    dlg.m_fnIsHomePageShown = [] { return TRUE; };
    const INT_PTR result = DoModalWith(dlg, [&] {
        CTreeCtrl& tree = dlg.m_tree;
        HTREEITEM hJob = tree.GetRootItem();
        // Without rollback both runs are labelled 1.0, instead of the 1 and 2 they get when each
        // run has its own archive.
        for (const std::string& run : Children(tree, hJob))
            EXPECT_EQ(0u, run.find("Backup Run 1.0 (")) << run;
        tree.SelectItem(Child(tree, hJob, 1));
        ::SendMessageA(dlg.m_hWnd, WM_COMMAND, ID_CAT_RESTORE_RUN, 0);
    });
    EXPECT_EQ(CDlg_Cataloging::kResultTape, result);
    // A tape run ends the dialog with its own result and leaves the archive closed, unlike the run
    // restored from disk in the test before.
    EXPECT_TRUE(theBackupManager.Zip_IsClosed());
}

TEST_F(CatalogDialog, MissingVolumeOpensNothingAndDeletingTheJobKeepsItsSettings)
{
    BackUpTwice();
    // A damaged copy is left out without a word.
    qxtest::WriteFileBytes((JobFolder() + "\\index_kix.999").GetString(), "not a catalogue");
    // The catalogue copy of the second run stays, so its files are still listed although the
    // archive that holds them is gone.
    ASSERT_TRUE(::DeleteFileA(m_secondArchive));
    PromptScript prompts;
    prompts.m_onDialog = [](const AFX_PROMPT& prompt) {
        // The catalogue is shown; the question for the missing volume is cancelled.
        return std::string(prompt.lpszText) == "CDlg_Cataloging" ? AFX_PROMPT_SHOW : IDCANCEL;
    };
    CDlg_Cataloging dlg;
    const INT_PTR result = DoModalWith(dlg, [&] {
        CTreeCtrl& tree = dlg.m_tree;
        HTREEITEM hJob = tree.GetRootItem();
        // Three copies lie in the job folder, but the damaged one gives no run.
        ASSERT_EQ(2u, Children(tree, hJob).size());
        // Child 3 of the second run is its list of modified files. The changed a.txt lies in the
        // deleted archive, so extracting it has to ask for the volume.
        tree.SelectItem(Child(tree, Child(tree, hJob, 1), 3));
        ASSERT_EQ(std::vector<std::string>{"a.txt"}, Rows(dlg));
        dlg.m_pList->SelectItem(0);
        prompts.Answer(IDOK);
        ChooseFromMenu(ID_CAT_FILE_VIEW);
        ::SendMessageA(dlg.m_hWnd, WM_CHECKLIST_RCLICK, 0, 0);
        WaitForQuickRestore(dlg);
        // The extraction failed, so no viewer may be started, not even with an empty or older
        // file.
        EXPECT_TRUE(m_actions.m_calls.empty());
        ASSERT_FALSE(prompts.m_seen.empty());
        EXPECT_EQ(std::string(EngineTestFixture::Text(IDS_ENGINE_ERROR_BASE + 15)), prompts.m_seen.back());

        // The whole job leaves the catalogue: No keeps it, Yes deletes every copy.
        prompts.Answer(IDNO);
        tree.SelectItem(hJob);
        ::SendMessageA(dlg.m_hWnd, WM_COMMAND, ID_CAT_DELETE_JOB, 0);
        // The two good copies and the damaged one are all still there after No.
        EXPECT_EQ(3u, CopiesInJobFolder().size());
        prompts.Answer(IDYES);
        ::SendMessageA(dlg.m_hWnd, WM_COMMAND, ID_CAT_DELETE_JOB, 0);
        // The copies that were loaded as runs are deleted. The damaged one never became part of
        // the tree and stays in the folder.
        EXPECT_EQ(std::vector<std::string>{"index_kix.999"}, CopiesInJobFolder());
        EXPECT_TRUE(PathExists(JobFolder() + "\\JobSettings.dat"));
        // The only job has left the catalogue, so the tree is empty.
        EXPECT_EQ(NULL, tree.GetRootItem());
        ::SendMessageA(dlg.m_hWnd, WM_COMMAND, ID_CAT_CLOSE, 0);
    });
    EXPECT_EQ(IDCANCEL, result);
}
