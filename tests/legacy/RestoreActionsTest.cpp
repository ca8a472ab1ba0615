// After-restore actions: registry files imported by the real regedit, with
// their rewrites; existing Outlook, identity and address-book targets.
#include <gtest/gtest.h>

#include "CBackupManager.h"
#include "FileFunctions.h"
#include "TestSupport.h"

using namespace extractor;

namespace {

// The rows keep their keys below this one, so a single tree delete at the end removes them
// together.
const char kKey[] = "Software\\QxLegacyActions";

// Failures come back as readable text, so a failed comparison shows whether the key or the value
// was absent. Both texts begin with "<no", which the wallpaper part relies on.
std::string Value(const std::string& key, const char* name)
{
    HKEY h = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    // The registry may hold a string without its closing zero. The buffer starts zeroed and one
    // byte is held back from the size, so the result is terminated in any case. Data over 511
    // bytes makes the query fail and reads as "<no value>".
    char buffer[512] = {};
    DWORD size = sizeof(buffer) - 1;
    const LONG r = RegQueryValueExA(h, name, NULL, NULL, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(h);
    return r == ERROR_SUCCESS ? buffer : "<no value>";
}

// Builds little-endian UTF-16 with its byte order mark by adding a zero byte after each character,
// which is right for ASCII text only: "A" becomes FF FE 41 00.
std::string Utf16(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

}  // namespace

// Each row writes a .reg file, runs the action for its code, then looks at both ends: the value
// that arrived in the registry and the bytes left in the file.
TEST(RestoreActions, RegistryFilesAndTheirRewrites)
{
    const std::string folder = qxtest::TestFolder();
    struct Row
    {
        const char* name;
        int code;
        bool unicode;
        std::string body;  // after the header line
        const char* extra1;
        const char* extra2;
        const char* key;   // below HKCU, where the value must be
        const char* value;
        const char* notInFile;  // gone from the file after a rewrite
    };
    // The closing bracket is left off on purpose: a row either closes the key at once with "]" or
    // adds a subkey first.
    const std::string k = "[HKEY_CURRENT_USER\\Software\\QxLegacyActions";
    // The first two rows import the file as it stands; the others have extra1 replaced by extra2
    // before the import. In the last row only the part before the bar counts: old@x becomes new@y,
    // while {1} and {2} do not show up in the key.
    const Row rows[] = {
        {"import ansi", 51, false, k + "]\r\n\"A\"=\"1\"\r\n", "", "", kKey, "A", nullptr},
        {"import utf16", 26, true, k + "]\r\n\"B\"=\"2\"\r\n", "", "", kKey, "B", nullptr},
        {"rewrite ansi", 16, false, k + "\\OLDID]\r\n\"C\"=\"3\"\r\n", "OLDID", "NEWID",
         "Software\\QxLegacyActions\\NEWID", "C", "OLDID"},
        {"rewrite utf16", 19, true, k + "\\OLDU]\r\n\"D\"=\"4\"\r\n", "OLDU", "NEWU",
         "Software\\QxLegacyActions\\NEWU", "D", "OLDU"},
        {"msn user", 75, false, k + "\\old@x]\r\n\"E\"=\"5\"\r\n", "old@x|{1}", "new@y|{2}",
         "Software\\QxLegacyActions\\new@y", "E", "old@x"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = folder + "\\" + r.name + ".reg";
        const std::string header = r.unicode ? "Windows Registry Editor Version 5.00\r\n\r\n"
                                             : "Windows Registry Editor Version 5.00\r\n\r\n";
        qxtest::WriteFileBytes(path, r.unicode ? Utf16(header + r.body) : header + r.body);
        theBackupManager.R_CreateLog();
        EXPECT_EQ(1, theBackupManager.R_CheckAfterRestore_File(path.c_str(), r.code, r.extra1, r.extra2));
        // The expected value is taken from the row's own body: two characters past the first '='
        // skips the opening quote, so "A"="1" gives the digit 1. This needs one-digit values and
        // no earlier '=' in the body.
        EXPECT_EQ(std::to_string(r.body[r.body.find('=') + 2] - '0'), Value(r.key, r.value));
        const std::string after = qxtest::ReadFileBytes(path);
        if (r.notInFile != nullptr) {
            // The byte order mark stands only at the start of a file. With it left in, the search
            // text could not occur further down and the check would pass whatever the file held.
            const std::string gone = r.unicode ? Utf16(r.notInFile).substr(2) : r.notInFile;
            EXPECT_EQ(std::string::npos, after.find(gone));
            if (!r.unicode) {
                // The file went in with the Version 5.00 header, so this shows that an ANSI
                // rewrite also replaces the header line. Nine characters are REGEDIT4 and a bare
                // newline.
                EXPECT_EQ("REGEDIT4\n", after.substr(0, 9));
            }
        }
        // CString's Find returns the int -1 when nothing is found, which converts to npos in this
        // comparison.
        EXPECT_EQ(std::string::npos, theBackupManager.GetReportText().Find("could not be applied"));
    }

    // A rewrite that cannot open its file leaves it as it was and fails.
    const std::string locked = folder + "\\locked.reg";
    const std::string body = "REGEDIT4\r\n\r\n" + k + "\\LOCK]\r\n\"F\"=\"6\"\r\n";
    qxtest::WriteFileBytes(locked, body);
    // Share mode 0 shuts out every other open of the file while this handle lives, even from the
    // same process.
    HANDLE h = CreateFileA(locked.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_FALSE(theBackupManager.ReplaceRegFile(locked.c_str(), "LOCK", "OPEN"));
    theBackupManager.R_CreateLog();
    // The same failure once more through the action: it has to reach the report, and nothing may
    // be imported under the new name.
    theBackupManager.R_CheckAfterRestore_File(locked.c_str(), 16, "LOCK", "OPEN");
    // The handle must go before the file is read back, or its share mode would block that read
    // too.
    CloseHandle(h);
    EXPECT_EQ(body, qxtest::ReadFileBytes(locked));
    EXPECT_NE(-1, theBackupManager.GetReportText().Find("could not be applied"));
    EXPECT_EQ("<no key>", Value("Software\\QxLegacyActions\\OPEN", "F"));
    EXPECT_FALSE(theBackupManager.RunRegistryFile((folder + "\\none.reg").c_str()));

    // An identity's account export: imported as it is, then below the
    // identity's key.
    const std::string account = folder + "\\account.reg";
    qxtest::WriteFileBytes(account, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\QxLegacyActions]\r\n"
                                    "\"G\"=\"7\"\r\n");
    // The last argument is the identity. The exported key Software\Microsoft\QxLegacyActions has
    // to appear a second time under Identities\{QX-ID}, with the rest of its path unchanged.
    theBackupManager.R_CheckAfterRestore_File(account.c_str(), 10, "", "{QX-ID}");
    EXPECT_EQ("7", Value("Software\\Microsoft\\QxLegacyActions", "G"));
    EXPECT_EQ("7", Value("Identities\\{QX-ID}\\Software\\Microsoft\\QxLegacyActions", "G"));
    // These two trees lie outside the test's own key, so the delete at the end would not reach
    // them.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\QxLegacyActions");
    RegDeleteTreeA(HKEY_CURRENT_USER, "Identities\\{QX-ID}");

    // The wallpaper keeps the restored path exactly.
    const std::string saved = Value("Control Panel\\Desktop", "Wallpaper");
    const std::string picture = folder + "\\wall.bmp";
    qxtest::WriteFileBytes(picture, "BM");
    // This action changes the real desktop setting of the user who runs the test, which is why the
    // old value was read first and is written back below.
    theBackupManager.R_CheckAfterRestore_File(picture.c_str(), 56, "", "");
    EXPECT_EQ(picture, Value("Control Panel\\Desktop", "Wallpaper"));
    HKEY desk = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_SET_VALUE, &desk) == ERROR_SUCCESS) {
        // Value's failure texts are not paths; if there was no wallpaper value, an empty string is
        // written instead.
        const std::string back = saved.rfind("<no", 0) == 0 ? std::string() : saved;
        // The size of a REG_SZ value includes the closing zero, hence the added 1.
        RegSetValueExA(desk, "Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(back.c_str()),
                       static_cast<DWORD>(back.size() + 1));
        RegCloseKey(desk);
    }

    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    qxtest::RemoveTree(folder);
}

TEST(RestoreActions, ExistingOutlookIdentityAndAddressBookTargets)
{
    const std::string folder = qxtest::TestFolder();
    auto write = [](const std::string& p, const char* text) { qxtest::WriteFileBytes(p, text); };
    const std::string pst = folder + "\\mail.pst";
    write(pst, "old pst");
    // A backup copy from an earlier restore is already in the way. The rename must replace it:
    // afterwards .xbak holds "old pst" and the original path is free.
    write(pst + ".xbak", "older copy");
    theBackupManager.R_CreateLog();
    EXPECT_TRUE(theBackupManager.R_CheckBeforeRestore_File(pst.c_str(), 0, 0, 0));
    EXPECT_EQ("old pst", qxtest::ReadFileBytes(pst + ".xbak"));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(pst));
    EXPECT_NE(-1, theBackupManager.GetReportText().Find("Rename file"));

    const std::string fav = folder + "\\outlook.fav";
    write(fav, "x");
    // The file is deleted although the answer is FALSE, unlike the renamed mail file above, which
    // answers TRUE.
    EXPECT_FALSE(theBackupManager.R_CheckBeforeRestore_File(fav.c_str(), 0, 0, 0));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(fav));

    const std::string dbx = folder + "\\Inbox.dbx";
    write(dbx, "mail");
    theBackupManager.m_bRenameIdentityFiles = TRUE;
    // With the flag set, the old mail is found again under an added .001; with it cleared, the
    // second call leaves the file where it is.
    EXPECT_TRUE(theBackupManager.R_CheckBeforeRestore_File(dbx.c_str(), 2, 0, 0));
    EXPECT_EQ("mail", qxtest::ReadFileBytes(dbx + ".001"));
    theBackupManager.m_bRenameIdentityFiles = FALSE;
    // Other text is written this time, so that the content checked below cannot stem from the
    // first round.
    write(dbx, "mail 2");
    EXPECT_TRUE(theBackupManager.R_CheckBeforeRestore_File(dbx.c_str(), 2, 0, 0));
    EXPECT_EQ("mail 2", qxtest::ReadFileBytes(dbx));

    const std::string wab = folder + "\\me.wab";
    write(wab, "book");
    theBackupManager.m_bCopyAddressBook = TRUE;
    EXPECT_TRUE(theBackupManager.R_CheckBeforeRestore_File(wab.c_str(), 15, 0, 0));
    // The number goes before the extension here, while .xbak and .001 are added after it.
    EXPECT_EQ("book", qxtest::ReadFileBytes(folder + "\\me(1).wab"));
    // The manager is one global object shared by all tests, so a flag left set would change the
    // behaviour of later ones.
    theBackupManager.m_bCopyAddressBook = FALSE;

    EXPECT_TRUE(theBackupManager.R_CheckBeforeRestore_File((folder + "\\other.txt").c_str(), 0, 0, 0));
    qxtest::RemoveTree(folder);
}

namespace {

// The window procedure knows nothing of the test rows, so the row's wish reaches it through this
// variable.
bool g_closable = true;

// Stands in for a mail program. Returning 0 without destroying the window makes it refuse to
// close, because the default handling of WM_CLOSE would destroy it.
LRESULT CALLBACK MailProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE) {
        if (g_closable)
            DestroyWindow(hWnd);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// The class is registered again on each call. A repeated name is rejected by Windows and the first
// registration, with the same procedure, stays in use. Without WS_VISIBLE the window never shows
// on screen.
HWND MailWindow(const char* cls, const char* title)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MailProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    return CreateWindowExA(0, cls, title, WS_POPUP, 0, 0, 10, 10, NULL, NULL, wc.hInstance, NULL);
}

}  // namespace

// The mail programs that must be closed before their data comes back.
TEST(RestoreActions, OutlookAndOutlookExpressChecks)
{
    // Rows with a window that refuses to close wait for this whole time, so it is cut down here
    // and put back to 1000 at the end.
    theBackupManager.m_nCloseWaitMs = 50;
    struct Row
    {
        const char* name;
        bool outlook;            // else Outlook Express
        const char* cls;
        const char* title;
        bool closable;
        std::vector<int> answers;
        std::vector<UINT> texts;  // the boxes, by string
        BOOL want;
    };
    // Box 218 asks about Outlook. After IDYES, a window that stays brings up box 328, where IDOK
    // gives TRUE and IDCANCEL FALSE. For Outlook Express, a match by window class asks with box
    // 216 and a match by title alone with box 326.
    const Row rows[] = {
        {"no outlook", true, nullptr, nullptr, true, {}, {}, TRUE},
        {"outlook closed", true, "QxMailStub", "Microsoft Outlook", true, {IDYES}, {218}, TRUE},
        {"outlook kept", true, "QxMailStub", "Microsoft Outlook", true, {IDNO}, {218}, FALSE},
        {"outlook stays, go on", true, "QxMailStub", "Microsoft Outlook", false, {IDYES, IDOK}, {218, 328}, TRUE},
        {"outlook stays, stop", true, "QxMailStub", "Microsoft Outlook", false, {IDYES, IDCANCEL}, {218, 328}, FALSE},
        {"oe closed", false, "Outlook Express Browser Class", "Inbox", true, {IDYES}, {216}, TRUE},
        {"oe kept", false, "Outlook Express Browser Class", "Inbox", true, {IDNO}, {216}, FALSE},
        {"oe by title", false, "QxMailStub", "Outlook Express", true, {IDOK}, {326}, TRUE},
        {"oe by title, stop", false, "QxMailStub", "Outlook Express", true, {IDCANCEL}, {326}, FALSE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g_closable = r.closable;
        HWND w = r.cls != nullptr ? MailWindow(r.cls, r.title) : NULL;
        qxtest::ScriptedPrompts prompts;
        for (int a : r.answers)
            prompts.Answer(a);
        EXPECT_EQ(r.want, r.outlook ? theBackupManager.CheckOutlookRunning() : theBackupManager.CheckOutlookExpressRunning());
        // Equal counts are asserted first, because the loop indexes both lists together.
        ASSERT_EQ(r.texts.size(), prompts.Seen().size());
        for (size_t i = 0; i < r.texts.size(); ++i)
            EXPECT_EQ(qxtest::ResourceText(r.texts[i]).GetString(), prompts.Seen()[i].text);
        // A closed row has already destroyed its window. One that is still there must go now, or
        // the check of the next row would find it.
        if (w != NULL && IsWindow(w))
            DestroyWindow(w);
    }
    // A kept program refuses the start: 16, no worker.
    HWND w = MailWindow("QxMailStub", "Microsoft Outlook");
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDNO);
    CWordArray types;
    types.Add(0);
    // The refusal comes before any worker exists, so no window is needed to take notifications.
    EXPECT_EQ(16, theBackupManager.R_StartRestore(NULL, types));
    EXPECT_FALSE(theBackupManager.IsRunning());
    DestroyWindow(w);
    g_closable = true;
    theBackupManager.m_nCloseWaitMs = 1000;
}

TEST(RestoreActions, VolumeRequestsOfTheZipLibrary)
{
    // The test fills in the members that the callback puts into its text; the number and the file
    // name serve different codes.
    CDiskChangeCallback callback;
    callback.m_uDiskNeeded = 3;
    callback.m_szExternalFile = "job.002";
    // OK and Retry both mean that the library may go on; Cancel makes the callback return false.
    const struct
    {
        int code;
        int answer;
        bool want;
        const char* text;
    } rows[] = {
        {CDiskChangeCallback::kVolumeNeeded, IDOK, true, "Insert the disk number 3."},
        {CDiskChangeCallback::kVolumeNeeded, IDCANCEL, false, "Insert the disk number 3."},
        {CDiskChangeCallback::kFileMissing, IDRETRY, true, "Please insert the CD which contains the file job.002 "},
        {CDiskChangeCallback::kStoredFileMissing, IDCANCEL, false, "Please insert the CD which contains the file job.002 "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(r.answer);
        EXPECT_EQ(r.want, callback.Callback(r.code));
        ASSERT_EQ(1u, prompts.Seen().size());
        // Position 0 means that the box begins with this text; whatever follows is left open.
        EXPECT_EQ(0u, prompts.Seen()[0].text.find(r.text));
    }
    EXPECT_FALSE(callback.Callback(1000));  // a writing request
}
