// Flow layout of a page's tree: words placed left to right and wrapped at the
// width, blocks on lines of their own, headings bold, links underlined and
// coloured, images by their alt text, form fields as boxes. Enough to read a
// page and to find the element at a point; no style sheets.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

class CHtmlElement;

class CHtmlLayout
{
public:
    enum BoxKind { kText, kField, kButton, kCheck, kRule };
    struct Box
    {
        RECT rc;  // document coordinates
        BoxKind kind;
        std::string text;
        HFONT font;
        COLORREF colour;
        CHtmlElement* element;  // the innermost element the box belongs to
        UINT state;             // kCheck: DrawFrameControl state bits
    };

    CHtmlLayout();
    ~CHtmlLayout();
    CHtmlLayout(const CHtmlLayout&) = delete;
    CHtmlLayout& operator=(const CHtmlLayout&) = delete;

    // Lays out the BODY below root in the given width; root may be NULL.
    void Build(CHtmlElement* root, int width);
    void Clear();
    int GetHeight() const { return m_height; }
    const std::vector<Box>& GetBoxes() const { return m_boxes; }

    // Paints the boxes that meet clip (client coordinates), the document
    // scrolled up by scrollY.
    void Paint(HDC hdc, int scrollY, const RECT& clip) const;
    // The deepest element whose area holds pt (document coordinates), NULL
    // when none does.
    CHtmlElement* ElementFromPoint(POINT pt) const;
    // The element's area in document coordinates; empty when it has none.
    RECT GetElementRect(const CHtmlElement* element) const;

    // Fonts live as long as the layout.
    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }

private:
    struct Style
    {
        int size;  // 0 text, 1 to 6 headings
        bool bold;
        bool italic;
        bool underline;
        bool mono;
        bool pre;
        COLORREF colour;
    };

    HFONT Font(const Style& style);
    void Walk(CHtmlElement* element, Style style, int depth);
    void Text(const std::string& text, const Style& style, CHtmlElement* owner);
    void Word(const std::string& word, const Style& style, CHtmlElement* owner);
    void Place(int cx, int cy, Box box);
    void EndLine();
    void Gap(int height);
    void Field(CHtmlElement* element, const Style& style);

    std::map<int, HFONT> m_fonts;
    HDC m_hdc = NULL;
    std::vector<Box> m_boxes;
    std::vector<std::pair<const CHtmlElement*, RECT>> m_areas;  // document order
    int m_width = 0;
    int m_left = 0;       // the current block's left edge
    int m_x = 0;
    int m_y = 0;
    int m_lineHeight = 0;
    size_t m_lineFirst = 0;  // first box of the current line
    bool m_space = false;    // a blank is due before the next word
    int m_gapDue = 0;        // space due above the next line
    int m_height = 0;
    std::vector<int> m_listCounters;
};
