// Restore-side tests of the engine: a host window for the restore tree and
// the start page, the job's work folder inside the test folder, and the
// engine's restore state emptied afterwards.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include <string>

#include "CBackupManager.h"
#include "CItemsTreeWnd.h"
#include "EngineTestFixture.h"

class RestoreFixture : public EngineTestFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder made for the job's working files.
    CString WorkFolder() const { return Folder() + "\\Work"; }
    // Writes the bytes to a file below the test folder (folders made); its path.
    CString MakeFile(const CString& relative, const std::string& bytes);

    // A check-box tree as the restore item page has it.
    class RestoreTree
    {
    public:
        explicit RestoreTree(HWND hHost);
        ~RestoreTree();
        HWND Handle() const { return m_tree.GetSafeHwnd(); }
        CItemsTreeWnd& Tree() { return m_tree; }

    private:
        CItemsTreeWnd m_tree;
    };

    HWND m_hHost = NULL;

private:
    CString m_savedWorkFolder;
};
