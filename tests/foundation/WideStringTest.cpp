/*
 * Exercises a wide string class with the interface of CString that also takes ANSI text, converted
 * with the system's code page. The cases cover searching, building, editing, lengths and exchange
 * with BSTR. The editing test is one chain in which a step works on the result of the step before,
 * so the first failure there can cause the later ones.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CWideString.h"

TEST(WideString, FindAndMid)
{
    CWideString s(L"abcabc");
    struct Case
    {
        const char* text;
        int start;
        int want;
    };
    // A start outside the string, negative or past the end, gives -1 and not an error. Positions
    // count from the beginning of the string, not from the start: "abc" searched from 1 is found
    // at 3.
    const Case kCases[] = {
        {"abc", 0, 0}, {"abc", 1, 3}, {"bc", 4, 4}, {"x", 0, -1},
        {"c", 6, -1},  // a start at the length finds nothing
        {"a", 7, -1},  {"a", -1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        EXPECT_EQ(s.Find(c.text, c.start), c.want);
    }
    EXPECT_EQ(s.Mid(2, 3), L"cab");
    EXPECT_TRUE(s.Mid(2, 0).IsEmpty());
    // Only two characters are left from position 4, so the count of 100 is cut down; a start past
    // the end gives an empty string.
    EXPECT_EQ(s.Mid(4, 100), L"bc");
    EXPECT_TRUE(s.Mid(9, 1).IsEmpty());
    EXPECT_EQ(s.Left(2), L"ab");
    EXPECT_EQ(s.Find(L'c', 3), 5);
    EXPECT_EQ(s.ReverseFind(L'a'), 3);
    EXPECT_EQ(s.FindOneOf(L"xc"), 2);
}

TEST(WideString, BuildingAndComparing)
{
    CWideString s("Caf\xE9");  // ANSI in, read with the ANSI code page
    wchar_t e = 0;
    MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, &e, 1);
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_EQ(s[3], e);
    s.Append(" au ");
    s.AppendChar(L'l');
    s += CWideString(L"ait");
    EXPECT_EQ(s.GetLength(), 12);
    EXPECT_STREQ(s.ToAnsi(), "Caf\xE9 au lait");

    CWideString copy(s);
    EXPECT_TRUE(copy == s);
    EXPECT_TRUE(copy == "Caf\xE9 au lait");
    EXPECT_TRUE(copy != L"Cafe au lait");
    EXPECT_EQ(CWideString(L"abc").Compare("abd"), -1);
    EXPECT_EQ(CWideString(L"ABC").CompareNoCase(L"abc"), 0);
    EXPECT_EQ(CWideString(L"b").Compare(L"a"), 1);
    // The cast picks the constructor for wide text; a NULL pointer makes an empty string.
    EXPECT_EQ(CWideString((const wchar_t*)NULL).GetLength(), 0);
    EXPECT_STREQ(CWideString().GetBuffer(), L"");
    EXPECT_EQ(CWideString(L"ab") + "cd" + L'e', L"abcde");
}

TEST(WideString, EditingInPlace)
{
    CWideString s(L"  Hello, World \t");
    s.Trim();
    EXPECT_EQ(s, L"Hello, World");
    s.MakeUpper();
    EXPECT_EQ(s, L"HELLO, WORLD");
    s.MakeLower();
    // Removing the three l from "hello, world" leaves nine characters. Insert and Delete return
    // the new length: 9 + 2 = 11, then 12, then 12 - 5 = 7.
    EXPECT_EQ(s.Remove(L'l'), 3);
    EXPECT_EQ(s, L"heo, word");
    EXPECT_EQ(s.Insert(0, L"<<"), 11);
    // A position past the end is taken as the end, so the character is appended.
    EXPECT_EQ(s.Insert(100, L'>'), 12);
    EXPECT_EQ(s.Delete(2, 5), 7);
    EXPECT_EQ(s, L"<<word>");
    s.TrimLeft(L"<");
    s.TrimRight(L">");
    s.MakeReverse();
    EXPECT_EQ(s, L"drow");
    EXPECT_EQ(CWideString(L"123abc").SpanIncluding(L"0123456789"), L"123");
    EXPECT_EQ(CWideString(L"key=value").SpanExcluding(L"="), L"key");
    s.Format("%s-%d", "n", 42);
    EXPECT_EQ(s, L"n-42");
    s.Format(L"%ls|%03d", L"w", 7);
    EXPECT_EQ(s, L"w|007");
    s.FormatMessage(L"%1!s! and %2!d!", L"one", 2);
    EXPECT_EQ(s, L"one and 2");
}

// 70000 lies above 65535, so a length or position kept in 16 bits would wrap and fail here. Mid
// from 69999 returns the last x and "END", four characters.
TEST(WideString, LengthIsNotLimitedTo16Bits)
{
    CWideString s(L'x', 70000);
    s.Append(L"END");
    EXPECT_EQ(s.GetLength(), 70003);
    EXPECT_EQ(s.Find("END", 0), 70000);
    EXPECT_EQ(s.Mid(69999).GetLength(), 4);
    EXPECT_EQ(strlen(s.ToAnsi()), 70003u);
}

TEST(WideString, OleStrings)
{
    CWideString s(L"text");
    BSTR b = s.AllocSysString();
    EXPECT_EQ(SysStringLen(b), 4u);
    EXPECT_STREQ(b, L"text");
    // SetSysString puts another BSTR into b, so the pointer may change; the caller still owns it
    // and frees it once at the end.
    CWideString(L"longer text").SetSysString(&b);
    EXPECT_EQ(SysStringLen(b), 11u);
    SysFreeString(b);
}
