// The registry browser tree against Wine's registry, with Wine's reg.exe as
// the reader we did not write, and the value listing's records and texts.
#include "registryxmlTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegistryTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

namespace {

// The Reg functions take the path below the hive, while reg.exe and the tree use the path with the
// hive's name in front. Both must name the same key, which the fixtures delete whole before and
// after a test.
const char kFixture[] = "Software\\QuillmoorTest\\RegistryTree";
const char kFixturePath[] = "HKEY_CURRENT_USER\\Software\\QuillmoorTest\\RegistryTree";

// The sub-keys of a key in the order `reg query` prints them.
std::vector<std::string> RegSubKeys(const std::string& key)
{
    std::vector<std::string> names;
    // A sub-key is printed as its full path on a line of its own, so names are cut from lines that
    // begin with the key and a backslash: a line ending in RegistryTree\Mid gives "Mid".
    const std::string out = qxtest::RunReg("query \"" + key + "\"");
    const std::string prefix = key + "\\";
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        std::string line = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? out.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The heading line that repeats the key has no closing backslash and fails the length
        // test. A further backslash after the prefix would mean a deeper key. The name keeps the
        // spelling reg.exe printed.
        if (line.size() > prefix.size() && _strnicmp(line.c_str(), prefix.c_str(), prefix.size()) == 0 &&
            line.find('\\', prefix.size()) == std::string::npos)
            names.push_back(line.substr(prefix.size()));
    }
    return names;
}

class RegistryTree : public ::testing::Test
{
protected:
    RegistryTree() : parent(WM_CONTEXTMENU, WM_CONTEXTMENU) {}
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kFixture);
        // Made out of order, with mixed case, a key without sub-keys and a
        // deep chain.
        for (const char* sub : {"Zeta\\Deep\\Deeper\\Deepest", "alpha", "Mid\\Two", "Mid\\one", "Beta",
                                "Zeta\\Also"}) {
            HKEY h;
            // RegCreateKeyA also creates the keys on the way, so six paths make ten keys: the Zeta
            // paths five, the Mid paths three, alpha and Beta one each. The count of 11 checked
            // later depends on this list.
            const std::string path = std::string(kFixture) + "\\" + sub;
            ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &h));
            ::RegCloseKey(h);
        }
        ASSERT_TRUE(parent.CreateTop(400, 500));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 400, 500), &parent, 5000));
    }
    void TearDown() override
    {
        // Destroying the parent also destroys the tree's window, while the tree object is still
        // whole and can handle its last messages.
        parent.DestroyWindow();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kFixture);
    }

    std::vector<std::string> Children(HTREEITEM hItem)
    {
        std::vector<std::string> texts;
        for (HTREEITEM h = tree.GetChildItem(hItem); h != NULL; h = tree.GetNextSiblingItem(h))
            texts.push_back(std::string(tree.GetItemText(h)));
        return texts;
    }
    HTREEITEM Child(HTREEITEM hItem, const char* text)
    {
        for (HTREEITEM h = tree.GetChildItem(hItem); h != NULL; h = tree.GetNextSiblingItem(h))
            if (tree.GetItemText(h) == text)
                return h;
        return NULL;
    }
    bool HasPlaceholder(HTREEITEM hItem)
    {
        // The placeholder is a lone child that gives an unread key its expand button. No child, or
        // more than one, means the item has none.
        HTREEITEM h = tree.GetChildItem(hItem);
        return h != NULL && tree.GetNextSiblingItem(h) == NULL &&
               tree.GetItemText(h) == registryxmlTree::kPlaceholderText;
    }
    // Opens the path item by item as the user would.
    HTREEITEM Open(const std::vector<const char*>& texts)
    {
        // The search starts below the computer item, so texts begins with a hive. Each item must
        // be expanded before the next lookup, because until then its child is just the
        // placeholder. The last one is expanded too.
        HTREEITEM h = tree.GetRootItem();
        for (const char* text : texts) {
            h = Child(h, text);
            if (h == NULL)
                return NULL;
            tree.Expand(h, TVE_EXPAND);
        }
        return h;
    }

    CRecordingParent parent;
    registryxmlTree tree;
};

}  // namespace

TEST_F(RegistryTree, StartsWithTheComputerAndTheFiveHivesUnread)
{
    HTREEITEM hTop = tree.GetRootItem();
    ASSERT_NE(nullptr, hTop);
    EXPECT_EQ(nullptr, tree.GetNextSiblingItem(hTop));
    EXPECT_STREQ("My Computer", tree.GetItemText(hTop));
    int image = -1, selected = -1;
    tree.GetItemImage(hTop, image, selected);
    EXPECT_EQ(registryxmlTree::kImageComputer, image);
    EXPECT_TRUE(tree.GetItemState(hTop, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ((std::vector<std::string>{"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                        "HKEY_USERS", "HKEY_CURRENT_CONFIG"}),
              Children(hTop));
    for (HTREEITEM h = tree.GetChildItem(hTop); h != NULL; h = tree.GetNextSiblingItem(h)) {
        SCOPED_TRACE(std::string(tree.GetItemText(h)));
        EXPECT_TRUE(HasPlaceholder(h));
        tree.GetItemImage(h, image, selected);
        EXPECT_EQ(registryxmlTree::kImageKey, image);
        EXPECT_EQ(registryxmlTree::kImageOpenKey, selected);
    }
    const LONG style = ::GetWindowLongA(tree.m_hWnd, GWL_STYLE);
    for (LONG bit : {TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT, TVS_SHOWSELALWAYS})
        EXPECT_NE(0, style & bit) << bit;
    ASSERT_NE(nullptr, tree.GetImageList(TVSIL_NORMAL));
    EXPECT_EQ(5, tree.GetImageList(TVSIL_NORMAL)->GetImageCount());
}

TEST_F(RegistryTree, ExpandedItemByItemItMatchesRegQueryInOrderWithButtonsOnlyWhereThereAreSubKeys)
{
    // Open leaves the fixture itself expanded, with its placeholder already gone, so the loop
    // below leaves it out of the button check.
    HTREEITEM hFixture = Open({"HKEY_CURRENT_USER", "Software", "QuillmoorTest", "RegistryTree"});
    ASSERT_NE(nullptr, hFixture);
    EXPECT_STREQ(kFixturePath, tree.GetItemKeyPath(hFixture));

    // Every key below the fixture, breadth first, against reg.exe.
    std::vector<HTREEITEM> pending{hFixture};
    int keys = 0;
    while (!pending.empty()) {
        HTREEITEM h = pending.front();
        pending.erase(pending.begin());
        const std::string path(tree.GetItemKeyPath(h));
        SCOPED_TRACE(path);
        const std::vector<std::string> want = RegSubKeys(path);
        // The button must be right before the key is opened: Mid has two sub-keys and needs the
        // placeholder, while alpha has none and must go without.
        if (h != hFixture)
            EXPECT_EQ(!want.empty(), HasPlaceholder(h)) << "expand button";
        tree.Expand(h, TVE_EXPAND);
        EXPECT_EQ(want, Children(h));
        for (HTREEITEM c = tree.GetChildItem(h); c != NULL; c = tree.GetNextSiblingItem(c))
            pending.push_back(c);
        ++keys;
    }
    EXPECT_EQ(11, keys);  // the fixture and its ten keys

    // A second expansion lists nothing again.
    HTREEITEM hZeta = Child(hFixture, "Zeta");
    ASSERT_NE(nullptr, hZeta);
    const std::vector<std::string> before = Children(hZeta);
    // The sub-keys are already in the tree by now, and adding them again would show Also and Deep
    // twice.
    tree.Expand(hZeta, TVE_COLLAPSE);
    tree.Expand(hZeta, TVE_EXPAND);
    EXPECT_EQ(before, Children(hZeta));

    HTREEITEM hDeepest = Open({"HKEY_CURRENT_USER", "Software", "QuillmoorTest", "RegistryTree", "Zeta", "Deep",
                               "Deeper", "Deepest"});
    ASSERT_NE(nullptr, hDeepest);
    EXPECT_EQ(std::string(kFixturePath) + "\\Zeta\\Deep\\Deeper\\Deepest", std::string(tree.GetItemKeyPath(hDeepest)));
    EXPECT_EQ(nullptr, tree.GetChildItem(hDeepest));
}

TEST_F(RegistryTree, KeyPathsOfTheTopItemAHiveAndAnEmptyText)
{
    HTREEITEM hTop = tree.GetRootItem();
    HTREEITEM hUsers = Child(hTop, "HKEY_USERS");
    EXPECT_STREQ("", tree.GetItemKeyPath(NULL));
    EXPECT_STREQ("", tree.GetItemKeyPath(hTop));
    EXPECT_STREQ("HKEY_USERS", tree.GetItemKeyPath(hUsers));
    // These two items stand for no registry key, so the path must come from the item texts. The
    // blank one adds neither a part nor a second backslash.
    HTREEITEM hBlank = tree.InsertItem("", hUsers);
    HTREEITEM hBelow = tree.InsertItem("Below", hBlank);
    EXPECT_STREQ("HKEY_USERS\\Below", tree.GetItemKeyPath(hBelow));
}

TEST_F(RegistryTree, AKeyThatCannotBeOpenedLosesItsButtonAndShowsNothing)
{
    HTREEITEM hFixture = Open({"HKEY_CURRENT_USER", "Software", "QuillmoorTest", "RegistryTree"});
    ASSERT_NE(nullptr, hFixture);
    HTREEITEM hMid = Child(hFixture, "Mid");
    ASSERT_TRUE(HasPlaceholder(hMid));
    // The key goes away after its button was shown and before it was read. The expansion then
    // fails to open it and has to remove the placeholder, or a button leading nowhere would stay.
    ASSERT_EQ(ERROR_SUCCESS, ::RegDeleteTreeA(HKEY_CURRENT_USER, (std::string(kFixture) + "\\Mid").c_str()));
    tree.Expand(hMid, TVE_EXPAND);
    EXPECT_EQ(nullptr, tree.GetChildItem(hMid));

    // Paths the tree cannot map or open add nothing.
    HTREEITEM hBeta = Child(hFixture, "Beta");
    // Beta has no sub-keys and so no child to begin with; a single item added by one of these
    // calls would show.
    for (const char* path : {"HKEY_NOWHERE\\Software", "HKEY_CURRENT_USER\\Software\\QuillmoorTest\\Missing", ""}) {
        SCOPED_TRACE(path);
        tree.ExpandKey(hBeta, path);
        EXPECT_EQ(nullptr, tree.GetChildItem(hBeta));
    }
    // This path can be opened, yet the computer item must keep its five hives and not get a hive's
    // sub-keys listed beside them.
    tree.ExpandKey(tree.GetRootItem(), "HKEY_CURRENT_USER");
    EXPECT_EQ(5u, Children(tree.GetRootItem()).size());
}

TEST_F(RegistryTree, ARightClickShowsNoMenu)
{
    HTREEITEM hUser = Child(tree.GetRootItem(), "HKEY_CURRENT_USER");
    CRect rc;
    ASSERT_TRUE(tree.GetItemRect(hUser, &rc, TRUE));
    const CPoint pt = rc.CenterPoint();
    CPoint screen = pt;
    tree.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    // The tree waits for the button to come up.
    tree.PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    // A tree view handles the button-down in a loop of its own until it sees the release. With the
    // release already posted, the loop finds it and SendMessage returns; posted afterwards, it
    // would come too late.
    tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    qxtest::PumpMessages(50);
    EXPECT_TRUE(parent.seen.empty()) << "a context menu was asked for";
}

namespace {

// Needs an open key but no window, since the functions under test are static. The key is closed
// before it is deleted.
class RegistryValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kFixture);
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_CURRENT_USER, kFixture, &m_key));
    }
    void TearDown() override
    {
        ::RegCloseKey(m_key);
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kFixture);
    }
    void Set(const char* name, DWORD type, const std::string& bytes)
    {
        // The size is exactly that of bytes, so the caller decides whether a terminator is stored.
        // A NULL name writes the unnamed value. A failed ASSERT leaves this helper alone, and the
        // calling test runs on.
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExA(m_key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                                  (DWORD)bytes.size()));
    }
    std::vector<CRegValueRecord> List()
    {
        // ListValues fills the array with heap records that the caller must free, as a CPtrArray
        // does not delete what it points at. Each is copied, then deleted.
        CPtrArray records;
        registryxmlTree::ListValues(m_key, &records);
        std::vector<CRegValueRecord> out;
        for (INT_PTR i = 0; i < records.GetSize(); ++i) {
            auto* p = static_cast<CRegValueRecord*>(records[i]);
            out.push_back(*p);
            delete p;
        }
        return out;
    }
    HKEY m_key = NULL;
};

struct ValueCase
{
    // Also the name of the registry value. It must be unique, because listed records are matched
    // back to their cases by name.
    const char* name;
    DWORD type;
    std::string bytes;
    const char* text;
    const char* typeName;
};

}  // namespace

TEST_F(RegistryValues, EachTypeIsShownFromTheBytesItHasAndNoFurther)
{
    using namespace std::string_literals;
    // The s suffix keeps embedded and closing zeros as data. A number is formatted when its bytes
    // are all there: 00 00 01 02 as big endian is 0x0102, or 258, while the two bytes 01 02 as a
    // REG_DWORD appear as hex pairs. Link data is read as 16-bit characters, so the five bytes of
    // "link odd byte" give a and b, and the last byte is dropped.
    const ValueCase kCases[] = {
        {"dword one", REG_DWORD, "\x01\0\0\0"s, "0x00000001 (1)", "REG_DWORD"},
        {"dword all bits", REG_DWORD, "\xff\xff\xff\xff"s, "0xffffffff (-1)", "REG_DWORD"},
        {"dword short", REG_DWORD, "\x01\x02"s, "01 02", "REG_DWORD"},
        {"big endian", REG_DWORD_BIG_ENDIAN, "\0\0\x01\x02"s, "0x00000102 (258)", "REG_DWORD"},
        {"big endian short", REG_DWORD_BIG_ENDIAN, "\x7f"s, "7f", "REG_DWORD"},
        {"qword", REG_QWORD, "\x08\x07\x06\x05\x04\x03\x02\x01"s, "0x0102030405060708", "REG_QWORD"},
        {"qword short", REG_QWORD, "\x01\x02\x03\x04"s, "01 02 03 04", "REG_QWORD"},
        {"multi", REG_MULTI_SZ, "a\0b\0\0"s, "a\r\nb", "REG_MULTISZ"},
        {"multi unterminated", REG_MULTI_SZ, "a\0bc"s, "a\r\nbc", "REG_MULTISZ"},
        {"multi empty", REG_MULTI_SZ, ""s, "", "REG_MULTISZ"},
        {"binary", REG_BINARY, "\x00\x0a\xff"s, "00 0a ff", "REG_BINARY"},
        {"resources", REG_RESOURCE_LIST, "\x10\x20"s, "10 20", "REG_RESOURCE_LIST"},
        {"string", REG_SZ, "hello\0"s, "hello", "REG_SZ"},
        {"string unterminated", REG_SZ, "abc"s, "abc", "REG_SZ"},
        {"string inner nul", REG_EXPAND_SZ, "%TEMP%\0junk"s, "%TEMP%", "REG_SZ"},
        {"link", REG_LINK, "L\0i\0n\0k\0\0"s, "Link", "REG_SZ"},
        {"link odd byte", REG_LINK, "a\0b\0c"s, "ab", "REG_SZ"},
        {"none", REG_NONE, "x\0"s, "x", "REG_SZ"},
    };
    for (const ValueCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each buffer holds exactly the value's bytes, so reading past them
        // would show up under a checker and in the text.
        std::vector<BYTE> exact(c.bytes.begin(), c.bytes.end());
        EXPECT_STREQ(c.text, registryxmlTree::FormatValueData(c.type, exact.empty() ? NULL : exact.data(),
                                                              (DWORD)exact.size()));
        EXPECT_STREQ(c.typeName, registryxmlTree::GetTypeName(c.type));
        Set(c.name, c.type, c.bytes);
    }
    EXPECT_STREQ("", registryxmlTree::GetTypeName(REG_FULL_RESOURCE_DESCRIPTOR));
    EXPECT_STREQ("", registryxmlTree::GetTypeName(REG_RESOURCE_REQUIREMENTS_LIST));

    // The same bytes read back from the registry, beside what reg.exe shows.
    const std::vector<CRegValueRecord> records = List();
    // The 18 cases give 19 records, because the default record is listed even though no unnamed
    // value was set.
    ASSERT_EQ(std::size(kCases) + 1, records.size());
    EXPECT_STREQ("(Default)", records[0].m_strName);
    EXPECT_STREQ("(value not set)", records[0].m_strData);
    const auto shown = qxtest::RegQuery(kFixturePath);
    for (size_t i = 1; i < records.size(); ++i) {
        const CRegValueRecord& r = records[i];
        SCOPED_TRACE(std::string(r.m_strName));
        // The default record comes first whatever its name, so the order check starts with records
        // 1 and 2.
        if (i > 1)
            EXPECT_LT(records[i - 1].m_strName.CompareNoCase(r.m_strName), 0) << "sorted by name";
        const ValueCase* pCase = nullptr;
        for (const ValueCase& c : kCases)
            if (r.m_strName == c.name)
                pCase = &c;
        ASSERT_NE(nullptr, pCase);
        EXPECT_EQ(pCase->type, r.m_dwType);
        EXPECT_STREQ(pCase->text, r.m_strData);
        auto it = shown.find(pCase->name);
        // Wine's reg.exe prints no QWORD data ("(null)").
        const bool compared = (r.m_dwType == REG_DWORD && pCase->bytes.size() == 4) || r.m_dwType == REG_BINARY;
        if (!compared)
            continue;
        ASSERT_NE(shown.end(), it);
        // strtoul stops at the first character that cannot belong to the number, so the signed
        // value in brackets is ignored: "0x00000001 (1)" and "0x1" both give 1.
        if (r.m_dwType == REG_DWORD) {
            // reg.exe: "0x1"; here: eight digits and the signed value.
            EXPECT_EQ(strtoul(it->second.data.c_str(), nullptr, 16), strtoul(r.m_strData, nullptr, 16));
        } else {
            CString hex = r.m_strData;
            hex.Remove(' ');
            hex.MakeUpper();
            EXPECT_EQ(it->second.data, std::string(hex));
        }
    }
}

TEST_F(RegistryValues, DefaultValueRecords)
{
    // No values: one record, the default one, as a string.
    std::vector<CRegValueRecord> records = List();
    ASSERT_EQ(1u, records.size());
    EXPECT_STREQ("(Default)", records[0].m_strName);
    EXPECT_STREQ("(value not set)", records[0].m_strData);
    EXPECT_EQ((DWORD)REG_SZ, records[0].m_dwType);

    // An unnamed value stays first and shows its data as text whatever its
    // type; the others are ordered without regard to case.
    Set("b", REG_SZ, std::string("2", 2));
    Set("A", REG_SZ, std::string("1", 2));
    Set("c", REG_SZ, std::string("3", 2));
    // The eight bytes have a zero after "raw", where the text ends. Under a name, the same
    // REG_BINARY data would be shown as hex pairs.
    Set(NULL, REG_BINARY, std::string("raw\0tail", 8));
    records = List();
    ASSERT_EQ(4u, records.size());
    const char* kNames[] = {"(Default)", "A", "b", "c"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_STREQ(kNames[i], records[i].m_strName) << i;
    EXPECT_STREQ("raw", records[0].m_strData);
    EXPECT_EQ((DWORD)REG_BINARY, records[0].m_dwType);

    // An unnamed value without data.
    Set(NULL, REG_SZ, std::string());
    // The write replaced the binary value, so there are still four records. An unnamed value of
    // zero bytes reads the same as a missing one.
    records = List();
    ASSERT_EQ(4u, records.size());
    EXPECT_STREQ("(value not set)", records[0].m_strData);
}

TEST(RegistryText, ToUtf8)
{
    EXPECT_STREQ("plain", registryxmlTree::ToUtf8("plain"));
    EXPECT_STREQ("", registryxmlTree::ToUtf8(""));
    // The input is in the ANSI code page, so the expected bytes hold for 1252 alone: there E9 is
    // U+00E9, which UTF-8 writes as C3 A9.
    if (::GetACP() == 1252)
        EXPECT_STREQ("caf\xc3\xa9", registryxmlTree::ToUtf8("caf\xe9"));
}

TEST(RegistryTreeLeak, TwentyTreesOpenedAndClosedLeaveWhatTheSecondLeft)
{
    // The first round may create objects that stay for the whole process, so round 2 is the
    // baseline. One object left behind per round would add 18 by round 20.
    qxtest::GuiCounts second = {};
    for (int round = 1; round <= 20; ++round) {
        {
            // The inner block ends before the counting, so that the tree and parent objects are
            // gone by then.
            CRecordingParent parent(0, 0);
            ASSERT_TRUE(parent.CreateTop(300, 300));
            registryxmlTree tree;
            ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &parent, 5000));
            HTREEITEM hUser = tree.GetNextSiblingItem(tree.GetChildItem(tree.GetRootItem()));
            ASSERT_STREQ("HKEY_CURRENT_USER", tree.GetItemText(hUser));
            tree.Expand(hUser, TVE_EXPAND);
            tree.SelectItem(tree.GetChildItem(hUser));
            qxtest::PumpMessages();
            parent.DestroyWindow();
        }
        qxtest::PumpMessages();
        CWinThread idle;
        idle.OnIdle(0);
        if (round == 2)
            second = qxtest::CountGuiObjects();
        if (round == 20)
            EXPECT_EQ(second, qxtest::CountGuiObjects());
    }
}
