// The file filtering rules of My Folders: the rule file checked byte for byte
// against the archive layout written out by hand, damaged rule files refused
// without touching the rules, and the dialog shown for real and driven from a
// thread timer while its modal loops run.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "CBackupManager.h"
#include "CDlg_FileFilters.h"
#include "CFileFiltersObj.h"
#include "CProjectData.h"
#include "CShellTreeCtrl.h"
#include "FileFunctions.h"
#include "LaterDialogs.h"
#include "TestSupport.h"
#include "TimerSteps.h"
#include "resource.h"

namespace {

// Captions by which the steps find the windows. They must match the captions the dialogs really
// show, or a Shown() condition does not come true and its step is not taken.
const char kRules[] = "File Filtering Rules";
const char kAddRule[] = "Add Filtering Rule";

// Treats a dialog that exists but is not visible as absent, so a step that waits for it does not
// start on a window still being set up.
HWND Dialog(const char* caption)
{
    HWND h = qxtest::FindOwnDialog(caption);
    return h != NULL && ::IsWindowVisible(h) ? h : NULL;
}

// The returned condition keeps the pointer, not a copy of the text, so the caption has to outlive
// the steps; the two constants above do.
std::function<bool()> Shown(const char* caption)
{
    return [caption] { return Dialog(caption) != NULL; };
}

// Sends the notification straight to the dialog and returns once its handler has finished,
// including any modal loop run in there. The button's own state is not touched: where a check box
// or radio button has to change, the tests use BM_CLICK or CheckDlgButton.
void Click(HWND hDlg, int id)
{
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, id)));
}

// IsWindowEnabled gives FALSE for a NULL window, so an id that is not in the dialog also reads as
// disabled.
bool Enabled(HWND hDlg, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(hDlg, id)) != FALSE;
}

std::string ItemText(HWND hDlg, int id)
{
    char text[512] = "";
    ::GetDlgItemTextA(hDlg, id, text, sizeof(text));
    return text;
}

// Returns the lines in list box order, so index i here is the index that LB_GETCURSEL reports;
// SelectedLine relies on that.
std::vector<std::string> Lines(HWND hDlg)
{
    std::vector<std::string> lines;
    HWND hList = ::GetDlgItem(hDlg, IDC_FILTERS_LIST);
    const int count = static_cast<int>(::SendMessageA(hList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[600] = "";
        ::SendMessageA(hList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected; that becomes an empty string
// instead of an index.
std::string SelectedLine(HWND hDlg)
{
    HWND hList = ::GetDlgItem(hDlg, IDC_FILTERS_LIST);
    const int sel = static_cast<int>(::SendMessageA(hList, LB_GETCURSEL, 0, 0));
    return sel < 0 ? std::string() : Lines(hDlg)[sel];
}

// As a click on a line: the list tells its parent.
void SelectLine(HWND hDlg, const std::string& text)
{
    // LB_SELECTSTRING with -1 searches from the top and takes the first line that begins with the
    // text, ignoring case, so the text must not be the beginning of an earlier line. Selecting by
    // message sends no LBN_SELCHANGE, hence the second message.
    HWND hList = ::GetDlgItem(hDlg, IDC_FILTERS_LIST);
    ::SendMessageA(hList, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_FILTERS_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(hList));
}

// Keystrokes into an edit: all selected first, so the text replaces it.
void Type(HWND hDlg, int id, const std::string& text)
{
    // WM_CHAR goes through the edit's own input handling, so the dialog gets its change
    // notifications as it does from a keyboard. The backspace removes the selected text by itself,
    // so typing an empty string still clears the field.
    HWND hEdit = ::GetDlgItem(hDlg, id);
    ::SendMessageA(hEdit, EM_SETSEL, 0, -1);
    ::SendMessageA(hEdit, WM_CHAR, VK_BACK, 0);
    // The cast to BYTE keeps a character above 127 from being sign-extended into a huge WPARAM.
    for (char ch : text)
        ::SendMessageA(hEdit, WM_CHAR, static_cast<BYTE>(ch), 0);
}

// One button of the add dialog's three choices.
void Choose(HWND hDlg, int id)
{
    // CheckDlgButton leaves the rest of a radio group alone, so each of the three buttons is set
    // explicitly; otherwise two could be checked at once.
    for (int each : {IDC_ADDRULE_ALL, IDC_ADDRULE_CURRENT, IDC_ADDRULE_CHOSEN})
        ::CheckDlgButton(hDlg, each, each == id ? BST_CHECKED : BST_UNCHECKED);
}

// Value copy of the four fields of a CFileFiltersObj. Tests compare these instead of the objects,
// so a snapshot stays valid after the dialog has changed or deleted the rule it was taken from.
struct Rule
{
    std::string include, exclude;
    int mode;
    BOOL flag;
    bool operator==(const Rule& o) const
    {
        return include == o.include && exclude == o.exclude && mode == o.mode && flag == o.flag;
    }
};

// Lets gtest print a rule readably when a comparison of rules or of whole maps fails.
std::ostream& operator<<(std::ostream& os, const Rule& r)
{
    return os << "{" << r.include << " | " << r.exclude << " | " << r.mode << " | " << r.flag << "}";
}

// The caller owns the new object. CMapStringToOb stores plain pointers and deletes none of them
// when it is destroyed, which is why filled maps are handed to DeleteRules.
CFileFiltersObj* NewRule(const Rule& r)
{
    CFileFiltersObj* p = new CFileFiltersObj;
    p->m_csIncludeMasks = r.include.c_str();
    p->m_csExcludeMasks = r.exclude.c_str();
    p->m_nMode = r.mode;
    p->m_bFlag = r.flag;
    return p;
}

// Takes a snapshot of the rules by value. The std::map sorts by key, so two snapshots compare
// equal whatever order the hash map walks in. The values must be non-null CFileFiltersObj
// pointers, since the cast checks nothing.
std::map<std::string, Rule> Contents(const CMapStringToOb& rules)
{
    std::map<std::string, Rule> out;
    POSITION pos = rules.GetStartPosition();
    while (pos != NULL) {
        CString key;
        CObject* p = NULL;
        rules.GetNextAssoc(pos, key, p);
        const CFileFiltersObj* r = static_cast<const CFileFiltersObj*>(p);
        out[key.GetString()] = {r->m_csIncludeMasks.GetString(), r->m_csExcludeMasks.GetString(), r->m_nMode,
                                r->m_bFlag};
    }
    return out;
}

// SetAt on a key already present would overwrite the old pointer without freeing its object, so
// the keys given here should be new to the map.
void Fill(CMapStringToOb& rules, const std::map<std::string, Rule>& contents)
{
    for (const auto& entry : contents)
        rules.SetAt(entry.first.c_str(), NewRule(entry.second));
}

// Bytes from a hex text; blanks are for the reader.
std::string Hex(const std::string& text)
{
    std::string out, digits;
    for (char ch : text) {
        if (isxdigit(static_cast<unsigned char>(ch)))
            digits += ch;
        // Two digits make one byte: "2C" is appended as the value 44, and "00" as a real zero byte
        // inside the string. A single digit left at the end is dropped.
        if (digits.size() == 2) {
            out += static_cast<char>(strtoul(digits.c_str(), NULL, 16));
            digits.clear();
        }
    }
    return out;
}

// The rule file as the layout describes it, written out by hand.
const std::string kNewClass = Hex("FF FF 00 00 0F 00") + "CFileFiltersObj";
// Read as a little-endian word this is 0x8001: the high bit marks a reference to a class already
// written, and the rest is its index, 1. The full form in kNewClass is the tag FF FF, schema 0,
// the name length 15 (0F 00) and the name.
const std::string kClassRef = Hex("01 80");
// The byte 07 is the length of "C:\Data". The same one-byte prefix precedes the other short texts:
// 0B for the 11 characters of "*.doc;*.xls" and 14 for the 20 of "Apply to all folders".
const std::string kDataKey = Hex("07") + "C:\\Data";
// value 0, empty text, include "*.doc;*.xls", exclude "", mode 0, flag 1
const std::string kDataRule = Hex("00 00 00 00  00") + Hex("0B") + "*.doc;*.xls" + Hex("00") +
                              Hex("00 00 00 00  01 00 00 00");
const std::string kAllKey = Hex("14") + "Apply to all folders";
// value 0, empty text, include "*.*", exclude "*.tmp", mode 1, flag 0
const std::string kAllRule = Hex("00 00 00 00  00") + Hex("03") + "*.*" + Hex("05") + "*.tmp" +
                             Hex("01 00 00 00  00 00 00 00");
// A two-byte count of 1, then key, class and rule, 57 bytes in all. The damaged files in the later
// test are mostly made by altering this one.
const std::string kOneRuleFile = Hex("01 00") + kDataKey + kNewClass + kDataRule;

// The same two rules as values: kDataValues belongs to kDataRule and kAllValues to kAllRule. A
// change to one side needs the same change to the other.
const Rule kDataValues = {"*.doc;*.xls", "", 0, TRUE};
const Rule kAllValues = {"*.*", "*.tmp", 1, FALSE};

class FileFilters : public ::testing::Test
{
protected:
    // Members are initialised in the order of their declaration, not of this list. m_redirect is
    // built from m_appData, so it has to stay declared after it.
    FileFilters() : m_folder(qxtest::TestFolder()), m_appData(m_folder + "\\AppData") {}
    ~FileFilters() override
    {
        // The map would not free its rules itself, so this must happen before m_rules is
        // destroyed.
        CDlg_FileFilters::DeleteRules(m_rules);
        // A test may have installed a lambda that refers to its own local variables; putting the
        // old hook back keeps later tests from calling it.
        CDlg_FileFilters::s_fnTrackMenu = m_previousTrack;
    }
    // gtest runs this before the destructor, so the folder is removed while m_redirect still
    // exists.
    void TearDown() override { qxtest::RemoveTree(m_folder); }

    std::string PathOf(const std::string& name) const { return m_folder + "\\" + name; }

    std::string m_folder;
    std::string m_appData;
    qxtest::AppDataRedirect m_redirect{m_appData};
    qxtest::AllowDialogs m_allow;
    CMapStringToOb m_rules;
    // Copied when the fixture is built, before the test body can replace the hook.
    std::function<UINT(CMenu*, CPoint, CWnd*)> m_previousTrack = CDlg_FileFilters::s_fnTrackMenu;
};

// Whichever rule is written first carries the full class description and the second one the short
// reference. With two rules there are therefore two valid files, not merely two orders of the same
// blocks.
TEST_F(FileFilters, RuleFileMatchesTheArchiveLayout)
{
    // 3 + 297 = 300 characters, which is 0x012C. That does not fit the one-byte length, so the
    // file has the mark FF followed by 2C 01.
    const std::string longKey = "C:\\" + std::string(297, 'L');
    struct Case
    {
        const char* name;
        std::map<std::string, Rule> rules;
        std::vector<std::string> expected;  // any one of them: the map's order is free
    } cases[] = {
        {"one rule", {{"C:\\Data", kDataValues}}, {kOneRuleFile}},
        {"two rules: the second refers to the class",
         {{"C:\\Data", kDataValues}, {"Apply to all folders", kAllValues}},
         {Hex("02 00") + kDataKey + kNewClass + kDataRule + kAllKey + kClassRef + kAllRule,
          Hex("02 00") + kAllKey + kNewClass + kAllRule + kDataKey + kClassRef + kDataRule}},
        {"a key of 300 characters has a 16-bit length",
         {{longKey, kDataValues}},
         {Hex("01 00 FF 2C 01") + longKey + kNewClass + kDataRule}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMapStringToOb rules;
        Fill(rules, c.rules);
        // The cases share one path, so from the second on the save also replaces an existing file,
        // and the folder holds one file each time.
        const std::string path = PathOf("rules.kfl");
        ASSERT_TRUE(CDlg_FileFilters::SaveRuleFile(path.c_str(), rules));
        const std::string written = qxtest::ReadFileBytes(path);
        bool matches = false;
        for (const std::string& e : c.expected)
            matches = matches || written == e;
        EXPECT_TRUE(matches) << "written " << written.size() << " bytes";
        // Nothing is left beside it.
        CStringArray files;
        theGlobals.ListFolder(files, m_folder.c_str(), "*.*", TRUE);
        EXPECT_EQ(1, files.GetSize());
        // And read back as it was.
        CMapStringToOb read;
        EXPECT_TRUE(CDlg_FileFilters::LoadRuleFile(path.c_str(), read));
        EXPECT_EQ(c.rules, Contents(read));
        // The objects made by LoadRuleFile are freed here, separately from those the case was
        // filled with.
        CDlg_FileFilters::DeleteRules(read);
        CDlg_FileFilters::DeleteRules(rules);
    }
}

TEST_F(FileFilters, DamagedRuleFilesGiveAnErrorBoxAndChangeNoRule)
{
    std::string wrongName = kOneRuleFile;
    // The replacement has the same 15 characters but for the last, so the length stays right and
    // nothing but the name is wrong.
    wrongName.replace(wrongName.find("CFileFiltersObj"), 15, "CFileFiltersObk");
    std::string wrongSchema = kOneRuleFile;
    // The index is 8 + 2 + 2 = 12: the count takes bytes 0 and 1, the key with its length 2 to 9,
    // the tag FF FF 10 and 11. Byte 12 is the low byte of the schema, which becomes 1 instead of
    // 0.
    wrongSchema[kDataKey.size() + 2 + 2] = 1;
    // Five bytes keep the count, the key length 7 and just "C:". In the large count, FF FF says
    // that a 32-bit number follows, here 0x7FFFFFFF. An object tag of 00 00 means null. The tag 02
    // 00 points back to object 2, the first rule, since the class took index 1; two keys would
    // then share one object and it would be deleted twice.
    const struct
    {
        const char* name;
        bool exists;
        std::string content;
    } cases[] = {
        {"cut inside the key", true, kOneRuleFile.substr(0, 5)},
        {"cut inside the rule", true, kOneRuleFile.substr(0, kOneRuleFile.size() - 2)},
        {"another class name", true, wrongName},
        {"another schema", true, wrongSchema},
        {"a count of 2^31 - 1 with one entry", true, Hex("FF FF FF FF FF 7F") + kDataKey + kNewClass + kDataRule},
        {"a null object", true, Hex("01 00") + kDataKey + Hex("00 00")},
        {"a second key sharing the first rule", true,
         Hex("02 00") + kDataKey + kNewClass + kDataRule + kAllKey + Hex("02 00")},
        {"no such file", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is reused, so the file of the previous case is deleted first; otherwise the
        // case without a file would find one.
        const std::string path = PathOf("damaged.kfl");
        ::DeleteFileA(path.c_str());
        if (c.exists)
            qxtest::WriteFileBytes(path, c.content);
        CMapStringToOb current;
        Fill(current, {{"D:\\Keep", kAllValues}});
        CObject* pBefore = NULL;
        // The pointer is kept to be compared afterwards: a map that was emptied and refilled with
        // equal rules would pass the comparison of contents but not this one.
        current.Lookup("D:\\Keep", pBefore);
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        // This dialog is never shown, so the import runs without a window and the error box is the
        // one prompt expected.
        CDlg_FileFilters dialog;
        dialog.m_pRules = &current;
        EXPECT_FALSE(dialog.ImportRuleFile(path.c_str()));
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_EQ(AFX_PROMPT::messageBox, prompts.Seen()[0].kind);
        EXPECT_NE(std::string::npos, prompts.Seen()[0].text.find(path)) << prompts.Seen()[0].text;
        EXPECT_EQ((std::map<std::string, Rule>{{"D:\\Keep", kAllValues}}), Contents(current));
        CObject* pAfter = NULL;
        current.Lookup("D:\\Keep", pAfter);
        EXPECT_EQ(pBefore, pAfter);
        CDlg_FileFilters::DeleteRules(current);
    }
}

// A rule file that cannot be put in place is named in the error box; the
// temporary file it was written to goes again.
TEST_F(FileFilters, ExportThatCannotBeWrittenNamesTheFileAndLeavesNothing)
{
    Fill(m_rules, {{"C:\\Data", kDataValues}});
    const std::string taken = PathOf("taken.kfl");
    // A folder already has the name of the rule file, so no file can be put there. The other path
    // fails differently, because its folder does not exist.
    CreateFolder(taken.c_str());
    for (const std::string& path : {PathOf("no folder\\rules.kfl"), taken}) {
        SCOPED_TRACE(path);
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        EXPECT_FALSE(CDlg_FileFilters::SaveRuleFile(path.c_str(), m_rules));
        ASSERT_EQ(1u, prompts.Seen().size());
        EXPECT_NE(std::string::npos, prompts.Seen()[0].text.find(path)) << prompts.Seen()[0].text;
    }
    EXPECT_NE(0u, ::GetFileAttributesA(taken.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    CStringArray files;
    // The folder taken.kfl still stands here, so the expected 0 is a count of files alone.
    theGlobals.ListFolder(files, m_folder.c_str(), "*.*", TRUE);
    EXPECT_EQ(0, files.GetSize()) << "a temporary file was left";
}

TEST_F(FileFilters, AddAllCurrentAndChosenFoldersRefusingDuplicatesAndMissingFolders)
{
    const std::string current = PathOf("current");
    const std::string chosen = PathOf("chosen");
    CreateFolder(current.c_str());
    CreateFolder(chosen.c_str());
    qxtest::ScriptedPrompts prompts;
    // One answer per prompt, in the order they come up: the rules dialog, three add dialogs, the
    // box for the duplicate, the fourth add dialog, the box for the missing folder. A prompt more
    // or less shifts the rest.
    for (int answer : {AFX_PROMPT_SHOW, AFX_PROMPT_SHOW, AFX_PROMPT_SHOW, AFX_PROMPT_SHOW, IDOK, AFX_PROMPT_SHOW, IDOK})
        prompts.Answer(answer);
    int initialChoice = -1;
    bool disabledAtStart = false, enabledAfterAdd = false, addStaysOpen = false;
    std::vector<std::string> lines;
    std::string selected, include;
    CDlg_FileFilters dialog;
    dialog.m_pRules = &m_rules;
    dialog.m_csCurrentFolder = current.c_str();
    // Builds a step that makes a choice, fills in the path if there is one, and presses OK. Choice
    // and path are captured by value because the step runs long after this call.
    auto addWith = [](int choice, const std::string& path) {
        return [choice, path] {
            HWND h = Dialog(kAddRule);
            Choose(h, choice);
            if (!path.empty())
                ::SetDlgItemTextA(h, IDC_ADDRULE_CHOSEN_PATH, path.c_str());
            Click(h, IDOK);
        };
    };
    // Each step is a condition and an action; the timer takes them in order while DoModal below
    // runs its message loop.
    qxtest::TimerSteps steps({
        {Shown(kRules),
         [&] {
             HWND h = Dialog(kRules);
             disabledAtStart = !Enabled(h, IDC_FILTERS_INCLUDE) && !Enabled(h, IDC_FILTERS_DELETE) &&
                               !Enabled(h, IDC_FILTERS_EXPORT);
             // The add dialog runs its modal loop inside this call, so the steps that follow are
             // taken before the click returns.
             Click(h, IDC_FILTERS_ADD);
         }},
        {Shown(kAddRule),
         [&] {
             HWND h = Dialog(kAddRule);
             initialChoice = ::IsDlgButtonChecked(h, IDC_ADDRULE_CURRENT) ? 1 : 0;
             qxtest::SaveWindowShot(h, "add_filter_rule");
             // OK without touching the choice: the first rule is made for the current folder
             // because that button is preselected.
             Click(h, IDOK);
         }},
        {Shown(kRules), [&] { Click(Dialog(kRules), IDC_FILTERS_ADD); }},
        {Shown(kAddRule), addWith(IDC_ADDRULE_ALL, "")},
        {Shown(kRules), [&] { Click(Dialog(kRules), IDC_FILTERS_ADD); }},
        // The current folder again: refused with a box.
        {Shown(kAddRule), addWith(IDC_ADDRULE_CURRENT, "")},
        {Shown(kRules), [&] { Click(Dialog(kRules), IDC_FILTERS_ADD); }},
        {Shown(kAddRule),
         [&] {
             // The missing folder is refused and the add dialog stays open, so the second attempt
             // uses the same window and takes no further answer from the script.
             addWith(IDC_ADDRULE_CHOSEN, PathOf("not there"))();
             addStaysOpen = Dialog(kAddRule) != NULL;
             addWith(IDC_ADDRULE_CHOSEN, chosen)();
         }},
        {Shown(kRules),
         [&] {
             HWND h = Dialog(kRules);
             enabledAfterAdd = Enabled(h, IDC_FILTERS_INCLUDE) && Enabled(h, IDC_FILTERS_DELETE) &&
                               Enabled(h, IDC_FILTERS_EXPORT) && Enabled(h, IDC_FILTERS_MODE_EXCLUDE);
             lines = Lines(h);
             selected = SelectedLine(h);
             include = ItemText(h, IDC_FILTERS_INCLUDE);
             qxtest::SaveWindowShot(h, "file_filters");
             Click(h, IDOK);
         }},
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    // Fewer than nine would mean that a condition never came true and the results below were not
    // gathered.
    EXPECT_EQ(9u, qxtest::TimerSteps::Taken());
    EXPECT_TRUE(disabledAtStart);
    EXPECT_EQ(1, initialChoice);
    EXPECT_TRUE(addStaysOpen);
    EXPECT_TRUE(enabledAfterAdd);
    const std::string all = qxtest::ResourceText(IDS_APPLY_TO_ALL_FOLDERS).GetString();
    // The order of adding, not of the alphabet: "current" stands before "chosen".
    EXPECT_EQ((std::vector<std::string>{current, all, chosen}), lines);
    EXPECT_EQ(chosen, selected);
    EXPECT_EQ("*.*", include);
    // What a newly added rule starts with, whichever of the three choices made it: include
    // everything, exclude nothing, mode 0, flag set.
    const Rule fresh = {"*.*", "", 0, TRUE};
    EXPECT_EQ((std::map<std::string, Rule>{{current, fresh}, {all, fresh}, {chosen, fresh}}), Contents(m_rules));
    ASSERT_EQ(7u, prompts.Seen().size());
    // Counting from 0, prompt 4 is the box for the duplicate and prompt 6 the one for the missing
    // folder, as in the scripted answers.
    EXPECT_EQ(qxtest::ResourceText(IDS_RULE_EXISTS).GetString(), prompts.Seen()[4].text);
    EXPECT_EQ(qxtest::ResourceText(IDS_SELECT_VALID_FOLDER).GetString(), prompts.Seen()[6].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), prompts.Seen()[6].type & MB_ICONMASK);
}

TEST_F(FileFilters, KeystrokesEditTheSelectedRuleAndDeleteAndClearAskNothing)
{
    Fill(m_rules, {{"C:\\Data", kDataValues}, {"D:\\Other", kAllValues}});
    qxtest::ScriptedPrompts prompts;
    // The one answer is for the dialog itself. Delete and Clear have none, and the count at the
    // end checks that they asked for none.
    prompts.Answer(AFX_PROMPT_SHOW);
    std::map<std::string, Rule> afterEdit, afterShowingOther;
    std::vector<std::string> afterDelete;
    bool disabledAfterDelete = false;
    // A start value that the emptied list cannot give, so the test fails if the step is not taken.
    size_t leftAfterClear = 99;
    std::string otherInclude;
    CDlg_FileFilters dialog;
    dialog.m_pRules = &m_rules;
    qxtest::TimerSteps steps({
        {Shown(kRules),
         [&] {
             HWND h = Dialog(kRules);
             SelectLine(h, "C:\\Data");
             Type(h, IDC_FILTERS_INCLUDE, "*.txt");
             Type(h, IDC_FILTERS_EXCLUDE, "~*");
             ::SendDlgItemMessageA(h, IDC_FILTERS_MODE_EXCLUDE, BM_CLICK, 0, 0);
             ::SendDlgItemMessageA(h, IDC_FILTERS_FLAG, BM_CLICK, 0, 0);
             // Read while the dialog is still open: the edits must already be in the rules,
             // without waiting for OK.
             afterEdit = Contents(m_rules);
             // Showing the other rule writes nothing into either.
             SelectLine(h, "D:\\Other");
             otherInclude = ItemText(h, IDC_FILTERS_INCLUDE);
             afterShowingOther = Contents(m_rules);
             // Deletes D:\Other, the line selected last. No line is selected afterwards, which is
             // why the fields and buttons must be disabled although C:\Data is still listed.
             Click(h, IDC_FILTERS_DELETE);
             afterDelete = Lines(h);
             disabledAfterDelete = !Enabled(h, IDC_FILTERS_DELETE) && !Enabled(h, IDC_FILTERS_EXPORT) &&
                                   !Enabled(h, IDC_FILTERS_INCLUDE);
             Click(h, IDC_FILTERS_CLEAR);
             leftAfterClear = Lines(h).size();
             Click(h, IDCANCEL);
         }},
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // Against kDataValues both masks are replaced, the mode goes from 0 to 1 and the flag from
    // TRUE to FALSE.
    const Rule edited = {"*.txt", "~*", 1, FALSE};
    EXPECT_EQ((std::map<std::string, Rule>{{"C:\\Data", edited}, {"D:\\Other", kAllValues}}), afterEdit);
    EXPECT_EQ(afterEdit, afterShowingOther);
    EXPECT_EQ("*.*", otherInclude);
    EXPECT_EQ((std::vector<std::string>{"C:\\Data"}), afterDelete);
    EXPECT_TRUE(disabledAfterDelete);
    EXPECT_EQ(0u, leftAfterClear);
    // Cancel undoes nothing.
    EXPECT_TRUE(m_rules.IsEmpty());
    EXPECT_EQ(1u, prompts.Seen().size());
}

TEST_F(FileFilters, CopyFromAnotherJobAndImportAskBeforeOverwriting)
{
    // A saved job with two rules, written as the job model writes it.
    const CString jobs = CString(m_appData.c_str()) + "\\Brannock\\QXRZada\\Jobs";
    for (const char* name : {"Alpha", "Beta"}) {
        CreateFolder(jobs + "\\" + name);
        CProjectData job;
        job.LoadDefaults();
        if (CString(name) == "Beta")
            Fill(job.m_mapFileFilters, {{"C:\\Data", kDataValues}, {"Apply to all folders", kAllValues}});
        ASSERT_TRUE(job.SaveProject(jobs + "\\" + name));
    }
    const std::string ruleFile = PathOf("one.kfl");
    qxtest::WriteFileBytes(ruleFile, kOneRuleFile);
    // One rule of its own, so that copying and importing have something to overwrite and must ask.
    Fill(m_rules, {{"E:\\Mine", kDataValues}});
    // The menu lists the jobs under consecutive commands; the hook picks by name.
    std::map<std::string, UINT> menuItems;
    std::string pick;
    // Takes the place of showing the popup menu: it reads the items, then returns the command of
    // the picked job, or 0 as when a menu is dismissed.
    CDlg_FileFilters::s_fnTrackMenu = [&](CMenu* pPopup, CPoint, CWnd*) {
        menuItems.clear();
        HMENU hJobs = ::GetSubMenu(pPopup->m_hMenu, 0);
        for (int i = 0; hJobs != NULL && i < ::GetMenuItemCount(hJobs); ++i) {
            char text[100] = "";
            ::GetMenuStringA(hJobs, i, text, sizeof(text), MF_BYPOSITION);
            // Stored as an offset from the first job command, so the two jobs get 0 and 1 in
            // whichever order they are listed.
            menuItems[text] = ::GetMenuItemID(hJobs, i) - ID_FILTERS_JOB_FIRST;
        }
        return pick.empty() ? 0u : ID_FILTERS_JOB_FIRST + menuItems[pick];
    };
    qxtest::ScriptedPrompts prompts;
    // The dialog, No to the first copy, Yes to the second, Yes to the import. The dismissed menu
    // in between must not use up an answer.
    for (int answer : {AFX_PROMPT_SHOW, IDNO, IDYES, IDYES})
        prompts.Answer(answer);
    std::map<std::string, Rule> afterNo, afterYes, afterImport;
    std::vector<std::string> linesAfterYes;
    CDlg_FileFilters dialog;
    dialog.m_pRules = &m_rules;
    qxtest::TimerSteps steps({
        {Shown(kRules),
         [&] {
             HWND h = Dialog(kRules);
             pick = "Beta";
             Click(h, IDC_FILTERS_COPY);       // No
             afterNo = Contents(m_rules);
             Click(h, IDC_FILTERS_COPY);       // Yes
             afterYes = Contents(m_rules);
             linesAfterYes = Lines(h);
             // Nothing chosen: nothing happens.
             pick.clear();
             Click(h, IDC_FILTERS_COPY);
             dialog.ImportRuleFile(ruleFile.c_str());  // Yes
             afterImport = Contents(m_rules);
             Click(h, IDOK);
         }},
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The hook clears the map on each call, so this is the listing from the last call, in which
    // nothing was picked.
    ASSERT_EQ(2u, menuItems.size());
    EXPECT_EQ(1u, menuItems["Alpha"] + menuItems["Beta"]) << "commands 5200 and 5201";
    EXPECT_EQ((std::map<std::string, Rule>{{"E:\\Mine", kDataValues}}), afterNo);
    const std::map<std::string, Rule> beta = {{"C:\\Data", kDataValues}, {"Apply to all folders", kAllValues}};
    // The copy replaces the rules and does not merge them: E:\Mine is gone. The import below
    // likewise leaves just the one rule of the file.
    EXPECT_EQ(beta, afterYes);
    EXPECT_EQ(2u, linesAfterYes.size());
    EXPECT_EQ((std::map<std::string, Rule>{{"C:\\Data", kDataValues}}), afterImport);
    ASSERT_EQ(4u, prompts.Seen().size());
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(qxtest::ResourceText(IDS_OVERWRITE_RULES).GetString(), prompts.Seen()[i].text);
}

TEST_F(FileFilters, ImportIntoAJobWithoutRulesAsksNothing)
{
    const std::string ruleFile = PathOf("one.kfl");
    qxtest::WriteFileBytes(ruleFile, kOneRuleFile);
    // A well-formed file with a count of 0. It is turned down without a box, as the single prompt
    // at the end shows.
    qxtest::WriteFileBytes(PathOf("empty.kfl"), Hex("00 00"));
    CDlg_FileFilters dialog;
    dialog.m_pRules = &m_rules;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    // Starts as true, so the expected false can come from nowhere but the step.
    bool emptyTaken = true;
    std::vector<std::string> lines;
    qxtest::TimerSteps steps({
        {Shown(kRules),
         [&] {
             HWND h = Dialog(kRules);
             emptyTaken = dialog.ImportRuleFile(PathOf("empty.kfl").c_str()) != FALSE;
             dialog.ImportRuleFile(ruleFile.c_str());
             lines = Lines(h);
             Click(h, IDOK);
         }},
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_FALSE(emptyTaken);
    EXPECT_EQ((std::vector<std::string>{"C:\\Data"}), lines);
    EXPECT_EQ((std::map<std::string, Rule>{{"C:\\Data", kDataValues}}), Contents(m_rules));
    EXPECT_EQ(1u, prompts.Seen().size());
}

// The shell tree's "Add Rule to this folder..." opens the dialog on its
// folder in the current job: a new rule the first time, the same one after.
TEST_F(FileFilters, ShellTreeCommandOpensTheDialogOnItsFolder)
{
    ASSERT_TRUE(IsLaterDialogAvailable(LaterDialog::FileFilters));
    ASSERT_TRUE(static_cast<bool>(CShellTreeCtrl::s_fnAddRuleDialog));
    // The rules of the global current job, not m_rules. They outlive the test, so they are emptied
    // before and after it.
    CMapStringToOb& jobRules = theBackupManager.m_ProjectDataManager.m_mapFileFilters;
    CDlg_FileFilters::DeleteRules(jobRules);
    const std::string folder = PathOf("tree folder");
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    prompts.Answer(AFX_PROMPT_SHOW);
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> selected;
    // Shared by both runs. Each adds one entry to the vectors, so their size tells whether the
    // dialog really opened twice.
    auto look = [&] {
        HWND h = Dialog(kRules);
        lines.push_back(Lines(h));
        selected.push_back(SelectedLine(h));
        Click(h, IDOK);
    };
    {
        // The steps must exist before the call, which does not return until the dialog is closed.
        // The braces end one script before the next begins.
        qxtest::TimerSteps steps({{Shown(kRules), look}});
        CShellTreeCtrl::s_fnAddRuleDialog(NULL, folder.c_str());
    }
    {
        qxtest::TimerSteps steps({{Shown(kRules), look}});
        CShellTreeCtrl::s_fnAddRuleDialog(NULL, folder.c_str());
    }
    ASSERT_EQ(2u, lines.size());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((std::vector<std::string>{folder}), lines[i]);
        EXPECT_EQ(folder, selected[i]);
    }
    // The second call found the rule by its folder and selected it instead of adding another.
    EXPECT_EQ(1, jobRules.GetCount());
    CDlg_FileFilters::DeleteRules(jobRules);
}

}  // namespace
