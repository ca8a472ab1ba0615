// A list box that keeps its horizontal extent as wide as its widest line, so
// long folder paths can be scrolled into view (the control needs
// WS_HSCROLL). Item data works as in any list box.
#pragma once
#include <afxwin.h>

class CHListBox : public CListBox
{
    DECLARE_DYNAMIC(CHListBox)
public:
    CHListBox();

    int AddString(LPCSTR lpszItem);
    int InsertString(int nIndex, LPCSTR lpszItem);
    int DeleteString(UINT nIndex);
    void ResetContent();

    // The widest line in pixels, as last measured (0 when empty).
    int GetWidestLine() const { return m_nWidest; }

protected:
    int MeasureLine(LPCSTR lpszItem) const;
    // Measures every line again; a deleted line may have been the widest.
    void RecalcExtent();
    void Grow(LPCSTR lpszItem);

    int m_nWidest;
};
