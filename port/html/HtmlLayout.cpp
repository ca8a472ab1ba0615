/*
 * Turns a page tree into a flat list of positioned boxes and then paints from that list or looks
 * up points in it. Build walks the body recursively: Walk derives the style and block structure,
 * Text and Field cut the content into pieces, and Word and Place put these on the open line, which
 * EndLine closes. Those steps share a cursor, a left edge, a pending blank and a pending gap, so
 * they work only in document order during Build. Boxes and areas keep plain pointers into the
 * tree, so after a change to the tree Build must run before the results are used again.
 */
#include "HtmlLayout.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "HtmlElement.h"

namespace {

const int kMargin = 8;
const int kIndent = 24;
const COLORREF kLinkColour = RGB(0, 0, 204);
const COLORREF kAltColour = RGB(96, 96, 96);

bool IsBlock(const std::string& t)
{
    static const char* const kBlocks[] = {"HTML", "BODY", "P",  "DIV", "H1", "H2", "H3", "H4", "H5", "H6",
                                          "UL",   "OL",   "LI", "DL",  "DT", "DD", "TABLE", "TR", "PRE",
                                          "BLOCKQUOTE", "FORM", "CENTER", "ADDRESS", "FIELDSET", "CAPTION",
                                          "CENTER", "HR", "NOSCRIPT", "SECTION", "HEADER", "FOOTER", "NAV"};
    for (const char* b : kBlocks) {
        if (t == b)
            return true;
    }
    return false;
}

bool IsSkipped(const std::string& t)
{
    return t == "HEAD" || t == "SCRIPT" || t == "STYLE" || t == "TITLE" || t == "TEMPLATE" || t == "OPTION";
}

// Blanks are dropped and letters lowered before the search, so "Display : None" is found as
// "display:none". Only the element's own style attribute is read, not style sheets.
bool IsHidden(const CHtmlElement* e)
{
    if (e->HasAttribute("hidden"))
        return true;
    std::string style;
    if (!e->GetAttribute("style", &style))
        return false;
    std::string compact;
    for (char c : style) {
        if (!isspace(static_cast<unsigned char>(c)))
            compact += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return compact.find("display:none") != std::string::npos;
}

// On failure *pColour stays as it was, which lets a FONT element with an unknown colour keep the
// inherited one.
bool ParseColour(std::string text, COLORREF* pColour)
{
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    static const struct { const char* name; COLORREF colour; } kNames[] = {
        {"black", RGB(0, 0, 0)},       {"white", RGB(255, 255, 255)}, {"red", RGB(255, 0, 0)},
        {"green", RGB(0, 128, 0)},     {"blue", RGB(0, 0, 255)},      {"navy", RGB(0, 0, 128)},
        {"maroon", RGB(128, 0, 0)},    {"gray", RGB(128, 128, 128)},  {"grey", RGB(128, 128, 128)},
        {"purple", RGB(128, 0, 128)},  {"teal", RGB(0, 128, 128)},    {"olive", RGB(128, 128, 0)},
    };
    for (const auto& n : kNames) {
        if (text == n.name) {
            *pColour = n.colour;
            return true;
        }
    }
    if (text.size() == 7 && text[0] == '#') {
        char* end = nullptr;
        // The digits run from red to blue, while a COLORREF has red in its lowest byte, so the
        // value is taken apart and rebuilt: "#ff8000" gives 0xFF8000 and then RGB(255, 128, 0).
        unsigned long v = strtoul(text.c_str() + 1, &end, 16);
        if (end != nullptr && *end == '\0') {
            *pColour = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
            return true;
        }
    }
    return false;
}

CHtmlElement* FindBody(CHtmlElement* e, int depth)
{
    if (e->IsTag("BODY"))
        return e;
    // Bounds the recursion on deeply nested pages; Walk has the same limit.
    if (depth > 400)
        return nullptr;
    for (int i = 0; i < e->GetChildCount(); ++i) {
        if (CHtmlElement* body = FindBody(e->GetChild(i), depth + 1))
            return body;
    }
    return nullptr;
}

// Index 0 is ordinary text, 1 to 6 are the heading levels; any other size falls back to ordinary
// text.
int HeadingPixels(int size)
{
    static const int kPixels[] = {11, 21, 17, 15, 13, 11, 11};
    return kPixels[size < 0 || size > 6 ? 0 : size];
}

}  // namespace

CHtmlLayout::CHtmlLayout() = default;

// The boxes only borrow these handles, so no box may be painted after this.
CHtmlLayout::~CHtmlLayout()
{
    for (auto& f : m_fonts)
        ::DeleteObject(f.second);
}

// The font cache is left alone, so the next Build reuses the handles it has already made.
void CHtmlLayout::Clear()
{
    m_boxes.clear();
    m_areas.clear();
    m_height = 0;
}

HFONT CHtmlLayout::Font(const Style& s)
{
    // Each flag has its own bit below the size, so different looks cannot share a key: bold at
    // size 2 gives 2 * 16 + 8 = 40. Colour is not part of it, since it is set on the device
    // context when painting.
    const int key = (s.size << 4) | (s.bold ? 8 : 0) | (s.italic ? 4 : 0) | (s.underline ? 2 : 0) | (s.mono ? 1 : 0);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end())
        return it->second;
    LOGFONTA lf = {};
    // A negative height asks for the character height rather than the cell height. Monospaced text
    // is 13 pixels whatever the heading level.
    lf.lfHeight = s.mono ? -13 : -HeadingPixels(s.size);
    lf.lfWeight = s.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = s.italic;
    lf.lfUnderline = s.underline;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynA(lf.lfFaceName, s.mono ? "Courier New" : "Tahoma", LF_FACESIZE);
    HFONT font = ::CreateFontIndirectA(&lf);
    if (font == NULL)
        font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));  // stock: never deleted
    else
        m_fonts[key] = font;
    return font;
}

void CHtmlLayout::Build(CHtmlElement* root, int width)
{
    Clear();
    // A very narrow window still gets 32 pixels, which leaves 16 between the margins.
    m_width = std::max(width, 4 * kMargin);
    m_left = kMargin;
    m_x = kMargin;
    m_y = kMargin;
    m_lineHeight = 0;
    // Index of the first box on the open line; when it equals m_boxes.size(), the line is empty.
    // The other methods rely on this test.
    m_lineFirst = 0;
    m_space = false;
    m_gapDue = 0;
    m_listCounters.clear();
    if (root == nullptr)
        return;
    CHtmlElement* body = FindBody(root, 0);
    if (body == nullptr)
        return;
    // A memory context used only to measure text; nothing is drawn on it. Word and Field need it,
    // so it has to exist before Walk starts.
    m_hdc = ::CreateCompatibleDC(NULL);
    if (m_hdc == NULL)
        return;
    Style style = {0, false, false, false, false, false, RGB(0, 0, 0)};
    Walk(body, style, 0);
    // Closes the last line, whose height would otherwise be missing from m_height. A gap still due
    // at this point is dropped.
    EndLine();
    ::DeleteDC(m_hdc);
    m_hdc = NULL;
    m_height = m_y + kMargin;
}

// Boxes are placed with their tops level, because the line's height is known only at its end. Here
// they are moved down to a common bottom: on a line of 15 pixels a box of 13 moves by 2. An empty
// line takes no height, so calling this twice in a row does no harm.
void CHtmlLayout::EndLine()
{
    if (m_lineFirst < m_boxes.size()) {
        for (size_t i = m_lineFirst; i < m_boxes.size(); ++i) {
            RECT& rc = m_boxes[i].rc;
            const int shift = m_lineHeight - (rc.bottom - rc.top);
            rc.top += shift;
            rc.bottom += shift;
        }
        m_y += m_lineHeight;
    }
    m_lineFirst = m_boxes.size();
    m_lineHeight = 0;
    m_x = m_left;
    m_space = false;
}

// Only remembers the largest gap asked for; Place applies it once content follows. The space below
// one block and above the next therefore merges: 14 after an H1 and 11 before a P make 14, not 25.
void CHtmlLayout::Gap(int height)
{
    m_gapDue = std::max(m_gapDue, height);
}

void CHtmlLayout::Place(int cx, int cy, Box box)
{
    // The gap is added before the rectangle is made, and only for the first box of a line, so that
    // the rest of the line stays at the same height.
    if (m_lineFirst == m_boxes.size()) {
        m_y += m_gapDue;
        m_gapDue = 0;
    }
    box.rc = {m_x, m_y, m_x + cx, m_y + cy};
    m_x += cx;
    m_lineHeight = std::max(m_lineHeight, cy);
    m_boxes.push_back(std::move(box));
}

void CHtmlLayout::Word(const std::string& word, const Style& style, CHtmlElement* owner)
{
    HFONT font = Font(style);
    ::SelectObject(m_hdc, font);
    SIZE size = {};
    ::GetTextExtentPoint32A(m_hdc, word.c_str(), static_cast<int>(word.size()), &size);
    int space = 0;
    // A blank at the start of a line is swallowed.
    if (m_space && m_x > m_left) {
        SIZE blank = {};
        ::GetTextExtentPoint32A(m_hdc, " ", 1, &blank);
        space = blank.cx;
    }
    // The first word of a line is never wrapped, so one wider than the page sticks out instead of
    // leaving empty lines. With a width of 200 the limit is 192: at x 170, a blank of 3 and a word
    // of 25 reach 198 and start a new line.
    if (!style.pre && m_x > m_left && m_x + space + size.cx > m_width - kMargin) {
        EndLine();
        space = 0;
    }
    m_space = false;
    // A word that goes on in the run before it joins that box, so that a
    // link's underline runs on under the blank between its words.
    if (m_lineFirst < m_boxes.size()) {
        Box& last = m_boxes.back();
        // The right edge must meet the cursor, which keeps apart words that a table cell's 12
        // pixel step separates. The owner must match too, because a hit on the box is answered
        // with that one element.
        if (last.kind == kText && last.font == font && last.colour == style.colour && last.element == owner &&
            last.rc.right == m_x && last.rc.bottom - last.rc.top == size.cy) {
            last.text += std::string(space > 0 ? 1 : 0, ' ') + word;
            last.rc.right += space + size.cx;
            m_x = last.rc.right;
            return;
        }
    }
    m_x += space;
    Place(size.cx, size.cy, Box{{}, kText, word, font, style.colour, owner, 0});
}

void CHtmlLayout::Text(const std::string& text, const Style& style, CHtmlElement* owner)
{
    // Preformatted text is cut at newlines only, and each piece goes to Word whole, with its
    // blanks inside. Carriage returns vanish and a tab becomes one blank. Text after the last
    // newline leaves its line open for what follows.
    if (style.pre) {
        size_t start = 0;
        for (;;) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            std::replace(line.begin(), line.end(), '\t', ' ');
            if (!line.empty())
                Word(line, style, owner);
            if (end == std::string::npos)
                break;
            if (m_lineFirst == m_boxes.size())
                m_y += HeadingPixels(0) + 2;  // an empty line
            else
                EndLine();
            start = end + 1;
        }
        return;
    }
    size_t i = 0;
    while (i < text.size()) {
        if (isspace(static_cast<unsigned char>(text[i]))) {
            // Only noted here, so a run of white space counts as one blank. The note outlasts this
            // call: in "a <B>b</B>" the blank after a is still there when b is placed.
            m_space = true;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !isspace(static_cast<unsigned char>(text[end])))
            ++end;
        Word(text.substr(i, end - i), style, owner);
        i = end;
    }
}

// Places a form control as one box on the line. Walk does not visit the children of a control, so
// its caption or text is collected here.
void CHtmlLayout::Field(CHtmlElement* e, const Style& style)
{
    HFONT font = Font(style);
    ::SelectObject(m_hdc, font);
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(m_hdc, &tm);
    const int fieldHeight = tm.tmHeight + 8;
    std::string type;
    e->GetAttribute("type", &type);
    for (char& c : type)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    Box box{{}, kField, std::string(), font, style.colour, e, 0};
    int cx = 150;
    int cy = fieldHeight;
    if (e->IsTag("INPUT")) {
        if (type == "hidden")
            return;
        if (type == "checkbox" || type == "radio") {
            box.kind = kCheck;
            box.state = (type == "radio" ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) |
                        (e->HasAttribute("checked") ? DFCS_CHECKED : 0);
            cx = cy = 13;
        } else if (type == "submit" || type == "button" || type == "reset") {
            box.kind = kButton;
            if (!e->GetAttribute("value", &box.text))
                box.text = type == "reset" ? "Reset" : "Submit";
        } else if (type == "image") {
            std::string alt;
            if (e->GetAttribute("alt", &alt))
                Text(alt, style, e);
            // An image button is not drawn as a control; its alt text flows like other text, with
            // the control as its owner.
            return;
        } else {
            e->GetAttribute("value", &box.text);
            if (type == "password")
                box.text.assign(box.text.size(), '*');
        }
    } else if (e->IsTag("TEXTAREA")) {
        box.text = e->GetInnerText();
        cx = 220;
        cy = 4 * tm.tmHeight + 8;
    } else if (e->IsTag("SELECT")) {
        for (int i = 0; i < e->GetChildCount(); ++i) {
            CHtmlElement* option = e->GetChild(i);
            // The first option with text is shown until a selected one replaces it; with several
            // selected, the last one wins.
            if (option->IsTag("OPTION") && (box.text.empty() || option->HasAttribute("selected")))
                box.text = option->GetInnerText();
        }
    } else {  // BUTTON
        box.kind = kButton;
        box.text = e->GetInnerText();
    }
    if (box.kind == kButton) {
        SIZE size = {};
        ::GetTextExtentPoint32A(m_hdc, box.text.c_str(), static_cast<int>(box.text.size()), &size);
        cx = size.cx + 20;
    }
    // A control cannot join an earlier box as words do, so the pending blank becomes a fixed 4
    // pixels, and 2 more after the box keep neighbours apart.
    int space = m_space && m_x > m_left ? 4 : 0;
    if (m_x > m_left && m_x + space + cx > m_width - kMargin) {
        EndLine();
        space = 0;
    }
    m_x += space;
    m_space = false;
    Place(cx, cy, std::move(box));
    m_x += 2;
}

// The style is passed by value, so a change made for this element reaches its subtree but not its
// siblings.
void CHtmlLayout::Walk(CHtmlElement* e, Style style, int depth)
{
    if (e->IsText()) {
        Text(e->GetText(), style, e->GetParent());
        return;
    }
    const std::string& tag = e->GetTagName();
    // Left out before an area is made, so such an element has no rectangle and cannot be hit by a
    // point.
    if (IsSkipped(tag) || IsHidden(e) || depth > 400)
        return;

    // The area is reserved before the children are walked, so parents stand before their
    // descendants, which ElementFromPoint relies on. It is kept as an index, since adding areas
    // may move the vector's storage.
    const size_t slot = m_areas.size();
    m_areas.emplace_back(e, RECT{});
    const size_t firstBox = m_boxes.size();
    const bool block = IsBlock(tag);
    const int savedLeft = m_left;
    int gap = 0;
    if (tag == "P" || tag == "UL" || tag == "OL" || tag == "DL" || tag == "TABLE" || tag == "PRE" ||
        tag == "BLOCKQUOTE" || tag == "HR")
        gap = HeadingPixels(0);
    else if (tag.size() == 2 && tag[0] == 'H' && tag[1] >= '1' && tag[1] <= '6')
        gap = HeadingPixels(tag[1] - '0') * 2 / 3;

    int top = m_y;
    if (block) {
        EndLine();
        // Nothing has been placed above the first content of a page, so no gap is asked for there.
        if (m_boxes.size() > 0)
            Gap(gap);
        // Place will add the pending gap when the first box comes, so the block's top is counted
        // from below it.
        top = m_y + m_gapDue;
    }

    if (tag.size() == 2 && tag[0] == 'H' && tag[1] >= '1' && tag[1] <= '6') {
        style.size = tag[1] - '0';
        style.bold = true;
    } else if (tag == "B" || tag == "STRONG" || tag == "TH") {
        style.bold = true;
    } else if (tag == "I" || tag == "EM" || tag == "CITE") {
        style.italic = true;
    } else if (tag == "U") {
        style.underline = true;
    } else if (tag == "PRE") {
        style.pre = true;
        style.mono = true;
    } else if (tag == "TT" || tag == "CODE") {
        style.mono = true;
    } else if (tag == "A" && e->HasAttribute("href")) {
        style.underline = true;
        style.colour = kLinkColour;
    } else if (tag == "FONT") {
        std::string colour;
        if (e->GetAttribute("color", &colour))
            ParseColour(colour, &style.colour);
    }

    if (tag == "UL" || tag == "OL" || tag == "BLOCKQUOTE" || tag == "DD") {
        // These tags are all blocks, so the line has just been closed and the cursor may move to
        // the new left edge.
        m_left += kIndent;
        m_x = m_left;
    }
    // A counter for each open list lets a nested OL start at 1 while the outer one later goes on
    // from its own number.
    if (tag == "OL")
        m_listCounters.push_back(0);

    if (tag == "BR") {
        // After text, a BR merely ends the line. On an empty line it adds height itself, 13 pixels
        // at the ordinary size, because EndLine would add none.
        if (m_lineFirst == m_boxes.size())
            m_y += HeadingPixels(style.size) + 2;
        EndLine();
    } else if (tag == "HR") {
        Place(std::max(m_width - kMargin - m_left, 1), 6, Box{{}, kRule, std::string(), NULL, 0, e, 0});
        EndLine();
    } else if (tag == "IMG") {
        std::string alt;
        if (e->GetAttribute("alt", &alt) && !alt.empty()) {
            Style altStyle = style;
            altStyle.italic = true;
            // Only plain black turns grey, so the alt text of an image inside a link keeps the
            // link colour.
            if (altStyle.colour == RGB(0, 0, 0))
                altStyle.colour = kAltColour;
            Text(alt, altStyle, e);
        }
    } else if (tag == "INPUT" || tag == "TEXTAREA" || tag == "SELECT" || tag == "BUTTON") {
        Field(e, style);
    } else {
        if (tag == "LI") {
            CHtmlElement* parent = e->GetParent();
            if (parent != nullptr && parent->IsTag("OL") && !m_listCounters.empty())
                Word(std::to_string(++m_listCounters.back()) + ".", style, e);
            else
                Word("\x95", style, e);
            // Puts a blank between the marker and the item's text.
            m_space = true;
        } else if ((tag == "TD" || tag == "TH") && m_x > m_left) {
            // There are no real columns: the cells of a row follow each other on the line, 12
            // pixels apart, and TR as a block starts the next row. The first cell stays at the
            // left edge.
            m_x += 12;
            m_space = false;
        }
        for (size_t i = 0; i < e->GetNodeCount(); ++i)
            Walk(e->GetNode(i), style, depth + 1);
    }

    if (tag == "OL")
        m_listCounters.pop_back();
    if (block) {
        EndLine();
        m_left = savedLeft;
        m_x = m_left;
        RECT rc = {savedLeft, top, m_width - kMargin, std::max(m_y, top)};
        // The body also covers the page margins, so a point there still finds it.
        if (tag == "BODY" || tag == "HTML")
            rc = {0, 0, m_width, std::max(m_y + kMargin, top)};
        m_areas[slot].second = rc;
        // Asked for after the rectangle is taken, so the space below a block is not part of its
        // area.
        Gap(gap);
    } else {
        // An inline element covers the union of the boxes placed since it began; one that wraps
        // gets a single rectangle around its lines. Without boxes it stays empty and no point
        // falls inside.
        RECT rc = {};
        for (size_t i = firstBox; i < m_boxes.size(); ++i) {
            const RECT& b = m_boxes[i].rc;
            if (i == firstBox)
                rc = b;
            else
                ::UnionRect(&rc, &rc, &b);
        }
        m_areas[slot].second = rc;
    }
    m_left = savedLeft;
}

// The clip is in window coordinates, the boxes in document coordinates; a box at 500 with the page
// scrolled by 480 is drawn at 20.
void CHtmlLayout::Paint(HDC hdc, int scrollY, const RECT& clip) const
{
    // Restoring the context at the end also deselects the cached fonts, which the destructor could
    // not delete while they were selected.
    const int saved = ::SaveDC(hdc);
    ::SetBkMode(hdc, TRANSPARENT);
    for (const Box& box : m_boxes) {
        RECT rc = box.rc;
        ::OffsetRect(&rc, 0, -scrollY);
        RECT meet;
        if (!::IntersectRect(&meet, &rc, &clip))
            continue;
        switch (box.kind) {
        case kText:
            ::SelectObject(hdc, box.font);
            ::SetTextColor(hdc, box.colour);
            ::TextOutA(hdc, rc.left, rc.top, box.text.c_str(), static_cast<int>(box.text.size()));
            break;
        case kField: {
            ::FillRect(hdc, &rc, ::GetSysColorBrush(COLOR_WINDOW));
            ::DrawEdge(hdc, &rc, EDGE_SUNKEN, BF_RECT);
            RECT text = rc;
            ::InflateRect(&text, -4, -3);
            ::SelectObject(hdc, box.font);
            ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
            const bool many = box.element != nullptr && box.element->IsTag("TEXTAREA");
            ::DrawTextA(hdc, box.text.c_str(), static_cast<int>(box.text.size()), &text,
                        many ? DT_WORDBREAK | DT_NOPREFIX
                             : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            break;
        }
        case kButton:
            ::DrawFrameControl(hdc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH);
            ::SelectObject(hdc, box.font);
            ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNTEXT));
            ::DrawTextA(hdc, box.text.c_str(), static_cast<int>(box.text.size()), &rc,
                        DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
            break;
        case kCheck:
            ::DrawFrameControl(hdc, &rc, DFC_BUTTON, box.state);
            break;
        case kRule:
            rc.top += 2;
            rc.bottom = rc.top + 2;
            ::DrawEdge(hdc, &rc, EDGE_ETCHED, BF_TOP);
            break;
        }
    }
    ::RestoreDC(hdc, saved);
}

// Takes document coordinates, so the caller adds the scroll position first. Boxes are tried before
// areas because they name the exact owner of the text or control.
CHtmlElement* CHtmlLayout::ElementFromPoint(POINT pt) const
{
    for (const Box& box : m_boxes) {
        if (::PtInRect(&box.rc, pt))
            return box.element;
    }
    const CHtmlElement* found = nullptr;
    for (const auto& area : m_areas) {
        // The search goes on after a hit: descendants come later in the list, so the last match is
        // the innermost one.
        if (::PtInRect(&area.second, pt))
            found = area.first;
    }
    return const_cast<CHtmlElement*>(found);
}

// The pointer is only compared, not followed. An element that was not laid out, such as a hidden
// one, gives an empty rectangle.
RECT CHtmlLayout::GetElementRect(const CHtmlElement* element) const
{
    for (const auto& area : m_areas) {
        if (area.first == element)
            return area.second;
    }
    return RECT{};
}
