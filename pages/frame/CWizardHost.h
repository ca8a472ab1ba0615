// What the wizard pages and the side-bar panels ask of the window that holds
// the top-level pages: going to a page, the side bar's view and step marks,
// rebuilding the pages after a job was loaded, and the page host itself.
#pragma once
#include <windows.h>

class CKPropertiesPages;

class CWizardHost
{
public:
    virtual ~CWizardHost() = default;
    virtual void GoToPage(UINT pageId) = 0;
    virtual int UpdateSideBar(int view, BOOL force) = 0;
    virtual int UpdateSideBarPage(int group, UINT pageId) = 0;
    // Template id of the current top-level page; 0 when none.
    virtual UINT GetCurrentPageId() = 0;
    // Rebuilds every created top-level page but the one named.
    virtual void ResetPages(UINT keepId) = 0;
    // The host of the top-level pages; NULL before it exists.
    virtual CKPropertiesPages* GetWizardPages() = 0;
    // TRUE in the self-extracting restore stub: no side bar, help, sounds or
    // menu, and no way back to an earlier page.
    virtual BOOL IsRestoreStub() { return FALSE; }
};

// The main window of the thread as a wizard host; NULL when it is none.
CWizardHost* GetWizardHost();
// TRUE when the main window is the restore stub's.
BOOL IsRestoreStubWizard();
