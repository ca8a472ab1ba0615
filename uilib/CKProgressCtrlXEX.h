// A progress bar for 64-bit counts (archive sizes in bytes): ranges that do not
// fit the control are scaled onto 0 .. 0x7FFFFFFF, and sections let a run of
// several phases keep one growing total.
#pragma once
#include "CKProgressCtrlX.h"

class CKProgressCtrlXEX : public CKProgressCtrlX
{
public:
    CKProgressCtrlXEX();

    void SetRange(ULONGLONG ullLower, ULONGLONG ullUpper);
    void SetPos(ULONGLONG ullPos);  // counts on from the section base
    void SetLastSection(ULONGLONG ullBase) { m_ullSectionBase = ullBase; }
    ULONGLONG GetPos_Total() const { return m_ullTotal; }
    void SetPosMax();  // the total stays as it is
    void SetPosMin();
    // The range is kept: callers set it again next.
    void ClearLongProgress();

    ULONGLONG m_ullLower;
    ULONGLONG m_ullUpper;
    ULONGLONG m_ullTotal;
    ULONGLONG m_ullSectionBase;
    BOOL m_bScaled;

private:
    void RedrawNow();
};
