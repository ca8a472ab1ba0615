// Preferences, Sounds: the sound file and switch of five engine events, and
// the master switch. A chosen file or a clicked event switch is written into
// the settings at once; only the master switch waits for OK.
#pragma once
#include "CKPage_PrefBase.h"

class CKPage_PrefSounds : public CKPage_PrefBase
{
public:
    explicit CKPage_PrefSounds(CWnd* pParent = NULL);

    BOOL ApplySettings() override;
    BOOL RestoreDefaults() override;

    CListBox m_List;
    int m_bEnableSound;
    CString m_strPath;
    int m_bEventSound;

    enum { kRowCount = 5 };
    // The settings behind a row (rows 3 and 4 are Sound5 and Sound4).
    static CString& RowFile(int nRow);
    static int& RowSwitch(int nRow);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void UpdateControls();
    afx_msg void OnSelChange();
    afx_msg void OnMasterSwitch();
    afx_msg void OnEventSwitch();
    afx_msg void OnBrowse();
    afx_msg void OnPlay();
    DECLARE_MESSAGE_MAP()
};
