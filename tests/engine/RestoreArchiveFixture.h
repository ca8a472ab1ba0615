// Backups made for the restore-side tests with the zip layer, the catalogue
// and the engine's trailer writer; prompts answered (and the password dialog
// typed into) from a script; a window that records the engine's notices.
#pragma once
#include <afx.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CCatalogNode.h"
#include "CDBManager.h"
#include "EngineRunWindow.h"
#include "EngineTestFixture.h"
#include "TestSupport.h"

// The files of one backup, by the volume that holds them.
class BackupBuilder
{
public:
    struct Entry
    {
        std::string entryName;  // name in the zip (without ".kenc"), or below a plain copy's folder
        std::string data;
        bool corrupt = false;   // a byte of the stored data is changed afterwards
    };

    BackupBuilder();

    // A file of the backup under its catalogue name, whole in one volume.
    CCatalogNode* AddFile(const std::string& name, const std::string& data, const std::string& volume,
                          int disk = 0);
    // A file split into pieces: the first lies under the catalogue name, the
    // others under "<name>.NNN" in the volumes given.
    CCatalogNode* AddSplitFile(const std::string& name, const std::vector<std::string>& pieces,
                               const std::vector<std::string>& volumes);
    CCatalogNode* AddFolder(const std::string& name);
    // Changes one byte of the stored data of this entry once written.
    void Corrupt(const std::string& volume, const std::string& entryName);

    // Zip volumes in folder, the catalogue in mainVolume with the trailer
    // behind it. security: 0 none, 1 zip password, 2 AES (key type 0-2).
    void WriteZip(const std::string& folder, const std::string& mainVolume, int security = 0,
                  const std::string& password = "", int keyType = 2);
    // A plain copy: the stored files below folder, index.kix beside them and
    // the 120-byte trailer file mainName.
    void WriteCopy(const std::string& folder, const std::string& mainName);

    CDBManager m_catalogue;
    std::map<std::string, std::vector<Entry>> m_volumes;
    int m_mediaType = 0;
    bool m_withCatalogue = true;  // index.kix written into the main volume
};

// Prompt answers: boxes and dialogs get the next queued answer; the password
// dialog is shown for real and typed into, or cancelled. A prompt nobody
// queued an answer for, and an answer or password left over, fail the test.
class PromptScript : public CPromptHandler
{
public:
    static const char* const kCancel;

    PromptScript();
    ~PromptScript() override;
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    void Type(const std::string& password) { m_passwords.push_back(password); }
    void Answer(int answer) { m_answers.push_back(answer); }
    // Answers every dialog other than the password dialog.
    std::function<int(const AFX_PROMPT&)> m_onDialog;
    int Prompt(const AFX_PROMPT& prompt) override;

    std::vector<std::string> m_seen;  // box texts and dialog class names, in order

private:
    qxtest::AllowDialogs m_allow;  // the password dialog is shown for real
    CPromptHandler* m_pPrevious;
    std::deque<std::string> m_passwords;
    std::deque<int> m_answers;
};

using NoticeWindow = EngineRunWindow;

class RestoreArchiveTest : public EngineTestFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return std::string(Folder()) + "\\" + name; }

private:
    int m_savedRestoreAttributes = 0;
};
