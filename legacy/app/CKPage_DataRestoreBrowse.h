// The first page of the wizard (template 151): the user picks a backup's last
// volume or the descriptor of a CD backup; the page opens it through the
// engine, shows the job's name, date, time and description, and keeps Next
// enabled exactly while a backup is open.
#pragma once
#include "UtilityClasses.h"

namespace extractor {

class CKPage_DataRestoreBrowse : public CKPageDlg
{
public:
    CKPage_DataRestoreBrowse();

    BOOL OnInitDialog() override;
    void OnSetActive() override;
    void OnSelectFile();
    BOOL IsArchiveOpen() const { return m_bArchiveOpen; }

    // The Open dialog's answer: TRUE with the picked path. Tests replace it.
    virtual BOOL ChooseFile(CString& path);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL ReadBackupInfo();
    void UpdateNextButton();
    // No backup open: the fields and the backup state emptied.
    void ClearPage();
    void ClearFields();
    afx_msg void OnPaint();
    afx_msg LRESULT OnOpenStartupArchive(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CString m_strArchive;
    CString m_strJobName;
    CString m_strJobDate;
    CString m_strJobTime;
    CString m_strJobDescription;
    BOOL m_bArchiveOpen;
    CImageButton m_btnSelect;
    CGradientBandPanel m_panelFile;
    CGradientBandPanel m_panelInfo;
};

}  // namespace extractor
