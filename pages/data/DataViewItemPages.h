// Which item backup page the data view shows for a "My Profile" item type.
// The item pages come with their data handlers; each registers its type here
// when it is built. A type without an entry shows nothing.
#pragma once
#include <afxwin.h>

#include <functional>

class CKPageDlg;

struct DataViewItemPage
{
    UINT templateId;
    // A new page (not created); the inner host owns it.
    std::function<CKPageDlg*()> create;
    // For types with one page per record (profiles, identities): binds the
    // page to the item's record and fills it. Empty for one page per type.
    std::function<void(CKPageDlg* pPage, DWORD_PTR data)> bind;
    // For the mail and chat programs: whether the program is on this
    // computer. Empty means there is nothing to look for.
    std::function<BOOL()> isAvailable;
    // The name the engine's selection knows the item by (a profile's name,
    // an identity's key); empty for the types with one page.
    std::function<CString(DWORD_PTR data)> selectionName;
};

// Replaces the entry of the type; an empty entry removes it.
// Returns the previous one.
DataViewItemPage SetDataViewItemPage(int type, const DataViewItemPage& page);
// NULL when the type has no page.
const DataViewItemPage* FindDataViewItemPage(int type);
