// The steps after a program's files are back: shortcuts, ini values and
// server registration, each failure an error line of the run report.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "CBackupFilterManager.h"
#include "CBackupManager.h"
#include "CDataApp_Files.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CDataApp_Registry.h"
#include "CDataApplicationObject.h"
#include "COutsideActions.h"
#include "HandlerTestFixture.h"
#include "TestSupport.h"

namespace {

// The starting values are ones a loaded link is not expected to have, so a link that could not be
// read does not look like a valid one.
struct ReadLink
{
    bool ok = false;
    std::string path, args, desc, icon;
    int iconIndex = -1;
    int show = -1;
};

// Read back through the shell's own link object.
ReadLink LoadLink(const std::string& file)
{
    ReadLink r;
    CoInitialize(NULL);
    IShellLinkA* link = NULL;
    IPersistFile* persist = NULL;
    // Widens byte by byte, which is right only for plain ASCII paths such as those used here.
    std::wstring wide(file.begin(), file.end());
    // The chain stops at the first failure, so each pointer is used only after the call that fills
    // it has succeeded. Both start as NULL, which is what the releases below test for.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(wide.c_str(), STGM_READ))) {
        char buf[MAX_PATH * 2] = {};
        // Asks for the path as it is stored, without environment variables being expanded.
        link->GetPath(buf, sizeof(buf), NULL, SLGP_RAWPATH);
        r.path = buf;
        link->GetArguments(buf, sizeof(buf));
        r.args = buf;
        link->GetDescription(buf, sizeof(buf));
        r.desc = buf;
        link->GetIconLocation(buf, sizeof(buf), &r.iconIndex);
        r.icon = buf;
        link->GetShowCmd(&r.show);
        r.ok = true;
    }
    // The interfaces are released before COM is closed for this thread.
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return r;
}

// Takes the place of the outside actions for as long as the object lives, and puts the former ones
// back when it goes. Declared as a local, it is undone even when an assertion leaves the test
// early. Nothing is started; the calls are only noted.
class RecordedActions : public COutsideActions
{
public:
    RecordedActions() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedActions() override { SetOutsideActions(m_pPrevious); }
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int nShow) override
    {
        // Joins the arguments with "|" so that one comparison covers the whole call. None of the
        // three texts may be NULL, since each goes into a std::string.
        calls.push_back(std::string(verb) + "|" + file + "|" + parameters + "|" + std::to_string(nShow));
    }
    std::vector<std::string> calls;

private:
    COutsideActions* m_pPrevious;
};

class ProgramRestoreActions : public HandlerTestFixture
{
protected:
    // The run report and its failure flag are global, and nearly every test here judges by them,
    // so they start out empty.
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        theBackupManager.m_bRunFailed = FALSE;
        theBackupManager.m_arrRunReport.RemoveAll();
        m_program.m_csName = "Prog";
        m_program.m_csProgramFolder = MakeFolder("Prog");
        m_program.m_csProgramFile = m_program.m_csProgramFolder + "\\prog.exe";
        MakeFile("Prog\\prog.exe");
    }
    CString MakeFolder(const char* name)
    {
        CString path = Folder() + "\\" + name;
        CreateDirectoryA(path, NULL);
        return path;
    }
    // Expands macros with the same filter manager the restore uses, because the menu folders
    // differ from one computer to the next. The program's paths are set first, as the manager is
    // shared and may still hold others.
    std::string Expanded(const char* text)
    {
        CString s = text;
        theFilterManager.SetAppPath(m_program.m_csProgramFolder, m_program.m_csProgramFile);
        theFilterManager.ExpandMacros(s, TRUE, FALSE);
        return s.GetString();
    }
    CDataApplicationObject m_program;
};

// Makes one shortcut inside the program folder and one in the common menu, reads both back through
// the shell and then removes them again.
TEST_F(ProgramRestoreActions, ShortcutsAreMadeAndRecorded)
{
    const std::string folder = m_program.m_csProgramFolder.GetString();
    CDataApp_Links* shell = new CDataApp_Links;
    shell->m_csSavePath = "$$P_APPPATH$$\\Menu\\Start Prog";  // no extension: ".lnk" is added
    shell->m_csTarget = "$$P_APPPATHEXE$$";
    shell->m_csArguments = "-open \"$$P_APPPATH$$\"";
    shell->m_csIconLocation = "$$P_APPPATHEXE$$";
    shell->m_nIconIndex = 1;
    shell->m_csComment = "Start Prog";
    CDataApp_Links* common = new CDataApp_Links;
    // The extension is not one of a shortcut, so it is replaced: the file is expected as
    // "Prog.lnk".
    common->m_csSavePath = "$$P_COMMON_PROGRAMS$$\\QxProgramTest\\Prog.txt";
    common->m_csTarget = "$$P_APPPATHEXE$$";
    m_program.m_arrLinks.Add(shell);
    m_program.m_arrLinks.Add(common);

    // 1 means that every shortcut was made; a single failure makes it 0.
    EXPECT_EQ(1, m_program.R_CreateLinks());
    EXPECT_FALSE(theBackupManager.m_bRunFailed);

    // The test never makes the "Menu" folder, so creating the shortcut must have made it.
    ReadLink link = LoadLink(folder + "\\Menu\\Start Prog.lnk");
    ASSERT_TRUE(link.ok);
    EXPECT_STRCASEEQ((folder + "\\prog.exe").c_str(), link.path.c_str());
    EXPECT_EQ("-open \"" + folder + "\"", link.args);
    EXPECT_EQ("Start Prog", link.desc);
    EXPECT_EQ(1, link.iconIndex);

    // A common-menu shortcut has a twin in the user's own menu.
    const std::string commonLink = Expanded("$$P_COMMON_PROGRAMS$$\\QxProgramTest\\Prog.lnk");
    const std::string userLink = Expanded("$$P_PROGRAMS$$\\QxProgramTest\\Prog.lnk");
    // If both macros led to the same folder, one file would satisfy both checks that follow.
    ASSERT_NE(commonLink, userLink);
    EXPECT_TRUE(LoadLink(commonLink).ok);
    EXPECT_TRUE(LoadLink(userLink).ok);

    const CStringArray& made = m_program.m_arrRestoredPaths;
    // Two shortcuts give three paths, since the twin in the user's menu is recorded on its own,
    // right after the common one.
    ASSERT_EQ(3, made.GetSize());
    EXPECT_STRCASEEQ((folder + "\\Menu\\Start Prog.lnk").c_str(), made[0]);
    EXPECT_STRCASEEQ(commonLink.c_str(), made[1]);
    EXPECT_STRCASEEQ(userLink.c_str(), made[2]);

    // Removal deletes the save path as written.
    EXPECT_TRUE(shell->DeleteLink(m_program.m_csProgramFolder, m_program.m_csProgramFile));
    EXPECT_TRUE(LoadLink(folder + "\\Menu\\Start Prog.lnk").ok);  // ".lnk" was added by the creation
    shell->m_csSavePath += ".lnk";
    EXPECT_TRUE(shell->DeleteLink(m_program.m_csProgramFolder, m_program.m_csProgramFile));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(folder + "\\Menu\\Start Prog.lnk"));
    // The menus lie outside the temporary folder, so these files are removed by hand. The file
    // goes first because only an empty folder can be removed.
    for (const std::string& file : {commonLink, userLink}) {
        DeleteFileA(file.c_str());
        RemoveDirectoryA(file.substr(0, file.rfind('\\')).c_str());
    }
}

// Wine's Internet shortcut object lacks IShellLinkA, so there the shortcut
// cannot be made; either way the outcome is reported truly.
TEST_F(ProgramRestoreActions, InternetShortcut)
{
    const std::string folder = m_program.m_csProgramFolder.GetString();
    CDataApp_Links* url = new CDataApp_Links;
    url->m_bURL = TRUE;
    url->m_csSavePath = "$$P_APPPATH$$\\Home.URL";  // the extension's case is kept
    // The macro is put into the address to show that it is left alone here, unlike in the target
    // of an ordinary shortcut.
    url->m_csTarget = "http://prog.test/?p=$$P_APPPATH$$";
    m_program.m_arrLinks.Add(url);
    int result = m_program.R_CreateLinks();
    char target[512] = "";
    // An Internet shortcut is stored in ini form. The default is empty, so a missing file and a
    // missing value both leave the target empty.
    GetPrivateProfileStringA("InternetShortcut", "URL", "", target, sizeof(target), (folder + "\\Home.URL").c_str());
    // In both outcomes the result, the failure flag and the recorded paths must agree: a shortcut
    // that was not made must not be recorded for removal.
    if (result == 1) {
        EXPECT_STREQ("http://prog.test/?p=$$P_APPPATH$$", target);  // the URL as it is stored
        EXPECT_FALSE(theBackupManager.m_bRunFailed);
        EXPECT_EQ(1, m_program.m_arrRestoredPaths.GetSize());
    } else {
        EXPECT_STREQ("", target);
        EXPECT_TRUE(theBackupManager.m_bRunFailed);
        EXPECT_EQ(0, m_program.m_arrRestoredPaths.GetSize());
    }
}

TEST_F(ProgramRestoreActions, FailuresAreErrorLines)
{
    CDataApp_Links* nowhere = new CDataApp_Links;
    // Relies on the computer having no drive Q.
    nowhere->m_csSavePath = "Q:\\no drive\\Prog.lnk";
    nowhere->m_csTarget = "$$P_APPPATHEXE$$";
    CDataApp_Links* good = new CDataApp_Links;
    good->m_csSavePath = "$$P_APPPATH$$\\Good.lnk";
    good->m_csTarget = "$$P_APPPATHEXE$$";
    // The bad one comes first, so the good one can be made only if the loop goes on after a
    // failure.
    m_program.m_arrLinks.Add(nowhere);
    m_program.m_arrLinks.Add(good);
    EXPECT_EQ(0, m_program.R_CreateLinks());
    EXPECT_TRUE(theBackupManager.m_bRunFailed);
    ASSERT_EQ(1, theBackupManager.m_arrRunReport.GetSize());
    // The line must name the shortcut concerned, or the user could not tell which one failed.
    EXPECT_NE(-1, theBackupManager.m_arrRunReport[0].Find("Q:\\no drive\\Prog.lnk"));
    // The next one is still made.
    EXPECT_TRUE(LoadLink(std::string(m_program.m_csProgramFolder) + "\\Good.lnk").ok);
}

TEST_F(ProgramRestoreActions, IniValuesChangeOnlyTheirLines)
{
    const std::string ini = std::string(m_program.m_csProgramFolder) + "\\prog.ini";
    // The comment, the other value and its 3000 characters must come back byte for byte. Rewriting
    // the file from values read into a small buffer would cut this one short.
    const std::string kLong(3000, 'x');
    qxtest::WriteFileBytes(ini, "; settings of Prog\r\n[Paths]\r\nData=C:\\Old\r\nLong=" + kLong + "\r\n");
    CDataApp_IniFiles* value = new CDataApp_IniFiles;
    value->m_csIniFile = "$$P_APPPATH$$\\prog.ini";
    value->m_csSection = "Paths";
    value->m_csValueName = "Data";
    value->m_csValue = "D:\\New";
    m_program.m_arrIniFiles.Add(value);
    EXPECT_EQ(1, m_program.R_WriteIniValues());
    EXPECT_EQ("; settings of Prog\r\n[Paths]\r\nData=D:\\New\r\nLong=" + kLong + "\r\n", qxtest::ReadFileBytes(ini));
    EXPECT_FALSE(theBackupManager.m_bRunFailed);

    // The file held by another program: an error line, the file as it was.
    HANDLE hHeld = CreateFileA(ini.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    value->m_csValue = "E:\\Other";
    EXPECT_EQ(0, m_program.R_WriteIniValues());
    // Closed before the contents are checked, since the held file could not be opened for reading
    // either.
    CloseHandle(hHeld);
    EXPECT_TRUE(theBackupManager.m_bRunFailed);
    EXPECT_EQ("; settings of Prog\r\n[Paths]\r\nData=D:\\New\r\nLong=" + kLong + "\r\n", qxtest::ReadFileBytes(ini));

    // Removal takes the value's line, and the section with its last value.
    EXPECT_TRUE(value->RemoveValue(m_program.m_csProgramFolder, m_program.m_csProgramFile));
    EXPECT_EQ("; settings of Prog\r\n[Paths]\r\nLong=" + kLong + "\r\n", qxtest::ReadFileBytes(ini));
}

TEST_F(ProgramRestoreActions, RegistrationStartsRegsvr32ByFullPath)
{
    // The space in the name shows that the path is put in quotes for regsvr32; without them it
    // would be split into two arguments.
    MakeFile("Prog\\My Server.dll");
    CDataApp_Files* server = new CDataApp_Files;
    // Only the file name of the source counts: joined with the destination it gives "My
    // Server.dll" in the program folder. The original folder need not exist.
    server->m_csSource = "C:\\Original Place\\My Server.dll";
    server->m_csDestination = "$$P_APPPATH$$";
    server->m_bRegServer = TRUE;
    // Has no registration flag, so it is passed over. Its file is not there either, and that must
    // not matter.
    CDataApp_Files* plain = new CDataApp_Files;
    plain->m_csSource = "C:\\Original Place\\plain.dll";
    plain->m_csDestination = "$$P_APPPATH$$";
    // Flagged for registration but not on disk, so it must give an error line instead of a call.
    CDataApp_Files* missing = new CDataApp_Files;
    missing->m_csSource = "C:\\Original Place\\gone.dll";
    missing->m_csDestination = "$$P_APPPATH$$";
    missing->m_bRegServer = TRUE;
    m_program.m_arrFiles.Add(server);
    m_program.m_arrFiles.Add(plain);
    m_program.m_arrFiles.Add(missing);
    // In place before the call, so that no real registration is started.
    RecordedActions actions;
    EXPECT_EQ(0, m_program.R_RegisterFiles());
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    // Exactly one call: neither the unflagged nor the missing file may start anything.
    ASSERT_EQ(1u, actions.calls.size());
    EXPECT_EQ(std::string("open|") + system + "\\regsvr32.exe|-s \"" + std::string(m_program.m_csProgramFolder) +
                  "\\My Server.dll\"|" + std::to_string(SW_SHOWNORMAL),
              actions.calls[0]);
    EXPECT_TRUE(theBackupManager.m_bRunFailed);  // the missing one
}

// The folder chosen by the user comes first, then the stored restore path with its macros
// expanded, and last the program folder.
TEST_F(ProgramRestoreActions, RestorePathChoice)
{
    m_program.m_csRestorePath = "$$P_APPPATH$$\\Restored";
    EXPECT_EQ(std::string(m_program.m_csProgramFolder) + "\\Restored", m_program.GetRestorePath().GetString());
    m_program.m_bAltRestore = TRUE;
    m_program.m_csAltRestoreFolder = "D:\\Chosen";
    EXPECT_STREQ("D:\\Chosen", m_program.GetRestorePath());
    // The chosen folder stays filled in, which shows that the flag decides and not the text.
    m_program.m_bAltRestore = FALSE;
    m_program.m_csRestorePath.Empty();
    EXPECT_STREQ(m_program.m_csProgramFolder, m_program.GetRestorePath());
}

}  // namespace

namespace {

const char kUninstallKey[] = "Software\\QxProgramUninstallTest";

void SetRegText(const std::string& key, const char* name, const char* value)
{
    HKEY h = NULL;
    RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL);
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(h);
}

// Asks only whether the value exists; with no buffers given, its type and data do not matter.
bool HasValue(const std::string& key, const char* name)
{
    return SHGetValueA(HKEY_CURRENT_USER, key.c_str(), name, NULL, NULL, NULL) == ERROR_SUCCESS;
}

// Adds the clean-up of its registry key to the fixture for the restore steps, because the
// uninstall works on shortcuts and files made in the same way.
class ProgramUninstall : public ProgramRestoreActions
{
protected:
    void TearDown() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kUninstallKey);
        ProgramRestoreActions::TearDown();
    }
};

TEST_F(ProgramUninstall, RemovesOnlyWhatTheRestoreWrote)
{
    const std::string folder = m_program.m_csProgramFolder.GetString();
    // Restored: two program-folder files (one in a sub-folder) and a named
    // file elsewhere. The user's own file, a file kept at the restore and a
    // never-uninstall file were not written by it.
    MakeFile("Prog\\sub\\data.txt");
    MakeFile("Prog\\mine.txt");
    MakeFile("Shared\\named.ini");
    MakeFile("Shared\\kept.ini");
    MakeFile("Shared\\never.ini");
    // Plays the part of the paths recorded by an earlier restore. What is left out of it, such as
    // kept.ini and never.ini, must survive.
    CStringArray recorded;
    recorded.Add(m_program.m_csProgramFile);
    recorded.Add((folder + "\\sub\\data.txt").c_str());
    recorded.Add(Folder() + "\\Shared\\named.ini");
    // Recorded but no longer there, which must not turn the uninstall into a failure.
    recorded.Add(Folder() + "\\Shared\\gone-already.ini");

    CDataApp_Links* link = new CDataApp_Links;
    link->m_csSavePath = "$$P_APPPATH$$\\Start";  // made as "Start.lnk"
    link->m_csTarget = "$$P_APPPATHEXE$$";
    m_program.m_arrLinks.Add(link);
    MakeFile("Prog\\Start");  // a file of the user's that only shares the name
    // "Start.lnk" is not added to the recorded list, so the uninstall has to find it by way of the
    // program's own shortcuts.
    ASSERT_EQ(1, m_program.R_CreateLinks());

    SetRegText(kUninstallKey, "Keep", "1");
    SetRegText(kUninstallKey, "Drop", "1");
    SetRegText(std::string(kUninstallKey) + "\\Whole", "X", "1");
    // Without a value name the element stands for the key itself, and bSub tells whether its
    // sub-keys belong to it.
    auto addKey = [&](const std::string& path, const char* value, BOOL bSub) {
        CDataApp_Registry* key = new CDataApp_Registry;
        key->m_csKeyPath = path.c_str();
        if (value)
            key->m_arrValueNames.Add(value);
        key->m_bIncludeSub = bSub;
        m_program.m_arrRegistryKeys.Add(key);
    };
    const std::string root = std::string("HKEY_CURRENT_USER\\") + kUninstallKey;
    // Names a single value, so "Keep" in the same key must stay.
    addKey(root, "Drop", TRUE);
    addKey(root + "\\Whole", NULL, TRUE);
    addKey(root, NULL, FALSE);               // own values only: left alone
    // Tried with and without the closing backslash, since both leave no key below the root. The
    // refusal does not change the result, which is still TRUE.
    addKey("HKEY_CURRENT_USER", NULL, TRUE);  // only a root: refused
    addKey("HKEY_CURRENT_USER\\", NULL, TRUE);

    EXPECT_TRUE(m_program.Uninstall(&recorded));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(folder + "\\prog.exe"));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(folder + "\\sub\\data.txt"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\sub").c_str()));  // left empty
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(folder + "\\Start.lnk"));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(std::string(Folder()) + "\\Shared\\named.ini"));
    EXPECT_EQ("x", qxtest::ReadFileBytes(folder + "\\mine.txt"));
    EXPECT_EQ("x", qxtest::ReadFileBytes(folder + "\\Start"));
    EXPECT_EQ("x", qxtest::ReadFileBytes(std::string(Folder()) + "\\Shared\\kept.ini"));
    EXPECT_EQ("x", qxtest::ReadFileBytes(std::string(Folder()) + "\\Shared\\never.ini"));
    EXPECT_FALSE(HasValue(kUninstallKey, "Drop"));
    EXPECT_TRUE(HasValue(kUninstallKey, "Keep"));
    EXPECT_FALSE(HasValue(std::string(kUninstallKey) + "\\Whole", "X"));
    // That "Software" can still be opened shows that the two elements naming only the root removed
    // nothing below it.
    HKEY hSoftware = NULL;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &hSoftware));
    RegCloseKey(hSoftware);
}

TEST_F(ProgramUninstall, WithoutARecordNoFileGoesAndAHeldFileFails)
{
    const std::string folder = m_program.m_csProgramFolder.GetString();
    // NULL means that no record of the restore exists. The uninstall then succeeds but leaves the
    // files, as it cannot know which of them the restore wrote.
    EXPECT_TRUE(m_program.Uninstall(NULL));
    EXPECT_EQ("x", qxtest::ReadFileBytes(folder + "\\prog.exe"));

    CStringArray recorded;
    recorded.Add(m_program.m_csProgramFile);
    // Opened without any sharing, so deleting the file is refused while the handle is open.
    HANDLE hHeld = CreateFileA(m_program.m_csProgramFile, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    EXPECT_FALSE(m_program.Uninstall(&recorded));
    CloseHandle(hHeld);
    EXPECT_EQ("x", qxtest::ReadFileBytes(folder + "\\prog.exe"));
    // The same call works once the file is free: a failed attempt leaves the record and the
    // program fit for another try.
    EXPECT_TRUE(m_program.Uninstall(&recorded));
    EXPECT_EQ("<missing>", qxtest::ReadFileBytes(folder + "\\prog.exe"));
}

}  // namespace
