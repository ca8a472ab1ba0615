/*
 * Tests an XML document class that keeps the text as one string and describes elements by records
 * of offsets into it, linked as first child and next sibling. Edits change the string in place, so
 * the main danger is a record left pointing at old positions. Two checkers guard against that: one
 * compares the records with those of a fresh parse, the other looks at the bytes the offsets name.
 * Tables cover parsing, navigation, text and attributes, followed by edits, refused edits, files
 * and a long run of random edits. Some results are also saved for xmllint, if an output folder is
 * set.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <mbctype.h>

#include <functional>
#include <string>
#include <vector>

#include "CXmlDocument.h"
#include "TestSupport.h"

namespace {

// Compared as prefixes, because the entries that end in a blank are followed by an element name in
// the real message.
const char* const kErrorPrefixes[] = {
    "Element tag not found",
    "Abrupt end within tag",
    "Tag starts with quote",
    "End of tag not found",
    "End tag of ",
    "Expecting end tag of element ",
    "End tag does not correspond to ",
    "End tag not completed for element ",
};

// An empty error is not a known one, so callers that accept an empty text must test for it
// themselves.
bool IsKnownError(const CString& error)
{
    for (const char* prefix : kErrorPrefixes) {
        if (strncmp(error, prefix, strlen(prefix)) == 0)
            return true;
    }
    return false;
}

// The records of doc must be exactly those that a fresh parse of its text
// gives: every edit has to keep all offsets right.
::testing::AssertionResult IsConsistent(const CXmlDocument& doc)
{
    // Parsing the text again gives the reference. Both documents must agree on whether the text
    // parses at all before their trees are compared.
    CXmlDocument fresh;
    const bool bParsed = fresh.SetText(doc.GetText()) != FALSE;
    if (bParsed != (doc.IsWellFormed() != FALSE))
        return ::testing::AssertionFailure() << "reparse gives " << bParsed << " (" << fresh.GetParseError()
                                             << ") for:\n" << doc.GetText();
    // An explicit stack of record pairs, one number from each document, takes the place of
    // recursion, so nesting depth is no concern. The pairs follow the links because record numbers
    // may differ: edits create records in another order than a parse does.
    std::vector<std::pair<int, int>> pending;
    // Record 0 is no element: its first child is the root. The number 0 in a link means that there
    // is no such element.
    pending.emplace_back(doc.GetElementRecord(0).nFirstChild, fresh.GetElementRecord(0).nFirstChild);
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        // One side has an element here and the other has none, so the trees differ in shape and
        // offsets could not be compared.
        if ((a == 0) != (b == 0))
            return ::testing::AssertionFailure() << "tree shape differs near record " << a << " in:\n"
                                                 << doc.GetText();
        if (a == 0)
            continue;
        const XmlElementRecord& ra = doc.GetElementRecord(a);
        const XmlElementRecord& rb = fresh.GetElementRecord(b);
        // All five offsets must agree. After an insertion that forgot to move, say, nNextTag, the
        // text would still look right and only this comparison would show it.
        if (ra.nTagStart != rb.nTagStart || ra.nStartTagEnd != rb.nStartTagEnd ||
            ra.nEndTagStart != rb.nEndTagStart || ra.nEndTagEnd != rb.nEndTagEnd || ra.nNextTag != rb.nNextTag)
            return ::testing::AssertionFailure()
                   << "element " << doc.GetTagName(a) << " has " << ra.nTagStart << "," << ra.nStartTagEnd << ","
                   << ra.nEndTagStart << "," << ra.nEndTagEnd << "," << ra.nNextTag << ", a parse gives "
                   << rb.nTagStart << "," << rb.nStartTagEnd << "," << rb.nEndTagStart << "," << rb.nEndTagEnd
                   << "," << rb.nNextTag << " in:\n" << doc.GetText();
        pending.emplace_back(ra.nFirstChild, rb.nFirstChild);
        pending.emplace_back(ra.nNextSibling, rb.nNextSibling);
    }
    return ::testing::AssertionSuccess();
}

// Offsets of every parsed element point at the bytes they name.
::testing::AssertionResult RecordsPointAtTags(const CXmlDocument& doc)
{
    const CString& text = doc.GetText();
    const int n = text.GetLength();
    std::vector<int> pending(1, doc.GetElementRecord(0).nFirstChild);
    while (!pending.empty()) {
        const int e = pending.back();
        pending.pop_back();
        if (e == 0)
            continue;
        const XmlElementRecord& r = doc.GetElementRecord(e);
        // The start tag must run from a '<' to a '>', and the end tag must lie inside the text.
        // nNextTag must name a '<' or equal the text length. For a text of just an empty element
        // r, four bytes long, these are 0, 3 and 4.
        const bool ok = r.nTagStart >= 0 && r.nTagStart < r.nStartTagEnd && r.nStartTagEnd < n &&
                        text[r.nTagStart] == '<' && text[r.nStartTagEnd] == '>' && r.nEndTagEnd < n &&
                        r.nEndTagStart <= r.nEndTagEnd && r.nEndTagEnd < r.nNextTag + 1 && r.nNextTag <= n &&
                        (r.nNextTag == n || text[r.nNextTag] == '<');
        if (!ok)
            return ::testing::AssertionFailure() << "record " << e << " is off in:\n" << text;
        // Queues child and sibling, so that the loop reaches the whole tree; a 0 pushed here is
        // skipped when it is taken out.
        pending.push_back(r.nFirstChild);
        pending.push_back(r.nNextSibling);
    }
    return ::testing::AssertionSuccess();
}

// Reads everything a caller could read; must not crash on any document.
void ReadAll(CXmlDocument& doc)
{
    // Walks depth first. Entering a child makes it current, and when no further child is found the
    // walk leaves it again. The element just left is then the parent's current child, so the next
    // search goes on behind it.
    doc.ResetPosition();
    // Caps the walk at 10000 steps, so that records linked in a circle end the loop instead of
    // hanging the test.
    int guard = 0;
    while (guard++ < 10000) {
        if (doc.FindChildElement(NULL)) {
            doc.GetChildText();
            doc.GetChildAttribute("a");
            doc.GetChildSubDocument();
            if (doc.EnterElement()) {
                // Asks for indexes 0 to 2 whatever the element holds, so indexes past the last
                // attribute are tried too.
                for (int i = 0; i < 3; ++i)
                    doc.GetAttributeName(i);
                continue;
            }
        }
        // LeaveElement fails at depth 0, which means that the walk is back at the root, or that
        // the document has no element to walk.
        if (!doc.LeaveElement())
            break;
    }
}

// An empty result means that no output is wanted, either because QX_XML_OUT is unset or because it
// is empty. The folder is created if needed; the result is ignored, as the call also fails for a
// folder that is already there.
std::string OutputFolder()
{
    const char* dir = getenv("QX_XML_OUT");
    if (dir == NULL || *dir == '\0')
        return std::string();
    CreateDirectoryA(dir, NULL);
    return dir;
}

// Documents handed to xmllint by the check that runs after this program.
void WriteForXmllint(const char* name, const CXmlDocument& doc)
{
    // Without an output folder this does nothing, so tests can call it unconditionally.
    const std::string dir = OutputFolder();
    if (!dir.empty()) {
        // A second document takes the text and does the saving, so the caller's document can be
        // const.
        CXmlDocument copy;
        copy.SetText(doc.GetText());
        EXPECT_TRUE(copy.SaveFile((dir + "\\" + name).c_str()));
    }
}

// Shares the file for reading only, so a file that some handle still has open for writing also
// comes back as the missing marker. A comparison after SaveFile thus needs that file to be closed.
std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buf[4096];
    DWORD n = 0;
    // Reads blocks of up to 4096 bytes until a read succeeds with 0 bytes, which is how ReadFile
    // reports the end of a file.
    while (ReadFile(h, buf, sizeof(buf), &n, NULL) && n > 0)
        bytes.append(buf, n);
    CloseHandle(h);
    return bytes;
}

// CREATE_ALWAYS replaces an existing file, and the length comes from the string, so NUL bytes
// inside the text are written as well.
void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, NULL);
    CloseHandle(h);
}

// Builds the deep and long inputs: Repeat("ab", 3) gives "ababab", and a count of 0 gives an empty
// string.
std::string Repeat(const char* s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

}  // namespace

// After a failed parse the document must behave as one without elements: no element is found and
// the tag name is empty, even where a good part of the text had been read.
TEST(XmlDocument, ParseResultsAndErrorTexts)
{
    struct Case { const char* name; const char* text; BOOL ok; const char* error; const char* root; };
    // Errors name the open element, not the end tag that was met: a closed by an end tag of b
    // reports a. A missing end tag at the end of the text shows up as "Element tag not found",
    // since the parser was looking for a next tag. The last row fails without an error text.
    const Case kCases[] = {
        {"byte-order mark, declaration, comment and doctype before the root",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- note -->\r\n<!DOCTYPE r>\r\n<r/>", TRUE, "", "r"},
        {"CDATA section before the root", "<![CDATA[<x>]]><r></r>", TRUE, "", "r"},
        {"second top-level element stays unparsed", "<a/><b>", TRUE, "", "a"},
        {"end tag as the very last bytes", "<a></a>", TRUE, "", "a"},
        {"end tag cut after its name, white space following", "<a></a  ", TRUE, "", "a"},
        {"strings inside the end tag are passed over", "<a></a \"x\">", TRUE, "", "a"},
        {"NULL text", NULL, FALSE, "Element tag not found", ""},
        {"only a declaration", "<?xml version=\"1.0\"?>\r\n", FALSE, "Element tag not found", ""},
        {"nothing after the '<'", "<   ", FALSE, "Abrupt end within tag", ""},
        {"text ends inside the name", "<abc", FALSE, "Abrupt end within tag", ""},
        {"tag starts with a quote", "<\"a\">", FALSE, "Tag starts with quote", ""},
        {"start tag without '>'", "<a b=\"1\" ", FALSE, "End of tag not found", ""},
        {"unclosed processing instruction", "<?xml version=\"1.0\" <r/>", FALSE, "End of tag not found", ""},
        {"unclosed comment", "<!-- <r/>", FALSE, "End of tag not found", ""},
        {"unclosed CDATA section", "<a><![CDATA[x</a>", FALSE, "End of tag not found", ""},
        {"unclosed declaration", "<!DOCTYPE r", FALSE, "End of tag not found", ""},
        {"closed by another element's end tag", "<a></b>", FALSE, "End tag does not correspond to a", ""},
        {"inner element closed by the outer end tag", "<a><b></a></b>", FALSE, "End tag does not correspond to b", ""},
        {"end tag missing at the end of the text", "<a><b/>", FALSE, "Element tag not found", ""},
        {"end tag cut off right after its name", "<a></a", FALSE, "End tag not completed for element a", ""},
        {"end tag ending in an empty string", "<a></a \"\"", FALSE, "End tag not completed for element a", ""},
        {"text ends after '</'", "<a></", FALSE, "Abrupt end within tag", ""},
        {"an end tag before any element", "</a>", FALSE, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc;
        EXPECT_EQ(c.ok, doc.SetText(c.text));
        EXPECT_EQ(c.ok, doc.IsWellFormed());
        EXPECT_STREQ(c.error, doc.GetParseError());
        // A NULL name accepts whatever the root is called, so this asks merely whether there is a
        // root.
        EXPECT_EQ(c.ok, doc.FindElement(NULL));
        EXPECT_STREQ(c.root, doc.GetTagName());
        if (c.ok) {
            EXPECT_TRUE(RecordsPointAtTags(doc));
        }
    }
}

// Cuts the text at each length from 0 to its full size. A cut may fall inside a name, a comment, a
// CDATA section or an entity, and it must give a clean failure or a usable document.
TEST(XmlDocument, EveryTruncationFailsCleanly)
{
    const std::string text =
        "<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<Backup a=\"1 &amp; 2\">\r\n<Main>\r\n<Jobname>x &lt; y</Jobname>\r\n"
        "<Note><![CDATA[a<b]]></Note>\r\n<Empty k=\"v\"/>\r\n</Main>\r\n<Data/>\r\n</Backup  >\r\n";
    // The position of the '>' that ends the root's end tag; apart from a line end it is the last
    // byte of the text.
    const size_t rootEnd = text.rfind('>');
    for (size_t n = 0; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        CXmlDocument doc;
        const BOOL ok = doc.SetText(text.substr(0, n).c_str());
        // "</Backup" followed by white space is already accepted.
        EXPECT_EQ(n >= rootEnd - 1, ok != FALSE);
        if (ok) {
            EXPECT_TRUE(RecordsPointAtTags(doc));
        } else {
            // Here a failure must have an error text, since no prefix of this text begins with an
            // end tag.
            EXPECT_TRUE(IsKnownError(doc.GetParseError())) << doc.GetParseError();
        }
        // Runs after failed parses too: reading from such a document must be harmless.
        ReadAll(doc);
    }
}

// Puts each of nine bytes that matter to the parser at each position of a valid text. Whether the
// result parses is left open; if it does, the records have to fit the changed text.
TEST(XmlDocument, ByteMutationsNeverBreakTheRecords)
{
    const std::string text =
        "<?xml version=\"1.0\"?><r a=\"1\" b=\"x&gt;\"><m src=\"p\"/><t>a &amp; b</t>"
        "<!-- c --><c><![CDATA[z]]></c><n><o/></n></r>";
    const char kBytes[] = "<>\"/!?=& ";
    int parsed = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        for (const char* b = kBytes; *b != '\0'; ++b) {
            std::string mutated = text;
            mutated[i] = *b;
            CXmlDocument doc;
            SCOPED_TRACE(mutated);
            if (doc.SetText(mutated.c_str())) {
                ++parsed;
                ASSERT_TRUE(RecordsPointAtTags(doc));
            } else {
                // An empty error is allowed here, unlike in the truncation test: a change can turn
                // the first tag into an end tag, and that failure has no text.
                EXPECT_TRUE(doc.GetParseError().IsEmpty() || IsKnownError(doc.GetParseError()))
                    << doc.GetParseError();
            }
            ReadAll(doc);
        }
    }
    // Were every change rejected, the record check above would never run and the test would prove
    // nothing.
    EXPECT_GT(parsed, 0);
}

// Code that called itself for each level would need 100000 nested calls on these inputs and could
// run out of stack. The same document object is reused, so a new text must also clear what the
// huge one left.
TEST(XmlDocument, DeepNestingAndLongInputs)
{
    const int kDepth = 100000;
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText((Repeat("<a>", kDepth) + Repeat("</a>", kDepth)).c_str()));
    ASSERT_TRUE(doc.FindElement("a"));
    int entered = 0;
    // With no current child, EnterElement goes into the first one, so no search is needed on the
    // way down.
    while (doc.EnterElement())
        ++entered;
    // The root is already current before the loop, so of 100000 levels 99999 are left to enter.
    // The root has depth 0, which gives the same number for the depth.
    EXPECT_EQ(kDepth - 1, entered);
    EXPECT_EQ(kDepth - 1, doc.GetDepth());

    struct Case { const char* name; std::string text; const char* error; };
    // The error depends on where reading stops. Unclosed nesting consists of complete tags and
    // runs out of text while looking for the next one, whereas the last two rows never find the
    // end of their first tag.
    const Case kCases[] = {
        {"unclosed nesting", Repeat("<a>", kDepth), "Element tag not found"},
        {"nesting closed by a wrong tag", Repeat("<a>", kDepth) + "</b>", "End tag does not correspond to a"},
        {"a megabyte of '<'", std::string(1 << 20, '<'), "End of tag not found"},
        {"a megabyte of unclosed comments", Repeat("<!-", 1 << 18), "End of tag not found"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(doc.SetText(c.text.c_str()));
        EXPECT_STREQ(c.error, doc.GetParseError());
    }
}

// A position consists of a current element and a current child. Searches move the child forward
// among its siblings, EnterElement makes it the current element, and LeaveElement goes back to the
// parent with the element just left as current child.
TEST(XmlDocument, NavigationThroughARunScript)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<Backup>\r\n"
                            "<Main><Jobname>Daily</Jobname><Type>0</Type></Main>\r\n"
                            "<Data><Folder>C:\\A</Folder><Folder>C:\\B</Folder><File>x.txt</File></Data>\r\n"
                            "</Backup>\r\n"));
    EXPECT_FALSE(doc.FindElement("backup"));  // names are case-sensitive
    // The failed search leaves the position unset, and 0 is the number for no element.
    EXPECT_EQ(0, doc.GetCurrentElement());
    ASSERT_TRUE(doc.FindElement("Backup"));
    ASSERT_TRUE(doc.FindChildElement("Main"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindChildElement("Jobname"));
    EXPECT_STREQ("Daily", doc.GetChildText());
    EXPECT_STREQ("<Jobname>Daily</Jobname>", doc.GetChildSubDocument());
    ASSERT_TRUE(doc.FindChildElement("Type"));
    EXPECT_STREQ("0", doc.GetChildText());
    // Searches only go forward from the current child.
    EXPECT_FALSE(doc.FindChildElement("Jobname"));
    EXPECT_STREQ("Type", doc.GetTagName(doc.GetCurrentChild()));
    ASSERT_TRUE(doc.LeaveElement());
    // Main is the current child again, which lets the search for Data go on behind it.
    EXPECT_STREQ("Main", doc.GetTagName(doc.GetCurrentChild()));
    EXPECT_FALSE(doc.LeaveElement());  // depth 0
    ASSERT_TRUE(doc.FindChildElement("Data"));
    EXPECT_STREQ("", doc.GetChildText());  // has children
    // The piece reaches up to the next tag, so the line end after the element belongs to it.
    // Jobname above is followed directly by a tag and has none.
    EXPECT_STREQ("<Data><Folder>C:\\A</Folder><Folder>C:\\B</Folder><File>x.txt</File></Data>\r\n",
                 doc.GetChildSubDocument());
    ASSERT_TRUE(doc.EnterElement());
    std::vector<CString> folders;
    // Successive calls step through the matching siblings and the loop ends on the first failure,
    // the usual way to list elements of one name.
    while (doc.FindChildElement("Folder"))
        folders.push_back(doc.GetChildText());
    EXPECT_EQ((std::vector<CString>{"C:\\A", "C:\\B"}), folders);
    // The failed search kept the current child.
    EXPECT_STREQ("Folder", doc.GetTagName(doc.GetCurrentChild()));
    ASSERT_TRUE(doc.FindChildElement("File"));
    EXPECT_FALSE(doc.FindChildElement("Folder"));  // only forward from the current child
    EXPECT_STREQ("File", doc.GetTagName(doc.GetCurrentChild()));
    doc.ResetPosition();
    // After the reset a search is needed again for each level; two searches for Folder in a row
    // give the second one.
    ASSERT_TRUE(doc.FindChildElement("Data") && doc.EnterElement());
    ASSERT_TRUE(doc.FindChildElement("Folder") && doc.FindChildElement("Folder"));
    ASSERT_TRUE(doc.EnterElement());  // into the second Folder
    EXPECT_STREQ("C:\\B", doc.GetTextAt());
    EXPECT_FALSE(doc.EnterElement());  // no child
    int start = 0, end = 0;
    ASSERT_TRUE(doc.GetElementOffsets(&start, &end));
    // The start offset names the '<' and the end offset names the closing '>' itself, not the
    // position after it.
    EXPECT_EQ(doc.GetText().Find("<Folder>C:\\B"), start);
    EXPECT_EQ('>', doc.GetText()[end]);
    ASSERT_TRUE(doc.SavePosition("second folder"));
    doc.ResetPosition();
    EXPECT_EQ(0, doc.GetDepth());
    EXPECT_FALSE(doc.GetElementOffsets(&start, &end));
    // With no current element a child search starts at the root.
    ASSERT_TRUE(doc.FindChildElement("Data"));
    EXPECT_STREQ("Backup", doc.GetTagName());
    ASSERT_TRUE(doc.RestorePosition("second folder"));
    // Data is at depth 1 and its Folder at depth 2, so the depth is restored together with the
    // element.
    EXPECT_EQ(2, doc.GetDepth());
    EXPECT_STREQ("C:\\B", doc.GetTextAt());
    EXPECT_FALSE(doc.RestorePosition("never saved"));
    EXPECT_FALSE(doc.RestorePosition(NULL));
    doc.ResetPosition();
    // Without a current element there is nothing to save, and the call refuses instead of storing
    // an empty position.
    EXPECT_FALSE(doc.SavePosition("no current element"));
    // A new text forgets saved positions.
    ASSERT_TRUE(doc.SetText("<Backup/>"));
    EXPECT_FALSE(doc.RestorePosition("second folder"));
    EXPECT_FALSE(doc.FindChildElement(NULL));  // the root is empty
    EXPECT_FALSE(doc.EnterElement());
}

TEST(XmlDocument, ElementText)
{
    struct Case { const char* name; const char* element; const char* text; };
    // Five named entities are decoded; numeric references, unknown names and an "&lt" without its
    // semicolon stay as written. Decoding runs once, so "&amp;lt;" becomes "&lt;" and no further.
    // A CDATA section counts when nothing but white space stands before it; then its raw content
    // alone is the text.
    const Case kCases[] = {
        {"entities decoded", "<e>&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;</e>", "<a> & \"b\" 'c'"},
        {"numeric reference kept", "<e>&#60;&#x3C;</e>", "&#60;&#x3C;"},
        {"lone and unknown ampersands kept", "<e>a & b &lt &nbsp;</e>", "a & b &lt &nbsp;"},
        {"decoded once only", "<e>&amp;lt;</e>", "&lt;"},
        {"white space kept", "<e>  a b\r\n</e>", "  a b\r\n"},
        {"CDATA among white space, raw", "<e>\r\n  <![CDATA[a<b]]>  \r\n</e>", "a<b"},
        {"CDATA not decoded, nothing after it", "<e><![CDATA[&amp;]]>tail</e>", "&amp;"},
        {"empty CDATA section", "<e><![CDATA[]]></e>", ""},
        {"CDATA not first: whole content", "<e>x<![CDATA[y]]></e>", "x<![CDATA[y]]>"},
        {"empty content", "<e></e>", ""},
        {"empty element", "<e/>", ""},
        {"element with a child", "<e>a<c/>b</e>", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc;
        // The element is wrapped in a root so that it is read as a child, the way callers read
        // values.
        ASSERT_TRUE(doc.SetText((std::string("<r>") + c.element + "</r>").c_str()));
        ASSERT_TRUE(doc.FindChildElement("e"));
        EXPECT_STREQ(c.text, doc.GetChildText());
    }
}

TEST(XmlDocument, Attributes)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<r><e a=\"1\" b='2' c=3 d=\"x&amp;y&#38;\" e = \"spaced\" f=\"\" g=\"&quot;&apos;\"/></r>"));
    ASSERT_TRUE(doc.FindChildElement("e"));
    struct Case { const char* name; const char* value; };
    // A value needs double quotes. Otherwise the result is empty, the same as for a missing name
    // or an empty value, so a caller cannot tell these apart.
    const Case kCases[] = {
        {"a", "1"}, {"b", ""} /* single quotes are no delimiters */, {"c", ""} /* unquoted */,
        {"d", "x&y&#38;"}, {"e", "spaced"}, {"f", ""}, {"g", "\"'"}, {"missing", ""}, {"e ", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.value, doc.GetChildAttribute(c.name));
    }
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_STREQ("1", doc.GetAttribute("a"));
    EXPECT_STREQ("a", doc.GetAttributeName(0));
    EXPECT_STREQ("b", doc.GetAttributeName(1));
    // An index below 0 or past the last attribute gives an empty name, so a caller can count
    // upwards until the name is empty.
    EXPECT_STREQ("", doc.GetAttributeName(-1));
    // This root has two attributes and a child, so index 2 is past the end, and the lookup must
    // not run on into the child's tag.
    ASSERT_TRUE(doc.SetText("<r x=\"1\" y=\"2\"><c/></r>"));
    ASSERT_TRUE(doc.FindElement(NULL));
    EXPECT_STREQ("y", doc.GetAttributeName(1));
    EXPECT_STREQ("", doc.GetAttributeName(2));
    // A '>' inside a quoted value ends the start tag there.
    ASSERT_TRUE(doc.SetText("<r><e v=\"1>2\"></e></r>"));
    ASSERT_TRUE(doc.FindChildElement("e"));
    // The attribute lookup reads on to the closing quote, past the '>' that ends the tag in the
    // records. The part after that '>' therefore appears twice, in the value and in the text.
    EXPECT_STREQ("1>2", doc.GetChildAttribute("v"));
    EXPECT_STREQ("2\">", doc.GetChildText());
}

// Builds a document from nothing by adding and entering elements, as a program writing a playlist
// would, then reads it back through the search calls.
TEST(XmlDocument, PlaylistWriterOutput)
{
    CXmlDocument doc;
    // A NULL text does not parse, so the result is not checked; the call leaves an empty document
    // to which a root can be added.
    doc.SetText(NULL);
    ASSERT_TRUE(doc.AddElement("smil"));
    ASSERT_TRUE(doc.AddChildElement("body"));
    // An added child becomes the current child, so EnterElement goes straight into it.
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddChildElement("seq"));
    ASSERT_TRUE(doc.EnterElement());
    for (const char* path : {"C:\\Music\\a.mp3", "D:\\Rock & Roll\\\"b\".wma"}) {
        ASSERT_TRUE(doc.AddChildElement("media"));
        // The raw path is passed and the class escapes it. In the second path the ampersand and
        // both quotes become entities, and the reading at the end gives the path back unchanged.
        ASSERT_TRUE(doc.AddChildAttribute("src", path));
    }
    // Added elements end with a line break, and an element that was empty gets one after its start
    // tag when the first child goes in.
    EXPECT_STREQ("<smil>\r\n"
                 "<body>\r\n"
                 "<seq>\r\n"
                 "<media src=\"C:\\Music\\a.mp3\"/>\r\n"
                 "<media src=\"D:\\Rock &amp; Roll\\&quot;b&quot;.wma\"/>\r\n"
                 "</seq>\r\n"
                 "</body>\r\n"
                 "</smil>\r\n",
                 doc.GetText());
    EXPECT_TRUE(IsConsistent(doc));
    WriteForXmllint("playlist.xml", doc);

    // Read back as the playlist reader does.
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement("smil"));
    ASSERT_TRUE(doc.FindChildElement("body") && doc.EnterElement());
    ASSERT_TRUE(doc.FindChildElement("seq") && doc.EnterElement());
    std::vector<CString> sources;
    while (doc.FindChildElement("media"))
        sources.push_back(doc.GetChildAttribute("src"));
    EXPECT_EQ((std::vector<CString>{"C:\\Music\\a.mp3", "D:\\Rock & Roll\\\"b\".wma"}), sources);
}

// Starts each case from a small text, makes one edit or a short chain, and compares the text, the
// resulting position and the records. The position matters because callers go on from it without
// searching again.
TEST(XmlDocument, EditsInPlace)
{
    const char* kList = "<r>\r\n<a/>\r\n<c>t</c>\r\n</r>\r\n";
    struct Case
    {
        const char* name;
        const char* start;
        // The steps are joined by &&, so a search that fails makes the whole edit FALSE and the
        // case fails there, not at a confusing text later.
        std::function<BOOL(CXmlDocument&)> edit;
        const char* want;
        const char* current;  // tag names of current element and child afterwards
        const char* child;
    };
    // Add places an element after the current child and insert before it; without a current child
    // they use the end and the beginning of the list. In element text '<', '>' and '&' are escaped
    // while quotes stay; in attribute values the quotes are escaped too.
    const Case kCases[] = {
        {"child added after the current child", kList,
         [](CXmlDocument& d) { return d.FindChildElement("a") && d.AddChildElement("b", "x"); },
         "<r>\r\n<a/>\r\n<b>x</b>\r\n<c>t</c>\r\n</r>\r\n", "r", "b"},
        {"child added last without a current child", kList,
         [](CXmlDocument& d) { return d.FindElement(NULL) && d.AddChildElement("z", ""); },
         "<r>\r\n<a/>\r\n<c>t</c>\r\n<z/>\r\n</r>\r\n", "r", "z"},
        {"child inserted first without a current child", kList,
         [](CXmlDocument& d) { return d.FindElement(NULL) && d.InsertChildElement("z", NULL); },
         "<r>\r\n<z/>\r\n<a/>\r\n<c>t</c>\r\n</r>\r\n", "r", "z"},
        {"child inserted before the current child", kList,
         [](CXmlDocument& d) { return d.FindChildElement("c") && d.InsertChildElement("b", "<&>\"'"); },
         "<r>\r\n<a/>\r\n<b>&lt;&amp;&gt;\"'</b>\r\n<c>t</c>\r\n</r>\r\n", "r", "b"},
        {"sibling added after the current element", kList,
         [](CXmlDocument& d) { return d.FindChildElement("a") && d.EnterElement() && d.AddElement("a2", "v"); },
         "<r>\r\n<a/>\r\n<a2>v</a2>\r\n<c>t</c>\r\n</r>\r\n", "a2", ""},
        {"attribute added to an empty and to a full element", kList,
         [](CXmlDocument& d) {
             // The search for c comes after an edit in front of it, so it works only if the
             // records of later siblings were moved by the length of the new attribute.
             return d.FindChildElement("a") && d.AddChildAttribute("n", -5) && d.FindChildElement("c") &&
                    d.AddChildAttribute("q", "'\"");
         },
         "<r>\r\n<a n=\"-5\"/>\r\n<c q=\"&apos;&quot;\">t</c>\r\n</r>\r\n", "r", "c"},
        {"attribute added to an element with children", kList,
         [](CXmlDocument& d) { return d.FindElement("r") && d.AddAttribute("k", "1") && d.AddAttribute("k", 2); },
         "<r k=\"1\" k=\"2\">\r\n<a/>\r\n<c>t</c>\r\n</r>\r\n", "r", ""},
        {"value replaced between its quotes", "<r x=\"old\" y=\"2\"><c x=\"\"/></r>",
         [](CXmlDocument& d) {
             // "old" has 3 characters and its replacement, once escaped, has 7, so whatever
             // follows moves by 4 before c is edited.
             return d.FindElement(NULL) && d.SetAttribute("x", "n&w") && d.FindChildElement("c") &&
                    d.SetChildAttribute("x", 42);
         },
         "<r x=\"n&amp;w\" y=\"2\"><c x=\"42\"/></r>", "r", "c"},
        {"missing attribute appended by set", "<r y='1'/>",
         [](CXmlDocument& d) { return d.FindElement(NULL) && d.SetAttribute("y", "2"); },
         "<r y='1' y=\"2\"/>", "r", ""},
        {"middle child removed, its previous sibling current", "<r>\r\n<a/>\r\n<b><i/></b>\r\n<c/>\r\n</r>",
         [](CXmlDocument& d) { return d.FindChildElement("b") && d.RemoveChildElement(); },
         "<r>\r\n<a/>\r\n<c/>\r\n</r>", "r", "a"},
        {"first child removed, no current child left", kList,
         [](CXmlDocument& d) { return d.FindChildElement("a") && d.RemoveChildElement(); },
         "<r>\r\n<c>t</c>\r\n</r>\r\n", "r", ""},
        {"current element removed", kList,
         [](CXmlDocument& d) { return d.FindChildElement("c") && d.EnterElement() && d.RemoveElement(); },
         "<r>\r\n<a/>\r\n</r>\r\n", "a", ""},
        {"child of an empty element", "<r><p/></r>",
         [](CXmlDocument& d) { return d.FindChildElement("p") && d.EnterElement() && d.AddChildElement("c", NULL); },
         "<r><p>\r\n<c/>\r\n</p></r>", "p", "c"},
        {"and removed again", "<r><p/></r>",
         [](CXmlDocument& d) {
             // Removing the single child does not bring back the short form of p: the tag pair and
             // the line break made for the child remain.
             return d.FindChildElement("p") && d.EnterElement() && d.AddChildElement("c", NULL) &&
                    d.RemoveChildElement();
         },
         "<r><p>\r\n</p></r>", "p", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetText(c.start));
        EXPECT_TRUE(c.edit(doc));
        EXPECT_STREQ(c.want, doc.GetText());
        EXPECT_STREQ(c.current, doc.GetTagName());
        // An expected "" means that no current child is left; record 0 has no tag name.
        EXPECT_STREQ(c.child, doc.GetTagName(doc.GetCurrentChild()));
        EXPECT_TRUE(IsConsistent(doc));
    }
}

// An edit that cannot be done must return FALSE and leave text and records alone. A half-done
// change would show in the text comparison or in the consistency check.
TEST(XmlDocument, RefusedEditsChangeNothing)
{
    const char* kText = "<?xml version=\"1.0\"?>\r\n<r><e/></r>\r\n";
    struct Case { const char* name; std::function<BOOL(CXmlDocument&)> edit; };
    // The refusals fall into groups: a second top-level element, no position to work on, a name
    // that could not stand in a tag, a fragment that is no complete element, and a record number
    // that does not exist. Record 1 is the root, which has a child here and so cannot be given
    // text.
    const Case kCases[] = {
        {"second root", [](CXmlDocument& d) { return d.AddElement("s", NULL); }},
        {"sibling of the root", [](CXmlDocument& d) { return d.FindElement("r") && d.AddElement("s", NULL); }},
        {"child without a current element", [](CXmlDocument& d) { return d.AddChildElement("s", NULL); }},
        {"attribute without a current child", [](CXmlDocument& d) { return d.AddChildAttribute("k", "v"); }},
        {"set attribute without a current element", [](CXmlDocument& d) { return d.SetAttribute("k", 1); }},
        {"text of an element with children", [](CXmlDocument& d) { return d.SetTextAt(1, "t", FALSE); }},
        {"empty name", [](CXmlDocument& d) { return d.FindElement("r") && d.AddChildElement("", NULL); }},
        {"name that is not one token", [](CXmlDocument& d) { return d.FindElement("r") && d.AddChildElement("a b", NULL); }},
        {"attribute name with a quote", [](CXmlDocument& d) { return d.FindElement("r") && d.AddAttribute("a\"", "1"); }},
        {"removal without a child", [](CXmlDocument& d) { return d.FindElement("r") && d.RemoveChildElement(); }},
        {"removal without an element", [](CXmlDocument& d) { return d.RemoveElement(); }},
        {"fragment without a tag", [](CXmlDocument& d) { return d.FindElement("r") && d.AddChildSubDocument("text"); }},
        {"fragment that does not parse", [](CXmlDocument& d) { return d.FindElement("r") && d.AddChildSubDocument("<x><y></x>"); }},
        {"unclosed fragment", [](CXmlDocument& d) { return d.FindElement("r") && d.InsertChildSubDocument("<x>"); }},
        {"NULL fragment", [](CXmlDocument& d) { return d.FindElement("r") && d.AddChildSubDocument(NULL); }},
        {"unknown record", [](CXmlDocument& d) { return d.AddElementAt(99, 0, "x", NULL) != 0 || d.UnlinkElement(-1) != 0; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetText(kText));
        EXPECT_FALSE(c.edit(doc));
        EXPECT_STREQ(kText, doc.GetText());
        // This also demands that the document still counts as well-formed: a refused fragment must
        // not pass its own parse failure on to it.
        EXPECT_TRUE(IsConsistent(doc));
    }
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<r/>"));
    ASSERT_TRUE(doc.FindElement("r"));
    // The error text does tell why a fragment was refused, although the document itself has not
    // changed.
    EXPECT_FALSE(doc.AddChildSubDocument("<x><y></x>"));
    EXPECT_STREQ("End tag does not correspond to y", doc.GetParseError());
}

// A document may have one root. While it has one, a further top-level element is refused, and
// after its removal a new one can be added.
TEST(XmlDocument, TopLevel)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<?xml version=\"1.0\"?>\r\n<old><c/></old>\r\n<!-- tail -->"));
    EXPECT_FALSE(doc.AddElement("new", NULL));
    ASSERT_TRUE(doc.FindElement("old"));
    ASSERT_TRUE(doc.RemoveElement());
    // Declaration and comment are still in the text, but without a root the document is no longer
    // well-formed.
    EXPECT_FALSE(doc.IsWellFormed());
    // The removal takes the element up to the next tag, including its line break, so the comment
    // now follows the declaration's own line.
    EXPECT_STREQ("<?xml version=\"1.0\"?>\r\n<!-- tail -->", doc.GetText());
    EXPECT_EQ(0, doc.GetCurrentElement());
    // Without a root the whole text is replaced by the new one.
    ASSERT_TRUE(doc.AddElement("new", "1 < 2"));
    EXPECT_STREQ("<new>1 &lt; 2</new>\r\n", doc.GetText());
    EXPECT_STREQ("new", doc.GetTagName());
    EXPECT_STREQ("1 < 2", doc.GetTextAt());
    EXPECT_TRUE(IsConsistent(doc));
}

// Puts fragments of ready-made XML into a document. Their records are made for offsets within the
// fragment and have to be moved to the place of insertion.
TEST(XmlDocument, SubDocuments)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<r>\r\n<a/>\r\n</r>"));
    ASSERT_TRUE(doc.FindChildElement("a"));
    // Text before the first '<' and a leading declaration are dropped.
    ASSERT_TRUE(doc.AddChildSubDocument("junk <?xml version=\"1.0\"?>\r\n<x k=\"v\"><y>t</y></x>\r\n"));
    EXPECT_STREQ("x", doc.GetTagName(doc.GetCurrentChild()));
    // The x just added is the current child, so the insertion lands before it, and w becomes the
    // current child in its place.
    ASSERT_TRUE(doc.InsertChildSubDocument("<w/>\r\n"));
    EXPECT_STREQ("<r>\r\n<a/>\r\n<w/>\r\n<x k=\"v\"><y>t</y></x>\r\n</r>", doc.GetText());
    EXPECT_TRUE(IsConsistent(doc));
    // Searching from w finds x behind it, whose attribute and child can be read only if the
    // fragment's records were linked and moved.
    ASSERT_TRUE(doc.FindChildElement("x"));
    EXPECT_STREQ("v", doc.GetChildAttribute("k"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindChildElement("y"));
    EXPECT_STREQ("t", doc.GetChildText());
    ASSERT_TRUE(doc.LeaveElement());
    // Into an empty element, with a comment before the element.
    ASSERT_TRUE(doc.SetText("<r><p/></r>"));
    ASSERT_TRUE(doc.FindChildElement("p") && doc.EnterElement());
    ASSERT_TRUE(doc.AddChildSubDocument("<!-- c --><q/>"));
    // The line break after the start tag of p comes from opening an empty element. The fragment
    // brought none of its own, so the end tag follows q directly.
    EXPECT_STREQ("<r><p>\r\n<!-- c --><q/></p></r>", doc.GetText());
    EXPECT_STREQ("q", doc.GetTagName(doc.GetCurrentChild()));
    EXPECT_TRUE(IsConsistent(doc));
}

TEST(XmlDocument, SetTextAtForms)
{
    struct Case { const char* name; const char* start; const char* text; BOOL cdata; const char* want; const char* read; };
    // The CDATA form cannot hold "]]>", as those three characters end the section. Such a text is
    // escaped even if CDATA was asked for, and it reads back the same. Emptied content keeps its
    // pair of tags.
    const Case kCases[] = {
        {"escaped text replaces content", "<r><e>old</e></r>", "a<b&c>d", FALSE, "<r><e>a&lt;b&amp;c&gt;d</e></r>", "a<b&c>d"},
        {"CDATA keeps the text raw", "<r><e>old</e></r>", "a<b", TRUE, "<r><e><![CDATA[a<b]]></e></r>", "a<b"},
        {"CDATA refused for a text holding its end", "<r><e/></r>", "x]]>y", TRUE, "<r><e>x]]&gt;y</e></r>", "x]]>y"},
        {"empty element opened", "<r><e a=\"1\"/></r>", "t", FALSE, "<r><e a=\"1\">t</e></r>", "t"},
        {"content emptied", "<r><e>old</e><f/></r>", "", FALSE, "<r><e></e><f/></r>", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetText(c.start));
        ASSERT_TRUE(doc.FindChildElement("e"));
        ASSERT_TRUE(doc.SetTextAt(doc.GetCurrentChild(), c.text, c.cdata));
        EXPECT_STREQ(c.want, doc.GetText());
        // Reading gives the original text for both forms, so callers need not know how it was
        // stored.
        EXPECT_STREQ(c.read, doc.GetChildText());
        EXPECT_TRUE(IsConsistent(doc));
    }
}

// Stores the same values as element text and as attributes, then reads them from memory, from a
// saved file and, if an output folder is set, through an outside parser. "&amp; stays &amp;" shows
// that text already looking escaped is escaped again and not taken as done.
TEST(XmlDocument, SpecialCharactersRoundTrip)
{
    const char* const kValues[] = {
        "plain", "a & b", "<tag>", "x > y", "\"quoted\"", "it's", "&amp; stays &amp;", "]]>", "&#38;",
        "  spaced  ", "'\"<>&", "",
    };
    CXmlDocument doc;
    doc.SetText(NULL);
    ASSERT_TRUE(doc.AddElement("values"));
    for (const char* v : kValues) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(doc.AddChildElement("v", v));
        ASSERT_TRUE(doc.AddChildAttribute("a", v));
        EXPECT_STREQ(v, doc.GetChildText());
        EXPECT_STREQ(v, doc.GetChildAttribute("a"));
    }
    EXPECT_TRUE(IsConsistent(doc));

    const std::string path = qxtest::TestFolder() + "\\values.xml";
    ASSERT_TRUE(doc.SaveFile(path.c_str()));
    // The file must hold exactly the text, with no mark added and no line end converted.
    EXPECT_EQ(std::string(doc.GetText()), ReadFileBytes(path));
    CXmlDocument read;
    ASSERT_TRUE(read.LoadFile(path.c_str()));
    ASSERT_TRUE(read.FindElement("values"));
    // Searches go forward, so one pass over kValues in the order of writing meets the elements one
    // after the other.
    for (const char* v : kValues) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(read.FindChildElement("v"));
        EXPECT_STREQ(v, read.GetChildText());
        EXPECT_STREQ(v, read.GetChildAttribute("a"));
    }

    const std::string dir = OutputFolder();
    if (!dir.empty()) {
        WriteForXmllint("values.xml", doc);
        std::string lines;
        // One value per line, in the order of the elements, which works because no value contains
        // a line break; the empty value gives an empty line.
        for (const char* v : kValues)
            lines += std::string(v) + "\n";
        WriteFileBytes(dir + "\\values.txt", lines);
    }
    // CDATA, as the class writes it, for the outside parser too.
    CXmlDocument cdata;
    ASSERT_TRUE(cdata.SetText("<r><e/><f/></r>"));
    // Records are numbered in the order of parsing: the root is 1, e is 2 and f is 3.
    ASSERT_TRUE(cdata.SetTextAt(2, "a<b&c", TRUE));
    ASSERT_TRUE(cdata.SetTextAt(3, "x]]>y", TRUE));
    WriteForXmllint("cdata.xml", cdata);
}

// Applies 800 random steps to one document and compares the records with a fresh parse after each.
// Errors that need a certain sequence of edits, which the tables would miss, can show up here.
TEST(XmlDocument, RandomEditsKeepOffsets)
{
    const char* const kNames[] = {"a", "b", "item", "x"};
    const char* const kValues[] = {"", "plain", "a&b", "<tag>", "\"q\"", "it's", "]]>", "&amp;", "  spaced  "};
    // A fixed seed makes the run repeatable: a failing step number fails again. An additional call
    // of next changes all later steps.
    unsigned seed = 20240611;
    auto next = [&seed](int n) {
        // The upper 16 bits are used because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<?xml version=\"1.0\"?>\r\n<root/>\r\n"));
    ASSERT_TRUE(doc.FindElement("root"));
    int attributes = 0;
    for (int step = 0; step < 800; ++step) {
        SCOPED_TRACE(step);
        const char* name = kNames[next(4)];
        const char* value = kValues[next(9)];
        // The root must survive the run. The steps that add a sibling or remove the current
        // element are skipped there, since without a root there would be little left to edit.
        const bool isRoot = doc.GetCurrentElement() == doc.GetElementRecord(0).nFirstChild;
        switch (next(14)) {
        case 0: case 1:
            // An edit may be refused at the present position, so the value is checked only after a
            // success.
            if (doc.AddChildElement(name, value)) {
                EXPECT_STREQ(value, doc.GetChildText());
            }
            break;
        case 2:
            if (doc.InsertChildElement(name, value)) {
                EXPECT_STREQ(value, doc.GetChildText());
            }
            break;
        case 3:
            if (!isRoot)
                doc.AddElement(name, value);
            break;
        case 4:
            if (doc.SetChildAttribute(name, value)) {
                EXPECT_STREQ(value, doc.GetChildAttribute(name));
            }
            break;
        case 5: {
            // AddAttribute does not look for an existing name, and a repeated one would make the
            // final text invalid for xmllint; the counter keeps names apart. The set call above
            // can reuse names because it replaces the value.
            CString unique;
            unique.Format("n%d", attributes++);
            if (doc.AddAttribute(unique, value)) {
                EXPECT_STREQ(value, doc.GetAttribute(unique));
            }
            break;
        }
        case 6:
            if (doc.AddChildSubDocument("<sub k=\"v\"><in>t</in></sub>\r\n")) {
                EXPECT_STREQ("v", doc.GetChildAttribute("k"));
            }
            break;
        case 7:
            // Removals happen only on some of their turns, so that the document grows over the
            // run.
            if (next(2) == 0)
                doc.RemoveChildElement();
            break;
        case 8:
            if (!isRoot && next(3) == 0)
                doc.RemoveElement();
            break;
        case 9: case 10:
            doc.EnterElement();
            break;
        case 11:
            doc.LeaveElement();
            break;
        case 12:
            // A failed search sends the walk back to the root; otherwise it could stay for long at
            // the end of one branch.
            if (!doc.FindChildElement(next(2) ? NULL : name)) {
                doc.ResetPosition();
                doc.FindElement("root");
            }
            break;
        case 13:
            // This is refused for an element that has children, or when there is no current child.
            // The third argument switches at random between escaped text and CDATA.
            if (doc.SetTextAt(doc.GetCurrentChild(), value, next(2))) {
                EXPECT_STREQ(value, doc.GetChildText());
            }
            break;
        }
        // Checking after each step names the edit that broke the records, not a later one that
        // stumbled over them.
        ASSERT_TRUE(IsConsistent(doc));
    }
    // The text starts with 32 characters, so passing 1000 shows that a good number of edits really
    // took effect.
    EXPECT_GT(doc.GetText().GetLength(), 1000);
    WriteForXmllint("edited.xml", doc);
}

// Loading reports an unreadable file and a text that does not parse in the same way, by FALSE; for
// the second the error text tells more.
TEST(XmlDocument, Files)
{
    const std::string dir = qxtest::TestFolder();
    CXmlDocument doc;
    EXPECT_FALSE(doc.LoadFile((dir + "\\missing.xml").c_str()));
    EXPECT_FALSE(doc.LoadFile(NULL));
    EXPECT_FALSE(doc.LoadFile(dir.c_str()));  // a folder

    WriteFileBytes(dir + "\\bom.xml", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r><e>1</e></r>\r\n");
    ASSERT_TRUE(doc.LoadFile((dir + "\\bom.xml").c_str()));
    ASSERT_TRUE(doc.FindChildElement("e"));
    EXPECT_STREQ("1", doc.GetChildText());

    // The text ends at a NUL byte, as a text handed to SetText would.
    WriteFileBytes(dir + "\\zero.xml", std::string("<r/>\0<x", 7));
    ASSERT_TRUE(doc.LoadFile((dir + "\\zero.xml").c_str()));
    EXPECT_STREQ("<r/>", doc.GetText());

    WriteFileBytes(dir + "\\bad.xml", "<r><e></r>");
    EXPECT_FALSE(doc.LoadFile((dir + "\\bad.xml").c_str()));
    // The message comes from the parser, so LoadFile has passed the text on and returned its
    // result.
    EXPECT_STREQ("End tag does not correspond to e", doc.GetParseError());
    EXPECT_FALSE(doc.IsWellFormed());

    ASSERT_TRUE(doc.SetText("<r>\r\n</r>\r\n"));
    EXPECT_FALSE(doc.SaveFile((dir + "\\no\\such\\folder.xml").c_str()));
    EXPECT_FALSE(doc.SaveFile(NULL));
    // The old content has 31 bytes and the new 11, so a save that wrote over the file without
    // shortening it would leave old bytes at the end.
    WriteFileBytes(dir + "\\out.xml", "longer old content that must go");
    ASSERT_TRUE(doc.SaveFile((dir + "\\out.xml").c_str()));
    EXPECT_EQ("<r>\r\n</r>\r\n", ReadFileBytes(dir + "\\out.xml"));
}

TEST(XmlDocument, DoubleByteCodePage)
{
    // Shift-JIS: the second byte of 0x95 0x5C is a backslash, one of the
    // token delimiters, so names must be read by whole characters.
    if (_setmbcp(932) != 0)
        GTEST_SKIP() << "code page 932 is not available";
    // Declared after the skip, so it runs only if the code page was changed. As a destructor it
    // also restores the page when an ASSERT leaves the test early; otherwise later tests would run
    // with page 932.
    struct Restore { ~Restore() { _setmbcp(_MB_CP_ANSI); } } restore;
    const char kName[] = "\x95\x5C";
    CXmlDocument doc;
    // The two bytes stand in the name, in the attribute value and in the text, followed by an
    // entity in the latter two, so decoding must also start again at the right byte.
    ASSERT_TRUE(doc.SetText("<r><\x95\x5C a=\"\x95\x5C&amp;\">\x95\x5C&lt;</\x95\x5C></r>"));
    ASSERT_TRUE(doc.FindChildElement(kName));
    EXPECT_STREQ(kName, doc.GetTagName(doc.GetCurrentChild()));
    EXPECT_STREQ("\x95\x5C&", doc.GetChildAttribute("a"));
    EXPECT_STREQ("\x95\x5C<", doc.GetChildText());
    // Writing needs the same care: the '>' after the two-byte character is escaped while the
    // character itself stays as it is.
    ASSERT_TRUE(doc.AddChildElement(kName, "\x95\x5C>"));
    EXPECT_STREQ("<\x95\x5C>\x95\x5C&gt;</\x95\x5C>\r\n", doc.GetChildSubDocument());
    EXPECT_TRUE(IsConsistent(doc));
}
