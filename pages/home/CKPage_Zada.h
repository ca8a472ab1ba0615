// The home page of the main window: five large picture buttons leading to a
// new backup, a restore, the catalogue of runs, a saved job to edit and the
// scheduling wizard, under a picture band. Each visit resets the engine and
// rebuilds the other wizard pages, so every wizard starts clean.
#pragma once
#include <functional>

#include "CFontHolder.h"
#include "CImageButton.h"
#include "CKPageFrame.h"

class CKPage_Zada : public CKPageFrame
{
public:
    CKPage_Zada();
    ~CKPage_Zada() override;

    void OnSetActive() override;
    BOOL OnKillActive(int, UINT) override { return TRUE; }

    // Tracks the saved-jobs menu and returns the chosen command (0 for none);
    // tests answer it in place of the modal menu loop.
    static std::function<UINT(HMENU hMenu, int x, int y, CWnd* pOwner)> s_fnTrackMenu;

    HBITMAP GetBandBitmap() const { return m_hBand; }
    CFontHolder& GetDescriptionFont() { return m_fontDescription; }
    CFontHolder& GetTitleFont() { return m_fontTitle; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadImages();
    void StyleButtons();
    void DrawBand(CDC* pDC, const CRect& rcClient);
    void DrawDescriptions(CDC* pDC);

    afx_msg void OnPaint();
    afx_msg void OnBackup();
    afx_msg void OnRestore();
    afx_msg void OnCatalogue();
    afx_msg void OnSavedJobs();
    afx_msg void OnSchedule();
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnBackup;
    CImageButton m_btnRestore;
    CImageButton m_btnCatalogue;
    CImageButton m_btnSchedule;
    CImageButton m_btnSavedJobs;
    CFontHolder m_fontDescription;
    CFontHolder m_fontTitle;
    HBITMAP m_hBand;
};
