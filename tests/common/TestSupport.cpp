/*
 * Keeps GUI code testable without a person present and supplies the files, folders, ports and
 * counts that tests compare. Prompts go to a scripted handler, while a hook on the thread spots
 * dialogs that still appear and has a timer close them, either as a test failure or as text for an
 * active probe. Counters shared by the hook and the scope objects decide which of these happens.
 * Other parts pump messages, take window pictures and count GUI objects and threads, so a test can
 * compare the process before and after a step.
 */
#include "TestSupport.h"

#include <afxwin.h>
#include <afxgdimaps.h>
#include <gtest/gtest.h>
#include <winternl.h>

#include <shlobj.h>
#include <sys/stat.h>
#include <tlhelp32.h>
#include <stdlib.h>

#include <sstream>
#include <string.h>

namespace qxtest {

// Takes the place of the current handler and remembers it for the destructor, so nested objects
// must end in reverse order.
ScriptedPrompts::ScriptedPrompts() : m_pPrevious(AfxSetPromptHandler(this)) {}

ScriptedPrompts::~ScriptedPrompts()
{
    AfxSetPromptHandler(m_pPrevious);
}

int ScriptedPrompts::Prompt(const AFX_PROMPT& prompt)
{
    m_seen.push_back({prompt.kind, prompt.lpszText ? prompt.lpszText : "",
                      prompt.lpszCaption ? prompt.lpszCaption : "", prompt.nType, prompt.nIDTemplate});
    // With no answer left the test fails, but a cancelling answer is still returned so the code
    // that asked can carry on and finish.
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << m_seen.back().text;
        return prompt.kind == AFX_PROMPT::dialog ? IDCANCEL : AfxPromptCancelAnswer(prompt.nType);
    }
    // Answers are used up in the order they were queued, one per prompt.
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

namespace {

int g_probeDepth = 0;
// Depths rather than flags, so that scopes can nest: the net is active again once the outermost
// AllowDialogs has ended.
int g_allowDepth = 0;
std::vector<std::string> g_probeTexts;

// Joins the caption with the texts of the direct Static children, as in "Setup | Disk is full", so
// a report shows what the dialog said.
std::string WindowText(HWND h)
{
    std::string all;
    char buf[1024];
    if (GetWindowTextA(h, buf, sizeof(buf)) > 0)
        all = buf;
    for (HWND c = GetWindow(h, GW_CHILD); c != NULL; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32];
        GetClassNameA(c, cls, sizeof(cls));
        if (_stricmp(cls, "Static") == 0 && GetWindowTextA(c, buf, sizeof(buf)) > 0)
            all += std::string(" | ") + buf;
    }
    return all;
}

void CALLBACK CloseStray(HWND h, UINT, UINT_PTR id, DWORD)
{
    // A window timer repeats until it is killed, so this comes before anything else.
    KillTimer(h, id);
    if (!IsWindow(h))
        return;
    std::string text = WindowText(h);
    if (g_probeDepth > 0)
        g_probeTexts.push_back(text);
    else
        ADD_FAILURE() << "a dialog was shown and closed by the test net: " << text;
    // Ends the modal loop as if the user had cancelled; the caller of the dialog gets IDCANCEL.
    EndDialog(h, IDCANCEL);
}

// #32770 is the system's window class for dialogs. The hook just sets a timer and lets activation
// go on. A second activation before the timer fires replaces it, because window and id are the
// same.
LRESULT CALLBACK CbtProc(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE && g_allowDepth == 0) {
        HWND h = reinterpret_cast<HWND>(wp);
        char cls[32] = "";
        GetClassNameA(h, cls, sizeof(cls));
        if (strcmp(cls, "#32770") == 0)
            SetTimer(h, 0x5A5A, 0, CloseStray);  // once its modal loop runs
    }
    return CallNextHookEx(NULL, code, wp, lp);
}

}  // namespace

StrayDialogProbe::StrayDialogProbe()
{
    // The outermost probe clears the list and inner ones add to it, so nested probes see the same
    // texts. They stay readable until the next outermost probe begins.
    if (g_probeDepth++ == 0)
        g_probeTexts.clear();
}

StrayDialogProbe::~StrayDialogProbe()
{
    --g_probeDepth;
}

const std::vector<std::string>& StrayDialogProbe::Texts() const
{
    return g_probeTexts;
}

AllowDialogs::AllowDialogs()
{
    ++g_allowDepth;
}

AllowDialogs::~AllowDialogs()
{
    --g_allowDepth;
}

void InstallDialogNet()
{
    // The hook covers the calling thread, so dialogs run by other threads are not caught.
    SetWindowsHookExA(WH_CBT, CbtProc, NULL, GetCurrentThreadId());
}

void PumpMessages(DWORD ms)
{
    DWORD start = GetTickCount();
    // The body runs once even for 0 ms, which empties the queue without waiting. The unsigned
    // difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    do {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (ms > 0)
            Sleep(1);
    } while (GetTickCount() - start < ms);
}

// Call it inside a running test, since the name comes from the current test's info. The folder is
// emptied on each call, so a second call in the same test deletes what the first one's user wrote.
std::string TestFolder()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + "qxtest\\" + std::to_string(GetCurrentProcessId()) + "\\";
    dir += std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which would make subfolders:
    // Sizes/Zip.Reads/0 becomes Sizes_Zip.Reads_0.
    for (char& c : dir) {
        if (c == '/')
            c = '_';
    }
    RemoveTree(dir);
    SHCreateDirectoryExA(NULL, dir.c_str(), NULL);
    return dir;
}

void RemoveTree(const std::string& path)
{
    SHFILEOPSTRUCTA op = {};
    // The shell expects a list of names closed by an extra zero. The appended one ends the name
    // and the one from c_str() ends the list.
    std::string from = path + '\0';
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationA(&op);
}

// Gives the number at a zero-based place in a list separated by blanks: index 1 of "8001 8002" is
// 8002. An unset variable gives 0.
int PortFromEnvironment(const char* variable, int index)
{
    const char* ports = getenv(variable);
    if (ports == NULL)
        return 0;
    std::istringstream in(ports);
    int port = 0;
    for (int i = 0; i <= index; i++)
        in >> port;
    return port;
}

CString ResourceText(UINT id)
{
    CString text;
    // An empty text counts as a failure too, or a comparison with it could pass without meaning
    // anything.
    if (!text.LoadString(id) || text.IsEmpty())
        ADD_FAILURE() << "no text for string id " << id;
    return text;
}

std::string OracleFolder()
{
    const char* dir = getenv("QX_ORACLE_OUT");
    if (dir == NULL || *dir == '\0')
        return std::string();
    SHCreateDirectoryExA(NULL, dir, NULL);
    return dir;
}

std::string Noise(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    // The same seed gives the same bytes. An xorshift state of 0 would stay 0, so the + 1 gives
    // seed 0 a usable start: x goes from 1 to 0x42021, and the first byte is 0x21.
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = static_cast<char>(x & 0xFF);
    }
    return s;
}

HWND FindOwnDialog(const char* caption)
{
    HWND hDlg = NULL;
    // Passing the last match back in continues the search behind it, so a dialog of another
    // process with the same caption is skipped.
    while ((hDlg = ::FindWindowExA(NULL, hDlg, "#32770", caption)) != NULL) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(hDlg, &process);
        if (process == ::GetCurrentProcessId())
            return hDlg;
    }
    return NULL;
}

void SaveWindowShot(HWND hWnd, const char* name)
{
    const char* folder = getenv("QX_SHOT_DIR");
    if (folder == NULL || *folder == 0 || !::IsWindow(hWnd))
        return;
    ::CreateDirectoryA(folder, NULL);
    ::RedrawWindow(hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // A window of another thread paints when that thread gets to it.
    if (::GetWindowThreadProcessId(hWnd, NULL) != ::GetCurrentThreadId()) {
        // Waits at most 500 ms for the window and its direct children to have nothing left to
        // paint, then takes the picture as it is.
        for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < 500;) {
            bool pending = ::GetUpdateRect(hWnd, NULL, FALSE) != FALSE;
            for (HWND c = ::GetWindow(hWnd, GW_CHILD); c != NULL && !pending; c = ::GetWindow(c, GW_HWNDNEXT))
                pending = ::GetUpdateRect(c, NULL, FALSE) != FALSE;
            if (!pending)
                break;
            ::Sleep(5);
        }
    }
    RECT r;
    ::GetWindowRect(hWnd, &r);
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    if (cx <= 0 || cy <= 0)
        return;
    // The window's own DC holds what it painted, children included, even
    // before the display has caught up.
    HDC hWindowDC = ::GetWindowDC(hWnd);
    HDC hMem = ::CreateCompatibleDC(hWindowDC);
    BITMAPINFOHEADER bih = {};
    bih.biSize = sizeof(bih);
    bih.biWidth = cx;
    bih.biHeight = cy;  // bottom-up, as BMP files store it
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP hBitmap = ::CreateDIBSection(hWindowDC, reinterpret_cast<BITMAPINFO*>(&bih), DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hMem, 0, 0, cx, cy, hWindowDC, 0, 0, SRCCOPY);
    ::GdiFlush();
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const DWORD stride = (static_cast<DWORD>(cx) * 3 + 3) & ~3u;
    BITMAPFILEHEADER bfh = {};
    bfh.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly, at 14 + 40 = 54 bytes.
    bfh.bfOffBits = sizeof(bfh) + sizeof(bih);
    bfh.bfSize = bfh.bfOffBits + stride * cy;
    std::string bytes(reinterpret_cast<const char*>(&bfh), sizeof(bfh));
    bytes.append(reinterpret_cast<const char*>(&bih), sizeof(bih));
    bytes.append(static_cast<const char*>(bits), stride * cy);
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
    ::ReleaseDC(hWnd, hWindowDC);
    WriteFileBytes(std::string(folder) + "\\" + name + ".bmp", bytes);
}

namespace {

// One entry of the GDI handle table the PEB points at (the same layout for
// 32- and 64-bit processes).
#pragma pack(push, 1)
struct GdiTableEntry
{
    UINT64 object;
    USHORT processId;
    USHORT lockAndCount;
    UCHAR extTypeAndStock;  // bit 7: a stock object
    UCHAR generation;
    UCHAR type;  // 0: a free entry
    UCHAR flags;
    UINT64 userPointer;
};
#pragma pack(pop)
static_assert(sizeof(GdiTableEntry) == 24, "GDI table entries are 24 bytes");
const int kGdiTableEntries = 0x10000;

const GdiTableEntry* GdiTable()
{
    // PEB.GdiSharedHandleTable
    const BYTE* pPeb = reinterpret_cast<const BYTE*>(NtCurrentTeb()->ProcessEnvironmentBlock);
    // The field's place in the PEB depends on the pointer size of the process.
    const size_t offset = sizeof(void*) == 4 ? 0x94 : 0xF8;
    return *reinterpret_cast<const GdiTableEntry* const*>(pPeb + offset);
}

BOOL CALLBACK CountChild(HWND hWnd, LPARAM lParam)
{
    // EnumChildWindows walks the whole tree below a window by itself.
    (void)hWnd;
    ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hWnd, LPARAM lParam)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    char cls[16] = "";
    ::GetClassNameA(hWnd, cls, sizeof(cls));
    // The system's input-method window comes and goes with a thread's first
    // and last window; it is no object of ours.
    if (pid == ::GetCurrentProcessId() && lstrcmpiA(cls, "IME") != 0) {
        // The window itself is added here and its descendants by CountChild, into the same
        // counter.
        ++*reinterpret_cast<int*>(lParam);
        ::EnumChildWindows(hWnd, CountChild, lParam);
    }
    return TRUE;
}

}  // namespace

int GdiObjectCount()
{
    const GdiTableEntry* pTable = GdiTable();
    // -1 tells a missing table apart from a count of 0.
    if (pTable == NULL)
        return -1;
    int n = 0;
    // Free entries and stock objects are left out, as neither is something the program has
    // created.
    for (int i = 0; i < kGdiTableEntries; ++i)
        if (pTable[i].type != 0 && !(pTable[i].extTypeAndStock & 0x80))
            ++n;
    return n;
}

int UserObjectCount()
{
    int windows = 0;
    ::EnumWindows(CountTopLevel, (LPARAM)&windows);
    // Message-only windows are not top-level windows of the desktop.
    HWND hMessage = NULL;
    while ((hMessage = ::FindWindowExA(HWND_MESSAGE, hMessage, NULL, NULL)) != NULL)
        CountTopLevel(hMessage, (LPARAM)&windows);
    // Windows and the Afx counts are added into one figure, which is meant for comparing two
    // moments and is not a number of handles.
    return windows + AfxGetPermanentWndCount() + AfxGetTemporaryWndCount() + AfxGetTemporaryHandleObjectCount();
}

GuiCounts CountGuiObjects()
{
    return GuiCounts{GdiObjectCount(), UserObjectCount()};
}

std::ostream& operator<<(std::ostream& os, const GuiCounts& c)
{
    return os << "GDI " << c.gdi << ", USER " << c.user;
}

void SetFileTimeTo(const CString& path, time_t when)
{
    // FILETIME counts 100 ns steps from 1601, and 11644473600 seconds lie between that and 1970. A
    // time of 0 becomes 116444736000000000, split into a low and a high half.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(when) + 11644473600ULL) * 10000000ULL;
    FILETIME ft = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // FILE_FLAG_BACKUP_SEMANTICS lets the call open folders as well as files.
    HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    SetFileTime(h, NULL, NULL, &ft);
    CloseHandle(h);
}

time_t FileTimeOf(const CString& path)
{
    struct _stat64 st;
    // A path that cannot be read gives 0, the same as a file dated to the start of 1970.
    return _stat64(path, &st) == 0 ? static_cast<time_t>(st.st_mtime) : 0;
}

std::string ReadFileBytes(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    // A marker instead of an empty string, so a missing file does not compare equal to an empty
    // one.
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes(GetFileSize(h, NULL), '\0');
    DWORD n = 0;
    ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &n, NULL);
    CloseHandle(h);
    bytes.resize(n);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    // A failed ASSERT leaves this function but not the calling test, which goes on with the
    // failure recorded.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, NULL);
    CloseHandle(h);
    ASSERT_EQ(bytes.size(), n) << path;
}

int ThreadsOfProcess()
{
    // The snapshot holds the threads of the whole system whatever the process argument, hence the
    // filter on the owner below.
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te = {};
    // Thread32First fails unless the size is set beforehand.
    te.dwSize = sizeof(te);
    int n = 0;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == GetCurrentProcessId())
            n++;
    CloseHandle(snap);
    return n;
}

std::string FixtureFolder(const char* variable)
{
    const char* root = getenv(variable);
    std::string path = root != NULL ? root : "";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

MailProgram::MailProgram(const char* windowClass, const char* title, bool closes)
    : m_class(windowClass), m_title(title)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(NULL, self, MAX_PATH);
    std::string exe = self;
    // The helper program is expected beside the test program: C:\t\a.exe leads to
    // C:\t\mailwindow.exe.
    exe = exe.substr(0, exe.find_last_of('\\') + 1) + "mailwindow.exe";
    std::string line = "\"" + exe + "\" \"" + m_class + "\" \"" + m_title + "\" " + (closes ? "close" : "stay");
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        ADD_FAILURE() << "cannot start " << exe;
        return;
    }
    CloseHandle(pi.hThread);
    m_hProcess = pi.hProcess;
    const DWORD deadline = GetTickCount() + 10000;
    // Waits up to 10 seconds for the window, so a test can look for it right after construction. A
    // program that exits early ends the wait.
    while (!Shown() && GetTickCount() < deadline && !Ended())
        Sleep(20);
}

MailProgram::~MailProgram()
{
    if (m_hProcess == NULL)
        return;
    // A program that is still running is terminated, and the wait of up to 5 seconds lets it go
    // before the next test looks for a window.
    if (!Ended())
        TerminateProcess(m_hProcess, 1);
    WaitForSingleObject(m_hProcess, 5000);
    CloseHandle(m_hProcess);
}

bool MailProgram::Shown() const
{
    // Matches by class and title whichever process owns the window.
    return FindWindowA(m_class.c_str(), m_title.c_str()) != NULL;
}

bool MailProgram::Ended(DWORD ms) const
{
    // A program that did not start counts as ended, so callers do not wait for it.
    return m_hProcess == NULL || WaitForSingleObject(m_hProcess, ms) == WAIT_OBJECT_0;
}

}  // namespace qxtest
