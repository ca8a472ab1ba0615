// The "My Programs" backup and restore pages in the wizard host, over the
// engine's real My Programs handler: definitions compiled into the test's
// KScript folder (one program always here, one whose registry key points at a
// project-built program file of a newer version, one that is not on this
// computer), and an archive's program list read back as the restore does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CDataApplicationObject.h"
#include "CDataMyPrograms.h"
#include "CDefinitionFile.h"
#include "CKPage_MyPrograms.h"
#include "CKPage_MyProgramsRes.h"
#include "COutsideActions.h"
#include "DataPagesFixture.h"
#include "LaterDialogs.h"
#include "RecordedBoxes.h"
#include "RegistryTestSupport.h"
#include "resource.h"

namespace {

// Parent key for the registry entries of the programs in these tests. Program() builds the
// definitions' key names from it, the tests create one subkey per installed program below it, and
// TearDown deletes the whole tree, so nothing that should outlive a test may be kept there.
const char kKeyRoot[] = "Software\\QxPagesPrograms";
// Compared exactly, both with a label's m_crText and with painted pixels. A COLORREF keeps red in
// its low byte, so the value is 0x000000FF.
const COLORREF kRed = RGB(255, 0, 0);

// Builds the path of a file lying beside the test executable. The +1 keeps the last backslash:
// with "C:\out\tests.exe" and "a.exe" the result is "C:\out\a.exe". If there were no backslash,
// npos + 1 wraps to 0 and the bare name is returned.
std::string BinFile(const char* name)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir = path;
    return dir.substr(0, dir.rfind('\\') + 1) + name;
}

// Makes a definition on the heap whose texts are derived from its name, so a test can tell from
// any field which program is shown. The caller gets a raw pointer: LoadArchivePrograms deletes its
// own objects, while SetUp hands them to CDefinitionFile::Add and does not delete them.
CDataApplicationObject* Program(const char* name, int detection, const char* minVersion = "ALL",
                                const char* maxVersion = "ALL")
{
    CDataApplicationObject* p = new CDataApplicationObject;
    p->m_csName = name;
    p->m_nDetectionType = detection;
    // The hive is part of this text, whereas the tests pass HKEY_CURRENT_USER separately when they
    // create the key. Both must lead to the same place, for "Newer" to
    // Software\QxPagesPrograms\Newer.
    p->m_csKeyName = CString("HKEY_CURRENT_USER\\") + kKeyRoot + "\\" + name;
    // One file name serves all definitions, which is why the tests copy their versioned program
    // under the name prog.exe.
    p->m_csFileName = "prog.exe";
    p->m_csMinVersion = minVersion;
    p->m_csMaxVersion = maxVersion;
    p->m_csCategory = "Tools";
    p->m_csNote = CString("Note of ") + name;
    p->m_csZadaPageText = CString(name) + " home";
    p->m_csZadaPageURL = CString("http://") + name + ".example/";
    p->m_csAuthorName = CString("Author of ") + name;
    p->m_csAuthorEmail = "author@example.org";
    return p;
}

// Sends the notification a clicked button gives its parent, and returns after the handler has run.
// The button's own state is not changed, so a check box or radio button has to be set before this
// call. The control must exist, because the result of GetDlgItem is dereferenced.
void Click(CWnd* pPage, UINT nID)
{
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)pPage->GetDlgItem(nID)->m_hWnd);
}

using Boxes = RecordedBoxes;

// Takes the place of the outside actions for as long as the object lives, so that no help window,
// browser or folder dialog opens. Nested objects must end in reverse order of creation, or the
// wrong predecessor would be put back.
class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    // The prefix lets one vector keep help and browser calls together in the order they were made.
    void DisplayHelpTopic(HWND, LPCSTR path) override { calls.push_back(std::string("help|") + path); }
    void NavigateBrowser(LPCSTR url) override { calls.push_back(std::string("browse|") + url); }
    // Answers at once with the preset folder, so a test must fill it before it clicks Browse.
    CString BrowseForFolder(HWND, LPCSTR, UINT) override { return folder; }
    std::vector<std::string> calls;
    CString folder;

private:
    // Borrowed, kept just to be reinstalled by the destructor.
    COutsideActions* m_pPrevious;
};

// Whether the label's text is painted in pure red somewhere.
bool ShowsRed(CWnd& label)
{
    // RDW_UPDATENOW makes the label paint before the call returns. Without it the pixels read
    // below could still show the previous colour.
    label.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CRect rc;
    label.GetClientRect(&rc);
    // The pixels come from the window as displayed, so the label has to be visible. A point
    // outside the visible region yields CLR_INVALID, which differs from kRed and counts as not
    // red.
    HDC hDC = ::GetDC(label.m_hWnd);
    bool red = false;
    // Both loop conditions test the flag, so the scan ends at the first exact match. Smoothed
    // glyph edges have mixed colours and do not count; one fully red pixel is enough.
    for (int y = 0; y < rc.bottom && !red; ++y)
        for (int x = 0; x < rc.right && !red; ++x)
            red = ::GetPixel(hDC, x, y) == kRed;
    ::ReleaseDC(label.m_hWnd, hDC);
    return red;
}

// Converted to std::string so that expectations compare text by content and print it readably on
// failure.
std::string Text(UINT id)
{
    return std::string(qxtest::ResourceText(id).GetString());
}

}  // namespace

// Points the global My Programs handler at a definition folder inside the test's own folder. The
// handler and the settings belong to global objects that outlive a test, so everything changed
// here is put back in TearDown.
class MyProgramsPages : public DataPages
{
protected:
    void SetUp() override
    {
        DataPages::SetUp();
        CDataMyPrograms& programs = Programs();
        // The old values are read before anything is changed, because the test framework runs
        // TearDown even when an assertion below ends SetUp early.
        m_savedFolder = programs.m_csDefinitionFolder;
        m_savedShow = theGlobals.m_Registry.ShowUnAvaliablePro;
        programs.m_csDefinitionFolder = Folder() + "\\KScript";
        ::CreateDirectoryA(programs.m_csDefinitionFolder, NULL);

        // "Newer" is found through its key: a folder holding a 5.1.3 program.
        const CString newer = Folder() + "\\Newer App";
        ::CreateDirectoryA(newer, NULL);
        // The copy must bear the name given in the definition, prog.exe, for the detection to find
        // it in this folder.
        ASSERT_TRUE(::CopyFileA(BinFile("versioned_twolang.exe").c_str(), newer + "\\prog.exe", FALSE));
        HKEY hKey = NULL;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kKeyRoot) + "\\Newer").c_str(), &hKey));
        // The empty value name addresses the key's default value, which here holds the folder of
        // the program. The size of a REG_SZ value includes the closing null, hence the + 1.
        RegSetValueExA(hKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(newer.GetString()), newer.GetLength() + 1);
        RegCloseKey(hKey);

        CDefinitionFile definitions;
        // No key is created for this one; it is expected in the list regardless, since its
        // definition asks for no detection.
        definitions.Add(Program("Here", CDataAppDefinition::kDetectNone));
        // The range ends at 5.1.2 while the program copied above is 5.1.3, so it lies just past
        // the upper bound and the details are expected to call it newer, in red.
        definitions.Add(Program("Newer", CDataAppDefinition::kDetectFullKey, "5.0.0", "5.1.2"));
        // Its definition names a key that is not created, so it counts as unavailable and drops
        // out of the list once such programs are hidden.
        definitions.Add(Program("Gone", CDataAppDefinition::kDetectFullKey));
        ASSERT_TRUE(definitions.SaveToFile(programs.m_csDefinitionFolder + "\\main.kpc"));
    }

    void TearDown() override
    {
        // The window goes before the programs are cleared, because list rows hold pointers to
        // program objects.
        if (::IsWindow(m_wnd.m_hWnd))
            m_wnd.DestroyWindow();
        CDataMyPrograms& programs = Programs();
        programs.ClearAll();
        programs.m_csDefinitionFolder = m_savedFolder;
        theGlobals.m_Registry.ShowUnAvaliablePro = m_savedShow;
        // A runner set by a test may be a lambda that refers to that test's local variables, so it
        // must not stay installed for the next one.
        SetProgramLinksRunner(nullptr);
        RegDeleteTreeA(HKEY_CURRENT_USER, kKeyRoot);
        DataPages::TearDown();
    }

    static CDataMyPrograms& Programs() { return theBackupManager.m_DataMyPrograms; }
    // Returned as a CString so that adding a literal gives a CString path directly.
    CString Folder() const { return m_folder.c_str(); }

    // Puts the page into the host without showing it; the tests then call SetPage(0), as it is the
    // first page inserted. The setting for unavailable programs has to be chosen before that if
    // the test depends on it.
    CKPage_MyPrograms* AddProgramsPage()
    {
        auto* pPage = new CKPage_MyPrograms;
        m_wnd.host.InsertPage(CKPage_MyPrograms::kPageId, pPage, KPAGE_SHOWBAR, FALSE);
        return pPage;
    }

    // Reads column 0 from top to bottom. A null list gives an empty vector, so the comparison
    // fails instead of the test crashing.
    static std::vector<std::string> Names(CCheckListCtrl* pList)
    {
        std::vector<std::string> names;
        for (int i = 0; pList != NULL && i < pList->GetItemCount(); ++i)
            names.push_back(pList->GetItemText(i, 0).GetString());
        return names;
    }

    // Finds a row by its exact, case-sensitive name, since row numbers shift when programs are
    // hidden. Gives -1 when the name is not listed.
    static int RowOf(CCheckListCtrl* pList, const char* name)
    {
        for (int i = 0; i < pList->GetItemCount(); ++i) {
            if (pList->GetItemText(i, 0) == name)
                return i;
        }
        return -1;
    }

    CString m_savedFolder;
    int m_savedShow = 1;
};

TEST_F(MyProgramsPages, DetailsOfTheSelectedProgramAndUnavailableProgramsHiddenForGood)
{
    // Set before the page is built, so that the page is expected to open with its box ticked and
    // with "Gone" in the list.
    theGlobals.m_Registry.ShowUnAvaliablePro = 1;
    CKPage_MyPrograms* pPage = AddProgramsPage();
    ASSERT_TRUE(m_wnd.host.SetPage(0));
    EXPECT_EQ(CKPage_MyPrograms::kNextPageId, m_wnd.host.GetNextOverride());
    EXPECT_EQ(CKPage_MyPrograms::kPageId, static_cast<UINT>(theBackupManager.m_nCurrentDataPage));
    CCheckListCtrl* pList = pPage->GetList();
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ((std::vector<std::string>{"Here", "Newer", "Gone"}), Names(pList));
    EXPECT_EQ(BST_CHECKED, pPage->IsDlgButtonChecked(IDC_PROG_SHOW_UNAVAILABLE));
    // With no row selected yet the right-hand side shows its blank page.
    EXPECT_EQ(CKPage_MyPrograms::kBlankIndex, pPage->GetDetailsHost().GetCurrentIndex());

    // Links before any program is shown open nothing.
    std::vector<std::string> links;
    // Records the call in place of opening the dialog. The list is compared once, after the single
    // click on the links button, so it would also reveal a call made merely by selecting a row.
    SetProgramLinksRunner([&](const ProgramLinksInfo& info) {
        links.push_back(std::string(info.author) + "|" + info.email.GetString());
        return IDOK;
    });

    struct Case
    {
        const char* name;
        const char* version;
        UINT support;
        COLORREF colour;
    };
    // The red case comes first, so the second one also proves that text and colour return to
    // normal. "Here" has to be last because the steps after the loop expect its details to be
    // showing.
    const Case cases[] = {
        {"Newer", "5.1.3", IDS_PROGRAM_NEWER, kRed},
        {"Here", "All Versions", IDS_PROGRAM_SUPPORTED, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pList->SelectItem(RowOf(pList, c.name));
        EXPECT_EQ(CKPage_MyPrograms::kDetailsIndex, pPage->GetDetailsHost().GetCurrentIndex());
        CKPage_MyProgramsDetails* pDetails = pPage->GetDetailsPage();
        ASSERT_NE(nullptr, pDetails);
        CString text;
        pDetails->GetDlgItemText(IDC_PROG_NAME, text);
        EXPECT_EQ(c.name, std::string(text));
        pDetails->GetDlgItemText(IDC_PROG_VERSION, text);
        EXPECT_EQ(std::string("Version: ") + c.version, std::string(text));
        pDetails->GetDlgItemText(IDC_PROG_SUPPORT, text);
        EXPECT_EQ(Text(c.support), std::string(text));
        EXPECT_EQ(c.colour, pDetails->GetSupportLabel().m_crText);
        // m_crText tells which colour is stored, ShowsRed which one is painted. For the black case
        // both sides are false.
        EXPECT_EQ(c.colour == kRed, ShowsRed(pDetails->GetSupportLabel()));
        pDetails->GetDlgItemText(IDC_PROG_NOTE, text);
        EXPECT_EQ(std::string("Note of ") + c.name, std::string(text));
        EXPECT_EQ(std::string("http://") + c.name + ".example/", std::string(pDetails->GetHomePage().GetHyperLink()));
        if (c.colour == kRed) {
            qxtest::PumpMessages(100);
            qxtest::SaveWindowShot(m_wnd.m_hWnd, "my_programs_newer_details");
        }
    }
    // Clicking into empty list space keeps the details of the last program.
    pList->SetItemState(RowOf(pList, "Here"), 0, LVIS_SELECTED);
    CString shown;
    pPage->GetDetailsPage()->GetDlgItemText(IDC_PROG_NAME, shown);
    EXPECT_EQ("Here", std::string(shown));
    Click(pPage->GetDetailsPage(), IDC_PROG_LINKS);
    EXPECT_EQ(std::vector<std::string>{"Author of Here|author@example.org"}, links);

    // Unticking hides "Gone" at once, keeps the user's ticks, and is a
    // setting that outlives the run.
    pList->SetCheck(RowOf(pList, "Newer"), CCheckListCtrl::CHECK_OP_CHECK);
    // Click does not toggle the box, so the new state is set first and the handler then reads it.
    pPage->CheckDlgButton(IDC_PROG_SHOW_UNAVAILABLE, BST_UNCHECKED);
    Click(pPage, IDC_PROG_SHOW_UNAVAILABLE);
    EXPECT_EQ((std::vector<std::string>{"Here", "Newer"}), Names(pList));
    // The row left alone reads 1 and the ticked one 2, after the list has been filled again
    // without "Gone".
    EXPECT_EQ(1, pList->GetCheck(RowOf(pList, "Here")));
    EXPECT_EQ(2, pList->GetCheck(RowOf(pList, "Newer")));
    EXPECT_EQ(0, theGlobals.m_Registry.ShowUnAvaliablePro);
    CMRegistryData& settings = theGlobals.m_Registry;
    // The whole object is copied, as loading from the registry may change more fields than the one
    // under test.
    const CMRegistryData kept = settings;
    {
        // The block bounds the life of this guard over the settings key, which SaveRegistry writes
        // to.
        qxtest::SavedKey saved(HKEY_CURRENT_USER, settings.GetMainKeyPath(), 1);
        HKEY hKey = NULL;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, settings.GetMainKeyPath(), 0, NULL, 0,
                                                   KEY_WRITE, NULL, &hKey, NULL));
        ::RegCloseKey(hKey);
        settings.SaveRegistry();
        // The field is set to the opposite value in memory. If loading did nothing it would stay
        // 1, so reading 0 proves the value came from the registry.
        settings.ShowUnAvaliablePro = 1;
        settings.LoadMainRegistry();
        EXPECT_EQ(0, settings.ShowUnAvaliablePro);
    }
    // The copy was taken after the box was unticked, so ShowUnAvaliablePro is still 0 here and the
    // page built next should start with unavailable programs hidden.
    settings = kept;

    // The next start of the program builds the page anew.
    m_wnd.host.InsertPage(IDD_FRAME_SUB_A, new FrameSubPage(IDD_FRAME_SUB_A), KPAGE_SHOWBAR, FALSE);
    // Another page is made current first, so the page about to be replaced is not the one on show.
    ASSERT_TRUE(m_wnd.host.SetPage(1));
    // pPage is assigned inside the argument. From here on it means the new page, and the old
    // pointer must not be used.
    m_wnd.host.DestroyPage(CKPage_MyPrograms::kPageId, pPage = new CKPage_MyPrograms);
    ASSERT_TRUE(m_wnd.host.SetPage(0));
    EXPECT_EQ((std::vector<std::string>{"Here", "Newer"}), Names(pPage->GetList()));
    EXPECT_EQ(BST_UNCHECKED, pPage->IsDlgButtonChecked(IDC_PROG_SHOW_UNAVAILABLE));
}

TEST_F(MyProgramsPages, ButtonsAndWideningSplitThreeQuartersToTheList)
{
    RecordedActions actions;
    CKPage_MyPrograms* pPage = AddProgramsPage();
    ASSERT_TRUE(m_wnd.host.SetPage(0));
    // Without a program shown the links button opens nothing.
    int linksRun = 0;
    // The lambda counts its calls, so any opening of the dialog would show up in linksRun.
    SetProgramLinksRunner([&](const ProgramLinksInfo&) { return ++linksRun; });
    // Shows the details page by hand with no row selected, a state in which there is no program
    // whose links could be given.
    ASSERT_TRUE(pPage->GetDetailsHost().SetPage(CKPage_MyPrograms::kDetailsIndex));
    ASSERT_NE(nullptr, pPage->GetDetailsPage());
    Click(pPage->GetDetailsPage(), IDC_PROG_LINKS);
    EXPECT_EQ(0, linksRun);
    SetProgramLinksRunner(nullptr);
    Click(pPage, IDC_PROG_HELP);
    Click(pPage, IDC_PROG_DEFINITIONS_WEB);
    ASSERT_EQ(2u, actions.calls.size());
    const std::string topic = "/help/Backup/what%20to%20backup/My%20Programs/addingitems.htm";
    // rfind with a start of 0 can match at the very beginning alone, so this tests a prefix.
    EXPECT_EQ(0u, actions.calls[0].rfind("help|", 0));
    // Tests a suffix: the last match must begin exactly topic.size() characters before the end. If
    // the topic were absent, rfind would give npos and the check would fail.
    EXPECT_EQ(actions.calls[0].size() - topic.size(), actions.calls[0].rfind(topic)) << actions.calls[0];
    // The scheme and the path are checked, while the server name between them is left open.
    EXPECT_EQ(0u, actions.calls[1].rfind("browse|http://", 0));
    EXPECT_NE(std::string::npos, actions.calls[1].find("/products/qxr_shared/kscript.html"));
    EXPECT_EQ(-1, RunProgramLinksDialog(ProgramLinksInfo()));

    CRect list, details;
    pPage->GetList()->GetWindowRect(&list);
    pPage->GetDetailsHost().GetWindowRect(&details);
    m_wnd.host.MoveWindow(0, 0, kClientWidth + 100, kClientHeight);
    CRect list2, details2;
    pPage->GetList()->GetWindowRect(&list2);
    pPage->GetDetailsHost().GetWindowRect(&details2);
    // Of the 100 extra pixels 75 go to the list and 25 to the details. 100 divides by 4 without
    // remainder, so rounding plays no part.
    EXPECT_EQ(list.Width() + 75, list2.Width());
    EXPECT_EQ(details.Width() + 25, details2.Width());

    // The data-page buttons ask the host for the other two pages.
    Click(pPage, IDC_DATA_MY_FOLDERS);
    Click(pPage, IDC_DATA_MY_PROFILE);
    MSG msg;
    std::vector<LPARAM> asked;
    // The requests are posted, so they wait in the queue. Giving the same message as lower and
    // upper limit takes out these requests alone and leaves paint and timer messages, and since
    // they are not dispatched the page does not change.
    while (::PeekMessageA(&msg, m_wnd.host.m_hWnd, WM_KPAGES_GOTOPAGE, WM_KPAGES_GOTOPAGE, PM_REMOVE))
        asked.push_back(msg.lParam);
    // The order is that of the clicks: folders first, then profile.
    EXPECT_EQ((std::vector<LPARAM>{2031, 2022}), asked);
}

// The restore side: an archive's program list as the handler reads it.
class MyProgramsRestorePage : public MyProgramsPages
{
protected:
    // The archive's "myapp.kdat": the programs as the backup recorded them.
    void LoadArchivePrograms(CKPage_MyProgramsRes* pPage)
    {
        const CString path = Folder() + "\\myapp.kdat";
        {
            // The inner block closes the file before LoadDataFile opens it. The archive object is
            // declared after the file and so is destroyed before it.
            CFile file(path, CFile::modeCreate | CFile::modeWrite);
            CArchive ar(&file, CArchive::store);
            std::vector<CDataApplicationObject*> programs = {
                Program("Kept", CDataAppDefinition::kDetectNone), Program("Unticked", CDataAppDefinition::kDetectNone),
                Program("Must Exist", CDataAppDefinition::kDetectFullKey)};
            // Index 2 is "Must Exist", the one program that asks to be present before its data is
            // restored.
            programs[2]->m_bPathMustExist = TRUE;
            programs[2]->m_csRestoreNote = "Install it first";
            // The count comes before the objects, the layout in which the library's object lists
            // are stored, so the reader knows how many follow.
            ar.WriteCount(programs.size());
            for (CDataApplicationObject* p : programs)
                ar.WriteObject(p);
            // Closing writes out what is still buffered. The objects are deleted afterwards,
            // because the archive remembers stored objects by address and a reused address would
            // be taken for one already written.
            ar.Close();
            for (CDataApplicationObject* p : programs)
                delete p;
        }
        CDataApplicationObject::UseForLoadedDefinitions();
        // An assertion in a helper ends the helper, not the test. The calling test should
        // therefore look at the list before it relies on the rows.
        ASSERT_EQ(1, Programs().LoadDataFile(path));
        // Works on the list's window, so the page must already have been shown when this helper is
        // called.
        Programs().FillRestoreList(pPage->GetList()->m_hWnd);
    }
};

TEST_F(MyProgramsRestorePage, AnAlternateFolderDeletedMeanwhileStopsOnlyForACheckedProgram)
{
    RecordedActions actions;
    auto* pPage = new CKPage_MyProgramsRes;
    m_wnd.host.InsertPage(CKPage_MyProgramsRes::kPageId, pPage, KPAGE_SHOWBAR, FALSE);
    ASSERT_TRUE(m_wnd.host.SetPage(0));
    EXPECT_EQ(CKPage_MyProgramsRes::kNextPageId, m_wnd.host.GetNextOverride());
    EXPECT_EQ(CKPage_MyProgramsRes::kPreviousPageId, m_wnd.host.GetPreviousOverride());
    LoadArchivePrograms(pPage);
    CCheckListCtrl* pList = pPage->GetList();
    ASSERT_EQ((std::vector<std::string>{"Kept", "Unticked", "Must Exist"}), Names(pList));
    EXPECT_EQ(5, pList->GetCheck(2));  // its program is not here to restore over

    auto enabled = [&](UINT nID) { return pPage->GetDlgItem(nID)->IsWindowEnabled() != FALSE; };
    // No row is selected yet, so there is no program to which a location could apply.
    for (UINT nID : {IDC_PROG_DEFAULT_LOCATION, IDC_PROG_ALT_LOCATION, IDC_PROG_ALT_FOLDER, IDC_PROG_BROWSE})
        EXPECT_FALSE(enabled(nID)) << nID;

    // Each program gets its own alternate folder through Browse.
    const CString alt1 = Folder() + "\\Alt One", alt2 = Folder() + "\\Alt Two";
    for (const CString& folder : {alt1, alt2}) {
        ::CreateDirectoryA(folder, NULL);
        // The first folder goes to row 0, "Kept", and the second to row 1, "Unticked".
        pList->SelectItem(folder == alt1 ? 0 : 1);
        EXPECT_TRUE(enabled(IDC_PROG_ALT_LOCATION));
        // Selecting a program frees the choice of location, but Browse waits until the alternate
        // location is chosen.
        EXPECT_FALSE(enabled(IDC_PROG_BROWSE));
        pPage->CheckRadioButton(IDC_PROG_DEFAULT_LOCATION, IDC_PROG_ALT_LOCATION, IDC_PROG_ALT_LOCATION);
        Click(pPage, IDC_PROG_ALT_LOCATION);
        EXPECT_TRUE(enabled(IDC_PROG_ALT_FOLDER));
        EXPECT_TRUE(enabled(IDC_PROG_BROWSE));
        actions.folder = folder;
        Click(pPage, IDC_PROG_BROWSE);
        CString shown;
        pPage->GetDlgItemText(IDC_PROG_ALT_FOLDER, shown);
        EXPECT_EQ(folder, shown);
    }
    // Back to the default place: the folder stays, its controls go grey.
    pPage->CheckRadioButton(IDC_PROG_DEFAULT_LOCATION, IDC_PROG_ALT_LOCATION, IDC_PROG_DEFAULT_LOCATION);
    Click(pPage, IDC_PROG_DEFAULT_LOCATION);
    EXPECT_FALSE(enabled(IDC_PROG_BROWSE));
    // A row's value is the program object itself, so the test can check what was stored and not
    // just what the controls show.
    auto* pUnticked = reinterpret_cast<CDataApplicationObject*>(pList->GetItemValue(1));
    EXPECT_FALSE(pUnticked->m_bAltRestore);
    pPage->CheckRadioButton(IDC_PROG_DEFAULT_LOCATION, IDC_PROG_ALT_LOCATION, IDC_PROG_ALT_LOCATION);
    Click(pPage, IDC_PROG_ALT_LOCATION);
    EXPECT_EQ(alt2, pUnticked->m_csAltRestoreFolder);
    // Selecting the first program again shows its own choice.
    pList->SelectItem(0);
    CString shown;
    pPage->GetDlgItemText(IDC_PROG_ALT_FOLDER, shown);
    EXPECT_EQ(alt1, shown);
    EXPECT_EQ(CKPage_MyProgramsRes::kAlternateLocation, pPage->GetLocationChoice());

    // Row 0 gets the ticked state, 2, while row 1 stays unticked. Both folders are then removed,
    // which leaves the tick as the difference between the two programs.
    pList->SetCheck(0, 2);
    ::RemoveDirectoryA(alt1);
    ::RemoveDirectoryA(alt2);
    // Moves the selection away, so that finding row 0 selected afterwards proves the page went
    // back to the offending program.
    pList->SelectItem(2);
    {
        Boxes boxes;
        // Clears the host's next page first. If it reads kNextPageId afterwards, the refused
        // OnKillActive must have set it.
        m_wnd.host.SetBtnNextPage(0);
        EXPECT_FALSE(pPage->OnKillActive(1, CKPage_MyProgramsRes::kNextPageId));
        EXPECT_EQ(std::vector<std::string>{Text(IDS_PROGRAM_BAD_ALTERNATE)}, boxes.texts);
        EXPECT_TRUE(pList->IsItemSelected(0));
        EXPECT_EQ(CKPage_MyProgramsRes::kNextPageId, m_wnd.host.GetNextOverride());
    }
    {
        // The unchecked program's folder is gone too, yet it never stops the wizard.
        Boxes boxes;
        ::CreateDirectoryA(alt1, NULL);
        // The first folder exists again and the second is still missing, so leaving succeeds
        // although "Unticked" points at a folder that is gone.
        EXPECT_TRUE(pPage->OnKillActive(1, CKPage_MyProgramsRes::kNextPageId));
        EXPECT_TRUE(boxes.texts.empty());
    }
}

TEST_F(MyProgramsRestorePage, AProgramThatMustBeHereShowsItsRestoreInformationInRedWhenMissing)
{
    auto* pPage = new CKPage_MyProgramsRes;
    m_wnd.host.InsertPage(CKPage_MyProgramsRes::kPageId, pPage, KPAGE_SHOWBAR, FALSE);
    ASSERT_TRUE(m_wnd.host.SetPage(0));
    LoadArchivePrograms(pPage);
    CCheckListCtrl* pList = pPage->GetList();
    // No key has been written for "Must Exist" at this point, so it counts as missing.
    pList->SelectItem(2);
    CKPage_MyProgramsResDetails* pDetails = pPage->GetDetailsPage();
    ASSERT_NE(nullptr, pDetails);
    CString text;
    pDetails->GetDlgItemText(IDC_PROG_RESTORE_INFO, text);
    EXPECT_EQ("Install it first", std::string(text));
    EXPECT_EQ(kRed, pDetails->GetRestoreInfo().m_crText);
    EXPECT_TRUE(ShowsRed(pDetails->GetRestoreInfo()));
    qxtest::PumpMessages(100);
    qxtest::SaveWindowShot(m_wnd.m_hWnd, "my_programs_restore_missing");

    // Once the program is on this computer, the same text is black.
    const CString folder = Folder() + "\\Must Exist";
    ::CreateDirectoryA(folder, NULL);
    // Same arrangement as "Newer" in SetUp: a folder with prog.exe, named by the default value of
    // the program's key.
    ASSERT_TRUE(::CopyFileA(BinFile("versioned_twolang.exe").c_str(), folder + "\\prog.exe", FALSE));
    HKEY hKey = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kKeyRoot) + "\\Must Exist").c_str(), &hKey));
    RegSetValueExA(hKey, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.GetString()), folder.GetLength() + 1);
    RegCloseKey(hKey);
    // Selecting row 2 while it is already selected would be no change. Going to another row and
    // back makes the page look for the program again.
    pList->SelectItem(0);
    pList->SelectItem(2);
    EXPECT_EQ(RGB(0, 0, 0), pDetails->GetRestoreInfo().m_crText);
    EXPECT_FALSE(ShowsRed(pDetails->GetRestoreInfo()));
}
