// The status log: what each state of the object does to the file, the line's
// layout with prefix and time stamp, cut lines, and whole lines from many
// threads at once.
#include <afx.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "CSAStatusLog.h"
#include "TestSupport.h"

namespace {

// Answers for folders as well as files, which the check for the missing folder relies on.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Splits the file at each CR LF and drops the line ends. After "a\r\nb\r\n" start is 6, the size
// of the text; a smaller value means that something follows the last line end.
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    const std::string text = qxtest::ReadFileBytes(path);
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(text.size(), start) << "the last line has no line end";
    return lines;
}

}  // namespace

TEST(SAStatusLogTest, WritesOnlyWithAPathAndWhenEnabled)
{
    const std::string folder = qxtest::TestFolder();
    const std::string file = folder + "\\status.txt";
    // A page nobody may read stands for a format pointer from nowhere.
    char* noAccess = static_cast<char*>(VirtualAlloc(NULL, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(nullptr, noAccess);

    CSAStatusLog log;
    // Without a path the result is 0 whether the log is enabled or not. With a path but switched
    // off it is 1, although no file is made.
    EXPECT_EQ(0, log.StatusOut("%s", "no path"));
    log.Enable(TRUE);
    EXPECT_EQ(0, log.StatusOut("%s", "no path, enabled"));
    log.Enable(FALSE);
    log.InitFullPath(file.c_str());
    EXPECT_EQ(1, log.StatusOut("%s", "switched off"));
    EXPECT_FALSE(Exists(file));

    log.Enable(TRUE);
    EXPECT_EQ(1, log.StatusOut("Tested %s... %s", "docs\\a.txt", "Ok"));
    // A null format and an unreadable one are both refused with 0. The list of lines below shows
    // that neither leaves anything in the file.
    EXPECT_EQ(0, log.StatusOut(NULL));
    EXPECT_EQ(0, log.StatusOut(noAccess));
    EXPECT_EQ(1, log.StatusOut("%d%%", 50));
    EXPECT_EQ((std::vector<std::string>{"Tested docs\\a.txt... Ok", "50%"}), Lines(file));

    // A folder that is not there: nothing is made, every line fails.
    const std::string missing = folder + "\\gone\\status.txt";
    log.InitFullPath(missing.c_str());
    EXPECT_EQ(0, log.StatusOut("%s", "lost"));
    EXPECT_FALSE(Exists(folder + "\\gone"));
    // Released only after the last call that uses the pointer. MEM_RELEASE requires a size of 0
    // and frees the whole reservation.
    VirtualFree(noAccess, 0, MEM_RELEASE);
}

TEST(SAStatusLogTest, PrefixTimeStampAndCutLines)
{
    const std::string file = qxtest::TestFolder() + "\\status.txt";
    CSAStatusLog log;
    log.InitFullPath(file.c_str());
    log.Enable(TRUE);
    // The settings are changed between calls on the same object, so each line in the file shows
    // the state at the time it was written.
    log.m_strPrefix = "QXR";
    log.m_bPrefix = TRUE;
    ASSERT_EQ(1, log.StatusOut("%s", "with prefix"));
    log.m_bTimeStamp = TRUE;
    ASSERT_EQ(1, log.StatusOut("%s", "both"));
    log.m_bPrefix = FALSE;
    ASSERT_EQ(1, log.StatusOut("%s", "stamped"));
    log.m_bTimeStamp = FALSE;
    ASSERT_EQ(1, log.StatusOut("%s", std::string(5000, 'x').c_str()));

    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("QXR : with prefix", lines[0]);
    // Checks the shape only: two digits, two digits and a four-digit year, then the time.
    const std::string stamp = "\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}";
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("QXR : " + stamp + " : both"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(stamp + " : stamped"))) << lines[2];
    SYSTEMTIME now;
    GetLocalTime(&now);
    char year[8];
    // The slash in front and the space behind tie the match to the year field of the stamp.
    wsprintfA(year, "/%04d ", now.wYear);
    EXPECT_NE(std::string::npos, lines[2].find(year)) << lines[2];
    // The line buffer holds 3000 bytes with its terminator.
    EXPECT_EQ(std::string(2999, 'x'), lines[3]);
}

// Shares one log object between 4 threads writing 150 lines each, so 600 whole lines must come
// out, in whatever order the threads interleave.
TEST(SAStatusLogTest, LinesFromManyThreadsStayWhole)
{
    const std::string file = qxtest::TestFolder() + "\\status.txt";
    CSAStatusLog log;
    log.InitFullPath(file.c_str());
    log.Enable(TRUE);
    const int kThreads = 4;
    const int kLines = 150;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; t++) {
        // The writer number is captured by value because the loop changes t while the threads run.
        // The log is captured by reference, which holds because all threads are joined before it
        // goes out of scope.
        writers.emplace_back([&log, t] {
            for (int i = 0; i < kLines; i++)
                log.StatusOut("writer %d line %03d %s", t, i, std::string(200, static_cast<char>('a' + t)).c_str());
        });
    }
    for (std::thread& w : writers)
        w.join();

    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(static_cast<size_t>(kThreads * kLines), lines.size());
    // Holds the line number expected next from each writer. Writers may mix, but the lines of one
    // writer must keep their order.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        // Two numbers are found even in a line that is cut off later, so the full text is rebuilt
        // and compared below. Each writer fills its lines with its own letter, which makes a mix
        // of two writers visible.
        ASSERT_EQ(2, sscanf(line.c_str(), "writer %d line %d", &t, &i)) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(next[t]++, i);
        char text[64];
        sprintf(text, "writer %d line %03d ", t, i);
        EXPECT_EQ(std::string(text) + std::string(200, static_cast<char>('a' + t)), line);
    }
}
