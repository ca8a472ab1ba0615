/*
 * Checks the byte format of CArchive in both directions: values, texts, counts, objects with their
 * class records, and the exceptions for damaged input. Most tests write through Store, compare the
 * bytes with a literal list and read them back through Load; LoadCause turns a failed load into a
 * number that a table can hold. Three small serializable classes supply the objects. Classes and
 * objects share one running index within an archive, so the expected bytes depend on the order in
 * which things are written.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

// A payload of four bytes under schema 1. The default argument also makes this the default
// constructor that DECLARE_SERIAL needs to create an object while loading.
class CArTestPoint : public CObject
{
    DECLARE_SERIAL(CArTestPoint)
public:
    explicit CArTestPoint(LONG x = 0) : m_x(x) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_x;
        else
            ar >> m_x;
    }
    LONG m_x;
};

// A second, unrelated class with a text payload and schema 2, so that tests can tell class records
// apart and ask for the wrong class.
class CArTestName : public CObject
{
    DECLARE_SERIAL(CArTestName)
public:
    explicit CArTestName(LPCSTR name = "") : m_name(name) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_name;
        else
            ar >> m_name;
    }
    CString m_name;
};

// Schema 2 added m_b; schema 1 objects must still load.
class CArTestVer : public CObject
{
    DECLARE_SERIAL(CArTestVer)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_a << m_b;
            return;
        }
        // The schema is handed out once per object, so it is kept here both for the branch below
        // and for the test to look at.
        m_schema = ar.GetObjectSchema();
        ar >> m_a;
        if (m_schema >= 2)
            ar >> m_b;
    }
    LONG m_a = 0;
    // A value that no stored object in these tests has: it still stands after loading schema 1,
    // which shows that m_b was not read.
    LONG m_b = -1;
    UINT m_schema = 0;
};

// The last argument is the schema written to the class record. VERSIONABLE_SCHEMA lets CArTestVer
// load other schema numbers and decide itself; without the flag a differing number is refused with
// badSchema.
IMPLEMENT_SERIAL(CArTestPoint, CObject, 1)
IMPLEMENT_SERIAL(CArTestName, CObject, 2)
IMPLEMENT_SERIAL(CArTestVer, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

using Bytes = std::vector<BYTE>;

Bytes Contents(CMemFile& f)
{
    Bytes out(static_cast<size_t>(f.GetLength()));
    f.SeekToBegin();
    // An empty vector may have no buffer at all, so nothing is read into it.
    if (!out.empty())
        f.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    write(ar);
    // Closing flushes the archive's buffer into the file; before that, the file may lack the last
    // bytes.
    ar.Close();
    return Contents(f);
}

// The bytes are taken by value because CMemFile attaches to a writable buffer. The copy and the
// file both outlive the archive, which is destroyed first, also when the reader throws.
void Load(Bytes bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile f(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&f, CArchive::load);
    read(ar);
}

// The archive exception's cause, or -1 when nothing was thrown.
int LoadCause(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    // CArchiveException derives from CException, so its handler has to come first. Both negative
    // results differ from the real causes, so a load that succeeds or throws another type fails a
    // comparison with an expected cause.
    try {
        Load(bytes, read);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CException* e) {
        ADD_FAILURE() << "not an archive exception: " << e->GetRuntimeClass()->m_lpszClassName;
        e->Delete();
        return -2;
    }
    return -1;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const char* s)
{
    // Without the terminator, as the archive stores none.
    return Bytes(s, s + strlen(s));
}

// u16 schema, u16 name length, name.
Bytes ClassRecord(WORD schema, const char* name)
{
    // ClassRecord(1, "CArTestPoint") starts with 01 00 0C 00: schema 1, then twelve letters, each
    // number low byte first.
    WORD len = static_cast<WORD>(strlen(name));
    return Cat({{BYTE(schema), BYTE(schema >> 8), BYTE(len), BYTE(len >> 8)}, Text(name)});
}

// The tag that announces a class not yet seen in this archive; its class record follows, then the
// object's data.
const Bytes kNewClass = {0xFF, 0xFF};

// Who reads the bytes in the failure table.
enum Reader { kObject, kObjectAsName, kTwoObjects, kText, kCount };

void ReadWith(Reader reader, CArchive& ar)
{
    CObject* p1 = NULL;
    CObject* p2 = NULL;
    CString s;
    switch (reader) {
    case kObject: p1 = ar.ReadObject(NULL); break;
    case kObjectAsName: p1 = ar.ReadObject(RUNTIME_CLASS(CArTestName)); break;
    case kTwoObjects:
        p1 = ar.ReadObject(NULL);
        p2 = ar.ReadObject(NULL);
        break;
    case kText: ar >> s; break;
    case kCount: ar.ReadCount(); break;
    }
    delete p1;
    // Two reads can return the same object through a back reference, which must be deleted once.
    if (p2 != p1)
        delete p2;
}

}  // namespace

TEST(Archive, ValuesAreLittleEndian)
{
    // The casts select the overload and with it the stored width, so changing one changes the
    // expected bytes.
    Bytes got = Store([](CArchive& ar) {
        ar << BYTE(0x01) << WORD(0x0203) << LONG(-2) << DWORD(0x04050607) << int(-3) << unsigned(8)
           << short(-4) << 'c' << 1.5f << 2.0 << LONGLONG(-5) << ULONGLONG(0x0102030405060708ull) << true;
    });
    const Bytes want = {
        0x01,                                            // BYTE
        0x03, 0x02,                                      // WORD
        0xFE, 0xFF, 0xFF, 0xFF,                          // LONG -2
        0x07, 0x06, 0x05, 0x04,                          // DWORD
        0xFD, 0xFF, 0xFF, 0xFF,                          // int -3: four bytes
        0x08, 0x00, 0x00, 0x00,                          // unsigned: four bytes
        0xFC, 0xFF,                                      // short -4: two bytes
        'c',                                             // char
        0x00, 0x00, 0xC0, 0x3F,                          // float 1.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,  // double 2.0
        0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // LONGLONG -5
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // ULONGLONG
        0x01,                                            // bool: one byte
    };
    EXPECT_EQ(want, got);

    // Reading has to follow the order of writing, as the values carry no type or separator. The
    // empty buffer at the end proves that no byte was left over.
    Load(got, [](CArchive& ar) {
        BYTE by; WORD w; LONG l; DWORD dw; int i; unsigned u; short sh; char ch; float f; double d;
        LONGLONG ll; ULONGLONG ull; bool b;
        ar >> by >> w >> l >> dw >> i >> u >> sh >> ch >> f >> d >> ll >> ull >> b;
        EXPECT_EQ(1, by); EXPECT_EQ(0x0203, w); EXPECT_EQ(-2, l); EXPECT_EQ(0x04050607u, dw);
        EXPECT_EQ(-3, i); EXPECT_EQ(8u, u); EXPECT_EQ(-4, sh); EXPECT_EQ('c', ch);
        EXPECT_EQ(1.5f, f); EXPECT_EQ(2.0, d); EXPECT_EQ(-5, ll);
        EXPECT_EQ(0x0102030405060708ull, ull); EXPECT_TRUE(b);
        EXPECT_TRUE(ar.IsBufferEmpty());
    });
}

TEST(Archive, TextLengthPrefixes)
{
    // The lengths sit on both sides of each change of prefix form. 0xFFFE cannot use the u16 form:
    // its bytes would be FF FE FF, exactly the marker of a UTF-16 text, so it moves on to the u32
    // form.
    struct Case { int len; Bytes prefix; } const kCases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},                                          // largest one-byte length
        {255, {0xFF, 0xFF, 0x00}},                              // 0xFF, u16 255
        {0xFFFD, {0xFF, 0xFD, 0xFF}},                           // largest u16 length
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},   // 0xFF, 0xFFFF, u32 (0xFFFE marks UTF-16)
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.len);
        CString text;
        LPSTR p = text.GetBufferSetLength(c.len);
        // A repeating alphabet instead of one letter, so that shifted or swapped text shows up.
        for (int i = 0; i < c.len; ++i)
            p[i] = static_cast<char>('a' + i % 26);
        text.ReleaseBuffer(c.len);

        Bytes got = Store([&](CArchive& ar) { ar << text; });
        // Asserted, not just expected, because the iterators and the memcmp below rely on this
        // size. Length 255, for example, gives 3 + 255 = 258 bytes.
        ASSERT_EQ(c.prefix.size() + c.len, got.size());
        EXPECT_EQ(c.prefix, Bytes(got.begin(), got.begin() + c.prefix.size()));
        EXPECT_EQ(0, memcmp(got.data() + c.prefix.size(), text.GetString(), c.len));

        CString back;
        Load(got, [&](CArchive& ar) { ar >> back; });
        EXPECT_TRUE(back == text);
    }
}

TEST(Archive, Utf16TextIsReadAsAnsi)
{
    const wchar_t kWide[] = L"ab\u00e9";
    char want[16] = {};
    // The expected text is converted with the system's own ANSI code page, so the test does not
    // depend on how that page maps the accented letter.
    WideCharToMultiByte(CP_ACP, 0, kWide, -1, want, sizeof(want), NULL, NULL);

    const Bytes kShort = {0xFF, 0xFE, 0xFF,            // UTF-16 marker
                          0x03,                        // three units
                          'a', 0, 'b', 0, 0xE9, 0x00};
    CString got;
    Load(kShort, [&](CArchive& ar) { ar >> got; });
    EXPECT_STREQ(want, got);

    // A long one: marker, then 0xFF and a u16 unit count.
    Bytes kLong = {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01};  // 300 units
    // Each unit is two bytes, low byte first. The count 2C 01 above is 0x012C, or 300 units, not
    // 600 bytes.
    for (int i = 0; i < 300; ++i) {
        kLong.push_back('x');
        kLong.push_back(0);
    }
    // The same string is used again, so this also shows that a load replaces the earlier text.
    Load(kLong, [&](CArchive& ar) { ar >> got; });
    EXPECT_TRUE(got == CString('x', 300));
}

TEST(Archive, Counts)
{
    // 0xFFFF is the escape to the u32 form, so the count 0xFFFF itself has to be written in the
    // long form and 0xFFFE is the largest short one.
    struct Case { DWORD count; Bytes bytes; } const kCases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},  // 0xFFFF, u32
        {0x10000, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.count);
        Bytes got = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(c.bytes, got);
        // A count needs that many bytes behind it to be believed.
        got.resize(got.size() + c.count);
        DWORD_PTR back = 0;
        Load(got, [&](CArchive& ar) { back = ar.ReadCount(); });
        EXPECT_EQ(c.count, back);
    }
}

TEST(Archive, ObjectsWithClassRecordsAndBackReferences)
{
    CArTestPoint p1(1), p2(2);
    CArTestName n1("ab");
    // The first point appears twice to force a back reference, and the second point follows
    // another class to force a repeated class tag.
    const CObject* kArray[] = {&p1, &n1, &p2, &p1, NULL};
    Bytes got = Store([&](CArchive& ar) {
        ar.WriteCount(5);
        for (const CObject* p : kArray)
            ar << p;
    });
    // Indices are given out in order of appearance, starting at 1, to classes and objects alike. A
    // repeated class costs only its tag and takes no new index, which is why the second point
    // becomes 5. The high bit marks a class tag; a plain number refers to an object.
    const Bytes want = Cat({
        {0x05, 0x00},                                      // count
        kNewClass, ClassRecord(1, "CArTestPoint"),         // class 1
        {0x01, 0x00, 0x00, 0x00},                          //   object 2: x
        kNewClass, ClassRecord(2, "CArTestName"),          // class 3
        {0x02, 'a', 'b'},                                  //   object 4: name
        {0x01, 0x80},                                      // class 1 again (0x8000 | 1)
        {0x02, 0x00, 0x00, 0x00},                          //   object 5: x
        {0x02, 0x00},                                      // object 2 again
        {0x00, 0x00},                                      // null
    });
    EXPECT_EQ(want, got);

    Load(got, [](CArchive& ar) {
        ASSERT_EQ(5u, ar.ReadCount());
        CObject* p[5];
        for (CObject*& o : p)
            ar >> o;
        ASSERT_TRUE(p[0] != NULL && p[0]->IsKindOf(RUNTIME_CLASS(CArTestPoint)));
        ASSERT_TRUE(p[1] != NULL && p[1]->IsKindOf(RUNTIME_CLASS(CArTestName)));
        ASSERT_TRUE(p[2] != NULL && p[2]->IsKindOf(RUNTIME_CLASS(CArTestPoint)));
        EXPECT_EQ(1, static_cast<CArTestPoint*>(p[0])->m_x);
        EXPECT_TRUE(static_cast<CArTestName*>(p[1])->m_name == "ab");
        EXPECT_EQ(2, static_cast<CArTestPoint*>(p[2])->m_x);
        // The same pointer, not an equal copy: a back reference returns the object already loaded.
        // So three deletes free everything that was created.
        EXPECT_EQ(p[0], p[3]);
        EXPECT_EQ(nullptr, p[4]);
        delete p[0];
        delete p[1];
        delete p[2];
    });
}

TEST(Archive, IndicesFromTheEscapeOn)
{
    // Class 1 and objects 2..0x7FFF fill the short indices.
    const int kPoints = 0x7FFE;
    // Sized once and not resized afterwards, since the archive recognises repeated objects by
    // their address. Point i gets index i + 2: the first is 2, and the last, i = 0x7FFD, is
    // 0x7FFF.
    std::vector<CArTestPoint> points(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points[i].m_x = i;
    CArTestName n1("a"), n2("b");
    Bytes got = Store([&](CArchive& ar) {
        for (CArTestPoint& p : points)
            ar << &p;
        // Two names take the indices past the short range, then one reference goes to the last
        // short index and one to the first object.
        ar << &n1 << &n2 << &points.back() << &points.front();
    });
    // 0x7FFF is the escape to a u32 index, so an object with exactly that index needs the long
    // form too. In the long form the class mark moves to the top bit, 0x80000000. A new class
    // still starts with FFFF, whatever index it receives.
    const Bytes wantTail = Cat({
        kNewClass, ClassRecord(2, "CArTestName"),            // class 0x8000
        {0x01, 'a'},                                         //   object 0x8001
        {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80},                // 0x7FFF, u32 0x80000000 | 0x8000
        {0x01, 'b'},                                         //   object 0x8002
        {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00},                // 0x7FFF, u32 object 0x7FFF
        {0x02, 0x00},                                        // object 2
    });
    // The iterator arithmetic below would leave the vector if the output were shorter than the
    // tail.
    ASSERT_GT(got.size(), wantTail.size());
    EXPECT_EQ(wantTail, Bytes(got.end() - wantTail.size(), got.end()));
    // Object 0x7FFF itself was still written with a short class tag.
    const Bytes lastPoint = {0x01, 0x80, 0xFD, 0x7F, 0x00, 0x00};
    // Compares the six bytes just before the tail: the class 1 tag 0x8001, then the value 0x7FFD.
    EXPECT_EQ(lastPoint, Bytes(got.end() - wantTail.size() - lastPoint.size(), got.end() - wantTail.size()));

    Load(got, [&](CArchive& ar) {
        // The four extra places take the two names and the two references.
        std::vector<CObject*> read(kPoints + 4);
        for (CObject*& o : read)
            ar >> o;
        auto* m1 = dynamic_cast<CArTestName*>(read[kPoints]);
        auto* m2 = dynamic_cast<CArTestName*>(read[kPoints + 1]);
        ASSERT_TRUE(m1 && m2);
        EXPECT_TRUE(m1->m_name == "a");
        EXPECT_TRUE(m2->m_name == "b");
        EXPECT_EQ(read[kPoints - 1], read[kPoints + 2]);
        EXPECT_EQ(read[0], read[kPoints + 3]);
        EXPECT_EQ(kPoints - 1, static_cast<CArTestPoint*>(read[kPoints - 1])->m_x);
        // Stops before the last two places, which repeat pointers already in the list.
        for (int i = 0; i < kPoints + 2; ++i)
            delete read[i];
    });
}

TEST(Archive, VersionableSchemaReadsOlderObjects)
{
    CArTestVer now;
    now.m_a = 7;
    now.m_b = 8;
    Bytes stored = Store([&](CArchive& ar) { ar << &now; });
    // The flag is not stored, only the schema number.
    EXPECT_EQ(Cat({kNewClass, ClassRecord(2, "CArTestVer"), {7, 0, 0, 0, 8, 0, 0, 0}}), stored);

    // The second object has only a class tag, no schema of its own, so the archive must remember
    // schema 1 from the class record and supply it again.
    const Bytes older = Cat({
        kNewClass, ClassRecord(1, "CArTestVer"), {5, 0, 0, 0},  // schema 1: m_a only
        {0x01, 0x80}, {6, 0, 0, 0},                             // a second one of the class
    });
    Load(older, [](CArchive& ar) {
        CObject* p1 = ar.ReadObject(RUNTIME_CLASS(CArTestVer));
        CObject* p2 = ar.ReadObject(RUNTIME_CLASS(CArTestVer));
        auto* v1 = static_cast<CArTestVer*>(p1);
        auto* v2 = static_cast<CArTestVer*>(p2);
        EXPECT_EQ(1u, v1->m_schema);
        EXPECT_EQ(5, v1->m_a);
        EXPECT_EQ(-1, v1->m_b);
        EXPECT_EQ(1u, v2->m_schema);
        EXPECT_EQ(6, v2->m_a);
        EXPECT_EQ(UINT(-1), ar.GetObjectSchema());  // given out once, per object
        delete p1;
        delete p2;
    });
}

TEST(Archive, DamagedInputThrowsArchiveExceptions)
{
    // A sound object by itself: the rows that use it fail through the class asked for or the tag
    // appended behind it.
    const Bytes kPoint = Cat({kNewClass, ClassRecord(1, "CArTestPoint"), {1, 0, 0, 0}});
    std::string longName(65, 'C');
    // The rows cover bad class records, bad indices and lengths larger than the data. Reading the
    // point makes it class 1 and object 2, so tag 0x8002 asks for a class where an object is, and
    // 0x0001 for an object where a class is. The two huge sizes are both 0x7FFFFFF0, with a single
    // byte behind them.
    struct Case { const char* name; Bytes bytes; Reader reader; int cause; } const kCases[] = {
        {"other schema", Cat({kNewClass, ClassRecord(7, "CArTestPoint"), {1, 0, 0, 0}}), kObject,
         CArchiveException::badSchema},
        {"unknown class", Cat({kNewClass, ClassRecord(1, "CNoSuchClass"), {1, 0, 0, 0}}), kObject,
         CArchiveException::badClass},
        {"class name too long", Cat({kNewClass, ClassRecord(1, longName.c_str())}), kObject,
         CArchiveException::badClass},
        {"not the class asked for", kPoint, kObjectAsName, CArchiveException::badClass},
        {"reference to nothing", {0x09, 0x00}, kObject, CArchiveException::badIndex},
        {"unknown class index", {0x05, 0x80}, kObject, CArchiveException::badIndex},
        {"class index naming an object", Cat({kPoint, {0x02, 0x80}}), kTwoObjects, CArchiveException::badIndex},
        {"object index naming a class", Cat({kPoint, {0x01, 0x00}}), kTwoObjects, CArchiveException::badIndex},
        {"big index cut short", {0xFF, 0x7F, 0x01}, kObject, CArchiveException::endOfFile},
        {"huge text length", {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a'}, kText, CArchiveException::endOfFile},
        {"huge count", {0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 0}, kCount, CArchiveException::endOfFile},
        {"empty", {}, kCount, CArchiveException::endOfFile},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cause, LoadCause(c.bytes, [&](CArchive& ar) { ReadWith(c.reader, ar); }));
    }
}

TEST(Archive, EveryTruncationThrows)
{
    CArTestPoint p1(1);
    CArTestName n1("name");
    // Mixes a count, new classes, a back reference and a text with a three-byte prefix, so the
    // cuts fall inside each kind of record.
    Bytes full = Store([&](CArchive& ar) {
        ar.WriteCount(3);
        ar << &p1 << &n1 << &p1;
        ar << CString('x', 300);
    });
    // Runs over the proper prefixes, from no bytes at all up to one byte short; the complete data
    // is not among them.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        int cause = LoadCause(Bytes(full.begin(), full.begin() + cut), [](CArchive& ar) {
            DWORD_PTR n = ar.ReadCount();
            for (DWORD_PTR i = 0; i < n; ++i)
                ar.ReadObject(NULL);  // leaks on purpose: the load is abandoned
            CString s;
            ar >> s;
        });
        // Any real archive cause will do, since it varies with the place of the cut. The
        // comparison also rejects LoadCause's -1 for no exception and -2 for a foreign one.
        EXPECT_GT(cause, CArchiveException::none);
    }
}

namespace {

// A source that cannot tell its length, as a pipe cannot.
class CStreamOnly : public CFile
{
public:
    // Borrows the source without owning it, so the source has to outlive this object.
    explicit CStreamOnly(CFile* src) : m_src(src) {}
    UINT Read(void* lpBuf, UINT nCount) override { return m_src->Read(lpBuf, nCount); }
    // Throwing here keeps a load from checking a length against the bytes that remain; it has to
    // find the end by reading.
    ULONGLONG GetLength() const override { AfxThrowNotSupportedException(); }
    ULONGLONG GetPosition() const override { AfxThrowNotSupportedException(); }

private:
    CFile* m_src;
};

}  // namespace

TEST(Archive, UnknownLengthSourceReadsLongTextsInSteps)
{
    // Longer than 0xFFFF, so the length is stored in the u32 form.
    CString big('q', 200000);
    Bytes stored = Store([&](CArchive& ar) { ar << big; });
    CMemFile mem(stored.data(), static_cast<UINT>(stored.size()));
    CStreamOnly stream(&mem);
    CString back;
    {
        // The flag keeps the destructor from closing the archive, which when loading would seek
        // the source back over unread bytes; this stream passes on reads alone.
        CArchive ar(&stream, CArchive::load | CArchive::bNoFlushOnDelete);
        ar >> back;
    }
    EXPECT_TRUE(back == big);

    // A length of nearly 2 GB over 8 bytes: refused at the end of the data.
    Bytes huge = {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'};
    CMemFile mem2(huge.data(), static_cast<UINT>(huge.size()));
    CStreamOnly stream2(&mem2);
    CArchive ar(&stream2, CArchive::load | CArchive::bNoFlushOnDelete);
    try {
        ar >> back;
        // Reached only if the load returns, so a missing exception does not pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(CArchiveException::endOfFile, e->m_cause);
        e->Delete();
    }
}

TEST(Archive, TextLinesAndDirection)
{
    Bytes got = Store([](CArchive& ar) {
        // WriteString adds neither a length prefix nor a line end, so the bytes are exactly the
        // text given.
        ar.WriteString("one\r\ntwo\n");
        ar.WriteString("three");
    });
    EXPECT_EQ(Text("one\r\ntwo\nthree"), got);
    Load(got, [](CArchive& ar) {
        CString line;
        std::vector<std::string> lines;
        // Both kinds of line end are stripped, and the last line counts although nothing ends it;
        // only then does ReadString return FALSE.
        while (ar.ReadString(line))
            lines.push_back(line.GetString());
        EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), lines);
    });

    // Writing to a loading archive and reading from a storing one.
    EXPECT_EQ(CArchiveException::readOnly, LoadCause({}, [](CArchive& ar) { ar << BYTE(1); }));
    // LoadCause opens its archive for loading, so the opposite direction needs its own try block.
    CMemFile f;
    CArchive ar(&f, CArchive::store);
    try {
        BYTE by;
        ar >> by;
        ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(CArchiveException::writeOnly, e->m_cause);
        e->Delete();
    }
}

TEST(Archive, BufferedDiskFileRoundTrip)
{
    std::string path = qxtest::TestFolder() + "\\data.bin";
    std::vector<BYTE> blob(10000);
    // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats and a
    // lost or doubled buffer is likely to show.
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<BYTE>(i * 7);
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        // The buffer of 512 bytes is far smaller than the data: the words fill it many times over,
        // and the block of 10000 bytes cannot fit in it. The file is declared first so that it is
        // still open when the archive's destructor flushes.
        CArchive ar(&f, CArchive::store, 512);
        for (WORD i = 0; i < 3000; ++i)
            ar << i;
        ar.Write(blob.data(), static_cast<UINT>(blob.size()));
        ar << CString("end");
    }  // the archive's destructor flushes
    WIN32_FILE_ATTRIBUTE_DATA fad;
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &fad));
    // 3000 words of two bytes, the block without any prefix, and "end" as one length byte plus
    // three letters.
    EXPECT_EQ(6000u + 10000u + 4u, fad.nFileSizeLow);

    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load, 512);
    EXPECT_TRUE(ar.m_strFileName == f.GetFilePath());
    for (WORD i = 0; i < 3000; ++i) {
        WORD w;
        ar >> w;
        // Stops at the first difference; after one misplaced byte the remaining words would fail
        // as well.
        ASSERT_EQ(i, w);
    }
    std::vector<BYTE> back(blob.size());
    EXPECT_EQ(back.size(), ar.Read(back.data(), static_cast<UINT>(back.size())));
    EXPECT_EQ(blob, back);
    CString end;
    ar >> end;
    EXPECT_TRUE(end == "end");
    BYTE extra;
    // At the end of the file Read reports zero bytes instead of throwing, unlike the >> operators,
    // which throw endOfFile.
    EXPECT_EQ(0u, ar.Read(&extra, 1));
}
