// The side bar of the main window: the panel column with the five panels,
// shown by view (0 home, 1 backup, 2 restore, 3 job summary alone, any other
// none). The panel windows exist only while their view is shown.
#pragma once
#include "CCollapsiblePanelWnd.h"
#include "SideBarPanels.h"

class CCollapsibleView : public CCollapsiblePanelWnd
{
public:
    CCollapsibleView();
    ~CCollapsibleView() override;

    // Rebuilds the panels when the view changes, or always with force.
    void UpdateViews(int view, BOOL force);
    // Group 1: the backup pages (buttons and step highlight); group 2: the
    // restore pages.
    void UpdatePageState(int group, UINT pageId);
    int GetView() const { return m_nRequestedView; }
    HWND GetPanelWnd(UINT templateId);

    CPanelDlg_Tools m_Tools;
    CPanelDlg_BackupSteps m_BackupSteps;
    CPanelDlg_BackupSummary m_BackupSummary;
    CPanelDlg_OnlineServices m_OnlineServices;
    CPanelDlg_Restore m_Restore;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void AddViewPanel(CPanelDlg& panel, UINT captionId);
    DECLARE_MESSAGE_MAP()

    int m_nCurrentView;
    int m_nRequestedView;
};
