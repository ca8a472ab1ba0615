// Pages in a page host inside a top-level window, as the main dialog holds
// them; fixture pages of each caption look.
#pragma once
#include <afxwin.h>

#include <vector>

#include "CColorScheme.h"
#include "CKPageFrame.h"
#include "CKPageItem.h"
#include "CKPropertiesPages.h"
#include "CStaticTitle.h"
#include "TestDialogs.h"
#include "TestSupport.h"
#include "resource.h"
#include "test_frame_res.h"

// A sub page that counts its own initializations, so a test can tell whether a page was created,
// and whether it was created again on a later visit.
class FrameSubPage : public CKPageFrame
{
public:
    explicit FrameSubPage(UINT nID) : CKPageFrame(nID, KPageCaption::SubPage, IDS_PROGRAM_OE, "FrameSubPage") {}
    int m_nInits = 0;

protected:
    BOOL OnInitDialog() override
    {
        ++m_nInits;
        return CKPageFrame::OnInitDialog();
    }
};

class FrameTopPage : public CKPageFrame
{
public:
    FrameTopPage() : CKPageFrame(IDD_FRAME_TOP, KPageCaption::TopLevel, IDS_PROGRAM_OUTLOOK, "FrameTopPage")
    {
        // Only the address is handed over here; the control has no window until DoDataExchange
        // attaches it.
        AddStaticTitle(&m_heading);
    }
    int Tip(UINT nControlID, LPCSTR lpszPage) { return ShowHtmlTip(nControlID, lpszPage); }
    CStaticTitle m_heading;
    // Null until InsertSubPages has run, so tests may use these two only after the inner host has
    // been filled.
    FrameSubPage* m_pSubA = nullptr;
    FrameSubPage* m_pSubB = nullptr;
    int m_nInits = 0;

protected:
    BOOL HasInnerHost() const override { return TRUE; }
    void InsertSubPages(CKPropertiesPages& host) override
    {
        host.InsertPage(IDD_FRAME_SUB_A, m_pSubA = new FrameSubPage(IDD_FRAME_SUB_A), KPAGE_HIDEBAR, FALSE);
        host.InsertPage(IDD_FRAME_SUB_B, m_pSubB = new FrameSubPage(IDD_FRAME_SUB_B), KPAGE_HIDEBAR, FALSE);
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        CKPageFrame::DoDataExchange(pDX);
        // Gives m_heading its window handle, which OnInitDialog needs for the anchor.
        DDX_Control(pDX, IDC_FRAME_HEADING, m_heading);
    }
    BOOL OnInitDialog() override
    {
        ++m_nInits;
        // The base comes first: the inner host and the handle of the heading are both used below.
        CKPageFrame::OnInitDialog();
        // Held at two opposite corners, the host area grows both ways with the page, while the
        // heading below grows in width only.
        AddAnchor(GetDlgItem(IDC_KPAGE_HOST_PLACEHOLDER)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
        AddAnchor(m_heading.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
        GetInnerHost()->SetPage(0);
        return TRUE;
    }
};

// An item page over a tree whose items the "handler" makes: a parent with
// two children, each child 100 bytes.
class FrameItemPage : public CKPageItem
{
public:
    FrameItemPage() : CKPageItem(IDD_FRAME_ITEM, IDS_PROGRAM_EUDORA, "FrameItemPage", KItemSelection::Tree, 2032, 3) {}
    int m_nFills = 0;
    int m_nTotals = 0;
    BOOL m_bTreeFails = FALSE;
    HTREEITEM m_hParent = NULL;

protected:
    // A test sets m_bTreeFails before the page is initialized to see how the base copes with a
    // page that has no tree.
    BOOL CreateTree() override { return m_bTreeFails ? FALSE : CKPageItem::CreateTree(); }
    void FillSelection() override
    {
        ++m_nFills;
        m_hParent = m_tree.InsertItem("Folder");
        m_tree.InsertItem("a.txt", m_hParent);
        m_tree.InsertItem("b.txt", m_hParent);
        // The walk starts at the parent and goes on to both children. Each gets an explicit
        // unchecked image, because a tree item whose state image is 0 shows no box.
        for (HTREEITEM h = m_hParent; h != NULL; h = m_tree.GetNextItemEx(h))
            m_tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK);
    }
    void AddTotals(ULONGLONG& size, int& count) override
    {
        ++m_nTotals;
        // Only leaves count. With the folder and both files checked the result is 200 bytes and 2
        // items, not 300 and 3.
        for (HTREEITEM h = m_tree.GetFirstCheckedItem(); h != NULL; h = m_tree.GetNextCheckedItem(h))
            if (!m_tree.ItemHasChildren(h)) {
                size += 100;
                ++count;
            }
    }
};

// Enter and Escape would otherwise end the dialog under a running test; here they are only
// counted.
class FrameWindow : public CDialog
{
public:
    FrameWindow() : CDialog(IDD_FRAME_WINDOW) {}
    int m_nEnded = 0;

protected:
    void OnOK() override { ++m_nEnded; }
    void OnCancel() override { ++m_nEnded; }
};

struct FrameFixture
{
    FrameFixture(int cx = 500, int cy = 400)
    {
        wnd.Create(IDD_FRAME_WINDOW, NULL);
        SetClientSize(wnd.m_hWnd, cx, cy);
        wnd.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        // The window must exist and have its size first, as it is the parent and the host fills
        // its client area.
        host.Create(&wnd, CRect(0, 0, cx, cy), KPAGES_NEXT | KPAGES_PREVIOUS, 0xFFFF);
        qxtest::PumpMessages();
    }
    ~FrameFixture()
    {
        // A test may have destroyed the window itself.
        if (::IsWindow(wnd.m_hWnd))
            wnd.DestroyWindow();
    }
    // Returns the page in its own type, so a test can create, insert and keep it in one statement.
    template <class T>
    T* Add(UINT nID, T* pPage, UINT nFlags = KPAGE_SHOWBAR)
    {
        host.InsertPage(nID, pPage, nFlags, FALSE);
        return pPage;
    }

    // Members are destroyed in reverse order, so this one outlives the window and the host.
    qxtest::AllowDialogs allow;
    FrameWindow wnd;
    CKPropertiesPages host;
};

// Reads client coordinates from the screen image. Pending painting is forced first, or the pixel
// could be an old one.
inline COLORREF WindowPixel(HWND hWnd, int x, int y)
{
    ::UpdateWindow(hWnd);
    HDC hDC = ::GetDC(hWnd);
    COLORREF clr = ::GetPixel(hDC, x, y);
    ::ReleaseDC(hWnd, hDC);
    return clr;
}

// Puts the colour scheme back after a test changed it.
class SavedColors
{
public:
    SavedColors() { memcpy(m_slots, theColors.m_Slots, sizeof(m_slots)); }
    ~SavedColors() { memcpy(theColors.m_Slots, m_slots, sizeof(m_slots)); }

private:
    DWORD m_slots[CColorScheme::kSlotCount];
};
