// Asks for the next removable disk, disc or tape of a spanned backup, or for
// the one holding a file. With a file path set, OK closes only once the file
// is there.
#pragma once
#include <afxwin.h>

class CDlg_InsertDisk : public CDialog
{
public:
    // The job's media-type numbers this dialog knows.
    enum { kRemovable = 1, kDisc = 3, kTape = 4 };

    explicit CDlg_InsertDisk(CWnd* pParent = NULL);

    void SetMediaType(int nType) { m_nMediaType = nType; }
    // One-based; below 0 asks for the medium that holds the file.
    void SetDiskNumber(int nNumber) { m_nDiskNumber = nNumber; }

    // An unattended run shows nothing: the request goes to the run's report
    // as an error line and the answer is IDCANCEL.
    INT_PTR DoModal() override;

    // The caption, prompt and icon for the members as they stand; FALSE for a
    // media type without its own texts.
    BOOL BuildPrompt(CString& strCaption, CString& strText, UINT& nIDIcon) const;

    CStatic m_ctlImage;
    CString m_strFilePath;      // empty: OK makes no check
    BOOL m_bShowBrowse;
    CString m_strLocatedPath;   // chosen through Browse
    BOOL m_bCompletePath;       // FALSE: the file name is appended to the path
    CString m_strFileName;
    CString m_strMediaLabel;
    BOOL m_bLabelling;          // a new medium the user is to label (backup)
    int m_nMediaType;
    int m_nDiskNumber;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnBrowse();
    afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    CString CheckedPath() const;
    DECLARE_MESSAGE_MAP()
};
