/*
 * Tests a sorted array of CObject pointers: where insertion puts equal keys, how sorting follows
 * the callback, who deletes the items, and which bytes an archive receives. The items count their
 * live instances in a static shared by the tests, so a test that checks the count sets it to zero
 * first. Items are handed over with new, except where the array is told not to own them.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CSortedObArray.h"

namespace {

// Counts live instances so deletions can be seen.
class CSortItem : public CObject
{
    DECLARE_SERIAL(CSortItem)
public:
    // The default arguments also make this the default constructor, which IMPLEMENT_SERIAL needs
    // to create items while loading.
    CSortItem(int key = 0, char tag = ' ') : m_key(key), m_tag(tag) { ++s_live; }
    ~CSortItem() override { --s_live; }
    // Only the key is stored, as four bytes; a loaded item has the blank tag.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << static_cast<LONG>(m_key);
        else
            ar >> m_key;
    }
    int m_key;
    char m_tag;
    static int s_live;
};
int CSortItem::s_live = 0;
IMPLEMENT_SERIAL(CSortItem, CObject, 1)

int CompareKeys(CObject* a, CObject* b, LPARAM user)
{
    // The keys here are small, so the difference cannot overflow. A user value of 1 turns the
    // order round.
    int d = static_cast<CSortItem*>(a)->m_key - static_cast<CSortItem*>(b)->m_key;
    return user == 1 ? -d : d;
}

std::string Tags(const CSortedObArray& arr)
{
    std::string s;
    for (INT_PTR i = 0; i < arr.GetSize(); i++)
        s += static_cast<CSortItem*>(arr[i])->m_tag;
    return s;
}

}  // namespace

TEST(SortedObArray, InsertSortedGoesBeforeEqualItems)
{
    CSortedObArray arr;
    EXPECT_EQ(arr.InsertSorted(new CSortItem(1, 'x')), -1);  // no callback: nothing inserted
    EXPECT_EQ(arr.GetSize(), 0);
    // Counting starts afresh here, so the zero at the end speaks only of the six items inserted
    // below.
    CSortItem::s_live = 0;

    arr.SetCompare(CompareKeys, 0);
    struct Step
    {
        int key;
        char tag;
        INT_PTR index;
    };
    // The tags grow as a, ba, bac, bdac, bedac, fbedac: d goes before a, and e before d, although
    // all three have key 5.
    const Step kSteps[] = {{5, 'a', 0}, {1, 'b', 0}, {9, 'c', 2}, {5, 'd', 1}, {5, 'e', 1}, {0, 'f', 0}};
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.tag);
        EXPECT_EQ(arr.InsertSorted(new CSortItem(s.key, s.tag)), s.index);
    }
    EXPECT_EQ(Tags(arr), "fbedac");
    arr.RemoveAll();
    EXPECT_EQ(CSortItem::s_live, 0);
}

TEST(SortedObArray, ShellSortOrders)
{
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        LPARAM user;
        bool callback;
        std::vector<int> want;
    };
    const Case kCases[] = {
        {"empty", {}, 0, true, {}},
        {"one", {3}, 0, true, {3}},
        {"no callback", {3, 1, 2}, 0, false, {3, 1, 2}},
        {"ascending", {5, 3, 9, 1, 7, 3, 0, 8, 2, 6, 4, 11, 10, 12, 15, 14, 13}, 0, true,
         {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"descending by user value", {1, 4, 2, 3}, 1, true, {4, 3, 2, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CSortedObArray arr;
        if (c.callback)
            arr.SetCompare(CompareKeys, c.user);
        // Add appends without looking at the order, so Sort starts from the sequence in the table;
        // without a callback it leaves that as it is.
        for (int k : c.keys)
            arr.Add(new CSortItem(k));
        arr.Sort();
        std::vector<int> got;
        for (INT_PTR i = 0; i < arr.GetSize(); i++)
            got.push_back(static_cast<CSortItem*>(arr[i])->m_key);
        EXPECT_EQ(got, c.want);
    }
}

TEST(SortedObArray, OwnershipDecidesWhatRemovalDeletes)
{
    CSortItem::s_live = 0;
    {
        CSortedObArray owning;
        for (char t : std::string("abcde"))
            owning.Add(new CSortItem(0, t));
        // Takes two items from index 1, b and c; five live items less two leaves three.
        owning.RemoveAt(1, 2);
        EXPECT_EQ(Tags(owning), "ade");
        EXPECT_EQ(CSortItem::s_live, 3);
        owning.DeleteItems();  // the slots stay
        EXPECT_EQ(owning.GetSize(), 3);
        EXPECT_EQ(CSortItem::s_live, 0);
        owning.RemoveAll();
        // Left in the array on purpose, so that leaving the scope gives the destructor something
        // to delete.
        owning.Add(new CSortItem(0, 'z'));
    }
    EXPECT_EQ(CSortItem::s_live, 0);  // the destructor deletes owned items

    // These live on the stack and must not be deleted by an array, so ownership is switched off
    // before they are added.
    CSortItem keep1(0, 'k');
    CSortItem keep2(0, 'l');
    {
        CSortedObArray borrowed;
        borrowed.SetOwnsItems(FALSE);
        borrowed.Add(&keep1);
        borrowed.Add(&keep2);
        borrowed.RemoveAt(0);
        EXPECT_EQ(Tags(borrowed), "l");
    }
    EXPECT_EQ(CSortItem::s_live, 2);
    EXPECT_EQ(keep1.m_tag, 'k');
}

TEST(SortedObArray, StoredAsAPlainObjectArray)
{
    CMemFile file;
    {
        CSortedObArray arr;
        arr.Add(new CSortItem(7));
        arr.Add(new CSortItem(8));
        // The archive buffers its output; its destructor at the end of this scope flushes it,
        // before the file's length is taken.
        CArchive ar(&file, CArchive::store);
        arr.Serialize(ar);
    }
    // The class name is written only once: 2 + 6 + 9 + 4 bytes up to the first key, then 2 + 4 for
    // the second item, 27 in all.
    const BYTE kWant[] = {
        0x02, 0x00,                          // element count
        0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00,  // new class: schema 1, name length 9
        'C', 'S', 'o', 'r', 't', 'I', 't', 'e', 'm',
        0x07, 0x00, 0x00, 0x00,  // first key
        0x01, 0x80,              // class index 1 again
        0x08, 0x00, 0x00, 0x00,  // second key
    };
    ASSERT_EQ(file.GetLength(), sizeof(kWant));
    BYTE got[sizeof(kWant)];
    file.SeekToBegin();
    file.Read(got, sizeof(got));
    EXPECT_EQ(memcmp(got, kWant, sizeof(kWant)), 0);

    file.SeekToBegin();
    CSortedObArray back;
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(static_cast<CSortItem*>(back[1])->m_key, 8);
}
