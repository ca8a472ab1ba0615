// The browser window of the HTML stand-in: a child window of class
// "QxHtmlBrowser" that loads pages, lays them out, paints them, follows
// links and reports to one event sink. It fetches res:// pages (a module's
// HTML resources, by name or number), local files and about:blank; any other
// address is recorded but not fetched (no network, no script). The window
// owns its browser object; FromWindow finds it, as a host finds the browser
// behind a control window.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "HtmlLayout.h"

class CHtmlElement;

// What a page's host hears. Every call comes on the window's thread.
class CHtmlBrowserEvents
{
public:
    virtual ~CHtmlBrowserEvents() {}
    // Before anything is fetched; *pCancel = true keeps the current page.
    virtual void BeforeNavigate(const std::string& url, bool* pCancel) { (void)url, (void)pCancel; }
    virtual void NavigateComplete(const std::string& url) { (void)url; }
    virtual void DocumentComplete(const std::string& url) { (void)url; }
    // A page handler written as window.external.Name(this) ran: the name and
    // the element that carries the handler.
    virtual void ExternalCall(const std::string& name, CHtmlElement* element) { (void)name, (void)element; }
};

struct CHtmlNavigation
{
    enum Outcome { kCancelled, kLoaded, kNotFetched, kFailed };
    std::string url;
    Outcome outcome;
};

class CHtmlBrowser
{
public:
    static const char kClassName[];  // "QxHtmlBrowser"
    enum {
        kMaxPageBytes = 8 * 1024 * 1024,
        kMaxNavigationsKept = 256,  // the oldest go first
    };

    // Registers the window class once per process (a global class, so that
    // dialog templates of any module can name it).
    static bool RegisterWindowClass();
    static CHtmlBrowser* FromWindow(HWND hWnd);
    // Browser objects alive in the process (a leak check's figure).
    static long GetLiveCount();

    HWND GetWindow() const { return m_hWnd; }
    void SetEvents(CHtmlBrowserEvents* pEvents) { m_pEvents = pEvents; }
    CHtmlBrowserEvents* GetEvents() const { return m_pEvents; }
    // Receives the page's window.external calls; NULL: they do nothing.
    void SetExternal(CHtmlBrowserEvents* pExternal) { m_pExternal = pExternal; }

    // Asks the sink, then loads the address. True when a page was loaded.
    bool Navigate(const std::string& url);
    // A link's address taken relative to the current page.
    std::string ResolveURL(const std::string& href) const;

    const std::string& GetLocationURL() const { return m_url; }
    std::string GetTitle() const;
    // The module file a res:// page came from, as a full long path; empty for
    // any other page.
    const std::string& GetResourceModulePath() const { return m_resourceModule; }

    CHtmlElement* GetDocument() const { return m_document.get(); }
    CHtmlElement* GetBody() const;
    CHtmlElement* GetElementByName(const std::string& name) const;
    // Client coordinates; the BODY where no element is, NULL outside the window.
    CHtmlElement* ElementFromPoint(POINT pt);
    RECT GetElementRect(const CHtmlElement* element);
    // The page as laid out for the window's width (document coordinates).
    const CHtmlLayout& GetLayout();
    // After the tree was changed: lay out again and repaint.
    void DocumentChanged();

    const std::vector<CHtmlNavigation>& GetNavigations() const { return m_navigations; }
    void ClearNavigations() { m_navigations.clear(); }
    int GetFontCount() const { return m_layout.GetFontCount(); }

    // Browser properties a host sets; kept, with no further effect here.
    bool m_bRegisterAsDropTarget = true;
    bool m_bRegisterAsBrowser = true;
    bool m_bAddressBar = true;
    bool m_bOffline = false;

    ~CHtmlBrowser();

private:
    explicit CHtmlBrowser(HWND hWnd);
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    enum Load { kLoaded, kNotFetched, kFailed };
    void Record(const std::string& url, CHtmlNavigation::Outcome outcome);
    Load Fetch(const std::string& url, std::string* pHtml, bool* pIsText);
    Load FetchResource(const std::string& url, std::string* pHtml);
    void ShowPage(const std::string& url, const std::string& text, bool isText);
    void EnsureLayout();
    void UpdateScrollBar();
    void ScrollTo(int y);
    void Paint();
    void Click(POINT pt);
    void Hover(POINT pt);
    bool IsLinkAt(POINT pt);

    HWND m_hWnd;
    CHtmlBrowserEvents* m_pEvents = nullptr;
    CHtmlBrowserEvents* m_pExternal = nullptr;
    std::unique_ptr<CHtmlElement> m_document;
    std::string m_url;
    std::string m_resourceModule;
    CHtmlLayout m_layout;
    unsigned long m_layoutGeneration = 0;
    int m_layoutWidth = -1;
    int m_scrollY = 0;
    std::string m_pendingModule;
    std::shared_ptr<bool> m_alive;  // false once the object is gone
    CHtmlElement* m_pPressed = nullptr;
    unsigned long m_pressGeneration = 0;
    CHtmlElement* m_pHover = nullptr;
    std::vector<CHtmlNavigation> m_navigations;
};
