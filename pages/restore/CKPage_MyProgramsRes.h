// The restore wizard's "My Programs" page: the programs the archive holds in
// a check-box list that the My Programs handler fills and reads at the
// restore, beside it a hint page or the selected program's details, and
// below the list where the selected program goes: its default place or a
// folder the user browses for. The choice lives in the handler's program
// objects.
#pragma once
#include "CKPageFrame.h"

#include "CBlinkColorStatic.h"
#include "CColorStatic.h"
#include "CHLinkCtrl.h"
#include "CImageButton.h"

class CCheckListCtrl;
class CDataApplicationObject;

class CKPage_MyProgramsResInfo : public CKPageFrame
{
public:
    CKPage_MyProgramsResInfo();
};

class CKPage_MyProgramsResDetails : public CKPageFrame
{
public:
    CKPage_MyProgramsResDetails();

    void SetProgram(CDataApplicationObject* pProgram);
    void ShowProgram();
    CBlinkColorStatic& GetRestoreInfo() { return m_restoreInfo; }

    // Whether a program that must be restored over an existing one finds it
    // here: the same look-up as the handler's list makes.
    static BOOL RestorePathExists(CDataApplicationObject* pProgram);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    CColorStatic m_name;
    CColorStatic m_label;
    CBlinkColorStatic m_restoreInfo;
    CHLinkCtrl m_homePage;
    CDataApplicationObject* m_pProgram;
};

class CKPage_MyProgramsRes : public CKPageFrame
{
public:
    enum
    {
        kPageId = 2225,
        kNextPageId = 2069,
        kPreviousPageId = 2054,
        kMyProfilePageId = 2058,
        kMyFoldersPageId = 2056,
        kInfoIndex = 0,
        kDetailsIndex = 1,
    };
    enum { kDefaultLocation = 0, kAlternateLocation = 1 };

    CKPage_MyProgramsRes();
    ~CKPage_MyProgramsRes() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    CCheckListCtrl* GetList() const { return m_pList; }
    CKPropertiesPages& GetDetailsHost() { return m_Pages; }
    CKPage_MyProgramsResDetails* GetDetailsPage();
    int GetLocationChoice() const { return m_nLocation; }
    const CString& GetAlternateFolder() const { return m_strAlternate; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL LoadImages();
    BOOL CreatePageHost();
    BOOL CreateProgramList();
    void DestroyProgramList();
    void UpdateLocationControls();
    CDataApplicationObject* SelectedProgram() const;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnMyProfile();
    afx_msg void OnMyFolders();
    afx_msg void OnProgramChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLocationChanged();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

    int m_nLocation;
    CString m_strAlternate;
    CImageButton m_btnBrowse;
    HBITMAP m_hBand;
    CImageButton m_btnMyFolders;
    CImageButton m_btnMyProfile;
    CCheckListCtrl* m_pList;
};
