/*
 * Drives the logger, its buffered file sink and the scope tracer, mostly through real files whose
 * bytes are read back and compared. A logger formats a line and hands the text to its sink, while
 * a scope logs ENTER and LEAVE lines through the logger and indents them by a depth that scopes
 * share. Since that depth is static, a scope left open in one test would shift the indentation in
 * the next, so tests check that it returns to 0. Process id, thread id and time differ per run;
 * helpers strip them or match them by pattern.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "CLogFileSink.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "TestSupport.h"

namespace {

// The arguments are process id, thread id, time, level name and message, in that order. The width
// in %#06x counts the 0x, so 420 becomes 0x01a4, and %12s right-aligns the level name. The # adds
// no 0x to a zero value, which is why the patterns below also accept 0000 for the thread.
const char kProgramLineFormat[] = "%#06x : %#04x : %s : %12s : %s\n";

// Tests call this while a logger still holds the file open, so sharing must allow writing too;
// without FILE_SHARE_WRITE the open would fail and the result would be the missing marker instead
// of the text.
std::string ReadAll(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string data(GetFileSize(h, NULL), '\0');
    DWORD got = 0;
    ReadFile(h, &data[0], static_cast<DWORD>(data.size()), &got, NULL);
    CloseHandle(h);
    // Cut to the count really read, so that a short or failed read leaves no NUL padding in the
    // result.
    data.resize(got);
    return data;
}

// Splits at LF and drops it. A last piece without LF is kept as a line, so "a\nb" gives two lines,
// "a\n" gives one and an empty text gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0, nl;
    while ((nl = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The part of a level line after the time text: level name and message.
std::string Tail(const std::string& line)
{
    // Static, so the pattern is compiled once although Tail runs for over a thousand lines in the
    // thread test.
    static const std::regex prefix("^0x[0-9a-f]{4,} : (0x[0-9a-f]+|0000) : [0-9]{2}:[0-9]{2}:[0-9]{2} ms:[0-9]{3} : ");
    std::smatch m;
    // The marker keeps the odd line in the result, so a failing comparison prints what was really
    // written.
    if (!std::regex_search(line, m, prefix))
        return "<malformed> " + line;
    return m.suffix();
}

// A logger on a fresh QXRZada.log, set to the program's line format. The logger owns the sink and
// this struct owns the logger, so a LogFile must not be copied: both copies would delete the same
// logger.
struct LogFile
{
    std::string path;
    CLogger* logger;
    LogFile(int threshold, int trace, int bufferSize = 8192)
    {
        path = qxtest::TestFolder() + "\\QXRZada.log";
        logger = new CLogger(new CLogFileSink(path, bufferSize), threshold, trace);
        // A new logger starts with a longer, labelled format, which InitialFormatsAndNoTimeStamps
        // checks. Tail understands just this shorter one.
        logger->m_strLineFormat = kProgramLineFormat;
    }
    ~LogFile() { delete logger; }
    // Works while the logger is alive because it flushes after each line unless m_bAutoFlush is
    // cleared.
    std::vector<std::string> Read() const { return Lines(ReadAll(path)); }
};

}  // namespace

TEST(TraceLog, CrtFormatsTheLinePrefixAsDocumented)
{
    // Process 420, thread 1992, the time 14:05:09.042.
    char line[256];
    // 420 is 0x1a4, padded to six characters as 0x01a4; 1992 is 0x7c8, already longer than the
    // four asked for. "LOG INFO" has 8 characters, so %12s puts 4 blanks before it.
    _snprintf(line, sizeof(line), kProgramLineFormat, 420u, 1992u, "14:05:09 ms:042", "LOG INFO",
              "CBackupManager::StartBackup  ENTER");
    EXPECT_STREQ("0x01a4 : 0x7c8 : 14:05:09 ms:042 :     LOG INFO : CBackupManager::StartBackup  ENTER\n", line);
}

// A line is written when its level is not above the threshold: with threshold 2, levels 0 to 2
// pass and 3 is dropped. There is no lower bound, so -1 passes as well.
TEST(TraceLog, LevelLinesAndThreshold)
{
    // A NULL want stands for a line that must not be written.
    struct Case { const char* name; int threshold; int level; const char* want; };
    // Levels 0 to 2 have names padded to 12 columns. Other levels get a name longer than 12, so no
    // padding is added, and its own trailing colon followed by the format's separator gives the
    // doubled colon.
    const Case kCases[] = {
        {"error", 2, 0, "   LOG ERROR : text"},
        {"warning", 2, 1, " LOG WARNING : text"},
        {"info", 2, 2, "    LOG INFO : text"},
        {"above threshold dropped", 2, 3, NULL},
        {"info above threshold 1", 1, 2, NULL},
        {"level 3 with threshold 3", 3, 3, " LOG NOT IMPLEMENTED CATEGORY :  : text"},
        {"negative level passes", 2, -1, " LOG NOT IMPLEMENTED CATEGORY :  : text"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        {
            LogFile log(c.threshold, 0);
            // The result is 0 for dropped lines too, so it does not tell a caller whether
            // something was written.
            EXPECT_EQ(0, log.logger->Log(c.level, "text"));
            lines = log.Read();
        }
        if (!c.want) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(c.want, Tail(lines[0]));
        char pid[16];
        sprintf(pid, "%#06x : ", (unsigned)GetCurrentProcessId());
        // Position 0 is demanded, so the line must begin with the id of this very process.
        EXPECT_EQ(0u, lines[0].find(pid));
    }
}

// Checks the format a logger has before a caller sets one, then that format and time stamps can be
// changed between two lines of the same logger.
TEST(TraceLog, InitialFormatsAndNoTimeStamps)
{
    std::string path = qxtest::TestFolder() + "\\log.txt";
    {
        CLogger logger(new CLogFileSink(path, 8192), 2, 0);
        logger.Log(2, "first");
        logger.m_bTimeStamps = 0;
        logger.m_strLineFormat = kProgramLineFormat;
        logger.Log(0, "second");
    }
    std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(2u, lines.size());
    std::regex initial("^Process : 0x[0-9a-f]{4,} : Thread : (0x[0-9a-f]+|0000) : "
                       "Time : [0-9]{2}:[0-9]{2}:[0-9]{2} ms:[0-9]{3} : Level :     LOG INFO : Message : first$");
    EXPECT_TRUE(std::regex_match(lines[0], initial)) << lines[0];
    // Without time stamps the time field is empty but its separators stay, hence the two colons
    // with two blanks between them.
    std::regex untimed("^0x[0-9a-f]{4,} : (0x[0-9a-f]+|0000) :  :    LOG ERROR : second$");
    EXPECT_TRUE(std::regex_match(lines[1], untimed)) << lines[1];
}

// Prefix and message together are cut to 8191 characters. The LF is the last part of the format,
// so it is lost with the rest of the message and the file ends in an x.
TEST(TraceLog, LongLinesAreCutAtTheFormatBuffer)
{
    LogFile log(2, 0);
    log.logger->m_bTimeStamps = 0;
    log.logger->Log(2, std::string(10000, 'x').c_str());
    std::string text = ReadAll(log.path);
    EXPECT_EQ(8191u, text.size());
    EXPECT_EQ(std::string::npos, text.find('\n'));
    EXPECT_EQ(std::string(100, 'x'), text.substr(text.size() - 100));
}

TEST(TraceLog, RawLinesIgnoreTheThresholdButNotADisabledSink)
{
    // With threshold -1 even an error line, level 0, is dropped, so what reaches the file must
    // have come through the raw calls.
    LogFile log(-1, 0);
    log.logger->Log(0, "dropped by threshold");
    log.logger->WriteRaw("raw line");
    log.logger->WriteSeparator();
    log.logger->EnableSink(FALSE);
    EXPECT_FALSE(log.logger->IsSinkEnabled());
    log.logger->WriteRaw("dropped by sink");
    // The threshold now admits level 0, which leaves the disabled sink as the sole reason for the
    // next line to be dropped.
    log.logger->m_nThreshold = 2;
    log.logger->Log(0, "dropped by sink");
    std::vector<std::string> want = {"raw line", std::string(35, '-')};
    EXPECT_EQ(want, log.Read());
}

// A scope takes the current depth as its indentation, two blanks per level, and raises it by one
// until its destructor runs. LEAVE lines therefore come in order of destruction, not of nesting in
// the source.
TEST(TraceLog, ScopesIndentByTheSharedDepth)
{
    LogFile log(2, 1);
    ASSERT_EQ(0, CTraceScope::GetTraceDepth());
    {
        CTraceScope a(log.logger, "CA::One");
        {
            CTraceScope b(log.logger, std::string("CB::Two"));
            CTraceScope c(log.logger, "CC::Three");
            // A scope's own Log puts the scope name before the text and uses the scope's
            // indentation, here four blanks for depth 2.
            c.Log(1, "inside");
            EXPECT_EQ(3, CTraceScope::GetTraceDepth());
        }
        // The outer scope ends before the inner one: each LEAVE keeps the
        // indentation of its ENTER, a scope opened in between takes the depth
        // of the moment.
        CTraceScope* outer = new CTraceScope(log.logger, "CD::Outer");
        // With a still open the depth is 1, so Outer takes 1 and Inner 2, leaving 3. Deleting
        // Outer gives 2, which Later takes; Inner and Later thus both stand at four blanks. The
        // remaining deletes bring the depth back to 1 for a.
        CTraceScope* inner = new CTraceScope(log.logger, "CE::Inner");
        delete outer;
        CTraceScope* later = new CTraceScope(log.logger, "CF::Later");
        delete inner;
        delete later;
    }
    EXPECT_EQ(0, CTraceScope::GetTraceDepth());
    std::vector<std::string> lines = log.Read();
    std::vector<std::string> tails;
    for (const std::string& l : lines)
        tails.push_back(Tail(l));
    std::vector<std::string> want = {
        "    LOG INFO : CA::One  ENTER",
        "    LOG INFO :   CB::Two  ENTER",
        "    LOG INFO :     CC::Three  ENTER",
        " LOG WARNING :     CC::Three inside",
        "    LOG INFO :     CC::Three  LEAVE",
        "    LOG INFO :   CB::Two  LEAVE",
        "    LOG INFO :   CD::Outer  ENTER",
        "    LOG INFO :     CE::Inner  ENTER",
        "    LOG INFO :   CD::Outer  LEAVE",
        "    LOG INFO :     CF::Later  ENTER",
        "    LOG INFO :     CE::Inner  LEAVE",
        "    LOG INFO :     CF::Later  LEAVE",
        "    LOG INFO : CA::One  LEAVE",
    };
    EXPECT_EQ(want, tails);
}

// A scope is inactive when tracing is off, the sink is disabled or there is no logger. It then
// writes nothing and does not count towards the depth, and its methods can still be called.
TEST(TraceLog, InactiveScopesWriteNothing)
{
    struct Case { const char* name; int trace; BOOL enabled; bool nullLogger; };
    const Case kCases[] = {
        {"advanced logging off", 0, TRUE, false},
        {"sink disabled", 1, FALSE, false},
        {"no logger", 1, TRUE, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LogFile log(2, c.trace);
        log.logger->EnableSink(c.enabled);
        {
            CTraceScope scope(c.nullLogger ? NULL : log.logger, "CX::Method");
            EXPECT_EQ(0, CTraceScope::GetTraceDepth());
            EXPECT_EQ(0, scope.Log(0, "never"));
            scope << "appended" << 5;
        }
        // The sink is switched on again so that "after" gets through. It must be the single line
        // in the file, which shows that the scope's calls were dropped and not merely held back.
        log.logger->EnableSink(TRUE);
        log.logger->Log(2, "after");
        std::vector<std::string> lines = log.Read();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ("    LOG INFO : after", Tail(lines[0]));
    }
}

// Each value sent to a scope becomes a raw line of its own, with no prefix or indentation. ENTER,
// seven values and LEAVE make nine lines; FormatString just returns its text and adds none.
TEST(TraceLog, AppendersWriteRawLines)
{
    LogFile log(2, 1);
    {
        CTraceScope scope(log.logger, "CBackupManager::StartBackup");
        scope << "m_csJobOutputFilePath=" << CString("C:\\Backups\\job.qxr");
        scope << 42 << -7L << static_cast<__int64>(-1234567890123LL) << 1.5 << std::string("std");
        EXPECT_EQ("n=3", scope.FormatString("n=%d", 3));
    }
    std::vector<std::string> lines = log.Read();
    ASSERT_EQ(9u, lines.size());
    EXPECT_EQ("    LOG INFO : CBackupManager::StartBackup  ENTER", Tail(lines[0]));
    // Drops the ENTER and LEAVE lines, leaving the raw ones, which Tail could not parse.
    std::vector<std::string> raw(lines.begin() + 1, lines.end() - 1);
    std::vector<std::string> want = {"m_csJobOutputFilePath=", "C:\\Backups\\job.qxr", "42", "-7",
                                     "-1234567890123", "1.500000", "std"};
    EXPECT_EQ(want, raw);
    EXPECT_EQ("    LOG INFO : CBackupManager::StartBackup  LEAVE", Tail(lines[8]));
}

// The sink holds text back until it no longer fits, then writes the held text first so that the
// order is kept. After "abc", 16 more characters exceed the 16-byte buffer, and both texts are in
// the file at once.
TEST(TraceLog, SinkWritesBufferedTextBeforeText)
{
    std::string path = qxtest::TestFolder() + "\\sink.txt";
    CLogFileSink sink(path, 16);
    EXPECT_EQ(0, sink.Write("abc"));
    EXPECT_EQ("", ReadAll(path));  // still buffered
    sink.Write("0123456789ABCDEF");  // exactly the buffer size
    EXPECT_EQ("abc0123456789ABCDEF", ReadAll(path));
    sink.Write("xy");
    // These 15 characters would fit into an emptied buffer, yet they are expected in the file
    // together with the "xy" before them.
    sink.Write("fifteen-chars!!");  // 2 + 15 does not fit into 16
    EXPECT_EQ("abc0123456789ABCDEFxyfifteen-chars!!", ReadAll(path));
    sink.Write("tail");
    // Changing the size writes out what is held, so "tail" is not lost with the old buffer.
    EXPECT_EQ(0, sink.SetBufferSize(64));
    EXPECT_EQ("abc0123456789ABCDEFxyfifteen-chars!!tail", ReadAll(path));
    sink.SetEnabled(FALSE);
    EXPECT_EQ(0, sink.Write("dropped"));
    sink.Flush();
    EXPECT_EQ("abc0123456789ABCDEFxyfifteen-chars!!tail", ReadAll(path));
}

TEST(TraceLog, SinkEmptiesTheFileAndReportsOpenFailure)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\QXRZada.log";
    {
        CLogFileSink first(path, 8192);
        first.Write("first run\n");
        first.Flush();
    }
    {
        CLogFileSink second(path, 8192);
        second.Write("second run\n");
        second.Flush();
    }
    EXPECT_EQ("second run\n", ReadAll(path));
    try {
        // The folder "missing" does not exist, so the file cannot be created. The constructor
        // reports this by throwing a std::string, hence the type in the catch.
        CLogFileSink bad(folder + "\\missing\\QXRZada.log", 8192);
        FAIL() << "no exception";
    } catch (const std::string& e) {
        EXPECT_EQ("Error Opening file", e);
    }
}

namespace {

// Notes the order of calls in a string owned by the test. The destructor writes to it too, so that
// string must outlive the sink.
struct RecordingSink : CLogSink
{
    std::string* calls;
    BOOL enabled = TRUE;
    explicit RecordingSink(std::string* c) : calls(c) {}
    ~RecordingSink() override { *calls += "delete;"; }
    int Flush() override { *calls += "flush;"; return 0; }
    int Write(const std::string& text) override { *calls += "write " + text; return 0; }
    int SetBufferSize(int) override { return 0; }
    void SetEnabled(BOOL on) override { enabled = on; }
    BOOL IsEnabled() override { return enabled; }
};

}  // namespace

TEST(TraceLog, LoggerFlushesAfterEachLineAndOwnsItsSink)
{
    std::string calls;
    {
        CLogger logger(new RecordingSink(&calls), 2, 0);
        logger.m_bTimeStamps = 0;
        logger.m_strLineFormat = "%x %x %s%s|%s\n";
        logger.Log(2, "a");
        logger.WriteRaw("b");
        // With automatic flushing off, "c" has no flush of its own; the flush after it in the
        // expected text comes from the logger's destruction, just before it deletes the sink.
        logger.m_bAutoFlush = 0;
        logger.WriteRaw("c");
    }
    char first[64];
    sprintf(first, "write %x %x LOG INFO|a\n", (unsigned)GetCurrentProcessId(), (unsigned)GetCurrentThreadId());
    EXPECT_EQ(std::string(first) + "flush;write b\nflush;write c\nflush;delete;", calls);
}

// Eight threads share one logger, and a line torn or mixed with another would match none of the
// patterns below.
TEST(TraceLog, LinesStayWholeUnderManyThreads)
{
    const int kThreads = 8, kLines = 40;
    LogFile log(2, 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i) {
                CTraceScope scope(log.logger, "CWorker::Step");
                // The levels cycle through 0, 1 and 2, all within the threshold, so no line is
                // dropped and the total can be predicted.
                log.logger->Log(i % 3, log.logger->FormatString("thread %d line %d", t, i).c_str());
                scope << i;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(0, CTraceScope::GetTraceDepth());
    std::vector<std::string> lines = log.Read();
    // A round writes ENTER, the level line, the raw number and LEAVE: 8 * 40 * 4 = 1280 lines.
    ASSERT_EQ(static_cast<size_t>(kThreads * kLines * 4), lines.size());
    std::regex level("^(   LOG ERROR| LOG WARNING|    LOG INFO) : thread [0-7] line [0-9]+$");
    // The depth is shared by the threads, so the indentation depends on how many scopes are open
    // at that moment; a whole number of blank pairs is as much as can be demanded.
    std::regex scope("^    LOG INFO : ( {2})*CWorker::Step  (ENTER|LEAVE)$");
    std::regex raw("^[0-9]+$");
    for (const std::string& line : lines) {
        std::string tail = Tail(line);
        bool ok = std::regex_match(line, raw) || std::regex_match(tail, level) || std::regex_match(tail, scope);
        ASSERT_TRUE(ok) << line;
    }
}

TEST(TraceLog, ModuleInfo)
{
    LogFile log(2, 0);
    std::string plain = qxtest::TestFolder() + "\\plain.txt";
    HANDLE h = CreateFileA(plain.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    CloseHandle(h);
    // An empty file has no version resource. The call fails and writes nothing, since the four
    // lines counted below come from kernel32.dll.
    EXPECT_FALSE(log.logger->WriteModuleInfo(plain.c_str()));
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    CString kernel = CString(system) + "\\kernel32.dll";
    EXPECT_TRUE(log.logger->WriteModuleInfo(kernel));
    std::vector<std::string> lines = log.Read();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(std::string("Module name: ") + kernel.GetString(), lines[0]);
    EXPECT_EQ(0u, lines[1].find("Module Version: "));
    EXPECT_EQ(0u, lines[2].find("Product Name: "));
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("^Fixed Module Version: [0-9]+,[0-9]+,[0-9]+,[0-9]+$")))
        << lines[3];
}
