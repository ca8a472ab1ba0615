// Printing for the HTML stand-in: the page's tree laid out for the width of
// a sheet, cut into sheets between lines, and each sheet painted scaled onto
// a page surface (a printer, the print preview window, or a test's bitmaps).
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CHtmlElement;
class CHtmlLayout;

class CHtmlPageSurface
{
public:
    virtual ~CHtmlPageSurface() {}
    // The printable sheet in device units and the device's dots per inch.
    virtual SIZE GetPageSize() const = 0;
    virtual int GetDpi() const = 0;
    virtual bool BeginDocument(const std::string& title) = 0;
    // The sheet's DC; NULL stops the print.
    virtual HDC BeginPage() = 0;
    virtual bool EndPage() = 0;
    // ok: every sheet was printed; false abandons the document.
    virtual void EndDocument(bool ok) = 0;
};

// A printer DC (not owned) as a surface: StartDoc, StartPage and so on.
class CHtmlPrinterSurface : public CHtmlPageSurface
{
public:
    explicit CHtmlPrinterSurface(HDC hdc) : m_hdc(hdc) {}
    SIZE GetPageSize() const override;
    int GetDpi() const override;
    bool BeginDocument(const std::string& title) override;
    HDC BeginPage() override;
    bool EndPage() override;
    void EndDocument(bool ok) override;

private:
    HDC m_hdc;
};

enum { kHtmlPrintMarginPerInch = 2 };  // half an inch on every side
enum { kHtmlMaxPrintPages = 500 };

// The sheets of a layout, [top, bottom) in layout coordinates: a sheet ends
// above a line that would not fit, unless that line alone is taller than a
// sheet.
std::vector<std::pair<int, int>> HtmlPageBreaks(const CHtmlLayout& layout, int pageHeight);

// Prints the document below root onto the surface. The number of sheets
// printed, or -1 when the surface refused or stopped.
int PrintHtmlDocument(CHtmlElement* root, CHtmlPageSurface& surface, const std::string& title);

// Shows the document's sheets (A4 at the screen's resolution) in a modal
// window over owner: Page Up/Down or the buttons turn the sheets, Print asks
// for a printer, Esc or Close ends it.
void ShowHtmlPrintPreview(HWND owner, CHtmlElement* root, const std::string& title);
// The window's class; its caption is "Print Preview - Page n of m".
extern const char kHtmlPreviewClass[];

// Who picks the printer: the default shows the print dialog and returns its
// DC (NULL when cancelled); the caller deletes the DC. Returns the previous.
using HtmlPrinterChooser = std::function<HDC(HWND owner)>;
HtmlPrinterChooser SetHtmlPrinterChooser(HtmlPrinterChooser chooser);
HDC ChooseHtmlPrinter(HWND owner);
// Asks for a printer and prints; -1 when none was chosen or the print failed.
int PrintHtmlDocumentTo(HWND owner, CHtmlElement* root, const std::string& title);
