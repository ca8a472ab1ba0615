// Which item restore page the restore data view shows for an item type, and
// how the type takes part in the selection check before the restore starts.
// The item restore pages come with their data handlers; each registers its
// type here when it is built. A type without an entry shows nothing.
#pragma once
#include <afxwin.h>

#include <functional>

class CKPageDlg;

enum class RestoreCheck
{
    None,
    OnlyOne,      // at most one checked item of the type (Outlook profiles)
    NeedsTarget,  // the item's record must name a target (Outlook Express identities)
    AskPage,      // the item's page validates itself as when it is left for the start page
};

struct RestoreItemPage
{
    UINT templateId = 0;
    // A new page (not created); the inner host owns it.
    std::function<CKPageDlg*()> create;
    // For types with one page per record (profiles, identities): binds the
    // page, once shown, to the item's record and fills it. Empty for one
    // page per type.
    std::function<void(CKPageDlg* pPage, DWORD_PTR data)> bind;
    RestoreCheck check = RestoreCheck::None;
    // NeedsTarget: TRUE when the record has its target.
    std::function<BOOL(DWORD_PTR data)> hasTarget;
};

// Replaces the entry of the type; an entry without create removes it.
// Returns the previous one.
RestoreItemPage SetRestoreItemPage(int type, const RestoreItemPage& page);
// NULL when the type has no page.
const RestoreItemPage* FindRestoreItemPage(int type);
// The type's part in the selection check: its page's, else the built-in one
// (Outlook profiles: only one at a time).
RestoreCheck RestoreCheckOf(int type);
