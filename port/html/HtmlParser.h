// A forgiving reader of HTML: whatever the text, it gives a tree. Unknown or
// stray end tags are dropped, unclosed elements end with their parent, and
// paragraphs, list items, table cells and options close themselves as
// browsers close them. Comments, declarations and script bodies are kept out
// of the text. Nesting stops growing at a fixed depth.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "HtmlElement.h"

class CHtmlParser
{
public:
    enum { kMaxDepth = 200 };

    // A whole page: a "#document" root holding one HTML element with a BODY
    // (made when the text has none) and the HEAD when there is one.
    static std::unique_ptr<CHtmlElement> ParseDocument(const std::string& html);
    // Nodes for innerHTML and insertAdjacentHTML.
    static std::vector<std::unique_ptr<CHtmlElement>> ParseFragment(const std::string& html);
    // Replaces character references (&amp;, &#233;, &#x41;, ...) by their
    // characters in the process code page.
    static std::string DecodeEntities(const std::string& text);
};
