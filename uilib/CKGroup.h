// A group box that fills its inside with a colour of its own, so that it
// blends into a coloured page.
#pragma once
#include <afxwin.h>

class CKGroup : public CButton {
public:
    CKGroup();
    virtual ~CKGroup() {}

    void SetBackgroundColor(COLORREF clr);

    COLORREF m_clrBackground;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
