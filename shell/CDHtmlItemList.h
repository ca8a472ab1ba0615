// A list whose items are DIV elements of an HTML page (resource 131 of the
// program file): items with an index and a data text, a current selection,
// and notifications to the parent window. Items live only in the page, so a
// navigation or a reset loses them.
#pragma once
#include "CWebBrowserWnd.h"

// WM_NOTIFY record of the list (28 bytes in the 32-bit program).
struct NMDHTMLITEMLIST
{
    NMHDR hdr;
    CHtmlElement* pElement1;  // the old item, or none
    CHtmlElement* pElement2;  // the new or clicked item
    int nIndex2;              // INDEX of pElement2: 0 without one, -1 when it has none
    int nIndex1;              // INDEX of pElement1, likewise
};

class CDHtmlItemList : public CWebBrowserWnd, private CHtmlBrowserEvents
{
public:
    enum {
        kPageResource = 131,
        kItemClicked = -2,          // none, the clicked item
        kSelectionChanging = -100,  // old, new; a non-zero answer keeps the old selection
        kSelectionChanged = -101,   // old, new
        kItemAdded = -104,          // none, the new item
    };

    CDHtmlItemList();
    ~CDHtmlItemList() override;

    BOOL Attach(HWND hWndControl, int nResourceId);
    // Appends an item holding lpszHtml; its index, -1 when the page has no
    // list or the insertion fails.
    int AddItem(const char* lpszHtml);
    BOOL InsertHtmlAtTop(const char* lpszHtml);
    void ResetContent();
    int GetCount() const { return m_nCount; }
    int GetCurSel() const { return m_nCurSel; }
    // The previous selection; -1 when the page has no list.
    int SetCurSel(int nIndex);
    // The item's data text, cut to nSize - 1 characters.
    BOOL GetItemData(int nIndex, char* pBuffer, int nSize);
    BOOL SetItemData(int nIndex, const char* lpszData);
    // The first item from nStart on whose data text is lpszData (exact), -1
    // when none is.
    int FindItemData(int nStart, const char* lpszData);
    static int GetElementIndex(CHtmlElement* pElement);

    void OnElementClick(CHtmlElement* pElement);
    void OnElementMouseOver(CHtmlElement* pElement);

private:
    CHtmlElement* Inner();
    LRESULT Notify(int nCode, CHtmlElement* pElement1, CHtmlElement* pElement2);
    void ExternalCall(const std::string& name, CHtmlElement* pElement) override;

    int m_nCurSel;
    int m_nCount;
};
