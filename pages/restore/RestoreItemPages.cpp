/*
 * Keeps one registered page entry per item type in a map shared by the whole program, and answers
 * which page and which selection check a type has.
 */
#include "RestoreItemPages.h"

#include <map>

namespace {

const int kTypeOutlookProfile = 3;

std::map<int, RestoreItemPage>& Table()
{
    // Built at the first call, so types can register even during static initialisation.
    static std::map<int, RestoreItemPage> s_table;
    return s_table;
}

}  // namespace

RestoreItemPage SetRestoreItemPage(int type, const RestoreItemPage& page)
{
    std::map<int, RestoreItemPage>& table = Table();
    RestoreItemPage previous;
    auto it = table.find(type);
    if (it != table.end()) {
        previous = it->second;
        table.erase(it);
    }
    if (page.create)
        table[type] = page;
    return previous;
}

// The pointer refers into the map and is valid only until the type's entry is replaced or removed.
const RestoreItemPage* FindRestoreItemPage(int type)
{
    const std::map<int, RestoreItemPage>& table = Table();
    auto it = table.find(type);
    return it != table.end() ? &it->second : NULL;
}

RestoreCheck RestoreCheckOf(int type)
{
    // Two profiles cannot be restored in one run, whatever page shows them.
    if (type == kTypeOutlookProfile)
        return RestoreCheck::OnlyOne;
    const RestoreItemPage* pEntry = FindRestoreItemPage(type);
    return pEntry != NULL ? pEntry->check : RestoreCheck::None;
}
