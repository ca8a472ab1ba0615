// First page of the scheduling wizard: the program's scheduled tasks. A new
// task goes on to the job page; existing ones are edited or deleted from a
// menu of their names; the Tasks folder opens in Explorer.
#pragma once
#include <commctrl.h>

#include "CImageButton.h"
#include "SchedulePageBase.h"

#include <functional>

// Chooses from the task menu instead of the user (tests); returns the
// command, 0 for none. Returns the previous chooser.
typedef std::function<UINT(HMENU hMenu)> TaskMenuChooser;
TaskMenuChooser SetTaskMenuChooser(TaskMenuChooser chooser);

class CKPage_SchedTasks : public CKPage_SchedBase
{
public:
    CKPage_SchedTasks();

    void OnSetActive() override {}
    BOOL OnKillActive(int, UINT) override { return TRUE; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void PaintExtra(CDC* pDC) override;
    // The chosen task's listed file name; empty when nothing was chosen.
    CString ChooseTask(UINT nButtonID, CStringArray& tasks);
    void EnableTaskButtons(BOOL bEnable);

    afx_msg void OnDestroy();
    afx_msg void OnNewTask();
    afx_msg void OnDeleteTask();
    afx_msg void OnExplore();
    afx_msg void OnCloseWizard();
    afx_msg void OnEditTask();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnNew, m_btnDelete, m_btnExplore, m_btnClose, m_btnEdit;
    HIMAGELIST m_hNewImages;
    HIMAGELIST m_hDeleteImages;
};
