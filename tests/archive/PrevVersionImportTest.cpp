// The start-up import of the previous version's jobs: the offer, the job
// records, the selection files by name, and what is left alone.
#include <afxwin.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"
#include "ArchiveTestSupport.h"
#include "CBackupManager.h"
#include "CCheckStateString.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "COutsideActions.h"
#include "CProjectData.h"
#include "CShellSelectionItem.h"
#include "JobTestSupport.h"
#include "OldJobFile.h"
#include "OwnedObjectList.h"
#include "TestSupport.h"
#include "resource.h"

using archtest::Str;
using archtest::U16;
using archtest::U32;

namespace {

// Builds old job folders under a redirected application data folder, runs theBackupManager's
// import over them and checks what arrives in the new Jobs folder. The helpers write selection
// files as raw MFC archive bytes, so the importer's input does not depend on the program's own
// writing code, and read the results back through the program's loaders. The fixture sets up the
// folder pair and global settings that the tests share. Folders, settings and scripted answers
// must be in place before the import is called, because it reads them through globals.
const unsigned kNewClassTag = 0xFFFF;

// A main-tree check-state file: a count, then tagged records (key, state).
std::string CheckStateFile(const std::vector<std::pair<std::string, unsigned>>& records)
{
    // MFC's archive format names a class once, as tag 0xFFFF, schema, name length and name; later
    // objects refer back to it by 0x8000 plus its index. The class takes index 1 and objects take
    // the following ones, so 0x8001 is right for the second record and for those after it. The
    // length 17 must match the class name.
    std::string bytes = U16(static_cast<unsigned>(records.size()));
    for (size_t i = 0; i < records.size(); i++) {
        bytes += i == 0 ? U16(kNewClassTag) + U16(0) + U16(17) + "CCheckStateString"  // class 1
                        : U16(0x8001);                                                 // class 1 again
        bytes += Str(records[i].first) + U32(records[i].second);
    }
    return bytes;
}

// One previous-version file-system record without marker: it starts with the path.
std::string OldShellFile()
{
    return U16(1)                                                          // records
           + U16(kNewClassTag) + U16(0) + U16(19) + "CShellSelectionItem"  // class 1
           + Str("C:\\Old")                                                // path
           + U32(2) + U32(1) + U32(0)                                      // state, sub-folder flag, files mode
           + U16(0);                                                       // no file names
}

// An unreadable path gives an empty vector, the same as a file with no records. Records keep their
// file order, so comparing vectors also checks the order.
std::vector<std::pair<std::string, int>> ReadCheckStates(const std::string& path)
{
    std::vector<std::pair<std::string, int>> out;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead))
        return out;
    CObArray list;
    // Declared after the file so that it is destroyed first, while the file is still open.
    CArchive ar(&file, CArchive::load);
    LoadOwnedObjects(ar, list, RUNTIME_CLASS(CCheckStateString));
    for (INT_PTR i = 0; i < list.GetSize(); i++) {
        const CCheckStateString* p = static_cast<const CCheckStateString*>(list[i]);
        out.push_back({p->m_strKey.GetString(), p->m_nCheckState});
    }
    // CObArray holds bare pointers, so the loaded objects must be released explicitly, after their
    // values have been copied out.
    DeleteOwnedObjects(list);
    return out;
}

// True for folders as well as files.
bool Exists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Installs itself as the program's outside actions for its lifetime and puts the previous ones
// back afterwards, so Execute records a launch instead of starting one. Instances must therefore
// end in reverse order of creation.
class RecordedLaunches : public COutsideActions
{
public:
    RecordedLaunches() : m_pPrevious(SetOutsideActions(this)) {}
    ~RecordedLaunches() override { SetOutsideActions(m_pPrevious); }
    void Execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, int) override
    {
        // A null parameters pointer becomes empty text: verb "open", file "a.exe" and no
        // parameters give "open|a.exe|".
        calls.push_back(std::string(verb) + "|" + file + "|" + (parameters ? parameters : ""));
    }
    std::vector<std::string> calls;

private:
    COutsideActions* m_pPrevious;
};

// Photographs the import dialog once while its bar moves.
void CALLBACK ShootImportDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    // A timer without a window reaches this callback through message dispatching, so it can run
    // inside the dialog's own loop. Ticks that come before the dialog is visible do nothing and
    // leave the timer running.
    HWND h = qxtest::FindOwnDialog("Importing");
    if (h != NULL && ::IsWindowVisible(h)) {
        ::KillTimer(NULL, id);
        qxtest::SaveWindowShot(h, "import_progress");
    }
}

class PrevVersionImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_language.Loaded());
        m_root = qxtest::TestFolder();
        UseAppData("appdata");
        // Global state outlives a test, so the value is kept for TearDown. Zero lets the offer
        // appear; the offer test shows that 1 suppresses it.
        m_savedImport = theGlobals.m_Registry.ImportQXR4;
        theGlobals.m_Registry.ImportQXR4 = 0;
        theBackupManager.m_dwImportPause = 10;
        theColors.SetSlots(FALSE);  // the palette the program loads at start-up
    }
    void TearDown() override
    {
        theGlobals.m_Registry.ImportQXR4 = m_savedImport;
        // This is a fixed number, not a saved one, unlike the import setting above.
        theBackupManager.m_dwImportPause = 2000;
        m_appData.reset();
    }
    // A fresh application data folder of its own.
    void UseAppData(const std::string& name)
    {
        // Emptied first on purpose: the next line alone would build the new redirect while the old
        // one still exists, and destroy the old one last.
        m_appData.reset();
        m_appData.reset(new qxtest::AppDataRedirect(m_root + "\\" + name));
        m_old = m_root + "\\" + name + "\\Brannock\\Quillmoor";
        // Only the old folder is created here; the new Jobs folder stays absent until the import
        // or a test makes it.
        m_jobs = m_root + "\\" + name + "\\Brannock\\QXRZada\\Jobs";
        ::SHCreateDirectoryExA(NULL, m_old.c_str(), NULL);
    }
    // CreateDirectoryA makes a single level, so UseAppData must have created m_old before.
    std::string OldJobFolder(const std::string& name)
    {
        std::string folder = m_old + "\\" + name;
        ::CreateDirectoryA(folder.c_str(), NULL);
        return folder;
    }
    // Three old jobs: one complete, one without a readable record and with
    // a damaged selection, one that exists here already.
    void ThreeOldJobs()
    {
        std::string full = OldJobFolder("Full");
        qxtest::WriteFileBytes(full + "\\ProjectData.xdat", jobtest::OldJob().Write(jobtest::kV3));
        qxtest::WriteFileBytes(full + "\\SHELL.XSEL", OldShellFile());
        // The keys cover a plain rename, a match in different case, a longer key that only begins
        // with an old name, a second rename and a key with no rename.
        qxtest::WriteFileBytes(full + "\\MainTree.xsel",
                               CheckStateFile({{"Windows Favorites", 2},
                                               {"windows desktop", 3},
                                               {"Windows Favorites\\Links", 2},
                                               {"MSN 8", 1},
                                               {"My Folders", 2}}));
        qxtest::WriteFileBytes(full + "\\Programs.xsel", "other selection");
        qxtest::WriteFileBytes(full + "\\notes.txt", "not a selection");

        std::string bare = OldJobFolder("Bare");
        qxtest::WriteFileBytes(bare + "\\ProjectData.xdat", "damaged");
        qxtest::WriteFileBytes(bare + "\\MainTree.xsel", "damaged");
        qxtest::WriteFileBytes(bare + "\\Extra.xsel", "kept");

        std::string here = OldJobFolder("Here");
        qxtest::WriteFileBytes(here + "\\Extra.xsel", "old");
        ::SHCreateDirectoryExA(NULL, (m_jobs + "\\Here").c_str(), NULL);
        qxtest::WriteFileBytes(m_jobs + "\\Here\\marker", "current");
    }

    jobtest::LanguageModule m_language;
    std::unique_ptr<qxtest::AppDataRedirect> m_appData;
    std::string m_root, m_old, m_jobs;
    int m_savedImport = 0;
};

}  // namespace

TEST_F(PrevVersionImportTest, JobsAreConvertedFileByFile)
{
    ThreeOldJobs();
    // Success is expected although Bare holds damaged files and Here is skipped: one bad job does
    // not fail the whole import.
    ASSERT_TRUE(theBackupManager.QXR4_ImportData_Jobs());

    CProjectData job;
    ASSERT_EQ(0, job.LoadProject((m_jobs + "\\Full").c_str(), TRUE));
    // The password comes late in group A, after texts and words of varying length, so it only
    // reads back correctly if the fields before it were consumed at the right sizes.
    EXPECT_STREQ("old-zip", job.m_csPassword);
    EXPECT_NE("<missing>", qxtest::ReadFileBytes(m_jobs + "\\Full\\ShellV2.xsel"));
    {
        CFile file;
        ASSERT_TRUE(file.Open((m_jobs + "\\Full\\ShellV2.xsel").c_str(), CFile::modeRead));
        CObArray list;
        CArchive ar(&file, CArchive::load);
        LoadOwnedObjects(ar, list, RUNTIME_CLASS(CShellSelectionItem));
        // Fatal on purpose, since list[0] is read next.
        ASSERT_EQ(1, list.GetSize());
        EXPECT_STREQ("C:\\Old", static_cast<CShellSelectionItem*>(list[0])->m_strPath);
        DeleteOwnedObjects(list);
    }
    // Whole keys are renamed, longer keys that begin with an old name are not.
    const std::vector<std::pair<std::string, int>> wantTree = {
        {"Favorites", 2}, {"Desktop", 3}, {"Windows Favorites\\Links", 2}, {"MSN 8,9", 1}, {"My Folders", 2}};
    // States must survive the renaming: "windows desktop" with 3 becomes "Desktop" with 3.
    EXPECT_EQ(wantTree, ReadCheckStates(m_jobs + "\\Full\\MainTree.xsel"));
    EXPECT_EQ("other selection", qxtest::ReadFileBytes(m_jobs + "\\Full\\Programs.xsel"));
    EXPECT_FALSE(Exists(m_jobs + "\\Full\\notes.txt"));

    // No record and a damaged tree file: the folder and the other selection still come.
    EXPECT_FALSE(Exists(m_jobs + "\\Bare\\JobSettings.dat"));
    EXPECT_FALSE(Exists(m_jobs + "\\Bare\\MainTree.xsel"));
    EXPECT_EQ("kept", qxtest::ReadFileBytes(m_jobs + "\\Bare\\Extra.xsel"));

    // An existing job is left alone.
    EXPECT_FALSE(Exists(m_jobs + "\\Here\\Extra.xsel"));
    EXPECT_EQ("current", qxtest::ReadFileBytes(m_jobs + "\\Here\\marker"));

    // The job manager lists and loads the imported job.
    CProjectData loaded;
    EXPECT_TRUE(theBackupManager.m_ProjectDataManager.LoadJobByName(&loaded, "Full"));
}

TEST_F(PrevVersionImportTest, TheOfferAtStartUp)
{
    struct Case
    {
        const char* name;
        int importSetting;
        bool oldJob;
        std::vector<int> answers;  // the question, then the import dialog
        // FALSE is expected only when the user declines; a disabled offer or nothing to import
        // still gives TRUE.
        BOOL want;
        size_t prompts;
        bool imported;
    };
    const Case kCases[] = {
        {"declined", 0, true, {IDNO}, FALSE, 1, false},
        {"accepted", 0, true, {IDYES, AFX_PROMPT_SHOW}, TRUE, 2, true},
        {"turned off", 1, true, {}, TRUE, 0, false},
        {"nothing to import", 0, false, {}, TRUE, 0, false},
    };
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, offer0 to offer3, so the job imported by the accepted
        // case cannot influence the next one.
        UseAppData("offer" + std::to_string(index++));
        if (c.oldJob) {
            std::string folder = OldJobFolder("Offered");
            qxtest::WriteFileBytes(folder + "\\ProjectData.xdat", jobtest::OldJob().Write(jobtest::kV3));
        }
        theGlobals.m_Registry.ImportQXR4 = c.importSetting;
        qxtest::AllowDialogs allow;
        {
            // Lives in the inner block so that it is gone before the second start installs its own
            // prompts.
            qxtest::ScriptedPrompts prompts;
            for (int answer : c.answers)
                prompts.Answer(answer);
            // The accepted case needs the dialog open for several of the 100 ms timer ticks below,
            // or there would be nothing to photograph; the others keep the short pause.
            theBackupManager.m_dwImportPause = c.imported ? 300 : 10;
            // With no window, SetTimer picks the id itself, so the returned value is needed to
            // stop it. The callback may already have done so; killing it again merely fails.
            const UINT_PTR shot = ::SetTimer(NULL, 0, 100, ShootImportDialog);
            EXPECT_EQ(c.want, theBackupManager.QXR4_CheckForImportData());
            ::KillTimer(NULL, shot);
            // Fatal because the checks below index into Seen().
            ASSERT_EQ(c.prompts, prompts.Seen().size());
            if (c.prompts > 0)
                EXPECT_EQ(std::string(qxtest::ResourceText(IDS_IMPORT_PREV_OFFER)), prompts.Seen()[0].text);
            if (c.prompts > 1)
                EXPECT_EQ("CDlg_ImportProgress", prompts.Seen()[1].text);
        }
        EXPECT_EQ(c.imported, Exists(m_jobs + "\\Offered\\JobSettings.dat"));
        if (c.imported) {
            // A second start offers nothing.
            qxtest::ScriptedPrompts none;
            // The job now exists on the new side, and the call returns TRUE without asking.
            EXPECT_TRUE(theBackupManager.QXR4_CheckForImportData());
            EXPECT_TRUE(none.Seen().empty());
        }
    }
}

TEST_F(PrevVersionImportTest, MissingImportProgramIsReported)
{
    // Created before the call so that an attempted launch would be recorded rather than carried
    // out.
    RecordedLaunches launches;
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDOK);
    const std::string archive = m_root + "\\old backup.qxr";
    qxtest::WriteFileBytes(archive, "old");
    // The path contains a space, so it is passed in quotes, as on a command line.
    theBackupManager.LaunchImportTool(("\"" + archive + "\"").c_str());
    ASSERT_EQ(1u, prompts.Seen().size());
    EXPECT_NE(std::string::npos, prompts.Seen()[0].text.find("QXR_Import_V4.exe"));
    EXPECT_TRUE(launches.calls.empty());
    EXPECT_EQ("old", qxtest::ReadFileBytes(archive));
}

TEST_F(PrevVersionImportTest, WithoutTheOldSettingsKeyNothingIsApplied)
{
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Brannock\\QXRManager4\\Main");
    // The deletion's result is ignored because a key that was already absent serves equally well;
    // FALSE here reports that no old settings were found.
    EXPECT_FALSE(theBackupManager.QXR4_ImportData_Registry());
}
