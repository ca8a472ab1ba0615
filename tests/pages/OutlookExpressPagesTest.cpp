// The Outlook Express item pages over identities written into the registry
// with the folder files that make_dbx.py writes: the backup pages in the data
// view (one per identity, totals kept by identity key even when two share a
// user name, the folder buttons and their two dialogs), and the restore road
// driven through the restore pages as a person does: the selection check that
// asks for a target, Select Identity with its refusal and Create New Identity,
// the identity wizard's two ends (an existing identity and a new one), Extract
// and View E-mails, then the restore itself, checked on disk and by reg query.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CCaptionPanel.h"
#include "CCheckListCtrl.h"
#include "CDataOEIdentity.h"
#include "CDataOEManager.h"
#include "CHtmlCtrl.h"
#include "CKPage_DataViewRestore.h"
#include "CKPage_ItemOutlookExpress.h"
#include "CObjectInfo.h"
#include "COutsideActions.h"
#include "CTreeItemData.h"
#include "DataPagesFixture.h"
#include "DataViewItemPages.h"
#include "EngineRunWindow.h"
#include "FrameFixture.h"
#include "RecordedBoxes.h"
#include "FileFunctions.h"
#include "RegistryTestSupport.h"
#include "RestoreItemPages.h"
#include "TimerSteps.h"
#include "resource.h"

namespace {

// Made-up identity keys. Each serves as the subkey under Identities, as the "User ID" value and as
// the name under which the engine's totals are looked up.
const char kMainId[] = "{5E0A7C31-0000-4E0A-8A11-000000000001}";
const char kTravelId[] = "{5E0A7C31-0000-4E0A-8A11-000000000002}";
// The longest name, "Deleted Items.dbx", takes 17 characters and a null, so 20 is enough; a longer
// name needs a wider row. A plain array also lets the restore test get the number of files by
// sizeof.
const char kStoreFiles[][20] = {"Folders.dbx", "Inbox.dbx", "Outbox.dbx", "Sent Items.dbx", "Projects.dbx",
                                "Archive 2004.dbx", "Deleted Items.dbx", "Drafts.dbx"};

// Gives a path without the hive, usable with the registry functions as it is and with RegQuery
// after "HKCU\" is put before it.
std::string IdentityKey(const std::string& id)
{
    return "Identities\\" + id;
}

std::string OEKey(const std::string& id)
{
    return IdentityKey(id) + "\\Software\\Microsoft\\Outlook Express\\5.0";
}

// Creates missing keys on the way, so callers can write values deep in the tree at once. The size
// includes the closing null, as string values need.
void SetString(const std::string& key, const char* name, const std::string& value, DWORD type = REG_SZ)
{
    RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), name, type, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

std::string Value(const std::string& key, const char* name)
{
    const auto values = qxtest::RegQuery("HKCU\\" + key);
    const auto it = values.find(name);
    return it == values.end() ? "<none>" : it->second.data;
}

// Runs the button's handler to its end before returning. When the handler opens a modal dialog,
// this call therefore blocks until the dialog closes, so the steps that operate it must be set up
// beforehand.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

std::string Text(CWnd* pPage, UINT nID)
{
    CString text;
    pPage->GetDlgItemText(nID, text);
    return text.GetString();
}

// Works on a bare window handle, for dialogs the test has no object for. Text beyond 511
// characters is cut off, and a missing control gives an empty string.
std::string DlgText(HWND hDlg, UINT nID)
{
    char text[512] = "";
    ::GetDlgItemTextA(hDlg, nID, text, sizeof(text));
    return text;
}

// Signed 64-bit, the type to which sizes are converted in these tests before they go to
// FormatSize.
__int64 FileSizeOf(const std::string& path)
{
    return static_cast<__int64>(qxtest::ReadFileBytes(path).size());
}

// A dialog counts as ready when it is visible and enabled. A dialog that has opened a modal child
// is disabled meanwhile, so a step waiting for it does not run underneath the child.
bool Up(const char* caption)
{
    HWND hDlg = qxtest::FindOwnDialog(caption);
    return hDlg != NULL && ::IsWindowVisible(hDlg) && ::IsWindowEnabled(hDlg);
}

// Boxes are answered OK and kept; dialogs are shown.
class Boxes : public RecordedBoxes
{
public:
    Boxes() : RecordedBoxes(AFX_PROMPT_SHOW) {}
};

// Replaces the outside actions while it lives and reinstates the previous ones at the end. Browser
// calls are kept as plain addresses, and folder questions are counted.
class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void NavigateBrowser(LPCSTR url) override { browsed.push_back(url); }
    CString BrowseForFolder(HWND, LPCSTR, UINT) override
    {
        // Counted even when the answer is empty, so a cancelled question can be told from one that
        // was not asked.
        ++folderQuestions;
        return folder.c_str();
    }
    std::vector<std::string> browsed;
    std::string folder;  // "" cancels the folder dialog
    int folderQuestions = 0;

private:
    COutsideActions* m_pPrevious;
};

// A link of the identity wizard's pages, as the HTML view hands it over.
void PostPageCommand(HWND hDlg, const char* link)
{
    // The movable block has to be locked to get an address for the copy. It is not freed here,
    // because its handle travels with the posted message and must still be valid when the dialog
    // gets to it.
    const size_t n = strlen(link) + 1;
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(::GlobalLock(h), link, n);
    ::GlobalUnlock(h);
    ::PostMessageA(hDlg, CHtmlCtrl::kAppCommandMessage, 0, reinterpret_cast<LPARAM>(h));
}

// Picks a row of the Select Identity dialog by its text and presses the button.
void ChooseIdentity(const char* name, UINT button = IDOK)
{
    // Runs inside a timer step while the dialog is modal. The command is sent, not posted, so when
    // this returns the dialog has already dealt with the button.
    HWND hDlg = qxtest::FindOwnDialog("Select Identity");
    // Looks up the control object already attached to the window and gives NULL if there is none,
    // without making a temporary one that the cast would misread.
    CCheckListCtrl* pList = static_cast<CCheckListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(hDlg, IDC_SELECT_IDENTITY_LIST)));
    ASSERT_NE(nullptr, pList);
    // Every row is set or cleared, so a selection left from before does not remain. If no row has
    // the name, the button is pressed with nothing selected.
    for (int row = 0; row < pList->GetItemCount(); ++row)
        pList->SetItemState(row, pList->GetItemText(row, 0) == name ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                            LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

// Pairs a condition with an action: once a dialog with this caption is ready, the action runs on
// it. The caption is copied into both lambdas because the step is used after this function has
// returned, and the window is looked up anew when the action runs.
qxtest::TimerSteps::Step WhenUp(const char* caption, std::function<void(HWND)> run)
{
    const std::string name = caption;
    return {[name] { return Up(name.c_str()); }, [name, run] { run(qxtest::FindOwnDialog(name.c_str())); }};
}

// Walks the tree from its root and gives the first item of the wanted type. A null text accepts
// any caption; NULL is returned when nothing matches.
HTREEITEM FindItem(CItemsTreeWnd& tree, int type, const char* text)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        // Valid for trees whose items carry CTreeItemData. The identity tree on the restore page
        // stores CObjectInfo instead and needs FindStoredFile.
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pData != NULL && static_cast<int>(pData->type) == type && (text == NULL || tree.GetItemText(h) == text))
            return h;
    }
    return NULL;
}

// Gives each test its own registry identities, its own local application data folder and freshly
// registered item pages. Identities, page registrations and the engine's identity list are shared
// by the whole process, so each is saved or emptied around a test.
class OutlookExpressPages : public DataPages
{
protected:
    void SetUp() override
    {
        DataPages::SetUp();
        m_fixtures = qxtest::FixtureFolder("QX_DBX_FIXTURES");
        // Stops at once with a clear message, since without the fixture folder the store copies
        // would be missing and later checks would fail for unclear reasons.
        ASSERT_FALSE(m_fixtures.empty()) << "QX_DBX_FIXTURES is not set";
        m_local = m_folder + "\\Local";
        // New identities keep their stores under local application data. The redirect sends them
        // into the test's folder, where the restore test then looks for them.
        m_localFolder.reset(new qxtest::SpecialFolderRedirect({{CSIDL_LOCAL_APPDATA, m_local}}));
        // Setting an entry returns the old one. Empty entries are put in first to get hold of the
        // old ones, and RegisterOutlookExpressPages then runs on the emptied slots.
        m_previousGroup = SetDataViewItemPage(16, DataViewItemPage{});
        m_previousBackup = SetDataViewItemPage(CDataOEIdentity::kTypeIdentity, DataViewItemPage{});
        m_previousRestore = SetRestoreItemPage(CDataOEIdentity::kTypeIdentity, RestoreItemPage{});
        RegisterOutlookExpressPages();
        theBackupManager.m_DataOEManager.ClearAll();
    }
    void TearDown() override
    {
        // The pages hold pointers to identities, so the window is destroyed before ClearAll
        // discards them.
        if (::IsWindow(m_wnd.m_hWnd))
            m_wnd.DestroyWindow();
        SetDataViewItemPage(16, m_previousGroup);
        SetDataViewItemPage(CDataOEIdentity::kTypeIdentity, m_previousBackup);
        SetRestoreItemPage(CDataOEIdentity::kTypeIdentity, m_previousRestore);
        theBackupManager.m_DataOEManager.ClearAll();
        m_localFolder.reset();
        DataPages::TearDown();
    }

    // An identity of this computer with a store made from the fixture store.
    std::string AddIdentity(const char* id, const char* name, const char* folder)
    {
        // Returns the store folder, so a test can change or compare its files. Both the files and
        // the registry values must be in place before the engine's Initialize reads them.
        const std::string store = m_folder + "\\" + folder;
        SHCreateDirectoryExA(NULL, store.c_str(), NULL);
        for (const char* file : kStoreFiles)
            CopyFileA((m_fixtures + "\\store\\" + file).c_str(), (store + "\\" + file).c_str(), FALSE);
        SetString(IdentityKey(id), "Username", name);
        SetString(IdentityKey(id), "User ID", id);
        SetString(OEKey(id), "Store Root", store, REG_EXPAND_SZ);
        // Rule and account carry the identity's name, which lets the restore test see whose
        // settings ended up under which key.
        SetString(OEKey(id) + "\\Rules\\Mail\\000", "Name", std::string("Rule of ") + name);
        SetString(IdentityKey(id) + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001",
                  "Account Name", std::string("Account of ") + name);
        return store;
    }

    std::string m_fixtures;
    std::string m_local;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_localFolder;
    // These two guards are set up when the fixture is constructed, before SetUp writes an
    // identity, and end after TearDown has run. The computer's own identities and accounts are
    // thus covered for the whole test.
    qxtest::SavedKey m_identities{HKEY_CURRENT_USER, "Identities", 0};
    qxtest::SavedKey m_accounts{HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Account Manager", 1};

private:
    DataViewItemPage m_previousGroup;
    DataViewItemPage m_previousBackup;
    RestoreItemPage m_previousRestore;
};

}  // namespace

// Two identities with one user name: two pages with the same caption whose
// totals stay apart, kept under each identity's key. The folder buttons
// follow the caret and open their dialogs on the folder file.
TEST_F(OutlookExpressPages, BackupPagesKeepTheirTotalsByIdentityKey)
{
    const std::string storeA = AddIdentity(kMainId, "Zada", "StoreA");
    const std::string storeB = AddIdentity(kTravelId, "Zada", "StoreB");
    // B's inbox is larger by 5000 bytes (the tree only measures the file).
    qxtest::WriteFileBytes(storeB + "\\Inbox.dbx", qxtest::ReadFileBytes(storeB + "\\Inbox.dbx") + std::string(5000, 0));
    CBackupManager& engine = theBackupManager;
    // Reads the identities from the registry, so it has to follow both AddIdentity calls and the
    // change to the second inbox.
    ASSERT_EQ(0, engine.m_DataOEManager.Initialize());
    ASSERT_EQ(2, engine.m_DataOEManager.GetIdentityCount());

    AddPages();
    ASSERT_TRUE(Show(CKPage_DataView::kPageId));
    CItemsTreeWnd& view = DataView()->GetTree();
    CKPropertiesPages& inner = DataView()->GetItemHost();
    std::vector<CKPage_ItemOutlookExpress*> pages;
    for (HTREEITEM h = view.GetRootItem(); h != NULL; h = view.GetNextItemEx(h)) {
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(view.GetItemData(h));
        if (pData == NULL || pData->type != CDataOEIdentity::kTypeIdentity)
            continue;
        view.SelectItem(h);
        // The dynamic cast gives null if selecting the item brought up some other kind of page,
        // which the assertion then reports.
        auto* pPage = dynamic_cast<CKPage_ItemOutlookExpress*>(inner.GetPage(inner.GetCurrentIndex()));
        ASSERT_NE(nullptr, pPage);
        EXPECT_EQ(reinterpret_cast<CDataOEIdentity*>(pData->data), pPage->GetIdentity());
        EXPECT_STREQ("Outlook Express - Zada", pPage->GetCaptionPanel().GetTitle());
        pages.push_back(pPage);
    }
    ASSERT_EQ(2u, pages.size());
    // Equal captions must not lead to one page being used for both identities.
    ASSERT_NE(pages[0], pages[1]);
    // Which identity comes first in the tree is not assumed; the pages are told apart by the
    // identity's key.
    CKPage_ItemOutlookExpress* pA = pages[0]->GetIdentity()->m_strId == kMainId ? pages[0] : pages[1];
    CKPage_ItemOutlookExpress* pB = pA == pages[0] ? pages[1] : pages[0];

    Click(pA, IDC_ITEM_SELECT_ALL);
    Click(pB, IDC_ITEM_SELECT_ALL);
    const ULONGLONG sizeA = engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kMainId);
    EXPECT_LT(0u, sizeA);
    // The two stores are copies of the same files except for the 5000 added bytes, so with
    // everything ticked the totals must differ by exactly that amount.
    EXPECT_EQ(sizeA + 5000, engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kTravelId));
    // Nothing may be filed under the user name. Were it the key, the two identities would share or
    // overwrite one total.
    EXPECT_EQ(0u, engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, "Zada"));
    EXPECT_EQ(engine.GetItemCount(CKPage_ItemOutlookExpress::kCategory, kMainId),
              engine.GetItemCount(CKPage_ItemOutlookExpress::kCategory, kTravelId));

    // Only A's inbox ticked: its file and the texts under the tree.
    Click(pA, IDC_ITEM_CLEAR_ALL);
    EXPECT_EQ(0u, engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kMainId));
    EXPECT_EQ(std::string(theGlobals.FormatSize(0)), Text(pA, IDC_OE_ESTIMATE));
    CItemsTreeWnd& tree = *pA->GetTree();
    HTREEITEM hInbox = FindItem(tree, CDataOEIdentity::kTypeFolder, "Inbox");
    ASSERT_TRUE(hInbox != NULL);
    tree.SelectItem(hInbox);
    // The space key toggles the tick of the item with the caret, so the inbox must be selected
    // first. It was cleared before, so this ticks it.
    tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    const ULONGLONG inbox = engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kMainId);
    // Strictly more than the file itself, so something else is counted along with the ticked
    // folder.
    EXPECT_LT(static_cast<ULONGLONG>(FileSizeOf(storeA + "\\Inbox.dbx")), inbox);
    EXPECT_EQ(std::string(theGlobals.FormatSize(static_cast<__int64>(inbox))), Text(pA, IDC_OE_SIZE));
    // The estimate is 60 percent of the size: 100000 bytes would give 60000. The conversions
    // follow a fixed order, through float and then to a whole number, because a float keeps about
    // seven digits and another order could round large sizes differently.
    EXPECT_EQ(std::string(theGlobals.FormatSize(static_cast<__int64>(static_cast<float>(inbox) * 0.6f))),
              Text(pA, IDC_OE_ESTIMATE));
    // Clearing and ticking on the first page must leave the second identity's total alone.
    EXPECT_EQ(sizeA + 5000, engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kTravelId));

    // The buttons: on for a folder, off for a settings item.
    EXPECT_TRUE(pA->GetDlgItem(IDC_OE_VIEW_EMAILS)->IsWindowEnabled());
    EXPECT_TRUE(pA->GetDlgItem(IDC_OE_FILE_INFO)->IsWindowEnabled());
    // The null text takes the first rules item whatever its caption. It has no folder file behind
    // it, hence the disabled buttons.
    tree.SelectItem(FindItem(tree, CDataOEIdentity::kTypeRules, NULL));
    EXPECT_FALSE(pA->GetDlgItem(IDC_OE_VIEW_EMAILS)->IsWindowEnabled());
    EXPECT_FALSE(pA->GetDlgItem(IDC_OE_FILE_INFO)->IsWindowEnabled());
    Click(pA, IDC_OE_FILE_INFO);  // a settings item: nothing opens
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "oe_backup_page");

    tree.SelectItem(hInbox);
    std::vector<std::string> info;
    int listed = -1;
    std::string count;
    {
        // The steps are prepared before the click, because the click returns when the modal dialog
        // has closed. They run from a timer while the dialog's own message loop is going.
        qxtest::TimerSteps steps({WhenUp("File Information",
                                         [&](HWND hDlg) {
                                             // The order of these controls is the order of the
                                             // texts compared at the end of the test.
                                             for (UINT id : {IDC_FI_FOLDER_NAME, IDC_FI_FILE_NAME, IDC_FI_FILE_PATH,
                                                             IDC_FI_FILE_SIZE, IDC_FI_MESSAGES})
                                                 info.push_back(DlgText(hDlg, id));
                                             qxtest::SaveWindowShot(hDlg, "oe_file_information");
                                             ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
                                         })});
        Click(pA, IDC_OE_FILE_INFO);
        // One step taken proves the dialog really opened; without this check a button that did
        // nothing would leave the texts empty and the cause unclear.
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
    }
    {
        qxtest::TimerSteps steps({WhenUp("View Folder e-mails", [&](HWND hDlg) {
            count = DlgText(hDlg, IDC_VFE_COUNT);
            // Asks the list itself for its rows, so the count shown as text and the rows listed
            // are checked independently.
            listed = static_cast<int>(::SendDlgItemMessageA(hDlg, IDC_VFE_LIST, LVM_GETITEMCOUNT, 0, 0));
            qxtest::SaveWindowShot(hDlg, "oe_view_emails_backup");
            ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
        })});
        Click(pA, IDC_OE_VIEW_EMAILS);
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
    }
    const std::string inboxPath = storeA + "\\Inbox.dbx";
    // The last entry is the number of messages, which must agree with the count and the list in
    // the second dialog.
    EXPECT_EQ((std::vector<std::string>{"Inbox", "Inbox.dbx", inboxPath,
                                        theGlobals.FormatSize(FileSizeOf(inboxPath)).GetString(), "4"}),
              info);
    EXPECT_EQ("4 Message(s)", count);
    EXPECT_EQ(4, listed);
}

// A folder list that cannot be read, and an archived identity whose list the
// archive does not give: error 30 in a box; the pages stay, empty, with
// nothing to total or to look into.
TEST_F(OutlookExpressPages, TreesThatCannotBeBuiltAreReported)
{
    const std::string store = AddIdentity(kMainId, "Main Identity", "Store");
    ::DeleteFileA((store + "\\Folders.dbx").c_str());
    CBackupManager& engine = theBackupManager;
    ASSERT_EQ(0, engine.m_DataOEManager.Initialize());
    const std::string error = "Could not build Outlook Express dbx tree";
    Boxes boxes;
    FrameFixture f(560, 420);
    // The page stands alone in a frame without the data view, so the test does the view's part: it
    // gives the page an identity first and then has its tree filled.
    auto* pBackup = f.Add(IDD_ITEM_OE, new CKPage_ItemOutlookExpress, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    pBackup->SetIdentity(engine.m_DataOEManager.GetIdentity(0));
    // The result is still TRUE. The failure is told by the box, and the page remains usable with
    // an empty tree.
    EXPECT_TRUE(pBackup->FillIdentityTree());
    EXPECT_EQ(std::vector<std::string>{error}, boxes.texts);
    EXPECT_STREQ("Outlook Express - Main Identity", pBackup->GetCaptionPanel().GetTitle());
    EXPECT_EQ(0u, engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kMainId));
    EXPECT_EQ(std::string(theGlobals.FormatSize(0)), Text(pBackup, IDC_OE_SIZE));
    EXPECT_FALSE(pBackup->GetDlgItem(IDC_OE_VIEW_EMAILS)->IsWindowEnabled());

    // Makes each extraction from an archive fail with 13, so no real archive is needed here. The
    // lambda captures nothing and is taken out again after the fill, as the engine is shared with
    // other tests.
    engine.m_fnExtractSeam = [](CString&, const CString&, const CString&) { return 13; };
    CDataOEIdentity* pArchived = engine.m_DataOEManager.AddIdentity("Old laptop", "{5E0A7C31-0000-4E0A-8A11-00000000000F}");
    // Marks the identity's item list as its stored data, the file whose extraction the replaced
    // function then refuses.
    pArchived->m_csDataFileName = pArchived->ItemListName();
    auto* pRestore = f.Add(IDD_ITEM_OE_RES, new CKPage_ItemOutlookExpressRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(1));
    // Emptied so that the second error is counted by itself.
    boxes.texts.clear();
    pRestore->SetIdentity(pArchived);
    EXPECT_TRUE(pRestore->FillIdentityTree());
    engine.m_fnExtractSeam = nullptr;
    EXPECT_EQ(std::vector<std::string>{error}, boxes.texts);
    EXPECT_STREQ("Outlook Express - Old laptop", pRestore->GetCaptionPanel().GetTitle());
    EXPECT_EQ(nullptr, pRestore->GetTree()->GetRootItem());
    RecordedActions actions;
    // With no tree there is nothing to extract, so the page must not get as far as asking for a
    // folder.
    Click(pRestore, IDC_OE_EXTRACT);
    EXPECT_EQ(0, actions.folderQuestions);
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "oe_restore_page_without_tree");
}

namespace {

// Adds what a full backup and restore needs: fixed settings, a work folder inside the test's
// folder, and a thorough reset of the engine afterwards, because archive, job and report live in
// one shared object.
class OutlookExpressRestorePages : public OutlookExpressPages
{
protected:
    void SetUp() override
    {
        OutlookExpressPages::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        // TearDown puts these back by position, 0 to 3, so the order here and there must stay the
        // same.
        m_saved = {settings.EnableCataloging, settings.AutoExclude, settings.RenameOutlookExpress, settings.TempType};
        m_savedTemp = settings.TempUserPath;
        m_savedPagesModule = theGlobals.m_strPagesModule;
        // The executable's path is cut at its last backslash, which leaves the folder where the
        // pages library is expected.
        char exe[MAX_PATH] = "";
        ::GetModuleFileNameA(NULL, exe, MAX_PATH);
        *strrchr(exe, '\\') = 0;
        theGlobals.m_strPagesModule = CString(exe) + "\\QXRPages.dll";
        settings.EnableCataloging = 1;
        settings.AutoExclude = 0;
        // With this on, a file already in the store is kept under a new name when the restore
        // replaces it. The restore test relies on that when it looks for Inbox.dbx.xbak.
        settings.RenameOutlookExpress = 1;
        settings.TempType = 1;
        settings.TempUserPath = (m_folder + "\\Temp").c_str();
        ::CreateDirectoryA(settings.TempUserPath, NULL);
    }
    void TearDown() override
    {
        if (::IsWindow(m_wnd.m_hWnd))
            m_wnd.DestroyWindow();
        CBackupManager& engine = theBackupManager;
        // Waits up to ten seconds for a run still in progress to end, because the calls below
        // close the archive and clear the lists such a run would be using.
        engine.m_Notifier.m_evRunning.WaitUntilReset(10000);
        engine.Zip_CloseZipFile();
        engine.R_ResetRestore();
        engine.m_pDataView = NULL;
        engine.ClearAll();
        engine.m_arrRunReport.RemoveAll();
        engine.m_csWrittenArchivePath.Empty();
        engine.m_Notifier.m_pWnd = NULL;
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EnableCataloging = m_saved[0];
        settings.AutoExclude = m_saved[1];
        settings.RenameOutlookExpress = m_saved[2];
        settings.TempType = m_saved[3];
        settings.TempUserPath = m_savedTemp;
        theGlobals.m_strPagesModule = m_savedPagesModule;
        OutlookExpressPages::TearDown();
    }

    // The identities of this computer ticked in the data tree and backed up
    // as the start page would; the archive's path.
    CString BackUp(const std::vector<const char*>& names)
    {
        // Runs a whole backup without the start page: read the identities, describe the job, tick
        // the wanted ones in a tree and write the archive. Failures are noted by EXPECT and the
        // function goes on, so callers check that the returned path is not empty.
        CBackupManager& engine = theBackupManager;
        // Starts from an empty engine, so nothing left by an earlier run gets into this job.
        // Initialize then reads the identities as they are in the registry now.
        engine.ClearAll();
        EXPECT_EQ(0, engine.m_DataOEManager.Initialize());
        CProjectDataManager& job = engine.m_ProjectDataManager;
        job.CreateNewProject();
        job.m_csJobName = "Identities";
        // A fixed time keeps the job's data independent of the clock.
        job.m_tJobTime = CTime(2004, 3, 5, 14, 7, 9);
        job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
        job.m_csLocalLanPath = (m_folder + "\\Out").c_str();
        ::CreateDirectoryA(job.m_csLocalLanPath, NULL);
        job.SetJobFileName("oe.qxr");
        // This and the following options are all set explicitly, so the archive does not depend on
        // the defaults of a new project.
        job.m_bTimeStamp = FALSE;
        job.m_nCompressionType = 1;
        job.m_nCompressionLevel = 6;
        job.m_nSecurity = 0;
        job.m_nBackupType = 0;
        job.m_bNewArchiveEachRun = FALSE;
        job.m_ullSplitSize = 2000000000ULL;
        job.m_bDesktopShortcut = FALSE;
        job.m_bWholeRegistry = FALSE;
        job.m_listRegistryKeys.RemoveAll();
        job.m_csJobOutputFilePath.Empty();

        // A bare tree stands in for the data view. It lives in this function, so its window has to
        // be destroyed before the function returns.
        CItemsTreeWnd categories;
        EXPECT_TRUE(categories.Create(WS_CHILD, CRect(0, 0, 200, 200), &m_wnd, 5100));
        categories.Intilize();
        engine.FillDataView(categories.m_hWnd);
        for (const char* name : names) {
            // The caption must match exactly. The type is compared as well, so a group or folder
            // item with the same text is not ticked by mistake.
            HTREEITEM h = FindItem(categories, CDataOEIdentity::kTypeIdentity, name);
            EXPECT_TRUE(h != NULL) << name;
            categories.CheckItem(h, CItemsTreeWnd::CT_CHECK);
        }
        // Reset so that the flag speaks for this run alone.
        engine.m_bRunFailed = FALSE;
        EXPECT_EQ(0, engine.BuildSelectedItems());
        EXPECT_EQ(0, RunCollectedBackup());
        // The engine must let go of the tree before its window and object disappear, or it would
        // be left pointing at a destroyed control.
        engine.m_pDataView = NULL;
        categories.DestroyWindow();
        return engine.m_csWrittenArchivePath;
    }

    // The restore data view over the opened archive, made current.
    CKPage_DataViewRestore* OpenRestoreView(const CString& archive)
    {
        // Reads the identities again, because the tests change the registry between backup and
        // restore and the possible targets are those present now. The archive is opened before the
        // view is created, so the view has the archive's items when it is shown.
        CBackupManager& engine = theBackupManager;
        engine.m_DataOEManager.Initialize();
        engine.R_InitializeRestore();
        EXPECT_EQ(0, engine.R_OpenFile(archive));
        CKPage_DataViewRestore* pView = new CKPage_DataViewRestore;
        m_wnd.host.InsertPage(CKPage_DataViewRestore::kPageId, pView, KPAGE_SHOWBAR, FALSE);
        EXPECT_TRUE(m_wnd.host.SetPage(0));
        return pView;
    }

    // Selecting the item makes its page current inside the view. Returns NULL when the identity is
    // not in the tree or the current page is of another kind; the page is not owned by the caller.
    CKPage_ItemOutlookExpressRes* ShowIdentityPage(CKPage_DataViewRestore* pView, const char* name)
    {
        CItemsTreeWnd& tree = pView->GetTree();
        HTREEITEM h = FindItem(tree, CDataOEIdentity::kTypeIdentity, name);
        EXPECT_TRUE(h != NULL) << name;
        if (h == NULL)
            return NULL;
        tree.SelectItem(h);
        CKPropertiesPages& inner = pView->GetItemHost();
        return dynamic_cast<CKPage_ItemOutlookExpressRes*>(inner.GetPage(inner.GetCurrentIndex()));
    }

    // Joins the run's report lines, one per line, to explain a failed backup or restore in the
    // assertion messages.
    static std::string Report()
    {
        std::string text;
        const CStringArray& report = theBackupManager.m_arrRunReport;
        for (INT_PTR i = 0; i < report.GetSize(); ++i)
            text += std::string(report[i]) + "\n";
        return text;
    }

private:
    std::vector<int> m_saved;
    CString m_savedTemp;
    CString m_savedPagesModule;
};

// The leaf of a restore tree whose stored file came from that source file.
HTREEITEM FindStoredFile(CItemsTreeWnd& tree, const char* fileName)
{
    // Items here carry CObjectInfo. Those without an entry are passed over, and file names are
    // compared without regard to case; NULL means no such file is stored.
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const CObjectInfo* pEntry = reinterpret_cast<const CObjectInfo*>(tree.GetItemData(h));
        if (pEntry != NULL && FileNamePart(pEntry->m_strSourcePath).CompareNoCase(fileName) == 0)
            return h;
    }
    return NULL;
}

}  // namespace

// Both ends of the identity wizard from the restore pages: the main identity
// into itself (asked for by the selection check), the other into an identity
// made for it; a taken identity is refused, and a second new identity
// replaces the first as target. Then the restore puts the files into each
// target's store and the registry parts under each target's key.
TEST_F(OutlookExpressRestorePages, IdentitiesRestoreIntoTheChosenAndANewIdentity)
{
    const std::string mainStore = AddIdentity(kMainId, "Main Identity", "MainStore");
    AddIdentity(kTravelId, "Travel", "TravelStore");
    std::vector<std::string> originals;
    // Kept in the order of kStoreFiles so that index i fits both lists later. One set serves both
    // identities, as both stores were copied from the same fixture.
    for (const char* file : kStoreFiles)
        originals.push_back(qxtest::ReadFileBytes(mainStore + "\\" + file));
    const CString archive = BackUp({"Main Identity", "Travel"});
    ASSERT_FALSE(archive.IsEmpty()) << Report();

    // What the restore brings back is gone: Travel entirely, Main's rules
    // and files (its inbox changed since).
    qxtest::RemoveTree(mainStore);
    qxtest::RemoveTree(m_folder + "\\TravelStore");
    SHCreateDirectoryExA(NULL, mainStore.c_str(), NULL);
    // The inbox now differs from the archived one, so the test can tell the restored file from the
    // old one that was set aside.
    qxtest::WriteFileBytes(mainStore + "\\Inbox.dbx", "changed since");
    // With its key gone, Travel exists in the archive alone. That accounts for one identity on
    // this computer and two archived ones below.
    RegDeleteTreeA(HKEY_CURRENT_USER, IdentityKey(kTravelId).c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, (OEKey(kMainId) + "\\Rules").c_str());

    Boxes boxes;
    RecordedActions actions;
    CKPage_DataViewRestore* pView = OpenRestoreView(archive);
    CDataOEManager& identities = theBackupManager.m_DataOEManager;
    ASSERT_EQ(1, identities.GetIdentityCount());
    ASSERT_EQ(2, identities.GetArchivedCount());
    CKPage_ItemOutlookExpressRes* pMain = ShowIdentityPage(pView, "Main Identity");
    ASSERT_NE(nullptr, pMain);
    ASSERT_NE(nullptr, pMain->GetIdentity());
    EXPECT_STREQ("Outlook Express - Main Identity", pMain->GetCaptionPanel().GetTitle());
    EXPECT_TRUE(FindStoredFile(*pMain->GetTree(), "Projects.dbx") != NULL);
    // The target stays empty until chosen, even though an identity with the same name exists on
    // this computer.
    EXPECT_EQ("", Text(pMain, IDC_OE_TARGET));

    // Going on without a target: the check says so and the page asks.
    CItemsTreeWnd& tree = pView->GetTree();
    tree.CheckItem(FindItem(tree, CDataOEIdentity::kTypeIdentity, "Main Identity"), CItemsTreeWnd::CT_CHECK);
    {
        qxtest::TimerSteps steps({WhenUp("Select Identity",
                                         [](HWND hDlg) {
                                             qxtest::SaveWindowShot(hDlg, "oe_select_identity");
                                             ChooseIdentity("Main Identity");
                                         }),
                                  WhenUp("Restore Identity Wizard",
                                         [](HWND hDlg) { PostPageCommand(hDlg, "KEVENT:KE_IDEMPTY"); })});
        // The check fails although a target is chosen in the course of this block. It reports the
        // state at the time of asking, and a second check later is needed to go on.
        EXPECT_FALSE(pView->CheckSelection());
        // The dialogs may come up after CheckSelection has returned, so messages are pumped until
        // both steps are done and the wizard has closed. The limit of 500 rounds keeps a missing
        // dialog from hanging the test.
        for (int i = 0; i < 500 && (qxtest::TimerSteps::Taken() < 2 || qxtest::FindOwnDialog("Restore Identity Wizard"));
             ++i)
            qxtest::PumpMessages(20);
        EXPECT_EQ(2u, qxtest::TimerSteps::Taken());
    }
    EXPECT_EQ((std::vector<std::string>{qxtest::ResourceText(IDS_RESTORE_NEED_IDENTITY).GetString()}), boxes.texts);
    EXPECT_EQ(pMain, pView->GetItemHost().GetPage(pView->GetItemHost().GetCurrentIndex()));
    EXPECT_EQ("Main Identity", Text(pMain, IDC_OE_TARGET));
    // Index 0 is the single identity present on this computer at this point.
    EXPECT_EQ(identities.GetIdentity(0), pMain->GetIdentity()->m_pTarget);
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "oe_restore_page_existing_target");

    // Travel: the taken identity is refused; a spare one is made in the
    // dialog and chosen, and the wizard asks for a new identity instead.
    boxes.texts.clear();
    CKPage_ItemOutlookExpressRes* pTravel = ShowIdentityPage(pView, "Travel");
    ASSERT_NE(nullptr, pTravel);
    ASSERT_NE(pMain, pTravel);
    // Builds the steps for one press of the Select Identity button. The first round has four: the
    // refused choice followed by New, naming the spare one, choosing it, and the wizard. The
    // second has two: choosing the spare one that now exists, and the wizard.
    auto newIdentityRound = [](bool makeSpare) {
        std::vector<qxtest::TimerSteps::Step> steps;
        steps.push_back(WhenUp("Select Identity", [makeSpare](HWND hDlg) {
            if (!makeSpare) {
                ChooseIdentity("Spare");
                return;
            }
            ChooseIdentity("Main Identity");  // taken: refused, the dialog stays
            ::PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_SELECT_IDENTITY_NEW, BN_CLICKED), 0);
        }));
        if (makeSpare) {
            steps.push_back(WhenUp("Create Identity", [](HWND hDlg) {
                ::SetDlgItemTextA(hDlg, IDC_IDENTITY_NAME, "Spare");
                ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
            }));
            // Select Identity was already up in the first step, so its caption is not a sufficient
            // sign. This waits until the naming dialog is gone and the first one is enabled again.
            steps.push_back({[] { return !qxtest::FindOwnDialog("Create Identity") && Up("Select Identity"); },
                             [] { ChooseIdentity("Spare"); }});
        }
        steps.push_back(WhenUp("Restore Identity Wizard", [](HWND hDlg) {
            // Posted in the order a person would follow the links: first that the identity is not
            // empty, then the request that ends with a newly made one.
            PostPageCommand(hDlg, "KEVENT:KE_IDNOTEMPTY");
            PostPageCommand(hDlg, "KEVENT:KE_SYNC_GETIT");
        }));
        return steps;
    };
    for (bool makeSpare : {true, false}) {
        SCOPED_TRACE(makeSpare ? "first new identity" : "second new identity");
        std::vector<qxtest::TimerSteps::Step> round = newIdentityRound(makeSpare);
        // Taken before the steps are moved away, since the vector's contents cannot be relied on
        // afterwards.
        const size_t count = round.size();
        qxtest::TimerSteps steps(std::move(round));
        Click(pTravel, ID_SELECT_IDENTITY);
        EXPECT_EQ(count, qxtest::TimerSteps::Taken());
    }
    // One box for two rounds: the refusal of the taken identity in the first.
    EXPECT_EQ((std::vector<std::string>{qxtest::ResourceText(IDS_IDENTITY_TAKEN).GetString()}), boxes.texts);
    const std::string importPage = std::string(theGlobals.GetProgramFilePath("htmlpages\\importoe.html"));
    EXPECT_EQ((std::vector<std::string>{importPage, importPage}), actions.browsed);
    // Main Identity, the spare one, and one new identity for each of the two rounds.
    ASSERT_EQ(4, identities.GetIdentityCount());
    std::vector<std::string> names;
    for (int i = 0; i < identities.GetIdentityCount(); ++i)
        names.push_back(identities.GetIdentity(i)->m_strName.GetString());
    // The second new identity gets "(1)" after its name, because the first one still exists under
    // the plain name.
    EXPECT_EQ((std::vector<std::string>{"Main Identity", "Spare", "Kelvane Backup Identity",
                                        "Kelvane Backup Identity(1)"}),
              names);
    CDataOEIdentity* pNew = identities.GetIdentity(3);
    EXPECT_EQ(pNew, pTravel->GetIdentity()->m_pTarget);
    EXPECT_EQ("Kelvane Backup Identity(1)", Text(pTravel, IDC_OE_TARGET));
    EXPECT_TRUE(pNew->m_bTaken);
    // Choosing a new target releases the previous one, so it can be picked again. The spare one
    // was selected in the dialog but did not become the target.
    EXPECT_FALSE(identities.GetIdentity(2)->m_bTaken);
    EXPECT_FALSE(identities.GetIdentity(1)->m_bTaken);
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "oe_restore_page_new_target");

    // Shown again, Main's page keeps its choice; the check now lets both go.
    tree.CheckItem(FindItem(tree, CDataOEIdentity::kTypeIdentity, "Travel"), CItemsTreeWnd::CT_CHECK);
    // The same page object comes back, so the choice made there is not lost by showing another
    // identity in between.
    EXPECT_EQ(pMain, ShowIdentityPage(pView, "Main Identity"));
    EXPECT_EQ("Main Identity", Text(pMain, IDC_OE_TARGET));
    boxes.texts.clear();
    EXPECT_TRUE(pView->CheckSelection());
    EXPECT_TRUE(boxes.texts.empty());

    // Runs the restore with the ticks and targets set above. Its files are checked first, then the
    // registry.
    ASSERT_EQ(0, RunPreparedRestore()) << Report();
    EXPECT_FALSE(theBackupManager.m_bRunFailed) << Report();
    // The new identity's store lies in the redirected folder, in a subfolder named after its key.
    const std::string newStore =
        m_local + "\\Identities\\" + std::string(pNew->m_strId) + "\\Microsoft\\Outlook Express";
    EXPECT_EQ(newStore, std::string(pNew->m_strStoreRoot));
    for (size_t i = 0; i < sizeof(kStoreFiles) / sizeof(kStoreFiles[0]); ++i) {
        SCOPED_TRACE(kStoreFiles[i]);
        // Compared inside EXPECT_TRUE so that a difference does not print whole binary files.
        EXPECT_TRUE(qxtest::ReadFileBytes(mainStore + "\\" + kStoreFiles[i]) == originals[i]);
        EXPECT_TRUE(qxtest::ReadFileBytes(newStore + "\\" + kStoreFiles[i]) == originals[i]);
    }
    // The file that stood in the store before the restore must survive under its new name with its
    // content intact.
    EXPECT_EQ("changed since", qxtest::ReadFileBytes(mainStore + "\\Inbox.dbx.xbak"));
    const std::string n(pNew->m_strId);
    // These rules were deleted before the restore, so the value can have come from the archive
    // alone.
    EXPECT_EQ("Rule of Main Identity", Value(OEKey(kMainId) + "\\Rules\\Mail\\000", "Name"));
    EXPECT_EQ("Rule of Travel", Value(OEKey(n) + "\\Rules\\Mail\\000", "Name"));
    EXPECT_EQ("Account of Travel",
              Value(IdentityKey(n) + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001",
                    "Account Name"));
    // The settings are Travel's, but the user name stays that of the new identity.
    EXPECT_EQ("Kelvane Backup Identity(1)", Value(IdentityKey(n), "Username"));
    // The archived key must not be created again; everything of Travel belongs under the target's
    // key.
    EXPECT_TRUE(qxtest::RegQuery("HKCU\\" + IdentityKey(kTravelId)).empty());
    // The identity made first and left behind got nothing.
    const std::string first(identities.GetIdentity(2)->m_strId);
    EXPECT_EQ("<none>", Value(OEKey(first) + "\\Rules\\Mail\\000", "Name"));
}

// Extract asks for a folder (a cancelled choice does nothing and says
// nothing), names the stored entry, and puts the file there; View E-mails
// extracts into the work folder and lists the folder file's messages.
TEST_F(OutlookExpressRestorePages, ExtractAndViewEmailsTakeTheStoredFolderFile)
{
    const std::string store = AddIdentity(kMainId, "Main Identity", "MainStore");
    // Read before the backup, as the measure for the extracted copy and its size.
    const std::string inbox = qxtest::ReadFileBytes(store + "\\Inbox.dbx");
    const CString archive = BackUp({"Main Identity"});
    ASSERT_FALSE(archive.IsEmpty()) << Report();
    Boxes boxes;
    RecordedActions actions;
    CKPage_DataViewRestore* pView = OpenRestoreView(archive);
    CKPage_ItemOutlookExpressRes* pPage = ShowIdentityPage(pView, "Main Identity");
    ASSERT_NE(nullptr, pPage);
    CItemsTreeWnd& tree = *pPage->GetTree();
    HTREEITEM hInbox = FindStoredFile(tree, "Inbox.dbx");
    ASSERT_TRUE(hInbox != NULL);

    // Nothing chosen in the tree, then a cancelled folder choice.
    tree.SelectItem(NULL);
    // With no item selected the button must stop before the folder question, so the count remains
    // 0.
    Click(pPage, IDC_OE_EXTRACT);
    EXPECT_EQ(0, actions.folderQuestions);
    tree.SelectItem(hInbox);
    // The folder is still empty at this point, which acts as a cancelled dialog: the question is
    // counted, but no box appears.
    Click(pPage, IDC_OE_EXTRACT);
    EXPECT_EQ(1, actions.folderQuestions);
    EXPECT_TRUE(boxes.texts.empty());

    const std::string out = m_folder + "\\Extracted";
    ::CreateDirectoryA(out.c_str(), NULL);
    actions.folder = out;
    Click(pPage, IDC_OE_EXTRACT);
    // The expected text is taken from the tree item's own entry, so the test does not depend on
    // how names inside the archive are formed.
    const CObjectInfo* pEntry = reinterpret_cast<const CObjectInfo*>(tree.GetItemData(hInbox));
    EXPECT_EQ((std::vector<std::string>{pEntry->GetArchivePath().GetString()}), boxes.texts);
    EXPECT_TRUE(qxtest::ReadFileBytes(out + "\\Inbox.dbx") == inbox);
    // The page must be usable again once the extraction is over.
    EXPECT_TRUE(pPage->IsWindowEnabled());

    std::string count, size, name;
    int listed = -1;
    {
        // The dialog is modal, so its texts are read in the step and checked after it has closed.
        qxtest::TimerSteps steps({WhenUp("View Folder e-mails", [&](HWND hDlg) {
            name = DlgText(hDlg, IDC_VFE_FOLDER_NAME);
            size = DlgText(hDlg, IDC_VFE_FILE_SIZE);
            listed = static_cast<int>(::SendDlgItemMessageA(hDlg, IDC_VFE_LIST, LVM_GETITEMCOUNT, 0, 0));
            qxtest::SaveWindowShot(hDlg, "oe_view_emails_restore");
            ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
        })});
        Click(pPage, IDC_OE_VIEW_EMAILS);
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
    }
    // The folder name shown in the dialog must be the caption of the selected item, not the name
    // of the stored file.
    EXPECT_EQ(std::string(tree.GetItemText(hInbox)), name);
    EXPECT_EQ(std::string(theGlobals.FormatSize(static_cast<__int64>(inbox.size()))), size);
    EXPECT_EQ(4, listed);
    // Still the one box from the extraction above; working through the temporary copy adds none.
    EXPECT_EQ(1u, boxes.texts.size());  // View E-mails names nothing
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "oe_restore_page_tree");
}

// A new identity that cannot be made (a file stands where the stores of new
// identities go) is reported; the target chosen before stays, and no key of
// a half-made identity is left.
TEST_F(OutlookExpressRestorePages, ANewIdentityThatCannotBeMadeKeepsThePreviousTarget)
{
    AddIdentity(kMainId, "Main Identity", "MainStore");
    const CString archive = BackUp({"Main Identity"});
    ASSERT_FALSE(archive.IsEmpty()) << Report();
    // Added after the backup, so it is on this computer but not in the archive, and before the
    // restore view is opened, which reads the identities again.
    AddIdentity(kTravelId, "Spare", "SpareStore");
    Boxes boxes;
    RecordedActions actions;
    CKPage_DataViewRestore* pView = OpenRestoreView(archive);
    CKPage_ItemOutlookExpressRes* pPage = ShowIdentityPage(pView, "Main Identity");
    ASSERT_NE(nullptr, pPage);
    CDataOEManager& identities = theBackupManager.m_DataOEManager;
    ASSERT_EQ(2, identities.GetIdentityCount());
    // The order in which the identities are read is not assumed; each is found by its name.
    CDataOEIdentity* pMainHere = identities.GetIdentity(0)->m_strName == "Main Identity" ? identities.GetIdentity(0)
                                                                                       : identities.GetIdentity(1);
    CDataOEIdentity* pSpare = pMainHere == identities.GetIdentity(0) ? identities.GetIdentity(1) : identities.GetIdentity(0);
    // One pass through both dialogs: pick an identity, then end the wizard with the given link.
    // The arguments are copied into strings that the steps capture by value.
    auto round = [&](const char* end, const char* pick = "Main Identity") {
        const std::string link = end;
        const std::string name = pick;
        qxtest::TimerSteps steps({WhenUp("Select Identity", [name](HWND) { ChooseIdentity(name.c_str()); }),
                                  WhenUp("Restore Identity Wizard", [link](HWND hDlg) {
                                      // The empty-identity link ends the wizard by itself. The
                                      // other ends come after the not-empty answer, so a cancelled
                                      // round posts KE_IDNOTEMPTY and then KE_CANCEL.
                                      if (link != "KEVENT:KE_IDEMPTY")
                                          PostPageCommand(hDlg, "KEVENT:KE_IDNOTEMPTY");
                                      PostPageCommand(hDlg, link.c_str());
                                  })});
        Click(pPage, ID_SELECT_IDENTITY);
        EXPECT_EQ(2u, qxtest::TimerSteps::Taken());
    };
    round("KEVENT:KE_IDEMPTY");
    // A valid target is needed first, or the later checks could not show that a failure leaves it
    // in place.
    ASSERT_EQ(pMainHere, pPage->GetIdentity()->m_pTarget);
    // A Cancel at the wizard's end changes nothing.
    round("KEVENT:KE_CANCEL", "Spare");
    EXPECT_EQ(pMainHere, pPage->GetIdentity()->m_pTarget);
    // An identity picked in the dialog is not marked as taken until the wizard has been completed.
    EXPECT_FALSE(pSpare->m_bTaken);

    // The parent folder has to exist for the blocking file to be written into it. No folder can be
    // made under a file's name, so creating the store fails.
    SHCreateDirectoryExA(NULL, m_local.c_str(), NULL);
    qxtest::WriteFileBytes(m_local + "\\Identities", "in the way");
    boxes.texts.clear();
    round("KEVENT:KE_SYNC_GETIT", "Spare");
    EXPECT_EQ((std::vector<std::string>{qxtest::ResourceText(IDS_IDENTITY_CREATE_FAILED).GetString()}), boxes.texts);
    // One browser call in all three rounds together.
    EXPECT_EQ(1u, actions.browsed.size());
    EXPECT_EQ(2, identities.GetIdentityCount());
    EXPECT_EQ(pMainHere, pPage->GetIdentity()->m_pTarget);
    EXPECT_EQ("Main Identity", Text(pPage, IDC_OE_TARGET));
    HKEY hKey = NULL;
    DWORD keys = 0;
    // Counts the keys in the registry itself, as the manager's list could be right while a
    // leftover key remained. The two expected are Main Identity and the spare one.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Identities", 0, KEY_READ, &hKey));
    RegQueryInfoKeyA(hKey, NULL, NULL, NULL, &keys, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
    RegCloseKey(hKey);
    EXPECT_EQ(2u, keys);
    // The failed attempt must neither release the old target nor mark the identity that was
    // picked.
    EXPECT_TRUE(pMainHere->m_bTaken);
    EXPECT_FALSE(pSpare->m_bTaken);
}
