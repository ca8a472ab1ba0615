/*
 * Runs a table of names through IsSafeRelativeName twice, once with folders allowed and once for a
 * bare file name. The rows cover rooted paths, drive prefixes, dot components, device names,
 * trailing dots or blanks and control characters.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include "SafeNames.h"

TEST(SafeNames, NamesBelowAFolder)
{
    // The expected results are for the default call and for the call with FALSE. No row is refused
    // by the first and accepted by the second: forbidding folders only narrows the set, as
    // data\sub/a.txt shows.
    struct Case { const char* name; BOOL folders; BOOL bare; };
    const Case kCases[] = {
        {"a.txt", TRUE, TRUE},
        {"data\\sub/a.txt", TRUE, FALSE},
        {"dir\\", TRUE, FALSE},            // a folder entry
        {"a\\\\b", TRUE, FALSE},           // a doubled separator joins nothing
        {".hidden", TRUE, TRUE},
        {"a..b", TRUE, TRUE},
        {"CONSOLE.txt", TRUE, TRUE},       // only the whole base is a device
        {"COM0", TRUE, TRUE},
        {"COM10", TRUE, TRUE},
        {"LPT", TRUE, TRUE},
        {"x.con", TRUE, TRUE},
        {"", FALSE, FALSE},
        {"\\a.txt", FALSE, FALSE},
        {"/a.txt", FALSE, FALSE},
        {"\\\\server\\share\\a", FALSE, FALSE},
        {"C:a.txt", FALSE, FALSE},
        {"C:\\a.txt", FALSE, FALSE},
        {"..", FALSE, FALSE},
        {".", FALSE, FALSE},
        {"a\\..\\..\\b", FALSE, FALSE},
        {"a/./b", FALSE, FALSE},
        {"CON", FALSE, FALSE},
        {"con.txt", FALSE, FALSE},
        {"nul.tar.gz", FALSE, FALSE},
        {"Aux", FALSE, FALSE},
        {"prn .txt", FALSE, FALSE},        // blanks before the extension are dropped too
        {"data\\COM1\\a.txt", FALSE, FALSE},
        {"lpt9.log", FALSE, FALSE},
        {"COM5", FALSE, FALSE},
        {"a.txt.", FALSE, FALSE},
        {"a.txt ", FALSE, FALSE},
        {"dir.\\a.txt", FALSE, FALSE},
        {"dir \\a.txt", FALSE, FALSE},
        {"a\tb", FALSE, FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The results are compared as integers, so the function must return exactly TRUE, not just
        // a nonzero value.
        EXPECT_EQ(c.folders, IsSafeRelativeName(c.name));
        EXPECT_EQ(c.bare, IsSafeRelativeName(c.name, FALSE));
    }
}
