// The Eudora, MSN and address book item pages over the engine's handlers,
// shown in a page host as the main window holds them: what they list and
// total, the inbox chooser and the MSN users dialog driven as a person does,
// the restore pages' full and partial modes, and what they hand to the shell.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CKPage_ItemEudora.h"
#include "CKPage_ItemMSN.h"
#include "CKPage_ItemWAB.h"
#include "COutsideActions.h"
#include "DataViewItemPages.h"
#include "FrameFixture.h"
#include "RegistryTestSupport.h"
#include "RestoreItemPages.h"
#include "TimerSteps.h"
#include "resource.h"

namespace {

// Puts itself in as the current outside actions while it lives. Execute keeps the call as text and
// does not pass it on, so no program is started by a click in a test.
class RecordedActions : public COutsideActions
{
public:
    // SetOutsideActions hands back the object that was in place, and the destructor puts that one
    // back. Nested instances must therefore end in the reverse order of their creation.
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int) override
    {
        // A null file or null parameters becomes an empty field, so both bars are there in any
        // case: opening C:\a.wab without parameters is kept as "open|C:\a.wab|". The verb has no
        // such check and must not be null.
        calls.push_back(std::string(verb) + "|" + (file != NULL ? file : "") + "|" +
                        (parameters != NULL ? parameters : ""));
    }
    std::vector<std::string> calls;

private:
    COutsideActions* m_pPrevious;
};

// Sends the page the message a button sends its parent when clicked, so the handler has run by the
// time this returns. The button itself is not touched: a check box or radio keeps its state unless
// the caller sets it first. The control must exist, as its window is used unchecked.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

void ChooseRadio(CWnd* pPage, UINT nID)
{
    // CheckRadioButton moves the mark without notifying the page, so the click has to follow it.
    // It clears the other buttons in the id range from IDC_MAIL_RESTORE_SOME to
    // IDC_MAIL_RESTORE_ALL.
    pPage->CheckRadioButton(IDC_MAIL_RESTORE_SOME, IDC_MAIL_RESTORE_ALL, nID);
    Click(pPage, nID);
}

std::string Text(CWnd* pPage, UINT nID)
{
    CString text;
    pPage->GetDlgItemText(nID, text);
    return text.GetString();
}

// A callback for EnumChildWindows that puts the first visible edit control into the HWND that
// lParam points to. Returning FALSE ends the search there. With no match the caller's variable is
// left alone, so it should start as NULL.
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

// Sorted: the file system gives a folder's entries in an order of its own.
std::vector<std::string> TreeTexts(CItemsTreeWnd& tree)
{
    std::vector<std::string> texts;
    // The walk has to go down into nested items as well: the expected lists name boxes inside
    // folders, such as Bills below Personal.
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h))
        texts.push_back(tree.GetItemText(h).GetString());
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Puts an expected list into the same order as TreeTexts gives, so a test can write the rows as
// they stand in the tree.
std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Gives the first item of the walk whose text matches exactly, or NULL. Two items of the same text
// in different folders cannot be told apart here, so the tests look for texts that occur once.
HTREEITEM FindItemText(CItemsTreeWnd& tree, const char* text)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        if (tree.GetItemText(h) == text)
            return h;
    }
    return NULL;
}

// The stored list a restore page reads, as the archive would give it.
CString WriteItemList(const std::string& folder, const char* name,
                      const std::vector<std::pair<int, std::string>>& items)
{
    CObjectInfoArray records;
    for (const auto& item : items) {
        CObjectInfo* pItem = new CObjectInfo;
        pItem->m_nItemType = item.first;
        pItem->m_strTreePath = item.second.c_str();
        // The number is the array's size before the Add, so the first record gets C:\Source\0.dat
        // and Stored\0, the second C:\Source\1.dat and Stored\1. The address book test relies on
        // this when it expects 0.dat on the page.
        pItem->m_strSourcePath = ("C:\\Source\\" + std::to_string(records.GetSize()) + ".dat").c_str();
        pItem->m_strArchivePath = ("Stored\\" + std::to_string(records.GetSize())).c_str();
        records.Add(pItem);
    }
    const CString path = (folder + "\\" + name).c_str();
    // modeCreate empties a file that is already there, so a list asked for twice is written afresh
    // and not appended to.
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    records.Serialize(ar);
    // The archive buffers what it stores and writes the rest out on Close, so it must be closed
    // while the file is still open.
    ar.Close();
    file.Close();
    return path;
}

// Gives the tests a folder to build their mail data in, with the local application data folder
// redirected to its Local subfolder. The engine's data objects and the registry settings are
// global, so TearDown has to undo what a test did to them or the next test would start from it.
class MailPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = qxtest::TestFolder();
        m_folders.reset(new qxtest::SpecialFolderRedirect({{CSIDL_LOCAL_APPDATA, m_folder + "\\Local"}}));
        CMRegistryData& settings = theGlobals.m_Registry;
        m_savedStorePath = settings.EudorasStorePath;
        m_savedWabBackup = settings.WabSaveBackup;
        // Sizes noted by an earlier test would otherwise be read as this test's totals.
        theBackupManager.ClearItemSizes();
    }
    void TearDown() override
    {
        CBackupManager& engine = theBackupManager;
        // Goes first, before the engine is asked for anything else: the seams capture the fixture
        // or, in the address book test, locals by reference, and those locals are gone once the
        // test body has returned.
        engine.m_fnExtractSeam = nullptr;
        engine.m_DataEudora.ClearAll();
        // The qualified name runs CDataBase's own ClearAll, whatever the call above it resolves
        // to.
        engine.m_DataEudora.CDataBase::ClearAll();
        engine.m_DataEudora.ForgetDataFolder();
        engine.m_DataMSN.Initialize();
        engine.m_DataWAB.Initialize();
        engine.ClearItemSizes();
        CMRegistryData& settings = theGlobals.m_Registry;
        settings.EudorasStorePath = m_savedStorePath;
        settings.WabSaveBackup = m_savedWabBackup;
        // The redirect ends last, so the Initialize calls above still run against the test's
        // folder and not the user's own.
        m_folders.reset();
    }
    // A mail folder with its inbox, settings, a signature and a nested box.
    std::string MakeMailFolder(const char* name)
    {
        const std::string folder = m_folder + "\\" + name;
        // SHCreateDirectoryEx makes the missing parents too, so this call also creates the mail
        // folder itself.
        SHCreateDirectoryExA(NULL, (folder + "\\Personal.fol").c_str(), NULL);
        SHCreateDirectoryExA(NULL, (folder + "\\Sigs").c_str(), NULL);
        // The four sizes differ so that a total shows which file was left out: 1000 + 200 + 30 +
        // 4000 = 5230.
        qxtest::WriteFileBytes(folder + "\\In.mbx", std::string(1000, 'i'));
        qxtest::WriteFileBytes(folder + "\\eudora.ini", std::string(200, 's'));
        qxtest::WriteFileBytes(folder + "\\Sigs\\Work.txt", std::string(30, 'w'));
        qxtest::WriteFileBytes(folder + "\\Personal.fol\\Bills.mbx", std::string(4000, 'b'));
        return folder;
    }

    std::string m_folder;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_folders;
    CString m_savedStorePath;
    int m_savedWabBackup = 1;
};

}  // namespace

TEST_F(MailPages, EudoraBackupPageTotalsTheTickedItemsAndFollowsAChosenInbox)
{
    const std::string mail = MakeMailFolder("Mail");
    const std::string other = m_folder + "\\Other";
    SHCreateDirectoryExA(NULL, other.c_str(), NULL);
    // This folder has no In.mbx, so the rows expected for it later can only come from these two
    // files.
    qxtest::WriteFileBytes(other + "\\Inbox.mbx", "other");
    qxtest::WriteFileBytes(other + "\\History.lst", "hist");
    // Set before the page is shown, as the tree is expected to be filled from this folder on the
    // first activation.
    theGlobals.m_Registry.EudorasStorePath = mail.c_str();
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_EUDORA, new CKPage_ItemEudora, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    CItemsTreeWnd* pTree = pPage->GetTree();
    ASSERT_NE(nullptr, pTree);
    EXPECT_EQ(Sorted({"Eudora System Files and Folders", "Eudora Settings", "Signatures",
                                        "MailBox Files", "In", "Personal", "Bills"}),
              TreeTexts(*pTree));
    // The tree has seven rows but four are counted: the two headings and the Personal folder add
    // nothing of their own. The settings, the signature, In and Bills give 200 + 30 + 1000 + 4000.
    pPage->UpdateTotals();
    EXPECT_EQ(4, theBackupManager.GetItemCount(CKPage_ItemEudora::kCategory, ""));
    EXPECT_EQ(5230u, theBackupManager.GetItemSize(CKPage_ItemEudora::kCategory, ""));
    // A mailbox deleted after the fill adds nothing.
    DeleteFileA((mail + "\\Personal.fol\\Bills.mbx").c_str());
    // The row for Bills is still ticked in the tree, yet the totals must follow the disk: 5230 -
    // 4000 = 1230 bytes in three items.
    pPage->UpdateTotals();
    EXPECT_EQ(3, theBackupManager.GetItemCount(CKPage_ItemEudora::kCategory, ""));
    EXPECT_EQ(1230u, theBackupManager.GetItemSize(CKPage_ItemEudora::kCategory, ""));
    // Lets the window paint before its picture is taken; the other pictures of the main window are
    // preceded by the same wait.
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "eudora_backup_page");

    // The inbox chooser: a file of another name there counts by its folder.
    {
        // The click below does not return while the chooser is open, so the step has to be set up
        // beforehand. It pairs a condition, the dialog being on screen, with the action to take
        // once that holds.
        qxtest::TimerSteps steps({{[] {
                                       HWND hDlg = qxtest::FindOwnDialog("Open");
                                       return hDlg != NULL && ::IsWindowVisible(hDlg);
                                   },
                                   [&] {
                                       HWND hDlg = qxtest::FindOwnDialog("Open");
                                       HWND hEdit = NULL;
                                       ::EnumChildWindows(hDlg, FindEdit, reinterpret_cast<LPARAM>(&hEdit));
                                       ::SetWindowTextA(hEdit, (other + "\\Inbox.mbx").c_str());
                                       // The picture is taken with the name filled in. OK is then
                                       // posted and not sent, so this step returns before the
                                       // dialog starts to close.
                                       qxtest::SaveWindowShot(hDlg, "eudora_locate_inbox");
                                       ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
                                   }}});
        Click(pPage, IDC_EUDORA_LOCATE);
        // Shows that the dialog did appear and was answered; without this a click that opened
        // nothing would be noticed only by the tree below.
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
    }
    EXPECT_EQ(Sorted({"Eudora System Files and Folders", "Mail History List", "MailBox Files",
                                        "Inbox"}),
              TreeTexts(*pTree));
    // The setting takes the folder of the chosen file, without the file name.
    EXPECT_STREQ(other.c_str(), theGlobals.m_Registry.EudorasStorePath);
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "eudora_backup_page_other_folder");
    // Cancel changes nothing.
    {
        qxtest::TimerSteps steps({{[] {
                                       HWND hDlg = qxtest::FindOwnDialog("Open");
                                       return hDlg != NULL && ::IsWindowVisible(hDlg);
                                   },
                                   [] { ::PostMessageA(qxtest::FindOwnDialog("Open"), WM_COMMAND, IDCANCEL, 0); }}});
        Click(pPage, IDC_EUDORA_LOCATE);
    }
    // The same four rows as before the click: two headings with one item each.
    EXPECT_EQ(4u, TreeTexts(*pTree).size());
}

TEST_F(MailPages, EudoraRestorePageSwitchesBetweenFullAndPartialRestore)
{
    // Stands in for taking a file out of the archive: the result goes into out and 0 means
    // success. A name other than the expected one gets a nonzero result. The comparison is exact,
    // so the spelling here has to be the one the engine asks for.
    theBackupManager.m_fnExtractSeam = [this](CString& out, const CString& name, const CString&) {
        if (name != "eduora.xdat")
            return 13;
        out = WriteItemList(m_folder, "eduora.xdat",
                            {{30, "Eudora System Files and Folders|Eudora Settings"},
                             {41, "MailBox Files|In"},
                             {41, "MailBox Files|Personal|Bills"}});
        return 0;
    };
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_EUDORA_RES, new CKPage_ItemEudoraRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    CItemsTreeWnd* pTree = pPage->GetTree();
    ASSERT_NE(nullptr, pTree);
    EXPECT_EQ(Sorted({"Eudora System Files and Folders", "Eudora Settings", "MailBox Files", "In",
                                        "Personal", "Bills"}),
              TreeTexts(*pTree));
    EXPECT_TRUE(pTree->IsWindowVisible());
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_EUDORA_RESTORE_SOME)), Text(pPage, IDC_MAIL_RESTORE_LABEL));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "eudora_restore_page_partial");
    // One mark is changed from its initial state so that, after the round trip through full
    // restore, a kept tree can be told from one that was filled again.
    pTree->CheckItem(FindItemText(*pTree, "In"), CItemsTreeWnd::CT_UNCHECK);

    ChooseRadio(pPage, IDC_MAIL_RESTORE_ALL);
    EXPECT_FALSE(pTree->IsWindowVisible());
    // These two controls are addressed by number; they are hidden and shown together with the
    // tree.
    EXPECT_FALSE(pPage->GetDlgItem(2146)->IsWindowVisible());
    EXPECT_FALSE(pPage->GetDlgItem(2145)->IsWindowVisible());
    EXPECT_TRUE(theBackupManager.m_DataEudora.GetRestoreAll());
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_EUDORA_RESTORE_ALL)), Text(pPage, IDC_MAIL_RESTORE_LABEL));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "eudora_restore_page_full");

    // Back: the tree and the user's marks as they were.
    ChooseRadio(pPage, IDC_MAIL_RESTORE_SOME);
    EXPECT_TRUE(pTree->IsWindowVisible());
    EXPECT_TRUE(pPage->GetDlgItem(2146)->IsWindowVisible());
    EXPECT_FALSE(theBackupManager.m_DataEudora.GetRestoreAll());
    // Both are needed: a tree filled afresh would have In ticked again, and one that lost its
    // marks would have Bills unticked.
    EXPECT_FALSE(pTree->IsItemChecked(FindItemText(*pTree, "In")));
    EXPECT_TRUE(pTree->IsItemChecked(FindItemText(*pTree, "Bills")));
}

TEST_F(MailPages, MsnBackupPageShowsTheUsersPartsEstimatesAndSwitchesUsers)
{
    const std::string db = m_folder + "\\Local\\Microsoft\\MSN\\db";
    SHCreateDirectoryExA(NULL, db.c_str(), NULL);
    // The user's address is matched with dashes for the at sign and the dot. The second file
    // differs in case and has an addition to the name but still belongs to ann, giving 10000 +
    // 5000 = 15000. The 777 bytes are ben's and must stay out of her total.
    qxtest::WriteFileBytes(db + "\\ann-example-com.sdf", std::string(10000, 'a'));
    qxtest::WriteFileBytes(db + "\\Ann-Example-Com-b.sdf", std::string(5000, 'a'));
    qxtest::WriteFileBytes(db + "\\ben-example-net.sdf", std::string(777, 'b'));
    CDataMSN& msn = theBackupManager.m_DataMSN;
    msn.ClearAll();
    msn.AddUser("ann@example.com", "{A}");
    msn.AddUser("ben@example.net", "{B}");
    // The user is chosen by position in the order of the AddUser calls, and before the page is
    // built, so that the page opens on ann.
    msn.SetCurrentUser(0);
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_MSN, new CKPage_ItemMSN, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    CCheckListCtrl* pList = pPage->GetList();
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ(2, pList->GetItemCount());
    EXPECT_STREQ("MSN Mail", pList->GetItemText(0, 0));
    EXPECT_STREQ("MSN Settings (Including Rules)", pList->GetItemText(1, 0));
    EXPECT_EQ("ann@example.com", Text(pPage, IDC_MSN_SIGN_IN));

    struct Case
    {
        const char* name;
        bool mail;
        bool settings;
        ULONGLONG size;
        int count;
    };
    // Mail counts one item for each database file, settings count one item of 1298 bytes. With
    // both ticked that is 2 + 1 = 3 items and 16298 bytes.
    const Case cases[] = {
        {"both", true, true, 15000 + 1298, 3},
        {"settings only", false, true, 1298, 1},
        {"none", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pList->SetCheck(0, c.mail ? CCheckListCtrl::CHECK_OP_CHECK : CCheckListCtrl::CHECK_OP_UNCHECK);
        pList->SetCheck(1, c.settings ? CCheckListCtrl::CHECK_OP_CHECK : CCheckListCtrl::CHECK_OP_UNCHECK);
        pPage->UpdateTotals();
        EXPECT_EQ(c.size, theBackupManager.GetItemSize(CKPage_ItemMSN::kCategory, ""));
        EXPECT_EQ(c.count, theBackupManager.GetItemCount(CKPage_ItemMSN::kCategory, ""));
        EXPECT_EQ(std::string(theGlobals.FormatSize(static_cast<__int64>(c.size))), Text(pPage, IDC_MSN_SIZE));
        // The estimate is six tenths in whole numbers, multiplied before it is divided: 16298 * 6
        // / 10 gives 9778 and 1298 * 6 / 10 gives 778, both rounded down.
        EXPECT_EQ(std::string(theGlobals.FormatSize(static_cast<__int64>(c.size * 6 / 10))),
                  Text(pPage, IDC_MSN_ESTIMATE));
    }
    EXPECT_EQ(421494u, MsnArchiveEstimate(CKPage_ItemMSN::kAddressBookEstimate));
    // The last case left both rows unticked; the dialog cases below expect the full sums.
    pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
    pPage->UpdateTotals();
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "msn_backup_page");

    // The users dialog: Cancel, OK without a choice, then the second user.
    struct DialogCase
    {
        int select;
        UINT button;
        const char* wantUser;
        ULONGLONG wantSize;
    };
    // The cases run on one page, so each starts from the user the one before left. The first two
    // must leave ann in place; only the third may move to ben, whose total is 777 + 1298 = 2075.
    const DialogCase dialogCases[] = {
        {1, IDCANCEL, "ann@example.com", 15000 + 1298},
        {-1, IDOK, "ann@example.com", 15000 + 1298},
        {1, IDOK, "ben@example.net", 777 + 1298},
    };
    for (const DialogCase& c : dialogCases) {
        SCOPED_TRACE(c.wantUser);
        qxtest::TimerSteps steps({{[] {
                                       HWND hDlg = qxtest::FindOwnDialog("MSN Users");
                                       return hDlg != NULL && ::IsWindowVisible(hDlg);
                                   },
                                   [&] {
                                       // For the case with -1, LB_SETCURSEL clears the selection,
                                       // which is how OK without a choice is produced.
                                       HWND hDlg = qxtest::FindOwnDialog("MSN Users");
                                       ::SendDlgItemMessageA(hDlg, IDC_MSN_USER_LIST, LB_SETCURSEL, c.select, 0);
                                       qxtest::SaveWindowShot(hDlg, "msn_users_dialog");
                                       ::PostMessageA(hDlg, WM_COMMAND, c.button, 0);
                                   }}});
        Click(pPage, IDC_MSN_USERS_BUTTON);
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
        EXPECT_EQ(c.wantUser, Text(pPage, IDC_MSN_SIGN_IN));
        EXPECT_EQ(c.wantSize, theBackupManager.GetItemSize(CKPage_ItemMSN::kCategory, ""));
        // Both rows stay ticked through a change of user, or the sizes above would lack a part.
        EXPECT_EQ(2, pList->GetCheckedCount());
    }
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "msn_backup_page_second_user");
}

TEST_F(MailPages, MsnRestorePageOpensInFullRestoreWithTheListHidden)
{
    theBackupManager.m_fnExtractSeam = [this](CString& out, const CString& name, const CString&) {
        if (name != "msn.kdat")
            return 13;
        // Three records, two of them of the same type, are to appear as two rows and not one row
        // for each record.
        out = WriteItemList(m_folder, "msn.kdat", {{65, ""}, {65, ""}, {66, "ann@example.com|{A}"}});
        return 0;
    };
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_MSN_RES, new CKPage_ItemMSNRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    CCheckListCtrl* pList = pPage->GetList();
    ASSERT_NE(nullptr, pList);
    ASSERT_EQ(2, pList->GetItemCount());
    // The rows are ticked although the list is hidden, so a switch to partial restore starts with
    // everything chosen.
    EXPECT_EQ(2, pList->GetCheckedCount());
    EXPECT_FALSE(pList->IsWindowVisible());
    // No radio has been clicked yet: this page opens in full restore, while the Eudora one opens
    // with its tree shown.
    EXPECT_TRUE(theBackupManager.m_DataMSN.GetRestoreAll());
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_MSN_RESTORE_ALL)), Text(pPage, IDC_MAIL_RESTORE_LABEL));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "msn_restore_page_full");
    ChooseRadio(pPage, IDC_MAIL_RESTORE_SOME);
    EXPECT_TRUE(pList->IsWindowVisible());
    EXPECT_FALSE(theBackupManager.m_DataMSN.GetRestoreAll());
    EXPECT_EQ(std::string(qxtest::ResourceText(IDS_MSN_RESTORE_SOME)), Text(pPage, IDC_MAIL_RESTORE_LABEL));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "msn_restore_page_partial");
}

TEST_F(MailPages, AddressBookPagesShowTheFileOpenItAndViewTheStoredCopy)
{
    // Declared ahead of the write below, so that what it keeps is the key as it was before the
    // test.
    qxtest::SavedKey wabKey(HKEY_CURRENT_USER, "Software\\Microsoft\\WAB", 0);
    const std::string book = m_folder + "\\Books\\Mine.wab";
    SHCreateDirectoryExA(NULL, (m_folder + "\\Books").c_str(), NULL);
    qxtest::WriteFileBytes(book, std::string(2345, 'w'));
    // RegSetKeyValue creates the key if it is missing. The length of a REG_SZ value includes the
    // closing null, hence the one added to the size.
    RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\WAB\\WAB4\\Wab File Name", "", REG_SZ, book.c_str(),
                    static_cast<DWORD>(book.size() + 1));
    // Run again because the fixture was set up before the registry named this book.
    theBackupManager.m_DataWAB.Initialize();
    RecordedActions actions;
    {
        // The block closes the backup page's window before a second frame is made for the restore
        // page. The recorder stands outside it and serves both.
        FrameFixture f;
        auto* pPage = f.Add(IDD_ITEM_WAB, new CKPage_ItemWAB, KPAGE_HIDEBAR);
        ASSERT_TRUE(f.host.SetPage(0));
        EXPECT_EQ(book, Text(pPage, IDC_WAB_PATH));
        EXPECT_EQ(2345u, theBackupManager.GetItemSize(CKPage_ItemWAB::kCategory, ""));
        EXPECT_EQ(1, theBackupManager.GetItemCount(CKPage_ItemWAB::kCategory, ""));
        Click(pPage, IDC_WAB_OPEN);
        Click(pPage, IDC_WAB_FOLDER);
        qxtest::PumpMessages(100);
        qxtest::SaveWindowShot(f.wnd.m_hWnd, "wab_backup_page");
    }
    // The book is opened as a file without parameters. The folder goes to explorer as a parameter,
    // without the file name and in quotes, so that a path with spaces stays one argument.
    EXPECT_EQ((std::vector<std::string>{"open|" + book + "|", "open|explorer|\"" + m_folder + "\\Books\""}),
              actions.calls);

    // Restore: the stored name, the setting, and the copy opened once extracted.
    actions.calls.clear();
    // Counts what is taken out apart from the list, which the seam answers before it gets to the
    // counter.
    int extractions = 0;
    theBackupManager.m_fnExtractSeam = [&](CString& out, const CString& name, const CString& folder) {
        if (name == "wab.kdat") {
            out = WriteItemList(m_folder, "wab.kdat", {{15, ""}});
            return 0;
        }
        ++extractions;
        // The copy goes into the folder the caller names, so the path that is later opened is of
        // the page's own choosing.
        out = folder + "\\0.dat";
        qxtest::WriteFileBytes(std::string(out), "stored book");
        return 0;
    };
    theGlobals.m_Registry.WabSaveBackup = 1;
    FrameFixture f;
    auto* pPage = f.Add(IDD_ITEM_WAB_RES, new CKPage_ItemWABRes, KPAGE_HIDEBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_EQ("0.dat", Text(pPage, IDC_WAB_BACKED_UP));
    EXPECT_EQ(BST_CHECKED, pPage->IsDlgButtonChecked(IDC_WAB_SAVE_BACKUP));
    // Click sends only the notification, so the box is unticked first; the handler then finds the
    // new state and stores it at once, without the page being left.
    pPage->CheckDlgButton(IDC_WAB_SAVE_BACKUP, BST_UNCHECKED);
    Click(pPage, IDC_WAB_SAVE_BACKUP);
    EXPECT_EQ(0, theGlobals.m_Registry.WabSaveBackup);
    Click(pPage, IDC_WAB_VIEW);
    // The second view must use the copy the first one extracted: two calls to the shell with the
    // same path, one extraction.
    Click(pPage, IDC_WAB_VIEW);
    EXPECT_EQ(1, extractions);
    ASSERT_EQ(2u, actions.calls.size());
    // Position 0 means that the call begins with this text. The rest is a path the test does not
    // fix.
    EXPECT_EQ(0u, actions.calls[0].find("open|wab|\"")) << actions.calls[0];
    EXPECT_EQ(actions.calls[0], actions.calls[1]);
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(f.wnd.m_hWnd, "wab_restore_page");

    // The lookups below find a page only after its registration, so these three calls have to come
    // first.
    RegisterWABPages();
    RegisterMSNPages();
    RegisterEudoraPages();
    for (int type : {15, 28, 64}) {
        EXPECT_NE(nullptr, FindDataViewItemPage(type)) << type;
        EXPECT_NE(nullptr, FindRestoreItemPage(type)) << type;
    }
    EXPECT_TRUE(FindDataViewItemPage(28)->isAvailable);
    EXPECT_TRUE(FindDataViewItemPage(64)->isAvailable);
}
