// What the side-bar panels ask of the main window: going to a page,
// switching the side bar's view and naming the current top-level page.
#pragma once
#include <windows.h>

class CSideBarHost
{
public:
    virtual ~CSideBarHost() = default;
    virtual void GoToPage(UINT pageId) = 0;
    virtual int UpdateSideBar(int view, BOOL force) = 0;
    // Template id of the current top-level page; 0 when none.
    virtual UINT GetCurrentPageId() = 0;
};

// The main window of the thread as a side-bar host; NULL when it is none.
CSideBarHost* GetSideBarHost();
