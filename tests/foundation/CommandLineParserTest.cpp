/*
 * Checks how CCommandLineParser splits a command line into flag and value pairs after the program
 * path. A helper walks a parser from GetFirstParam through GetNextParam to the end and joins each
 * pair as "flag=value", so a whole command line is compared as one list. The other tests check
 * that the walk can be restarted and that a default-built parser reads the command line of the
 * process.
 */
#include "CCommandLineParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every pair of the command line after the program path, as "flag=value".
std::vector<std::string> Pairs(CCommandLineParser& parser, BOOL* pFirst)
{
    std::vector<std::string> pairs;
    // Both strings start with junk, so a parser that leaves an output untouched shows up as
    // "stale" in the pairs.
    CString flag = "stale", value = "stale";
    *pFirst = parser.GetFirstParam(flag, value);
    if (!*pFirst)
        return pairs;
    pairs.push_back(std::string(flag) + "=" + std::string(value));
    while (parser.GetNextParam(flag, value))
        pairs.push_back(std::string(flag) + "=" + std::string(value));
    // The call that returns FALSE must also clear both outputs, not leave the last pair in them.
    EXPECT_STREQ("", flag);
    EXPECT_STREQ("", value);
    return pairs;
}

TEST(CommandLineParserTest, SplitsSwitchesAndValues)
{
    struct Case
    {
        const char* name;
        const char* commandLine;
        BOOL first;
        std::vector<std::string> pairs;  // the first one is GetFirstParam's
    };
    // A word belongs to the switch just before it, else it gets an empty flag: "one two -e" gives
    // "=one", "=two", "e=". A program path alone still succeeds with one empty pair, "=", while an
    // empty or blank line fails at once and gives no pair.
    const Case kCases[] = {
        {"scheduled run, blanks inside the quotes kept as they were",
         "\"C:\\Program Files\\Quill\\QXRST.exe\" -e -job \"Daily  Backup\"", TRUE, {"e=", "job=Daily  Backup"}},
        {"bare word after the path", "QXRST.exe C:\\scripts\\run.xml /noexit -bt2", TRUE,
         {"=C:\\scripts\\run.xml", "noexit=", "bt2="}},
        {"switch takes the following word", "QXRST.exe /noexit -bt2 C:\\scripts\\run.xml", TRUE,
         {"noexit=", "bt2=C:\\scripts\\run.xml"}},
        {"case is kept", "QXRST.exe -JOB Weekly /NoExit", TRUE, {"JOB=Weekly", "NoExit="}},
        {"only the program path", "\"C:\\Program Files\\Quill\\QXRST.exe\"", TRUE, {"="}},
        {"empty", "", FALSE, {}},
        {"blanks only", "    ", FALSE, {}},
        {"runs of blanks and outer blanks", "   QXRST.exe    -e     -job   x   ", TRUE, {"e=", "job=x"}},
        {"quoted single word", "QXRST.exe -job \"Weekly\"", TRUE, {"job=Weekly"}},
        {"quote never closed runs to the end", "QXRST.exe -job \"Daily  Backup", TRUE, {"job=Daily  Backup"}},
        {"closing token in the middle", "QXRST.exe -job \"a b\" -e", TRUE, {"job=a b", "e="}},
        {"lone quote", "QXRST.exe -job \" x\"", TRUE, {"job= x"}},
        {"value without switch then switch", "QXRST.exe one two -e", TRUE, {"=one", "=two", "e="}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CCommandLineParser parser(c.commandLine);
        BOOL first = FALSE;
        std::vector<std::string> pairs = Pairs(parser, &first);
        EXPECT_EQ(c.first, first);
        EXPECT_EQ(c.pairs, pairs);
    }
}

TEST(CommandLineParserTest, FirstParamStartsOver)
{
    CCommandLineParser parser("QXRST.exe -e -job Daily");
    CString flag, value;
    ASSERT_TRUE(parser.GetFirstParam(flag, value));
    ASSERT_TRUE(parser.GetNextParam(flag, value));
    EXPECT_FALSE(parser.GetNextParam(flag, value));
    // The walk has run out here, so this call must go back to "-e" and not carry on from the end.
    ASSERT_TRUE(parser.GetFirstParam(flag, value));
    EXPECT_STREQ("e", flag);
}

TEST(CommandLineParserTest, DefaultIsTheProcessCommandLine)
{
    CCommandLineParser own;
    CCommandLineParser given(GetCommandLineA());
    BOOL a = FALSE, b = FALSE;
    EXPECT_EQ(Pairs(given, &a), Pairs(own, &b));
    // Two failed parsers would also compare equal, so the walk must have found something.
    EXPECT_TRUE(a);
    EXPECT_EQ(a, b);
}

}  // namespace
