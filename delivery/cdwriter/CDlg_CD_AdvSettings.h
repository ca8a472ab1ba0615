// The write speed of the job's recorder: the speeds of the disc in the drive,
// and the drive's own choice first. OK keeps the choice in the job with the
// medium type it was made for; the write dialog uses it only for that medium.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

class CDlg_CD_AdvSettings : public CDialog
{
public:
    explicit CDlg_CD_AdvSettings(CWnd* pParent = NULL);

    void FillSpeedCombo();

    // Index into the engine's recorder list, set by the caller.
    int m_nUnitIndex = -1;
    // The medium type of the disc in the drive, 0 when none was read.
    int m_nMediumType = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg LRESULT OnHelpInfoMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
