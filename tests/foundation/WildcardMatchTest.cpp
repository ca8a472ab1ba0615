/*
 * Checks matching of file names against wildcard masks, first a single mask against a name, then a
 * list of masks separated by semicolons against a path. The list form looks at the last part of
 * the path and also asks the disk, because an existing folder is refused whatever its name. The
 * second test therefore needs a real folder next to the invented paths.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "WildcardMatch.h"

TEST(WildcardMatch, Table)
{
    struct Case
    {
        const char* mask;
        const char* name;
        BOOL caseSensitive;
        BOOL want;
    };
    // The mask must cover the whole name. A star may have to give up its first fit: for "*.doc"
    // and "a.doc.doc" the earlier ".doc" leaves text over, so the star has to take "a.doc". A
    // final ".*" also accepts a name with no dot, yet "readme.*" refuses "readme2".
    const Case kCases[] = {
        {"*.*", "readme", FALSE, TRUE},  // with or without a dot
        {"*.*", "a.b.c", FALSE, TRUE},
        {"*", "anything", FALSE, TRUE},
        {"readme.*", "readme", FALSE, TRUE},
        {"readme.*", "readme.txt", FALSE, TRUE},
        {"readme.*", "readme2", FALSE, FALSE},
        {"*.doc", "Report.DOC", FALSE, TRUE},
        {"*.doc", "Report.DOC", TRUE, FALSE},
        {"*.doc", "report.docx", FALSE, FALSE},
        {"*.doc", "a.doc.doc", FALSE, TRUE},
        {"a?c", "abc", FALSE, TRUE},
        {"a?c", "ac", FALSE, FALSE},
        {"a*b*c", "aXXbYYbZc", FALSE, TRUE},
        {"a*b*c", "aXXbYYbZ", FALSE, FALSE},
        {"*ab", "aab", FALSE, TRUE},
        {"**x", "yx", FALSE, TRUE},
        {"abc", "abc", TRUE, TRUE},
        {"abc", "abcd", FALSE, FALSE},
        {"abcd", "abc", FALSE, FALSE},
        {"", "a", FALSE, FALSE},
        {"\xE9*", "\xC9t\xE9", FALSE, FALSE},  // only ASCII letters fold
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.mask) + " ~ " + c.name);
        EXPECT_EQ(WildcardMatch(c.mask, c.name, c.caseSensitive), c.want);
    }
}

TEST(WildcardMatch, MaskLists)
{
    std::string folder = qxtest::TestFolder();
    // A folder whose name fits the mask, so that the refusal checked at the end can only come from
    // its being a folder.
    CreateDirectoryA((folder + "\\x.doc").c_str(), NULL);
    struct Case
    {
        const char* path;
        const char* masks;
        BOOL want;
    };
    // Masks are used exactly as they stand between the semicolons, with no trimming. A path that
    // does not exist is judged by its name alone.
    const Case kCases[] = {
        {"C:\\data\\Report.DOC", "*.doc;*.xls", TRUE},
        {"C:\\data\\report.docx", "*.doc;*.xls", FALSE},
        {"C:\\data\\a.xls", "*.doc;*.xls", TRUE},
        {"C:\\data\\a.xls", "*.doc; *.xls", FALSE},  // the second mask starts with a blank
        {"C:\\data\\a.xls", "*.doc;", FALSE},        // an empty last mask matches nothing
        {"C:\\data\\a.doc", "*.doc;", TRUE},
        {"C:\\data\\a.xls", "", FALSE},
        {"plain.txt", "*.txt", TRUE},
        {"C:\\data\\dir.d\\name", "*.d", FALSE},  // only the file name counts
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.path) + " ~ " + c.masks);
        EXPECT_EQ(MatchFileMaskList(c.path, c.masks), c.want);
    }
    // An existing folder never matches.
    EXPECT_FALSE(MatchFileMaskList((folder + "\\x.doc").c_str(), "*.doc;*.xls"));
    // The test makes no y.doc, and the call still matches: a file need not exist.
    EXPECT_TRUE(MatchFileMaskList((folder + "\\y.doc").c_str(), "*.doc;*.xls"));
}
