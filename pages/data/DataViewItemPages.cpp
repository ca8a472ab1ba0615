/*
 * Keeps one shared map from item type to page entry: setting a type swaps its entry and hands back
 * the old one, and finding returns a pointer into the map.
 */
#include "DataViewItemPages.h"

#include <map>

namespace {

std::map<int, DataViewItemPage>& Table()
{
    static std::map<int, DataViewItemPage> s_table;
    return s_table;
}

}  // namespace

DataViewItemPage SetDataViewItemPage(int type, const DataViewItemPage& page)
{
    std::map<int, DataViewItemPage>& table = Table();
    DataViewItemPage previous = {};
    auto it = table.find(type);
    if (it != table.end()) {
        previous = it->second;
        table.erase(it);
    }
    // An entry with neither function counts as empty, so the type stays erased even when
    // templateId is set.
    if (page.create || page.isAvailable)
        table[type] = page;
    return previous;
}

const DataViewItemPage* FindDataViewItemPage(int type)
{
    const std::map<int, DataViewItemPage>& table = Table();
    auto it = table.find(type);
    return it != table.end() ? &it->second : NULL;
}
