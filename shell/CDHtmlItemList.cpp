/*
 * Runs a selectable list inside a browser page, each item being a child of the page's "inner"
 * element. Page events arrive through ExternalCall; a click goes on to SetCurSel, and Notify
 * reports each step to the parent as WM_NOTIFY. The selection and the item count live in this
 * object, not in the page, so items must be added with AddItem and cleared with ResetContent to
 * keep both in step. Attach comes first, as the item methods fail without the inner element.
 */
#include "CDHtmlItemList.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#ifndef _WIN64
static_assert(sizeof(NMDHTMLITEMLIST) == 28, "the notification record is 28 bytes");
#endif

namespace {

// The handlers the page's items call; this list answers OnClick and OnMouseOver.
const char kItemHandlers[] =
    " onclick=\"window.external.OnClick(this)\" onmouseover=\"window.external.OnMouseOver(this)\""
    " onmouseout=\"window.external.OnMouseOut(this)\"  onmousemove=\"window.external.OnMouseMove(this)\">";

}  // namespace

CDHtmlItemList::CDHtmlItemList() : m_nCurSel(-1), m_nCount(0) {}

// Detaches this object from the page, whose scripts would otherwise call into a destroyed one.
CDHtmlItemList::~CDHtmlItemList()
{
    if (CHtmlBrowser* browser = Browser())
        browser->SetExternal(nullptr);
}

BOOL CDHtmlItemList::Attach(HWND hWndControl, int nResourceId)
{
    const BOOL navigated = AttachAndNavigate(hWndControl, nResourceId);
    if (CHtmlBrowser* browser = Browser())
        browser->SetExternal(this);  // the page's window.external
    return navigated;
}

CHtmlElement* CDHtmlItemList::Inner()
{
    CHtmlElement* inner = nullptr;
    return GetElement(L"inner", &inner) ? inner : nullptr;
}

// Returns the parent's answer, or 0 without a parent, which callers take as consent. A null
// element is reported with index 0, so the receiver must test the pointer; an element without
// INDEX gives -1.
LRESULT CDHtmlItemList::Notify(int nCode, CHtmlElement* pElement1, CHtmlElement* pElement2)
{
    NMDHTMLITEMLIST record = {};
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
    record.hdr.code = static_cast<UINT>(nCode);
    record.pElement1 = pElement1;
    record.pElement2 = pElement2;
    record.nIndex2 = pElement2 != nullptr ? GetElementIndex(pElement2) : 0;
    record.nIndex1 = pElement1 != nullptr ? GetElementIndex(pElement1) : 0;
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent == NULL)
        return 0;
    return ::SendMessageA(hParent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

// The count before the insertion serves as both the INDEX attribute and the child position: the
// third item gets 2 and is looked up as child 2. The count grows only after the insertion
// succeeded. The text is parsed as HTML, so plain text must be escaped by the caller.
int CDHtmlItemList::AddItem(const char* lpszHtml)
{
    CHtmlElement* inner = Inner();
    if (inner == nullptr)
        return -1;
    const int index = m_nCount;
    std::string html = "<DIV INDEX=" + std::to_string(index) + kItemHandlers;
    html += lpszHtml != NULL ? lpszHtml : "";
    html += "</DIV>";
    if (!inner->InsertAdjacentHTML("beforeEnd", html))
        return -1;
    ++m_nCount;
    m_pBrowser->DocumentChanged();
    CHtmlElement* added = nullptr;
    GetChildElement(inner, index, &added);
    Notify(kItemAdded, nullptr, added);
    return index;
}

// Inserts into the body itself, so the item count and numbering stay as they are.
BOOL CDHtmlItemList::InsertHtmlAtTop(const char* lpszHtml)
{
    if (Browser() == nullptr || m_pBrowser->GetBody() == nullptr)
        return FALSE;
    if (!m_pBrowser->GetBody()->InsertAdjacentHTML("afterBegin", lpszHtml != NULL ? lpszHtml : ""))
        return FALSE;
    m_pBrowser->DocumentChanged();
    return TRUE;
}

void CDHtmlItemList::ResetContent()
{
    if (CHtmlElement* inner = Inner()) {
        inner->SetInnerHTML(std::string());
        m_pBrowser->DocumentChanged();
    }
    m_nCurSel = -1;
    m_nCount = 0;
}

// Asks the parent first; a nonzero answer keeps the old selection. The return value is the
// previous index either way, so it does not tell whether the change was made. A negative index
// clears the selection.
int CDHtmlItemList::SetCurSel(int nIndex)
{
    CHtmlElement* inner = Inner();
    if (inner == nullptr)
        return -1;
    const int previous = m_nCurSel;
    CHtmlElement* oldItem = nullptr;
    CHtmlElement* newItem = nullptr;
    if (m_nCurSel >= 0)
        GetChildElement(inner, m_nCurSel, &oldItem);
    if (nIndex >= 0)
        GetChildElement(inner, nIndex, &newItem);
    if (Notify(kSelectionChanging, oldItem, newItem) == 0) {
        m_nCurSel = nIndex;
        Notify(kSelectionChanged, oldItem, newItem);
    }
    return previous;
}

BOOL CDHtmlItemList::GetItemData(int nIndex, char* pBuffer, int nSize)
{
    CHtmlElement* inner = Inner();
    CHtmlElement* item = nullptr;
    std::string data;
    if (inner == nullptr || pBuffer == NULL || nSize <= 0 || !GetChildElement(inner, nIndex, &item) ||
        !item->GetAttribute("ITEMDATA", &data))
        return FALSE;
    // Longer data is cut and still returns TRUE: a buffer of 8 gets 7 characters and the
    // terminator. The check for nSize <= 0 above keeps nSize - 1 from wrapping.
    const size_t length = std::min(data.size(), static_cast<size_t>(nSize - 1));
    memcpy(pBuffer, data.data(), length);
    pBuffer[length] = '\0';
    return TRUE;
}

BOOL CDHtmlItemList::SetItemData(int nIndex, const char* lpszData)
{
    CHtmlElement* inner = Inner();
    CHtmlElement* item = nullptr;
    if (inner == nullptr || !GetChildElement(inner, nIndex, &item))
        return FALSE;
    item->SetAttribute("ITEMDATA", lpszData != NULL ? lpszData : "");
    return TRUE;
}

// Matches the whole text exactly, starting with nStart itself; pass the last hit plus 1 to
// continue.
int CDHtmlItemList::FindItemData(int nStart, const char* lpszData)
{
    CHtmlElement* inner = Inner();
    if (inner == nullptr || lpszData == NULL || nStart < 0 || nStart >= inner->GetChildCount())
        return -1;
    for (int i = nStart; i < inner->GetChildCount(); ++i) {
        std::string data;
        if (inner->GetChild(i)->GetAttribute("ITEMDATA", &data) && data == lpszData)
            return i;
    }
    return -1;
}

int CDHtmlItemList::GetElementIndex(CHtmlElement* pElement)
{
    std::string index;
    if (pElement == nullptr || !pElement->GetAttribute("INDEX", &index))
        return -1;
    return atoi(index.c_str());
}

// A nonzero answer from the parent stops the click from selecting. Clicking the selected item
// again sends only the click notification.
void CDHtmlItemList::OnElementClick(CHtmlElement* pElement)
{
    if (Notify(kItemClicked, nullptr, pElement) != 0)
        return;
    const int index = GetElementIndex(pElement);
    if (index != m_nCurSel)
        SetCurSel(index);
}

void CDHtmlItemList::OnElementMouseOver(CHtmlElement*) {}

// The items also call OnMouseOut and OnMouseMove; those names match nothing here and are ignored.
void CDHtmlItemList::ExternalCall(const std::string& name, CHtmlElement* pElement)
{
    if (name == "OnClick")
        OnElementClick(pElement);
    else if (name == "OnMouseOver")
        OnElementMouseOver(pElement);
}
