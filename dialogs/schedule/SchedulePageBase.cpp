/*
 * Gives the wizard pages their common look by taking colours from the scheme through SchedSlot and
 * painting each page into an off-screen context. Wizard pages fill their area and then call
 * PaintExtra for additions; sub-pages draw a caption panel that follows their size. DDX_SchedTime
 * moves a CTime to and from a date-time control during data exchange.
 */
#include "SchedulePageBase.h"

#include <afxcmn.h>

#include "CColorScheme.h"
#include "CGradientBandPanel.h"
#include "CMemoryDC.h"

COLORREF SchedSlot(int nSlot)
{
    return theColors.GetColor(nSlot);
}

// A missing control is skipped, and value stays as it was when the control reports no valid date.
void DDX_SchedTime(CDataExchange* pDX, int nIDC, CTime& value)
{
    HWND hControl = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
    if (hControl == NULL)
        return;
    SYSTEMTIME st;
    memset(&st, 0, sizeof(st));
    if (pDX->m_bSaveAndValidate) {
        if (::SendMessageA(hControl, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID)
            value = CTime(st);
    } else if (value.GetAsSystemTime(st)) {
        ::SendMessageA(hControl, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    }
}

BEGIN_MESSAGE_MAP(CKPage_SchedBase, CKPageDlg)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CKPage_SchedBase::CKPage_SchedBase(UINT nIDTemplate) : CKPageDlg(nIDTemplate, NULL)
{
}

BOOL CKPage_SchedBase::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(SchedSlot(2), TRUE);
    SetTextColor(SchedSlot(3), TRUE);
    // OnPaint fills the whole client area itself, so a separate erase would only cause flicker.
    EnableEraseBackground(FALSE);
    return TRUE;
}

CKPropertiesPages* CKPage_SchedBase::GetHost()
{
    return dynamic_cast<CKPropertiesPages*>(GetParent());
}

void CKPage_SchedBase::OnPaint()
{
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, SchedSlot(2));
    PaintExtra(&mem);
}

BEGIN_MESSAGE_MAP(CKPage_SchedSub, CKPageDlg)
    ON_WM_PAINT()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CKPage_SchedSub::CKPage_SchedSub(UINT nIDTemplate, UINT nTitleID, BOOL bTextColor)
    : CKPageDlg(nIDTemplate, NULL), m_nTitleID(nTitleID), m_bTextColor(bTextColor), m_pCaption(new CGradientBandPanel)
{
}

// Defined here because the unique_ptr needs the full CGradientBandPanel type to delete it, and the
// header only declares the class.
CKPage_SchedSub::~CKPage_SchedSub()
{
}

BOOL CKPage_SchedSub::OnInitDialog()
{
    CKPageDlg::OnInitDialog();
    SetBackgroundColor(SchedSlot(1), TRUE);
    if (m_bTextColor)
        SetTextColor(SchedSlot(3), TRUE);
    EnableEraseBackground(FALSE);
    CRect rc;
    GetClientRect(&rc);
    m_pCaption->SetRect(0, 0, rc.right, rc.bottom - 2, FALSE);
    m_pCaption->SetColors(SchedSlot(8), SchedSlot(16), SchedSlot(6), SchedSlot(1));
    m_pCaption->SetGradientColors(SchedSlot(16), SchedSlot(17));
    m_pCaption->LoadTitle(m_nTitleID);
    return TRUE;
}

void CKPage_SchedSub::OnPaint()
{
    CPaintDC dc(this);
    CMemoryDC mem(&dc);
    CRect rc;
    GetClientRect(&rc);
    mem.FillSolidRect(&rc, SchedSlot(1));
    m_pCaption->Draw(&mem);
}

void CKPage_SchedSub::OnSize(UINT nType, int cx, int cy)
{
    CKPageDlgBase::OnSize(nType, cx, cy);
    // The panel ends two pixels above the bottom edge, so a height of 200 gives 198; heights of 2
    // or less would leave it none.
    if (nType != SIZE_MINIMIZED && cy > 2)
        m_pCaption->SetRect(0, 0, cx, cy - 2, FALSE);
}
