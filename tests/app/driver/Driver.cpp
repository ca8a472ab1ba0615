// qxdriver [script]
// Drives QXRST's windows from inside the prefix for the whole-program checks,
// as a person at the keyboard would. Reads one command a line from the file or
// from standard input, prints one line for each, and stops with exit code 1 at
// the first command that fails ("FAIL ..."). Arguments are separated by blanks;
// "double quotes" keep blanks in one, and \" a quote.
//
// Windows and waiting:
//   window <title> [s]        waits for the visible top-level window; it becomes the current window
//   dialog <title|*> [s]      waits for a visible owned dialog (a box or a modal dialog) and makes it current
//   box [s]                   waits for a message box, makes it current and prints its title and
//                             texts: box <title>|<text>
//   answer <id>               presses the current dialog's button (or that of the dialog showing)
//                             and waits for the dialog to go
//   back                      the window chosen with `window` is current again
//   gone <title> [s]          waits until no visible window has that title
//   no-dialog [ms]            fails when an owned dialog shows within ms (default 300)
//   close                     posts WM_CLOSE to the current window
//   ctrl <letter>             the current window comes to the front and Ctrl and the letter are typed
//                             at the keyboard (a program's accelerators read the Ctrl key's state,
//                             which only real key strokes set)
//   rect                      prints the current window's rectangle: rect x y cx cy
//   sleep <ms>
//   menu <key>...             waits for a popup menu and sends it key strokes (down, return, escape, ...)
//   next, previous            the main window's Next and Previous buttons
//   bar-enabled next|previous [0|1 [s]]
//                             prints whether that button is enabled: bar-enabled next 0|1;
//                             given a state, first waits up to s seconds for it (work the
//                             program posts to itself may still be under way)
// Controls (found by id among the current window's visible descendants; n
// counts from 0 among several):
//   click <id> [n]            the button's BN_CLICKED, as its parent receives it from a click
//   press <id>                a mouse click on a standard button (BM_CLICK)
//   radio <id>                presses a radio button until it is on
//   check <id> 0|1            sets a check box by pressing it when it differs
//   type <id> <text>          replaces an edit's text by typing (its selection, backspace, the characters)
//   keys <id> <key>...        key strokes: space down up left right home end return tab delete back f5,
//                             or c:<text> for characters (incremental search)
//   queued-keys <id> <key>... the same through the program's message queue, as a keyboard sends
//                             them: a dialog's loop sees them (Return presses its default button)
//   An <id> may be <id>/<class>: only the controls of that window class count
//   (a combo box and the edit inside it share their id).
//   An <id> may end in #<n>: the n-th (from 0) of the controls found, for
//   commands without a count of their own (two pages' trees with one id).
//   combo <id> <index>        selects a combo-box item and notifies its parent
//   text <id>                 prints the control's text (an edit's is selected and copied out)
//   checked <id>, enabled <id>, visible <id>
//   controls                  lists the visible controls: control <id> <class> <text>
//   focus                     prints the id of the control that has the keyboard focus
//   wait-focus <id> [s]       waits until that control has the keyboard focus
//   wait-text <id> <part> [s] waits until the control's text holds the part
//   wait-enabled <id> [s]     waits until the control is enabled
//   wait-visible <id> [s]     waits until a visible control has that id
// Tree controls (the item texts are read through memory given to the tree's
// process, since a tree's messages carry pointers):
//   tree-selected <id>        prints the selected item: tree <text>|<check state>
//   tree-items <id>           prints every item, depth first: tree-item <depth> <text>|<check state>
//   wait-tree <id> <start> [s] waits until an item's "<depth> <text>|<check state>" starts so
//   tree-find <id> <path>     walks from the top by keys: for each part of the
//                             backslash-separated path, Down until the selected
//                             item is the part, then Right into its
//                             children (a part ending in * names the start of
//                             the text); incremental search: keys <id> c:<text>
#include <windows.h>
#include <commctrl.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const DWORD kDefaultWaitMs = 20000;

HWND g_hMain = NULL;     // the window chosen with `window`
HWND g_hCurrent = NULL;  // where controls are looked for

struct Failure
{
    std::string text;
};

[[noreturn]] void Fail(const std::string& text)
{
    throw Failure{text};
}

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"')
                    ++i;
                arg += line[i++];
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                arg += line[i++];
        }
        args.push_back(arg);
    }
    return args;
}

DWORD Seconds(const std::vector<std::string>& args, size_t index)
{
    return args.size() > index ? static_cast<DWORD>(atoi(args[index].c_str())) * 1000 : kDefaultWaitMs;
}

std::string ClassOf(HWND hWnd)
{
    char name[64] = "";
    ::GetClassNameA(hWnd, name, sizeof(name));
    return name;
}

void Deliver(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
std::string Lower(std::string s);

// An edit's text, as a person reads it out: everything selected and copied,
// then taken from the clipboard. An edit keeps its text to itself, and no
// message with a buffer has to cross to the program.
std::string EditText(HWND hEdit)
{
    if (::OpenClipboard(NULL)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    Deliver(hEdit, EM_SETSEL, 0, -1);
    Deliver(hEdit, WM_COPY, 0, 0);
    std::string text;
    if (::OpenClipboard(NULL)) {
        if (HANDLE hData = ::GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(::GlobalLock(hData))) {
                text = p;
                ::GlobalUnlock(hData);
            }
        }
        ::CloseClipboard();
    }
    return text;
}

// The text of a window of another process: for labels, buttons and boxes the
// one the system keeps (what was last set into it); for an edit, read out.
std::string TextOf(HWND hWnd)
{
    if (Lower(ClassOf(hWnd)) == "edit")
        return EditText(hWnd);
    char text[4096] = "";
    ::GetWindowTextA(hWnd, text, sizeof(text));
    return text;
}

template <class F>
bool WaitFor(DWORD ms, F ready)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (ready())
            return true;
        if (::GetTickCount() - start >= ms)
            return false;
        ::Sleep(50);
    }
}

struct TopSearch
{
    std::string title;  // "*" for any
    bool ownedDialog;
    bool messageBox;  // an owned dialog with a message box's text (a static 0xFFFF)
    HWND found;
};

BOOL CALLBACK FindTop(HWND hWnd, LPARAM lParam)
{
    TopSearch& s = *reinterpret_cast<TopSearch*>(lParam);
    if (!::IsWindowVisible(hWnd))
        return TRUE;
    if ((s.ownedDialog || s.messageBox) && (ClassOf(hWnd) != "#32770" || ::GetWindow(hWnd, GW_OWNER) == NULL))
        return TRUE;
    if (s.messageBox) {
        HWND hText = ::GetDlgItem(hWnd, 0xFFFF);
        if (hText == NULL || ClassOf(hText) != "Static")
            return TRUE;
    }
    char title[512] = "";
    ::GetWindowTextA(hWnd, title, sizeof(title));
    if (s.title != "*" && s.title != title)
        return TRUE;
    s.found = hWnd;
    return FALSE;
}

HWND FindTopWindow(const std::string& title, bool ownedDialog, bool messageBox = false)
{
    TopSearch s{title, ownedDialog, messageBox, NULL};
    ::EnumWindows(FindTop, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

struct ControlSearch
{
    int id;
    std::vector<HWND> found;
};

const int kPageHostId = 0xFFFF;
const int kNextId = 2001;
const int kPreviousId = 2002;

// The Next, Previous and third buttons of a page host share their ids with
// page controls; only `next` and `previous` reach them.
bool IsHostBarButton(HWND hWnd)
{
    const int id = ::GetDlgCtrlID(hWnd);
    HWND hParent = ::GetParent(hWnd);
    return id >= kNextId && id <= kNextId + 2 && hParent != NULL && ::GetDlgCtrlID(hParent) == kPageHostId &&
           ClassOf(hWnd) == "Button";
}

BOOL CALLBACK FindChild(HWND hWnd, LPARAM lParam)
{
    ControlSearch& s = *reinterpret_cast<ControlSearch*>(lParam);
    if (::GetDlgCtrlID(hWnd) == s.id && ::IsWindowVisible(hWnd) && !IsHostBarButton(hWnd))
        s.found.push_back(hWnd);
    return TRUE;
}

// The main window's own page host button.
HWND BarButton(int id)
{
    HWND hHost = g_hMain != NULL ? ::GetDlgItem(g_hMain, kPageHostId) : NULL;
    HWND hButton = hHost != NULL ? ::GetDlgItem(hHost, id) : NULL;
    if (hButton == NULL || !::IsWindowVisible(hButton))
        Fail(id == kNextId ? "no Next button" : "no Previous button");
    return hButton;
}

std::vector<HWND> Controls(int id)
{
    if (g_hCurrent == NULL || !::IsWindow(g_hCurrent))
        Fail("no current window");
    ControlSearch s{id, {}};
    ::EnumChildWindows(g_hCurrent, FindChild, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

int Number(const std::string& text)
{
    return static_cast<int>(strtol(text.c_str(), NULL, 0));
}

HWND Control(const std::vector<std::string>& args, size_t idIndex = 1, size_t nIndex = 0)
{
    if (args.size() <= idIndex)
        Fail("no control id");
    // "id/Class": only the controls of that window class (a combo box, its
    // edit and the box around them can share one id).
    std::string spec = args[idIndex];
    size_t n = nIndex != 0 && args.size() > nIndex ? static_cast<size_t>(atoi(args[nIndex].c_str())) : 0;
    const size_t hash = spec.find('#');
    if (hash != std::string::npos) {
        n = static_cast<size_t>(atoi(spec.c_str() + hash + 1));
        spec.erase(hash);
    }
    const size_t slash = spec.find('/');
    const int id = Number(spec.substr(0, slash));
    const std::string className = slash == std::string::npos ? std::string() : Lower(spec.substr(slash + 1));
    // A page that is being built shows its controls a moment later.
    std::vector<HWND> found;
    WaitFor(3000, [&] {
        found = Controls(id);
        if (!className.empty()) {
            std::vector<HWND> ofClass;
            for (HWND h : found)
                if (Lower(ClassOf(h)) == className)
                    ofClass.push_back(h);
            found.swap(ofClass);
        }
        return found.size() > n;
    });
    if (found.size() <= n)
        Fail("no visible control " + args[idIndex]);
    return found[n];
}

void Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!::PostMessageA(hWnd, message, wParam, lParam))
        Fail("cannot post to the window");
}

// Hands a message to the control's window procedure and waits until it was
// handled, or for a short while when the handling opens something modal (a
// box, a dialog, a menu): the program goes on with it, and so does the next
// command.
const DWORD kHandlingMs = 1500;

void Deliver(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutA(hWnd, message, wParam, lParam, SMTO_NORMAL, kHandlingMs, &result) &&
        !::IsWindow(hWnd) && message != WM_COMMAND)
        Fail("the window went away");
}

void ClickButton(HWND hButton)
{
    Deliver(::GetParent(hButton), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hButton), BN_CLICKED),
            reinterpret_cast<LPARAM>(hButton));
}

UINT KeyCode(const std::string& name)
{
    static const struct { const char* name; UINT vk; } kKeys[] = {
        {"space", VK_SPACE}, {"down", VK_DOWN},     {"up", VK_UP},         {"left", VK_LEFT},
        {"right", VK_RIGHT}, {"home", VK_HOME},     {"end", VK_END},       {"return", VK_RETURN},
        {"tab", VK_TAB},     {"delete", VK_DELETE}, {"back", VK_BACK},     {"f5", VK_F5},
        {"escape", VK_ESCAPE},
    };
    for (const auto& k : kKeys) {
        if (name == k.name)
            return k.vk;
    }
    Fail("unknown key " + name);
}

// A key stroke. A menu's loop reads its keys from the thread's queue; a
// control takes them in its window procedure.
void Key(HWND hWnd, UINT vk, bool queued = false)
{
    auto send = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        if (queued)
            Post(hWnd, message, wParam, lParam);
        else
            Deliver(hWnd, message, wParam, lParam);
    };
    const UINT scan = ::MapVirtualKeyA(vk, 0);
    send(WM_KEYDOWN, vk, 1 | (scan << 16));
    // The characters that the keyboard makes of these keys (a space's would
    // start an incremental search in a tree: its key down is what counts).
    if (vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE)
        send(WM_CHAR, vk == VK_RETURN ? '\r' : vk == VK_BACK ? 8 : vk == VK_TAB ? 9 : 27, 1 | (scan << 16));
    send(WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
}

void Chars(HWND hWnd, const std::string& text)
{
    for (unsigned char c : text)
        Deliver(hWnd, WM_CHAR, c, 1);
}

// A tree item's text and state, read through memory given to the tree's process.
struct RemoteTreeItem
{
    std::string text;
    UINT state;
};

RemoteTreeItem ReadTreeItem(HWND hTree, HTREEITEM hItem)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hTree, &pid);
    HANDLE hProcess = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (hProcess == NULL)
        Fail("cannot open the tree's process");
    const SIZE_T textSize = 1024;
    // The item record as the tree's process lays it out (pointers of its size).
    BOOL wow64 = FALSE;
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(::GetProcAddress(::GetModuleHandleA("kernel32"), "IsWow64Process"));
    if (isWow64 != NULL)
        isWow64(hProcess, &wow64);
    BOOL selfWow64 = FALSE;
    if (isWow64 != NULL)
        isWow64(::GetCurrentProcess(), &selfWow64);
    if (wow64 != selfWow64) {
        ::CloseHandle(hProcess);
        Fail("the tree's process is of another word size");
    }
    char* remote = static_cast<char*>(
        ::VirtualAllocEx(hProcess, NULL, sizeof(TVITEMA) + textSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote == NULL) {
        ::CloseHandle(hProcess);
        Fail("no memory in the tree's process");
    }
    TVITEMA item = {};
    item.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE;
    item.hItem = hItem;
    item.stateMask = TVIS_STATEIMAGEMASK | TVIS_SELECTED;
    item.pszText = remote + sizeof(TVITEMA);
    item.cchTextMax = static_cast<int>(textSize);
    SIZE_T done = 0;
    ::WriteProcessMemory(hProcess, remote, &item, sizeof(item), &done);
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(hTree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &result);
    char text[1024] = "";
    ::ReadProcessMemory(hProcess, remote, &item, sizeof(item), &done);
    ::ReadProcessMemory(hProcess, remote + sizeof(TVITEMA), text, sizeof(text) - 1, &done);
    ::VirtualFreeEx(hProcess, remote, 0, MEM_RELEASE);
    ::CloseHandle(hProcess);
    return RemoteTreeItem{text, (item.state & TVIS_STATEIMAGEMASK) >> 12};
}

HTREEITEM SelectedItem(HWND hTree)
{
    return reinterpret_cast<HTREEITEM>(::SendMessageA(hTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

void TreeFind(HWND hTree, const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '\\') {
            if (i > start)
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    for (size_t p = 0; p < parts.size(); p++) {
        // Open the item reached (its children are filled on the way) and go
        // to its first child; the first part starts at the top.
        if (p > 0) {
            HTREEITEM h = SelectedItem(hTree);
            const LRESULT state = ::SendMessageA(hTree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(h), TVIS_EXPANDED);
            if (!(state & TVIS_EXPANDED))
                Key(hTree, VK_RIGHT);
            Key(hTree, VK_RIGHT);
            if (SelectedItem(hTree) == h)
                Fail("tree: \"" + parts[p - 1] + "\" has no children");
        } else {
            Key(hTree, VK_HOME);
            // A tree nobody has clicked yet has no selection for its keys to
            // move: the first item is picked, as a click on it would.
            if (SelectedItem(hTree) == NULL) {
                LPARAM hFirst = ::SendMessageA(hTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
                Deliver(hTree, TVM_SELECTITEM, TVGN_CARET, hFirst);
            }
        }
        // Then down through the items that show until the part's: the shell
        // tree's texts come on demand, which the incremental search of the
        // tree control does not see.
        const std::string want = Lower(parts[p]);
        const bool prefix = !want.empty() && want.back() == '*';
        // Blanks around a text do not count (a drive without a label shows " (C:)").
        auto matches = [&](std::string text) {
            const size_t first = text.find_first_not_of(' ');
            text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
            return prefix ? Lower(text).compare(0, want.size() - 1, want, 0, want.size() - 1) == 0
                          : Lower(text) == want;
        };
        std::string seen;
        for (int step = 0;; step++) {
            HTREEITEM h = SelectedItem(hTree);
            seen = h != NULL ? ReadTreeItem(hTree, h).text : "";
            if (matches(seen))
                break;
            Key(hTree, VK_DOWN);
            if (SelectedItem(hTree) == h || step > 2000)
                Fail("tree: no item \"" + parts[p] + "\" (the walk ended on \"" + seen + "\")");
        }
    }
}

HTREEITEM NextTreeItem(HWND hTree, HTREEITEM hItem, UINT how)
{
    return reinterpret_cast<HTREEITEM>(::SendMessageA(hTree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(hItem)));
}

void AddTreeLines(HWND hTree, HTREEITEM hItem, int depth, std::vector<std::string>& lines)
{
    for (; hItem != NULL; hItem = NextTreeItem(hTree, hItem, TVGN_NEXT)) {
        RemoteTreeItem item = ReadTreeItem(hTree, hItem);
        lines.push_back(std::to_string(depth) + " " + item.text + "|" + std::to_string(item.state));
        AddTreeLines(hTree, NextTreeItem(hTree, hItem, TVGN_CHILD), depth + 1, lines);
    }
}

// Every item the tree holds, depth first, as "<depth> <text>|<check state>",
// without selecting any (a selection can take a wizard to another page).
std::vector<std::string> TreeLines(HWND hTree)
{
    std::vector<std::string> lines;
    AddTreeLines(hTree, NextTreeItem(hTree, NULL, TVGN_ROOT), 0, lines);
    return lines;
}

void PrintDialog(HWND hDlg)
{
    std::string texts;
    for (HWND h = ::GetWindow(hDlg, GW_CHILD); h != NULL; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (ClassOf(h) != "Static" || !::IsWindowVisible(h))
            continue;
        std::string t = TextOf(h);
        if (t.empty())
            continue;
        for (char& c : t)
            if (c == '\r' || c == '\n')
                c = ' ';
        texts += (texts.empty() ? "" : "|") + t;
    }
    char title[512] = "";
    ::GetWindowTextA(hDlg, title, sizeof(title));
    printf("box %s|%s\n", title, texts.c_str());
}

const int kNoFocus = -100000;

// The id of the control with the keyboard focus of the program's thread,
// whatever window holds it.
int FocusId()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    const DWORD thread = ::GetWindowThreadProcessId(g_hMain != NULL ? g_hMain : g_hCurrent, NULL);
    if (!::GetGUIThreadInfo(thread, &info) || info.hwndFocus == NULL)
        return kNoFocus;
    return ::GetDlgCtrlID(info.hwndFocus);
}

void Run(const std::vector<std::string>& a)
{
    const std::string& cmd = a[0];
    auto need = [&](size_t n) {
        if (a.size() < n + 1)
            Fail(cmd + " needs " + std::to_string(n) + " arguments");
    };
    if (cmd == "window") {
        need(1);
        HWND h = NULL;
        if (!WaitFor(Seconds(a, 2), [&] { return (h = FindTopWindow(a[1], false)) != NULL; }))
            Fail("no window \"" + a[1] + "\"");
        g_hMain = g_hCurrent = h;
        printf("window %s\n", a[1].c_str());
    } else if (cmd == "dialog" || cmd == "box") {
        const std::string title = cmd == "box" ? "*" : (need(1), a[1]);
        HWND h = NULL;
        const bool messageBox = cmd == "box";
        if (!WaitFor(Seconds(a, messageBox ? 1 : 2), [&] { return (h = FindTopWindow(title, true, messageBox)) != NULL; }))
            Fail("no dialog \"" + title + "\"");
        g_hCurrent = h;
        // Its controls are made before it shows; its texts may come just after.
        ::Sleep(200);
        if (cmd == "box") {
            PrintDialog(h);
        } else {
            char text[512] = "";
            ::GetWindowTextA(h, text, sizeof(text));
            printf("dialog %s\n", text);
        }
    } else if (cmd == "no-dialog") {
        const DWORD ms = a.size() > 1 ? static_cast<DWORD>(atoi(a[1].c_str())) : 300;
        HWND h = NULL;
        if (WaitFor(ms, [&] { return (h = FindTopWindow("*", true)) != NULL; })) {
            PrintDialog(h);
            Fail("a dialog showed");
        }
        printf("no-dialog\n");
    } else if (cmd == "answer") {
        need(1);
        // The current dialog, or the one showing now (a new driver run).
        HWND hDlg = g_hCurrent != NULL && g_hCurrent != g_hMain ? g_hCurrent : FindTopWindow("*", true);
        if (hDlg == NULL)
            Fail("no dialog shows");
        const int id = Number(a[1]);
        Post(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, id)));
        HWND hOwner = ::GetWindow(hDlg, GW_OWNER);
        if (!WaitFor(10000, [&] { return !::IsWindow(hDlg) || !::IsWindowVisible(hDlg); }))
            Fail("the dialog stayed");
        // The window under it takes input again only once its modal loop has ended.
        // (or another dialog came in its place).
        if (hOwner != NULL && !WaitFor(10000, [&] {
                return !::IsWindow(hOwner) || ::IsWindowEnabled(hOwner) || FindTopWindow("*", true) != NULL;
            }))
            Fail("the window under the dialog stayed disabled");
        g_hCurrent = g_hMain;
        printf("answer %s\n", a[1].c_str());
    } else if (cmd == "back") {
        g_hCurrent = g_hMain;
        printf("back\n");
    } else if (cmd == "gone") {
        need(1);
        if (!WaitFor(Seconds(a, 2), [&] { return FindTopWindow(a[1], false) == NULL; }))
            Fail("window \"" + a[1] + "\" stayed");
        printf("gone %s\n", a[1].c_str());
    } else if (cmd == "close") {
        Post(g_hCurrent, WM_CLOSE, 0, 0);
        printf("close\n");
    } else if (cmd == "ctrl") {
        need(1);
        if (a[1].size() != 1 || !isalnum(static_cast<unsigned char>(a[1][0])))
            Fail("ctrl takes one letter or digit");
        HWND hTop = g_hCurrent;
        if (!WaitFor(5000, [&] {
                ::SetForegroundWindow(hTop);
                return ::GetForegroundWindow() == hTop;
            }))
            Fail("the window did not come to the front");
        const WORD vk = static_cast<WORD>(toupper(static_cast<unsigned char>(a[1][0])));
        INPUT in[4] = {};
        const WORD keys[4] = {VK_CONTROL, vk, vk, VK_CONTROL};
        for (int i = 0; i < 4; i++) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wVk = keys[i];
            in[i].ki.wScan = static_cast<WORD>(::MapVirtualKeyA(keys[i], 0));
            in[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
        }
        if (::SendInput(4, in, sizeof(INPUT)) != 4)
            Fail("the keys could not be typed");
        printf("ctrl %s\n", a[1].c_str());
    } else if (cmd == "rect") {
        RECT rc;
        ::GetWindowRect(g_hCurrent, &rc);
        printf("rect %ld %ld %ld %ld\n", rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    } else if (cmd == "menu") {
        need(1);
        // The visible popup menu: other processes (the desktop's) keep hidden ones.
        auto findMenu = [] {
            HWND h = NULL;
            while ((h = ::FindWindowExA(NULL, h, "#32768", NULL)) != NULL)
                if (::IsWindowVisible(h))
                    return h;
            return static_cast<HWND>(NULL);
        };
        HWND hMenu = NULL;
        if (!WaitFor(kDefaultWaitMs, [&] { return (hMenu = findMenu()) != NULL; }))
            Fail("no menu");
        // The menu loop reads the keys from its thread's queue. A menu window
        // that went just as it was found (its first showing) is found again.
        for (size_t i = 1; i < a.size(); i++) {
            const UINT vk = KeyCode(a[i]);
            if (!WaitFor(3000, [&] {
                    try {
                        Key(hMenu, vk, true);
                        return true;
                    } catch (const Failure&) {
                        hMenu = findMenu();
                        return false;
                    }
                }))
                Fail("cannot post to the menu");
            ::Sleep(100);
        }
        if (!WaitFor(5000, [&] { return !::IsWindowVisible(hMenu); }))
            Fail("the menu stayed");
        printf("menu\n");
    } else if (cmd == "sleep") {
        need(1);
        ::Sleep(static_cast<DWORD>(atoi(a[1].c_str())));
        printf("sleep\n");
    } else if (cmd == "bar-enabled") {
        need(1);
        HWND hButton = BarButton(a[1] == "next" ? kNextId : kPreviousId);
        if (a.size() > 2) {
            const BOOL wanted = a[2] == "1";
            WaitFor(Seconds(a, 3), [&] { return (::IsWindowEnabled(hButton) ? TRUE : FALSE) == wanted; });
        }
        printf("bar-enabled %s %d\n", a[1].c_str(), ::IsWindowEnabled(hButton) ? 1 : 0);
    } else if (cmd == "next" || cmd == "previous") {
        HWND hButton = BarButton(cmd == "next" ? kNextId : kPreviousId);
        if (!::IsWindowEnabled(hButton))
            Fail(cmd + " is disabled");
        ClickButton(hButton);
        printf("%s\n", cmd.c_str());
    } else if (cmd == "click") {
        ClickButton(Control(a, 1, 2));
        printf("click %s\n", a[1].c_str());
    } else if (cmd == "radio") {
        // A click that comes while the window is still taking its activation
        // back from a closed box can be lost: a radio is clicked until it is on.
        HWND h = Control(a);
        if (!WaitFor(3000, [&] {
                Deliver(h, BM_CLICK, 0, 0);
                return ::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
            }))
            Fail("the radio stayed off");
        printf("radio %s\n", a[1].c_str());
    } else if (cmd == "press") {
        Deliver(Control(a), BM_CLICK, 0, 0);
        printf("%s %s\n", cmd.c_str(), a[1].c_str());
    } else if (cmd == "check") {
        need(2);
        HWND h = Control(a);
        const LRESULT state = ::SendMessageA(h, BM_GETCHECK, 0, 0);
        const bool want = atoi(a[2].c_str()) != 0;
        if ((state == BST_CHECKED) != want &&
            !WaitFor(3000, [&] {
                Deliver(h, BM_CLICK, 0, 0);
                return (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) == want;
            }))
            Fail("the check box did not change");
        printf("check %s %s\n", a[1].c_str(), a[2].c_str());
    } else if (cmd == "type") {
        need(2);
        HWND h = Control(a);
        Deliver(h, EM_SETSEL, 0, -1);
        Deliver(h, WM_CHAR, 8, 1);
        Chars(h, a[2]);
        printf("type %s\n", a[1].c_str());
    } else if (cmd == "keys" || cmd == "queued-keys") {
        need(2);
        HWND h = Control(a);
        const bool queued = cmd == "queued-keys";
        for (size_t i = 2; i < a.size(); i++) {
            if (a[i].compare(0, 2, "c:") == 0)
                Chars(h, a[i].substr(2));
            else
                Key(h, KeyCode(a[i]), queued);
        }
        printf("%s %s\n", cmd.c_str(), a[1].c_str());
    } else if (cmd == "combo") {
        need(2);
        HWND h = Control(a);
        if (::SendMessageA(h, CB_SETCURSEL, atoi(a[2].c_str()), 0) == CB_ERR)
            Fail("no item " + a[2]);
        Deliver(::GetParent(h), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(h), CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
        printf("combo %s %s\n", a[1].c_str(), a[2].c_str());
    } else if (cmd == "text") {
        printf("text %s %s\n", a.size() > 1 ? a[1].c_str() : "", TextOf(Control(a)).c_str());
    } else if (cmd == "checked") {
        printf("checked %s %d\n", a.size() > 1 ? a[1].c_str() : "",
               static_cast<int>(::SendMessageA(Control(a), BM_GETCHECK, 0, 0)));
    } else if (cmd == "enabled") {
        printf("enabled %s %d\n", a.size() > 1 ? a[1].c_str() : "", ::IsWindowEnabled(Control(a)) ? 1 : 0);
    } else if (cmd == "visible") {
        need(1);
        printf("visible %s %d\n", a[1].c_str(), Controls(Number(a[1])).empty() ? 0 : 1);
    } else if (cmd == "controls") {
        struct Lister
        {
            static BOOL CALLBACK Print(HWND hWnd, LPARAM)
            {
                if (::IsWindowVisible(hWnd))
                    printf("control %d %s %s\n", ::GetDlgCtrlID(hWnd), ClassOf(hWnd).c_str(), TextOf(hWnd).c_str());
                return TRUE;
            }
        };
        ::EnumChildWindows(g_hCurrent, Lister::Print, 0);
    } else if (cmd == "focus") {
        const int id = FocusId();
        if (id == kNoFocus)
            Fail("no focus");
        printf("focus %d\n", id);
    } else if (cmd == "wait-focus") {
        need(1);
        int id = kNoFocus;
        if (!WaitFor(Seconds(a, 2), [&] { return (id = FocusId()) == Number(a[1]); }))
            Fail("the focus is on " + std::to_string(id) + ", not on " + a[1]);
        printf("wait-focus %s\n", a[1].c_str());
    } else if (cmd == "wait-text") {
        need(2);
        std::string seen;
        if (!WaitFor(Seconds(a, 3), [&] {
                std::vector<HWND> found = Controls(Number(a[1]));
                seen = found.empty() ? "" : TextOf(found[0]);
                return seen.find(a[2]) != std::string::npos;
            }))
            Fail("control " + a[1] + " shows \"" + seen + "\", not \"" + a[2] + "\"");
        printf("wait-text %s %s\n", a[1].c_str(), seen.c_str());
    } else if (cmd == "wait-enabled") {
        need(1);
        if (!WaitFor(Seconds(a, 2), [&] {
                std::vector<HWND> found = Controls(Number(a[1]));
                return !found.empty() && ::IsWindowEnabled(found[0]);
            }))
            Fail("control " + a[1] + " stayed disabled");
        printf("wait-enabled %s\n", a[1].c_str());
    } else if (cmd == "wait-visible") {
        need(1);
        if (!WaitFor(Seconds(a, 2), [&] { return !Controls(Number(a[1])).empty(); }))
            Fail("control " + a[1] + " never showed");
        printf("wait-visible %s\n", a[1].c_str());
    } else if (cmd == "tree-selected") {
        HWND h = Control(a);
        HTREEITEM hItem = SelectedItem(h);
        if (hItem == NULL)
            Fail("no selected item");
        RemoteTreeItem item = ReadTreeItem(h, hItem);
        printf("tree %s|%u\n", item.text.c_str(), item.state);
    } else if (cmd == "tree-items") {
        for (const std::string& line : TreeLines(Control(a)))
            printf("tree-item %s\n", line.c_str());
    } else if (cmd == "wait-tree") {
        need(2);
        HWND h = Control(a);
        std::vector<std::string> lines;
        if (!WaitFor(Seconds(a, 3), [&] {
                lines = TreeLines(h);
                for (const std::string& line : lines)
                    if (line.compare(0, a[2].size(), a[2]) == 0)
                        return true;
                return false;
            }))
            Fail("no tree item \"" + a[2] + "\" (" + std::to_string(lines.size()) + " items)");
        printf("wait-tree %s %s\n", a[1].c_str(), a[2].c_str());
    } else if (cmd == "tree-find") {
        need(2);
        HWND h = Control(a);
        TreeFind(h, a[2]);
        printf("tree-find %s\n", a[2].c_str());
    } else {
        Fail("unknown command " + cmd);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    FILE* in = stdin;
    if (argc > 1 && (in = fopen(argv[1], "r")) == NULL) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    char line[4096];
    int number = 0;
    while (fgets(line, sizeof(line), in) != NULL) {
        ++number;
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        std::vector<std::string> args = Split(text);
        if (args.empty() || args[0][0] == '#')
            continue;
        try {
            Run(args);
        } catch (const Failure& f) {
            printf("FAIL line %d: %s: %s\n", number, text.c_str(), f.text.c_str());
            fflush(stdout);
            return 1;
        }
        fflush(stdout);
    }
    return 0;
}
