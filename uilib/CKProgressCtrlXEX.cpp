/*
 * Keeps the range and running total in 64 bits and hands the base bar a position that fits an int.
 * SetRange decides whether values are scaled, and SetPos, which adds the section base, follows
 * that decision; so the range is set before positions are.
 */
#include "CKProgressCtrlXEX.h"

namespace {
const ULONGLONG kControlMax = 0x7FFFFFFF;  // the largest position the control holds
}

CKProgressCtrlXEX::CKProgressCtrlXEX() : m_ullLower(0), m_ullUpper(0)
{
    ClearLongProgress();
}

void CKProgressCtrlXEX::ClearLongProgress()
{
    m_ullTotal = 0;
    m_ullSectionBase = 0;
    m_bScaled = FALSE;
}

void CKProgressCtrlXEX::SetRange(ULONGLONG ullLower, ULONGLONG ullUpper)
{
    m_ullLower = ullLower;
    m_ullUpper = ullUpper;
    // When scaling, the control's range starts at 0 and ullLower plays no part.
    m_bScaled = ullUpper >= kControlMax;
    if (m_bScaled)
        CKProgressCtrlX::SetRange(0, (int)kControlMax, 1);
    else
        CKProgressCtrlX::SetRange((int)(DWORD)ullLower, (int)(DWORD)ullUpper, 1);
}

void CKProgressCtrlXEX::SetPos(ULONGLONG ullPos)
{
    m_ullTotal = m_ullSectionBase + ullPos;
    int nPos;
    if (m_bScaled) {
        // With an upper limit of 4294967296, a total of 2147483648 is half and becomes 1073741823.
        double dPos = (double)m_ullTotal / (double)m_ullUpper * (double)kControlMax;
        if (dPos > (double)kControlMax)
            dPos = (double)kControlMax;
        nPos = (int)dPos;
    } else {
        nPos = (int)(DWORD)m_ullTotal;
    }
    CKProgressCtrlX::SetPos(nPos);
}

void CKProgressCtrlXEX::SetPosMax()
{
    if (m_bScaled) {
        CKProgressCtrlX::SetPos((int)kControlMax);
    } else if (m_ullUpper == 0) {
        // A range of 0..0 would paint no bar, so a full one needs a range of its own.
        CKProgressCtrlX::SetRange(0, 100, m_nStep);
        CKProgressCtrlX::SetPos(100);
    } else {
        CKProgressCtrlX::SetPos((int)(DWORD)m_ullUpper);
    }
    RedrawNow();
}

void CKProgressCtrlXEX::SetPosMin()
{
    CKProgressCtrlX::SetPos(0);
    RedrawNow();
}

void CKProgressCtrlXEX::RedrawNow()
{
    if (GetSafeHwnd())
        RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
