// Keeps child controls in place as their window is resized: each control's
// corners are anchored to points given in percent of the client area, plus a
// fixed margin in pixels taken when the anchor is added. A mix-in: the window
// class derives from it and names itself through GetResizableWnd.
#pragma once
#include <afxwin.h>
#include <afxtempl.h>

// Anchor points (x, y) in percent of the client width and height.
static const CSize ANCHOR_TOP_LEFT(0, 0);
static const CSize ANCHOR_TOP_CENTER(50, 0);
static const CSize ANCHOR_TOP_RIGHT(100, 0);
static const CSize ANCHOR_MIDDLE_LEFT(0, 50);
static const CSize ANCHOR_MIDDLE_CENTER(50, 50);
static const CSize ANCHOR_MIDDLE_RIGHT(100, 50);
static const CSize ANCHOR_BOTTOM_LEFT(0, 100);
static const CSize ANCHOR_BOTTOM_CENTER(50, 100);
static const CSize ANCHOR_BOTTOM_RIGHT(100, 100);
static const CSize ANCHOR_TOP_QUARTER(25, 0);
static const CSize ANCHOR_BOTTOM_QUARTER(25, 100);
static const CSize ANCHOR_TOP_THREE_QUARTERS(75, 0);
static const CSize ANCHOR_BOTTOM_THREE_QUARTERS(75, 100);
// As a bottom-right anchor: the same as the top-left one (moves, keeps its size).
static const CSize ANCHOR_NONE(-1, -1);
static const CSize NOANCHOR(-1, -1);

struct LayoutInfo
{
    HWND hWnd;         // NULL for a callback entry
    UINT nCallbackID;  // 0 for an anchor
    BOOL bIsListBox;
    BOOL bNeedsRefresh;
    CSize sizeTypeTL;    // top-left anchor, percent
    CSize sizeMarginTL;  // left and top margins, pixels
    CSize sizeTypeBR;    // bottom-right anchor, percent
    CSize sizeMarginBR;  // right and bottom margins, pixels

    LayoutInfo() : hWnd(NULL), nCallbackID(0), bIsListBox(FALSE), bNeedsRefresh(FALSE) {}
};

// The arithmetic both resizable classes share (integer percent, quotients
// truncated toward zero).
void ResizableTakeMargins(LayoutInfo& li, const CRect& rcCtrl, const CRect& rcTotal);
CRect ResizablePlace(const LayoutInfo& li, const CRect& rcTotal);
// The child's window rectangle in client coordinates of hParent.
CRect ResizableChildRect(HWND hChild, HWND hParent);
// A list box scrolled near its right end must be repainted whole when it
// widens, or its visible columns are left stale.
BOOL ResizableListBoxNeedsRefresh(HWND hListBox, const CRect& rcOld, const CRect& rcNew);
// The SetWindowPos flags of a move from rcOld to rcNew.
UINT ResizableMoveFlags(const CRect& rcOld, const CRect& rcNew, BOOL bNoCopyBits);
// Adds one move to a deferred batch; moves the window at once when the batch
// could not be had, so a failed batch never loses a placement.
HDWP ResizableDefer(HDWP hdwp, HWND hWnd, const CRect& rc, UINT flags);
// The window's class name, "" when it cannot be read.
CString ResizableClassName(HWND hWnd);

class CResizableLayout
{
public:
    CResizableLayout();
    virtual ~CResizableLayout();

    virtual BOOL LikesClipping(HWND hWnd);
    virtual BOOL NeedsRefresh(HWND hWnd);
    virtual void GetTotalClientRect(LPRECT lpRect);
    // Fills a callback entry's placement (hWnd, anchors, margins); FALSE skips it.
    virtual BOOL ArrangeLayoutCallback(LayoutInfo& layout);
    virtual CWnd* GetResizableWnd() = 0;

    int GetAnchorCount() const { return (int)m_arrLayout.GetSize(); }
    const LayoutInfo& GetAnchor(int nIndex) const { return m_arrLayout[nIndex]; }

protected:
    void AddAnchor(HWND hWnd, CSize sizeTypeTL, CSize sizeTypeBR = ANCHOR_NONE);
    // An entry placed by ArrangeLayoutCallback, told apart by nCallbackID.
    void AddAnchorCallback(UINT nCallbackID);
    void RemoveAnchor(HWND hWnd);
    void RemoveAllAnchors();
    void ArrangeLayout();
    // Cuts the children that like clipping out of pDC's clip region and adds
    // the others back, before the owner fills its background.
    void ClipChildren(CDC* pDC);

    CArray<LayoutInfo, const LayoutInfo&> m_arrLayout;
    int m_iFirstCallback;  // plain anchors come first
};
