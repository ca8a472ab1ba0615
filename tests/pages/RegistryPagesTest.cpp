// The registry item pages: the backup page with the real key chooser driven
// over a fixture key tree, the restore page's View (notepad by full path,
// recorded) and Export through the system's own save dialog, Export's
// failures, and the restore page's controls in hosts narrower than its template.
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDlg_RegistryKeyView.h"
#include "CKPage_ItemRegistry.h"
#include "CObjectInfo.h"
#include "CObjectInfoArray.h"
#include "COutsideActions.h"
#include "DataViewItemPages.h"
#include "FrameFixture.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

// The path below HKEY_CURRENT_USER, as the registry functions take it; kFixturePath is the same
// key with its root name, as the page lists it.
const char kFixture[] = "Software\\QuillmoorTest\\RegistryPages";
const char kFixturePath[] = "HKEY_CURRENT_USER\\Software\\QuillmoorTest\\RegistryPages";
// Just text in the job's list: the tests never create or open this key. It stands for an entry
// that was there before the chooser opened.
const char kEarlierKey[] = "HKEY_LOCAL_MACHINE\\Software\\Earlier";

// Returns after the page has handled the click. When the click opens a modal dialog, that is after
// the dialog has closed, so a TimerScript must already be running.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

// Posting is for clicks that end a dialog: the script step can then return before the dialog goes
// away. Sending is for clicks whose result the step reads at once.
void ClickIn(HWND hDlg, UINT nID, bool post = false)
{
    const WPARAM wp = MAKEWPARAM(nID, BN_CLICKED);
    const LPARAM lp = reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, nID));
    if (post)
        ::PostMessageA(hDlg, WM_COMMAND, wp, lp);
    else
        ::SendMessageA(hDlg, WM_COMMAND, wp, lp);
}

// What a click on a radio button of the group does.
void ChooseRadio(CWnd* pPage, UINT nID)
{
    // A sent notification does not move the dot, so both buttons are set by hand before the page
    // is told.
    for (UINT id : {IDC_REGISTRY_WHOLE, IDC_REGISTRY_SELECTED})
        pPage->SendDlgItemMessage(id, BM_SETCHECK, id == nID ? BST_CHECKED : BST_UNCHECKED, 0);
    Click(pPage, nID);
}

// Copies the job's keys in list order, so they can be compared directly with Rows.
std::vector<std::string> Keys()
{
    std::vector<std::string> keys;
    const CStringList& list = theBackupManager.m_ProjectDataManager.m_listRegistryKeys;
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;)
        keys.push_back(std::string(list.GetNext(pos)));
    return keys;
}

// A null list gives no rows, so a caller gets a failed comparison and not a crash.
std::vector<std::string> Rows(CCheckListCtrl* pList)
{
    std::vector<std::string> rows;
    for (int row = 0; pList != NULL && row < pList->GetItemCount(); ++row)
        rows.push_back(std::string(pList->GetItemText(row, 0)));
    return rows;
}

// Runs steps from a timer while a modal window of the test's thread is up:
// each step is tried on every tick until it reports it is done. Steps left
// after the deadline fail the test and cancel the thread's dialogs.
class TimerScript
{
public:
    // Tick receives no pointer to the script, so s_pCurrent is set before the timer starts. For
    // the same reason just one script can run at a time.
    explicit TimerScript(std::vector<std::function<bool()>> steps) : m_steps(steps.begin(), steps.end())
    {
        s_pCurrent = this;
        m_id = ::SetTimer(NULL, 0, 30, Tick);
    }
    ~TimerScript()
    {
        ::KillTimer(NULL, m_id);
        // Cleared after the timer is killed, so a tick that was already queued finds no script and
        // returns.
        s_pCurrent = nullptr;
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " steps not done";
    }

private:
    // Posts Cancel to a visible window of the system's dialog class. Returning TRUE continues the
    // enumeration, so nested dialogs get it too.
    static BOOL CALLBACK CancelOne(HWND hWnd, LPARAM)
    {
        char cls[32] = "";
        ::GetClassNameA(hWnd, cls, sizeof(cls));
        if (strcmp(cls, "#32770") == 0 && ::IsWindowVisible(hWnd))
            ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        TimerScript* p = s_pCurrent;
        // A step may pump messages itself, for instance before a picture is taken, and that can
        // bring the next tick in here. Without the flag the same step would start again inside
        // itself.
        if (p == nullptr || p->m_busy)
            return;
        p->m_busy = true;
        // A step that returns false stays at the front and is tried again on the next tick; at
        // most one step is finished per tick.
        if (!p->m_steps.empty() && p->m_steps.front()())
            p->m_steps.pop_front();
        // The count covers the whole script and not one step: more than 400 ticks of 30 ms is
        // about 12 seconds. A tick that finishes the last step is not counted.
        if (!p->m_steps.empty() && ++p->m_ticks > 400) {
            ADD_FAILURE() << "a scripted window did not come";
            // Emptied so that the destructor does not report the same failure again. The dialogs
            // are then cancelled, because the test is still blocked inside them.
            p->m_steps.clear();
            ::EnumThreadWindows(::GetCurrentThreadId(), CancelOne, 0);
        }
        p->m_busy = false;
    }
    static TimerScript* s_pCurrent;
    std::deque<std::function<bool()>> m_steps;
    UINT_PTR m_id = 0;
    int m_ticks = 0;
    bool m_busy = false;
};
TimerScript* TimerScript::s_pCurrent = nullptr;

// Shows the dialogs named; boxes get the queued answers; anything else fails.
class Prompts : public CPromptHandler
{
public:
    explicit Prompts(std::vector<std::string> shown = {}) : m_shown(shown), m_pPrevious(AfxSetPromptHandler(this)) {}
    ~Prompts() override
    {
        // The earlier handler is put back before the check for answers, so an expected box that
        // never came fails the test.
        AfxSetPromptHandler(m_pPrevious);
        EXPECT_TRUE(answers.empty()) << "answers left over";
    }
    // Dialogs and boxes take different ways. A dialog named in m_shown really opens; another one
    // takes a queued answer, or Cancel when the queue is empty. A box must have an answer queued
    // for it.
    int Prompt(const AFX_PROMPT& prompt) override
    {
        const std::string text = prompt.lpszText != NULL ? prompt.lpszText : "";
        if (prompt.kind == AFX_PROMPT::dialog) {
            dialogs.push_back(text);
            for (const std::string& name : m_shown)
                if (name == text)
                    return AFX_PROMPT_SHOW;
            return answers.empty() ? IDCANCEL : Next();
        }
        boxes.push_back(text);
        if (answers.empty()) {
            // The failure is recorded, but the box still gets an answer, so the code that asked
            // can go on and the test does not hang.
            ADD_FAILURE() << "box not expected: " << text;
            return AfxPromptCancelAnswer(prompt.nType);
        }
        return Next();
    }
    std::deque<int> answers;
    std::vector<std::string> dialogs;
    std::vector<std::string> boxes;

private:
    // Needs a queued answer: both callers check that the queue is not empty first.
    int Next()
    {
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> m_shown;
    CPromptHandler* m_pPrevious;
};

// Takes the place of the outside actions while it lives, so no program is started and the tests
// compare the recorded calls.
class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int nShow) override
    {
        // The parts are joined with bars, as in open|file|parameters|1; null parameters leave
        // their part empty.
        calls.push_back(std::string(verb) + "|" + file + "|" + (parameters ? parameters : "") + "|" +
                        std::to_string(nShow));
    }
    std::vector<std::string> calls;

private:
    COutsideActions* m_pPrevious;
};

// The live job's registry fields, put back afterwards.
class RegistryPages : public ::testing::Test
{
protected:
    // Works on the global job, so the choice and the keys are copied before the list is emptied.
    // The registry handler is initialized after that, when the list is already empty.
    void SetUp() override
    {
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        m_bWhole = job.m_bWholeRegistry;
        for (POSITION pos = job.m_listRegistryKeys.GetHeadPosition(); pos != NULL;)
            m_keys.push_back(std::string(job.m_listRegistryKeys.GetNext(pos)));
        job.m_listRegistryKeys.RemoveAll();
        theBackupManager.m_DataRegistry.Initialize();
    }
    void TearDown() override
    {
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        job.m_bWholeRegistry = m_bWhole;
        job.m_listRegistryKeys.RemoveAll();
        for (const std::string& key : m_keys)
            job.m_listRegistryKeys.AddTail(key.c_str());
        // RegistryRestore puts a lambda here that holds a pointer to the fixture, so it must be
        // gone before the fixture is destroyed.
        theBackupManager.m_fnExtractSeam = nullptr;
        theBackupManager.m_DataRegistry.Initialize();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kFixture);
    }

    BOOL m_bWhole = FALSE;
    std::vector<std::string> m_keys;
};

// Gives NULL until the chooser is visible, which makes the script step return false and wait for
// the next tick.
HWND ChooserWindow()
{
    HWND hDlg = qxtest::FindOwnDialog("Registry Keys");
    return hDlg != NULL && ::IsWindowVisible(hDlg) ? hDlg : NULL;
}

// Looks up an existing window object and checks its type, so a handle that belongs to another kind
// of dialog gives null.
registryxmlTree* ChooserTree(HWND hDlg)
{
    auto* pDlg = dynamic_cast<CDlg_RegistryKeyView*>(CWnd::FromHandlePermanent(hDlg));
    return pDlg != nullptr ? pDlg->GetTree() : nullptr;
}

// Opens the texts item by item in the chooser's tree and makes the last one
// the caret item.
bool SelectKey(registryxmlTree& tree, const std::vector<const char*>& texts)
{
    // The search starts below the root item, so the root's own text is not part of the list.
    HTREEITEM h = tree.GetRootItem();
    for (const char* text : texts) {
        // Expanded before its children are read, so a branch that is filled on opening has them by
        // then.
        tree.Expand(h, TVE_EXPAND);
        HTREEITEM c = tree.GetChildItem(h);
        while (c != NULL && tree.GetItemText(c) != text)
            c = tree.GetNextSiblingItem(c);
        // A missing level ends the search, and the selection stays where it was.
        if (c == NULL)
            return false;
        h = c;
    }
    return tree.SelectItem(h) != FALSE;
}

// The levels from the root down to one of the test's keys. The pointer is stored as it is, so the
// name must outlive the vector; the callers pass literals.
std::vector<const char*> FixtureKey(const char* name)
{
    return {"HKEY_CURRENT_USER", "Software", "QuillmoorTest", "RegistryPages", name};
}

}  // namespace

TEST_F(RegistryPages, KeysAddedInTheChooserAreUndoneByCancelAndKeptByOk)
{
    // Creates real keys, because the chooser's tree is walked down to them by name.
    for (const char* name : {"One", "Two", "Three"}) {
        HKEY h;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kFixture) + "\\" + name).c_str(), &h));
        ::RegCloseKey(h);
    }
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.m_bWholeRegistry = FALSE;
    job.m_listRegistryKeys.AddTail(kEarlierKey);

    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_REGISTRY, new CKPage_ItemRegistry, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    CCheckListCtrl* pList = pPage->GetList();
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(std::vector<std::string>{kEarlierKey}, Rows(pList));
    EXPECT_TRUE(pList->IsWindowVisible());
    EXPECT_EQ(BST_CHECKED, pPage->IsDlgButtonChecked(IDC_REGISTRY_SELECTED));
    const std::string one = std::string(kFixturePath) + "\\One";
    const std::string two = std::string(kFixturePath) + "\\Two";
    const std::string three = std::string(kFixturePath) + "\\Three";

    // Three keys, one of them twice, then Cancel.
    std::vector<std::string> rowsMeanwhile, keysMeanwhile, reported;
    {
        Prompts prompts({"CDlg_RegistryKeyView"});
        // The step runs inside the chooser's modal loop, on the test's own thread, and can
        // therefore use the page's list and the job directly.
        TimerScript script({[&] {
            HWND hDlg = ChooserWindow();
            registryxmlTree* pTree = hDlg != NULL ? ChooserTree(hDlg) : nullptr;
            if (pTree == nullptr)
                return false;
            // Two is added twice on purpose: the dialog reports both, while the page and the job
            // take the key once.
            for (const char* name : {"One", "Two", "Two", "Three"}) {
                EXPECT_TRUE(SelectKey(*pTree, FixtureKey(name))) << name;
                ClickIn(hDlg, IDC_REGISTRY_KEY_ADD);
            }
            // The top item's path is empty: reported, and the page takes nothing.
            pTree->SelectItem(pTree->GetRootItem());
            ClickIn(hDlg, IDC_REGISTRY_KEY_ADD);
            // Copied while the chooser is still open, to show that the page takes keys at each Add
            // and not when the dialog closes.
            rowsMeanwhile = Rows(pList);
            keysMeanwhile = Keys();
            // The result is not tested for null, because ChooserTree has already found a dialog of
            // this type behind the same handle.
            auto* pDlg = dynamic_cast<CDlg_RegistryKeyView*>(CWnd::FromHandlePermanent(hDlg));
            for (INT_PTR i = 0; i < pDlg->m_arrAddedKeys.GetSize(); ++i)
                reported.push_back(std::string(pDlg->m_arrAddedKeys[i]));
            SelectKey(*pTree, FixtureKey("Three"));
            qxtest::PumpMessages(100);
            qxtest::SaveWindowShot(hDlg, "registry_key_chooser");
            ClickIn(hDlg, IDCANCEL, true);
            return true;
        }});
        // Blocks until the script's posted Cancel has closed the chooser, so the vectors are
        // filled when the checks below run.
        Click(pPage, IDC_REGISTRY_ADD);
        EXPECT_EQ(std::vector<std::string>{"CDlg_RegistryKeyView"}, prompts.dialogs);
    }
    EXPECT_EQ((std::vector<std::string>{kEarlierKey, one, two, three}), rowsMeanwhile);
    EXPECT_EQ(rowsMeanwhile, keysMeanwhile);
    // Five entries against three new rows: the second Two and the empty path of the top item are
    // reported but not listed.
    EXPECT_EQ((std::vector<std::string>{one, two, two, three, ""}), reported);
    EXPECT_EQ(std::vector<std::string>{kEarlierKey}, Rows(pList));
    EXPECT_EQ(std::vector<std::string>{kEarlierKey}, Keys());

    // The same with OK keeps them, in the order added.
    {
        Prompts prompts({"CDlg_RegistryKeyView"});
        TimerScript script({[&] {
            HWND hDlg = ChooserWindow();
            registryxmlTree* pTree = hDlg != NULL ? ChooserTree(hDlg) : nullptr;
            if (pTree == nullptr)
                return false;
            for (const char* name : {"Three", "One"}) {
                EXPECT_TRUE(SelectKey(*pTree, FixtureKey(name))) << name;
                ClickIn(hDlg, IDC_REGISTRY_KEY_ADD);
            }
            // The tree grows with the dialog; the buttons keep to its corner.
            CRect tree0, ok0, dlg;
            pTree->GetWindowRect(&tree0);
            ::GetWindowRect(::GetDlgItem(hDlg, IDOK), &ok0);
            ::GetWindowRect(hDlg, &dlg);
            ::SetWindowPos(hDlg, NULL, 0, 0, dlg.Width() + 120, dlg.Height() + 90, SWP_NOMOVE | SWP_NOZORDER);
            // SetWindowPos sends the size change before it returns, so the new places can be read
            // straight away.
            CRect tree1, ok1;
            pTree->GetWindowRect(&tree1);
            ::GetWindowRect(::GetDlgItem(hDlg, IDOK), &ok1);
            // The dialog grows by 120 by 90. The tree must take up the whole growth with its top
            // left corner fixed, while OK keeps its size and moves by the same amount.
            EXPECT_EQ(tree0.Size() + CSize(120, 90), tree1.Size());
            EXPECT_EQ(tree0.TopLeft(), tree1.TopLeft());
            EXPECT_EQ(ok0.TopLeft() + CSize(120, 90), ok1.TopLeft());
            ClickIn(hDlg, IDOK, true);
            return true;
        }});
        Click(pPage, IDC_REGISTRY_ADD);
    }
    // Three comes before One because that is the order in which they were added; the earlier key
    // stays in front.
    EXPECT_EQ((std::vector<std::string>{kEarlierKey, three, one}), Rows(pList));
    EXPECT_EQ(Rows(pList), Keys());
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "registry_backup_page");

    // Remove takes the selected row and its key; nothing without a selection.
    Click(pPage, IDC_REGISTRY_REMOVE);
    // The click had no selected row to work on, so the earlier key and the two added ones are
    // still there.
    EXPECT_EQ(3u, Keys().size());
    // Row 1 is Three, between the earlier key and One.
    pList->SelectItem(1);
    Click(pPage, IDC_REGISTRY_REMOVE);
    EXPECT_EQ((std::vector<std::string>{kEarlierKey, one}), Rows(pList));
    EXPECT_EQ(Rows(pList), Keys());

    // Whole-registry mode hides the list and its buttons and keeps the keys.
    ChooseRadio(pPage, IDC_REGISTRY_WHOLE);
    EXPECT_TRUE(job.m_bWholeRegistry);
    EXPECT_FALSE(pList->IsWindowVisible());
    for (UINT id : {IDC_REGISTRY_ADD, IDC_REGISTRY_REMOVE, IDC_REGISTRY_CLEAR})
        EXPECT_FALSE(pPage->GetDlgItem(id)->IsWindowVisible()) << id;
    EXPECT_EQ(2u, Keys().size());
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "registry_backup_page_whole");
    // Going back shows the list again without refilling it in the test, so the two keys must have
    // outlived the hidden time.
    ChooseRadio(pPage, IDC_REGISTRY_SELECTED);
    EXPECT_FALSE(job.m_bWholeRegistry);
    EXPECT_TRUE(pList->IsWindowVisible());
    EXPECT_TRUE(pPage->GetDlgItem(IDC_REGISTRY_ADD)->IsWindowVisible());

    // Clear empties the list and the job's keys.
    Click(pPage, IDC_REGISTRY_CLEAR);
    EXPECT_EQ(0, pList->GetItemCount());
    EXPECT_TRUE(Keys().empty());

}

TEST_F(RegistryPages, TheDataViewsFindThePagesByTheRegistryType)
{
    // The entries are emptied first, so the pages found below can come just from
    // RegisterRegistryPages.
    const DataViewItemPage backupBefore = SetDataViewItemPage(CKPage_ItemRegistry::kType, DataViewItemPage{});
    const RestoreItemPage restoreBefore = SetRestoreItemPage(CKPage_ItemRegistry::kType, RestoreItemPage{});
    RegisterRegistryPages();
    const DataViewItemPage* pBackup = FindDataViewItemPage(CKPage_ItemRegistry::kType);
    const RestoreItemPage* pRestore = FindRestoreItemPage(CKPage_ItemRegistry::kType);
    ASSERT_NE(nullptr, pBackup);
    ASSERT_NE(nullptr, pRestore);
    EXPECT_EQ((UINT)IDD_ITEM_REGISTRY, pBackup->templateId);
    EXPECT_EQ((UINT)IDD_ITEM_REGISTRY_RES, pRestore->templateId);
    // The creator hands over a page without a window; the pointers delete both when the test ends.
    std::unique_ptr<CKPageDlg> pBackupPage(pBackup->create());
    std::unique_ptr<CKPageDlg> pRestorePage(pRestore->create());
    EXPECT_NE(nullptr, dynamic_cast<CKPage_ItemRegistry*>(pBackupPage.get()));
    EXPECT_NE(nullptr, dynamic_cast<CKPage_ItemRegistryRes*>(pRestorePage.get()));
    // Other tests of this program take the type for one without pages.
    SetDataViewItemPage(CKPage_ItemRegistry::kType, backupBefore);
    SetRestoreItemPage(CKPage_ItemRegistry::kType, restoreBefore);
}

TEST_F(RegistryPages, TheBackupPageStartsFromTheJobsWholeRegistryChoice)
{
    // Set before the page exists, because this is about what the page reads when it starts.
    theBackupManager.m_ProjectDataManager.m_bWholeRegistry = TRUE;
    theBackupManager.m_ProjectDataManager.m_listRegistryKeys.AddTail(kEarlierKey);
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_REGISTRY, new CKPage_ItemRegistry, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_EQ(BST_CHECKED, pPage->IsDlgButtonChecked(IDC_REGISTRY_WHOLE));
    ASSERT_NE(nullptr, pPage->GetList());
    EXPECT_FALSE(pPage->GetList()->IsWindowVisible());
    // The list is filled even while hidden, so changing to selected keys has something to show.
    EXPECT_EQ(1, pPage->GetList()->GetItemCount());
    // Starting the page must not write its own default back into the job.
    EXPECT_TRUE(theBackupManager.m_ProjectDataManager.m_bWholeRegistry);
}

namespace {

// A backup's registry list of two files, and a seam that "extracts" them
// into a work folder of the test's.
class RegistryRestore : public RegistryPages
{
protected:
    // The base part empties the job and initializes the handler before this one adds its files and
    // the seam.
    void SetUp() override
    {
        RegistryPages::SetUp();
        m_base = qxtest::TestFolder();
        m_work = m_base + "\\work";
        ::CreateDirectoryA(m_work.c_str(), NULL);
        // The name must match the string the seam compares with, letter for letter.
        const std::string kdat = m_base + "\\regsitry.kdat";
        {
            // In a block of its own so that the archive is flushed and the file closed before a
            // page can read it. The archive is declared after the file and so is destroyed first.
            CObjectInfoArray records;
            for (int n : {1, 2}) {
                CObjectInfo* p = new CObjectInfo;
                // With n as 2, the record has the archive path Registry\regfile2.reg and the tree
                // path ending in Key2, which is the text its row shows.
                p->m_strSourcePath.Format("C:\\Temp\\regfile%d.reg", n);
                p->m_strArchivePath.Format("Registry\\regfile%d.reg", n);
                p->m_strTreePath.Format("HKEY_CURRENT_USER\\Software\\Key%d", n);
                p->m_nItemType = CKPage_ItemRegistry::kType;
                records.Add(p);
            }
            CFile file(kdat.c_str(), CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&file, CArchive::store);
            records.Serialize(ar);
        }
        // Stands in for the extraction: it puts the file's path in outPath and returns 0, or
        // returns an error code. The path of the list is captured by value, since the local is
        // gone when the seam runs.
        theBackupManager.m_fnExtractSeam = [this, kdat](CString& outPath, const CString& name,
                                                        const CString& folder) {
            // The request for the list is answered before anything is recorded and before the
            // error code is looked at, so the page has its rows even in a test where extraction
            // fails.
            if (name == "regsitry.kdat") {
                outPath = kdat.c_str();
                return 0;
            }
            extractions.push_back(std::string(name) + "|" + std::string(folder));
            // A failing attempt is recorded but writes no file and leaves outPath alone.
            if (m_nExtractResult != 0)
                return m_nExtractResult;
            // An empty folder means the work folder: Registry\regfile2.reg becomes regfile2.reg in
            // m_work.
            const CString target = folder.IsEmpty() ? CString(m_work.c_str()) : folder;
            // Keeps what follows the last backslash. Without one, ReverseFind gives -1 and Mid(0)
            // keeps the whole name.
            outPath = target + "\\" + name.Mid(name.ReverseFind('\\') + 1);
            // The archive name is part of the contents, so a test can tell which record ended up
            // in a file.
            qxtest::WriteFileBytes(std::string(outPath), "REGEDIT4\r\n; " + std::string(name) + "\r\n");
            return 0;
        };
    }
    CKPage_ItemRegistryRes* Show(FrameFixture& f)
    {
        auto* pPage = f.Add(IDD_ITEM_REGISTRY_RES, new CKPage_ItemRegistryRes, KPAGE_HIDEBAR);
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. The page
        // belongs to the fixture passed in and must not be used after it.
        EXPECT_TRUE(f.host.SetPage(0));
        return pPage;
    }
    // The names in a folder.
    static std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA fd;
        HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &fd);
        // A folder that does not exist gives the same empty result as an empty one.
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, ".."))
                names.push_back(fd.cFileName);
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
        // The order in which files are found depends on the file system, so it is sorted before
        // tests compare it.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_base;
    std::string m_work;
    // Read at each extraction, so a test can change it between two clicks.
    int m_nExtractResult = 0;
    // One entry per attempt, as name and folder with a bar between; nothing after the bar means
    // the work folder was used.
    std::vector<std::string> extractions;
};

}  // namespace

TEST_F(RegistryRestore, ViewOpensTheExtractedFileInNotepadByItsFullPath)
{
    FrameFixture f;
    CKPage_ItemRegistryRes* pPage = Show(f);
    CCheckListCtrl* pList = pPage->GetList();
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ((std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Key1", "HKEY_CURRENT_USER\\Software\\Key2"}),
              Rows(pList));
    EXPECT_EQ(2, pList->GetCheckedCount());
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "registry_restore_page");

    // Created before the first click, so even an unwanted start of a program is recorded and not
    // carried out.
    RecordedActions actions;
    Click(pPage, IDC_REGISTRY_VIEW);  // no row selected
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_TRUE(extractions.empty());

    pList->SelectItem(1);
    Click(pPage, IDC_REGISTRY_VIEW);
    char windows[MAX_PATH];
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    EXPECT_EQ(std::vector<std::string>{"Registry\\regfile2.reg|"}, extractions);
    // The file's path must be in quotes, so that a folder with spaces still reaches the editor as
    // one name.
    EXPECT_EQ(std::vector<std::string>{std::string("open|") + windows + "\\notepad.exe|\"" + m_work +
                                       "\\regfile2.reg\"|" + std::to_string(SW_SHOWNORMAL)},
              actions.calls);

    // A failed extraction opens nothing (the engine reports it).
    m_nExtractResult = 13;
    Click(pPage, IDC_REGISTRY_VIEW);
    // Still the one call from the successful View, so the failed one added nothing.
    EXPECT_EQ(1u, actions.calls.size());

    // Select All and Clear All work on the list's checks.
    Click(pPage, IDC_ITEM_CLEAR_ALL);
    EXPECT_EQ(0, pList->GetCheckedCount());
    Click(pPage, IDC_ITEM_SELECT_ALL);
    EXPECT_EQ(2, pList->GetCheckedCount());
}

namespace {

// The save dialog has the same window class as the question it asks, so a Yes button tells the two
// apart. Returning FALSE stops the search at the first match.
BOOL CALLBACK FindYesBox(HWND hWnd, LPARAM lParam)
{
    char cls[32] = "";
    ::GetClassNameA(hWnd, cls, sizeof(cls));
    if (strcmp(cls, "#32770") == 0 && ::IsWindowVisible(hWnd) && ::GetDlgItem(hWnd, IDYES) != NULL) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Takes the first visible edit control, whatever the case of its class name. EnumChildWindows also
// visits nested children, so an edit inside a combo box is found.
BOOL CALLBACK FindEdit(HWND hWnd, LPARAM lParam)
{
    char cls[32] = "";
    ::GetClassNameA(hWnd, cls, sizeof(cls));
    if (_stricmp(cls, "Edit") == 0 && ::IsWindowVisible(hWnd)) {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

TEST_F(RegistryRestore, ExportUnderAnotherNameReplacesTheConfirmedFileAndNothingElse)
{
    const std::string folder = m_base + "\\export";
    ::CreateDirectoryA(folder.c_str(), NULL);
    const std::string chosen = folder + "\\Chosen.reg";
    // This file has the name the stored one has in the archive. Extracting straight into the
    // chosen folder would overwrite it, which the checks at the end would show.
    const std::string sameName = folder + "\\regfile1.reg";
    qxtest::WriteFileBytes(chosen, "old contents");
    qxtest::WriteFileBytes(sameName, "a file of the user's");

    FrameFixture f;
    CKPage_ItemRegistryRes* pPage = Show(f);
    CCheckListCtrl* pList = pPage->GetList();
    ASSERT_NE(nullptr, pList);
    pList->SelectItem(0);
    std::string replaceQuestion;
    {
        Prompts prompts({"CFileDialog"});
        // Two steps in order: type the name and press Save, then answer the question. The second
        // is not tried until the first has returned true.
        TimerScript script({[&] {
                                HWND hDlg = qxtest::FindOwnDialog("Export Registry File");
                                HWND hEdit = NULL;
                                if (hDlg == NULL || !::IsWindowVisible(hDlg))
                                    return false;
                                ::EnumChildWindows(hDlg, FindEdit, reinterpret_cast<LPARAM>(&hEdit));
                                // The dialog can be visible before its edit exists; the step is
                                // then tried again.
                                if (hEdit == NULL)
                                    return false;
                                ::SetWindowTextA(hEdit, chosen.c_str());
                                qxtest::SaveWindowShot(hDlg, "registry_export_dialog");
                                ClickIn(hDlg, IDOK, true);
                                return true;
                            },
                            [&] {
                                HWND hBox = NULL;
                                ::EnumThreadWindows(::GetCurrentThreadId(), FindYesBox,
                                                    reinterpret_cast<LPARAM>(&hBox));
                                if (hBox == NULL)
                                    return false;
                                qxtest::SaveWindowShot(hBox, "registry_export_replace");
                                char text[512] = "";
                                // When the box has no child with this id, the text stays empty and
                                // the search for the word replace fails the test.
                                HWND hText = ::GetDlgItem(hBox, 0xFFFF);
                                if (hText != NULL)
                                    ::GetWindowTextA(hText, text, sizeof(text));
                                replaceQuestion = text;
                                ClickIn(hBox, IDYES, true);
                                return true;
                            }});
        Click(pPage, IDC_REGISTRY_EXPORT);
        EXPECT_EQ(std::vector<std::string>{"CFileDialog"}, prompts.dialogs);
    }
    // The system asked before the file was replaced.
    EXPECT_NE(std::string::npos, replaceQuestion.find("replace")) << replaceQuestion;
    // Taken into the work folder, never into the chosen one.
    EXPECT_EQ(std::vector<std::string>{"Registry\\regfile1.reg|"}, extractions);
    // The chosen file now has the contents made for record 1, so the extracted file took its place
    // under the new name.
    EXPECT_EQ("REGEDIT4\r\n; Registry\\regfile1.reg\r\n", qxtest::ReadFileBytes(chosen));
    EXPECT_EQ("a file of the user's", qxtest::ReadFileBytes(sameName));
    EXPECT_EQ((std::vector<std::string>{"Chosen.reg", "regfile1.reg"}), Names(folder));

    // Under the archive's own name: one file of that name, the stored one.
    EXPECT_TRUE(pPage->ExportRow(0, sameName.c_str()));
    // ExportRow was called directly this time, so no dialog and no question came before the file
    // was replaced.
    EXPECT_EQ("REGEDIT4\r\n; Registry\\regfile1.reg\r\n", qxtest::ReadFileBytes(sameName));
    EXPECT_EQ((std::vector<std::string>{"Chosen.reg", "regfile1.reg"}), Names(folder));

    // Cancel in the save dialog does nothing.
    extractions.clear();
    {
        // No dialog is named and no answer queued, so the save dialog is recorded and gets Cancel
        // without opening.
        Prompts prompts;
        Click(pPage, IDC_REGISTRY_EXPORT);
        EXPECT_EQ(std::vector<std::string>{"CFileDialog"}, prompts.dialogs);
    }
    EXPECT_TRUE(extractions.empty());
}

TEST_F(RegistryRestore, AFailedExportIsShownAndLeavesTheChosenFileAndNoCopy)
{
    const std::string folder = m_base + "\\export";
    ::CreateDirectoryA(folder.c_str(), NULL);
    const std::string chosen = folder + "\\Chosen.reg";
    qxtest::WriteFileBytes(chosen, "old contents");
    // A folder where the file should go: the move over it fails.
    const std::string blocked = folder + "\\Blocked.reg";
    ::CreateDirectoryA(blocked.c_str(), NULL);

    FrameFixture f;
    CKPage_ItemRegistryRes* pPage = Show(f);
    ASSERT_NE(nullptr, pPage->GetList());

    // One way to fail: what the extraction returns, where the file should go and which message has
    // to appear.
    struct Case
    {
        const char* name;
        int extractResult;
        std::string target;
        UINT message;
    };
    const Case kCases[] = {
        {"extraction fails", 13, chosen, IDS_REGISTRY_EXTRACT_FAILED},
        {"a folder in the way", 0, blocked, IDS_REGISTRY_SAVE_FAILED},
        {"no such folder", 0, folder + "\\missing\\Chosen.reg", IDS_REGISTRY_SAVE_FAILED},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_nExtractResult = c.extractResult;
        // New in each round, so its list of boxes starts empty and the one queued answer has to be
        // used up.
        Prompts prompts;
        prompts.answers.push_back(IDOK);
        EXPECT_FALSE(pPage->ExportRow(1, c.target.c_str()));
        ASSERT_EQ(1u, prompts.boxes.size());
        CString want = qxtest::ResourceText(c.message);
        // Just the first 20 characters are compared, so what the message says after them is left
        // open.
        EXPECT_EQ(want.Left(20), CString(prompts.boxes[0].c_str()).Left(20));
        EXPECT_EQ("old contents", qxtest::ReadFileBytes(chosen));
        // A temporary copy left beside the target would show up here as a third name.
        EXPECT_EQ((std::vector<std::string>{"Blocked.reg", "Chosen.reg"}), Names(folder));
        // A move into the folder, where one over it was asked for, would leave a file inside.
        EXPECT_TRUE(Names(blocked).empty());
    }
}

TEST_F(RegistryRestore, EveryControlIsInsideThePageAndNoneOverlapsAnother)
{
    // The restore data view's item host is narrower than the page's
    // template: about 430 x 380 in the restore stub's 640 x 480 window, about
    // 370 x 340 in the main window at its first size (720 x 540, side bar).
    struct Size
    {
        const char* picture;
        int cx, cy;
    };
    const Size kSizes[] = {
        {"registry_restore_layout_wide", 500, 400},
        {"registry_restore_layout_stub", 430, 380},
        {"registry_restore_layout_main", 370, 340},
    };
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.picture);
        // The host gets the size of the case from the start, so this tests the layout at start-up
        // and not a later resize.
        FrameFixture f(size.cx, size.cy);
        CKPage_ItemRegistryRes* pPage = Show(f);
        ASSERT_NE(nullptr, pPage->GetList());
        qxtest::PumpMessages(100);
        qxtest::SaveWindowShot(f.wnd.m_hWnd, size.picture);
        CRect rcPage;
        pPage->GetClientRect(&rcPage);
        std::vector<std::pair<int, CRect>> controls;
        // Walks the page's direct children. Hidden ones are skipped, since they may lie under
        // others without being seen.
        for (HWND h = ::GetWindow(pPage->m_hWnd, GW_CHILD); h != NULL; h = ::GetWindow(h, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(h))
                continue;
            CRect rc;
            ::GetWindowRect(h, &rc);
            // Window rectangles are in screen coordinates; they are converted so that they can be
            // compared with the page's client area.
            pPage->ScreenToClient(&rc);
            controls.emplace_back(::GetDlgCtrlID(h), rc);
        }
        // The icon, the label, the list and the four buttons.
        EXPECT_EQ(7u, controls.size());
        for (size_t i = 0; i < controls.size(); ++i) {
            CRect inside;
            // A control that lies fully inside equals its intersection with the page; one that
            // sticks out by a single pixel does not.
            inside.IntersectRect(controls[i].second, rcPage);
            EXPECT_EQ(controls[i].second, inside) << "control " << controls[i].first << " leaves the page";
            // Starts after i, so a control is not compared with itself and a pair is looked at
            // once: seven controls make 21 pairs.
            for (size_t j = i + 1; j < controls.size(); ++j) {
                CRect common;
                // Touching edges are allowed: a control ending at 100 and one starting at 100 have
                // no area in common, and IntersectRect returns zero.
                EXPECT_FALSE(common.IntersectRect(controls[i].second, controls[j].second))
                    << "controls " << controls[i].first << " and " << controls[j].first << " overlap";
            }
        }
    }
}
