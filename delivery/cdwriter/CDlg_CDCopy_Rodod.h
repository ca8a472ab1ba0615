// Writes the files of a finished backup run to a CD or DVD: erases the disc
// first when the job asks for it, builds the disc image, writes it with
// progress, and lets the user cancel, retry with a new disc or close. Runs
// modally on the backup worker; IDOK when the disc was written.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

#include "CDiscUnitInfo.h"

class CDlg_CDCopy_Rodod : public CDialog
{
public:
    explicit CDlg_CDCopy_Rodod(CWnd* pParent = NULL);

    // The write is the burn itself, not a question: it runs without the
    // prompt seam, also in an unattended run (its message boxes still go
    // through the seam).
    INT_PTR DoModal() override;

    // The in-image folder: the path without its root.
    void SetSourcePath(CString path);
    BOOL SetDeafultValues();
    BOOL FillData();

    CObArray* m_pCatalogNodes = NULL;      // plain copy: the run's nodes
    CStringArray* m_pFileList = NULL;      // zip: the volumes
    CString m_csBasePath;
    CDiscUnitInfo* m_pUnit = NULL;
    BOOL m_bReloadAfterWrite = FALSE;
    BOOL m_bNoErase = FALSE;
    BOOL m_bAddExtractor = FALSE;
    CString m_csExtractorPath;

    // Waits after an erase (before the reload) and after an eject for a
    // retry, in milliseconds; tests shorten them.
    static UINT s_nReloadWait;
    static UINT s_nEjectWait;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnDiscProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeviceChangeMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHelpInfoMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCancelButton();
    afx_msg void OnRetryButton();
    DECLARE_MESSAGE_MAP()

private:
    BOOL EraseStep();
    BOOL WriteStep();
    // Report line, status, message box; then Close and Retry wait for the
    // user, or, in an unattended run, the dialog ends at once.
    void Fail(const CString& text, BOOL& bRetryFlag);
    void SetStatus(const CString& text);
    void EnableControl(int id, BOOL bEnable);
    void Wait(UINT ms);
    void AddOne(const CString& imagePath, const CString& source);

    CString m_csInImageFolder;
    BOOL m_bCloseMode = FALSE;
    BOOL m_bRetryAfterWrite = FALSE;
    BOOL m_bRetryAfterErase = FALSE;
    BOOL m_bWritten = FALSE;
    BOOL m_bPriorityRaised = FALSE;
    int m_nSavedPriority = THREAD_PRIORITY_NORMAL;
    CString m_csTempFolder;
};
