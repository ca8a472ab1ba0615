// The Preferences dialog driven as the user meets it: opened at the callers'
// start pages, controls set on every page, OK, and then Wine's reg.exe reads
// what was stored. Cancel, Default and Reset all, the refusals that keep the
// dialog open, the test mail against a real mail server on 127.0.0.1, and the
// auto-exclude list with its file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CDlg_Preferences.h"
#include "CGlobals.h"
#include "CKPage_PrefBase.h"
#include "LaterDialogs.h"
#include "RegistryTestSupport.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

// Steps still to run, oldest first. Timers carry no step of their own: each tick takes whatever is
// at the front, so the order of the Later calls decides the order of the steps.
std::vector<std::function<void()>> g_later;

// SetTimer repeats until killed, so the timer goes first: a step that opens a box runs a nested
// message loop, in which the same timer would otherwise fire again and take a step too early.
void CALLBACK RunLater(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(NULL, id);
    // DoModalWith empties the queue without killing timers, so a tick can arrive with nothing left
    // to run.
    if (g_later.empty())
        return;
    // Taken out of the queue before it runs. The step may call Later, which can reallocate the
    // vector, or open a nested loop whose tick must find the next step at the front.
    std::function<void()> step = std::move(g_later.front());
    g_later.erase(g_later.begin());
    step();
}

// Runs step once the next modal loop (a dialog or a box) is up.
void Later(std::function<void()> step)
{
    // One timer is started per queued step. With no window given, SetTimer makes a new timer at
    // each call, so two pending steps get two ticks.
    g_later.push_back(std::move(step));
    ::SetTimer(NULL, 0, 10, RunLater);
}

// DoModal blocks until the dialog ends, so the script has to be queued beforehand; the dialog's
// own message loop then delivers the timer that starts it. The script must close the dialog
// itself, or DoModal does not return.
INT_PTR DoModalWith(CDialog& dlg, std::function<void()> script)
{
    // A step left by an earlier dialog would otherwise run in this one, ahead of its script.
    g_later.clear();
    Later(std::move(script));
    const INT_PTR result = dlg.DoModal();
    // Steps that did not run are dropped here because their lambdas hold references to locals of
    // the calling test.
    g_later.clear();
    return result;
}

// The message is sent, not posted: the call returns after the click has been handled. When the
// click opens a dialog or a box, it returns only once that has closed, so the step that answers it
// must be queued with Later first.
void Click(HWND hWnd, int id)
{
    ::SendDlgItemMessageA(hWnd, id, BM_CLICK, 0, 0);
}

// A box in the third, indeterminate state counts as not checked.
bool Checked(HWND hWnd, int id)
{
    return ::IsDlgButtonChecked(hWnd, id) == BST_CHECKED;
}

// Longer text is cut to 2047 characters plus the terminator, more than the 1200 characters these
// tests type. The buffer starts empty, so a missing control reads as "".
std::string ItemText(HWND hWnd, int id)
{
    char text[2048] = "";
    ::GetDlgItemTextA(hWnd, id, text, sizeof(text));
    return text;
}

// Goes through ResourceText so that a missing string fails the test instead of giving an empty
// text to compare with. The characters are copied into the result before the temporary CString
// goes away.
std::string Text(UINT id)
{
    return static_cast<LPCSTR>(qxtest::ResourceText(id));
}

// A reference to the program's one live settings object, not a copy: what a test writes here is
// what the dialog opens with, and edits the dialog makes at once can be seen here before OK.
CMRegistryData& Settings()
{
    return theGlobals.m_Registry;
}

// Shows the page whose tree item has this text, as a click in the tree does.
void ShowPage(CDlg_Preferences& dlg, UINT textID)
{
    const CString want = qxtest::ResourceText(textID);
    // Depth first: an item, then its children, then its next sibling. It is a std::function
    // because the lambda calls itself for the child level, which a plain auto lambda cannot do by
    // name.
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM hItem) -> HTREEITEM {
        for (; hItem != NULL; hItem = dlg.m_Tree.GetNextSiblingItem(hItem)) {
            if (dlg.m_Tree.GetItemText(hItem) == want)
                return hItem;
            if (HTREEITEM hChild = find(dlg.m_Tree.GetChildItem(hItem)))
                return hChild;
        }
        return NULL;
    };
    HTREEITEM hItem = find(dlg.m_Tree.GetRootItem());
    // A failed ASSERT returns from this helper only. The calling script goes on, so it still
    // reaches the click that closes the dialog.
    ASSERT_TRUE(hItem != NULL) << want.GetString();
    dlg.m_Tree.SelectItem(hItem);
}

// Looks the page up by its dialog template. The refusals test has only a page number and uses
// GetPageHandleWnd instead.
HWND Page(CDlg_Preferences& dlg, UINT templateID)
{
    return dlg.m_Pages.GetPageDlgHandle(templateID);
}

// The ways the tests name one page: its template for finding controls, its tree text for selecting
// it, and its number for opening the dialog there.
struct PageInfo
{
    UINT templateID;
    UINT textID;
    int index;
};
// A row's position must equal its index, since the tests write kPageInfo[start]: start page 6 has
// to find IDD_PREF_EMAIL in the seventh row.
const PageInfo kPageInfo[] = {
    {IDD_PREF_GENERAL, IDS_PREF_GENERAL, 0},        {IDD_PREF_SOUNDS, IDS_PREF_SOUNDS, 1},
    {IDD_PREF_CATALOGING, IDS_PREF_CATALOGING, 2},  {IDD_PREF_BACKUP, IDS_PREF_BACKUP, 3},
    {IDD_PREF_RESTORE, IDS_PREF_RESTORE, 4},        {IDD_PREF_DVDCD, IDS_PREF_DVDCD, 5},
    {IDD_PREF_EMAIL, IDS_PREF_EMAIL, 6},            {IDD_PREF_AUTOEXCLUDE, IDS_PREF_AUTOEXCLUDE, 7},
    {IDD_PREF_ADVANCED, IDS_PREF_ADVANCED, 8},
};

// kNone touches no control. Its rows check a value that OK must store although the user set
// nothing for it, such as the default sender.
enum Act { kNone, kCheck, kUncheck, kText, kRadio, kCombo };

// One control the user sets, and how reg.exe shows the value it edits.
struct Edit
{
    UINT page;
    // 0 in the kNone rows, where it is used only in the trace text.
    int control;
    Act act;
    // The text to type for kText, the zero-based row as digits for kCombo, and "" for the other
    // acts, which ignore it.
    const char* input;
    const char* value;
    const char* type;
    const char* stored;  // NULL: the text of storedID
    // Read only when stored is NULL. Rows that leave it out get 0.
    UINT storedID;
};

// The stored column is written as reg.exe prints it, with numbers in hexadecimal: a typed 60 is
// expected as 0x3c and port 2525 as 0x9dd. A ticked box does not have to mean 1: ticking
// IDC_PREF_EXIT_CONFIRM must store 0x0. The third radio button of a group is stored as 0x2.
const Edit kEdits[] = {
    {IDD_PREF_GENERAL, IDC_PREF_EXIT_CONFIRM, kCheck, "", "ShowExitConfirmDlg", "REG_DWORD", "0x0"},
    {IDD_PREF_GENERAL, IDC_PREF_TEMP_USER, kRadio, "", "TempType", "REG_DWORD", "0x1"},
    {IDD_PREF_GENERAL, IDC_PREF_TEMP_PATH, kText, "C:\\QX Temp", "TempUserPath", "REG_SZ", "C:\\QX Temp"},
    {IDD_PREF_GENERAL, IDC_PREF_ASSOC_EXT, kUncheck, "", "AssoExt", "REG_DWORD", "0x0"},
    {IDD_PREF_GENERAL, IDC_PREF_SAVE_WND_POS, kUncheck, "", "SaveWndPos", "REG_DWORD", "0x0"},
    {IDD_PREF_GENERAL, IDC_PREF_ADV_LOGGING, kCheck, "", "EnableAdvLogging", "REG_DWORD", "0x1"},
    {IDD_PREF_GENERAL, IDC_PREF_IMPORT_QXR4, kCheck, "", "ImportQXR4", "REG_DWORD", "0x1"},
    {IDD_PREF_GENERAL, IDC_PREF_PRIORITY, kCombo, "3", "ThreadPriority", "REG_DWORD", "0x3"},
    {IDD_PREF_GENERAL, 0, kNone, "", "Priority", "REG_DWORD", "0x1"},
    {IDD_PREF_SOUNDS, IDC_PREF_SOUND_ENABLE, kUncheck, "", "EnableSound", "REG_DWORD", "0x0"},
    {IDD_PREF_CATALOGING, IDC_PREF_CATALOGING, kUncheck, "", "EnableCataloging", "REG_DWORD", "0x0"},
    {IDD_PREF_CATALOGING, IDC_PREF_CATA_INDEX, kCheck, "", "Cata_Index", "REG_DWORD", "0x1"},
    {IDD_PREF_BACKUP, IDC_PREF_BACKUP_LOCATION, kText, "D:\\Backups Here", "DefBackupLocation", "REG_SZ",
     "D:\\Backups Here"},
    {IDD_PREF_BACKUP, IDC_PREF_AUTOCLOSE_OL, kCheck, "", "AutoCloseOL", "REG_DWORD", "0x1"},
    {IDD_PREF_BACKUP, IDC_PREF_AUTOOPEN_OL, kCheck, "", "AutoOpenOL", "REG_DWORD", "0x1"},
    {IDD_PREF_BACKUP, IDC_PREF_AUTOCLOSE_OE, kCheck, "", "AutoCloseOE", "REG_DWORD", "0x1"},
    {IDD_PREF_BACKUP, IDC_PREF_AUTOOPEN_OE, kCheck, "", "AutoOpenOE", "REG_DWORD", "0x1"},
    {IDD_PREF_BACKUP, IDC_PREF_OL_CLOSE_TIME, kText, "5", "OLCloseTime", "REG_DWORD", "0x5"},
    {IDD_PREF_BACKUP, IDC_PREF_OE_CLOSE_TIME, kText, "60", "OECloseTime", "REG_DWORD", "0x3c"},
    {IDD_PREF_BACKUP, IDC_PREF_SHOW_LOG, kCheck, "", "ShowLog", "REG_DWORD", "0x1"},
    {IDD_PREF_BACKUP, IDC_PREF_VERIFY_TYPE3, kRadio, "", "VerifyBackupType", "REG_DWORD", "0x2"},
    {IDD_PREF_ADVANCED, IDC_PREF_HIDDEN_FOLDERS, kUncheck, "", "ShowHiddenFolders", "REG_DWORD", "0x0"},
    {IDD_PREF_ADVANCED, IDC_PREF_ENABLE_OFM, kUncheck, "", "EnableOFM", "REG_DWORD", "0x0"},
    {IDD_PREF_ADVANCED, IDC_PREF_IGNORE_ARCHIVE, kCheck, "", "IgnoreArchiveFlag", "REG_DWORD", "0x1"},
    {IDD_PREF_ADVANCED, IDC_PREF_MYFOLDERS_SEL, kRadio, "", "MyFoldersSelType", "REG_DWORD", "0x0"},
    {IDD_PREF_ADVANCED, IDC_PREF_VERI_TIME, kText, "0", "IVeriTime", "REG_DWORD", "0x0"},
    {IDD_PREF_ADVANCED, IDC_PREF_VERI_ENABLE, kUncheck, "", "BVeriTime", "REG_DWORD", "0x0"},
    {IDD_PREF_ADVANCED, IDC_PREF_SFX_SIZE, kText, "2 GB", "SFXSize", "REG_SZ", "2 GB"},
    {IDD_PREF_ADVANCED, IDC_PREF_SFX_ENABLE, kCheck, "", "SFXEnable", "REG_DWORD", "0x1"},
    {IDD_PREF_DVDCD, IDC_PREF_BURNPROOF, kUncheck, "", "CDWXP_UseBurnProof", "REG_DWORD", "0x0"},
    {IDD_PREF_DVDCD, IDC_PREF_JOLIET, kUncheck, "", "CDWXP_IncludeJoliet", "REG_DWORD", "0x0"},
    {IDD_PREF_DVDCD, IDC_PREF_FINALIZE, kCheck, "", "CDWXP_FinalizeDisc", "REG_DWORD", "0x1"},
    {IDD_PREF_DVDCD, IDC_PREF_CACHE_IMAGE, kUncheck, "", "CDWXP_CacheImage", "REG_DWORD", "0x0"},
    {IDD_PREF_DVDCD, IDC_PREF_IMPORT_SESSIONS, kUncheck, "", "CDWXP_ImportSessions", "REG_DWORD", "0x0"},
    {IDD_PREF_DVDCD, IDC_PREF_IMPORT_SESSIONS_R, kUncheck, "", "CDWXP_ImportSessionsR", "REG_DWORD", "0x0"},
    {IDD_PREF_DVDCD, IDC_PREF_NO_AUTONOTIFY, kCheck, "", "CDWXP_DisableAutoNotification", "REG_DWORD", "0x1"},
    {IDD_PREF_RESTORE, IDC_PREF_RESTORE_ATTRIB, kUncheck, "", "R_Attrib", "REG_DWORD", "0x0"},
    {IDD_PREF_RESTORE, IDC_PREF_RESTORE_FILETYPE3, kRadio, "", "RestoreFileType", "REG_DWORD", "0x2"},
    {IDD_PREF_RESTORE, IDC_PREF_RESTORE_SHOWLOG, kCheck, "", "RestoreShowLog", "REG_DWORD", "0x1"},
    {IDD_PREF_EMAIL, IDC_PREF_SMTP_SERVER, kText, "mail.example.test", "SMTPServer", "REG_SZ", "mail.example.test"},
    {IDD_PREF_EMAIL, IDC_PREF_SMTP_PORT, kText, "2525", "SMTPPort", "REG_DWORD", "0x9dd"},
    {IDD_PREF_EMAIL, IDC_PREF_SMTP_TO, kText, "owner@example.test", "SMTPTo", "REG_SZ", "owner@example.test"},
    {IDD_PREF_EMAIL, IDC_PREF_SMTP_ENABLE, kCheck, "", "SMTPEnable", "REG_DWORD", "0x1"},
    {IDD_PREF_EMAIL, IDC_PREF_SMTP_ATTACH, kUncheck, "", "SMTPAttach", "REG_DWORD", "0x0"},
    {IDD_PREF_EMAIL, 0, kNone, "", "SMTPFrom", "REG_SZ", NULL, IDS_PREF_DEFAULT_SENDER},
    {IDD_PREF_EMAIL, 0, kNone, "", "SMTPSubject", "REG_SZ", NULL, IDS_PREF_DEFAULT_SUBJECT},
    {IDD_PREF_AUTOEXCLUDE, IDC_PREF_AUTOEX_ENABLE, kUncheck, "", "AutoExclude", "REG_DWORD", "0x0"},
};

void Perform(HWND hPage, const Edit& e)
{
    switch (e.act) {
    case kCheck:
    case kUncheck:
        // A click toggles the box, so it is sent only when the state differs. For kUncheck on a
        // ticked box, true != false clicks; a second pass gives false != false and leaves it
        // alone. The start page is set twice in one test and relies on this.
        if (Checked(hPage, e.control) != (e.act == kCheck))
            Click(hPage, e.control);
        break;
    case kRadio:
        Click(hPage, e.control);
        break;
    case kText:
        ::SetDlgItemTextA(hPage, e.control, e.input);
        break;
    // CB_SETCURSEL sends the page no selection notice, so the choice reaches the settings only if
    // the page reads the combo box itself when it is applied.
    case kCombo:
        ::SendDlgItemMessageA(hPage, e.control, CB_SETCURSEL, atoi(e.input), 0);
        break;
    case kNone:
        break;
    }
}

void SetPageControls(CDlg_Preferences& dlg, UINT templateID)
{
    HWND hPage = Page(dlg, templateID);
    // Without a window the controls cannot be set; the failure ends this helper, not the test.
    ASSERT_TRUE(hPage != NULL);
    for (const Edit& e : kEdits)
        if (e.page == templateID)
            Perform(hPage, e);
}

// Some expected texts live in the resources. The table holds just their id, and the string is
// loaded when the comparison is made.
std::string StoredForm(const Edit& e)
{
    return e.stored != NULL ? e.stored : Text(e.storedID);
}

// Asks the engine for the path, so the tests read, delete and restore the same file the dialog
// writes.
std::string AutoExcludePath()
{
    return static_cast<LPCSTR>(CBackupManager::GetAutoExcludeFilePath());
}

// Reads "AutoEx.xdat" as its layout is written down: an entry count, then per
// entry a class tag (the full class the first time, 0x8001 after), a 32-bit
// reserved word and two counted strings. False when the bytes do not follow it.
bool ReadAutoExcludeFile(const std::string& bytes, std::vector<std::pair<std::string, std::string>>& entries)
{
    // Position of the next unread byte. The readers below build on one another, and each returns
    // false at the end of the data instead of reading past it.
    size_t pos = 0;
    // The cast matters for bytes from 0x80 up, which a signed char would extend to a huge unsigned
    // value.
    auto u8 = [&](unsigned& v) { if (pos + 1 > bytes.size()) return false; v = (unsigned char)bytes[pos++]; return true; };
    auto u16 = [&](unsigned& v) {
        unsigned lo, hi;
        if (!u8(lo) || !u8(hi)) return false;
        // Low byte first: the bytes 01 80 give 0x8001.
        v = lo | (hi << 8);
        return true;
    };
    auto u32 = [&](unsigned& v) {
        unsigned lo, hi;
        if (!u16(lo) || !u16(hi)) return false;
        v = lo | (hi << 16);
        return true;
    };
    // A length below 255 takes one byte. 0xFF announces a 16-bit length, and 0xFFFF there
    // announces a 32-bit one. A text of 300 characters therefore starts with FF 2C 01.
    auto str = [&](std::string& s) {
        unsigned n;
        if (!u8(n)) return false;
        if (n == 0xFF) {
            if (!u16(n)) return false;
            if (n == 0xFFFF && !u32(n)) return false;
        }
        // Compared with the bytes that are left, not as pos + n, which a very large n could
        // overflow.
        if (n > bytes.size() - pos) return false;
        s = bytes.substr(pos, n);
        pos += n;
        return true;
    };
    unsigned count;
    if (!u16(count)) return false;
    // The entry count uses the same escape as the lengths, one step up: 16 bits, or 0xFFFF
    // followed by 32 bits.
    if (count == 0xFFFF && !u32(count)) return false;
    entries.clear();
    for (unsigned i = 0; i < count; ++i) {
        unsigned tag, reserved;
        if (!u16(tag)) return false;
        // Only the first entry spells out its class: tag 0xFFFF, schema 0, name length 15 and the
        // 15 letters of the name without a terminator. Later entries refer back to it with 0x8001,
        // the class flag 0x8000 plus class number 1.
        if (i == 0) {
            unsigned schema, length;
            if (tag != 0xFFFF || !u16(schema) || !u16(length) || schema != 0 || length != 15) return false;
            if (bytes.compare(pos, 15, "CAutoExcludeObj") != 0) return false;
            pos += 15;
        } else if (tag != 0x8001) {
            return false;
        }
        std::string pattern, description;
        if (!u32(reserved) || reserved != 0 || !str(pattern) || !str(description)) return false;
        entries.emplace_back(pattern, description);
    }
    // Bytes left over are an error too. An empty list is just the two bytes 00 00 and is accepted.
    // After a false result the entries read so far stay in the vector, so callers must check the
    // result first.
    return pos == bytes.size();
}

// Gives the engine's rules in the same pairs and order as ReadAutoExcludeFile, so that memory and
// file can be compared with a plain ==.
std::vector<std::pair<std::string, std::string>> EngineList()
{
    std::vector<std::pair<std::string, std::string>> list;
    const CAutoExcludeArray& rules = theBackupManager.m_arrAutoExclude;
    for (INT_PTR i = 0; i < rules.GetSize(); ++i)
        list.emplace_back(static_cast<LPCSTR>(rules.GetEntry(i)->m_csPattern),
                          static_cast<LPCSTR>(rules.GetEntry(i)->m_csDescription));
    return list;
}

// The tests change four things that outlive a dialog: the live settings, their registry key, the
// list file and the engine's rules. The key is handled by m_savedKey, which is built before SetUp
// and destroyed after TearDown; SetUp and TearDown look after the rest.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = Settings();
        // Kept as raw bytes, with "<missing>" standing for no file, so TearDown can tell a file to
        // write back from one to delete.
        m_autoExBytes = qxtest::ReadFileBytes(AutoExcludePath());
        HKEY hKey = NULL;
        // The user's key has been moved aside by m_savedKey, so an empty one is made for the test.
        // The handle is closed at once because only the key's existence is needed.
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, Settings().GetMainKeyPath(), 0, NULL, 0,
                                                   KEY_WRITE, NULL, &hKey, NULL));
        ::RegCloseKey(hKey);
        CMRegistryData& s = Settings();
        s.SetGeneralDefaults();
        s.SetBackupDefaults();
        s.SetAdvancedDefaults();
        s.SetDiscDefaults();
        s.SetRestoreDefaults();
        s.SetEmailDefaults();
        s.SetAutoExcludeDefaults();
        s.SetCatalogDefaults();
        s.SetSoundDefaults();
        // A value none of the edited controls shows. It must come through OK unchanged, which the
        // first test checks after a reload.
        s.SmtpAuthPass = "pw-kept";
        // Written out so that Stored has a full set of values to compare with before a dialog has
        // saved anything.
        s.SaveRegistry();
        theBackupManager.LoadAutoExcludeDefaults();
    }
    void TearDown() override
    {
        Settings() = m_saved;
        if (m_autoExBytes == "<missing>")
            ::DeleteFileA(AutoExcludePath().c_str());
        else
            qxtest::WriteFileBytes(AutoExcludePath(), m_autoExBytes);
        // The list in memory must match the file just put back. When that file cannot be loaded,
        // the defaults take its place.
        if (!theBackupManager.LoadAutoExclude())
            theBackupManager.LoadAutoExcludeDefaults();
        theBackupManager.ApplyAutoExclude();
    }
    // Runs reg.exe anew at each call, so the answer comes from the registry and not from the
    // settings object.
    std::map<std::string, qxtest::RegValue> Stored() { return qxtest::RegQuery(m_key); }

    // reg.exe wants the root as part of the path, while SavedKey below takes the root as a handle
    // and the path without it.
    const std::string m_key = "HKCU\\" + std::string(static_cast<LPCSTR>(Settings().GetMainKeyPath()));
    qxtest::SavedKey m_savedKey{HKEY_CURRENT_USER, Settings().GetMainKeyPath(), 1};
    // These tests show real dialogs, which the safety net would otherwise close under them.
    qxtest::AllowDialogs m_allow;
    CMRegistryData m_saved;
    std::string m_autoExBytes;
};

// With equal sizes, finding each entry of a in b is enough: b cannot hold an extra name. RegValue
// has no operator==, so the maps cannot be compared directly.
bool SameValues(const std::map<std::string, qxtest::RegValue>& a, const std::map<std::string, qxtest::RegValue>& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& kv : a) {
        auto it = b.find(kv.first);
        if (it == b.end() || it->second.type != kv.second.type || it->second.data != kv.second.data)
            return false;
    }
    return true;
}

TEST_F(PreferencesTest, EachStartPageThenEveryPageSetAndOkStoresEveryValue)
{
    for (int start : {0, 4, 6, 7}) {
        SCOPED_TRACE("start page " + std::to_string(start));
        // Each round starts from the defaults again; values stored from start page 0 would
        // otherwise let the round for page 4 pass without storing anything.
        SetUp();
        CDlg_Preferences dlg;
        dlg.m_nStartPage = start;
        UINT shownFirst = 0;
        // Starts as the wrong answer, like shownFirst, so the checks fail if the script did not
        // run.
        bool treeSelection = true;
        const INT_PTR result = DoModalWith(dlg, [&] {
            shownFirst = dlg.m_Pages.GetCurrentPageDlg();
            treeSelection = dlg.m_Tree.GetSelectedItem() != NULL;
            // The start page is set before the tree is touched, so it is also tried while no tree
            // item is selected.
            SetPageControls(dlg, kPageInfo[start].templateID);
            // Each page is opened in turn because OK applies only pages that were opened, as
            // OkAtOnceAppliesTheStartPageOnly shows.
            for (const PageInfo& p : kPageInfo) {
                ShowPage(dlg, p.textID);
                SetPageControls(dlg, p.templateID);
            }
            Click(dlg.m_hWnd, IDOK);
        });
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(kPageInfo[start].templateID, shownFirst);
        EXPECT_FALSE(treeSelection);
        const auto stored = Stored();
        for (const Edit& e : kEdits) {
            SCOPED_TRACE(std::string(e.value) + " from control " + std::to_string(e.control));
            // Must stop here when the value is absent, since at() below would throw.
            ASSERT_EQ(1u, stored.count(e.value));
            EXPECT_EQ(e.type, stored.at(e.value).type);
            EXPECT_EQ(StoredForm(e), stored.at(e.value).data);
        }
        ASSERT_EQ(1u, stored.count("SmtpAuthPass"));
        // Only the type is compared, because the stored bytes are not the plain text. The password
        // itself is checked through the reload below.
        EXPECT_EQ("REG_BINARY", stored.at("SmtpAuthPass").type);
        // The next start reads every value back as it was set.
        CMRegistryData restarted;
        // A separate object, so the values can come only from the registry and not from the
        // settings the dialog has just edited.
        restarted.LoadMainRegistry();
        EXPECT_STREQ("C:\\QX Temp", restarted.TempUserPath);
        EXPECT_STREQ("2 GB", restarted.SFXSize);
        EXPECT_EQ(2525, restarted.SMTPPort);
        EXPECT_STREQ("pw-kept", restarted.SmtpAuthPass);
        TearDown();
    }
}

TEST_F(PreferencesTest, ATypedBackupFolderStaysWhenThePageIsShownAgain)
{
    // With no folder set, the page proposes one. Showing the page again must not put that proposal
    // over the typed text.
    Settings().DefBackupLocation.Empty();
    CDlg_Preferences dlg;
    dlg.m_nStartPage = CDlg_Preferences::kBackup;
    std::string proposed, afterReturn;
    const INT_PTR result = DoModalWith(dlg, [&] {
        HWND hPage = Page(dlg, IDD_PREF_BACKUP);
        proposed = ItemText(hPage, IDC_PREF_BACKUP_LOCATION);
        ::SetDlgItemTextA(hPage, IDC_PREF_BACKUP_LOCATION, "D:\\Typed Here");
        ShowPage(dlg, IDS_PREF_GENERAL);
        ShowPage(dlg, IDS_PREF_BACKUP);
        afterReturn = ItemText(hPage, IDC_PREF_BACKUP_LOCATION);
        Click(dlg.m_hWnd, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    // The proposed folder is not spelled out here; it only has to exist for the test to mean
    // something.
    EXPECT_FALSE(proposed.empty());
    EXPECT_EQ("D:\\Typed Here", afterReturn);
    EXPECT_EQ("D:\\Typed Here", Stored().at("DefBackupLocation").data);
}

TEST_F(PreferencesTest, OkAtOnceAppliesTheStartPageOnly)
{
    struct Case
    {
        int start;
        bool senderFilledIn;    // the mail page applied
        bool autoExcludeSaved;  // the auto-exclude page applied
    };
    // Each of the two pages leaves a mark when applied: the mail page fills an empty sender with
    // the default, and the auto-exclude page writes the list file. Start pages 0 and 4 must leave
    // neither.
    const Case kCases[] = {{0, false, false}, {4, false, false}, {6, true, false}, {7, false, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("start page " + std::to_string(c.start));
        ::DeleteFileA(AutoExcludePath().c_str());
        Settings().SMTPFrom.Empty();
        CDlg_Preferences dlg;
        dlg.m_nStartPage = c.start;
        EXPECT_EQ(IDOK, DoModalWith(dlg, [&] { Click(dlg.m_hWnd, IDOK); }));
        EXPECT_EQ(c.senderFilledIn ? Text(IDS_PREF_DEFAULT_SENDER) : std::string(),
                  static_cast<LPCSTR>(Settings().SMTPFrom));
        EXPECT_EQ(c.autoExcludeSaved, ::GetFileAttributesA(AutoExcludePath().c_str()) != INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(PreferencesTest, CancelLeavesTheRegistryButKeepsTheImmediateEdits)
{
    // Whatever left a list file behind, Cancel must not make one.
    ::DeleteFileA(AutoExcludePath().c_str());
    const auto before = Stored();
    const size_t rulesBefore = theBackupManager.m_arrAutoExclude.GetSize();
    const int sound4Before = Settings().ESound4;
    CDlg_Preferences dlg;
    dlg.m_nStartPage = CDlg_Preferences::kSounds;
    const INT_PTR result = DoModalWith(dlg, [&] {
        // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE a real click would cause
        // is sent by hand below. Without it the page would still show the sound of the earlier
        // row.
        HWND hSounds = Page(dlg, IDD_PREF_SOUNDS);
        // Row 3 is "Backup finished with errors": Sound5, not Sound4.
        ::SendDlgItemMessageA(hSounds, IDC_PREF_SOUND_LIST, LB_SETCURSEL, 3, 0);
        ::SendMessageA(hSounds, WM_COMMAND, MAKEWPARAM(IDC_PREF_SOUND_LIST, LBN_SELCHANGE),
                       (LPARAM)::GetDlgItem(hSounds, IDC_PREF_SOUND_LIST));
        EXPECT_EQ(std::string(Settings().Sound5), ItemText(hSounds, IDC_PREF_SOUND_PATH));
        Click(hSounds, IDC_PREF_SOUND_EVENT);
        Click(hSounds, IDC_PREF_SOUND_ENABLE);
        ShowPage(dlg, IDS_PREF_AUTOEXCLUDE);
        HWND hAuto = Page(dlg, IDD_PREF_AUTOEXCLUDE);
        // Queued before the click on Add, which does not return until the entry dialog has closed.
        Later([] {
            HWND hEntry = qxtest::FindOwnDialog("Auto Exclude Rule");
            ::SetDlgItemTextA(hEntry, IDC_AUTOEX_PATTERN, "C:\\Cancelled\\rule.txt");
            Click(hEntry, IDOK);
        });
        Click(hAuto, IDC_PREF_AUTOEX_ADD);
        ShowPage(dlg, IDS_PREF_CATALOGING);
        Click(Page(dlg, IDD_PREF_CATALOGING), IDC_PREF_CATALOGING);
        Click(dlg.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(SameValues(before, Stored()));
    // The event box and the new rule act on memory at once and survive Cancel. The two enable
    // boxes are read only on OK, so their settings are still 1.
    EXPECT_EQ(0, Settings().ESound5);
    EXPECT_EQ(sound4Before, Settings().ESound4);
    EXPECT_EQ(1, Settings().EnableSound);
    EXPECT_EQ(1, Settings().EnableCataloging);
    ASSERT_EQ(rulesBefore + 1, static_cast<size_t>(theBackupManager.m_arrAutoExclude.GetSize()));
    EXPECT_EQ(::GetFileAttributesA(AutoExcludePath().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PreferencesTest, DefaultResetsTheShownPageAndResetAllTheOpenedOnes)
{
    CMRegistryData& s = Settings();
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Reset all, Yes" : "Reset all, No");
        // Each value is set so that a reset, or its absence, can be seen on a page in a different
        // state: shown, opened earlier, or not opened.
        s.AssoExt = 0;            // General, opened
        s.EnableCataloging = 0;   // Cataloging, opened and shown
        s.Cata_Index = 1;
        s.ShowLog = 1;            // Backup, never opened
        s.ESound2 = 0;            // Sounds, opened
        s.Sound2 = "C:\\own.wav";
        qxtest::ScriptedPrompts prompts;
        // The dialog itself is the first prompt and is let through to the screen. The second
        // answer goes to the question asked by Reset all.
        prompts.Answer(AFX_PROMPT_SHOW);
        prompts.Answer(answer);
        CDlg_Preferences dlg;
        bool shownAfterDefault = true;
        DoModalWith(dlg, [&] {
            ShowPage(dlg, IDS_PREF_SOUNDS);
            ShowPage(dlg, IDS_PREF_CATALOGING);
            Click(dlg.m_hWnd, IDC_PREF_DEFAULT);
            shownAfterDefault = Checked(Page(dlg, IDD_PREF_CATALOGING), IDC_PREF_CATALOGING);
            // Checked between the two buttons: Default must have left the other opened pages
            // alone.
            EXPECT_EQ(0, s.AssoExt);
            EXPECT_EQ(0, s.ESound2);
            Click(dlg.m_hWnd, IDC_PREF_RESET_ALL);
            Click(dlg.m_hWnd, IDCANCEL);
        });
        EXPECT_TRUE(shownAfterDefault);
        // Same in both rounds, because Default had already reset this page before the question was
        // asked.
        EXPECT_EQ(1, s.EnableCataloging);
        EXPECT_EQ(0, s.Cata_Index);
        EXPECT_EQ(answer == IDYES ? 1 : 0, s.AssoExt);
        EXPECT_EQ(answer == IDYES ? 1 : 0, s.ESound2);
        // Even Yes leaves Backup as it was set, since that page was not opened.
        EXPECT_EQ(1, s.ShowLog);
        ASSERT_EQ(2u, prompts.Seen().size());
        EXPECT_EQ(Text(IDS_PREF_RESET_ALL_ASK), prompts.Seen()[1].text);
    }
}

TEST_F(PreferencesTest, RefusalsKeepTheDialogOpenAndTheRegistryUntouched)
{
    const std::string longText(1200, 'x');
    CString tooLong;
    struct Case
    {
        const char* name;
        int start;
        int control;
        std::string text;
        std::string message;  // "" for the framework's own number message
    };
    // Builds the whole expected message, with the field's name from the resources put into the
    // "too long" text.
    auto tooLongFor = [&](UINT field) {
        CString m;
        m.Format(IDS_PREF_TEXT_TOO_LONG, qxtest::ResourceText(field).GetString());
        return std::string(m);
    };
    // Several cases sit just outside a limit whose inside is accepted in kEdits: 2049 MB against
    // "2 GB", and 61 against 60 for the close time. A close time of 0 is refused, while 0 is a
    // valid countdown.
    const Case kCases[] = {
        {"SFX size 2049 MB", CDlg_Preferences::kAdvanced, IDC_PREF_SFX_SIZE, "2049 MB", Text(IDS_PREF_BAD_SFX_SIZE)},
        {"SFX size without unit", CDlg_Preferences::kAdvanced, IDC_PREF_SFX_SIZE, "400", Text(IDS_PREF_BAD_SFX_SIZE)},
        {"SFX size 0", CDlg_Preferences::kAdvanced, IDC_PREF_SFX_SIZE, "0 MB", Text(IDS_PREF_BAD_SFX_SIZE)},
        {"Outlook close time 0", CDlg_Preferences::kBackup, IDC_PREF_OL_CLOSE_TIME, "0", ""},
        {"Outlook Express close time 61", CDlg_Preferences::kBackup, IDC_PREF_OE_CLOSE_TIME, "61", ""},
        {"Outlook Express close time 0", CDlg_Preferences::kBackup, IDC_PREF_OE_CLOSE_TIME, "0", ""},
        {"countdown 61", CDlg_Preferences::kAdvanced, IDC_PREF_VERI_TIME, "61", ""},
        {"port not a number", CDlg_Preferences::kEmail, IDC_PREF_SMTP_PORT, "25a", ""},
        {"mail on, no server", CDlg_Preferences::kEmail, IDC_PREF_SMTP_SERVER, "", Text(IDS_PREF_NO_SMTP_SERVER)},
        {"mail on, port 0", CDlg_Preferences::kEmail, IDC_PREF_SMTP_PORT, "0", Text(IDS_PREF_NO_SMTP_PORT)},
        {"mail on, no recipient", CDlg_Preferences::kEmail, IDC_PREF_SMTP_TO, "", Text(IDS_PREF_NO_SMTP_TO)},
        {"long temporary folder", CDlg_Preferences::kGeneral, IDC_PREF_TEMP_PATH, longText,
         tooLongFor(IDS_PREF_FIELD_TEMP_PATH)},
        {"long backup folder", CDlg_Preferences::kBackup, IDC_PREF_BACKUP_LOCATION, longText,
         tooLongFor(IDS_PREF_FIELD_LOCATION)},
        {"long subject", CDlg_Preferences::kEmail, IDC_PREF_SMTP_SUBJECT, longText, tooLongFor(IDS_PREF_FIELD_SUBJECT)},
        {"long recipient list", CDlg_Preferences::kEmail, IDC_PREF_SMTP_TO, longText,
         tooLongFor(IDS_PREF_FIELD_RECIPIENTS)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CMRegistryData& s = Settings();
        // Mail is on and its settings are complete, so each mail case breaks exactly one field and
        // must get that field's message.
        s.SMTPEnable = 1;
        s.SMTPServer = "127.0.0.1";
        s.SMTPTo = "owner@example.test";
        s.SMTPPort = 25;
        const auto before = Stored();
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        prompts.Answer(IDOK);
        CDlg_Preferences dlg;
        dlg.m_nStartPage = c.start;
        bool stillOpen = false;
        const INT_PTR result = DoModalWith(dlg, [&] {
            HWND hPage = dlg.m_Pages.GetPageHandleWnd(c.start);
            ::SetDlgItemTextA(hPage, c.control, c.text.c_str());
            Click(dlg.m_hWnd, IDOK);
            // Taken before Cancel, which ends the dialog in any case; the final result alone would
            // not show whether OK had been refused.
            stillOpen = dlg.ContinueModal() != FALSE;
            Click(dlg.m_hWnd, IDCANCEL);
        });
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_TRUE(stillOpen);
        // The dialog and one message: a refusal must not be reported twice.
        ASSERT_EQ(2u, prompts.Seen().size());
        if (!c.message.empty())
            EXPECT_EQ(c.message, prompts.Seen()[1].text);
        EXPECT_TRUE(SameValues(before, Stored()));
    }
}

TEST_F(PreferencesTest, AFailedMailCheckUnchecksTheSwitchSoTheSecondOkStores)
{
    Settings().SMTPEnable = 1;
    // Mail on without a server makes the first OK fail. That refusal turns the switch off, so the
    // second OK has nothing left to object to. Only one box is answered, so a second message would
    // fail the test.
    Settings().SMTPServer.Empty();
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    prompts.Answer(IDOK);
    CDlg_Preferences dlg;
    dlg.m_nStartPage = CDlg_Preferences::kEmail;
    bool checkedAfter = true;
    const INT_PTR result = DoModalWith(dlg, [&] {
        Click(dlg.m_hWnd, IDOK);
        checkedAfter = Checked(Page(dlg, IDD_PREF_EMAIL), IDC_PREF_SMTP_ENABLE);
        Click(dlg.m_hWnd, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_FALSE(checkedAfter);
    EXPECT_EQ("0x0", Stored().at("SMTPEnable").data);
}

std::string MailServerFolder()
{
    const char* dir = getenv("QX_PREFS_SMTP");
    // getenv returns NULL for an unset variable, from which a std::string must not be built.
    return dir != NULL ? dir : "";
}

int MailServerPort()
{
    std::ifstream in(MailServerFolder() + "\\ports");
    std::string name;
    int port = 0;
    // The file holds pairs of a name and a number, and the first pair named smtp wins: "smtp 2525"
    // gives 2525. A missing file, or one without that name, gives 0, which makes the mail test
    // skip itself.
    while (in >> name >> port)
        if (name == "smtp")
            return port;
    return 0;
}

TEST_F(PreferencesTest, TestMailReachesTheServerAndAClosedPortShowsTheError)
{
    const int port = MailServerPort();
    if (port == 0)
        GTEST_SKIP() << "no test mail server (QX_PREFS_SMTP)";
    // Limits how long a failing connection can hold up the test.
    theBackupManager.m_dwMailTimeoutMs = 5000;
    struct Case
    {
        const char* name;
        int port;
        bool sent;
    };
    const Case kCases[] = {{"server listening", port, true}, {"closed port", 1, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto before = Stored();
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        prompts.Answer(IDOK);
        CDlg_Preferences dlg;
        dlg.m_nStartPage = CDlg_Preferences::kEmail;
        DoModalWith(dlg, [&] {
            HWND hPage = Page(dlg, IDD_PREF_EMAIL);
            ::SetDlgItemTextA(hPage, IDC_PREF_SMTP_SERVER, "127.0.0.1");
            ::SetDlgItemTextA(hPage, IDC_PREF_SMTP_PORT, std::to_string(c.port).c_str());
            ::SetDlgItemTextA(hPage, IDC_PREF_SMTP_FROM, "Preferences Tester <tester@example.test>");
            ::SetDlgItemTextA(hPage, IDC_PREF_SMTP_TO, "owner@example.test");
            ::SetDlgItemTextA(hPage, IDC_PREF_SMTP_SUBJECT, "Preferences test mail");
            // OK has not been pressed, so the mail has to be sent with what is typed in the
            // controls. The click returns after the result box has been answered, so Cancel
            // follows at the right time.
            Click(hPage, IDC_PREF_SMTP_TEST);
            Click(dlg.m_hWnd, IDCANCEL);
        });
        ASSERT_EQ(2u, prompts.Seen().size());
        if (c.sent) {
            EXPECT_EQ(Text(IDS_MAIL_SENT), prompts.Seen()[1].text);
        } else {
            // Only the reason is looked for, since the message may have other text around it. The
            // mask leaves the icon bits of the box type, without its buttons.
            EXPECT_NE(std::string::npos, prompts.Seen()[1].text.find("Couldn't connect to server"));
            EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), prompts.Seen()[1].type & MB_ICONMASK);
        }
        EXPECT_TRUE(SameValues(before, Stored()));
    }
}

TEST_F(PreferencesTest, AutoExcludeRulesAreUsedAtOnceAndOkWritesTheFile)
{
    ::DeleteFileA(AutoExcludePath().c_str());
    const std::string folder = qxtest::TestFolder();
    const std::string rule = folder + "\\skip.txt";
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);  // the dialog
    prompts.Answer(AFX_PROMPT_SHOW);  // the entry dialog
    prompts.Answer(AFX_PROMPT_SHOW);  // the entry dialog again
    prompts.Answer(IDYES);            // remove the selected rule
    CDlg_Preferences dlg;
    dlg.m_nStartPage = CDlg_Preferences::kAutoExclude;
    bool usedAtOnce = false, removeEnabledAfterAdd = false;
    int rowsAfterAdd = 0;
    const INT_PTR result = DoModalWith(dlg, [&] {
        HWND hPage = Page(dlg, IDD_PREF_AUTOEXCLUDE);
        // Two rules are added so that one can be removed and the other must remain. The lambda
        // copies only the pointer, which stays valid because rule outlives the dialog.
        for (const char* pattern : {rule.c_str(), "C:\\Removed\\gone.tmp"}) {
            Later([pattern] {
                HWND hEntry = qxtest::FindOwnDialog("Auto Exclude Rule");
                ::SetDlgItemTextA(hEntry, IDC_AUTOEX_PATTERN, pattern);
                ::SetDlgItemTextA(hEntry, IDC_AUTOEX_DESCRIPTION, "test rule");
                Click(hEntry, IDOK);
            });
            Click(hPage, IDC_PREF_AUTOEX_ADD);
        }
        // The engine's list is searched for the path in capitals, so the rule typed in mixed case
        // must be converted before the lookup.
        CString upper(rule.c_str());
        upper.MakeUpper();
        usedAtOnce = theBackupManager.m_ProjectDataManager.m_listAutoExcludeFiles.Find(upper) != NULL;
        rowsAfterAdd = ListView_GetItemCount(::GetDlgItem(hPage, IDC_PREF_AUTOEX_LIST));
        removeEnabledAfterAdd = ::IsWindowEnabled(::GetDlgItem(hPage, IDC_PREF_AUTOEX_REMOVE)) != FALSE;
        Click(hPage, IDC_PREF_AUTOEX_REMOVE);  // the last added is selected
        qxtest::SaveWindowShot(dlg.m_hWnd, "preferences_auto_exclude");
        Click(dlg.m_hWnd, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(usedAtOnce);
    EXPECT_TRUE(removeEnabledAfterAdd);
    const auto inMemory = EngineList();
    // With N rules at the start there are N + 2 rows after both additions, and N + 1 rules remain
    // after the removal, so the row count is one more than the final list.
    EXPECT_EQ(static_cast<int>(inMemory.size()) + 1, rowsAfterAdd);
    ASSERT_FALSE(inMemory.empty());
    EXPECT_EQ("test rule", inMemory.back().second);
    std::vector<std::pair<std::string, std::string>> inFile;
    // The file is parsed by this test's own reader, so a mistake shared by the program's save and
    // load code would still show.
    ASSERT_TRUE(ReadAutoExcludeFile(qxtest::ReadFileBytes(AutoExcludePath()), inFile));
    EXPECT_EQ(inMemory, inFile);
    // The next start reads the same list.
    theBackupManager.m_arrAutoExclude.RemoveAll();
    // The array was emptied first, so the rules compared next can only have come from loading.
    ASSERT_TRUE(theBackupManager.LoadAutoExclude());
    EXPECT_EQ(inMemory, EngineList());
}

TEST_F(PreferencesTest, AnUnwritableListFileIsReportedAndKeepsItsOldContent)
{
    // Makes sure a file with known content exists, both to be held open and to be compared
    // afterwards.
    ASSERT_TRUE(theBackupManager.SaveAutoExclude());
    const std::string old = qxtest::ReadFileBytes(AutoExcludePath());
    // Held open without sharing, the file cannot be replaced.
    HANDLE hHeld = ::CreateFileA(AutoExcludePath().c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    // Memory now differs from the file, so a write that got through would change the bytes.
    theBackupManager.m_arrAutoExclude.Add(new CAutoExcludeObj("C:\\New\\rule.txt", "new"));
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(AFX_PROMPT_SHOW);
    prompts.Answer(IDOK);
    CDlg_Preferences dlg;
    dlg.m_nStartPage = CDlg_Preferences::kAutoExclude;
    bool stillOpen = false;
    const INT_PTR result = DoModalWith(dlg, [&] {
        Click(dlg.m_hWnd, IDOK);
        stillOpen = dlg.ContinueModal() != FALSE;
        Click(dlg.m_hWnd, IDCANCEL);
    });
    ::CloseHandle(hHeld);
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(2u, prompts.Seen().size());
    // The message has to name the file, so the user knows which one could not be written.
    EXPECT_NE(std::string::npos, prompts.Seen()[1].text.find(AutoExcludePath()));
    // Readable again only because the handle was closed above; while it was held, no second open
    // would succeed.
    EXPECT_EQ(old, qxtest::ReadFileBytes(AutoExcludePath()));
}

TEST_F(PreferencesTest, TheCallersOpenItThroughTheirHookAtTheirPage)
{
    ASSERT_TRUE(IsLaterDialogAvailable(LaterDialog::Preferences));
    for (int start : {0, 4, 6, 7}) {
        SCOPED_TRACE(start);
        UINT shown = 0;
        // DoModalWith cannot be used, as the hook creates the dialog itself. The step is queued
        // directly and has to find the window.
        Later([&] {
            // By its caption: the activation may still be on its way, or with
            // another test program's window on the same display.
            HWND hDlg = qxtest::FindOwnDialog("Preferences");
            // Gives the dialog's own object from the class library's map. A window not found, or
            // one of another class, ends up as NULL and is caught by the next line.
            CDlg_Preferences* pDlg = dynamic_cast<CDlg_Preferences*>(CWnd::FromHandlePermanent(hDlg));
            ASSERT_TRUE(pDlg != NULL);
            shown = pDlg->m_Pages.GetCurrentPageDlg();
            Click(hDlg, IDCANCEL);
        });
        // Page 0 is asked for with an empty argument and the others by number, such as "4", so
        // both forms are tried.
        EXPECT_EQ(IDCANCEL, RunLaterDialog(LaterDialog::Preferences, start ? std::to_string(start).c_str() : ""));
        EXPECT_EQ(kPageInfo[start].templateID, shown);
    }
}

TEST_F(PreferencesTest, ScreenshotsOfTheNinePages)
{
    // The program loads its colours at start; this test program does not.
    theColors.LoadColors();
    CDlg_Preferences dlg;
    DoModalWith(dlg, [&] {
        // The modal loop shows the dialog once it is idle.
        Later([&] {
            for (const PageInfo& p : kPageInfo) {
                ShowPage(dlg, p.textID);
                qxtest::SaveWindowShot(dlg.m_hWnd, ("preferences_page_" + std::to_string(p.index)).c_str());
            }
            // Belongs in the inner step: clicked from the outer script, it would end the dialog
            // before the pictures were taken, and DoModalWith would drop the waiting step.
            Click(dlg.m_hWnd, IDCANCEL);
        });
    });
}

}  // namespace
