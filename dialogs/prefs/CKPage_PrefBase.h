// What every Preferences page shares: the page contract the dialog drives
// (ApplySettings on OK, RestoreDefaults for Default and Reset all), the page
// colours of the scheme and a gradient title band across the top.
#pragma once
#include "CGradientFillPanel.h"
#include "CKPageDlg.h"

class CKPage_PrefBase : public CKPageDlg
{
public:
    CKPage_PrefBase(UINT nIDTemplate, UINT nTitleID, CWnd* pParent);

    // Reads the controls and writes the settings; FALSE (after its own
    // message) keeps the dialog open.
    virtual BOOL ApplySettings() = 0;
    // Writes the group's defaults into the settings at once and shows them.
    virtual BOOL RestoreDefaults() = 0;

    void OnSetActive() override {}
    BOOL OnKillActive(int, UINT) override { return TRUE; }

    // The settings read every text back into a 1000-byte buffer, and one
    // unreadable value resets them all at the next start.
    enum { kMaxStoredText = 999 };

protected:
    BOOL OnInitDialog() override;
    void ApplyColors();
    void LimitText(int nID);
    // FALSE, after a message naming the field and with the focus on it, when
    // the text is longer than the settings can hold.
    BOOL CheckTextLength(int nID, const CString& text, UINT nFieldNameID);
    void EnableControl(int nID, BOOL bEnable);

    afx_msg void OnPaint();
    afx_msg LRESULT OnColorsChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    UINT m_nTitleID;
    CGradientFillPanel m_Title;
};
