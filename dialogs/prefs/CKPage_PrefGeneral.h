// Preferences, General: the temporary folder, the exit question, file
// association, window position, the trace log, the previous-version import
// and the worker threads' priority.
#pragma once
#include "CKPage_PrefBase.h"

class CKPage_PrefGeneral : public CKPage_PrefBase
{
public:
    explicit CKPage_PrefGeneral(CWnd* pParent = NULL);

    BOOL ApplySettings() override;
    BOOL RestoreDefaults() override;

    int m_nTempType;
    CString m_strTempUserPath;
    int m_bExitConfirm;  // checked when ShowExitConfirmDlg is 0
    int m_bAssoExt;
    int m_bSaveWndPos;
    int m_bAdvLogging;
    int m_bImportQXR4;
    int m_nThreadPriority;

protected:
    void LoadFromSettings();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void UpdateTempControls();
    afx_msg void OnTempType();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};
