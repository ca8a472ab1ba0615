// The backup wizard's "My Programs" page: the program definitions this
// computer knows in a check-box list that the My Programs handler fills and
// keeps, and beside it an inner host with either an empty "Program Details"
// page or the details of the selected program. Unavailable programs can be
// hidden; that choice is a setting.
#pragma once
#include "CKPageFrame.h"

#include "CHLinkCtrl.h"
#include "CImageButton.h"
#include "CBlinkColorStatic.h"
#include "CColorStatic.h"

class CCheckListCtrl;
class CDataApplicationObject;

class CKPage_MyProgramsBlank : public CKPageFrame
{
public:
    CKPage_MyProgramsBlank();

protected:
    BOOL OnInitDialog() override;
};

class CKPage_MyProgramsDetails : public CKPageFrame
{
public:
    CKPage_MyProgramsDetails();

    void ShowProgram(CDataApplicationObject* pProgram);
    CDataApplicationObject* GetProgram() const { return m_pProgram; }
    CBlinkColorStatic& GetSupportLabel() { return m_support; }
    CHLinkCtrl& GetHomePage() { return m_homePage; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnLinks();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    CColorStatic m_name;
    CColorStatic m_label;
    CColorStatic m_noteLabel;
    CBlinkColorStatic m_support;
    CBlinkColorStatic m_note;
    CHLinkCtrl m_homePage;
    CImageButton m_btnLinks;
    CDataApplicationObject* m_pProgram;
};

class CKPage_MyPrograms : public CKPageFrame
{
public:
    enum
    {
        kPageId = 2186,
        kNextPageId = 2033,
        kPreviousPageId = 2174,
        kMyProfilePageId = 2022,
        kMyFoldersPageId = 2031,
        kBlankIndex = 0,
        kDetailsIndex = 1,
    };

    CKPage_MyPrograms();
    ~CKPage_MyPrograms() override;

    void OnSetActive() override;
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

    CCheckListCtrl* GetList() const { return m_pList; }
    CKPropertiesPages& GetDetailsHost() { return m_Pages; }
    // The details sub-page once the host made it, else NULL.
    CKPage_MyProgramsDetails* GetDetailsPage();
    BOOL GetShowUnavailable() const { return m_bShowUnavailable; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL LoadImages();
    BOOL CreateProgramList();
    void DestroyProgramList();
    BOOL CreatePageHost();

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnMyProfile();
    afx_msg void OnMyFolders();
    afx_msg void OnShowUnavailable();
    afx_msg void OnDefinitionsWeb();
    afx_msg void OnHelp();
    afx_msg void OnProgramSelected(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnHelp;
    CImageButton m_btnDefinitionsWeb;
    BOOL m_bShowUnavailable;
    CImageButton m_btnMyProfile;
    CImageButton m_btnMyFolders;
    CCheckListCtrl* m_pList;
    HBITMAP m_hBand;
};
