// The engine's tests: the language module as the resource module, the pages
// module beside the program, the application-data folder moved into the
// test's own folder, work folders below it too (other test programs run at the
// same time), and the engine's report and settings put back afterwards.
#pragma once
#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGlobals.h"

class CItemsTreeWnd;
class CProjectDataManager;

class EngineTestFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CString Folder() const { return m_folder.c_str(); }
    CString Out() const { return Folder() + "\\Out"; }
    static CProjectDataManager& Job();
    // Writes a file below folder, making its folders; the file's path.
    static CString WriteBelow(const CString& folder, const CString& relative, const std::string& bytes);
    CString DataFolder() const { return Folder() + "\\AppData\\Brannock\\QXRZada\\Data"; }
    static CString Text(UINT id);
    // Runs this test program again with the one (disabled) test named, until
    // that child writes the file mark, then kills it; FALSE when the child
    // ended or two minutes passed without the mark.
    static bool KillChildAtMark(const char* test, const CString& mark);
    // Waits for a run's worker and puts back what a run leaves in the engine:
    // the archive closed, the selection, catalogue, notifier and run state.
    static void ResetEngineRun();
    // A new job of the engine: Local/LAN into the folder out (made), one zip
    // archive fileName at level 6, no security, a normal backup without time
    // stamp, shortcut or split.
    static void NewLocalJob(const CString& name, const CString& out, const CString& fileName);
    // An unattended backup of the job with the categories of these types
    // ticked in the data view: the run's result (code 6), -200 a category
    // not in the tree, -300 the collection failed, -100 no start, -1 no end.
    static int UnattendedBackup(CItemsTreeWnd& dataView, const std::vector<int>& types);
    // The same run of what the data view already has ticked.
    static int RunTickedBackup();
    // Starts the restore of what the pages prepared and waits for its end:
    // the result of code 17, 4000 + the start's error, -1 no end.
    static int RunRestore();
    // The run report's lines, one a line.
    static std::string RunReport();

private:
    HMODULE m_hLang = NULL;
    HINSTANCE m_hPreviousResources = NULL;
    std::string m_folder;
    CString m_savedPagesModule;
    int m_savedTempType = 0;
    CString m_savedTempPath;
    PFNSHGETFOLDERPATHA m_pfnPrevious = NULL;
};
