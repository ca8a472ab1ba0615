// KCrash: started by a program's crash filter as
//     KCrash.exe "<crashed program's file name>"
// Tells the user the program stopped, shows the error report and the folder
// that holds the report and the dump, and offers to open that folder.
//
// When the environment variable QX_KCRASH_OUT names a file, nothing is shown:
// the command line and what would be shown are written to that file instead
// (used by the tests, where nobody can press OK).
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "CrashReportFolder.h"
#include "KCrashResource.h"

namespace {

const char kQuietOutputVariable[] = "QX_KCRASH_OUT";
const DWORD kMaxReportSize = 1024 * 1024;

struct CrashInfo
{
    std::string program;
    std::string message;
    std::string folder;
    std::string report;
};

// The one argument after the program's own name, without its quotes.
std::string ProgramArgument(const char* commandLine)
{
    const char* p = commandLine;
    if (*p == '"')
    {
        ++p;
        while (*p != '\0' && *p != '"')
            ++p;
        if (*p == '"')
            ++p;
    }
    else
    {
        while (*p != '\0' && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    std::string arg(p);
    while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t'))
        arg.pop_back();
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
        arg = arg.substr(1, arg.size() - 2);
    return arg;
}

std::string ReadReport(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    DWORD size = GetFileSize(h, NULL);
    if (size != INVALID_FILE_SIZE)
    {
        text.resize(size < kMaxReportSize ? size : kMaxReportSize);
        DWORD read = 0;
        if (!ReadFile(h, &text[0], static_cast<DWORD>(text.size()), &read, NULL))
            read = 0;
        text.resize(read);
    }
    CloseHandle(h);
    return text;
}

CrashInfo GatherCrashInfo()
{
    CrashInfo info;
    info.program = ProgramArgument(GetCommandLineA());
    if (info.program.empty())
        info.program = "The program";
    info.message = info.program + " has stopped because of an error and was closed.\r\n"
                   "A report of the error has been written; please send it to technical support.";
    char folder[MAX_PATH];
    if (GetCrashReportFolder(folder, FALSE))
    {
        info.folder = folder;
        char path[MAX_PATH];
        if (MakeCrashFilePath(path, folder, kCrashReportFileName))
            info.report = ReadReport(path);
    }
    if (info.report.empty())
        info.report = "The error report could not be read.";
    return info;
}

BOOL WriteQuietOutput(const char* outPath, const CrashInfo& info)
{
    std::string text = "Command line: ";
    text += GetCommandLineA();
    text += "\r\nMessage: " + info.message + "\r\nFolder: " + info.folder + "\r\nReport:\r\n" + info.report;
    // Written beside and renamed, so a reader never sees half of it.
    std::string temp = std::string(outPath) + ".tmp";
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, NULL) && written == text.size();
    CloseHandle(h);
    return ok && MoveFileExA(temp.c_str(), outPath, MOVEFILE_REPLACE_EXISTING);
}

INT_PTR CALLBACK CrashDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        const CrashInfo* info = reinterpret_cast<const CrashInfo*>(lParam);
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        SetDlgItemTextA(hDlg, IDC_KCRASH_MESSAGE, info->message.c_str());
        HWND hReport = GetDlgItem(hDlg, IDC_KCRASH_REPORT);
        SendMessageA(hReport, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), FALSE);
        SendMessageA(hReport, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextA(hReport, info->report.c_str());
        SetDlgItemTextA(hDlg, IDC_KCRASH_FOLDER, info->folder.c_str());
        EnableWindow(GetDlgItem(hDlg, IDC_KCRASH_OPEN_FOLDER), !info->folder.empty());
        SetForegroundWindow(hDlg);
        // Focus on OK rather than on the report, which would select all of it.
        SetFocus(GetDlgItem(hDlg, IDOK));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDC_KCRASH_OPEN_FOLDER:
        {
            const CrashInfo* info = reinterpret_cast<const CrashInfo*>(GetWindowLongPtrA(hDlg, DWLP_USER));
            ShellExecuteA(hDlg, "open", info->folder.c_str(), NULL, NULL, SW_SHOWNORMAL);
            return TRUE;
        }
        case IDOK:
        case IDCANCEL:
            EndDialog(hDlg, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    CrashInfo info = GatherCrashInfo();
    char outPath[MAX_PATH];
    DWORD n = GetEnvironmentVariableA(kQuietOutputVariable, outPath, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        return WriteQuietOutput(outPath, info) ? 0 : 1;
    DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_KCRASH), NULL, CrashDialogProc,
                    reinterpret_cast<LPARAM>(&info));
    return 0;
}
