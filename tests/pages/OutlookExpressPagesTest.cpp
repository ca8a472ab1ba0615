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
#include "FileFunctions.h"
#include "RegistryTestSupport.h"
#include "RestoreItemPages.h"
#include "TimerSteps.h"
#include "resource.h"

namespace {

const char kMainId[] = "{5E0A7C31-0000-4E0A-8A11-000000000001}";
const char kTravelId[] = "{5E0A7C31-0000-4E0A-8A11-000000000002}";
const char kStoreFiles[][20] = {"Folders.dbx", "Inbox.dbx", "Outbox.dbx", "Sent Items.dbx", "Projects.dbx",
                                "Archive 2004.dbx", "Deleted Items.dbx", "Drafts.dbx"};

std::string IdentityKey(const std::string& id)
{
    return "Identities\\" + id;
}

std::string OEKey(const std::string& id)
{
    return IdentityKey(id) + "\\Software\\Microsoft\\Outlook Express\\5.0";
}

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

std::string DlgText(HWND hDlg, UINT nID)
{
    char text[512] = "";
    ::GetDlgItemTextA(hDlg, nID, text, sizeof(text));
    return text;
}

__int64 FileSizeOf(const std::string& path)
{
    return static_cast<__int64>(qxtest::ReadFileBytes(path).size());
}

bool Up(const char* caption)
{
    HWND hDlg = qxtest::FindOwnDialog(caption);
    return hDlg != NULL && ::IsWindowVisible(hDlg) && ::IsWindowEnabled(hDlg);
}

// Boxes are answered OK and kept; dialogs are shown.
class Boxes : public CPromptHandler
{
public:
    Boxes() : m_pPrevious(AfxSetPromptHandler(this)) {}
    ~Boxes() override { AfxSetPromptHandler(m_pPrevious); }
    int Prompt(const AFX_PROMPT& prompt) override
    {
        if (prompt.kind == AFX_PROMPT::dialog)
            return AFX_PROMPT_SHOW;
        texts.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        return IDOK;
    }
    std::vector<std::string> texts;

private:
    CPromptHandler* m_pPrevious;
};

class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void NavigateBrowser(LPCSTR url) override { browsed.push_back(url); }
    CString BrowseForFolder(HWND, LPCSTR, UINT) override
    {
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
    const size_t n = strlen(link) + 1;
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n);
    memcpy(::GlobalLock(h), link, n);
    ::GlobalUnlock(h);
    ::PostMessageA(hDlg, CHtmlCtrl::kAppCommandMessage, 0, reinterpret_cast<LPARAM>(h));
}

// Picks a row of the Select Identity dialog by its text and presses the button.
void ChooseIdentity(const char* name, UINT button = IDOK)
{
    HWND hDlg = qxtest::FindOwnDialog("Select Identity");
    CCheckListCtrl* pList = static_cast<CCheckListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(hDlg, IDC_SELECT_IDENTITY_LIST)));
    ASSERT_NE(nullptr, pList);
    for (int row = 0; row < pList->GetItemCount(); ++row)
        pList->SetItemState(row, pList->GetItemText(row, 0) == name ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                            LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

qxtest::TimerSteps::Step WhenUp(const char* caption, std::function<void(HWND)> run)
{
    const std::string name = caption;
    return {[name] { return Up(name.c_str()); }, [name, run] { run(qxtest::FindOwnDialog(name.c_str())); }};
}

HTREEITEM FindItem(CItemsTreeWnd& tree, int type, const char* text)
{
    for (HTREEITEM h = tree.GetRootItem(); h != NULL; h = tree.GetNextItemEx(h)) {
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(h));
        if (pData != NULL && static_cast<int>(pData->type) == type && (text == NULL || tree.GetItemText(h) == text))
            return h;
    }
    return NULL;
}

class OutlookExpressPages : public DataPages
{
protected:
    void SetUp() override
    {
        DataPages::SetUp();
        m_fixtures = qxtest::FixtureFolder("QX_DBX_FIXTURES");
        ASSERT_FALSE(m_fixtures.empty()) << "QX_DBX_FIXTURES is not set";
        m_local = m_folder + "\\Local";
        m_localFolder.reset(new qxtest::SpecialFolderRedirect({{CSIDL_LOCAL_APPDATA, m_local}}));
        m_previousGroup = SetDataViewItemPage(16, DataViewItemPage{});
        m_previousBackup = SetDataViewItemPage(CDataOEIdentity::kTypeIdentity, DataViewItemPage{});
        m_previousRestore = SetRestoreItemPage(CDataOEIdentity::kTypeIdentity, RestoreItemPage{});
        RegisterOutlookExpressPages();
        theBackupManager.m_DataOEManager.ClearAll();
    }
    void TearDown() override
    {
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
        const std::string store = m_folder + "\\" + folder;
        SHCreateDirectoryExA(NULL, store.c_str(), NULL);
        for (const char* file : kStoreFiles)
            CopyFileA((m_fixtures + "\\store\\" + file).c_str(), (store + "\\" + file).c_str(), FALSE);
        SetString(IdentityKey(id), "Username", name);
        SetString(IdentityKey(id), "User ID", id);
        SetString(OEKey(id), "Store Root", store, REG_EXPAND_SZ);
        SetString(OEKey(id) + "\\Rules\\Mail\\000", "Name", std::string("Rule of ") + name);
        SetString(IdentityKey(id) + "\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001",
                  "Account Name", std::string("Account of ") + name);
        return store;
    }

    std::string m_fixtures;
    std::string m_local;
    std::unique_ptr<qxtest::SpecialFolderRedirect> m_localFolder;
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
        auto* pPage = dynamic_cast<CKPage_ItemOutlookExpress*>(inner.GetPage(inner.GetCurrentIndex()));
        ASSERT_NE(nullptr, pPage);
        EXPECT_EQ(reinterpret_cast<CDataOEIdentity*>(pData->data), pPage->GetIdentity());
        EXPECT_STREQ("Outlook Express - Zada", pPage->GetCaptionPanel().GetTitle());
        pages.push_back(pPage);
    }
    ASSERT_EQ(2u, pages.size());
    ASSERT_NE(pages[0], pages[1]);
    CKPage_ItemOutlookExpress* pA = pages[0]->GetIdentity()->m_strId == kMainId ? pages[0] : pages[1];
    CKPage_ItemOutlookExpress* pB = pA == pages[0] ? pages[1] : pages[0];

    Click(pA, IDC_ITEM_SELECT_ALL);
    Click(pB, IDC_ITEM_SELECT_ALL);
    const ULONGLONG sizeA = engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kMainId);
    EXPECT_LT(0u, sizeA);
    EXPECT_EQ(sizeA + 5000, engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kTravelId));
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
    tree.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    const ULONGLONG inbox = engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kMainId);
    EXPECT_LT(static_cast<ULONGLONG>(FileSizeOf(storeA + "\\Inbox.dbx")), inbox);
    EXPECT_EQ(std::string(theGlobals.FormatSize(static_cast<__int64>(inbox))), Text(pA, IDC_OE_SIZE));
    EXPECT_EQ(std::string(theGlobals.FormatSize(static_cast<__int64>(static_cast<float>(inbox) * 0.6f))),
              Text(pA, IDC_OE_ESTIMATE));
    EXPECT_EQ(sizeA + 5000, engine.GetItemSize(CKPage_ItemOutlookExpress::kCategory, kTravelId));

    // The buttons: on for a folder, off for a settings item.
    EXPECT_TRUE(pA->GetDlgItem(IDC_OE_VIEW_EMAILS)->IsWindowEnabled());
    EXPECT_TRUE(pA->GetDlgItem(IDC_OE_FILE_INFO)->IsWindowEnabled());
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
        qxtest::TimerSteps steps({WhenUp("File Information",
                                         [&](HWND hDlg) {
                                             for (UINT id : {IDC_FI_FOLDER_NAME, IDC_FI_FILE_NAME, IDC_FI_FILE_PATH,
                                                             IDC_FI_FILE_SIZE, IDC_FI_MESSAGES})
                                                 info.push_back(DlgText(hDlg, id));
                                             qxtest::SaveWindowShot(hDlg, "oe_file_information");
                                             ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
                                         })});
        Click(pA, IDC_OE_FILE_INFO);
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
    }
    {
        qxtest::TimerSteps steps({WhenUp("View Folder e-mails", [&](HWND hDlg) {
            count = DlgText(hDlg, IDC_VFE_COUNT);
            listed = static_cast<int>(::SendDlgItemMessageA(hDlg, IDC_VFE_LIST, LVM_GETITEMCOUNT, 0, 0));
            qxtest::SaveWindowShot(hDlg, "oe_view_emails_backup");
            ::PostMessageA(hDlg, WM_COMMAND, IDOK, 0);
        })});
        Click(pA, IDC_OE_VIEW_EMAILS);
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
    }
    const std::string inboxPath = storeA + "\\Inbox.dbx";
    EXPECT_EQ((std::vector<std::string>{"Inbox", "Inbox.dbx", inboxPath,
                                        theGlobals.FormatSize(FileSizeOf(inboxPath)).GetString(), "4"}),
              info);
    EXPECT_EQ("4 Message(s)", count);
    EXPECT_EQ(4, listed);
}
