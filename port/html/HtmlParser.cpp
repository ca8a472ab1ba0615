/*
 * Turns HTML text into an element tree in one forward pass and repairs the result into a usable
 * page. The two parse functions each hand a root to a TreeBuilder, whose Run looks at the
 * character after each '<' and passes the position to a handler, which returns where scanning goes
 * on. The handlers share a stack of open elements: new nodes go below its top, and end tags,
 * written or implied, only shorten it. DecodeEntities serves text and attribute values alike.
 * ParseDocument afterwards rearranges the tree until one HTML element with a BODY holds
 * everything.
 */
#include "HtmlParser.h"

#include <windows.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

namespace {

bool IsNameChar(char c)
{
    // The cast is needed because isalnum is undefined for negative values, which bytes from 0x80
    // up are where char is signed.
    return isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Tag names pass through here before they are stored or compared, which is why the tag literals in
// this code are upper case.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// Converts through UTF-16 to the process code page. Zero and codes beyond Unicode's last,
// 0x10FFFF, give "?", as do characters the code page lacks.
std::string CharFromCode(unsigned long code)
{
    if (code == 0 || code > 0x10FFFF)
        return "?";
    if (code < 0x80)
        return std::string(1, static_cast<char>(code));
    wchar_t wide[2];
    int n = 1;
    // Codes above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which splits into
    // 0xD83D and 0xDE00.
    if (code >= 0x10000) {
        code -= 0x10000;
        wide[0] = static_cast<wchar_t>(0xD800 + (code >> 10));
        wide[1] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        n = 2;
    } else {
        wide[0] = static_cast<wchar_t>(code);
    }
    char out[8];
    BOOL usedDefault = FALSE;
    int len = ::WideCharToMultiByte(CP_ACP, 0, wide, n, out, sizeof(out), "?", &usedDefault);
    return len > 0 ? std::string(out, static_cast<size_t>(len)) : std::string("?");
}

struct NamedEntity
{
    const char* name;
    unsigned code;
};

// Unicode code points, not code page bytes; CharFromCode converts them. The lookup is
// case-sensitive, so "auml" and "Auml" are separate entries.
const NamedEntity kEntities[] = {
    {"amp", '&'},     {"lt", '<'},      {"gt", '>'},      {"quot", '"'},    {"apos", '\''},
    {"nbsp", 0xA0},   {"copy", 0xA9},   {"reg", 0xAE},    {"trade", 0x2122}, {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"laquo", 0xAB}, {"raquo", 0xBB},  {"bull", 0x2022},
    {"auml", 0xE4},   {"ouml", 0xF6},   {"uuml", 0xFC},   {"Auml", 0xC4},   {"Ouml", 0xD6},
    {"Uuml", 0xDC},   {"szlig", 0xDF},  {"eacute", 0xE9}, {"egrave", 0xE8}, {"euro", 0x20AC},
};

// Builds the tree from the text: one open-element stack, tags closed by
// name, and the few implied end tags that real pages rely on.
class TreeBuilder
{
public:
    explicit TreeBuilder(CHtmlElement* root) : m_root(root) { m_stack.push_back(root); }

    // Every branch moves i forward, so the loop ends on any input. A construct that is never
    // closed takes the rest of the text.
    void Run(const std::string& s)
    {
        size_t i = 0;
        const size_t n = s.size();
        while (i < n) {
            if (s[i] != '<') {
                size_t next = s.find('<', i);
                if (next == std::string::npos)
                    next = n;
                AddText(CHtmlParser::DecodeEntities(s.substr(i, next - i)));
                i = next;
                continue;
            }
            // Tested before the general "<!" case, which stops at the first '>' and would cut
            // "<!-- a > b -->" short.
            if (s.compare(i, 4, "<!--") == 0) {
                size_t end = s.find("-->", i + 4);
                i = end == std::string::npos ? n : end + 3;
            } else if (i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?')) {
                size_t end = s.find('>', i);
                i = end == std::string::npos ? n : end + 1;
            } else if (i + 1 < n && s[i + 1] == '/') {
                i = EndTag(s, i + 2);
            } else if (i + 1 < n && isalpha(static_cast<unsigned char>(s[i + 1]))) {
                i = StartTag(s, i + 1);
            } else {
                // A '<' that opens no tag is plain text: "a < b" arrives as three pieces that
                // AddText joins into one node.
                AddText("<");
                ++i;
            }
        }
    }

private:
    CHtmlElement* Top() const { return m_stack.back(); }

    // Extends a text node that is already last below the top element, so adjacent pieces of text
    // don't become separate nodes.
    void AddText(const std::string& text)
    {
        if (text.empty())
            return;
        CHtmlElement* top = Top();
        const size_t count = top->GetNodeCount();
        if (count > 0 && top->GetNode(count - 1)->IsText())
            top->GetNode(count - 1)->SetText(top->GetNode(count - 1)->GetText() + text);
        else
            top->AppendNode(CHtmlElement::MakeText(text));
    }

    // Takes the position after "</" and returns the one after '>'. Anything between the name and
    // '>' is skipped.
    size_t EndTag(const std::string& s, size_t i)
    {
        size_t start = i;
        while (i < s.size() && IsNameChar(s[i]))
            ++i;
        const std::string name = Upper(s.substr(start, i - start));
        size_t end = s.find('>', i);
        i = end == std::string::npos ? s.size() : end + 1;
        for (size_t k = m_stack.size(); k-- > 1;) {
            if (m_stack[k]->GetTagName() == name) {
                m_stack.resize(k);
                break;
            }
        }
        return i;
    }

    // Pops to (and including) the nearest open element named tag, looking no
    // further than an element named in stops.
    void CloseOpen(const char* tag, std::initializer_list<const char*> stops)
    {
        for (size_t k = m_stack.size(); k-- > 1;) {
            const std::string& t = m_stack[k]->GetTagName();
            if (t == tag) {
                m_stack.resize(k);
                return;
            }
            // A stop ends the search with nothing popped. In a nested list the new LI meets the
            // inner UL first, so the outer LI stays open.
            for (const char* stop : stops) {
                if (t == stop)
                    return;
            }
        }
    }

    // Adjusts the stack for a start tag about to be added; tag must be upper case. For
    // "<p>one<p>two" it closes the first P, making the two siblings.
    void ImpliedEnds(const std::string& tag)
    {
        static const char* const kClosesParagraph[] = {"P",  "DIV", "H1",    "H2", "H3", "H4", "H5",
                                                       "H6", "UL",  "OL",    "DL", "TABLE", "PRE",
                                                       "BLOCKQUOTE", "HR", "FORM", "CENTER"};
        for (const char* t : kClosesParagraph) {
            if (tag == t) {
                CloseOpen("P", {"DIV", "TD", "TH", "LI", "BODY", "TABLE"});
                break;
            }
        }
        if (tag == "LI")
            CloseOpen("LI", {"UL", "OL"});
        else if (tag == "TD" || tag == "TH") {
            // A row may mix both kinds of cell, so either one closes an open cell of either kind.
            CloseOpen("TD", {"TR", "TABLE"});
            CloseOpen("TH", {"TR", "TABLE"});
        } else if (tag == "TR") {
            CloseOpen("TR", {"TABLE"});
        } else if (tag == "OPTION") {
            CloseOpen("OPTION", {"SELECT"});
        } else if (tag == "DT" || tag == "DD") {
            CloseOpen("DT", {"DL"});
            CloseOpen("DD", {"DL"});
        }
    }

    // Takes the position of the tag name's first letter and returns the position after the tag, or
    // after the end tag for elements with raw text.
    size_t StartTag(const std::string& s, size_t i)
    {
        const size_t n = s.size();
        size_t start = i;
        while (i < n && IsNameChar(s[i]))
            ++i;
        const std::string tag = Upper(s.substr(start, i - start));
        auto element = std::make_unique<CHtmlElement>(tag);
        bool selfClosed = false;
        for (;;) {
            while (i < n && (IsSpace(s[i]) || s[i] == '/')) {
                if (s[i] == '/')
                    selfClosed = true;
                ++i;
            }
            if (i >= n)
                break;
            if (s[i] == '>') {
                ++i;
                break;
            }
            // Another attribute cancels an earlier slash, so only a slash at the tag's end counts
            // as self-closing.
            selfClosed = false;
            size_t nameStart = i;
            while (i < n && !IsSpace(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/')
                ++i;
            // Only '=' gets here, having no name before it. Without the step forward the loop
            // would never end.
            if (i == nameStart) {
                ++i;  // a stray character
                continue;
            }
            std::string name = s.substr(nameStart, i - nameStart);
            std::string value;
            // Looks past blanks for '=' without moving i, so an attribute with no value stays
            // empty and the next name is still read.
            size_t j = i;
            while (j < n && IsSpace(s[j]))
                ++j;
            if (j < n && s[j] == '=') {
                ++j;
                while (j < n && IsSpace(s[j]))
                    ++j;
                if (j < n && (s[j] == '"' || s[j] == '\'')) {
                    const char quote = s[j];
                    // With no closing quote the value runs to the end of the text.
                    size_t end = s.find(quote, j + 1);
                    if (end == std::string::npos)
                        end = n;
                    value = s.substr(j + 1, end - j - 1);
                    i = end < n ? end + 1 : n;
                } else {
                    // A slash doesn't end an unquoted value, so href=a/b stays whole.
                    size_t end = j;
                    while (end < n && !IsSpace(s[end]) && s[end] != '>')
                        ++end;
                    value = s.substr(j, end - j);
                    i = end;
                }
                value = CHtmlParser::DecodeEntities(value);
            }
            // The first of repeated attributes wins.
            if (!element->HasAttribute(name))
                element->SetAttribute(name, value);
        }
        // Must come before Top() is read, since it may pop the element that would otherwise become
        // the parent.
        ImpliedEnds(tag);
        CHtmlElement* added = Top()->AppendNode(std::move(element));
        // These elements never go on the stack, because their end tag is consumed right here.
        if (tag == "SCRIPT" || tag == "STYLE" || tag == "TEXTAREA" || tag == "TITLE") {
            // Their text runs to the matching end tag, markup and all.
            const std::string close = "</" + tag;
            size_t end = i;
            for (;; ++end) {
                // Other end tags inside the body are passed over: in "a</b></script>" the search
                // goes on beyond "</b". Case is ignored.
                end = s.find("</", end);
                if (end == std::string::npos || _strnicmp(s.c_str() + end, close.c_str(), close.size()) == 0)
                    break;
            }
            if (end == std::string::npos)
                end = n;
            std::string body = s.substr(i, end - i);
            // Script and style text is kept exactly as written; the other two have their
            // references decoded.
            if (tag != "SCRIPT" && tag != "STYLE")
                body = CHtmlParser::DecodeEntities(body);
            if (!body.empty())
                added->AppendNode(CHtmlElement::MakeText(body));
            size_t gt = end < n ? s.find('>', end) : std::string::npos;
            return gt == std::string::npos ? n : gt + 1;
        }
        // At the depth limit the element is still added but not opened, so what follows becomes
        // its sibling rather than its child.
        if (!selfClosed && !CHtmlElement::IsVoidTag(tag) && m_stack.size() < CHtmlParser::kMaxDepth)
            m_stack.push_back(added);
        return i;
    }

    CHtmlElement* m_root;
    // Not owning: the tree owns the elements. The front is the root, the back receives the next
    // node.
    std::vector<CHtmlElement*> m_stack;
};

// The first element named upperTag in the subtree, not looking into text.
CHtmlElement* FindTag(CHtmlElement* e, const char* upperTag, int depth = 0)
{
    // Depth first in document order, the element itself included.
    if (e->IsTag(upperTag))
        return e;
    if (depth > CHtmlParser::kMaxDepth)
        return nullptr;
    for (size_t i = 0; i < e->GetNodeCount(); ++i) {
        if (CHtmlElement* found = FindTag(e->GetNode(i), upperTag, depth + 1))
            return found;
    }
    return nullptr;
}

}  // namespace

std::string CHtmlParser::DecodeEntities(const std::string& text)
{
    if (text.find('&') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        size_t semi = text.find(';', i);
        // The semicolon must lie within ten characters of the '&', so a bare ampersand isn't
        // paired with a distant one.
        if (semi != std::string::npos && semi - i <= 10) {
            std::string ref = text.substr(i + 1, semi - i - 1);
            if (ref.size() > 1 && ref[0] == '#') {
                const bool hex = ref[1] == 'x' || ref[1] == 'X';
                const std::string digits = ref.substr(hex ? 2 : 1);
                char* end = nullptr;
                unsigned long code = strtoul(digits.c_str(), &end, hex ? 16 : 10);
                // All the digits must have been consumed, so "&#12x;" stays as text. "&#x41;" is
                // read as hex 41 and gives "A".
                if (!digits.empty() && end != nullptr && *end == '\0') {
                    out += CharFromCode(code);
                    i = semi + 1;
                    continue;
                }
            } else {
                bool found = false;
                for (const NamedEntity& e : kEntities) {
                    if (ref == e.name) {
                        out += CharFromCode(e.code);
                        found = true;
                        break;
                    }
                }
                if (found) {
                    i = semi + 1;
                    continue;
                }
            }
        }
        // An unrecognised '&' is copied and scanning goes on after it. Output is never read again,
        // so "&amp;lt;" becomes "&lt;" and not "<".
        out += text[i++];
    }
    return out;
}

std::vector<std::unique_ptr<CHtmlElement>> CHtmlParser::ParseFragment(const std::string& html)
{
    CHtmlElement holder("#fragment");
    TreeBuilder(&holder).Run(html);
    std::vector<std::unique_ptr<CHtmlElement>> nodes;
    // Taking the first node each time keeps document order and moves ownership out before holder
    // is destroyed.
    while (holder.GetNodeCount() > 0)
        nodes.push_back(holder.RemoveNode(0));
    return nodes;
}

std::unique_ptr<CHtmlElement> CHtmlParser::ParseDocument(const std::string& html)
{
    auto root = std::make_unique<CHtmlElement>("#document");
    TreeBuilder(root.get()).Run(html);

    CHtmlElement* htmlElement = FindTag(root.get(), "HTML");
    // Without an HTML element directly below the root, everything is wrapped in a new one.
    if (htmlElement == nullptr || htmlElement->GetParent() != root.get()) {
        auto made = std::make_unique<CHtmlElement>("HTML");
        while (root->GetNodeCount() > 0)
            made->AppendNode(root->RemoveNode(0));
        htmlElement = root->AppendNode(std::move(made));
    } else {
        // Text or elements around the HTML element go inside it.
        size_t front = 0;
        // Removing a node shifts the next one into place i, so i advances only past the HTML
        // element itself.
        for (size_t i = 0; i < root->GetNodeCount();) {
            if (root->GetNode(i) == htmlElement) {
                ++i;
                continue;
            }
            // Worked out before the removal, which changes the indexes. With A, B, HTML, C below
            // the root, front puts A and B at 0 and 1, and C goes to the end.
            const bool before = i < root->IndexOf(htmlElement);
            auto node = root->RemoveNode(i);
            if (before)
                htmlElement->InsertNode(front++, std::move(node));
            else
                htmlElement->AppendNode(std::move(node));
        }
    }
    if (FindTag(htmlElement, "BODY") == nullptr) {
        auto body = std::make_unique<CHtmlElement>("BODY");
        // Everything except HEAD moves into the new BODY in its old order; i steps only over what
        // stays.
        for (size_t i = 0; i < htmlElement->GetNodeCount();) {
            if (htmlElement->GetNode(i)->IsTag("HEAD"))
                ++i;
            else
                body->AppendNode(htmlElement->RemoveNode(i));
        }
        htmlElement->AppendNode(std::move(body));
    }
    return root;
}
