/*
 * Keeps a page as a tree in which a parent owns its child nodes and a child points back at its
 * parent without owning it. Nodes enter a parent through InsertNode and leave singly through
 * RemoveNode, which keep that back pointer right; markup given as a string is first turned into
 * nodes by CHtmlParser. Reading back walks the tree recursively, giving either escaped HTML or
 * plain text. Changes raise one counter shared by all trees, so a view can tell that its layout is
 * stale.
 */
#include "HtmlElement.h"

#include <string.h>

#include "HtmlParser.h"

namespace {

// The sizes are compared first because _strnicmp looks at a.size() characters only: without that
// test "id" would match "idx".
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Works character by character and does not look for entities already there, so the text "&lt;" is
// written as "&amp;lt;", which stands for the same four characters. A quote is escaped only in an
// attribute, whose value AppendHTML puts between double quotes.
void AppendEscaped(std::string& out, const std::string& text, bool inAttribute)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        default:
            out += c;
        }
    }
}

// HTML takes the content of these two elements literally, so escaping it would change the script
// or style sheet.
bool IsRawTextTag(const std::string& tag)
{
    return tag == "SCRIPT" || tag == "STYLE";
}

}  // namespace

unsigned long CHtmlElement::s_generation = 0;

CHtmlElement::CHtmlElement(const std::string& tagName) : m_tag(tagName) {}

CHtmlElement::~CHtmlElement() = default;

std::unique_ptr<CHtmlElement> CHtmlElement::MakeText(const std::string& text)
{
    auto node = std::make_unique<CHtmlElement>("#text");
    node->m_text = text;
    return node;
}

bool CHtmlElement::IsVoidTag(const std::string& t)
{
    static const char* const kVoid[] = {"AREA", "BASE", "BR",   "COL",   "EMBED",  "HR",  "IMG",
                                        "INPUT", "LINK", "META", "PARAM", "SOURCE", "WBR", "BASEFONT"};
    for (const char* v : kVoid) {
        if (t == v)
            return true;
    }
    return false;
}

bool CHtmlElement::GetAttribute(const std::string& name, std::string* pValue) const
{
    for (const auto& a : m_attributes) {
        if (SameName(a.first, name)) {
            if (pValue != nullptr)
                *pValue = a.second;
            return true;
        }
    }
    return false;
}

// An attribute that exists keeps its place and the spelling of its name; only its value changes. A
// new one goes to the end.
void CHtmlElement::SetAttribute(const std::string& name, const std::string& value)
{
    ++s_generation;
    for (auto& a : m_attributes) {
        if (SameName(a.first, name)) {
            a.second = value;
            return;
        }
    }
    m_attributes.emplace_back(name, value);
}

bool CHtmlElement::RemoveAttribute(const std::string& name)
{
    // Raised even when no such attribute is found, which costs a view at most a needless layout.
    ++s_generation;
    for (auto it = m_attributes.begin(); it != m_attributes.end(); ++it) {
        if (SameName(it->first, name)) {
            m_attributes.erase(it);
            return true;
        }
    }
    return false;
}

int CHtmlElement::GetChildCount() const
{
    int count = 0;
    for (const auto& c : m_children) {
        if (!c->IsText())
            ++count;
    }
    return count;
}

CHtmlElement* CHtmlElement::GetChild(int index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& c : m_children) {
        // The index counts down on elements only, as the text test comes first. With the nodes
        // text, B, text, I, index 1 passes B and returns I.
        if (!c->IsText() && index-- == 0)
            return c.get();
    }
    return nullptr;
}

CHtmlElement* CHtmlElement::AppendNode(std::unique_ptr<CHtmlElement> node)
{
    return InsertNode(m_children.size(), std::move(node));
}

// Takes ownership of the node, which must not be null. A position past the end appends.
CHtmlElement* CHtmlElement::InsertNode(size_t position, std::unique_ptr<CHtmlElement> node)
{
    ++s_generation;
    if (position > m_children.size())
        position = m_children.size();
    node->m_pParent = this;
    // Taken before the move, which leaves node empty.
    CHtmlElement* p = node.get();
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(position), std::move(node));
    return p;
}

// The position must be below GetNodeCount(); it is not checked. The caller owns the detached node,
// and dropping the result deletes its whole subtree.
std::unique_ptr<CHtmlElement> CHtmlElement::RemoveNode(size_t position)
{
    ++s_generation;
    std::unique_ptr<CHtmlElement> node = std::move(m_children[position]);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
    node->m_pParent = nullptr;
    return node;
}

size_t CHtmlElement::IndexOf(const CHtmlElement* node) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == node)
            return i;
    }
    return m_children.size();
}

void CHtmlElement::AppendHTML(std::string& out) const
{
    if (IsText()) {
        if (m_pParent != nullptr && IsRawTextTag(m_pParent->m_tag))
            out += m_text;
        else
            AppendEscaped(out, m_text, false);
        return;
    }
    out += '<';
    out += m_tag;
    for (const auto& a : m_attributes) {
        out += ' ';
        out += a.first;
        out += "=\"";
        AppendEscaped(out, a.second, true);
        out += '"';
    }
    out += '>';
    if (IsVoidTag(m_tag))
        return;
    for (const auto& c : m_children)
        c->AppendHTML(out);
    out += "</";
    out += m_tag;
    out += '>';
}

std::string CHtmlElement::GetInnerHTML() const
{
    std::string out;
    for (const auto& c : m_children)
        c->AppendHTML(out);
    return out;
}

std::string CHtmlElement::GetOuterHTML() const
{
    std::string out;
    AppendHTML(out);
    return out;
}

// Runs are joined with nothing between them, so two paragraphs "a" and "b" give "ab". Script and
// style content counts as no text.
std::string CHtmlElement::GetInnerText() const
{
    if (IsText())
        return m_text;
    if (IsRawTextTag(m_tag))
        return std::string();
    std::string out;
    for (const auto& c : m_children)
        out += c->GetInnerText();
    return out;
}

void CHtmlElement::SetInnerHTML(const std::string& html)
{
    ++s_generation;
    m_children.clear();
    for (auto& node : CHtmlParser::ParseFragment(html))
        AppendNode(std::move(node));
}

bool CHtmlElement::InsertAdjacentHTML(const std::string& where, const std::string& html)
{
    size_t position = 0;
    CHtmlElement* target = this;
    if (SameName(where, "afterBegin")) {
        position = 0;
    } else if (SameName(where, "beforeEnd")) {
        position = m_children.size();
    } else if (SameName(where, "beforeBegin") || SameName(where, "afterEnd")) {
        if (m_pParent == nullptr)
            return false;
        target = m_pParent;
        // The new nodes become siblings of this element. If it is child 2, "beforeBegin" starts at
        // 2 and "afterEnd" at 3.
        position = m_pParent->IndexOf(this) + (SameName(where, "afterEnd") ? 1 : 0);
    } else {
        return false;
    }
    // The position moves on with each node; with a fixed one the fragment would come out reversed.
    for (auto& node : CHtmlParser::ParseFragment(html))
        target->InsertNode(position++, std::move(node));
    return true;
}

CHtmlElement* CHtmlElement::FindByName(const std::string& name)
{
    if (IsText())
        return nullptr;
    std::string value;
    // The comparison is case sensitive, and an element is tested before its children, so an outer
    // match wins over an inner one.
    if ((GetAttribute("id", &value) && value == name) || (GetAttribute("name", &value) && value == name))
        return this;
    for (const auto& c : m_children) {
        if (CHtmlElement* found = c->FindByName(name))
            return found;
    }
    return nullptr;
}

CHtmlElement* CHtmlElement::Closest(const char* upperName)
{
    for (CHtmlElement* e = this; e != nullptr; e = e->m_pParent) {
        if (e->m_tag == upperName)
            return e;
    }
    return nullptr;
}
