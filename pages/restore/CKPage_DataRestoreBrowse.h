// The restore wizard's first page: the user picks the last volume of a
// backup set (the ".qxr" file holding the trailer), the engine opens it,
// asks for its password when it has one, and the page shows the job the
// archive came from. Next is enabled only once an archive is open; every
// visit starts empty.
#pragma once
#include <afxwin.h>

#include "CGradientBandPanel.h"
#include "CImageButton.h"
#include "CKPageFrame.h"

class CKPage_DataRestoreBrowse : public CKPageFrame
{
public:
    enum { IDD = 2054 };

    CKPage_DataRestoreBrowse();
    ~CKPage_DataRestoreBrowse() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    // Opens the archive and fills the page; TRUE when the engine opened it
    // (Next stays disabled when its information could not be read).
    BOOL OpenBackupFile(CString path);
    void ClearInfo();

    // The archive path the program was started with, whole; the next visit
    // of the page opens it, once.
    static void SetCommandLinePath(const CString& path);
    static CString GetCommandLinePath();
    // The restore stub's archive (index path, may be empty) and the folder
    // it looks in for one archive when no index path is set.
    static void SetStubPaths(const CString& indexPath, const CString& dataFolder);

    CString m_strArchivePath;  // edit 2093

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void ApplyPanelColors();
    void PlacePanels();
    // The stub's activation: its own archive, or the one archive of its folder.
    void OpenStubArchive();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnBrowse();
    afx_msg void OnHelp();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnHelp;
    CImageButton m_btnBrowse;
    CGradientBandPanel m_SelectPanel;
    CGradientBandPanel m_JobPanel;
};
