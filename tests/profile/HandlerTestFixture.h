// Handler tests: the job fixture (language module, application-data and work
// folders inside the test's folder) with the job's run fields, the settings
// the handlers read and the engine's run totals and control files put back
// afterwards.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include "CBackupManager.h"
#include "JobTestFixture.h"

class HandlerTestFixture : public JobTestFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A file of the test's folder with the given bytes; its full path.
    CString MakeFile(const CString& relative, const std::string& bytes = "x");
    void ResetTotals();

    // A hidden top-level window to put controls in.
    HWND m_hHost = NULL;

private:
    int m_nBackupType = 0;
    DWORD m_dwLoadedJob = 0;
    int m_nCompressionType = 0;
    int m_nIgnoreArchiveFlag = 0;
    int m_nEnableAdvLogging = 0;
};

// A hidden tree control with check boxes, destroyed with the object.
class TestTree
{
public:
    explicit TestTree(HWND hParent);
    ~TestTree();
    HWND Handle() const { return m_tree.m_hWnd; }
    CTreeCtrl& Tree() { return m_tree; }

private:
    CTreeCtrl m_tree;
};
