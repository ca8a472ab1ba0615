/*
 * Widens the horizontal extent whenever an added line measures more than the widest so far.
 * Deleting a line measures the rest again, as only the maximum is remembered.
 */
#include "CHListBox.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CHListBox, CListBox)

namespace {

// Room for the caret and the border beyond the text itself.
const int kExtentMargin = 6;

}  // namespace

CHListBox::CHListBox() : m_nWidest(0) {}

int CHListBox::MeasureLine(LPCSTR lpszItem) const
{
    if (m_hWnd == NULL || lpszItem == NULL)
        return 0;
    HDC hdc = ::GetDC(m_hWnd);
    if (hdc == NULL)
        return 0;
    // A fresh DC carries the system font, so the list's own font is selected to measure what is
    // drawn.
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ hOld = hFont != NULL ? ::SelectObject(hdc, hFont) : NULL;
    SIZE size = {};
    ::GetTextExtentPoint32A(hdc, lpszItem, lstrlenA(lpszItem), &size);
    if (hOld != NULL)
        ::SelectObject(hdc, hOld);
    ::ReleaseDC(m_hWnd, hdc);
    return size.cx + kExtentMargin;
}

void CHListBox::Grow(LPCSTR lpszItem)
{
    const int width = MeasureLine(lpszItem);
    // A shorter line changes nothing, which keeps adding cheap.
    if (width > m_nWidest) {
        m_nWidest = width;
        SetHorizontalExtent(m_nWidest);
    }
}

void CHListBox::RecalcExtent()
{
    int widest = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CString line;
        GetText(i, line);
        widest = std::max(widest, MeasureLine(line));
    }
    m_nWidest = widest;
    SetHorizontalExtent(m_nWidest);
}

int CHListBox::AddString(LPCSTR lpszItem)
{
    const int index = CListBox::AddString(lpszItem);
    // Errors are negative, so a line that was not stored is not measured.
    if (index >= 0)
        Grow(lpszItem);
    return index;
}

int CHListBox::InsertString(int nIndex, LPCSTR lpszItem)
{
    const int index = CListBox::InsertString(nIndex, lpszItem);
    if (index >= 0)
        Grow(lpszItem);
    return index;
}

int CHListBox::DeleteString(UINT nIndex)
{
    const int left = CListBox::DeleteString(nIndex);
    // The result is the number of lines left; 0 is a success and brings the extent down to 0.
    if (left >= 0)
        RecalcExtent();
    return left;
}

void CHListBox::ResetContent()
{
    CListBox::ResetContent();
    m_nWidest = 0;
    SetHorizontalExtent(0);
}
