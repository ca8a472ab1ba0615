/*
 * Answers the erase and colour messages of a dialog from one background brush and two stored
 * colours. The setters change that state and can repaint at once; WM_ERASEBKGND then fills the
 * client area with the brush, and WM_CTLCOLOR hands matching brushes to the child controls. Sizing
 * is passed to the layout code only after OnInitDialog has set its flag.
 */
#include "CKPageDlgBase.h"

#include "HighContrastQuery.h"

namespace {

const COLORREF kNoColor = (COLORREF)-1;
const COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CKPageDlgBase, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CKPageDlgBase::CKPageDlgBase(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent),
      m_clrBackground(kNoColor),
      m_clrText(kNoColor),
      m_bInitDone(FALSE),
      m_bEraseBackground(TRUE)
{
}

CKPageDlgBase::~CKPageDlgBase()
{
    m_brBackground.DeleteObject();
    RemoveAllAnchors();
}

void CKPageDlgBase::DoDataExchange(CDataExchange*)
{
}

BOOL CKPageDlgBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_bInitDone = TRUE;
    return TRUE;
}

CWnd* CKPageDlgBase::GetResizableWnd()
{
    return this;
}

void CKPageDlgBase::SetBackgroundColor(COLORREF clr, BOOL bRedraw)
{
    // The CBrush has to be empty before CreateSolidBrush attaches a new handle to it, so the old
    // brush goes first.
    m_brBackground.DeleteObject();
    if (clr != kNoColor) {
        m_clrBackground = clr;
        m_brBackground.CreateSolidBrush(clr);
    }
    Redraw(bRedraw);
}

void CKPageDlgBase::SetTextColor(COLORREF clr, BOOL bRedraw)
{
    if (clr != kNoColor)
        m_clrText = clr;
    Redraw(bRedraw);
}

void CKPageDlgBase::EnableEraseBackground(BOOL bEnable)
{
    m_bEraseBackground = bEnable;
}

void CKPageDlgBase::Redraw(BOOL bRedraw)
{
    // The window test lets colours be set before the dialog is created; they then show at its
    // first paint.
    if (!bRedraw || !::IsWindow(m_hWnd))
        return;
    Invalidate(TRUE);
    UpdateWindow();
}

void CKPageDlgBase::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (m_bInitDone)
        ArrangeLayout();
}

BOOL CKPageDlgBase::OnEraseBkgnd(CDC* pDC)
{
    if (!m_bEraseBackground) {
        Invalidate(FALSE);  // the dialog's own painting covers everything
        return TRUE;
    }
    ClipChildren(pDC);
    if (m_brBackground.GetSafeHandle() == NULL)
        return CDialog::OnEraseBkgnd(pDC);
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &m_brBackground);
    return TRUE;
}

HBRUSH CKPageDlgBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base call supplies the default brush, which is returned untouched under high contrast so
    // that the user's system colours win.
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (IsHighContrastScheme())
        return hbr;
    switch (nCtlColor) {
    case CTLCOLOR_EDIT:
        if (m_clrText != kNoColor)
            pDC->SetTextColor(m_clrText);
        pDC->SetBkColor(kWhite);
        pDC->SetBkMode(OPAQUE);
        return (HBRUSH)::GetStockObject(WHITE_BRUSH);
    case CTLCOLOR_STATIC:
    case CTLCOLOR_BTN:
        if (m_clrText != kNoColor)
            pDC->SetTextColor(m_clrText);
        pDC->SetBkMode(OPAQUE);
        if (m_clrBackground == kNoColor) {
            pDC->SetBkColor(kWhite);
            return (HBRUSH)::GetStockObject(WHITE_BRUSH);
        }
        // This colour fills the cells behind the text while the returned brush fills the rest of
        // the control, so the two have to match.
        pDC->SetBkColor(m_clrBackground);
        if (m_brBackground.GetSafeHandle() != NULL)
            return (HBRUSH)m_brBackground.GetSafeHandle();
        // The brush was removed but the controls keep the last colour.
        ::SetDCBrushColor(pDC->GetSafeHdc(), m_clrBackground);
        // The stock brush takes its colour from the DC, so nothing has to be created or freed
        // here.
        return (HBRUSH)::GetStockObject(DC_BRUSH);
    case CTLCOLOR_DLG:
        if (m_clrText != kNoColor)
            pDC->SetTextColor(m_clrText);
        return hbr;
    default:
        return hbr;
    }
}
