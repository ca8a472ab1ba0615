// The five panels of the side bar: Tools and Online Services (home view),
// Backup Steps and Backup Summary (backup view; the summary also alone),
// and Restore (restore view).
#pragma once
#include <functional>

#include "CFontHolder.h"
#include "CImageButton.h"
#include "CPanelDlg.h"
#include "CProjectDataManager.h"

// The maker's web site; the online-services paths are added to it.
extern const char kMakerWebSite[];
extern const char kMakerSupportPage[];

class CPanelDlg_Tools : public CPanelDlg
{
public:
    CPanelDlg_Tools();
    // Shows the popup menu of the saved jobs and returns the chosen command
    // (0 for none); tests put their own choice here.
    static std::function<UINT(HMENU hMenu, int x, int y, CWnd* pOwner)> s_fnTrackMenu;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPreferences();
    void OnTest();
    void OnUpdate();
    void OnSavedJobs();
    void OnTutorial();
    LRESULT OnHelpMessage(WPARAM, LPARAM) { return 1; }
    void OnClose() {}
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnPreferences, m_btnTest, m_btnUpdate, m_btnSavedJobs, m_btnTutorial;
};

class CPanelDlg_OnlineServices : public CPanelDlg
{
public:
    CPanelDlg_OnlineServices();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnHome, m_btnStore, m_btnCommunity, m_btnLogin, m_btnSupport;
};

class CPanelDlg_BackupSteps : public CPanelDlg
{
public:
    CPanelDlg_BackupSteps();
    // Shows the step of the page as the current one.
    void HighlightStep(UINT pageId);
    // The step button of a page; 0 for a page without one.
    static UINT StepButtonOf(UINT pageId);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnJobInfo();
    void OnMediaType();
    void OnWhat();
    void OnSettings();
    void OnStart();
    void OnSchedule();
    void OnSave();
    void OnHome();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnJobInfo, m_btnMediaType, m_btnWhat, m_btnSettings, m_btnStart, m_btnSchedule, m_btnSave,
        m_btnHome;
};

class CPanelDlg_BackupSummary : public CPanelDlg, public CJobSummarySink
{
public:
    CPanelDlg_BackupSummary();
    int Update(int item, HWND hSource) override;

    CString m_strJobName, m_strMediaType, m_strBackupType, m_strCompression, m_strSecurity, m_strItemCount,
        m_strTotalSize;

protected:
    BOOL OnInitDialog() override;
    void PaintContent(CDC* pDC) override;
    LRESULT OnSummaryMessage(WPARAM wParam, LPARAM lParam);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void SetSizeAndCount();

    CFontHolder m_fontNormal;
    CFontHolder m_fontBold;
};

class CPanelDlg_Restore : public CPanelDlg
{
public:
    CPanelDlg_Restore();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnStartRestore();
    void OnOpenBackup();
    void OnHome();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnStart, m_btnOpen, m_btnHome;
};

// Saves the live job and its selections the way the side bar and the
// keyboard do: TRUE when it was saved; a failure has been reported.
BOOL SaveCurrentJob();
