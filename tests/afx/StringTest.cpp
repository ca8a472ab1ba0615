/*
 * Checks CString against two yardsticks: the CRT's own functions given the same input, where the
 * result depends on the CRT or the locale, and literal values elsewhere. Tables of cases run
 * through one loop per test, and SCOPED_TRACE puts the row into the failure message. The resource
 * tests need the string table behind test_afx_res.h linked into the test program. Each test builds
 * its own strings, but the last one switches the multibyte code page of the whole process and has
 * to put it back, because the case mapping test depends on the same setting.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <mbctype.h>
#include <mbstring.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "test_afx_res.h"

namespace {

// CString::Format against the CRT's own printf (msvcrt) on the same arguments;
// want, when given, pins the text as well.
template <typename... Args>
void ExpectFormatLikeCrt(const char* want, const char* fmt, Args... args)
{
    SCOPED_TRACE(fmt);
    // One buffer per set of argument types, overwritten by each call. Expected texts have to fit
    // in it.
    static char crt[8192];
    int n = _snprintf(crt, sizeof(crt), fmt, args...);
    // _snprintf returns a negative number when the text does not fit, which would become a huge
    // length in the std::string below. The ASSERT leaves only this helper; the calling test goes
    // on.
    ASSERT_GE(n, 0);
    CString s;
    s.Format(fmt, args...);
    // Compared by length rather than up to a NUL, so a wrong GetLength() fails even when the
    // visible text agrees.
    EXPECT_EQ(std::string(crt, n), std::string(s, s.GetLength()));
    if (want != NULL) {
        EXPECT_STREQ(want, s);
    }
}

}  // namespace

TEST(String, FormatMatchesTheCrt)
{
    // The width of 6 includes the 0x prefix: 420 is 1a4, so a single zero is padded in.
    ExpectFormatLikeCrt("0x01a4", "%#06x", 420);
    ExpectFormatLikeCrt(" 3.14", "%5.2f", 3.14159);
    ExpectFormatLikeCrt("ab      |", "%-8s|", "ab");
    ExpectFormatLikeCrt("18446744073709551615", "%I64u", ~0ULL);
    ExpectFormatLikeCrt("-5", "%I64d", -5LL);
    ExpectFormatLikeCrt("100%", "%d%%", 100);
    ExpectFormatLikeCrt("3 files in C:\\x", "%d files in %s", 3, "C:\\x");
    ExpectFormatLikeCrt("0x0000002a : 0x07", "%#010x : %#04x", 42, 7);
    ExpectFormatLikeCrt("ab", "%c%c", 'a', 'b');
    ExpectFormatLikeCrt("abc", "%.3s", "abcdef");
    ExpectFormatLikeCrt(NULL, "%e", 12345.678);  // the CRT's three-digit exponent
    // With want NULL only agreement with the CRT counts, so these rows hold whatever its exponent,
    // pointer and null-string styles are.
    ExpectFormatLikeCrt(NULL, "%g|%G", 0.0001, 1e20);
    ExpectFormatLikeCrt(NULL, "%p", reinterpret_cast<void*>(0x1234));
    ExpectFormatLikeCrt(NULL, "%s", static_cast<const char*>(NULL));
    ExpectFormatLikeCrt("4294967295 -1", "%u %ld", 0xFFFFFFFFu, -1L);
    ExpectFormatLikeCrt("", "");

    // 5000 letters and the two brackets make 5002; a fixed-size work buffer smaller than that
    // would show up here.
    std::string big(5000, 'x');
    CString s;
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(5002, s.GetLength());
}

TEST(String, FormatFromResources)
{
    CString s;
    // The overload taking a resource ID loads the format text first, then fills it in like the
    // others.
    s.Format(IDS_TEST_FORMAT, 3, "C:\\x");
    EXPECT_STREQ("3 files in C:\\x", s);

    CString longText;
    ASSERT_TRUE(longText.LoadString(IDS_TEST_LONG));
    // The length and the "-end" tail together show that a long resource arrives whole, not cut at
    // 256 characters.
    EXPECT_GT(longText.GetLength(), 256);
    EXPECT_STREQ("-end", longText.Right(4));
    // The loaded text serves as the format here, so it must hold no percent fields if it is to
    // come out unchanged.
    s.Format(IDS_TEST_LONG);
    EXPECT_STREQ(longText, s);

    // The last '?' belongs to the resource text. That is why the call with one argument ends in
    // two: one for the missing %2, one from the text.
    AfxFormatString2(s, IDS_TEST_TWO, "a.txt", "D:\\");
    EXPECT_STREQ("Copy a.txt to D:\\?", s);
    AfxFormatString1(s, IDS_TEST_TWO, "a.txt");
    EXPECT_STREQ("Copy a.txt to ??", s);  // a missing argument shows as '?'
    // A NULL entry within the count is inserted as empty text, unlike an argument beyond the
    // count, which shows as '?'.
    LPCSTR none = NULL;
    AfxFormatStrings(s, "<%1>", &none, 1);
    EXPECT_STREQ("<>", s);

    // MAKEINTRESOURCE packs the ID into a pointer value, and the constructor has to load the
    // string instead of reading through that pointer.
    EXPECT_STREQ("Hello from the resources", CString(MAKEINTRESOURCEA(IDS_TEST_HELLO)));

    // Filled beforehand, so the check sees that a failed load empties the string rather than
    // leaving the old text.
    s = "kept";
    EXPECT_FALSE(s.LoadString(IDS_TEST_MISSING));
    EXPECT_TRUE(s.IsEmpty());

    // This takes the Win32 message syntax: %1 is a string by default, and a printf type goes
    // between exclamation marks.
    s.FormatMessage("%1 and %2!d!", "x", 5);
    EXPECT_STREQ("x and 5", s);
}

TEST(String, MidLeftRightClamp)
{
    const CString s("abcdef");
    // Positions and counts out of range are clamped, never an error. A negative start becomes 0
    // without shortening the count, so Mid(-2, 3) gives "abc" and not "a".
    struct Case { const char* name; CString got; const char* want; } const kCases[] = {
        {"Mid(2)", s.Mid(2), "cdef"},
        {"Mid(-1)", s.Mid(-1), "abcdef"},
        {"Mid(6)", s.Mid(6), ""},
        {"Mid(10)", s.Mid(10), ""},
        {"Mid(2,2)", s.Mid(2, 2), "cd"},
        {"Mid(4,10)", s.Mid(4, 10), "ef"},
        {"Mid(-2,3)", s.Mid(-2, 3), "abc"},
        {"Mid(1,-1)", s.Mid(1, -1), ""},
        {"Mid(9,2)", s.Mid(9, 2), ""},
        {"Left(3)", s.Left(3), "abc"},
        {"Left(-1)", s.Left(-1), ""},
        {"Left(99)", s.Left(99), "abcdef"},
        {"Right(2)", s.Right(2), "ef"},
        {"Right(-1)", s.Right(-1), ""},
        {"Right(99)", s.Right(99), "abcdef"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.want, c.got);
    }
}

TEST(String, FindReverseFindFindOneOf)
{
    const CString s("a\\b\\c");
    // The backslashes sit at 1 and 3 and the length is 5. The start position is inclusive, results
    // count from the beginning of the string, and a start at or past the end finds nothing.
    // FindOneOf("cb") gives 2, the first place where either letter occurs, whatever their order in
    // the set.
    struct Case { const char* name; int got; int want; } const kCases[] = {
        {"Find char", s.Find('\\'), 1},
        {"Find char from 2", s.Find('\\', 2), 3},
        {"Find char from end", s.Find('\\', 5), -1},
        {"Find char past end", s.Find('\\', 99), -1},
        {"Find missing char", s.Find('z'), -1},
        {"Find text", s.Find("b\\c"), 2},
        {"Find text from 3", s.Find("\\", 3), 3},
        {"Find text past end", s.Find("c", 6), -1},
        {"Find missing text", s.Find("zz"), -1},
        {"Find empty text", s.Find(""), 0},
        {"ReverseFind", s.ReverseFind('\\'), 3},
        {"ReverseFind missing", s.ReverseFind('z'), -1},
        {"FindOneOf", s.FindOneOf("cb"), 2},
        {"FindOneOf none", s.FindOneOf("xyz"), -1},
        {"FindOneOf empty set", s.FindOneOf(""), -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, c.got);
    }
}

TEST(String, ReplaceAndRemove)
{
    // The count is the number of replacements made. In "aaaa" the pairs at 0 and 2 are replaced,
    // giving "aa" and 2. A NULL replacement deletes the match, and an empty search text matches
    // nothing.
    struct Case { const char* text; const char* from; const char* to; const char* want; int count; } const kCases[] = {
        {"aaa", "aa", "b", "ba", 1},  // left to right, no overlap
        {"aaaa", "aa", "a", "aa", 2},
        {"abcabc", "bc", "", "aa", 2},
        {"abcabc", "bc", NULL, "aa", 2},
        {"abc", "", "x", "abc", 0},
        {"abc", "x", "y", "abc", 0},
        {"a.b.c", ".", "\\\\", "a\\\\b\\\\c", 2},
        {"aa", "a", "aa", "aaaa", 2},  // the new text is not searched again
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.from);
        CString s(c.text);
        EXPECT_EQ(c.count, s.Replace(c.from, c.to));
        EXPECT_STREQ(c.want, s);
    }

    CString s("banana");
    EXPECT_EQ(3, s.Replace('a', 'o'));
    EXPECT_STREQ("bonono", s);
    // Replacing a character by itself counts as no change, although "bonono" holds three of them.
    EXPECT_EQ(0, s.Replace('o', 'o'));

    s = "hello world";
    EXPECT_EQ(3, s.Remove('l'));
    EXPECT_STREQ("heo word", s);
    EXPECT_EQ(0, s.Remove('z'));
}

TEST(String, InsertAndDeleteAtTheEdges)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Both operations
    // return the new length. Insert clamps its position to the ends; Delete takes a negative start
    // as 0 and ignores a start past the end or a count below 1.
    struct Case { const char* name; int (*op)(CString&); const char* want; int ret; } const kCases[] = {
        {"Insert(-1, ch)", [](CString& s) { return s.Insert(-1, 'x'); }, "xabc", 4},
        {"Insert(1, ch)", [](CString& s) { return s.Insert(1, 'x'); }, "axbc", 4},
        {"Insert(99, ch)", [](CString& s) { return s.Insert(99, 'x'); }, "abcx", 4},
        {"Insert(1, text)", [](CString& s) { return s.Insert(1, "ZZ"); }, "aZZbc", 5},
        {"Insert(3, text)", [](CString& s) { return s.Insert(3, "ZZ"); }, "abcZZ", 5},
        {"Delete(0)", [](CString& s) { return s.Delete(0); }, "bc", 2},
        {"Delete(-1, 1)", [](CString& s) { return s.Delete(-1, 1); }, "bc", 2},
        {"Delete(1, 99)", [](CString& s) { return s.Delete(1, 99); }, "a", 1},
        {"Delete(3)", [](CString& s) { return s.Delete(3); }, "abc", 3},
        {"Delete(9)", [](CString& s) { return s.Delete(9); }, "abc", 3},
        {"Delete(1, 0)", [](CString& s) { return s.Delete(1, 0); }, "abc", 3},
        {"Delete(1, -2)", [](CString& s) { return s.Delete(1, -2); }, "abc", 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CString s("abc");
        EXPECT_EQ(c.ret, c.op(s));
        EXPECT_STREQ(c.want, s);
    }
}

TEST(String, TrimAndSpan)
{
    // A string argument is a set of characters, not a suffix: "xy" strips all of "xyyx" from the
    // end. An empty set strips nothing, not even blanks, so it differs from the call without
    // arguments.
    struct Case { const char* name; const char* text; void (*op)(CString&); const char* want; } const kCases[] = {
        {"Trim", "  \t x y \n ", [](CString& s) { s.Trim(); }, "x y"},
        {"TrimLeft", "  \t x y \n ", [](CString& s) { s.TrimLeft(); }, "x y \n "},
        {"TrimRight", "  \t x y \n ", [](CString& s) { s.TrimRight(); }, "  \t x y"},
        {"TrimLeft(ch)", "xxaxx", [](CString& s) { s.TrimLeft('x'); }, "axx"},
        {"TrimRight(ch)", "xxaxx", [](CString& s) { s.TrimRight('x'); }, "xxa"},
        {"Trim(ch) all", "xxx", [](CString& s) { s.Trim('x'); }, ""},
        {"TrimLeft(set)", "abcab", [](CString& s) { s.TrimLeft("ab"); }, "cab"},
        {"TrimRight(set)", "abxyyx", [](CString& s) { s.TrimRight("xy"); }, "ab"},
        {"TrimRight(empty set)", "ab ", [](CString& s) { s.TrimRight(""); }, "ab "},
        {"Trim empty", "", [](CString& s) { s.Trim(); }, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CString s(c.text);
        c.op(s);
        EXPECT_STREQ(c.want, s);
    }

    // The span is a prefix: it stops at the 'g', and is empty when the first character is already
    // outside the set.
    EXPECT_STREQ("cabba", CString("cabbage").SpanIncluding("abc"));
    EXPECT_STREQ("", CString("xabc").SpanIncluding("abc"));
    EXPECT_STREQ("key", CString("key;val").SpanExcluding(",;"));
    EXPECT_STREQ("keyval", CString("keyval").SpanExcluding(",;"));
}

TEST(String, CaseMappingFollowsTheCrt)
{
    // ASCII and, in a single-byte code page, its accented letters.
    const char* const kTexts[] = {"Hello, World 123", "abc\xE9\xE0\xFC Zz", ""};
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        std::string upper(text), lower(text);
        // The CRT functions change a NUL-terminated buffer in place; the extra NUL gives even the
        // empty text a writable one.
        upper.push_back('\0');
        lower.push_back('\0');
        // The multibyte functions follow the current code page, so the expected accented letters
        // do too and need no fixed values.
        _mbsupr(reinterpret_cast<unsigned char*>(&upper[0]));
        _mbslwr(reinterpret_cast<unsigned char*>(&lower[0]));
        CString s(text);
        s.MakeUpper();
        EXPECT_STREQ(upper.c_str(), s);
        // Lowers the text already in upper case, while the expected value was lowered from the
        // original; both ways must meet.
        s.MakeLower();
        EXPECT_STREQ(lower.c_str(), s);
    }
    CString s("MiXeD");
    s.MakeUpper();
    EXPECT_STREQ("MIXED", s);
    s.MakeReverse();
    EXPECT_STREQ("DEXIM", s);
}

TEST(String, Comparisons)
{
    struct Case { const char* a; const char* b; int cmp; int noCase; } const kCases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 1, 0},
        {"a", "B", 1, -1},  // by byte value 'a' > 'B'; without case a < b
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
    };
    // Only the sign of a comparison is specified, so both sides are reduced to -1, 0 or 1 first.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.a + std::string(" vs ") + c.b);
        CString a(c.a);
        EXPECT_EQ(c.cmp, sign(a.Compare(c.b)));
        EXPECT_EQ(c.noCase, sign(a.CompareNoCase(c.b)));
        // Collation depends on the locale, so the expected order comes from the CRT instead of the
        // table.
        EXPECT_EQ(sign(strcoll(c.a, c.b)), sign(a.Collate(c.b)));
        EXPECT_EQ(sign(_stricoll(c.a, c.b)), sign(a.CollateNoCase(c.b)));
        EXPECT_EQ(c.cmp == 0, a == c.b);
        EXPECT_EQ(c.cmp < 0, a < c.b);
    }
}

TEST(String, GetBufferAndReleaseBuffer)
{
    CString s;
    LPSTR p = s.GetBuffer(10);
    strcpy(p, "hi");
    s.ReleaseBuffer();  // up to the NUL
    EXPECT_STREQ("hi", s);
    EXPECT_EQ(2, s.GetLength());

    // The pointer is asked for anew each time; an earlier one is not to be used after
    // ReleaseBuffer.
    p = s.GetBuffer(10);
    // No NUL is written here, so the length has to be passed; 4 also cuts the six letters down to
    // "abcd".
    memcpy(p, "abcdef", 6);
    s.ReleaseBuffer(4);
    EXPECT_STREQ("abcd", s);
    EXPECT_EQ(4, s.GetLength());

    p = s.GetBuffer(0);  // the text stays in a shorter request
    EXPECT_STREQ("abcd", p);
    s.ReleaseBuffer();
    EXPECT_STREQ("abcd", s);

    // The returned count leaves out the NUL, so it must equal the length ReleaseBuffer finds by
    // searching for it.
    DWORD n = ::GetModuleFileNameA(NULL, s.GetBuffer(MAX_PATH), MAX_PATH);
    s.ReleaseBuffer();
    EXPECT_EQ(static_cast<int>(n), s.GetLength());
    // Relies on the test program's name ending in a dot and three letters.
    EXPECT_EQ(s.GetLength() - 4, s.ReverseFind('.'));

    p = s.GetBufferSetLength(3);
    p[0] = 'x';
    // Only the first character was written, so the explicit length avoids a search for a NUL among
    // the other two.
    s.ReleaseBuffer(3);
    EXPECT_EQ(3, s.GetLength());
    EXPECT_EQ('x', s[0]);
}

namespace {

// Makes the process's multibyte code page a double-byte one for a while.
struct MultiByteCodePage
{
    // _setmbcp returns 0 on success. The setting is process-wide, so the caller checks ok before
    // relying on it.
    explicit MultiByteCodePage(int cp) : ok(_setmbcp(cp) == 0) {}
    // Runs on the skip path as well. It selects the system's ANSI code page, not a remembered one,
    // so nested objects would not restore the outer setting.
    ~MultiByteCodePage() { _setmbcp(_MB_CP_ANSI); }
    bool ok;
};

}  // namespace

TEST(String, DoubleByteTrailIsNotABackslash)
{
    MultiByteCodePage japanese(932);
    if (!japanese.ok || !_ismbblead(0x95))
        GTEST_SKIP() << "code page 932 is not available";

    // 0x95 0x5C is one character whose second byte is the value of '\'.
    const CString s("\x95\x5C\\x\x95\x5C");
    // The bytes are 95 5C, '\', 'x', 95 5C. A search by bytes would stop at 1, and a reverse one
    // at 5; the only real backslash is at 2.
    EXPECT_EQ(2, s.Find('\\'));
    EXPECT_EQ(-1, s.Find('\\', 3));
    EXPECT_EQ(2, s.ReverseFind('\\'));
    EXPECT_EQ(2, s.FindOneOf("\\"));

    CString t(s);
    EXPECT_EQ(1, t.Replace('\\', '/'));
    EXPECT_STREQ("\x95\x5C/x\x95\x5C", t);
    t = "dir\x95\x5C";
    // Trimming by bytes would cut off the 5C and leave a lone lead byte at the end.
    t.TrimRight('\\');
    EXPECT_STREQ("dir\x95\x5C", t);
    t.TrimRight("\\");
    EXPECT_STREQ("dir\x95\x5C", t);
    EXPECT_EQ(0, t.Remove('\\'));
}
