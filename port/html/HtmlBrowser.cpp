/*
 * Implements a window that shows HTML pages from local sources: Navigate asks the event sink,
 * Fetch reads a disk file or a module's resource, ShowPage turns the text into an element tree,
 * and EnsureLayout places it for painting and hit tests. WndProc creates one browser object with
 * the window and deletes it with the window. The layout is rebuilt on demand, when the element
 * generation or client width has changed. Mouse points are in client coordinates; adding m_scrollY
 * gives page coordinates. Handlers may destroy the window, so code that continues after them
 * checks a shared alive flag.
 */
#include "HtmlBrowser.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>

#include "HtmlElement.h"
#include "HtmlParser.h"

// The linker places this symbol at the start of the module holding this code, so its address
// serves as that module's HINSTANCE, in a DLL as well.
extern "C" IMAGE_DOS_HEADER __ImageBase;

const char CHtmlBrowser::kClassName[] = "QxHtmlBrowser";

namespace {

std::atomic<long> g_liveBrowsers{0};

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = strlen(prefix);
    return text.size() >= n && _strnicmp(text.c_str(), prefix, n) == 0;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = strlen(suffix);
    return text.size() >= n && _stricmp(text.c_str() + text.size() - n, suffix) == 0;
}

// Turns "a%20b" into "a b": at the '%' the two hex digits give 32, and i skips them. A '%' without
// two hex digits after it, as in "50%", is copied unchanged.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsDrivePath(const std::string& s)
{
    // The slash is required, so "C:\a.htm" passes but the drive-relative "C:a.htm" does not.
    return s.size() >= 3 && isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' && (s[2] == '\\' || s[2] == '/');
}

bool HasScheme(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
        ++i;
    return i >= 2 && i < s.size() && s[i] == ':' && isalpha(static_cast<unsigned char>(s[0]));
}

// Page text in the process code page: UTF-8 and UTF-16 pages (with their
// byte-order marks) are converted.
std::string ToAnsi(const std::string& bytes)
{
    std::wstring wide;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        // The first call only measures. The length is given explicitly, so no terminating NUL is
        // counted; a file holding nothing but the mark ends up as empty text.
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data() + 3, static_cast<int>(bytes.size() - 3), NULL, 0);
        wide.resize(static_cast<size_t>(n));
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data() + 3, static_cast<int>(bytes.size() - 3), &wide[0], n);
    } else if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        // Lengths are in 16-bit units, so an odd last byte is dropped: five bytes after the mark
        // give two characters.
        wide.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    } else {
        // Without a mark the bytes are taken to be in the process code page already.
        return bytes;
    }
    // Characters the code page lacks become '?'.
    const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), NULL, 0, "?", NULL);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, "?", NULL);
    return out;
}

std::string LongFullPath(const std::string& path)
{
    char full[MAX_PATH * 2];
    DWORD n = ::GetFullPathNameA(path.c_str(), sizeof(full), full, NULL);
    // A result as large as the buffer or larger is the size needed, not a stored path, so it
    // counts as failure. Each failed step falls back to the best path so far: the input here, the
    // full path below.
    if (n == 0 || n >= sizeof(full))
        return path;
    char longPath[MAX_PATH * 2];
    n = ::GetLongPathNameA(full, longPath, sizeof(longPath));
    return n == 0 || n >= sizeof(longPath) ? std::string(full) : std::string(longPath);
}

// "window.external.Name(...)": the name, or empty for any other handler.
std::string ExternalHandler(const CHtmlElement* e, const char* attribute)
{
    std::string code;
    if (!e->GetAttribute(attribute, &code))
        return std::string();
    size_t i = 0;
    while (i < code.size() && isspace(static_cast<unsigned char>(code[i])))
        ++i;
    // The match is case-sensitive, and the name must be followed directly by '('. "
    // window.external.Open(1)" gives "Open"; the arguments are not looked at.
    static const char kPrefix[] = "window.external.";
    if (code.compare(i, sizeof(kPrefix) - 1, kPrefix) != 0)
        return std::string();
    i += sizeof(kPrefix) - 1;
    size_t end = i;
    while (end < code.size() && (isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_'))
        ++end;
    if (end == i || end >= code.size() || code[end] != '(')
        return std::string();
    return code.substr(i, end - i);
}

// Off-screen drawing surface that frees its GDI objects when it goes out of scope. Get returns
// NULL unless the DC, the bitmap and the selection all succeeded, so Paint can fall back to the
// window's DC.
class MemoryDC
{
public:
    MemoryDC(HDC hdc, int cx, int cy)
        : m_hdc(::CreateCompatibleDC(hdc)), m_bitmap(::CreateCompatibleBitmap(hdc, std::max(cx, 1), std::max(cy, 1)))
    {
        if (m_hdc != NULL && m_bitmap != NULL)
            m_old = ::SelectObject(m_hdc, m_bitmap);
    }
    ~MemoryDC()
    {
        // A bitmap cannot be deleted properly while selected into a DC, so the old one goes back
        // first.
        if (m_old != NULL)
            ::SelectObject(m_hdc, m_old);
        if (m_bitmap != NULL)
            ::DeleteObject(m_bitmap);
        if (m_hdc != NULL)
            ::DeleteDC(m_hdc);
    }
    HDC Get() const { return m_old != NULL ? m_hdc : NULL; }

private:
    HDC m_hdc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old = NULL;
};

// The %s takes the failed address; Navigate sizes its buffer from this text.
const char kErrorPage[] =
    "<html><body><h3>The page cannot be displayed</h3><p>The address could not be opened:</p><p>%s</p></body></html>";

}  // namespace

bool CHtmlBrowser::RegisterWindowClass()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    HINSTANCE hInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);
    // Repeated calls end here once the class is registered.
    if (::GetClassInfoExA(hInstance, kClassName, &wc))
        return true;
    wc.cbSize = sizeof(wc);
    // CS_GLOBALCLASS lets other modules in the process create the window by class name. CS_DBLCLKS
    // makes the second press of a double click arrive as WM_LBUTTONDBLCLK, which Handle treats as
    // a press.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &CHtmlBrowser::WndProc;
    // Room for one pointer at offset 0, where WndProc stores the browser object and FromWindow
    // reads it.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = hInstance;
    wc.lpszClassName = kClassName;
    // Another thread may have registered the class since the check above; that counts as success.
    return ::RegisterClassExA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

CHtmlBrowser* CHtmlBrowser::FromWindow(HWND hWnd)
{
    char name[32] = "";
    // Slot 0 holds a browser pointer only in windows of this class, so the name is checked before
    // the slot is read. The result is still null before WM_NCCREATE and after WM_NCDESTROY.
    if (hWnd == NULL || !::GetClassNameA(hWnd, name, sizeof(name)) || lstrcmpiA(name, kClassName) != 0)
        return nullptr;
    return reinterpret_cast<CHtmlBrowser*>(::GetWindowLongPtrA(hWnd, 0));
}

long CHtmlBrowser::GetLiveCount()
{
    return g_liveBrowsers.load();
}

CHtmlBrowser::CHtmlBrowser(HWND hWnd) : m_hWnd(hWnd), m_alive(std::make_shared<bool>(true))
{
    ++g_liveBrowsers;
    // An empty page is parsed at once, so there is a document before the first navigation.
    m_document = CHtmlParser::ParseDocument(std::string());
    m_url = "about:blank";
}

// Navigate and Click hold their own reference to the flag, so they can still read it after this
// object is gone.
CHtmlBrowser::~CHtmlBrowser()
{
    *m_alive = false;
    --g_liveBrowsers;
}

LRESULT CALLBACK CHtmlBrowser::WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Nothing may leave a window procedure: a failure drops the message.
    try {
        if (message == WM_NCCREATE) {
            auto* browser = new CHtmlBrowser(hWnd);
            ::SetWindowLongPtrA(hWnd, 0, reinterpret_cast<LONG_PTR>(browser));
            return ::DefWindowProcA(hWnd, message, wParam, lParam);
        }
        // Windows sends some messages before WM_NCCREATE; they find a null slot and get the
        // default handling.
        auto* browser = reinterpret_cast<CHtmlBrowser*>(::GetWindowLongPtrA(hWnd, 0));
        // The slot is cleared before the delete, so a message arriving during destruction does not
        // reach a half-destroyed object.
        if (message == WM_NCDESTROY) {
            ::SetWindowLongPtrA(hWnd, 0, 0);
            delete browser;
            return ::DefWindowProcA(hWnd, message, wParam, lParam);
        }
        if (browser != nullptr)
            return browser->Handle(message, wParam, lParam);
    } catch (...) {
        // FALSE makes the window's creation fail, so no window is left without a browser.
        if (message == WM_NCCREATE)
            return FALSE;
        // An area left invalid would bring WM_PAINT back again and again.
        if (message == WM_PAINT)
            ::ValidateRect(hWnd, NULL);
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

LRESULT CHtmlBrowser::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts keep the sign: a mouse position left of or above the client area arrives as, say,
    // 0xFFFF and must become -1. The point has meaning for mouse messages only.
    const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased, because Paint fills it off-screen; erasing here would
        // flicker.
        return 1;
    case WM_SIZE:
        ::InvalidateRect(m_hWnd, NULL, FALSE);
        return 0;
    case WM_GETDLGCODE:
        // Inside a dialog, this makes the arrow keys arrive as WM_KEYDOWN instead of moving the
        // focus.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ::SetFocus(m_hWnd);
        EnsureLayout();
        // Click compares this element and the generation with those at release. Where the layout
        // finds nothing, null is stored and the release does nothing.
        m_pPressed = m_layout.ElementFromPoint(POINT{pt.x, pt.y + m_scrollY});
        m_pressGeneration = CHtmlElement::GetGeneration();
        return 0;
    case WM_LBUTTONUP:
        Click(pt);
        return 0;
    case WM_MOUSEMOVE:
        Hover(pt);
        return 0;
    case WM_SETCURSOR:
        // Over the scroll bar or border the default handling picks the cursor. The message carries
        // no position, so the cursor is asked for it.
        if (LOWORD(lParam) == HTCLIENT) {
            POINT cursor = {};
            ::GetCursorPos(&cursor);
            ::ScreenToClient(m_hWnd, &cursor);
            ::SetCursor(::LoadCursorA(NULL, IsLinkAt(cursor) ? IDC_HAND : IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_VSCROLL: {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        // The thumb position in wParam has just 16 bits; SIF_TRACKPOS gives the full value for
        // tall pages.
        SCROLLINFO si = {sizeof(si), SIF_TRACKPOS};
        ::GetScrollInfo(m_hWnd, SB_VERT, &si);
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            ScrollTo(m_scrollY - 16);
            break;
        case SB_LINEDOWN:
            ScrollTo(m_scrollY + 16);
            break;
        case SB_PAGEUP:
            ScrollTo(m_scrollY - client.bottom);
            break;
        case SB_PAGEDOWN:
            ScrollTo(m_scrollY + client.bottom);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            ScrollTo(si.nTrackPos);
            break;
        case SB_TOP:
            ScrollTo(0);
            break;
        case SB_BOTTOM:
            // The page height lies past the last valid position; UpdateScrollBar cuts it back to
            // the bottom.
            ScrollTo(m_layout.GetHeight());
            break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // One notch is a delta of 120, so 120 * 48 / 120 moves 48 pixels. A positive delta means
        // up: from 100 to 52.
        ScrollTo(m_scrollY - GET_WHEEL_DELTA_WPARAM(wParam) * 48 / WHEEL_DELTA);
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP:
            ScrollTo(m_scrollY - 16);
            return 0;
        case VK_DOWN:
            ScrollTo(m_scrollY + 16);
            return 0;
        case VK_PRIOR:
        case VK_NEXT: {
            RECT client;
            ::GetClientRect(m_hWnd, &client);
            ScrollTo(m_scrollY + (wParam == VK_NEXT ? client.bottom : -client.bottom));
            return 0;
        }
        case VK_HOME:
            ScrollTo(0);
            return 0;
        case VK_END:
            ScrollTo(m_layout.GetHeight());
            return 0;
        }
        break;
    }
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

std::string CHtmlBrowser::ResolveURL(const std::string& hrefIn) const
{
    std::string href = hrefIn;
    while (!href.empty() && isspace(static_cast<unsigned char>(href.front())))
        href.erase(0, 1);
    while (!href.empty() && isspace(static_cast<unsigned char>(href.back())))
        href.pop_back();
    // Addresses that are already absolute, including network paths, are returned with just the
    // surrounding spaces removed.
    if (HasScheme(href) || IsDrivePath(href) || StartsWithNoCase(href, "\\\\"))
        return href;
    size_t schemeEnd = m_url.find("://");
    size_t from = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    size_t cut = m_url.find_last_of("/\\");
    if (cut == std::string::npos || cut < from)
        return href;
    return m_url.substr(0, cut + 1) + href;
}

// Returns true only when the page was really loaded. A failed load shows the error page, and an
// address that is not fetched shows an empty page; both still become the current address and raise
// both completion events.
bool CHtmlBrowser::Navigate(const std::string& urlIn)
{
    std::string url = urlIn;
    while (!url.empty() && isspace(static_cast<unsigned char>(url.back())))
        url.pop_back();
    while (!url.empty() && isspace(static_cast<unsigned char>(url.front())))
        url.erase(0, 1);
    if (url.empty())
        url = "about:blank";
    // A handler may destroy the window, and with it this object.
    std::shared_ptr<bool> alive = m_alive;
    bool cancel = false;
    if (m_pEvents != nullptr)
        m_pEvents->BeforeNavigate(url, &cancel);
    if (!*alive)
        return false;
    // The current page stays as it was; only the log gains an entry.
    if (cancel) {
        Record(url, CHtmlNavigation::kCancelled);
        return false;
    }
    std::string text;
    bool isText = false;
    // Fetch may set this for a resource page and ShowPage then takes it over, so a value from an
    // earlier attempt must not remain.
    m_pendingModule.clear();
    const Load load = Fetch(url, &text, &isText);
    Record(url, load == kLoaded       ? CHtmlNavigation::kLoaded
                : load == kNotFetched ? CHtmlNavigation::kNotFetched
                                      : CHtmlNavigation::kFailed);
    if (load == kFailed) {
        std::string shown = url;
        // The address goes into HTML, so characters that could start or end markup are blanked.
        for (char& c : shown) {
            if (c == '<' || c == '>' || c == '&')
                c = ' ';
        }
        // The address is cut to 500 characters and the buffer has 600 beyond the template.
        // _snprintf adds no terminator when it fills the buffer, hence the explicit one.
        char page[sizeof(kErrorPage) + 600];
        _snprintf(page, sizeof(page) - 1, kErrorPage, shown.substr(0, 500).c_str());
        page[sizeof(page) - 1] = '\0';
        text = page;
        isText = false;
        m_pendingModule.clear();
    }
    // The page is in place before the completion events, so their handlers see the new document.
    ShowPage(url, text, isText);
    if (m_pEvents != nullptr)
        m_pEvents->NavigateComplete(url);
    // The first handler may have destroyed the window or detached the event sink, so both are
    // tested again. Only locals are used after this.
    if (*alive && m_pEvents != nullptr)
        m_pEvents->DocumentComplete(url);
    return load == kLoaded;
}

void CHtmlBrowser::Record(const std::string& url, CHtmlNavigation::Outcome outcome)
{
    // A long-lived control (a mail preview) navigates once per message.
    if (m_navigations.size() >= kMaxNavigationsKept)
        m_navigations.erase(m_navigations.begin());
    m_navigations.push_back({url, outcome});
}

CHtmlBrowser::Load CHtmlBrowser::Fetch(const std::string& url, std::string* pText, bool* pIsText)
{
    *pIsText = false;
    // The text stays empty, and ShowPage parses it into an empty page.
    if (_stricmp(url.c_str(), "about:blank") == 0)
        return kLoaded;
    if (StartsWithNoCase(url, "res://"))
        return FetchResource(url, pText);

    std::string path;
    if (StartsWithNoCase(url, "file:")) {
        std::string rest = url.substr(5);
        if (rest.compare(0, 3, "///") == 0)
            path = rest.substr(3);
        else if (rest.compare(0, 2, "//") == 0)
            path = "\\\\" + rest.substr(2);
        else
            path = rest;
        path = PercentDecode(path);
        std::replace(path.begin(), path.end(), '/', '\\');
    } else if (IsDrivePath(url) || StartsWithNoCase(url, "\\\\")) {
        path = url;
    } else {
        // Other schemes, such as http, and bare relative names are not opened at all.
        return kNotFetched;
    }
    // Only files: a device or pipe name in a page's link must not be opened,
    // nor read until it answers.
    if (StartsWithNoCase(path, "\\\\.\\") || StartsWithNoCase(path, "\\\\?\\"))
        return kFailed;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return kFailed;
    // A reserved name such as CON has no device prefix, so the opened handle is asked for its type
    // before anything is read.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return kFailed;
    }
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    // Reading stops at kMaxPageBytes; a longer file is shown cut off and still counts as loaded. A
    // read error also ends the loop and keeps what was read.
    while (bytes.size() < kMaxPageBytes && ::ReadFile(file, buffer, sizeof(buffer), &got, NULL) && got > 0)
        bytes.append(buffer, std::min<size_t>(got, kMaxPageBytes - bytes.size()));
    ::CloseHandle(file);
    *pText = ToAnsi(bytes);
    // Pages are read as HTML; anything else (a saved mail message, a text
    // file) is shown as it is.
    *pIsText = !(EndsWithNoCase(path, ".htm") || EndsWithNoCase(path, ".html") || EndsWithNoCase(path, ".hta") ||
                 EndsWithNoCase(path, ".xhtml"));
    return kLoaded;
}

// res://<module>/[<type>/]<name or number>
CHtmlBrowser::Load CHtmlBrowser::FetchResource(const std::string& url, std::string* pText)
{
    std::string rest = PercentDecode(url.substr(6));
    size_t slash = rest.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= rest.size())
        return kFailed;
    std::string name = rest.substr(slash + 1);
    std::string module = rest.substr(0, slash);
    LPCSTR type = MAKEINTRESOURCEA(23);  // RT_HTML
    std::string typeText;
    size_t typeSlash = module.rfind('/');
    if (typeSlash != std::string::npos) {
        typeText = module.substr(typeSlash + 1);
        const char* digits = typeText.c_str() + (typeText[0] == '#' ? 1 : 0);
        // The last part before the name is a type only if it is a number, with or without '#'.
        // Otherwise it stays in the module path and the type remains HTML.
        if (*digits != '\0' && strspn(digits, "0123456789") == strlen(digits)) {
            type = MAKEINTRESOURCEA(atoi(digits));
            module.resize(typeSlash);
        }
    }
    // Loaded as data, the module runs none of its code; its resources are just read.
    HMODULE hModule = ::LoadLibraryExA(module.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (hModule == NULL)
        return kFailed;
    const char* digits = name.c_str() + (name[0] == '#' ? 1 : 0);
    LPCSTR resourceName = name.c_str();
    // "#101" and "101" both select the resource with the number 101; other names are looked up as
    // text.
    if (*digits != '\0' && strspn(digits, "0123456789") == strlen(digits))
        resourceName = MAKEINTRESOURCEA(atoi(digits));
    Load result = kFailed;
    HRSRC hInfo = ::FindResourceA(hModule, resourceName, type);
    HGLOBAL hData = hInfo != NULL ? ::LoadResource(hModule, hInfo) : NULL;
    const void* data = hData != NULL ? ::LockResource(hData) : NULL;
    // The data lies inside the loaded module, so the text is copied before FreeLibrary.
    if (data != NULL) {
        *pText = ToAnsi(std::string(static_cast<const char*>(data), ::SizeofResource(hModule, hInfo)));
        result = kLoaded;
        char loaded[MAX_PATH * 2] = "";
        const DWORD n = ::GetModuleFileNameA(hModule, loaded, sizeof(loaded));
        // If the loaded handle gives no usable file name, the path from the address is used, or
        // the system search path when that has no directory. If the search fails too, the path
        // stays empty while the page still counts as loaded.
        if (n > 0 && n < sizeof(loaded)) {
            m_pendingModule = LongFullPath(loaded);
        } else if (module.find_first_of("\\/:") != std::string::npos) {
            m_pendingModule = LongFullPath(module);
        } else {
            char found[MAX_PATH * 2] = "";
            const DWORD f = ::SearchPathA(NULL, module.c_str(), NULL, sizeof(found), found, NULL);
            m_pendingModule = f > 0 && f < sizeof(found) ? LongFullPath(found) : std::string();
        }
    }
    ::FreeLibrary(hModule);
    return result;
}

void CHtmlBrowser::ShowPage(const std::string& url, const std::string& text, bool isText)
{
    if (isText) {
        // The tree is built by hand rather than parsed, so a '<' in plain text shows as a
        // character and PRE keeps the line breaks.
        auto root = std::make_unique<CHtmlElement>("#document");
        CHtmlElement* html = root->AppendNode(std::make_unique<CHtmlElement>("HTML"));
        CHtmlElement* body = html->AppendNode(std::make_unique<CHtmlElement>("BODY"));
        CHtmlElement* pre = body->AppendNode(std::make_unique<CHtmlElement>("PRE"));
        pre->AppendNode(CHtmlElement::MakeText(text));
        m_document = std::move(root);
    } else {
        m_document = CHtmlParser::ParseDocument(text);
    }
    m_url = url;
    m_resourceModule = m_pendingModule;
    m_pendingModule.clear();
    // Both pointed into the tree just replaced and must not be used again.
    m_pPressed = nullptr;
    m_pHover = nullptr;
    m_scrollY = 0;
    // No client width is negative, so the next EnsureLayout rebuilds even if the generation is
    // unchanged.
    m_layoutWidth = -1;
    if (m_hWnd != NULL) {
        EnsureLayout();
        ::InvalidateRect(m_hWnd, NULL, FALSE);
    }
}

std::string CHtmlBrowser::GetTitle() const
{
    // The first TITLE anywhere: pages without a HEAD keep theirs in the BODY.
    std::vector<const CHtmlElement*> pending;
    if (m_document)
        pending.push_back(m_document.get());
    while (!pending.empty()) {
        const CHtmlElement* e = pending.back();
        pending.pop_back();
        if (e->IsTag("TITLE"))
            return e->GetInnerText();
        // Children are pushed last to first, so the first is popped next and the walk follows
        // document order. The explicit stack keeps deep nesting off the call stack.
        for (int i = e->GetChildCount(); i-- > 0;)
            pending.push_back(e->GetChild(i));
    }
    return std::string();
}

CHtmlElement* CHtmlBrowser::GetBody() const
{
    // The document's first child is taken as the HTML element; null is returned when it has no
    // BODY child.
    CHtmlElement* html = m_document ? m_document->GetChild(0) : nullptr;
    for (int i = 0; html != nullptr && i < html->GetChildCount(); ++i) {
        if (html->GetChild(i)->IsTag("BODY"))
            return html->GetChild(i);
    }
    return nullptr;
}

CHtmlElement* CHtmlBrowser::GetElementByName(const std::string& name) const
{
    return m_document && !name.empty() ? m_document->FindByName(name) : nullptr;
}

void CHtmlBrowser::EnsureLayout()
{
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    // Reading the layout without this call risks pointers to elements that a tree change has
    // removed.
    if (m_layoutGeneration == CHtmlElement::GetGeneration() && m_layoutWidth == client.right)
        return;
    m_layout.Build(m_document.get(), client.right);
    m_layoutGeneration = CHtmlElement::GetGeneration();
    // The width is stored before the scroll bar is updated. If the bar then appears, the client
    // area gets narrower, and the next call sees the difference and lays out again.
    m_layoutWidth = client.right;
    UpdateScrollBar();
}

void CHtmlBrowser::UpdateScrollBar()
{
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    // With a height of 1000 and a client height of 300, maxY is 700. The bar gets a range of 0 to
    // 999 and a page of 300, so its last position is 999 - 300 + 1 = 700 as well. Content that
    // fits gets a zero range, which hides the bar.
    const int maxY = std::max<int>(0, m_layout.GetHeight() - static_cast<int>(client.bottom));
    m_scrollY = std::min(std::max(m_scrollY, 0), maxY);
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS};
    si.nMin = 0;
    si.nMax = m_layout.GetHeight() > client.bottom ? m_layout.GetHeight() - 1 : 0;
    si.nPage = static_cast<UINT>(std::max<LONG>(client.bottom, 0));
    si.nPos = m_scrollY;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CHtmlBrowser::ScrollTo(int y)
{
    EnsureLayout();
    const int before = m_scrollY;
    // The raw target may be out of range; UpdateScrollBar limits it. Comparing afterwards avoids a
    // repaint when the page is already at its end.
    m_scrollY = y;
    UpdateScrollBar();
    if (m_scrollY != before)
        ::InvalidateRect(m_hWnd, NULL, FALSE);
}

void CHtmlBrowser::DocumentChanged()
{
    EnsureLayout();
    ::InvalidateRect(m_hWnd, NULL, FALSE);
}

CHtmlElement* CHtmlBrowser::ElementFromPoint(POINT pt)
{
    EnsureLayout();
    if (CHtmlElement* hit = m_layout.ElementFromPoint(POINT{pt.x, pt.y + m_scrollY}))
        return hit;
    // Below the content, but in the window: the page's body, as browsers answer.
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    // A point outside the client area gives null.
    return ::PtInRect(&client, pt) ? GetBody() : nullptr;
}

RECT CHtmlBrowser::GetElementRect(const CHtmlElement* element)
{
    EnsureLayout();
    RECT rc = m_layout.GetElementRect(element);
    // Layout rectangles are in page coordinates: a top of 500 with m_scrollY at 200 becomes 300 in
    // the window. An empty rectangle is returned unshifted.
    if (!::IsRectEmpty(&rc))
        ::OffsetRect(&rc, 0, -m_scrollY);
    return rc;
}

const CHtmlLayout& CHtmlBrowser::GetLayout()
{
    EnsureLayout();
    return m_layout;
}

void CHtmlBrowser::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (hdc == NULL)
        return;
    EnsureLayout();
    // Read after the layout, which may have changed the client width by showing or hiding the
    // scroll bar.
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    MemoryDC memory(hdc, client.right, client.bottom);
    // If the off-screen surface could not be made, the page is drawn straight to the window and
    // the copy below is skipped.
    HDC target = memory.Get() != NULL ? memory.Get() : hdc;
    ::FillRect(target, &ps.rcPaint, ::GetSysColorBrush(COLOR_WINDOW));
    m_layout.Paint(target, m_scrollY, ps.rcPaint);
    if (target != hdc)
        ::BitBlt(hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                 ps.rcPaint.bottom - ps.rcPaint.top, target, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    ::EndPaint(m_hWnd, &ps);
}

bool CHtmlBrowser::IsLinkAt(POINT pt)
{
    CHtmlElement* hit = ElementFromPoint(pt);
    CHtmlElement* link = hit != nullptr ? hit->Closest("A") : nullptr;
    // An A element without href is no link, so it gets the normal arrow cursor.
    return link != nullptr && link->HasAttribute("href");
}

void CHtmlBrowser::Click(POINT pt)
{
    CHtmlElement* hit = ElementFromPoint(pt);
    CHtmlElement* pressed = m_pPressed;
    m_pPressed = nullptr;
    // A click needs press and release on the same element of an unchanged tree. The pointer alone
    // would not do, since a new element could reuse a freed one's address.
    if (hit == nullptr || hit != pressed || m_pressGeneration != CHtmlElement::GetGeneration())
        return;
    // The target is worked out before the external call, because that call may change the tree and
    // free the link.
    std::string url;
    CHtmlElement* link = hit->Closest("A");
    std::string href;
    // A fragment stays on the page, and so does a script address: no script runs here.
    if (link != nullptr && link->GetAttribute("href", &href) && !href.empty() && href[0] != '#' &&
        !StartsWithNoCase(href, "javascript:"))
        url = ResolveURL(href);
    // Only the nearest element with an external handler is used, even when no receiver is set. The
    // link is followed afterwards, so one click can do both.
    for (CHtmlElement* e = hit; e != nullptr; e = e->GetParent()) {
        const std::string name = ExternalHandler(e, "onclick");
        if (name.empty())
            continue;
        if (m_pExternal != nullptr) {
            std::shared_ptr<bool> alive = m_alive;
            m_pExternal->ExternalCall(name, e);  // may change the tree: e is not used again
            if (!*alive)
                return;
        }
        break;
    }
    if (!url.empty())
        Navigate(url);
}

void CHtmlBrowser::Hover(POINT pt)
{
    CHtmlElement* hit = ElementFromPoint(pt);
    // Moves within one element are ignored, so the handler runs when the pointer enters an
    // element. Moving between two children of the element with the handler calls it again.
    if (hit == m_pHover)
        return;
    // Stored before the external call, since that call may end this object.
    m_pHover = hit;
    for (CHtmlElement* e = hit; e != nullptr; e = e->GetParent()) {
        const std::string name = ExternalHandler(e, "onmouseover");
        if (name.empty())
            continue;
        if (m_pExternal != nullptr)
            m_pExternal->ExternalCall(name, e);  // may change the tree or end the window: nothing follows
        break;
    }
}
