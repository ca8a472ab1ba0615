/*
 * Lays a page's tree out in screen pixels, cuts the layout into sheets and paints each one scaled
 * onto a printer or into a modal preview window. PrintHtmlDocument and ShowHtmlPrintPreview share
 * HtmlPageBreaks for the cutting and PaintSheet for the drawing, and differ in where the sheet
 * size comes from. A print runs BeginDocument, then BeginPage and EndPage for each sheet, then
 * EndDocument. The preview keeps its state in a Preview owned by ShowHtmlPrintPreview, whose
 * message loop outlasts the window. Its Print button lays the page out afresh for the chosen
 * printer.
 */
#include "HtmlPrint.h"

#include <commdlg.h>

#include <algorithm>
#include <memory>

#include "HtmlLayout.h"

const char kHtmlPreviewClass[] = "QxHtmlPrintPreview";

namespace {

// Falls back to 96 when there is no screen DC or it reports nothing usable, so callers can divide
// by the result.
int ScreenDpi()
{
    HDC screen = ::GetDC(NULL);
    const int dpi = screen != NULL ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != NULL)
        ::ReleaseDC(NULL, screen);
    return dpi > 0 ? dpi : 96;
}

// One sheet of the layout, scaled by num/den from layout pixels to device
// units, its printable area's corner at origin (device units).
void PaintSheet(HDC hdc, const CHtmlLayout& layout, const std::pair<int, int>& sheet, int width, POINT origin,
                int num, int den)
{
    // The save and restore pair undoes the mapping and the clipping, so the DC comes back as it
    // was given.
    const int saved = ::SaveDC(hdc);
    ::SetMapMode(hdc, MM_ANISOTROPIC);
    ::SetWindowExtEx(hdc, den, den, NULL);
    ::SetViewportExtEx(hdc, num, num, NULL);
    ::SetViewportOrgEx(hdc, origin.x, origin.y, NULL);
    // From here on coordinates are layout pixels. The sheet may be shorter than the page, and the
    // clip keeps the line moved to the next sheet from showing at the bottom of this one.
    const int height = sheet.second - sheet.first;
    ::IntersectClipRect(hdc, 0, 0, width, height);
    const RECT clip = {0, 0, width, height};
    // The sheet's top is passed as the scroll position, which brings it to the origin.
    layout.Paint(hdc, sheet.first, clip);
    ::RestoreDC(hdc, saved);
}

HDC DefaultChooser(HWND owner)
{
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof(pd);
    pd.hwndOwner = owner;
    // PD_RETURNDC asks for a ready DC, which passes to the caller. Copies and collation are left
    // to the printer driver, as PrintHtmlDocument sends each sheet once.
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
    if (!::PrintDlgA(&pd))
        return NULL;
    // PrintDlg allocates both blocks and leaves them to its caller; the DC doesn't need them any
    // more.
    if (pd.hDevMode != NULL)
        ::GlobalFree(pd.hDevMode);
    if (pd.hDevNames != NULL)
        ::GlobalFree(pd.hDevNames);
    return pd.hDC;
}

HtmlPrinterChooser& Chooser()
{
    // Returned by reference so that SetHtmlPrinterChooser can replace it in place.
    static HtmlPrinterChooser chooser = DefaultChooser;
    return chooser;
}

}  // namespace

SIZE CHtmlPrinterSurface::GetPageSize() const
{
    return SIZE{::GetDeviceCaps(m_hdc, HORZRES), ::GetDeviceCaps(m_hdc, VERTRES)};
}

int CHtmlPrinterSurface::GetDpi() const
{
    return ::GetDeviceCaps(m_hdc, LOGPIXELSY);
}

bool CHtmlPrinterSurface::BeginDocument(const std::string& title)
{
    DOCINFOA info = {};
    info.cbSize = sizeof(info);
    info.lpszDocName = title.c_str();
    // StartDoc, StartPage and EndPage report failure as zero or less, hence the comparisons here
    // and below.
    return ::StartDocA(m_hdc, &info) > 0;
}

HDC CHtmlPrinterSurface::BeginPage()
{
    return ::StartPage(m_hdc) > 0 ? m_hdc : NULL;
}

bool CHtmlPrinterSurface::EndPage()
{
    return ::EndPage(m_hdc) > 0;
}

void CHtmlPrinterSurface::EndDocument(bool ok)
{
    // A failed print is aborted rather than ended, so the document isn't finished as if it were
    // complete.
    if (ok)
        ::EndDoc(m_hdc);
    else
        ::AbortDoc(m_hdc);
}

std::vector<std::pair<int, int>> HtmlPageBreaks(const CHtmlLayout& layout, int pageHeight)
{
    std::vector<std::pair<int, int>> sheets;
    if (pageHeight <= 0)
        return sheets;
    // At least 1, so an empty page still gives one sheet.
    const int height = std::max(layout.GetHeight(), 1);
    int y = 0;
    while (y < height && static_cast<int>(sheets.size()) < kHtmlMaxPrintPages) {
        int end = y + pageHeight;
        // A line cut by the sheet's end starts the next sheet instead.
        for (const CHtmlLayout::Box& box : layout.GetBoxes()) {
            // With sheets of 100 and a box from 90 to 110, the first sheet ends at 90 and the
            // second covers 90 to 190. A box starting at y itself is left to be cut, since moving
            // it would give a sheet of no height and no progress.
            if (box.rc.top > y && box.rc.top < end && box.rc.bottom > end)
                end = box.rc.top;
        }
        sheets.push_back(std::make_pair(y, end));
        y = end;
    }
    return sheets;
}

// Failures before BeginDocument return at once; once it has succeeded, EndDocument is called on
// every path.
int PrintHtmlDocument(CHtmlElement* root, CHtmlPageSurface& surface, const std::string& title)
{
    const SIZE page = surface.GetPageSize();
    const int dpi = surface.GetDpi();
    if (dpi <= 0)
        return -1;
    const int margin = dpi / kHtmlPrintMarginPerInch;
    const int printWidth = page.cx - 2 * margin;
    const int printHeight = page.cy - 2 * margin;
    if (printWidth <= 0 || printHeight <= 0)
        return -1;
    const int screenDpi = ScreenDpi();
    // The printable width in screen pixels: at 600 dpi, 4200 units become 672 at 96 dpi.
    // PaintSheet later scales by the inverse, 600/96.
    const int width = ::MulDiv(printWidth, screenDpi, dpi);
    CHtmlLayout layout;
    layout.Build(root, width);
    const std::vector<std::pair<int, int>> sheets = HtmlPageBreaks(layout, ::MulDiv(printHeight, screenDpi, dpi));
    if (!surface.BeginDocument(title))
        return -1;
    int printed = 0;
    bool ok = true;
    for (const auto& sheet : sheets) {
        HDC hdc = surface.BeginPage();
        if (hdc == NULL) {
            ok = false;
            break;
        }
        PaintSheet(hdc, layout, sheet, width, POINT{margin, margin}, dpi, screenDpi);
        if (!surface.EndPage()) {
            ok = false;
            break;
        }
        ++printed;
    }
    surface.EndDocument(ok);
    return ok ? printed : -1;
}

HtmlPrinterChooser SetHtmlPrinterChooser(HtmlPrinterChooser chooser)
{
    HtmlPrinterChooser previous = Chooser();
    // An empty chooser restores the default, so Chooser() always holds something callable.
    Chooser() = chooser ? std::move(chooser) : HtmlPrinterChooser(DefaultChooser);
    return previous;
}

HDC ChooseHtmlPrinter(HWND owner)
{
    return Chooser()(owner);
}

int PrintHtmlDocumentTo(HWND owner, CHtmlElement* root, const std::string& title)
{
    HDC hdc = ChooseHtmlPrinter(owner);
    if (hdc == NULL)
        return -1;
    CHtmlPrinterSurface printer(hdc);
    // The surface doesn't own the DC, so it is deleted here whether or not the print succeeded.
    const int printed = PrintHtmlDocument(root, printer, title);
    ::DeleteDC(hdc);
    return printed;
}

// Print preview.

namespace {

// Close uses IDCANCEL, so a standard cancel command closes the window too.
enum { kPrevious = 101, kNext = 102, kPrint = 103, kClose = IDCANCEL };
enum { kBarHeight = 32, kGap = 12 };

// Lives for one call of ShowHtmlPrintPreview. The tree is borrowed and must outlive the window,
// because Print reads it again.
struct Preview
{
    CHtmlElement* root;
    std::string title;
    int dpi;
    SIZE sheet;  // A4 in screen pixels
    int margin;
    CHtmlLayout layout;
    std::vector<std::pair<int, int>> sheets;
    int current = 0;
};

// NULL until WM_CREATE has stored the pointer; the window gets messages before that, hence the
// null checks in PreviewProc.
Preview* PreviewOf(HWND hWnd)
{
    return reinterpret_cast<Preview*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
}

// Any index may be passed: it is clamped to the sheets there are, so the callers just add or
// subtract one. With no sheets current stays 0.
void ShowSheet(HWND hWnd, Preview& p, int index)
{
    const int count = static_cast<int>(p.sheets.size());
    p.current = std::min(std::max(index, 0), std::max(count - 1, 0));
    char caption[96];
    wsprintfA(caption, "Print Preview - Page %d of %d", p.current + 1, count);
    ::SetWindowTextA(hWnd, caption);
    ::EnableWindow(::GetDlgItem(hWnd, kPrevious), p.current > 0);
    ::EnableWindow(::GetDlgItem(hWnd, kNext), p.current + 1 < count);
    ::InvalidateRect(hWnd, NULL, TRUE);
}

void PaintPreview(HWND hWnd, Preview& p)
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(hWnd, &ps);
    RECT client;
    ::GetClientRect(hWnd, &client);
    RECT area = {client.left + kGap, client.top + kBarHeight + kGap, client.right - kGap, client.bottom - kGap};
    ::FillRect(hdc, &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    const int areaW = area.right - area.left;
    const int areaH = area.bottom - area.top;
    // The sheets check protects the index below, as HtmlPageBreaks returns none for a height of
    // zero or less.
    if (areaW > 0 && areaH > 0 && !p.sheets.empty()) {
        // The sheet as large as fits, its shape kept.
        int w = areaW;
        // Fits the width first, then the height if that is too tall. For a 794 x 1123 sheet in 600
        // x 700, the height would be 849, so it becomes 700 and the width 495.
        int h = ::MulDiv(w, p.sheet.cy, p.sheet.cx);
        if (h > areaH) {
            h = areaH;
            w = ::MulDiv(h, p.sheet.cx, p.sheet.cy);
        }
        RECT page = {area.left + (areaW - w) / 2, area.top, 0, 0};
        page.right = page.left + w;
        page.bottom = page.top + h;
        ::FillRect(hdc, &page, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::FrameRect(hdc, &page, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        // Both margins use the horizontal scale, w over the sheet's width, which is also the one
        // given to PaintSheet for both axes.
        const POINT origin = {page.left + ::MulDiv(p.margin, w, p.sheet.cx),
                              page.top + ::MulDiv(p.margin, w, p.sheet.cx)};
        PaintSheet(hdc, p.layout, p.sheets[p.current], p.sheet.cx - 2 * p.margin, origin, w, p.sheet.cx);
    }
    ::EndPaint(hWnd, &ps);
}

LRESULT CALLBACK PreviewProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Preview* p = PreviewOf(hWnd);
    switch (message) {
    case WM_CREATE: {
        // The pointer comes from the last argument of CreateWindowExA and must be stored before
        // any later message can use it.
        p = static_cast<Preview*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
        const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        const struct { int id; const char* text; } buttons[] = {
            {kPrevious, "&Previous"}, {kNext, "&Next"}, {kPrint, "&Print..."}, {kClose, "&Close"}};
        int x = kGap;
        for (const auto& b : buttons) {
            HWND hButton = ::CreateWindowExA(0, "BUTTON", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x,
                                             4, 80, 24, hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)),
                                             NULL, NULL);
            ::SendMessageA(hButton, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            x += 86;
        }
        // Needs the buttons to exist, as it enables or disables two of them.
        ShowSheet(hWnd, *p, 0);
        return 0;
    }
    case WM_COMMAND:
        if (p == nullptr)
            break;
        switch (LOWORD(wParam)) {
        case kPrevious:
            ShowSheet(hWnd, *p, p->current - 1);
            return 0;
        case kNext:
            ShowSheet(hWnd, *p, p->current + 1);
            return 0;
        case kPrint:
            PrintHtmlDocumentTo(hWnd, p->root, p->title);
            return 0;
        case kClose:
            ::DestroyWindow(hWnd);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (p == nullptr)
            break;
        // The arrow keys arrive only while the window itself has the focus; Page Up, Page Down and
        // Esc are also forwarded from the buttons by the message loop.
        if (wParam == VK_NEXT || wParam == VK_RIGHT)
            ShowSheet(hWnd, *p, p->current + 1);
        else if (wParam == VK_PRIOR || wParam == VK_LEFT)
            ShowSheet(hWnd, *p, p->current - 1);
        else if (wParam == VK_ESCAPE)
            ::DestroyWindow(hWnd);
        return 0;
    case WM_PAINT:
        if (p == nullptr)
            break;
        PaintPreview(hWnd, *p);
        return 0;
    case WM_ERASEBKGND:
        // PaintPreview fills the whole client area, so erasing first would only add flicker.
        return 1;
    case WM_SIZE:
        ::InvalidateRect(hWnd, NULL, TRUE);
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

}  // namespace

void ShowHtmlPrintPreview(HWND owner, CHtmlElement* root, const std::string& title)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PreviewProc;
        wc.hInstance = ::GetModuleHandleA(NULL);
        wc.hCursor = ::LoadCursorA(NULL, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = kHtmlPreviewClass;
        // A class that already exists counts as registered. After any other failure the next call
        // tries again.
        registered = ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
        if (!registered)
            return;
    }
    std::unique_ptr<Preview> p(new Preview);
    p->root = root;
    p->title = title;
    p->dpi = ScreenDpi();
    // A4, 210 x 297 mm.
    p->sheet = SIZE{::MulDiv(p->dpi, 8268, 1000), ::MulDiv(p->dpi, 11693, 1000)};
    // At 96 dpi the sheet is 794 x 1123 and the margin 48, leaving 698 x 1027 for the layout.
    p->margin = p->dpi / kHtmlPrintMarginPerInch;
    p->layout.Build(root, p->sheet.cx - 2 * p->margin);
    p->sheets = HtmlPageBreaks(p->layout, p->sheet.cy - 2 * p->margin);

    // Stands in for the owner's rectangle when there is none, which puts the window at the left
    // edge.
    RECT at = {0, 0, 640, 860};
    if (owner != NULL)
        ::GetWindowRect(owner, &at);
    const int w = 640;
    // Between 400 and 860, and 40 less than the screen's height where that falls between: 728 on a
    // screen of 768.
    const int h = std::min(860, std::max(400, static_cast<int>(::GetSystemMetrics(SM_CYSCREEN)) - 40));
    const int x = std::max(0, static_cast<int>((at.left + at.right - w) / 2));
    const int y = std::max(0, static_cast<int>((at.top + at.bottom - h) / 2));
    HWND hWnd = ::CreateWindowExA(WS_EX_DLGMODALFRAME, kHtmlPreviewClass, "Print Preview",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, x, y, w, h,
                                  owner, NULL, ::GetModuleHandleA(NULL), p.get());
    if (hWnd == NULL)
        return;
    // Remembered so that an owner that was already disabled stays so afterwards. Disabling it only
    // after the window exists means a failed creation leaves the owner usable.
    const bool ownerWasEnabled = owner != NULL && ::IsWindowEnabled(owner);
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    ::ShowWindow(hWnd, SW_SHOW);
    ::SetFocus(hWnd);
    MSG msg;
    while (::IsWindow(hWnd)) {
        const BOOL got = ::GetMessageA(&msg, NULL, 0, 0);
        // WM_QUIT is meant for the program's main loop, so it is posted again before this loop
        // ends.
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        // The sheet keys work whichever button has the focus.
        if (msg.message == WM_KEYDOWN && (msg.hwnd == hWnd || ::GetParent(msg.hwnd) == hWnd) &&
            (msg.wParam == VK_NEXT || msg.wParam == VK_PRIOR || msg.wParam == VK_ESCAPE)) {
            ::SendMessageA(hWnd, WM_KEYDOWN, msg.wParam, msg.lParam);
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    // Reached with the window still open after a quit or an error. It has to go before p is
    // released, because its procedure uses the Preview.
    if (::IsWindow(hWnd))
        ::DestroyWindow(hWnd);
    if (ownerWasEnabled) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
}
