/*
 * Gives the pages a common face and shared helpers for their fields. OnInitDialog sets up the
 * title and calls ApplyColors, which hands the scheme's colours to page and title and runs again
 * when the scheme changes. OnPaint then draws the face and the title band around the child
 * controls. Text length is guarded twice, by LimitText during input and by CheckTextLength when a
 * page applies its settings.
 */
#include "CKPage_PrefBase.h"

#include "CColorScheme.h"
#include "CMemoryDC.h"
#include "resource.h"

namespace {

const int kTitleHeight = 20;

COLORREF Slot(int n)
{
    return theColors.GetColor(n);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_PrefBase, CKPageDlg)
    ON_WM_PAINT()
    ON_MESSAGE(WM_COLORS_CHANGED, &CKPage_PrefBase::OnColorsChanged)
END_MESSAGE_MAP()

CKPage_PrefBase::CKPage_PrefBase(UINT nIDTemplate, UINT nTitleID, CWnd* pParent)
    : CKPageDlg(nIDTemplate, pParent), m_nTitleID(nTitleID)
{
}

BOOL CKPage_PrefBase::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    EnableEraseBackground(FALSE);
    m_Title.SetTitleFont(16, 700, FALSE, FALSE, "Arial");
    m_Title.LoadTitle(m_nTitleID);
    ApplyColors();
    return TRUE;
}

void CKPage_PrefBase::ApplyColors()
{
    SetBackgroundColor(Slot(2), FALSE);
    SetTextColor(Slot(3), FALSE);
    // The group box 2072 takes the page colour through WM_CTLCOLORSTATIC.
    CRect rc;
    GetClientRect(&rc);
    m_Title.SetRect(0, 0, rc.Width(), kTitleHeight, FALSE);
    m_Title.SetTitleRect(4, 2, rc.Width(), kTitleHeight);
    m_Title.SetColors(Slot(7), Slot(10), Slot(6), Slot(2));
    m_Title.SetGradientColors(Slot(11), Slot(12));
}

void CKPage_PrefBase::LimitText(int nID)
{
    // Holds back typing and pasting only; text that code puts into the field can still be longer.
    SendDlgItemMessage(nID, EM_LIMITTEXT, kMaxStoredText, 0);
}

BOOL CKPage_PrefBase::CheckTextLength(int nID, const CString& text, UINT nFieldNameID)
{
    // A text of 999 characters and its closing null just fill the 1000-byte buffer, so 999 passes
    // and 1000 is refused.
    if (text.GetLength() <= kMaxStoredText)
        return TRUE;
    CString field, message;
    field.LoadString(nFieldNameID);
    message.Format(IDS_PREF_TEXT_TOO_LONG, field.GetString());
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* pEdit = GetDlgItem(nID)) {
        pEdit->SetFocus();
        // Selects the whole text, so that typing replaces it.
        pEdit->SendMessage(EM_SETSEL, 0, -1);
    }
    return FALSE;
}

void CKPage_PrefBase::EnableControl(int nID, BOOL bEnable)
{
    if (CWnd* pControl = GetDlgItem(nID))
        pControl->EnableWindow(bEnable);
}

void CKPage_PrefBase::OnPaint()
{
    CPaintDC dc(this);
    // The page's face is not painted over its controls: a paint of the page
    // alone would cover those that do not paint again. Group boxes are
    // hollow and keep the page's face inside them.
    for (CWnd* pChild = GetWindow(GW_CHILD); pChild != NULL; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        // A hidden control's area has to be painted, or it would keep whatever was on the screen
        // before.
        if (!pChild->IsWindowVisible())
            continue;
        TCHAR className[16] = {};
        ::GetClassName(pChild->m_hWnd, className, 16);
        // The button type is a number in the low style bits and not a flag, so it is masked out
        // and compared as a whole.
        if (lstrcmpi(className, _T("Button")) == 0 && (pChild->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX)
            continue;
        CRect rc;
        // The rectangle arrives in screen coordinates, but the clip region of dc works in client
        // coordinates.
        pChild->GetWindowRect(&rc);
        ScreenToClient(&rc);
        dc.ExcludeClipRect(&rc);
    }
    // Destroyed before dc, because it is declared later, so dc and its clip region are still in
    // place at that moment.
    CMemoryDC mem(&dc);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, Slot(2));
    m_Title.Draw(&mem);
}

LRESULT CKPage_PrefBase::OnColorsChanged(WPARAM, LPARAM)
{
    // Page and title were given their colours earlier, so they need the new ones before the
    // repaint.
    ApplyColors();
    Invalidate();
    return 0;
}
