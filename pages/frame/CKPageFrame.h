// What every page of the wizards shares: its colours from the colour scheme,
// its caption panel in one of three looks, off-screen painting, resizing, the
// answer to a colour change, an optional inner page host for sub-pages, help
// topics and tracing. A page class derives from it, names its template, its
// caption look and title, and adds its own controls and handlers.
#pragma once
#include <afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "CKPageDlg.h"
#include "CKPropertiesPages.h"

class CCaptionPanel;
class CStaticTitle;

enum class KPageCaption
{
    TopLevel,  // bitmap band over the page's top (the wizards' main pages)
    SubPage,   // gradient band round the whole page (pages of an inner host)
    Item,      // gradient over a band along the top (the "My Profile" item pages)
};

// The control whose rectangle an inner page host takes.
const UINT IDC_KPAGE_HOST_PLACEHOLDER = 2004;

class CKPageFrame : public CKPageDlg
{
public:
    // lpszClassName names the page in its trace scopes ("CKPage_Settings").
    CKPageFrame(UINT nIDTemplate, KPageCaption caption, UINT nTitleID, const char* lpszClassName);
    ~CKPageFrame() override;

    KPageCaption GetCaptionStyle() const { return m_caption; }
    CCaptionPanel& GetCaptionPanel() { return *m_pCaption; }
    // NULL for a page without sub-pages (or before its start-up).
    CKPropertiesPages* GetInnerHost();
    // The page background: slot 2 on top-level pages, slot 1 on the others.
    COLORREF GetPageBackground() const;

protected:
    BOOL OnInitDialog() override;

    // Pages with sub-pages answer TRUE and insert them (flag 4, created later).
    virtual BOOL HasInnerHost() const { return FALSE; }
    virtual void InsertSubPages(CKPropertiesPages& host) { (void)host; }
    // Item pages cut their child controls out of the background only where
    // their Part says so.
    virtual BOOL ClipsChildren() const { return m_caption != KPageCaption::Item; }

    // Headings whose colours follow the page's; registered by the constructor.
    void AddStaticTitle(CStaticTitle* pTitle) { m_titles.push_back(pTitle); }
    void ApplyColors();
    void PlaceCaption();
    BOOL CreateKPages();
    // Opens a help topic (a path relative to the help file, %20 for blanks).
    void ShowHelpTopic(LPCSTR lpszTopic);
    // Opens an HTML page of the pages module in a tip beside the control and
    // returns once the tip has closed (its reason).
    int ShowHtmlTip(UINT nControlID, LPCSTR lpszPageName);
    // The leave protocol of a page with job data: the job manager reads the
    // page back and validates it (and has told the user why when it refuses).
    BOOL LeaveWithJobData();
    std::string TraceName(const char* lpszMethod) const;
    // Asks the page host for another page: posted, or sent (done on return).
    void GoToPage(UINT nPageID, BOOL bPost);
    // A missing control is passed over.
    void EnableButton(UINT nID, BOOL bEnable);
    // A child made at run time leaves the layout and loses its window.
    void DestroyAnchoredChild(CWnd* pChild);

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    KPageCaption m_caption;
    UINT m_nTitleID;
    const char* m_lpszClassName;
    std::unique_ptr<CCaptionPanel> m_pCaption;
    CKPropertiesPages m_Pages;
    std::vector<CStaticTitle*> m_titles;
};
