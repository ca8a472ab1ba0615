// What the scheduling wizard's pages share: the colours of the scheme, their
// own off-screen painting, and the page host they sit in. The sub-pages of
// the schedule page add a gradient caption panel round the whole page.
#pragma once
#include <memory>

#include "CKPageDlg.h"
#include "CKPropertiesPages.h"

class CGradientBandPanel;
class CMemoryDC;

class CKPage_SchedBase : public CKPageDlg
{
public:
    explicit CKPage_SchedBase(UINT nIDTemplate);

protected:
    BOOL OnInitDialog() override;
    CKPropertiesPages* GetHost();
    // Called after the fill with the page colour.
    virtual void PaintExtra(CDC* pDC) { (void)pDC; }
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CKPage_SchedSub : public CKPageDlg
{
public:
    CKPage_SchedSub(UINT nIDTemplate, UINT nTitleID, BOOL bTextColor);
    ~CKPage_SchedSub() override;

    void OnSetActive() override {}
    BOOL OnKillActive(int, UINT) override { return TRUE; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    UINT m_nTitleID;
    BOOL m_bTextColor;
    std::unique_ptr<CGradientBandPanel> m_pCaption;
};

// Reads or sets a date-time control as a CTime.
void DDX_SchedTime(CDataExchange* pDX, int nIDC, CTime& value);
COLORREF SchedSlot(int nSlot);
