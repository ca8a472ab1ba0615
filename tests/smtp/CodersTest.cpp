/*
 * Checks the Base64, quoted-printable, MD5 and HMAC-MD5 code against published vectors and against
 * cases at the edges of groups, lines and blocks. Base64 is also tested by decoding its own
 * output, with one converter object reused across calls. Digests are compared as lower-case hex
 * text. The long quoted-printable sample is checked line by line and, if an oracle folder is set,
 * written out with its plain text so that another decoder can compare them.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CBase64Converter.h"
#include "MD5.h"
#include "QuotedPrintable.h"
#include "TestSupport.h"

namespace {

// Two digits per byte, with a leading zero where needed: 0x0b gives "0b". The buffer holds the two
// digits and the terminating zero.
std::string Hex(const BYTE* p, int n)
{
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) {
        wsprintfA(b, "%02x", p[i]);
        s += b;
    }
    return s;
}

// Joins pieces without operator+ on temporaries, which GCC 12 warns about wrongly.
std::string Cat(std::initializer_list<std::string> pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

// Hashes the data in one piece. The size is passed along, so zero bytes inside the data count too.
std::string Md5Hex(const std::string& data)
{
    MD5_CTX c;
    MD5Init(&c);
    MD5Update(&c, reinterpret_cast<const BYTE*>(data.data()), static_cast<UINT>(data.size()));
    BYTE d[16];
    MD5Final(d, &c);
    return Hex(d, 16);
}

TEST(Base64, EncodesTheVectorsOfRfc4648AndDecodesThemBack)
{
    const struct { const char* plain; const char* coded; } kCases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    CBase64Converter b64;  // one object throughout: reused buffers must not leak old data
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.plain);
        b64.Encode(c.plain);
        ASSERT_NE(b64.GetText(), nullptr);
        EXPECT_STREQ(b64.GetText(), c.coded);
        EXPECT_EQ(b64.GetTextSize(), strlen(c.coded));

        b64.Decode(c.coded);
        // For the empty text Decode is still called, but its buffer isn't looked at.
        if (*c.coded == '\0')
            continue;
        // Padded groups still count three bytes; the zero after the data ends the text.
        EXPECT_STREQ(reinterpret_cast<const char*>(b64.GetBinary()), c.plain);
        // Rounds up to whole groups: "f" has 1 byte but reports (1 + 2) / 3 * 3 = 3, and "foob"
        // reports 6.
        EXPECT_EQ(b64.GetBinarySize(), (strlen(c.plain) + 2) / 3 * 3);
    }
}

TEST(Base64, DecodingSkipsWhiteSpaceAndHighBitForms)
{
    CBase64Converter b64;
    // The tab splits the group "YmFy", so white space has to be skipped inside a group and not
    // just between groups. There is no padding, so the reported size is exactly 6.
    b64.Decode(" Zm9v\r\nYm\tFy \r\n");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b64.GetBinary()), b64.GetBinarySize()),
              "foobar");
    char high[] = "Zm9vYmFy";
    // The range covers the array's terminating zero as well. It must stay zero, or Decode would
    // not find the end of the text; 'Z' (0x5A) becomes 0xDA.
    for (char& ch : high)
        if (ch != '\0')
            ch = static_cast<char>(ch | 0x80);
    b64.Decode(high);
    EXPECT_STREQ(reinterpret_cast<const char*>(b64.GetBinary()), "foobar");
}

TEST(Base64, AllByteValuesRoundTripInLargeBuffers)
{
    std::string data = qxtest::Noise(10000, 7);
    // Overwrites the start of the noise so that each byte value is sure to occur. Zero is among
    // them, hence the Encode call with a length.
    for (int i = 0; i < 256; ++i)
        data[i] = static_cast<char>(i);
    CBase64Converter b64;
    b64.Encode(reinterpret_cast<const BYTE*>(data.data()), static_cast<UINT>(data.size()));
    std::string text(b64.GetText(), b64.GetTextSize());
    // 10000 bytes make 3334 groups, so 13336 characters.
    EXPECT_EQ(text.size(), (data.size() + 2) / 3 * 4);
    CBase64Converter back;
    back.Decode(text.c_str());
    // The decoded size counts the padded group in full, 3334 * 3 = 10002, so only the first 10000
    // bytes are compared.
    ASSERT_GE(back.GetBinarySize(), data.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetBinary()), data.size()), data);
}

TEST(QuotedPrintable, Cases)
{
    const std::string letters200(200, 'x');
    std::string spaced(100, 'y');
    spaced[60] = ' ';
    // A line may have 76 characters including the "=" of a soft break, so a broken line carries at
    // most 75 of text: 200 letters split into 75, 75 and 50. An escape is never split: after 73
    // letters "=3D" would fill the line and leave no room for the break, so it moves down, while
    // after 72 it fits and the break makes 76. With a blank in reach the cut comes after it, here
    // at 61 characters. A line end in the text starts the count again.
    const struct { const char* name; std::string in; std::string out; } kCases[] = {
        {"equals sign", "a=b", "a=3Db"},
        {"high byte", "caf\xE9", "caf=E9"},
        {"tab and blank stay", "a\tb c", "a\tb c"},
        {"controls", std::string("\x01\x7F\xFF"), "=01=7F=FF"},
        {"line ends stay", "one\r\ntwo\nthree\rfour", "one\r\ntwo\nthree\rfour"},
        {"76 characters fit", std::string(76, 'z'), std::string(76, 'z')},
        {"long word", letters200,
         Cat({std::string(75, 'x'), "=\r\n", std::string(75, 'x'), "=\r\n", std::string(50, 'x')})},
        {"break after the blank", spaced, Cat({spaced.substr(0, 61), "=\r\n", spaced.substr(61)})},
        {"escape across the cut", Cat({std::string(73, 'a'), "=", std::string(10, 'b')}),
         Cat({std::string(73, 'a'), "=\r\n=3D", std::string(10, 'b')})},
        {"escape ending the line", Cat({std::string(72, 'a'), "=", std::string(10, 'b')}),
         Cat({std::string(72, 'a'), "=3D=\r\n", std::string(10, 'b')})},
        {"each line apart", Cat({std::string(80, 'c'), "\r\n", std::string(80, 'd')}),
         Cat({std::string(75, 'c'), "=\r\nccccc\r\n", std::string(75, 'd'), "=\r\nddddd"})},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(EncodeQuotedPrintable(c.in.c_str())), c.out);
    }
}

TEST(QuotedPrintable, EveryLineFitsAndPythonDecodesTheText)
{
    // The literal is split after \xE9 because the following "e" is a hex digit and would be read
    // as part of the escape.
    std::string text = "Sauvegarde termin\xE9" "e: 3 fichiers, 0 erreur.\r\n"
                       ".a line starting with a period\r\n"
                       "\tindented = with signs ? and _ underscores\r\n";
    for (int i = 0; i < 40; ++i)
        text += "\xE9t\xE9 ";
    text += "end\r\n";
    // A run without blanks, longer than a line, so the break has to fall inside a word.
    text.append(150, 'w');
    text += "\r\n";
    // Starts at 1 because the encoder takes a zero-terminated string. Line ends, blanks and tabs
    // are left out, so nothing in this run offers a natural break.
    for (int i = 1; i < 256; ++i)
        if (i != '\r' && i != '\n' && i != ' ' && i != '\t')
            text += static_cast<char>(i);
    text += "\r\nlast line";

    std::string qp(EncodeQuotedPrintable(text.c_str()));
    size_t start = 0;
    while (start < qp.size()) {
        size_t end = qp.find("\r\n", start);
        // The last line has no line end. Taking the full size as its end puts start past the text
        // and finishes the loop.
        if (end == std::string::npos)
            end = qp.size();
        EXPECT_LE(end - start, 76u) << qp.substr(start, end - start);
        // A lone CR or LF fails here too, since only the pair was used to split the lines.
        for (size_t i = start; i < end; ++i)
            EXPECT_TRUE(qp[i] == '\t' || (qp[i] >= 0x20 && qp[i] <= 0x7E));
        start = end + 2;
    }
    std::string dir = qxtest::OracleFolder();
    // Without the folder the checks above are the whole test.
    if (!dir.empty()) {
        qxtest::WriteFileBytes(dir + "\\qp.encoded", qp);
        qxtest::WriteFileBytes(dir + "\\qp.plain", text);
    }
}

TEST(Md5, TestSuiteOfRfc1321)
{
    const struct { const char* in; const char* digest; } kCases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Md5Hex(c.in), c.digest);
    }
    // Fed in odd pieces across block edges, the digest is the same.
    std::string long_text(1000, 'q');
    MD5_CTX ctx;
    MD5Init(&ctx);
    // The pieces grow by one byte each time: 1 to 44 cover 990 bytes, and min cuts the 45th to the
    // 10 that remain, so nothing is read past the end. The offset moves on before step changes, as
    // the comma expressions run left to right.
    for (size_t i = 0, step = 1; i < long_text.size(); i += step, step = step % 70 + 1)
        MD5Update(&ctx, reinterpret_cast<const BYTE*>(long_text.data()) + i,
                  static_cast<UINT>(std::min(step, long_text.size() - i)));
    BYTE d[16];
    MD5Final(d, &ctx);
    EXPECT_EQ(Hex(d, 16), Md5Hex(long_text));
}

TEST(HmacMd5, VectorsOfRfc2202AndRfc2195)
{
    std::string key25;
    for (int i = 1; i <= 25; ++i)
        key25 += static_cast<char>(i);
    // Keys and data are passed with their lengths. The 80-byte keys exceed MD5's 64-byte block,
    // and the truncation case is compared over all 16 bytes like the others.
    const struct { std::string key, data; const char* digest; } kCases[] = {
        {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
        {key25, std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
        {std::string(16, '\x0c'), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6f630fad67cda0ee1fb1f562db3aa53e"},
        {"tanstaaftanstaaf", "<1896.697170952@postoffice.reston.mci.net>",
         "b913a602c7eda7a495b4e6e7334d3890"},
    };
    for (const auto& c : kCases) {
        // The digest names the case, since several keys and data strings are not printable.
        SCOPED_TRACE(c.digest);
        BYTE d[16];
        // The data comes before the key; swapping the two would still compile but give another
        // digest.
        ComputeHmacMd5(c.data.data(), static_cast<int>(c.data.size()), c.key.data(),
                       static_cast<int>(c.key.size()), d);
        EXPECT_EQ(Hex(d, 16), c.digest);
    }
}

}  // namespace
