// The base of the side-bar panels: small modeless dialogs that paint their
// own background with separator lines above given controls, and that Enter
// and Esc never close.
#pragma once
#include <afxwin.h>
#include <afxdialog.h>

#include <vector>

class CWizardHost;

class CPanelDlg : public CDialog
{
public:
    explicit CPanelDlg(UINT nIDTemplate);

    UINT GetTemplateId() const { return m_nTemplateId; }
    BOOL CreatePanel(CWnd* pParent) { return Create(m_nTemplateId, pParent); }

protected:
    void OnOK() override {}
    void OnCancel() override {}
    // Ids of the controls with a separator line along their top edge.
    std::vector<UINT> m_separators;

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    // Paints what the panel adds above the common background.
    virtual void PaintContent(CDC* pDC) { (void)pDC; }
    // Home button of the steps and restore panels: at once from the pages
    // that need no question, else after string 80.
    void GoHome(UINT quietPage1, UINT quietPage2);
    DECLARE_MESSAGE_MAP()

    UINT m_nTemplateId;
};
