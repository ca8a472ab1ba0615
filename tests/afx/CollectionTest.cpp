/*
 * Pins down how the MFC array, list and map classes behave, from single edits up to the exact
 * bytes they write to an archive. Most tests are tables: a case builds or edits a fresh
 * collection, and the result is flattened into a std::vector by Contents, Backwards or Keys so
 * that GoogleTest can compare and print it. The serialization tests go through Store and Load,
 * which run Serialize over a memory file, while Bytes and Text assemble the expected streams. Map
 * expectations depend on insertion order as well as on the hash, so reordering the insertions in a
 * test changes what it must expect.
 */
#include <afx.h>
#include <afxtempl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the half-open range from GetData() to GetData() + GetSize(). An empty array gives two
// equal pointers and so an empty vector.
std::vector<DWORD> Contents(const CDWordArray& a)
{
    return std::vector<DWORD>(a.GetData(), a.GetData() + a.GetSize());
}

// GetNext returns the text at pos and then moves pos on, to NULL after the tail. An empty list
// starts at NULL, so the loop body is skipped.
std::vector<std::string> Contents(const CStringList& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;)
        out.push_back(std::string(list.GetNext(pos)));
    return out;
}

// Walks the links in the other direction. Comparing this with Contents catches an insertion that
// joined the forward links but not the backward ones.
std::vector<std::string> Backwards(const CStringList& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetTailPosition(); pos != NULL;)
        out.push_back(std::string(list.GetPrev(pos)));
    return out;
}

// Works for maps with CString keys. BASE_VALUE supplies the value type that GetNextAssoc fills in,
// so one template serves both object and string maps. The keys come back in iteration order,
// unsorted, because that order is what the tests check.
template<class MAP>
std::vector<std::string> Keys(const MAP& map)
{
    std::vector<std::string> out;
    CString key;
    typename MAP::BASE_VALUE value;
    for (POSITION pos = map.GetStartPosition(); pos != NULL;) {
        map.GetNextAssoc(pos, key, value);
        out.push_back(std::string(key));
    }
    return out;
}

}  // namespace

// An insertion past the end first fills the gap with zeros: InsertAt(5, 7, 2) on three elements
// zeroes indexes 3 and 4, then puts 7 at 5 and 6. The self-insert and self-append cases need the
// source elements to survive the array's own growth. Append returns the index of the first added
// element, here the old size 3.
TEST(Collections, ArrayEditsGrowInsertAndRemove)
{
    struct Case
    {
        const char* name;
        std::function<void(CDWordArray&)> edit;  // applied to {1, 2, 3}
        std::vector<DWORD> want;
    } const kCases[] = {
        {"SetAtGrow past the end zero-fills", [](CDWordArray& a) { a.SetAtGrow(5, 9); }, {1, 2, 3, 0, 0, 9}},
        {"SetSize shrinks", [](CDWordArray& a) { a.SetSize(1); }, {1}},
        {"SetSize grows with zeros", [](CDWordArray& a) { a.SetSize(4, 100); }, {1, 2, 3, 0}},
        {"InsertAt middle, three copies", [](CDWordArray& a) { a.InsertAt(1, 7, 3); }, {1, 7, 7, 7, 2, 3}},
        {"InsertAt the end", [](CDWordArray& a) { a.InsertAt(3, 7); }, {1, 2, 3, 7}},
        {"InsertAt past the end", [](CDWordArray& a) { a.InsertAt(5, 7, 2); }, {1, 2, 3, 0, 0, 7, 7}},
        {"InsertAt front, no copies", [](CDWordArray& a) { a.InsertAt(0, 7, 0); }, {1, 2, 3}},
        {"InsertAt an array", [](CDWordArray& a) {
             // The whole of b goes in at index 1, so 2 and 3 move up by two places.
             CDWordArray b;
             b.Add(8);
             b.Add(9);
             a.InsertAt(1, &b);
         }, {1, 8, 9, 2, 3}},
        {"InsertAt itself", [](CDWordArray& a) { a.InsertAt(1, &a); }, {1, 1, 2, 3, 2, 3}},
        {"RemoveAt a range", [](CDWordArray& a) { a.RemoveAt(0, 2); }, {3}},
        {"RemoveAt the last", [](CDWordArray& a) { a.RemoveAt(2); }, {1, 2}},
        {"RemoveAt nothing at the end", [](CDWordArray& a) { a.RemoveAt(3, 0); }, {1, 2, 3}},
        {"Append itself", [](CDWordArray& a) { EXPECT_EQ(3, a.Append(a)); }, {1, 2, 3, 1, 2, 3}},
        {"Copy", [](CDWordArray& a) {
             // Copy replaces the contents and the size, so three elements become one.
             CDWordArray b;
             b.Add(5);
             a.Copy(b);
         }, {5}},
        {"RemoveAll", [](CDWordArray& a) { a.RemoveAll(); }, {}},
        {"ElementAt and operator[] write", [](CDWordArray& a) {
             // ElementAt and operator[] yield references, so assigning through them changes the
             // array itself.
             a.ElementAt(0) = 10;
             a[2] = 30;
             a.SetAt(1, 20);
         }, {10, 20, 30}},
        {"FreeExtra keeps the elements", [](CDWordArray& a) {
             // Growing to 100 and shrinking to 2 leaves spare room for FreeExtra to give back. The
             // first two elements must outlive that reallocation.
             a.SetSize(100);
             a.SetSize(2);
             a.FreeExtra();
         }, {1, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDWordArray a;
        for (DWORD v : {1, 2, 3})
            a.Add(v);
        c.edit(a);
        EXPECT_EQ(c.want, Contents(a));
        // The upper bound is the last valid index, which makes it -1 for the array that RemoveAll
        // emptied.
        EXPECT_EQ(a.GetSize() - 1, a.GetUpperBound());
        EXPECT_EQ(a.GetSize(), a.GetCount());
    }
}

// A bad argument must throw before anything is changed. The range counts as well as the start:
// RemoveAt(2, 2) begins at a valid index but would reach 4 in an array of 3. GetAt(3) is the first
// index past the end.
TEST(Collections, ArrayRejectsBadIndexes)
{
    struct Case
    {
        const char* name;
        std::function<void(CDWordArray&)> edit;  // applied to {1, 2, 3}
    } const kCases[] = {
        {"GetAt past the end", [](CDWordArray& a) { a.GetAt(3); }},
        {"GetAt negative", [](CDWordArray& a) { a.GetAt(-1); }},
        {"SetAt past the end", [](CDWordArray& a) { a.SetAt(3, 0); }},
        {"RemoveAt past the end", [](CDWordArray& a) { a.RemoveAt(2, 2); }},
        {"RemoveAt negative count", [](CDWordArray& a) { a.RemoveAt(0, -1); }},
        {"SetSize negative", [](CDWordArray& a) { a.SetSize(-1); }},
        {"InsertAt negative", [](CDWordArray& a) { a.InsertAt(-1, 5); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDWordArray a;
        for (DWORD v : {1, 2, 3})
            a.Add(v);
        bool thrown = false;
        try {
            c.edit(a);
        } catch (CException* e) {
            // MFC exceptions are thrown as pointers, so the handler has to release the object with
            // Delete.
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown);
        // Checked after the throw, to show that the failed call left both size and elements alone.
        EXPECT_EQ((std::vector<DWORD>{1, 2, 3}), Contents(a));
    }
}

// CString elements own their text, so moving or removing them wrongly shows up as a damaged
// string. The size runs 300, 301 after the Add, 303 after the double insert and 203 after the
// removal.
TEST(Collections, ArrayOfStringsKeepsTextsAcrossGrowth)
{
    CArray<CString, const CString&> a;
    for (int i = 0; i < 300; i++) {
        CString s;
        s.Format("text number %d, long enough to live outside any small buffer", i);
        a.Add(s);
    }
    a.Add(a[0]);  // a reference into the array while it grows
    // The argument refers to an element of the same array, which InsertAt shifts and may
    // reallocate, so the value has to be secured first. Afterwards text 0 is at index 0, two
    // copies of text 299 at 1 and 2, and text 1 at 3.
    a.InsertAt(1, a[299], 2);
    // Drops texts 1 to 100, which brings text 101 to index 3. The copy of text 0 added at the end
    // becomes index 202.
    a.RemoveAt(3, 100);
    ASSERT_EQ(203, a.GetSize());
    EXPECT_STREQ("text number 0, long enough to live outside any small buffer", a[0]);
    EXPECT_STREQ("text number 299, long enough to live outside any small buffer", a[1]);
    EXPECT_STREQ("text number 299, long enough to live outside any small buffer", a[2]);
    EXPECT_STREQ("text number 101, long enough to live outside any small buffer", a[3]);
    EXPECT_STREQ("text number 0, long enough to live outside any small buffer", a[202]);

    CStringArray names;
    names.Add("one");
    // Index 1 is skipped over by the growth and must hold a constructed, empty CString.
    names.SetAtGrow(2, CString("three"));
    EXPECT_STREQ("", names[1]);
    EXPECT_EQ(2, names.GetUpperBound());
}

namespace {

// A small serializable object whose number tells one instance from another. The archive creates
// instances itself while loading, which is why the class has a default constructor.
class CCollItem : public CObject
{
    DECLARE_SERIAL(CCollItem)
public:
    CCollItem() = default;
    explicit CCollItem(DWORD n) : m_n(n) {}
    void Serialize(CArchive& ar) override;
    DWORD m_n = 0;
};

// Schema number 0 and the class name become part of the stored bytes that the object map test
// spells out, so changing either breaks that expectation.
IMPLEMENT_SERIAL(CCollItem, CObject, 0)

void CCollItem::Serialize(CArchive& ar)
{
    // One function serves both directions. It transfers just the 32-bit number, so an object's own
    // data takes four bytes in the stream.
    if (ar.IsStoring())
        ar << m_n;
    else
        ar >> m_n;
}

}  // namespace

// The typed wrappers add casts over the untyped collections. They hold plain pointers and do not
// delete them, so objects on the stack can be stored.
TEST(Collections, TypedPointerCollections)
{
    CCollItem one(1), two(2), three(3);

    CTypedPtrArray<CObArray, CCollItem*> items;
    items.Add(&one);
    items.Add(&three);
    items.InsertAt(1, &two);
    // Packs the order into one number: 1, then 12, then 123. A wrong order or a missing element
    // gives a different value.
    DWORD sum = 0;
    for (INT_PTR i = 0; i < items.GetSize(); i++)
        sum = sum * 10 + items[i]->m_n;
    EXPECT_EQ(123u, sum);
    items.ElementAt(0) = &three;
    EXPECT_EQ(&three, items.GetAt(0));

    CTypedPtrList<CObList, CCollItem*> list;
    list.AddTail(&two);
    list.AddHead(&one);
    EXPECT_EQ(&one, list.GetHead());
    EXPECT_EQ(&two, list.RemoveTail());

    CTypedPtrMap<CMapStringToOb, CString, CCollItem*> map;
    map.SetAt("two", &two);
    map["three"] = &three;
    CCollItem* found = NULL;
    EXPECT_TRUE(map.Lookup("two", found));
    EXPECT_EQ(&two, found);
    // "one" was put in the list but not in this map, so the lookup has to fail.
    EXPECT_FALSE(map.Lookup("one", found));
}

TEST(Collections, ListIteratesBothWaysAndRemovesWhileIterating)
{
    CStringList list;
    list.AddTail("b");
    list.AddHead("a");
    // The position stays valid while neighbours are inserted around it, so the next two insertions
    // can both use it.
    POSITION posC = list.AddTail("c");
    list.InsertBefore(posC, "b2");
    list.InsertAfter(posC, "d");
    list.InsertBefore(NULL, "0");  // a null position: the head
    list.InsertAfter(NULL, "e");   // and the tail
    EXPECT_EQ((std::vector<std::string>{"0", "a", "b", "b2", "c", "d", "e"}), Contents(list));
    EXPECT_EQ((std::vector<std::string>{"e", "d", "c", "b2", "b", "a", "0"}), Backwards(list));
    EXPECT_EQ(7, list.GetCount());

    // GetNext moves on before the element is removed.
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;) {
        POSITION here = pos;
        // The length is read from the returned text before RemoveAt frees that element. The
        // one-letter texts go and "b2", with length 2, stays.
        if (list.GetNext(pos).GetLength() == 1)
            list.RemoveAt(here);
    }
    EXPECT_EQ((std::vector<std::string>{"b2"}), Contents(list));
    EXPECT_EQ(1, list.GetSize());
    // Removing the last remaining element has to clear both the head and the tail.
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(NULL, list.GetHeadPosition());
    EXPECT_EQ(NULL, list.GetTailPosition());
}

TEST(Collections, ListFindAndWholeListEdits)
{
    CStringList list;
    for (const char* s : {"x", "y", "x", "z"})
        list.AddTail(s);

    POSITION first = list.Find("x");
    ASSERT_NE(nullptr, first);
    // The search begins after the given position, not at it. Passing the first match therefore
    // finds the "x" at index 2, and passing that one finds nothing.
    POSITION second = list.Find("x", first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(list.FindIndex(2), second);
    EXPECT_EQ(NULL, list.Find("x", second));
    EXPECT_EQ(NULL, list.Find("X"));  // case counts
    EXPECT_EQ(NULL, list.FindIndex(4));
    EXPECT_EQ(NULL, list.FindIndex(-1));
    // Replaces the text in place, so the position still refers to the same element.
    list.SetAt(second, "w");
    EXPECT_STREQ("w", list.GetAt(second));

    CStringList other;
    other.AddTail("1");
    other.AddTail("2");
    // The added list keeps its own order at the head: "1", "2", not "2", "1".
    list.AddHead(&other);
    list.AddTail(&other);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "x", "y", "w", "z", "1", "2"}), Contents(list));
    // Appending a list to itself must stop after the 8 elements it had at the start; following the
    // growing tail would not end. The result is 16.
    list.AddTail(&list);
    EXPECT_EQ(16, list.GetCount());

    // The doubled list starts with "1" and ends with "2". Taking one from each end leaves "2" in
    // front and "1" at the back.
    EXPECT_STREQ("1", list.RemoveHead());
    EXPECT_STREQ("2", list.RemoveTail());
    EXPECT_STREQ("2", list.GetHead());
    EXPECT_STREQ("1", list.GetTail());
    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());

    bool thrown = false;
    try {
        // An empty list has no head to return, so this throws a CException.
        list.RemoveHead();
    } catch (CException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);

    CObList objects;
    // CObList compares pointers, not contents. The object a sits at indexes 0 and 2, and a search
    // starting after the head must find index 2.
    CCollItem a(1), b(2);
    objects.AddTail(&a);
    objects.AddTail(&b);
    objects.AddTail(&a);
    EXPECT_EQ(objects.FindIndex(1), objects.Find(&b));
    EXPECT_EQ(objects.FindIndex(2), objects.Find(&a, objects.GetHeadPosition()));
}

// Iteration order of a text map: buckets in order, each chain newest first;
// bucket = hash % table size, hash = hash * 33 + (signed) char. Orders worked
// out by hand from that rule (bucket in the comments).
TEST(Collections, MapIteratesInHashOrder)
{
    // Keys with bytes of 0x80 and above show that the char is signed: "\x80" hashes to 4294967168,
    // which is bucket 0 of 31, while an unsigned 128 would land in bucket 4 beside "a". One
    // literal is written in two pieces because the letters b and e would otherwise be read as more
    // hex digits of \xFC.
    const char* const kKeys[] = {"a", "r", "C:\\DATA", "\xE9t\xE9", "\x80", "", "Zeta", "path\\\xFC" "ber", "MIX\xFF"};
    struct Case
    {
        UINT hashSize;  // 0: the default
        BOOL allocNow;
        std::vector<std::string> want;
    } const kCases[] = {
        {0, TRUE,
         {"",                   // 0
          "C:\\DATA",           // 8
          "MIX\xFF", "Zeta", "\x80", "\xE9t\xE9",  // 9, newest first
          "path\\\xFC" "ber", "r", "a"}},          // 12
        {7, FALSE,
         {"", "\xE9t\xE9", "C:\\DATA",       // 0
          "path\\\xFC" "ber", "\x80", "r",   // 2
          "MIX\xFF",                         // 3
          "Zeta",                            // 4
          "a"}},                             // 6
        {31, TRUE,
         {"", "\x80",         // 0
          "a",                // 4
          "path\\\xFC" "ber", // 16
          "C:\\DATA",         // 17
          "r",                // 21
          "Zeta",             // 27
          "\xE9t\xE9",        // 28
          "MIX\xFF"}},        // 29
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hashSize);
        CMapStringToOb map;
        EXPECT_EQ(17u, map.GetHashTableSize());
        // The table size has to be set while the map is still empty, since entries are placed by
        // it.
        if (c.hashSize != 0)
            map.InitHashTable(c.hashSize, c.allocNow);
        EXPECT_EQ(c.hashSize != 0 ? c.hashSize : 17u, map.GetHashTableSize());
        // Only the keys matter here, so the values are null. The order of insertion decides the
        // order within a chain: "a", "r" and the "path" key come back reversed.
        for (const char* key : kKeys)
            map.SetAt(key, NULL);
        EXPECT_EQ(c.want, Keys(map));
        EXPECT_EQ(9, map.GetCount());
    }
}

TEST(Collections, MapReplaceKeepsPlaceAndRemoveThenAddMovesToChainHead)
{
    CMapStringToString map;
    for (const char* key : {"a", "r", "C:\\DATA"})  // a and r share bucket 12 of 17
        map[key] = "old";
    EXPECT_EQ((std::vector<std::string>{"C:\\DATA", "r", "a"}), Keys(map));

    // Replacing a value leaves the entry where it is in its chain.
    map.SetAt("a", "new");
    EXPECT_EQ((std::vector<std::string>{"C:\\DATA", "r", "a"}), Keys(map));
    CString value;
    EXPECT_TRUE(map.Lookup("a", value));
    EXPECT_STREQ("new", value);

    EXPECT_TRUE(map.RemoveKey("a"));
    EXPECT_FALSE(map.RemoveKey("a"));
    EXPECT_FALSE(map.Lookup("a", value));
    // The key was removed, so this creates a new entry at the head of bucket 12, in front of "r".
    // "C:\\DATA" still comes first because its bucket is 8.
    map["a"] = "again";
    EXPECT_EQ((std::vector<std::string>{"C:\\DATA", "a", "r"}), Keys(map));

    // Removing the entry just returned does not disturb the iteration.
    CString key;
    for (POSITION pos = map.GetStartPosition(); pos != NULL;) {
        // By the time RemoveKey runs, pos already refers to the following entry or is NULL, and
        // key is a separate copy.
        map.GetNextAssoc(pos, key, value);
        map.RemoveKey(key);
    }
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(NULL, map.GetStartPosition());

    map.RemoveAll();
    // The emptied map can take a new table size and be filled again.
    map.InitHashTable(5);
    map["x"] = "1";
    EXPECT_EQ(1, map.GetSize());
    EXPECT_EQ(5u, map.GetHashTableSize());
}

// The address is divided by 16 before the modulo, so its low four bits do not affect the bucket.
// The keys are made-up addresses that the test compares but does not dereference.
TEST(Collections, PointerMapHashesTheAddressByItsSixteenthParts)
{
    CMapPtrToPtr map;
    // Buckets of 17: 0x10 -> 1, 0x120 -> 1 (18 % 17), 0x20 -> 2, 0x05 -> 0.
    void* const kKeys[] = {(void*)0x10, (void*)0x20, (void*)0x120, (void*)0x05};
    for (void* key : kKeys)
        map[key] = key;
    std::vector<UINT_PTR> order;
    void* key;
    void* value;
    for (POSITION pos = map.GetStartPosition(); pos != NULL;) {
        map.GetNextAssoc(pos, key, value);
        EXPECT_EQ(key, value);
        order.push_back((UINT_PTR)key);
    }
    // 0x120 was added after 0x10 and shares bucket 1 with it, so it comes first there.
    EXPECT_EQ((std::vector<UINT_PTR>{0x05, 0x120, 0x10, 0x20}), order);
    void* found = NULL;
    EXPECT_TRUE(map.Lookup((void*)0x120, found));
    // 0x121 falls into the same bucket as 0x120, because 0x121 / 16 is also 18. The lookup must
    // compare the full key.
    EXPECT_FALSE(map.Lookup((void*)0x121, found));
}

namespace {

std::vector<BYTE> Store(CObject& ob)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ob.Serialize(ar);
    // The archive buffers its output, so closing it has to come before the length is taken.
    // Writing leaves the file position at the end, hence the seek before reading.
    ar.Close();
    std::vector<BYTE> out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// The bytes are taken by value because CMemFile needs a writable buffer, and the parameter
// outlives the file attached to it. An exception from Serialize passes through to the caller,
// which the damaged-count test relies on.
void Load(CObject& ob, std::vector<BYTE> bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    ob.Serialize(ar);
    ar.Close();
}

std::vector<BYTE> Bytes(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const std::vector<BYTE>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Leaves out the final NUL, since stored strings carry a length in front instead.
std::vector<BYTE> Text(const char* s)
{
    return std::vector<BYTE>(s, s + strlen(s));
}

}  // namespace

TEST(Collections, StoredFormOfTextsAndNumbers)
{
    struct Case
    {
        const char* name;
        // A function rather than ready bytes, so a case does its storing inside the loop, under
        // its own trace.
        std::function<std::vector<BYTE>()> store;
        std::vector<BYTE> want;
    } const kCases[] = {
        {"CStringList head to tail", [] {
             CStringList list;
             list.AddTail("ab");
             list.AddTail("");
             list.AddHead("xyz");
             return Store(list);
         }, Bytes({{0x03, 0x00},                 // count
                   {0x03}, Text("xyz"),          // length byte, text
                   {0x02}, Text("ab"),
                   {0x00}})},
        {"CStringArray", [] {
             CStringArray a;
             a.Add("C:\\");
             a.Add("d");
             return Store(a);
         }, Bytes({{0x02, 0x00}, {0x03}, Text("C:\\"), {0x01}, Text("d")})},
        {"CDWordArray", [] {
             CDWordArray a;
             a.Add(1);
             // Four different bytes make the byte order visible; 1 alone would not tell the middle
             // bytes apart.
             a.Add(0x12345678);
             return Store(a);
         }, {0x02, 0x00,                  // count
             0x01, 0x00, 0x00, 0x00,      // little-endian
             0x78, 0x56, 0x34, 0x12}},
        {"CWordArray", [] {
             CWordArray a;
             a.Add(0xABCD);
             return Store(a);
         }, {0x01, 0x00, 0xCD, 0xAB}},
        {"CByteArray", [] {
             CByteArray a;
             a.Add(0x80);
             a.Add(0x01);
             return Store(a);
         }, {0x02, 0x00, 0x80, 0x01}},
        {"Empty CStringList", [] {
             CStringList list;
             return Store(list);
         }, {0x00, 0x00}},
        {"CMapStringToString in iteration order", [] {
             CMapStringToString map;
             // Added first but stored second, because Serialize follows the buckets rather than
             // the order of insertion.
             map["a"] = "1";        // bucket 12
             map["C:\\DATA"] = "";  // bucket 8
             return Store(map);
         }, Bytes({{0x02, 0x00},
                   {0x07}, Text("C:\\DATA"), {0x00},   // key, value
                   {0x01}, Text("a"), {0x01}, Text("1")})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, c.store());
    }
}

// A count below 0xFFFF is stored in two bytes. 0xFFFF itself marks a four-byte count, which 65536
// elements need.
TEST(Collections, CountOfFullSizeTakesTheLongForm)
{
    CByteArray a;
    a.SetSize(0x10000);
    // Marks the last element, so a load that cuts the count or the data short is noticed.
    a[0xFFFF] = 0x5A;
    std::vector<BYTE> bytes = Store(a);
    ASSERT_EQ(2u + 4u + 0x10000u, bytes.size());
    // 0xFFFF, then the count as a u32.
    EXPECT_EQ((std::vector<BYTE>{0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}), std::vector<BYTE>(bytes.begin(), bytes.begin() + 6));
    EXPECT_EQ(0x5A, bytes.back());

    CByteArray back;
    Load(back, bytes);
    ASSERT_EQ(0x10000, back.GetSize());
    EXPECT_EQ(0x5A, back[0xFFFF]);
    EXPECT_EQ(0, back[0xFFFE]);
}

// The first object of a class brings the class description with it; later ones refer to it by
// number, with the high bit set. The archive numbers classes and objects in one sequence.
TEST(Collections, MapOfObjectsStoredFormAndRoundTrip)
{
    CCollItem seven(7), eight(8);
    CMapStringToOb map;
    // The three keys are added in the order of their buckets, so the stream follows the lines
    // below.
    map[""] = &seven;        // bucket 0
    map["C:\\DATA"] = &eight;  // bucket 8
    map["a"] = NULL;         // bucket 12
    const std::vector<BYTE> kWant = Bytes({
        {0x03, 0x00},                    // count
        {0x00},                          // key ""
        {0xFF, 0xFF,                     // new class
         0x00, 0x00,                     // schema 0
         0x09, 0x00}, Text("CCollItem"), // name length, name
        {0x07, 0x00, 0x00, 0x00},        // the object's u32
        {0x07}, Text("C:\\DATA"),
        {0x01, 0x80},                    // class 1 again (the first object took 2)
        {0x08, 0x00, 0x00, 0x00},
        {0x01}, Text("a"),
        {0x00, 0x00},                    // null
    });
    EXPECT_EQ(kWant, Store(map));

    CMapStringToOb back;
    // Loading creates new objects on the heap. The map does not own them, so the test deletes them
    // after checking.
    Load(back, kWant);
    EXPECT_EQ((std::vector<std::string>{"", "C:\\DATA", "a"}), Keys(back));
    CObject* ob = NULL;
    ASSERT_TRUE(back.Lookup("", ob));
    ASSERT_TRUE(ob != NULL && ob->IsKindOf(RUNTIME_CLASS(CCollItem)));
    EXPECT_EQ(7u, static_cast<CCollItem*>(ob)->m_n);
    delete ob;
    ASSERT_TRUE(back.Lookup("C:\\DATA", ob));
    ASSERT_TRUE(ob != NULL && ob->IsKindOf(RUNTIME_CLASS(CCollItem)));
    EXPECT_EQ(8u, static_cast<CCollItem*>(ob)->m_n);
    delete ob;
    // The lookup succeeds although the value is null: a present key with a null object differs
    // from a missing key.
    ASSERT_TRUE(back.Lookup("a", ob));
    EXPECT_EQ(NULL, ob);
}

TEST(Collections, LoadingListsAppendsAndArraysReplace)
{
    CStringList list;
    list.AddTail("one");
    list.AddTail("two");
    std::vector<BYTE> listBytes = Store(list);
    CStringList into;
    into.AddTail("kept");
    Load(into, listBytes);
    EXPECT_EQ((std::vector<std::string>{"kept", "one", "two"}), Contents(into));

    CDWordArray a;
    // 12000 bytes of elements, more than MFC's default archive buffer of 4096, so loading has to
    // cross buffer ends.
    for (DWORD v = 0; v < 3000; v++)
        a.Add(v * 7);
    std::vector<BYTE> arrayBytes = Store(a);
    CDWordArray back;
    // This element must be gone after loading, unlike "kept" in the list above.
    back.Add(99);
    Load(back, arrayBytes);
    EXPECT_EQ(Contents(a), Contents(back));

    CObArray objects;
    CCollItem one(1);
    objects.Add(&one);
    objects.Add(NULL);
    objects.Add(&one);  // the same object twice: a back-reference
    CObArray objectsBack;
    Load(objectsBack, Store(objects));
    ASSERT_EQ(3, objectsBack.GetSize());
    EXPECT_EQ(NULL, objectsBack[1]);
    // Both slots point to one loaded object, so it is deleted once.
    EXPECT_EQ(objectsBack[0], objectsBack[2]);
    EXPECT_EQ(1u, static_cast<CCollItem*>(objectsBack[0])->m_n);
    delete objectsBack[0];
}

// The count comes from the stream and cannot be believed before the data is there. The first case
// claims 0x7FFFFFFF numbers with four bytes left; the second claims 16 with room for 2.
TEST(Collections, DamagedCountsThrowInsteadOfAllocating)
{
    struct Case
    {
        const char* name;
        // Creates a new collection for the case; the unique_ptr in the loop frees it even when
        // loading throws.
        std::function<CObject*()> make;
        std::vector<BYTE> bytes;
    } const kCases[] = {
        {"huge long count", [] { return new CDWordArray; }, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
        {"count beyond the numbers", [] { return new CDWordArray; }, {0x10, 0x00, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"count beyond the texts", [] { return new CStringArray; }, {0xF0, 0xFF, 0x01, 'x'}},
        {"list count beyond the texts", [] { return new CStringList; }, {0x03, 0x00, 0x01, 'x'}},
        {"map count beyond the entries", [] { return new CMapStringToString; }, {0x02, 0x00, 0x01, 'k', 0x01, 'v'}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CObject> ob(c.make());
        bool thrown = false;
        try {
            // Only a CArchiveException is accepted. Running out of memory on a huge count would
            // raise another type and fail the test.
            Load(*ob, c.bytes);
        } catch (CArchiveException* e) {
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown);
    }
}
