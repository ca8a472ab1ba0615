/*
 * Tests a buffer that loads a text file, tells ANSI from UTF-16 by the leading mark, converts
 * between the two and replaces text in UTF-16 files. The tests write exact bytes to a file, load
 * it and compare either the buffer or the file afterwards. Where a conversion is involved, the
 * expected bytes come from the system's own functions, so they follow the machine's code page.
 * Convert must run before SaveConverted, while ReplaceAndSaveUnicode writes back to the path given
 * to Load.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CTextFileBuffer.h"
#include "TestSupport.h"

namespace {

// Takes an explicit size so that zero bytes survive, as they must for UTF-16.
std::string Bytes(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// UTF-16 LE bytes of a wide text, as Windows lays them out.
std::string Utf16(const std::wstring& text)
{
    return Bytes(text.data(), text.size() * sizeof(wchar_t));
}

const std::string kMarkLE("\xFF\xFE", 2);

// ANSI form of a wide text by the system's own converter.
std::string SystemAnsi(const std::wstring& text)
{
    // The first call has no buffer and returns the size needed. The length is passed explicitly,
    // so no terminator is counted or written.
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), NULL, 0, "?", NULL);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, "?", NULL);
    return out;
}

}  // namespace

TEST(TextFileBuffer, LoadTellsTheEncodingFromTheMark)
{
    struct Case
    {
        const char* name;
        std::string file;
        BOOL unicode;
        std::string text;  // the buffer without the mark
    };
    // The strings with zeros inside carry their length; otherwise they would end at the first
    // zero. A mark needs two bytes, so the one-byte file can only be ANSI.
    const Case kCases[] = {
        {"empty file", "", FALSE, ""},
        {"one byte", "A", FALSE, "A"},
        {"ANSI lines", "a=1\r\nb=2\r\n", FALSE, "a=1\r\nb=2\r\n"},
        // No UTF-8 detection: the mark EF BB BF stays part of an ANSI text.
        {"UTF-8 with mark", "\xEF\xBB\xBFhi\r\n", FALSE, "\xEF\xBB\xBFhi\r\n"},
        {"UTF-8 without mark", "h\xC3\xA9", FALSE, "h\xC3\xA9"},
        {"UTF-16 LE", kMarkLE + Utf16(L"hi\r\n"), TRUE, Utf16(L"hi\r\n")},
        {"UTF-16 LE mark only", kMarkLE, TRUE, ""},
        // FE FF is taken as UTF-16 too, its bytes not swapped.
        {"UTF-16 BE", std::string("\xFE\xFF\0h\0i", 6), TRUE, std::string("\0h\0i", 4)},
    };
    std::string folder = qxtest::TestFolder();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "\\in.txt";
        qxtest::WriteFileBytes(path, c.file);
        CTextFileBuffer buf;
        ASSERT_TRUE(buf.Load(path.c_str()));
        EXPECT_EQ(buf.IsUnicode(), c.unicode);
        EXPECT_EQ(buf.GetEncoding(), c.unicode ? CTextFileBuffer::encUnicode : CTextFileBuffer::encAnsi);
        // The size is in bytes and leaves the mark out: the four characters of the UTF-16 LE row
        // count as 8.
        ASSERT_EQ(buf.GetTextSize(), static_cast<int>(c.text.size()));
        EXPECT_EQ(Bytes(buf.GetTextBytes(), c.text.size()), c.text);
        // Two zero bytes follow the text.
        EXPECT_EQ(Bytes(buf.GetTextBytes() + c.text.size(), 2), std::string(2, '\0'));
    }
}

TEST(TextFileBuffer, LoadFailsOnMissingOrLockedFiles)
{
    std::string folder = qxtest::TestFolder();
    CTextFileBuffer buf;
    EXPECT_FALSE(buf.Load((folder + "\\missing.txt").c_str()));

    std::string path = folder + "\\locked.txt";
    qxtest::WriteFileBytes(path, "text");
    // This handle lets others read, so a Load that shared reading would succeed; the failure shows
    // that it asks for more.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(buf.Load(path.c_str()));  // it wants the file to itself
    CloseHandle(h);
    // The same object loads normally after two failures.
    EXPECT_TRUE(buf.Load(path.c_str()));
}

TEST(TextFileBuffer, GetTextGivesAnsiForBothEncodings)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\t.txt";
    // The accented letters have different bytes in the two encodings, so a plain copy of the
    // buffer would not pass.
    const std::wstring wide = L"Caf\u00E9 \u00FCber\r\nend";

    qxtest::WriteFileBytes(path, kMarkLE + Utf16(wide));
    CTextFileBuffer unicode;
    ASSERT_TRUE(unicode.Load(path.c_str()));
    CString text;
    EXPECT_TRUE(unicode.GetText(text));
    EXPECT_EQ(std::string(text), SystemAnsi(wide));

    qxtest::WriteFileBytes(path, "plain\r\ntext");
    CTextFileBuffer ansi;
    ASSERT_TRUE(ansi.Load(path.c_str()));
    // The string still holds the previous result, which GetText must replace, not extend.
    EXPECT_TRUE(ansi.GetText(text));
    EXPECT_EQ(std::string(text), "plain\r\ntext");
}

TEST(TextFileBuffer, ConvertAndSaveMatchTheSystemConversions)
{
    std::string folder = qxtest::TestFolder();
    std::string in = folder + "\\in.reg";
    std::string out = folder + "\\out.reg";

    // UTF-16 to ANSI: no mark written; the bytes are WideCharToMultiByte's.
    const std::wstring wide = L"REGEDIT4\r\n\"Name\"=\"Caf\u00E9\"\r\n";
    qxtest::WriteFileBytes(in, kMarkLE + Utf16(wide));
    CTextFileBuffer toAnsi;
    ASSERT_TRUE(toAnsi.Load(in.c_str()));
    EXPECT_EQ(toAnsi.SaveConverted(out.c_str()), nullptr);  // nothing converted yet
    // Convert takes no direction: it turns the loaded encoding into the other one, here UTF-16
    // into ANSI.
    toAnsi.Convert();
    EXPECT_NE(toAnsi.SaveConverted(out.c_str()), nullptr);
    EXPECT_EQ(qxtest::ReadFileBytes(out), SystemAnsi(wide));
    EXPECT_FALSE(toAnsi.UsedDefaultChar());

    // ANSI to UTF-16: MultiByteToWideChar's bytes, again without a mark.
    const std::string ansi = SystemAnsi(wide);
    qxtest::WriteFileBytes(in, ansi);
    CTextFileBuffer toWide;
    ASSERT_TRUE(toWide.Load(in.c_str()));
    toWide.Convert();
    EXPECT_NE(toWide.SaveConverted(out.c_str()), nullptr);
    // Decoding gives at most one wide character per byte, so the ANSI length is room enough. The
    // conversion runs before resize is entered, which then cuts the string to the count returned.
    std::wstring back(ansi.size(), L'\0');
    back.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &back[0],
                                    static_cast<int>(back.size())));
    EXPECT_EQ(qxtest::ReadFileBytes(out), Utf16(back));
    // The converted size is in bytes too, two for each wide character.
    EXPECT_EQ(toWide.GetConvertedSize(), static_cast<int>(back.size() * 2));

    // A character without an ANSI form becomes "?" and is reported.
    qxtest::WriteFileBytes(in, kMarkLE + Utf16(L"a\u4E2Db"));
    CTextFileBuffer lossy;
    ASSERT_TRUE(lossy.Load(in.c_str()));
    lossy.Convert();
    EXPECT_EQ(Bytes(lossy.GetConvertedBytes(), lossy.GetConvertedSize()), "a?b");
    EXPECT_TRUE(lossy.UsedDefaultChar());
}

TEST(TextFileBuffer, ReplaceAndSaveUnicodeKeepsTheWholeText)
{
    // The search and replacement texts are ANSI while the file is UTF-16, so the method has to
    // bring them to one form before matching.
    struct Case
    {
        const char* name;
        std::wstring text;
        const char* find;
        const char* replace;
        std::wstring want;
    };
    // The rows aim at the edges of the copying: abcabc has two touching matches and becomes xx, "a
    // OLD" grows from 5 to 7 characters at its very end, and an empty replacement shrinks
    // xxABCDyyABCD to xxyy.
    const Case kCases[] = {
        {"every occurrence", L"\"C:\\\\Old\"\r\n\"D\"=\"C:\\\\Old\\\\x\"\r\n", "C:\\\\Old", "$$P_APPDATA$$",
         L"\"$$P_APPDATA$$\"\r\n\"D\"=\"$$P_APPDATA$$\\\\x\"\r\n"},
        {"at the very start", L"abcabc\r\n", "abc", "x", L"xx\r\n"},
        // The text's final character stays, line feed or not.
        {"no final line feed", L"key=OLD;tail", "OLD", "new", L"key=new;tail"},
        {"occurrence ends the text", L"a OLD", "OLD", "NEWER", L"a NEWER"},
        {"case matters", L"Old old OLD", "old", "x", L"Old x OLD"},
        {"shorter replacement", L"xxABCDyyABCD", "ABCD", "", L"xxyy"},
    };
    std::string folder = qxtest::TestFolder();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "\\f.reg";
        qxtest::WriteFileBytes(path, kMarkLE + Utf16(c.text));
        CTextFileBuffer buf;
        ASSERT_TRUE(buf.Load(path.c_str()));
        EXPECT_TRUE(buf.ReplaceAndSaveUnicode(c.find, c.replace));
        // The mark must be there exactly once, although the buffer's text does not include it.
        EXPECT_EQ(qxtest::ReadFileBytes(path), kMarkLE + Utf16(c.want));
    }
}

TEST(TextFileBuffer, ReplaceWithoutMatchWritesNothing)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\f.reg";
    // A big-endian mark: the file must come through byte for byte.
    const std::string original = std::string("\xFE\xFF", 2) + Utf16(L"nothing here");
    qxtest::WriteFileBytes(path, original);
    CTextFileBuffer buf;
    ASSERT_TRUE(buf.Load(path.c_str()));
    DeleteFileA(path.c_str());  // any write would bring it back
    // Finding nothing counts as success, and the missing file afterwards proves that no write took
    // place.
    EXPECT_TRUE(buf.ReplaceAndSaveUnicode("absent", "x"));
    EXPECT_EQ(qxtest::ReadFileBytes(path), "<missing>");

    qxtest::WriteFileBytes(path, "ANSI text");
    CTextFileBuffer ansi;
    ASSERT_TRUE(ansi.Load(path.c_str()));
    // The text does occur, yet an ANSI buffer is refused and its file stays as it was.
    EXPECT_FALSE(ansi.ReplaceAndSaveUnicode("ANSI", "x"));
    EXPECT_EQ(qxtest::ReadFileBytes(path), "ANSI text");
}

TEST(TextFileBuffer, FailedReplaceLeavesTheOldFile)
{
    std::string folder = qxtest::TestFolder();
    std::string path = folder + "\\f.reg";
    const std::string original = kMarkLE + Utf16(L"value=OLD\r\n");
    qxtest::WriteFileBytes(path, original);
    CTextFileBuffer buf;
    ASSERT_TRUE(buf.Load(path.c_str()));

    // Open without delete sharing: the new file cannot take its place.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                           NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(buf.ReplaceAndSaveUnicode("OLD", "NEW"));
    CloseHandle(h);
    EXPECT_EQ(qxtest::ReadFileBytes(path), original);

    // No temporary file is left behind.
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "\\*.tmp").c_str(), &fd);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);

    // The failed attempt must not have changed the loaded text: OLD has to be found again, without
    // a new Load, once the handle is closed.
    EXPECT_TRUE(buf.ReplaceAndSaveUnicode("OLD", "NEW"));
    EXPECT_EQ(qxtest::ReadFileBytes(path), kMarkLE + Utf16(L"value=NEW\r\n"));
}
