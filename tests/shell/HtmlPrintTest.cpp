// Printing in the HTML stand-in: a long page onto sheets of a bitmap surface
// (none blank, no line cut between two sheets), surfaces that refuse or stop,
// and the print preview window turned and closed as a person does.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HtmlElement.h"
#include "HtmlLayout.h"
#include "HtmlParser.h"
#include "HtmlPrint.h"
#include "TestSupport.h"
#include "TimerSteps.h"

namespace {

// The caller owns the tree and must keep it alive while it is laid out or printed from the raw
// pointer. With 0 paragraphs the heading is still there. The run of 40 x's is one unbroken word.
std::unique_ptr<CHtmlElement> LongDocument(int paragraphs)
{
    std::string page = "<html><body><h1>Quarterly report</h1>";
    for (int i = 0; i < paragraphs; ++i)
        page += "<p>Paragraph " + std::to_string(i) + " of the message, long enough to wrap on a sheet: " +
                std::string(40, 'x') + " and some more words after it.</p>";
    return CHtmlParser::ParseDocument(page + "</body></html>");
}

// Sheets of 8.5 x 11 inches at 100 dots per inch, painted into bitmaps; what
// counts is how much of each sheet was inked.
class BitmapSurface : public CHtmlPageSurface
{
public:
    SIZE GetPageSize() const override { return size; }
    int GetDpi() const override { return 100; }
    // The title is stored even when the document is then refused.
    bool BeginDocument(const std::string& t) override
    {
        title = t;
        return acceptDocument;
    }
    // EndPage adds one entry to inked per sheet, so its size is the index of the sheet about to
    // start: stopAtSheet 1 refuses the second sheet, and -1 matches none. The refusal comes before
    // any GDI object is made, so there is nothing to release.
    HDC BeginPage() override
    {
        if (static_cast<int>(inked.size()) == stopAtSheet)
            return NULL;
        BITMAPINFO bi = {};
        // The negative height puts the top row first. At 32 bits a pixel the rows have no padding,
        // so m_bits can be read as one run of cx * cy values.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB};
        m_hdc = ::CreateCompatibleDC(NULL);
        m_bitmap = ::CreateDIBSection(m_hdc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), NULL, 0);
        // Kept so that EndPage can select it back, because a bitmap should not be deleted while it
        // is selected into a DC.
        m_old = ::SelectObject(m_hdc, m_bitmap);
        // The sheet must start white, since dark pixels are counted as ink.
        RECT all = {0, 0, size.cx, size.cy};
        ::FillRect(m_hdc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        return m_hdc;
    }
    // GDI may batch drawing, so it is flushed before the bits are read directly. The low byte of a
    // pixel is blue: black text counts as dark, while a blue of 204 would not. The bits belong to
    // the bitmap and are gone once it is deleted.
    bool EndPage() override
    {
        ::GdiFlush();
        int dark = 0;
        for (LONG i = 0; i < size.cx * size.cy; ++i)
            dark += (m_bits[i] & 0xFF) < 128 ? 1 : 0;
        inked.push_back(dark);
        ::SelectObject(m_hdc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_hdc);
        return true;
    }
    // Kept as a list, so a missing or repeated call shows up as well as a wrong result.
    void EndDocument(bool ok) override { ended.push_back(ok); }

    SIZE size = {850, 1100};
    bool acceptDocument = true;
    int stopAtSheet = -1;
    std::string title;
    std::vector<int> inked;
    std::vector<bool> ended;

private:
    HDC m_hdc = NULL;
    HBITMAP m_bitmap = NULL;
    HGDIOBJ m_old = NULL;
    DWORD* m_bits = nullptr;
};

}  // namespace

TEST(HtmlPrint, LongPagesFillSheetsWithoutCuttingALine)
{
    auto document = LongDocument(150);
    BitmapSurface surface;
    const int printed = PrintHtmlDocument(document.get(), surface, "Quarterly report");
    // More than two sheets are needed for the checks on page breaks to mean something.
    ASSERT_GT(printed, 2);
    EXPECT_EQ("Quarterly report", surface.title);
    EXPECT_EQ(std::vector<bool>{true}, surface.ended);
    ASSERT_EQ(static_cast<size_t>(printed), surface.inked.size());
    for (int dark : surface.inked)
        EXPECT_GT(dark, 1000);  // every sheet carries text

    // The same cut as the print's: sheets follow each other, and every line
    // lies on one sheet.
    HDC screen = ::GetDC(NULL);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(NULL, screen);
    CHtmlLayout layout;
    // The sheet is 850 x 1100 at 100 dots per inch, and 50 off each side leaves 750 x 1000. Scaled
    // to the screen, at 96 dots per inch for example, that is 720 x 960.
    layout.Build(document.get(), ::MulDiv(750, dpi, 100));
    const auto sheets = HtmlPageBreaks(layout, ::MulDiv(1000, dpi, 100));
    ASSERT_EQ(static_cast<size_t>(printed), sheets.size());
    EXPECT_EQ(0, sheets.front().first);
    // The last sheet may reach past the end of the content, but must not stop short of it.
    EXPECT_GE(sheets.back().second, layout.GetHeight());
    for (size_t i = 1; i < sheets.size(); ++i)
        EXPECT_EQ(sheets[i - 1].second, sheets[i].first);
    for (const CHtmlLayout::Box& box : layout.GetBoxes()) {
        // Sheets meet edge to edge, so a line across a break fits neither. With a break at 950, a
        // box from 940 to 955 ends too low for the first sheet and starts too high for the second.
        bool onOne = false;
        for (const auto& sheet : sheets)
            onOne = onOne || (box.rc.top >= sheet.first && box.rc.bottom <= sheet.second);
        EXPECT_TRUE(onOne) << box.text << " at " << box.rc.top;
    }
}

TEST(HtmlPrint, SurfacesThatRefuseOrStopGiveNoCount)
{
    struct Case
    {
        const char* name;
        SIZE size;
        bool accept;
        int stopAt;
        int paragraphs;
        int want;
        std::vector<bool> wantEnded;
    };
    // The end call is expected only for a document that was begun: none after a refusal, and one
    // with false after a stop. A width of 90 is less than the 100 taken by the margins, so that
    // case ends before the document starts.
    const Case cases[] = {
        {"empty page: one blank sheet", {850, 1100}, true, -1, 0, 1, {true}},
        {"document refused", {850, 1100}, false, -1, 10, -1, {}},
        {"stopped at the second sheet", {850, 1100}, true, 1, 150, -1, {false}},
        {"sheet smaller than its margins", {90, 1100}, true, -1, 10, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = LongDocument(c.paragraphs);
        BitmapSurface surface;
        surface.size = c.size;
        surface.acceptDocument = c.accept;
        surface.stopAtSheet = c.stopAt;
        EXPECT_EQ(c.want, PrintHtmlDocument(document.get(), surface, "t"));
        EXPECT_EQ(c.wantEnded, surface.ended);
    }
    // No printer chosen: nothing is printed.
    int asked = 0;
    // The chooser is shared state, and this one refers to the local counter, so the previous one
    // must be put back before the test returns.
    HtmlPrinterChooser previous = SetHtmlPrinterChooser([&](HWND) {
        ++asked;
        return static_cast<HDC>(NULL);
    });
    auto document = LongDocument(3);
    EXPECT_EQ(-1, PrintHtmlDocumentTo(NULL, document.get(), "t"));
    EXPECT_EQ(1, asked);
    SetHtmlPrinterChooser(previous);
}

TEST(HtmlPrint, PreviewTurnsTheSheetsAndCloses)
{
    auto document = LongDocument(150);
    int asked = 0;
    HtmlPrinterChooser previous = SetHtmlPrinterChooser([&](HWND) {
        ++asked;
        return static_cast<HDC>(NULL);
    });
    qxtest::AllowDialogs allow;
    HWND hOwner = ::CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    std::vector<std::string> captions;
    // Both flags start at the opposite of what is expected, so the checks fail if the step does
    // not run.
    bool ownerDisabled = false;
    bool previousEnabled = true;
    // The preview call hands out no window handle, so the window is looked up by its class.
    auto preview = [] { return ::FindWindowA(kHtmlPreviewClass, NULL); };
    auto caption = [&] {
        char text[128] = "";
        ::GetWindowTextA(preview(), text, sizeof(text));
        return std::string(text);
    };
    {
        // The step is set up first because ShowHtmlPrintPreview returns only after the window has
        // closed. The sent messages take effect at once, so each caption is read right after its
        // turn: pages 1, 2, 3, then 2 again. The closing command is posted, which lets the step
        // finish before the window goes.
        qxtest::TimerSteps steps({{[&] { return preview() != NULL && ::IsWindowVisible(preview()); },
                                   [&] {
                                       HWND hWnd = preview();
                                       ownerDisabled = !::IsWindowEnabled(hOwner);
                                       // 101 is the button for the previous sheet, which must be
                                       // disabled on the first one.
                                       previousEnabled = ::IsWindowEnabled(::GetDlgItem(hWnd, 101)) != FALSE;
                                       captions.push_back(caption());
                                       ::SendMessageA(hWnd, WM_COMMAND, 102, 0);  // Next
                                       captions.push_back(caption());
                                       ::SendMessageA(hWnd, WM_KEYDOWN, VK_NEXT, 0);
                                       captions.push_back(caption());
                                       ::SendMessageA(hWnd, WM_KEYDOWN, VK_PRIOR, 0);
                                       captions.push_back(caption());
                                       ::UpdateWindow(hWnd);
                                       qxtest::SaveWindowShot(hWnd, "html_print_preview");
                                       ::SendMessageA(hWnd, WM_COMMAND, 103, 0);  // Print...: no printer chosen
                                       ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
                                   }}});
        ShowHtmlPrintPreview(hOwner, document.get(), "Quarterly report");
        EXPECT_EQ(1u, qxtest::TimerSteps::Taken());
    }
    EXPECT_EQ(nullptr, preview());
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(::IsWindowEnabled(hOwner));
    EXPECT_FALSE(previousEnabled);
    ASSERT_EQ(4u, captions.size());
    // The number of sheets is taken from the first caption, because it varies with the screen's
    // resolution and fonts.
    const std::string of = captions[0].substr(captions[0].find(" of "));
    EXPECT_EQ("Print Preview - Page 1" + of, captions[0]);
    EXPECT_EQ("Print Preview - Page 2" + of, captions[1]);
    EXPECT_EQ("Print Preview - Page 3" + of, captions[2]);
    EXPECT_EQ("Print Preview - Page 2" + of, captions[3]);
    // The print command asked for a printer once, and the refusal printed nothing.
    EXPECT_EQ(1, asked);
    ::DestroyWindow(hOwner);
    SetHtmlPrinterChooser(previous);
}
