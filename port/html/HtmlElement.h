// One node of a page's tree: an element with its attributes and children, or
// a run of text. Tag names are kept in capitals, as the document model reports
// them; attribute names are matched without regard to case.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CHtmlElement
{
public:
    // A text node has the tag name "#text"; the document's root "#document".
    explicit CHtmlElement(const std::string& tagName);
    static std::unique_ptr<CHtmlElement> MakeText(const std::string& text);
    ~CHtmlElement();
    CHtmlElement(const CHtmlElement&) = delete;
    CHtmlElement& operator=(const CHtmlElement&) = delete;

    const std::string& GetTagName() const { return m_tag; }
    bool IsText() const { return m_tag == "#text"; }
    bool IsTag(const char* upperName) const { return m_tag == upperName; }
    const std::string& GetText() const { return m_text; }  // text nodes only
    void SetText(const std::string& text)
    {
        m_text = text;
        ++s_generation;
    }
    CHtmlElement* GetParent() const { return m_pParent; }

    // Attributes, in document order.
    bool GetAttribute(const std::string& name, std::string* pValue) const;
    bool HasAttribute(const std::string& name) const { return GetAttribute(name, nullptr); }
    void SetAttribute(const std::string& name, const std::string& value);
    bool RemoveAttribute(const std::string& name);
    const std::vector<std::pair<std::string, std::string>>& GetAttributes() const { return m_attributes; }

    // All child nodes, text included.
    size_t GetNodeCount() const { return m_children.size(); }
    CHtmlElement* GetNode(size_t index) const { return m_children[index].get(); }
    // Element children only (the document model's children collection).
    int GetChildCount() const;
    CHtmlElement* GetChild(int index) const;

    CHtmlElement* AppendNode(std::unique_ptr<CHtmlElement> node);
    CHtmlElement* InsertNode(size_t position, std::unique_ptr<CHtmlElement> node);
    std::unique_ptr<CHtmlElement> RemoveNode(size_t position);
    void RemoveAllNodes()
    {
        m_children.clear();
        ++s_generation;
    }
    size_t IndexOf(const CHtmlElement* node) const;  // GetNodeCount() when not a child

    std::string GetInnerHTML() const;
    std::string GetOuterHTML() const;
    std::string GetInnerText() const;
    void SetInnerHTML(const std::string& html);
    // "beforeBegin", "afterBegin", "beforeEnd", "afterEnd", any letter case;
    // false for another place, or beside an element without a parent.
    bool InsertAdjacentHTML(const std::string& where, const std::string& html);

    // First element in this subtree (itself included) whose id or name
    // attribute is name.
    CHtmlElement* FindByName(const std::string& name);
    // Nearest element from this one up whose tag is upperName.
    CHtmlElement* Closest(const char* upperName);

    // Elements without content or end tag.
    static bool IsVoidTag(const std::string& upperName);
    // Grows with every change to any page tree (pages live on one thread), so a
    // view knows when to lay its page out again.
    static unsigned long GetGeneration() { return s_generation; }

private:
    static unsigned long s_generation;
    void AppendHTML(std::string& out) const;

    std::string m_tag;
    std::string m_text;
    CHtmlElement* m_pParent = nullptr;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::vector<std::unique_ptr<CHtmlElement>> m_children;
};
