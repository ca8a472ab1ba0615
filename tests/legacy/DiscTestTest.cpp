// The disc flag through the DVD writer control (its stand-in, registered for
// this program) for a path on the prefix's CD-ROM drive K:.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "TestSupport.h"

using namespace extractor;

namespace {

std::string BinFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir = path;
    // Keeps the last backslash, so a file name can be appended directly.
    return dir.substr(0, dir.rfind('\\') + 1);
}

// Runs regsvr32 silently on the DLL beside this program and returns its exit code, 0 for success,
// or -1 cast to DWORD when the process cannot be started.
DWORD RunRegsvr32(bool unregister)
{
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    std::string program = std::string(system) + "\\regsvr32.exe";
    std::string command =
        "\"" + program + "\" /s " + (unregister ? "/u " : "") + "\"" + BinFolder() + "DVDRProX.dll\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcess takes a writable command line, hence the pointer into the string's own buffer
    // instead of c_str().
    if (!CreateProcessA(program.c_str(), &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return static_cast<DWORD>(-1);
    // After a timeout the exit code reads STILL_ACTIVE, which is not 0, so a hanging registration
    // also fails the caller's check.
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

}  // namespace

TEST(DiscTest, RecordableMediaSetTheDiscFlag)
{
    ASSERT_EQ(DRIVE_CDROM, GetDriveTypeA("K:\\")) << "the prefix's CD-ROM drive";
    CoInitialize(NULL);
    ASSERT_EQ(0u, RunRegsvr32(false));
    CWinApp app("legacy disc test");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, CRect(0, 0, 100, 100), NULL, 0));
    // The control is looked for under this window after each case, by its child id.
    app.m_pMainWnd = &main;

    struct Case
    {
        const char* name;
        const char* drives;
        const char* path;
        BOOL want;
    };
    // The flag needs several things at once: control ready, drive listed, a fitting type and a
    // real CD-ROM drive. The C: row has a ready control and a listed drive, so the kind of drive
    // has to decide there.
    const Case kCases[] = {
        {"recordable disc in K", "[Control]\r\nReady=1\r\nDrives=D,K\r\n[Drive D]\r\nType=9\r\n[Drive K]\r\nType=10\r\n",
         "K:\\backup\\job.qxr", TRUE},
        {"other media in K", "[Control]\r\nReady=1\r\nDrives=K\r\n[Drive K]\r\nType=5\r\n", "K:\\job.qxr", FALSE},
        {"K not listed", "[Control]\r\nReady=1\r\nDrives=D\r\n[Drive D]\r\nType=9\r\n", "k:\\job.qxr", FALSE},
        {"control not ready", "[Control]\r\nReady=0\r\nDrives=K\r\n[Drive K]\r\nType=9\r\n", "K:\\job.qxr", FALSE},
        {"not a CD-ROM drive", "[Control]\r\nReady=1\r\nDrives=C\r\n[Drive C]\r\nType=9\r\n", "C:\\job.qxr", FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string file = qxtest::TestFolder() + "\\drives.ini";
        qxtest::WriteFileBytes(file, c.drives);
        SetEnvironmentVariableA("QX_DVDWRITER_CONFIG", file.c_str());
        // Without this reset the TRUE of the first row could carry over into the rows that expect
        // FALSE.
        theProjectManager.m_bDisc = FALSE;
        theBackupManager.DiscTest(c.path);
        EXPECT_EQ(c.want, theProjectManager.m_bDisc);
        EXPECT_EQ(NULL, ::GetDlgItem(main.m_hWnd, 1223)) << "the control is gone again";
    }
    theProjectManager.m_bDisc = FALSE;
    // The application must not keep a pointer to a window that is about to be destroyed.
    app.m_pMainWnd = NULL;
    main.DestroyWindow();
    RunRegsvr32(true);
    SetEnvironmentVariableA("QX_DVDWRITER_CONFIG", NULL);
    CoUninitialize();
}
