/*
 * Builds small backups on disk for restore tests and answers the prompts raised while they are
 * read. BackupBuilder collects catalogue nodes and, for each volume, the bytes to store; WriteZip
 * turns them into archives, WriteCopy into loose files. Entries are added first, then marked as
 * corrupt, then written. PromptScript is the prompt handler for as long as it lives, and
 * RestoreArchiveTest resets the restore state of the global theBackupManager around each test.
 */
#include "RestoreArchiveFixture.h"

#include <afxwin.h>

#include "CBackupManager.h"
#include "CZipArchive.h"
#include "EngineMessages.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

const int kMyFoldersType = 42;
const char kCatalogueName[] = "index.kix";

// A timer callback takes no argument of the caller's, so the password to type is passed to
// TypePassword through this variable.
std::string g_typing;

void CALLBACK TypePassword(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    HWND hDlg = qxtest::FindOwnDialog("Backup Password");
    if (hDlg == NULL)
        return;  // not up yet: the timer fires again
    // The timer repeats until it is killed. Stopping it before OK is sent keeps it from typing
    // into a later password dialog.
    KillTimer(NULL, idEvent);
    SetDlgItemTextA(hDlg, IDC_PASSWORD_EDIT, g_typing.c_str());
    // The same message a click on OK sends, so the dialog runs its normal handler with the typed
    // text.
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDOK)));
}

void WriteCatalogue(CDBManager& catalogue, const CString& path)
{
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    catalogue.Serialize(ar);
    // Closing the archive flushes its buffer into the file, so it has to come before the file is
    // closed.
    ar.Close();
    file.Close();
}

// The first place where the bytes occur in the file is changed.
void FlipByteOf(const std::string& path, const std::string& bytes)
{
    // The bytes must stand in the file as they are, neither compressed nor encrypted, or the
    // search fails the test. The middle byte is changed: for 10 bytes found at offset 100 it is
    // the one at 105. The file keeps its length.
    std::string content = qxtest::ReadFileBytes(path);
    size_t at = content.find(bytes);
    ASSERT_NE(std::string::npos, at) << path;
    content[at + bytes.size() / 2] ^= 0x55;
    qxtest::WriteFileBytes(path, content);
}

}  // namespace

// Compared by content, so this exact text cannot be used as a password to type.
const char* const PromptScript::kCancel = "<cancel>";

BackupBuilder::BackupBuilder()
{
    m_catalogue.Reset();
}

// The node is what the catalogue will say about the file, the volume entry what is really stored.
// A test can change the returned node before writing to make the two differ.
CCatalogNode* BackupBuilder::AddFile(const std::string& name, const std::string& data, const std::string& volume,
                                     int disk)
{
    CCatalogNode* pNode = new CCatalogNode;
    pNode->m_csName = pNode->m_csEntryName = name.c_str();
    pNode->m_csArchiveFile = volume.c_str();
    pNode->SetFileSize(data.size());
    pNode->m_dwDisk = static_cast<DWORD>(disk);
    pNode->m_dwItemType = kMyFoldersType;
    m_catalogue.m_Nodes.Add(pNode);
    m_volumes[volume].push_back({name, data});
    return pNode;
}

// The two lists run in parallel: there must be at least one piece, and a volume for each. The
// first piece is the file's own node, the others hang below it as segments.
CCatalogNode* BackupBuilder::AddSplitFile(const std::string& name, const std::vector<std::string>& pieces,
                                          const std::vector<std::string>& volumes)
{
    // Each node holds the bytes of its own piece.
    CCatalogNode* pNode = AddFile(name, pieces[0], volumes[0]);
    // Later pieces keep the file's name but get numbered entry names: "a.txt" in three pieces is
    // stored as a.txt, a.txt.001 and a.txt.002.
    for (size_t i = 1; i < pieces.size(); i++) {
        CString entry;
        entry.Format("%s.%03d", name.c_str(), static_cast<int>(i));
        CCatalogNode* pPiece = new CCatalogNode;
        pPiece->m_csName = name.c_str();
        pPiece->m_csEntryName = entry;
        pPiece->m_csArchiveFile = volumes[i].c_str();
        pPiece->SetFileSize(pieces[i].size());
        pPiece->m_dwSegment = static_cast<DWORD>(i);
        pPiece->m_dwItemType = kMyFoldersType;
        pNode->m_Segments.Add(pPiece);
        m_volumes[volumes[i]].push_back({std::string(entry), pieces[i]});
    }
    return pNode;
}

// A folder exists in the catalogue only. No volume gets an entry for it.
CCatalogNode* BackupBuilder::AddFolder(const std::string& name)
{
    CCatalogNode* pNode = new CCatalogNode;
    pNode->m_csName = pNode->m_csEntryName = name.c_str();
    pNode->m_dwDirectory = 1;
    pNode->m_dwItemType = kMyFoldersType;
    m_catalogue.m_Nodes.Add(pNode);
    return pNode;
}

void BackupBuilder::Corrupt(const std::string& volume, const std::string& entryName)
{
    // Only sets a mark, which WriteZip acts on and WriteCopy ignores. A later piece of a split
    // file has to be named by its numbered entry name.
    for (Entry& e : m_volumes[volume])
        if (e.entryName == entryName)
            e.corrupt = true;
}

void BackupBuilder::WriteZip(const std::string& folder, const std::string& mainVolume, int security,
                             const std::string& password, int keyType)
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.m_nSecurity = security;
    job.m_nAESKeyType = keyType;
    job.SetPassword(password.c_str());
    m_catalogue.m_JobData.m_nMediaType = m_mediaType;
    // Looking the volume up creates it. Without this, a backup whose files all lie in other
    // volumes would get no main archive and no catalogue.
    m_volumes[mainVolume];

    // Entries are added from files on disk, so the data is first written here under plain numbers,
    // whatever folders the entry names contain.
    const std::string scratch = folder + "\\sources";
    CreateDirectoryA(scratch.c_str(), NULL);
    for (auto& [volume, entries] : m_volumes) {
        const std::string path = folder + "\\" + volume;
        {
            // The inner block ends the archive object's life before the finished file is changed
            // below.
            CZipArchive zip;
            zip.Open(path.c_str(), CZipArchive::zipCreate);
            if (security == 2)
                zip.SetEncryption(true, password.c_str(), "", job.GetAESKeySize(keyType));
            else if (security == 1)
                zip.SetPassword(password.c_str());
            int n = 0;
            for (const Entry& e : entries) {
                const std::string source = scratch + "\\" + std::to_string(n++);
                qxtest::WriteFileBytes(source, e.data);
                CZipAddNewFileInfo info(source.c_str(), e.entryName.c_str());
                // Stored as they are, so that a corruption hits the data itself.
                info.m_iComprLevel = e.corrupt ? 0 : -1;
                ASSERT_TRUE(zip.AddNewFile(info)) << e.entryName;
            }
            // The catalogue goes in as the last entry of the main volume; a test can leave it out.
            if (volume == mainVolume && m_withCatalogue) {
                const std::string index = scratch + "\\" + kCatalogueName;
                WriteCatalogue(m_catalogue, index.c_str());
                CZipAddNewFileInfo info(index.c_str(), kCatalogueName);
                ASSERT_TRUE(zip.AddNewFile(info));
            }
            zip.Close();
        }
        for (const Entry& e : entries)
            if (e.corrupt)
                FlipByteOf(path, e.data);
        // Needs the closed archive, and opens it without modeCreate so that its content is kept.
        if (volume == mainVolume)
            ASSERT_EQ(0, theBackupManager.Zip_EndofFileWrite(path.c_str(), CFile::modeReadWrite));
    }
}

// Volume names play no part here: each entry becomes a file below the folder, at the path its
// entry name gives.
void BackupBuilder::WriteCopy(const std::string& folder, const std::string& mainName)
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    job.m_nSecurity = 0;
    job.SetPassword("");
    m_catalogue.m_JobData.m_nMediaType = m_mediaType;
    for (auto& [volume, entries] : m_volumes) {
        for (const Entry& e : entries) {
            CString path = CString(folder.c_str()) + "\\" + e.entryName.c_str();
            // Entry names may contain subfolders, which must exist before the file can be written.
            CZipArchive::CreateFolders(path.Left(path.ReverseFind('\\')));
            qxtest::WriteFileBytes(std::string(path), e.data);
        }
    }
    WriteCatalogue(m_catalogue, (folder + "\\" + kCatalogueName).c_str());
    // Here the main file is created new, as the data lies beside it and not inside.
    ASSERT_EQ(0, theBackupManager.Zip_EndofFileWrite((folder + "\\" + mainName).c_str(),
                                                     CFile::modeCreate | CFile::modeWrite));
}

PromptScript::PromptScript() : m_pPrevious(AfxSetPromptHandler(this))
{
}

PromptScript::~PromptScript()
{
    AfxSetPromptHandler(m_pPrevious);
    // Anything left over means that a prompt the test counted on never came.
    EXPECT_TRUE(m_passwords.empty()) << "passwords left unused";
    EXPECT_TRUE(m_answers.empty()) << "answers left unused";
}

// Notes each prompt, then looks for an answer in a fixed order: password dialogs use the password
// queue, other dialogs go to m_onDialog if it is set, and the rest take the next queued answer.
int PromptScript::Prompt(const AFX_PROMPT& prompt)
{
    std::string text = prompt.lpszText != NULL ? prompt.lpszText : "";
    m_seen.push_back(text);
    if (prompt.kind == AFX_PROMPT::dialog && text == "CDlg_Password") {
        if (m_passwords.empty()) {
            ADD_FAILURE() << "password dialog not expected";
            return IDCANCEL;
        }
        std::string typed = m_passwords.front();
        m_passwords.pop_front();
        if (typed == kCancel)
            return IDCANCEL;
        g_typing = typed;
        // The real dialog is shown, and its message loop lets the timer fire every 20 ms until
        // TypePassword finds the window and fills it in.
        SetTimer(NULL, 0, 20, TypePassword);
        return AFX_PROMPT_SHOW;
    }
    if (prompt.kind == AFX_PROMPT::dialog && m_onDialog)
        return m_onDialog(prompt);
    // An unplanned prompt fails the test but is still answered with a cancel, so the run does not
    // stop at a window nobody closes.
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected " << (prompt.kind == AFX_PROMPT::dialog ? "dialog " : "box ") << text;
        return prompt.kind == AFX_PROMPT::dialog ? IDCANCEL : AfxPromptCancelAnswer(prompt.nType);
    }
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void RestoreArchiveTest::SetUp()
{
    EngineTestFixture::SetUp();
    CBackupManager& engine = theBackupManager;
    engine.R_InitializeRestore();
    // The attribute setting is shared by all tests, so its old value is kept for TearDown.
    m_savedRestoreAttributes = theGlobals.m_Registry.R_Attrib;
    theGlobals.m_Registry.R_Attrib = 1;
    engine.m_ProjectDataManager.m_nSecurity = 0;
    engine.m_dwPasswordExit = 0;
    engine.m_nLastError = 0;
    engine.m_strLastError.Empty();
}

void RestoreArchiveTest::TearDown()
{
    CBackupManager& engine = theBackupManager;
    engine.R_ResetRestore();
    // The engine's archive object outlives the test, so the callback, encryption and password set
    // on it are removed here.
    engine.m_ZipArchive.SetCallback(NULL);
    engine.m_ZipArchive.SetEncryption(false, "", "", 32);
    engine.m_ZipArchive.SetPassword(NULL);
    engine.m_ProjectDataManager.m_nSecurity = 0;
    engine.m_ProjectDataManager.SetPassword("");
    engine.m_dwPasswordExit = 0;
    theGlobals.m_Registry.R_Attrib = m_savedRestoreAttributes;
    EngineTestFixture::TearDown();
}
