// The download class against a real HTTP server: what counts as a download,
// what it tells its window, and how it stops.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CHttpEngine.h"
#include "TestSupport.h"
#include "UpdateTestSupport.h"

using namespace updtest;

namespace {

// What the sink window received during one download. Percentages start at -1 so that a first
// report of 0 differs from no report.
struct Seen
{
    std::vector<std::string> hostTexts;
    std::vector<std::string> texts;
    int firstPercent = -1;
    int lastPercent = -1;
    int resets = 0;
};
Seen* g_pSeen = NULL;

// Window procedure of the sink. It records while g_pSeen is set and copies the texts into strings
// of its own, so nothing depends on the sender's buffers later.
LRESULT CALLBACK RecordMessages(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (g_pSeen != NULL) {
        if (msg == WM_HTTP_STATUS_HOST)
            g_pSeen->hostTexts.push_back(reinterpret_cast<const char*>(lParam));
        else if (msg == WM_HTTP_STATUS)
            g_pSeen->texts.push_back(reinterpret_cast<const char*>(lParam));
        else if (msg == WM_HTTP_PROGRESS) {
            // Kept from the first progress message alone, while lastPercent follows every one.
            if (g_pSeen->firstPercent < 0)
                g_pSeen->firstPercent = static_cast<int>(lParam);
            g_pSeen->lastPercent = static_cast<int>(lParam);
        }
        else if (msg == WM_HTTP_RESET)
            g_pSeen->resets++;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

class HttpEngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs.
        if (!HttpServer::Available())
            GTEST_SKIP() << "no test HTTP server";
        HttpServer::Reset();
        m_folder = qxtest::TestFolder();
        // Short timeouts let the cases with a silent server fail after seconds. They are static,
        // hence shared by all engines, so TearDown sets 30000 again.
        CHttpEngine::SetTimeouts(3000, 3000);
    }
    void TearDown() override { CHttpEngine::SetTimeouts(30000, 30000); }

    // Downloads url into the test folder's file "out"; TRUE when it counted.
    bool Fetch(const std::string& url, HWND hParent = NULL)
    {
        CHttpEngine engine;
        engine.m_strUrl = url.c_str();
        engine.m_strLocalFile = Out().c_str();
        engine.m_strName = "KelvaneUpdate";
        engine.SetParentWindow(hParent);
        engine.StartDownload();
        // StartDownload leaves the work running; m_evRunning is reset when it ends. Waiting here
        // also keeps the local engine alive until then.
        EXPECT_TRUE(engine.m_evRunning.WaitUntilReset(INFINITE));
        // A failed download sets m_evStop too, so the event tells success from failure after the
        // run.
        return !engine.m_evStop.IsSet();
    }
    std::string Out() const { return m_folder + "\\out.bin"; }

    std::string m_folder;
};

}  // namespace

TEST_F(HttpEngineFixture, OnlyAWholeBodyWithStatus200Counts)
{
    const std::string body = qxtest::Noise(100000, 7);
    HttpServer::Put("pkg.zip", body);
    struct Case
    {
        const char* name;
        std::string url;
        const char* fault;  // of /pkg.zip
        bool counts;
    };
    // The same path on two other ports: one speaks TLS, the other accepts no more than the
    // connection.
    const std::string secure = "https://127.0.0.1:" + std::to_string(HttpServer::SecurePort()) + "/pkg.zip";
    const std::string silent = "http://127.0.0.1:" + std::to_string(HttpServer::SilentPort()) + "/pkg.zip";
    const Case kCases[] = {
        {"whole body", HttpServer::Url("pkg.zip"), "", true},
        {"404", HttpServer::Url("pkg.zip"), "404", false},
        {"missing file", HttpServer::Url("none.zip"), "", false},
        {"body cut in the middle", HttpServer::Url("pkg.zip"), "cut", false},
        {"server reads and never answers", HttpServer::Url("pkg.zip"), "silent", false},
        {"listener that never answers", silent, "", false},
        {"https with a self-signed certificate", secure, "", false},
        {"other scheme", "ftp://127.0.0.1/pkg.zip", "", false},
        {"empty address", "", "", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Clears the fault of the previous case; the body is put back after it.
        HttpServer::Reset();
        HttpServer::Put("pkg.zip", body);
        if (*c.fault)
            HttpServer::Fault("/pkg.zip", c.fault);
        // Known old content, so a failed download that truncates or replaces the file is noticed.
        qxtest::WriteFileBytes(Out(), "the copy before");
        EXPECT_EQ(Fetch(c.url), c.counts);
        // The file changes only for a download that counted, and no part of
        // one is left beside it.
        EXPECT_EQ(qxtest::ReadFileBytes(Out()), c.counts ? body : "the copy before");
        EXPECT_EQ(GetFileAttributesA((Out() + ".download").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(HttpEngineFixture, TellsItsWindow)
{
    HttpServer::Put("list.xml", std::string(20000, 'x'));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecordMessages;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "QxHttpEngineTestSink";
    RegisterClassA(&wc);
    // A message-only window: it is not shown, yet it can receive the engine's messages.
    HWND hWnd = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
    ASSERT_TRUE(hWnd != NULL);
    Seen seen;
    g_pSeen = &seen;
    EXPECT_TRUE(Fetch(HttpServer::Url("list.xml"), hWnd));
    // Lets messages still in the queue reach RecordMessages before recording stops.
    qxtest::PumpMessages(100);
    // seen is a local, so the pointer is cleared before any ASSERT below can leave the function.
    g_pSeen = NULL;
    DestroyWindow(hWnd);
    ASSERT_EQ(seen.hostTexts.size(), 1u);
    EXPECT_EQ(seen.hostTexts[0], "Connecting to 127.0.0.1...");
    ASSERT_FALSE(seen.texts.empty());
    EXPECT_NE(seen.texts[0].find("KelvaneUpdate"), std::string::npos);
    EXPECT_EQ(seen.firstPercent, 0);  // a bar left full by the last download starts again
    EXPECT_EQ(seen.lastPercent, 100);
    EXPECT_EQ(seen.resets, 1);
}

TEST_F(HttpEngineFixture, StopEndsASlowDownload)
{
    // 200000 bytes in 80 s is 2500 bytes a second, so after the 1 s wait below only a small part
    // can have arrived.
    HttpServer::Put("slow.zip", qxtest::Noise(200000, 3));  // 80 s at the slow pace
    HttpServer::Fault("/slow.zip", "slow");
    CHttpEngine engine;
    engine.m_strUrl = HttpServer::Url("slow.zip").c_str();
    engine.m_strLocalFile = Out().c_str();
    engine.StartDownload();
    // FALSE means the wait timed out with the event still set. Without this check, a download that
    // failed at once would pass as a stopped one.
    EXPECT_FALSE(engine.m_evRunning.WaitUntilReset(1000));  // still running
    engine.m_evStop.Set();
    ASSERT_TRUE(engine.m_evRunning.WaitUntilReset(20000));  // a guard: the whole body takes 80 s
    EXPECT_TRUE(engine.m_evStop.IsSet());
    // This test wrote no earlier copy, so a stopped download must leave neither the target nor its
    // partial file.
    EXPECT_EQ(GetFileAttributesA(Out().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((Out() + ".download").c_str()), INVALID_FILE_ATTRIBUTES);
}
