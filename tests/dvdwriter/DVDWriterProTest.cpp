/*
 * Runs the CDVDWriterPro window class against a control DLL that lies beside the test program. The
 * suite registers that DLL with regsvr32 before its first test and unregisters it after the last.
 * Tests that need drives write them to an ini file, put its path in an environment variable and
 * only then create the control under a hidden parent window. The registration and the variable are
 * shared by the process, so a test that changes the registration has to put it back.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "CDVDWriterPro.h"
#include "TestSupport.h"

namespace {

std::string BinFolder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir = path;
    // Keeps the trailing backslash, so a file name can be appended directly: "C:\t\run.exe" gives
    // "C:\t\".
    return dir.substr(0, dir.rfind('\\') + 1);
}

// regsvr32 of this program's architecture, by full path, on the stand-in.
DWORD RunRegsvr32(bool unregister)
{
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    std::string program = std::string(system) + "\\regsvr32.exe";
    // The quotes keep a folder with spaces in one argument, and /s suppresses the message box that
    // would hold up the run.
    std::string command = "\"" + program + "\" /s " + (unregister ? "/u " : "") + "\"" + BinFolder() + "DVDRProX.dll\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcess takes the command line as a writable buffer, hence &command[0] and not
    // c_str().
    if (!CreateProcessA(program.c_str(), &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return (DWORD)-1;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = (DWORD)-1;
    // After a timeout this yields STILL_ACTIVE (259), which is not 0, so a hung registration fails
    // the callers' checks too.
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

std::string RegisteredServer()
{
    char value[MAX_PATH] = "";
    LONG size = sizeof(value);
    if (RegQueryValueA(HKEY_CLASSES_ROOT, "CLSID\\{D74B49A9-A604-431C-B948-B35C164DFDE0}\\InprocServer32", value,
                       &size) != ERROR_SUCCESS)
        return "";
    return value;
}

class DVDWriterPro : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(NULL);
        ASSERT_EQ(RunRegsvr32(false), 0u);
    }
    static void TearDownTestSuite()
    {
        RunRegsvr32(true);
        // A NULL value removes the variable from the process.
        SetEnvironmentVariableA("QX_DVDWRITER_CONFIG", NULL);
        CoUninitialize();
    }
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 200, 100), NULL, 0));
    }
    void UseDrives(const std::string& text)
    {
        const std::string file = qxtest::TestFolder() + "\\drives.ini";
        qxtest::WriteFileBytes(file, text);
        SetEnvironmentVariableA("QX_DVDWRITER_CONFIG", file.c_str());
    }
    // InvokeHelper reports a failed call by throwing. The code is copied out before Delete frees
    // the exception object. A COleDispatchException is not a COleException and would pass through.
    SCODE FailureOf(CWnd& wnd, DISPID id, WORD flags)
    {
        long value = 0;
        try {
            wnd.InvokeHelper(id, flags, VT_I4, &value, NULL);
        } catch (COleException* e) {
            SCODE sc = e->m_sc;
            e->Delete();
            return sc;
        }
        return S_OK;
    }

    CWnd parent;
};

}  // namespace

TEST_F(DVDWriterPro, AnswersTheDriveCheckWithTheConfiguredDrives)
{
    // Drives lists section names, not letters: "Second" gets E from its Letter line, while D and G
    // have none and are expected under their own names.
    UseDrives("[Control]\r\nReady=1\r\nDrives=D,Second,G\r\n"
              "[Drive D]\r\nType=9\r\n"
              "[Drive Second]\r\nLetter=E\r\nType=5\r\n"
              "[Drive G]\r\nType=2\r\n");
    // Windows paths ignore case, so the comparison does too.
    EXPECT_EQ(_stricmp(RegisteredServer().c_str(), (BinFolder() + "DVDRProX.dll").c_str()), 0) << RegisteredServer();

    CDVDWriterPro writer;
    ASSERT_TRUE(writer.Create(NULL, NULL, WS_CHILD, CRect(0, 0, 0, 0), &parent, 1223));
    EXPECT_EQ(writer.GetDlgCtrlID(), 1223);
    EXPECT_EQ(::GetParent(writer.m_hWnd), parent.m_hWnd);
    CRect rect;
    writer.GetWindowRect(&rect);
    EXPECT_TRUE(rect.IsRectEmpty());

    ASSERT_TRUE(writer.InitDrives(FALSE));
    ASSERT_EQ(writer.GetDriveCount(), 3);
    // The check's own walk: which drive holds the archive, and is it a disc drive?
    struct Case
    {
        const char* root;
        long type;
    } cases[] = {{"D:\\", 9}, {"E:\\", 5}, {"G:\\", 2}};
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writer.GetDriveLetter(i) + ":\\", CString(cases[i].root));
        ASSERT_TRUE(writer.SelectDrive(i));
        EXPECT_EQ(writer.GetSelectedDriveType(), cases[i].type);
    }
    // With three drives the valid indexes are 0 to 2, so both neighbours of that range must be
    // refused.
    EXPECT_FALSE(writer.SelectDrive(3));
    EXPECT_FALSE(writer.SelectDrive(-1));
    EXPECT_EQ(writer.GetDriveLetter(3), CString());

    // Members the stand-in does not answer, and a property read of a method.
    EXPECT_EQ(FailureOf(writer, 21, DISPATCH_METHOD), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(FailureOf(writer, 73, DISPATCH_METHOD), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(FailureOf(writer, 14, DISPATCH_PROPERTYGET), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(FailureOf(writer, 23, DISPATCH_PROPERTYGET), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(FailureOf(parent, 23, DISPATCH_METHOD), E_UNEXPECTED);  // no control behind it
}

TEST_F(DVDWriterPro, ControlThatDoesNotStartHasNoDrives)
{
    // A drive is listed on purpose: the count must be 0 because the control is not ready, not
    // because the list is empty.
    UseDrives("[Control]\r\nReady=0\r\nDrives=D\r\n[Drive D]\r\nType=9\r\n");
    CDVDWriterPro writer;
    ASSERT_TRUE(writer.Create(NULL, NULL, WS_CHILD, CRect(0, 0, 0, 0), &parent, 1223));
    EXPECT_FALSE(writer.InitDrives(FALSE));
    EXPECT_EQ(writer.GetDriveCount(), 0);
    EXPECT_FALSE(writer.SelectDrive(0));
}

TEST_F(DVDWriterPro, UnregisteredClassGivesNoWindow)
{
    static const CLSID kNobody = {0x5E1F0C2A, 0x1B7D, 0x4C55, {0x9A, 0x10, 0x3D, 0x62, 0x7B, 0x01, 0xC4, 0x9E}};
    CWnd wnd;
    EXPECT_FALSE(wnd.CreateControl(kNobody, NULL, WS_CHILD, CRect(0, 0, 0, 0), &parent, 1223));
    EXPECT_EQ(wnd.m_hWnd, (HWND)NULL);
    // A failed creation must leave no child with this id under the parent.
    EXPECT_EQ(::GetDlgItem(parent.m_hWnd, 1223), (HWND)NULL);

    // The stand-in taken out of the registry is not found either.
    ASSERT_EQ(RunRegsvr32(true), 0u);
    EXPECT_EQ(RegisteredServer(), "");
    CDVDWriterPro writer;
    EXPECT_FALSE(writer.Create(NULL, NULL, WS_CHILD, CRect(0, 0, 0, 0), &parent, 1223));
    EXPECT_EQ(writer.m_hWnd, (HWND)NULL);
    // The other tests rely on the suite's registration, so it is restored here. The same object
    // can then be created, because the failed attempt left it without a window.
    ASSERT_EQ(RunRegsvr32(false), 0u);
    EXPECT_TRUE(writer.Create(NULL, NULL, WS_CHILD, CRect(0, 0, 0, 0), &parent, 1223));
}
