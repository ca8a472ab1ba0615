/*
 * Drives a CKPropertiesPages host like a wizard: pages are inserted with an id, visited by index,
 * button or message, and the tests compare what the pages were told with what is visible.
 * HostFixture supplies the surrounding dialog, the host and a shared log that the FixturePage
 * objects write to. Take hands the log over and empties it, so a test calls it after its
 * preparation to see just the step under test. An entry such as "4101 kill 1 4102" means that page
 * A is asked to leave for index 1, id 4102. Other tests cover button layout, painting, ownership,
 * keys and colour changes.
 */
#include "CKPropertiesPages.h"

#include <gtest/gtest.h>

#include <functional>

#include "CImageButton.h"
#include "HighContrastQuery.h"
#include "PageHostFixture.h"

namespace {

const UINT A = IDD_FIXTURE_PAGE_A, B = IDD_FIXTURE_PAGE_B, C = IDD_FIXTURE_PAGE_C, D = IDD_FIXTURE_PAGE_D;
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBarColor = RGB(0x30, 0x60, 0x90);

// The bar captions are strings of the language module; the fixture pages'
// templates are the test program's own, found after it.
class LanguageModule
{
public:
    // m_hPrevious is declared first and so initialised first, which saves the old handle before
    // the body changes it. If the module cannot be loaded, the resource handle stays as it was and
    // Get returns NULL.
    LanguageModule() : m_hPrevious(AfxGetResourceHandle()), m_hLang(::LoadLibraryA("QXRLang.dll"))
    {
        if (m_hLang != NULL)
            AfxSetResourceHandle(m_hLang);
    }
    ~LanguageModule()
    {
        // The old handle goes back before the module is unloaded, so MFC is not left with a handle
        // to a freed module. The tests declare this object ahead of the fixture, so the host is
        // destroyed while the module is still loaded.
        AfxSetResourceHandle(m_hPrevious);
        if (m_hLang != NULL)
            ::FreeLibrary(m_hLang);
    }
    HINSTANCE Get() const { return m_hLang; }

private:
    HINSTANCE m_hPrevious;
    HINSTANCE m_hLang;
};

CRect ChildOf(CWnd* pWnd)
{
    return pWnd != nullptr && pWnd->m_hWnd != NULL ? CRect(ChildRect(pWnd->m_hWnd)) : CRect(0, 0, 0, 0);
}

// Reads the screen in client coordinates, so the window has to be visible and already painted. A
// clipped point gives CLR_INVALID.
COLORREF ScreenPixel(HWND hWnd, int x, int y)
{
    HDC hDC = ::GetDC(hWnd);
    COLORREF clr = ::GetPixel(hDC, x, y);
    ::ReleaseDC(hWnd, hDC);
    return clr;
}

}  // namespace

// Navigation edge cases over three pages A, B, C inserted with flag 2 and A
// current: what the pages are told, and where the host ends up.
TEST(PageHost, NavigationEdgeCases)
{
    // setUp may be null. What it logs is thrown away, so told lists what act alone causes; current
    // is the id of the page shown afterwards.
    struct Case
    {
        const char* name;
        std::function<void(HostFixture&)> setUp;
        std::function<void(HostFixture&)> act;
        UINT current;
        PageLog told;
    };
    const UINT kGo = WM_KPAGES_GOTOPAGE;
    const Case kCases[] = {
        {"Next on the last page changes nothing", [](HostFixture& f) { f.host.SetPage(2); },
         [](HostFixture& f) { f.Click(IDC_KPAGES_NEXT); }, C, {}},
        {"Previous on the first page changes nothing", nullptr, [](HostFixture& f) { f.Click(IDC_KPAGES_PREVIOUS); },
         A, {}},
        {"plain Next and Previous", nullptr,
         [](HostFixture& f) {
             f.Click(IDC_KPAGES_NEXT);
             f.Click(IDC_KPAGES_PREVIOUS);
         },
         A, {"4101 kill 1 4102", "4102 create", "4102 active first", "4102 kill 0 4101", "4101 active"}},
        {"SetPage on the current page activates it again without asking it",
         nullptr, [](HostFixture& f) { EXPECT_TRUE(f.host.SetPage(0)); }, A, {"4101 active"}},
        {"a Next target before the current page, then a plain Next",
         [](HostFixture& f) {
             // C, B and C again: now all three pages have windows and C is current, so the
             // expected log has no create lines.
             f.host.SetPage(2);
             f.host.SetPage(1);
             f.host.SetPage(2);
             f.Take();
             f.host.SetBtnNextPage(A);
         },
         [](HostFixture& f) {
             // The first click uses the target up and goes from C to A. The second has no target
             // left and goes on to the following page, B.
             f.Click(IDC_KPAGES_NEXT);
             f.Click(IDC_KPAGES_NEXT);
         },
         B, {"4103 kill 0 4101", "4101 active", "4101 kill 1 4102", "4102 active"}},
        {"a Previous target", [](HostFixture& f) { f.host.SetBtnPrivousPage(C); },
         [](HostFixture& f) { f.Click(IDC_KPAGES_PREVIOUS); }, C,
         {"4101 kill 2 4103", "4103 create", "4103 active first"}},
        {"a jump discards the targets",
         [](HostFixture& f) {
             f.host.SetBtnNextPage(A);
             f.host.SetBtnPrivousPage(C);
         },
         [kGo](HostFixture& f) {
             // The jump to B clears both targets. Had the Next target survived, the click would
             // lead to A and not on to C.
             f.host.SendMessage(kGo, 0, B);
             f.Click(IDC_KPAGES_NEXT);
         },
         C, {"4101 kill 1 4102", "4102 create", "4102 active first", "4102 kill 2 4103", "4103 create",
             "4103 active first"}},
        {"a target no page has does nothing and stays set", [](HostFixture& f) { f.host.SetBtnNextPage(9999); },
         [](HostFixture& f) {
             // The log stays empty: page A is not even asked to leave for an id that no page has.
             f.Click(IDC_KPAGES_NEXT);
             EXPECT_EQ(9999u, f.host.GetNextOverride());
         },
         A, {}},
        {"a jump to no page does nothing", nullptr,
         [kGo](HostFixture& f) { EXPECT_EQ(0, f.host.SendMessage(kGo, 0, 9999)); }, A, {}},
        {"WM_USER+1 goes to the first page", [](HostFixture& f) { f.host.SetPage(2); },
         [](HostFixture& f) { EXPECT_EQ(TRUE, f.host.SendMessage(WM_KPAGES_FIRSTPAGE, 0, 0)); }, A,
         {"4103 kill 0 4101", "4101 active"}},
        {"a refused leave keeps the page and uses the target up",
         [](HostFixture& f) {
             f.host.SetPage(1);
             static_cast<FixturePage*>(f.host.GetPage(1))->m_bRefuse = TRUE;
             f.Take();
             f.host.SetBtnNextPage(A);
         },
         [](HostFixture& f) {
             // The page is asked once for the click and once for SetPage(2), and refuses both
             // times. Asking comes before creation, so page C still has no window.
             f.Click(IDC_KPAGES_NEXT);
             EXPECT_EQ(0u, f.host.GetNextOverride());
             EXPECT_FALSE(f.host.SetPage(2));
             EXPECT_TRUE(::IsWindowVisible(f.host.GetPageHandleWnd(1)));
             EXPECT_EQ(NULL, f.host.GetPageHandleWnd(2)) << "the target is not created";
         },
         B, {"4102 kill 0 4101", "4102 kill 2 4103"}},
        {"a refusing page that sets its target again keeps it for the next click",
         [](HostFixture& f) {
             f.host.SetPage(1);
             auto* p = static_cast<FixturePage*>(f.host.GetPage(1));
             p->m_bRefuse = TRUE;
             // While it refuses, the page sets the Next target to A again. This survives only if
             // the host clears the old target before it asks the page; clearing it afterwards
             // would wipe out the new one.
             p->m_nRearmNext = A;
             f.Take();
             f.host.SetBtnNextPage(A);
         },
         [](HostFixture& f) {
             f.Click(IDC_KPAGES_NEXT);
             EXPECT_EQ(A, f.host.GetNextOverride());
             static_cast<FixturePage*>(f.host.GetPage(1))->m_bRefuse = FALSE;
             f.Click(IDC_KPAGES_NEXT);
         },
         A, {"4102 kill 0 4101", "4102 kill 0 4101", "4101 active"}},
        {"SetPage out of range", nullptr,
         [](HostFixture& f) {
             EXPECT_FALSE(f.host.SetPage(-1));
             EXPECT_FALSE(f.host.SetPage(3));
         },
         A, {}},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        LanguageModule lang;
        HostFixture f;
        ASSERT_TRUE(f.created);
        for (UINT id : {A, B, C})
            f.Add(id, KPAGE_SHOWBAR);
        // Creates and shows page A for every case, which is why no expected log contains "4101
        // create".
        ASSERT_TRUE(f.host.SetPage(0));
        if (k.setUp)
            k.setUp(f);
        f.Take();
        k.act(f);
        EXPECT_EQ(k.current, f.Current());
        EXPECT_EQ(k.told, f.Take());
        // At most one page window is visible: the current one.
        for (int i = 0; i < f.host.GetPageCount(); ++i)
            if (HWND h = f.host.GetPageHandleWnd(i))
                EXPECT_EQ(i == f.host.GetCurrentIndex(), ::IsWindowVisible(h) != FALSE) << i;
    }
}

TEST(PageHost, WithoutPagesNothingMoves)
{
    HostFixture f;
    EXPECT_EQ(0, f.host.SendMessage(WM_KPAGES_FIRSTPAGE, 0, 0));
    f.Click(IDC_KPAGES_NEXT);
    f.Click(IDC_KPAGES_PREVIOUS);
    f.host.GoNextPage();
    EXPECT_EQ(0u, f.Current());
    EXPECT_EQ(-1, f.host.GetCurrentIndex());
    EXPECT_EQ(NULL, f.host.GetPageHandleWnd(0));

    // A host that could not be created has no buttons and creates no page.
    CKPropertiesPages orphan;
    // Without a parent Create fails. The TRUE passed to InsertPage below asks for the page window
    // at once, yet none is made, because the host has no window itself.
    EXPECT_FALSE(orphan.Create(NULL, CRect(0, 0, 100, 100), 6, 0xFFFF));
    EXPECT_EQ(nullptr, orphan.GetNextButton());
    orphan.InsertPage(A, new FixturePage(A, nullptr), KPAGE_SHOWBAR, TRUE);
    EXPECT_EQ(NULL, orphan.GetPageHandleWnd(0));
}

TEST(PageHost, PagesAreCreatedOnTheirFirstVisitOrAtOnceWhenAsked)
{
    HostFixture f;
    f.Add(A, KPAGE_SHOWBAR);
    f.Add(B, KPAGE_SHOWBAR, TRUE);
    // The page is created and activated in the same call that inserts it, while it is hidden. It
    // does not become current: the index stays -1.
    EXPECT_EQ((PageLog{"4102 create", "4102 active first", "4102 active hidden"}), f.Take())
        << "created now: told before it is ever shown";
    EXPECT_EQ(-1, f.host.GetCurrentIndex());
    EXPECT_FALSE(::IsWindowVisible(f.host.GetPageHandleWnd(1)));
    EXPECT_TRUE(f.host.IsCreated(B));
    EXPECT_FALSE(f.host.IsCreated(A));

    // The first page's window once it exists (not NULL for index 0).
    EXPECT_EQ(NULL, f.host.GetPageHandleWnd(0));
    EXPECT_EQ(NULL, f.host.GetPageDlgHandle(A));
    ASSERT_TRUE(f.host.SetPage(0));
    HWND hA = f.host.GetPageHandleWnd(0);
    ASSERT_NE(nullptr, hA);
    EXPECT_EQ(hA, f.host.GetPageDlgHandle(A));
    EXPECT_EQ(f.host.m_hWnd, ::GetParent(hA));
    EXPECT_TRUE(::GetFocus() == hA || ::IsChild(hA, ::GetFocus())) << "the page takes the keyboard focus";
    EXPECT_EQ(NULL, f.host.GetPageHandleWnd(2));
    EXPECT_EQ(NULL, f.host.GetPageHandleWnd(-1));
    EXPECT_EQ(NULL, f.host.GetPageDlgHandle(9999));

    f.Take();
    ASSERT_TRUE(f.host.SetPage(1));
    EXPECT_EQ((PageLog{"4101 kill 1 4102", "4102 active"}), f.Take()) << "its first real activation sees the flag clear";
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_EQ((PageLog{"4102 kill 0 4101", "4101 active"}), f.Take()) << "a hidden page keeps its window";
    EXPECT_EQ(hA, f.host.GetPageHandleWnd(0));
}

TEST(PageHost, APageWithoutATemplateIsNotShown)
{
    HostFixture f;
    f.Add(A, KPAGE_SHOWBAR);
    f.Add(4199);  // no such dialog anywhere
    ASSERT_TRUE(f.host.SetPage(0));
    f.Take();
    EXPECT_FALSE(f.host.SetPage(1));
    EXPECT_EQ(NULL, f.host.GetPageHandleWnd(1));
    // Page A is asked to leave before the host tries to create the target, so its entry is there
    // although the move then fails.
    EXPECT_EQ((PageLog{"4101 kill 1 4199"}), f.Take());
}

TEST(PageHost, PagesComeFromTheResourceModule)
{
    // A fixture page of this program and a page template that only the
    // language module has: with the language module as resource module the
    // host finds both.
    LanguageModule lang;
    ASSERT_NE(nullptr, lang.Get());
    const UINT kIntroPage = 2023;
    ASSERT_NE(nullptr, ::FindResourceA(lang.Get(), MAKEINTRESOURCEA(kIntroPage), RT_DIALOG));
    // The program itself must not have this template. Otherwise the host could find the page
    // without the language module, and the test would prove nothing.
    ASSERT_EQ(nullptr, ::FindResourceA(::GetModuleHandleA(NULL), MAKEINTRESOURCEA(kIntroPage), RT_DIALOG));
    HostFixture f;
    f.Add(kIntroPage);
    EXPECT_TRUE(f.host.SetPage(0));
    EXPECT_NE(nullptr, f.host.GetPageHandleWnd(0));
}

TEST(PageHost, ButtonBarByCreationFlags)
{
    LanguageModule lang;
    struct Case
    {
        UINT flags;
        bool next, previous, third;
    };
    // The buttons appear for 6 and 14, and 14 adds the third one. 2, 4 or 8 alone gives none.
    const Case kCases[] = {
        {6, true, true, false}, {14, true, true, true}, {2, false, false, false}, {4, false, false, false},
        {8, false, false, false}, {0, false, false, false},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.flags);
        HostFixture f(k.flags, 400, 300);
        EXPECT_EQ(k.next, f.host.GetNextButton() != nullptr);
        EXPECT_EQ(k.previous, f.host.GetPreviousButton() != nullptr);
        EXPECT_EQ(k.third, f.host.GetThirdButton() != nullptr);
        // The return value tells whether there was a button to enable.
        EXPECT_EQ(k.next ? TRUE : FALSE, f.host.EnableNextButton(TRUE));
        EXPECT_EQ(k.previous ? TRUE : FALSE, f.host.EnablePreviousButton(TRUE));
        if (!k.next)
            continue;
        CRect next = ChildOf(f.host.GetNextButton()), previous = ChildOf(f.host.GetPreviousButton());
        // In a host 400 wide, Next spans 290 to 390 and Previous 185 to 285, with 5 pixels between
        // them. A third button takes 295 to 395, which moves Next to 190..290 and Previous to
        // 85..185. They are 20 high and end 2 above the bottom edge.
        int nextRight = k.third ? 400 - 110 : 400 - 10;
        EXPECT_EQ(CRect(nextRight - 100, 300 - 22, nextRight, 300 - 2), next);
        EXPECT_EQ(CRect(nextRight - 205, 300 - 22, nextRight - 105, 300 - 2), previous);
        CString caption;
        f.host.GetNextButton()->GetWindowText(caption);
        EXPECT_STREQ("&Next >", caption);
        f.host.GetPreviousButton()->GetWindowText(caption);
        EXPECT_STREQ("< &Previous", caption);
        if (k.third) {
            EXPECT_EQ(CRect(400 - 105, 300 - 22, 400 - 5, 300 - 2), ChildOf(f.host.GetThirdButton()));
            f.host.GetThirdButton()->GetWindowText(caption);
            EXPECT_STREQ("E&xit", caption);
        }
        // They follow the host's size.
        f.host.MoveWindow(0, 0, 300, 200);
        EXPECT_EQ(200 - 22, ChildOf(f.host.GetNextButton()).top);
        EXPECT_EQ((k.third ? 300 - 110 : 300 - 10), ChildOf(f.host.GetNextButton()).right);
    }
}

TEST(PageHost, CaptionsAndImagesOfTheStepButtons)
{
    // Four state images side by side.
    HDC hScreen = ::GetDC(NULL);
    HBITMAP hStrip = ::CreateCompatibleBitmap(hScreen, 4 * 20, 16);
    ::ReleaseDC(NULL, hScreen);
    for (bool highContrast : {false, true}) {
        SCOPED_TRACE(highContrast ? "high contrast" : "normal");
        // A fixed answer replaces the system setting for this round. The query is shared by the
        // whole program, so it is set back with NULL at the end of the round.
        if (highContrast)
            SetHighContrastQuery([]() -> BOOL { return TRUE; });
        HostFixture f(0);  // the window around; the host under test is made here
        CKPropertiesPages host;
        // Captions and images are set before Create, so the host has to keep them until it has
        // buttons to put them on.
        host.SetTextPrevious("Back");
        host.SetTextNext("Onwards");
        host.SetNextImage(hStrip);
        ASSERT_TRUE(host.Create(&f.dlg, CRect(0, 0, 400, 300), 6, 0xFFFF));
        CString next, previous;
        host.GetNextButton()->GetWindowText(next);
        host.GetPreviousButton()->GetWindowText(previous);
        EXPECT_STREQ("Back", previous);
        EXPECT_NE(3, host.GetPreviousButton()->m_nBorderStyle) << "no Previous images: a framed button";
        if (highContrast) {
            EXPECT_STREQ("Onwards", next);
            EXPECT_NE(3, host.GetNextButton()->m_nBorderStyle);
        } else {
            EXPECT_STREQ("", next) << "the images stand in for the caption";
            EXPECT_EQ(3, host.GetNextButton()->m_nBorderStyle);
        }
        host.DestroyWindow();
        SetHighContrastQuery(NULL);
    }
    ::DeleteObject(hStrip);  // the host keeps its own copy
}

TEST(PageHost, TheBarComesAndGoesWithThePages)
{
    HostFixture f;
    f.Add(A, KPAGE_SHOWBAR);
    f.Add(B, KPAGE_HIDEBAR);
    f.Add(C, 0);
    auto pageRect = [&f]() { return CRect(ChildRect(f.host.GetPageHandleWnd(f.host.GetCurrentIndex()))); };
    ASSERT_TRUE(f.host.SetPage(0));
    // The bar takes the lowest 25 of the 300 rows, which leaves 275 for the page.
    EXPECT_EQ(CRect(0, 0, 400, 300 - 25), pageRect());

    // The current page is resized at once, without a page change.
    f.host.SetControlVisible(FALSE);
    EXPECT_EQ(CRect(0, 0, 400, 300), pageRect()) << "without the bar the page takes the whole client area";
    EXPECT_FALSE(f.host.GetNextButton()->IsWindowVisible());

    ASSERT_TRUE(f.host.SetPage(2));  // flag 0 leaves the bar as it is
    EXPECT_FALSE(f.host.IsControlVisible());
    EXPECT_EQ(CRect(0, 0, 400, 300), pageRect());
    ASSERT_TRUE(f.host.SetPage(0));
    EXPECT_TRUE(f.host.IsControlVisible());
    EXPECT_TRUE(f.host.GetNextButton()->IsWindowVisible());
    EXPECT_EQ(CRect(0, 0, 400, 275), pageRect());
    ASSERT_TRUE(f.host.SetPage(1));
    EXPECT_FALSE(f.host.IsControlVisible());
    EXPECT_EQ(CRect(0, 0, 400, 300), pageRect());

    // Showing the bar enables both buttons again.
    f.host.EnableNextButton(FALSE);
    // wParam 1 shows the bar along with the jump, 2 hides it, and 0 leaves it to the flags of the
    // page.
    f.host.SendMessage(WM_KPAGES_GOTOPAGE, 1, A);
    EXPECT_TRUE(f.host.GetNextButton()->IsWindowEnabled());
    EXPECT_TRUE(f.host.IsControlVisible());
    // wParam 2 wins over KPAGE_SHOWBAR of page A, so the bar goes away although a jump to the same
    // page has just shown it.
    f.host.SendMessage(WM_KPAGES_GOTOALT, 2, 0);  // secondary ids are 0: the first page
    EXPECT_EQ(A, f.Current());
    EXPECT_FALSE(f.host.IsControlVisible());
    f.host.SendMessage(WM_KPAGES_GOTOALT, 1, 0);
    EXPECT_TRUE(f.host.IsControlVisible());
    f.host.SendMessage(WM_KPAGES_GOTOPAGE, 0, C);
    EXPECT_TRUE(f.host.IsControlVisible()) << "wParam 0 leaves the bar to the page's flags";
}

TEST(PageHost, PaintsTheBarAndTheFooterBitmap)
{
    HDC hScreen = ::GetDC(NULL);
    HBITMAP hFooter = ::CreateCompatibleBitmap(hScreen, 30, 12);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    // The old bitmap is selected back before the DC is deleted, because a bitmap can be in one DC
    // at a time and the host has to be able to draw this one.
    HGDIOBJ hOld = ::SelectObject(hMem, hFooter);
    RECT rc = {0, 0, 30, 12};
    HBRUSH hRed = ::CreateSolidBrush(kRed);
    ::FillRect(hMem, &rc, hRed);
    ::DeleteObject(hRed);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    ::ReleaseDC(NULL, hScreen);

    for (bool highContrast : {false, true}) {
        SCOPED_TRACE(highContrast ? "high contrast" : "normal");
        if (highContrast)
            SetHighContrastQuery([]() -> BOOL { return TRUE; });
        HostFixture f;
        f.host.SetControlColorBg(kBarColor);
        // FALSE leaves the bitmap with the test. Both rounds of the loop use it, so the first host
        // must not delete it.
        f.host.SetFooterImage(hFooter, FALSE);
        f.host.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(RGB(255, 255, 255), ScreenPixel(f.host.m_hWnd, 200, 100)) << "the empty page area is white";
        EXPECT_EQ(kBarColor, ScreenPixel(f.host.m_hWnd, 200, 300 - 24));
        // The bar starts at y = 275. The footer of 30 by 12 pixels sits 5 rows below that at the
        // left edge, in rows 280 to 291 and columns 0 to 29. The probes take two of its corners
        // and the pixels just above and to the right of it. High contrast leaves the footer out,
        // so the bar colour shows there.
        EXPECT_EQ(kBarColor, ScreenPixel(f.host.m_hWnd, 5, 300 - 25 + 4));
        EXPECT_EQ(highContrast ? kBarColor : kRed, ScreenPixel(f.host.m_hWnd, 5, 300 - 25 + 5));
        EXPECT_EQ(highContrast ? kBarColor : kRed, ScreenPixel(f.host.m_hWnd, 29, 300 - 25 + 16));
        EXPECT_EQ(kBarColor, ScreenPixel(f.host.m_hWnd, 30, 300 - 25 + 5));
        SetHighContrastQuery(NULL);
    }
    EXPECT_EQ(UINT(OBJ_BITMAP), ::GetObjectType(hFooter)) << "a footer the host does not own is kept";
    ::DeleteObject(hFooter);
}

TEST(PageHost, DestroyingTheHostDestroysAndDeletesEveryPageOnceAndAnOwnedFooter)
{
    HBITMAP hFooter = ::CreateBitmap(8, 8, 1, 32, NULL);
    std::vector<HWND> windows;
    int deleted = 0;
    {
        HostFixture f;
        f.Add(A, KPAGE_SHOWBAR);
        f.Add(B, KPAGE_SHOWBAR, TRUE);
        f.Add(C, KPAGE_SHOWBAR);  // never created
        f.host.SetFooterImage(hFooter, TRUE);
        ASSERT_TRUE(f.host.SetPage(0));
        // The handles are copied now, because after DestroyWindow the host has no pages and no
        // Next button to ask.
        windows = {f.host.GetPageHandleWnd(0), f.host.GetPageHandleWnd(1), f.host.GetNextButton()->m_hWnd};
        f.host.DestroyWindow();
        // Page C had no window, yet its object is deleted too.
        EXPECT_EQ(3, f.deleted);
        EXPECT_EQ(0, f.host.GetPageCount());
        EXPECT_EQ(nullptr, f.host.GetNextButton());
        deleted = f.deleted;
    }
    EXPECT_EQ(3, deleted) << "nothing is deleted twice";
    for (HWND h : windows)
        EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(0u, ::GetObjectType(hFooter)) << "the host owned the footer and deleted it";
}

TEST(PageHost, DestroyPagePutsAFreshPageInItsPlace)
{
    HostFixture f;
    f.Add(A, KPAGE_SHOWBAR);
    f.Add(B, KPAGE_SHOWBAR);
    // Visiting B and going back to A leaves B with a hidden window, so DestroyPage has a window to
    // destroy and not just an object.
    ASSERT_TRUE(f.host.SetPage(1));
    ASSERT_TRUE(f.host.SetPage(0));
    HWND hOld = f.host.GetPageHandleWnd(1);
    CKPageDlg* pOld = f.host.GetPage(1);
    f.Take();
    // The replacement is allocated while the old page still exists, so the two cannot share an
    // address and comparing the pointers below means something. It takes over index 1 and has no
    // window until its first visit.
    f.host.DestroyPage(B, new FixturePage(B, &f.log, &f.deleted));
    EXPECT_FALSE(::IsWindow(hOld));
    EXPECT_EQ(1, f.deleted);
    EXPECT_NE(pOld, f.host.GetPage(1));
    EXPECT_FALSE(f.host.IsCreated(B));
    ASSERT_TRUE(f.host.SetPage(1));
    EXPECT_EQ((PageLog{"4101 kill 1 4102", "4102 create", "4102 active first"}), f.Take());

    // No page has this id, so the host deletes the replacement it was given: the counter goes from
    // 1 to 2.
    f.host.DestroyPage(9999, new FixturePage(D, &f.log, &f.deleted));
    EXPECT_EQ(2, f.deleted) << "a replacement for no page is not leaked";
}

TEST(PageHost, EnterAndEscCloseNeitherThePageNorTheWindowAroundTheHost)
{
    HostFixture f;
    f.Add(A, KPAGE_SHOWBAR);
    ASSERT_TRUE(f.host.SetPage(0));
    HWND hPage = f.host.GetPageHandleWnd(0);
    HWND hEdit = ::GetDlgItem(hPage, IDC_FIXTURE_EDIT);
    ::SetFocus(hEdit);
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        // The message is aimed at the edit control and climbs from there through the page and the
        // host to the outer dialog. A dialog on that way could take Enter or Esc as a request to
        // close. lParam 1 is a repeat count of one.
        MSG msg = {hEdit, WM_KEYDOWN, key, 1};
        // As the application's message loop hands keys down the window tree.
        if (!CWnd::WalkPreTranslateTree(f.dlg.m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // Lets posted messages run, so a close requested that way would show in the checks below.
        qxtest::PumpMessages();
    }
    ::SendMessageA(hPage, WM_COMMAND, IDOK, 0);
    ::SendMessageA(hPage, WM_COMMAND, IDCANCEL, 0);
    qxtest::PumpMessages();
    EXPECT_EQ(0, f.dlg.m_nEnded);
    EXPECT_TRUE(::IsWindowVisible(hPage));
    EXPECT_EQ(A, f.Current());
}

namespace {

// A page that takes its colour from a shared value whenever the colours
// change, as the pages of the program do.
COLORREF g_pageColor = RGB(200, 0, 0);

// Reads g_pageColor at creation and again on WM_USER + 200, so an existing page can change colour
// without a new window. m_nInits counts the creations, which lets the test tell a recoloured page
// from a rebuilt one.
class ColourPage : public FixturePage
{
public:
    ColourPage(UINT nID, PageLog* pLog) : FixturePage(nID, pLog) {}
    BOOL OnInitDialog() override
    {
        FixturePage::OnInitDialog();
        SetBackgroundColor(g_pageColor, TRUE);
        ++m_nInits;
        return TRUE;
    }
    int m_nInits = 0;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_USER + 200) {
            SetBackgroundColor(g_pageColor, TRUE);
            *pResult = 0;
            return TRUE;
        }
        return FixturePage::OnWndMsg(message, wParam, lParam, pResult);
    }
};

}  // namespace

TEST(PageHost, AColourChangeReachesEveryCreatedPageWithoutRecreatingIt)
{
    HostFixture f;
    auto* pA = new ColourPage(A, &f.log);
    auto* pB = new ColourPage(B, &f.log);
    f.host.InsertPage(A, pA, KPAGE_SHOWBAR, FALSE);
    f.host.InsertPage(B, pB, KPAGE_SHOWBAR, FALSE);
    // Both pages are visited to give them windows. A ends up current and B hidden.
    ASSERT_TRUE(f.host.SetPage(1));
    ASSERT_TRUE(f.host.SetPage(0));
    HWND hA = pA->m_hWnd, hB = pB->m_hWnd;
    EXPECT_EQ(RGB(200, 0, 0), ScreenPixel(hA, 300, 200));

    g_pageColor = RGB(0, 0, 200);
    // The message goes down the window tree below the dialog and so reaches the hidden page B as
    // well. The two TRUE values make it pass through all levels, but just to windows that have a
    // CWnd in MFC's permanent map.
    f.dlg.SendMessageToDescendants(WM_USER + 200, 0, 0, TRUE, TRUE);
    // UpdateWindow after this call paints what is still invalid, so the pixel is read from the new
    // picture.
    f.host.UpdateAllPages();
    ::UpdateWindow(hA);
    EXPECT_EQ(RGB(0, 0, 200), ScreenPixel(hA, 300, 200)) << "the current page";
    ASSERT_TRUE(f.host.SetPage(1));
    EXPECT_EQ(RGB(0, 0, 200), ScreenPixel(hB, 300, 200)) << "the page that was hidden";
    // Unchanged handles and one init per page show that the pages were recoloured and not created
    // again.
    EXPECT_EQ(hA, pA->m_hWnd);
    EXPECT_EQ(hB, pB->m_hWnd);
    EXPECT_EQ(1, pA->m_nInits);
    EXPECT_EQ(1, pB->m_nInits);
    // The value outlives this test, so the starting colour goes back for a later run.
    g_pageColor = RGB(200, 0, 0);
}
