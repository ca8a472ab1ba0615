/*
 * Exercises free functions for files, file times, numbers, text and message pumping against the
 * real Windows file system and thread queue. The file tests build their items below a folder from
 * qxtest::TestFolder, call the function, then read the outcome back through plain Win32 calls, so
 * the function is not judged by its own report alone. Tables of cases run under SCOPED_TRACE,
 * which puts the failing row into the message. The pumping test depends on its order, because a
 * message left in the thread's queue by one step would reach the next.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <thread>

#include "FileFunctions.h"
#include "TestSupport.h"

namespace {

// Writes the text without its terminating null. CREATE_ALWAYS empties a file that already exists,
// but it makes no folders, so the parent must be there.
void Touch(const std::string& path, const char* text = "x")
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    WriteFile(h, text, static_cast<DWORD>(strlen(text)), &n, NULL);
    CloseHandle(h);
}

bool IsDir(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // The failure value has all bits set, the directory bit among them, so it is ruled out first;
    // otherwise a missing path would count as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string CurrentDir()
{
    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);
    return dir;
}

}  // namespace

TEST(FileFunctions, CreateFolder)
{
    std::string root = qxtest::TestFolder();
    Touch(root + "\\file");
    // Taken before the calls, so the last check can show that CreateFolder leaves the current
    // directory alone, even after the row that fails.
    std::string before = CurrentDir();
    struct Case { const char* name; std::string path; int want; std::string check; };
    // The rows share one root. The last needs the file made above, because no folder can be made
    // below a file. An empty check skips the look at the disk.
    const Case kCases[] = {
        {"existing", root, 0, root},
        {"three missing levels", root + "\\a\\b\\c", 0, root + "\\a\\b\\c"},
        {"trailing backslash", root + "\\d\\e\\", 0, root + "\\d\\e"},
        {"below a file", root + "\\file\\sub", -1, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, CreateFolder(c.path.c_str()));
        if (!c.check.empty()) {
            EXPECT_TRUE(IsDir(c.check));
        }
    }
    EXPECT_EQ(before, CurrentDir());
}

TEST(FileFunctions, SetFileTimeAndAttributes)
{
    std::string root = qxtest::TestFolder();
    // CTime takes these parts as local time and GetTime gives UTC seconds, so the expected value
    // fits whatever zone the test runs in.
    const CTime when(2004, 7, 15, 10, 30, 20);
    // The expected UTC file time, from the time's seconds since 1970.
    ULONGLONG want = static_cast<ULONGLONG>(when.GetTime()) * 10000000ULL + 116444736000000000ULL;
    const CTime zero(static_cast<time_t>(0));

    struct Case { const char* name; bool folder; DWORD startAttr; const CTime* time; DWORD attr; BOOL result; };
    // startAttr is put on the item before the call, attr is handed to the function. With time 0 or
    // no time the call returns FALSE, yet the attributes must still arrive. The second row starts
    // read-only and still expects the new time.
    const Case kCases[] = {
        {"file, time and read-only", false, 0, &when, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, TRUE},
        {"file already read-only", false, FILE_ATTRIBUTE_READONLY, &when, FILE_ATTRIBUTE_HIDDEN, TRUE},
        {"folder", true, 0, &when, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, TRUE},
        {"no attributes", false, 0, &when, 0, TRUE},
        {"time 0 still sets the attributes", false, 0, &zero, FILE_ATTRIBUTE_READONLY, FALSE},
        {"no time", false, 0, NULL, FILE_ATTRIBUTE_HIDDEN, FALSE},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new item for each row keeps the attributes and time of one row out of the next.
        std::string path = root + "\\item" + std::to_string(n++);
        if (c.folder)
            CreateDirectoryA(path.c_str(), NULL);
        else
            Touch(path);
        if (c.startAttr)
            SetFileAttributesA(path.c_str(), c.startAttr);
        DWORD attr = c.attr;
        EXPECT_EQ(c.result, SetFileTimeAndAttributes(path.c_str(), c.time, &attr));
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
        // Wine adds the archive bit on its own.
        if (c.attr) {
            // Both sides drop the archive bit, so the first row compares read-only alone. Rows
            // with attr 0 skip this, because Windows reports a plain file as FILE_ATTRIBUTE_NORMAL
            // and not as 0.
            EXPECT_EQ(c.attr & ~FILE_ATTRIBUTE_ARCHIVE, data.dwFileAttributes & ~FILE_ATTRIBUTE_ARCHIVE);
        }
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        ULONGLONG got = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
        // Where FALSE is expected the item keeps the time of its making, which cannot equal a time
        // in 2004.
        if (c.result)
            EXPECT_EQ(want, got);
        else
            EXPECT_NE(want, got);
        // Clears read-only, which would block a later delete or overwrite of the item.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    DWORD attr = FILE_ATTRIBUTE_HIDDEN;
    EXPECT_FALSE(SetFileTimeAndAttributes((root + "\\missing").c_str(), &when, &attr));
}

// Run by its own CTest entry under a zone with daylight saving (TZ=EST5EDT,
// which Wine and the C run-time both follow), where QX_EXPECT_DST asks it to
// make sure the zone took. A January and a July time: one of them is always
// in the other half of the year than today.
TEST(FileTimes, StoredTimesComeBackInBothHalvesOfTheYear)
{
    // Zeroed first. A month of 0 in DaylightDate is how Windows marks a zone without daylight
    // saving.
    TIME_ZONE_INFORMATION zone = {};
    ::GetTimeZoneInformation(&zone);
    if (getenv("QX_EXPECT_DST") != NULL) {
        ASSERT_NE(0, zone.DaylightDate.wMonth) << "the time zone has no daylight saving";
    }
    std::string root = qxtest::TestFolder();
    const time_t kTimes[] = {
        1074166245,  // 2004-01-15 11:30:45 UTC
        1089891045,  // 2004-07-15 11:30:45 UTC
    };
    for (time_t t : kTimes) {
        SCOPED_TRACE(t);
        const std::string path = root + "\\" + std::to_string(t);
        Touch(path);
        const CTime stored(t);
        DWORD attr = FILE_ATTRIBUTE_ARCHIVE;
        ASSERT_TRUE(SetFileTimeAndAttributes(path.c_str(), &stored, &attr));
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
        ULONGLONG got = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime;
        // A file time counts steps of 100 nanoseconds from 1601, so the seconds are multiplied by
        // 10,000,000 and moved by the steps between 1601 and 1970.
        EXPECT_EQ(static_cast<ULONGLONG>(t) * 10000000ULL + 116444736000000000ULL, got);
        // And read back as the backup reads a file's time.
        EXPECT_EQ(t, CTime(data.ftLastWriteTime).GetTime());
    }
}

TEST(FileFunctions, DeleteFileForceAndRename)
{
    std::string root = qxtest::TestFolder();
    std::string a = root + "\\a.txt", b = root + "\\b.txt";
    Touch(a);
    SetFileAttributesA(a.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    // Windows refuses to delete a read-only file. With FALSE the file must therefore survive, and
    // with TRUE the function has to get past the attribute.
    DeleteFileForce(a.c_str(), FALSE);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(a.c_str()));
    DeleteFileForce(a.c_str(), TRUE);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(a.c_str()));
    DeleteFileForce(a.c_str(), TRUE);  // missing: ignored

    Touch(a);
    EXPECT_TRUE(RenameFile(a.c_str(), b.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(b.c_str()));
    // The first rename took a.txt away, so the same call again has no source and must fail.
    EXPECT_FALSE(RenameFile(a.c_str(), b.c_str()));
}

TEST(FileFunctions, Numbers)
{
    struct Hms { double seconds; int h, m, s; };
    // Fractions are cut, not rounded: 59.99 gives 59 seconds. Hours run on past a day: 90061 is 25
    // * 3600 + 60 + 1, so 25:01:01.
    const Hms kHms[] = {{0, 0, 0, 0}, {59.99, 0, 0, 59}, {3661.5, 1, 1, 1}, {90061, 25, 1, 1}};
    for (const Hms& c : kHms) {
        SCOPED_TRACE(c.seconds);
        // No row expects -1, so an output the function leaves unset is noticed.
        int h = -1, m = -1, s = -1;
        SecondsToHMS(c.seconds, &h, &m, &s);
        EXPECT_EQ(c.h, h);
        EXPECT_EQ(c.m, m);
        EXPECT_EQ(c.s, s);
    }
    // The low half has its top bit set. If it were widened with its sign, ones would spill into
    // the high half and the value would differ.
    __int64 v = MakeInt64(0x12345678, 0x9ABCDEF0);
    EXPECT_EQ(0x123456789ABCDEF0LL, v);
    DWORD high = 0, low = 0;
    SplitInt64(&v, &high, &low);
    EXPECT_EQ(0x12345678u, high);
    EXPECT_EQ(0x9ABCDEF0u, low);
}

TEST(FileFunctions, FormatNumberLocaleUsesTheLocaleSeparators)
{
    char dec[8], thou[8];
    // The expected texts are built from the user's own separators, so the test also holds where
    // the decimal sign is a comma. Groups of three digits are still assumed.
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, dec, sizeof(dec));
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thou, sizeof(thou));
    std::string d = dec, t = thou;
    std::string input = "1234567" + d + "891";
    struct Case { const char* name; std::string number; int digits; std::string want; };
    // -1 keeps the decimals of the input, three in the first row. Two digits turn .891 into .89,
    // and text that is not a number comes back unchanged.
    const Case kCases[] = {
        {"digits of the input", input, -1, "1" + t + "234" + t + "567" + d + "891"},
        {"two digits", input, 2, "1" + t + "234" + t + "567" + d + "89"},
        {"no separator in the input", "1234", -1, "1" + t + "234"},
        {"not a number", "12ab", 0, "12ab"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, std::string(FormatNumberLocale(c.number.c_str(), c.digits).GetString()));
    }
}

TEST(FileFunctions, HasNonOemChars)
{
    EXPECT_FALSE(HasNonOemChars("Plain name 123.txt"));
    EXPECT_FALSE(HasNonOemChars(""));
    // e-acute sits at another code point in the OEM code page.
    EXPECT_TRUE(HasNonOemChars("caf\xE9"));
}

namespace {
// Handed to PumpMessagesFor as its stop flag and set by the callback below, which runs on the same
// thread while messages are dispatched.
UINT g_timerStop = 0;
void CALLBACK StopOnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    // A timer set without a window is known by its id alone; killing it here makes it fire once.
    KillTimer(NULL, id);
    g_timerStop = 1;
}
}  // namespace

TEST(FileFunctions, PumpMessagesFor)
{
    // The flag is already set on entry, so the call must return long before its five seconds are
    // up.
    UINT stop = 1;
    DWORD start = GetTickCount();
    PumpMessagesFor(5000, &stop);
    EXPECT_LT(GetTickCount() - start, 1000u);

    stop = 0;
    start = GetTickCount();
    PumpMessagesFor(100, &stop);
    EXPECT_EQ(0u, stop);
    // The bound is 90 and not 100 because GetTickCount moves in coarse steps, so two readings can
    // differ by less than the time that passed.
    EXPECT_GE(GetTickCount() - start, 90u);

    // WM_CLOSE must end the wait and set the flag, but WM_APP is ahead of it in the queue, so an
    // ordinary message has to be handled without stopping.
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_CLOSE, 0, 0);
    start = GetTickCount();
    PumpMessagesFor(5000, &stop);
    EXPECT_EQ(1u, stop);
    EXPECT_LT(GetTickCount() - start, 1000u);
    MSG msg;
    // Taking the message out matters for the next step too: left there, it would end that wait
    // before the timer fires.
    EXPECT_TRUE(PeekMessageA(&msg, NULL, WM_CLOSE, WM_CLOSE, PM_REMOVE));  // left in the queue

    g_timerStop = 0;
    // The callback runs only when the timer message is dispatched, so this shows that the function
    // dispatches messages and looks at the flag again during the wait.
    SetTimer(NULL, 0, 20, StopOnTimer);
    start = GetTickCount();
    PumpMessagesFor(5000, &g_timerStop);
    EXPECT_EQ(1u, g_timerStop);
    EXPECT_LT(GetTickCount() - start, 2000u);
}

namespace {
// Keeps a thread alive until the event given as its parameter is set, so the test decides when the
// thread ends.
DWORD WINAPI WaitForEvent(LPVOID p)
{
    return WaitForSingleObject(p, INFINITE);
}
}  // namespace

TEST(FileFunctions, IsThreadRunning)
{
    EXPECT_FALSE(IsThreadRunning(NULL));
    HANDLE done = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE h = CreateThread(NULL, 0, WaitForEvent, done, 0, NULL);
    EXPECT_TRUE(IsThreadRunning(h));
    SetEvent(done);
    // SetEvent merely lets the thread go on. Waiting on its handle makes sure it has ended before
    // the next check, and the handle stays open for that check.
    WaitForSingleObject(h, INFINITE);
    EXPECT_FALSE(IsThreadRunning(h));
    CloseHandle(h);
    CloseHandle(done);
}
