/*
 * Checks the list of backed-up categories that travels in the archive as "treeobj.kdat": its exact
 * bytes when saved, and the restore tree built from it. Saving goes through Backup_SaveTreeFile,
 * which also registers the file as a control file of the backup. Reading goes through
 * R_FillDataView, whose extraction step is replaced by a seam, so the tests can hand it a
 * hand-made, damaged or missing file. The helpers turn tree items into comparable values, and the
 * engine is one global object shared by the tests.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDataOEIdentity.h"
#include "CObjectInfo.h"
#include "CTreeItemData.h"
#include "RestoreFixture.h"
#include "TestSupport.h"

namespace {

// "treeobj.kdat" holding ("Registry.kdat", "Registry Keys", 43) and
// ("{ABC}.xdat", "Main Identity", 17).
const std::string kTwoItems = std::string(
    "\x02\x00"                   // element count
    "\xFF\xFF"                   // new class
    "\x00\x00"                   // schema 0
    "\x0F\x00"                   // name length 15
    "CBackupTreeItem"            //
    "\x00\x00\x00\x00"           // reserved
    "\x0D" "Registry.kdat"       // data member
    "\x0D" "Registry Keys"       // display name
    "\x2B\x00\x00\x00"           // item type 43
    "\x01\x80"                   // the class written first
    "\x00\x00\x00\x00"           // reserved
    "\x0A" "{ABC}.xdat"          // data member
    "\x0D" "Main Identity"       // display name
    "\x11\x00\x00\x00",          // item type 17
    2 + 2 + 2 + 2 + 15 + 4 + 14 + 14 + 4 + 2 + 4 + 11 + 14 + 4);

// One stored record, built by hand so that reading does not depend on our
// writer; the first carries the class name.
std::string Record(bool first, const std::string& path, const std::string& name, int type, DWORD reserved = 0)
{
    // The first record introduces the class: new-class tag, schema and name, 6 + 15 bytes. Later
    // ones refer back with 0x8001, class number 1 of the archive. The lengths are given explicitly
    // because the literals contain zero bytes, which would otherwise end the string.
    std::string out = first ? std::string("\xFF\xFF\x00\x00\x0F\x00" "CBackupTreeItem", 6 + 15)
                            : std::string("\x01\x80", 2);
    out.append(reinterpret_cast<const char*>(&reserved), 4);
    // A string is stored as one length byte and its characters, which holds for the short names
    // used here.
    out += char(path.size()) + path;
    out += char(name.size()) + name;
    out.append(reinterpret_cast<const char*>(&type), 4);
    return out;
}

// The element count is two bytes, low byte first. The high byte is fixed at zero, so counts up to
// 255 can be written.
std::string Count(int n)
{
    return std::string(1, char(n)) + std::string(1, '\0');
}

struct Shown
{
    std::string text;
    int image;
    UINT state;
    int type;
    bool operator==(const Shown& o) const
    {
        return text == o.text && image == o.image && state == o.state && type == o.type;
    }
};

// Found by gtest through the argument's namespace. Without it a failed comparison would print the
// raw bytes of the struct.
void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{" << s.text << ", " << s.image << ", " << s.state << ", " << s.type << "}";
}

// Reads text, image, state and data pointer with one message. The state image number sits in bits
// 12 to 15, so 0x5000 becomes 5. An item without a data record is shown with type -1.
Shown Describe(CTreeCtrl& tree, HTREEITEM hItem)
{
    TVITEMA item = {};
    char text[260] = "";
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_STATE | TVIF_PARAM | TVIF_HANDLE;
    item.hItem = hItem;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    item.stateMask = TVIS_STATEIMAGEMASK;
    ::SendMessageA(tree.GetSafeHwnd(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(item.lParam);
    return {text, item.iImage, (item.state & TVIS_STATEIMAGEMASK) >> 12, pData != NULL ? pData->type : -1};
}

// Direct children only, in display order; what lies below them is not visited.
std::vector<Shown> Children(CTreeCtrl& tree, HTREEITEM hParent)
{
    std::vector<Shown> out;
    for (HTREEITEM h = tree.GetChildItem(hParent); h != NULL; h = tree.GetNextSiblingItem(h))
        out.push_back(Describe(tree, h));
    return out;
}

}  // namespace

class TreeFileTest : public RestoreFixture
{
protected:
    // The extraction hands out this file for "treeobj.kdat".
    void ServeTreeFile(const std::string& bytes)
    {
        const CString path = MakeFile("Extracted\\treeobj.kdat", bytes);
        // The path is captured by value, because the engine calls the function long after
        // ServeTreeFile has returned. The requested names are collected so that a test can check
        // what was asked for.
        theBackupManager.m_fnExtractSeam = [this, path](CString& out, const CString& name, const CString& folder) {
            m_requested.push_back(name.GetString());
            EXPECT_TRUE(folder.IsEmpty());
            out = path;
            return 0;
        };
    }
    std::vector<std::string> m_requested;
};

TEST_F(TreeFileTest, SavedListHasTheStoredObjectLayoutAndBecomesAControlFile)
{
    CBackupManager& engine = theBackupManager;
    engine.m_arrBackupTreeItems.Add(new CBackupTreeItem("Registry.kdat", "Registry Keys", 43));
    CBackupTreeItem* pIdentity = new CBackupTreeItem("{ABC}.xdat", "Main Identity", 17);
    pIdentity->m_hTreeItem = 0x1234;  // run-time only, never stored
    engine.m_arrBackupTreeItems.Add(pIdentity);

    ASSERT_EQ(0, engine.Backup_SaveTreeFile());
    const CString path = WorkFolder() + "\\treeobj.kdat";
    // The comparison also proves that the tree handle set above is not stored: the four bytes
    // before the second entry's names are zero.
    EXPECT_EQ(kTwoItems, qxtest::ReadFileBytes(path.GetString()));

    ASSERT_EQ(1, engine.m_DataMainFiles.m_arrItems.GetSize());
    CObjectInfo* pFile = engine.m_DataMainFiles.m_arrItems[0];
    EXPECT_STREQ(path, pFile->m_strSourcePath);
    EXPECT_STREQ("treeobj.kdat", pFile->GetArchivePath());
    EXPECT_EQ(76u, pFile->m_nItemType);
}

TEST_F(TreeFileTest, UnwritableFileIsError35AndNoControlFile)
{
    // A folder in the file's place cannot be opened for writing.
    ASSERT_TRUE(::CreateDirectoryA(WorkFolder() + "\\treeobj.kdat", NULL));
    EXPECT_EQ(35, theBackupManager.Backup_SaveTreeFile());
    EXPECT_EQ(0, theBackupManager.m_DataMainFiles.m_arrItems.GetSize());
}

TEST_F(TreeFileTest, RestoreTreeShowsTheStoredCategoriesInFileOrder)
{
    // The first record carries a non-zero reserved field, which reading has to ignore, and the
    // third a type the tree does not know.
    CBackupManager& engine = theBackupManager;
    engine.m_ArchiveState.m_csJobName = "Weekly";
    ServeTreeFile(Count(6) + Record(true, "Registry.kdat", "Registry Keys", 43, 0xDEADBEEF) +
                  Record(false, "Fav.kdat", "Favorites", 14) + Record(false, "Odd.kdat", "Unknown kind", 99) +
                  Record(false, "{ABC}.xdat", "Main Identity", 17) +
                  Record(false, "Playlists.kdat", "Media Playlists", 85) + Record(false, "Wab.kdat", "Address Book", 15));
    RestoreTree restore(m_hHost);
    CItemsTreeWnd& tree = restore.Tree();

    ASSERT_EQ(0, engine.R_FillDataView(restore.Handle()));
    EXPECT_EQ(std::vector<std::string>{"treeobj.kdat"}, m_requested);
    EXPECT_EQ(&tree, engine.m_pDataView);

    HTREEITEM hRoot = tree.GetRootItem();
    ASSERT_TRUE(hRoot != NULL);
    EXPECT_EQ((Shown{"Weekly", 29, 5, 0}), Describe(tree, hRoot));
    EXPECT_TRUE(tree.GetItemState(hRoot, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(tree.GetNextSiblingItem(hRoot) == NULL);
    // The unknown kind is shown nowhere, the identity below its Outlook
    // Express group; My Folders and My Programs always come last.
    const std::vector<Shown> want = {
        {"Registry Keys", 23, 1, 43},   {"Favorites", 10, 1, 14},   {"Outlook Express", 7, 5, 16},
        {"Media Playlists", 45, 1, 85}, {"Address Book", 28, 1, 15}, {"My Folders", 19, 5, 42},
        {"My Programs", 11, 5, 69},
    };
    // Six records give seven children: the unknown kind drops out, the identity is represented by
    // its group, and the two fixed groups are added, 6 - 1 + 2 = 7.
    EXPECT_EQ(want, Children(tree, hRoot));

    // Category items point at their stored entry; every entry stays listed.
    ASSERT_EQ(6, engine.m_arrBackupTreeItems.GetSize());
    const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(tree.GetChildItem(hRoot)));
    // The item holds the address of the entry itself, so the engine's list must outlive the tree
    // items that point into it.
    EXPECT_EQ(reinterpret_cast<DWORD_PTR>(engine.m_arrBackupTreeItems[0]), pData->data);
    CBackupTreeItem* pFirst = static_cast<CBackupTreeItem*>(engine.m_arrBackupTreeItems[0]);
    EXPECT_STREQ("Registry.kdat", pFirst->m_strDataFileName);
    EXPECT_STREQ("Unknown kind", static_cast<CBackupTreeItem*>(engine.m_arrBackupTreeItems[2])->m_strDisplayName);
    // The identity's item stands for an archived identity named by its list.
    ASSERT_EQ(1, engine.m_DataOEManager.GetArchivedCount());
    const CDataOEIdentity* pIdentity = engine.m_DataOEManager.GetArchived(0);
    // The identity's id is the data file's name without its extension.
    EXPECT_STREQ("{ABC}", pIdentity->m_strId);
    EXPECT_STREQ("Main Identity", pIdentity->m_strName);
    EXPECT_STREQ("{ABC}.xdat", pIdentity->m_csDataFileName);
    HTREEITEM hGroup = tree.GetChildItem(hRoot);
    // Ends with NULL when the group is missing, which the assertion after the loop turns into a
    // plain failure.
    while (hGroup != NULL && tree.GetItemText(hGroup) != "Outlook Express")
        hGroup = tree.GetNextSiblingItem(hGroup);
    ASSERT_TRUE(hGroup != NULL);
    HTREEITEM hIdentity = tree.GetChildItem(hGroup);
    ASSERT_TRUE(hIdentity != NULL);
    const CTreeItemData* pUnit = reinterpret_cast<const CTreeItemData*>(tree.GetItemData(hIdentity));
    EXPECT_EQ(17, pUnit->type);
    EXPECT_EQ(reinterpret_cast<DWORD_PTR>(pIdentity), pUnit->data);
    // The archived identities belong to the global engine and would still be counted in a later
    // test.
    engine.m_DataOEManager.ClearArchived();
}

TEST_F(TreeFileTest, RestoreTreeFailures)
{
    struct Case
    {
        const char* name;
        int extractCode;
        std::string bytes;
        int want;
        size_t boxes;  // the read error's own message box
    };
    // Extraction codes come back unchanged and without a box, while a file that cannot be read
    // gives 36 and one box. The cut at 30 bytes falls inside the first name: 27 bytes of header,
    // the length byte and two letters.
    const Case kCases[] = {
        {"member missing from the archive", 27, "", 27, 0},
        {"catalogue not available", 20, "", 20, 0},
        {"empty file", 0, "", 36, 1},
        {"cut inside a record", 0, kTwoItems.substr(0, 30), 36, 1},
        {"unknown class", 0, Count(1) + std::string("\xFF\xFF\x00\x00\x0C\x00" "CNoSuchClass", 18), 36, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CBackupManager& engine = theBackupManager;
        const CString path = MakeFile("Extracted\\treeobj.kdat", c.bytes);
        engine.m_fnExtractSeam = [&](CString& out, const CString&, const CString&) {
            out = path;
            return c.extractCode;
        };
        qxtest::ScriptedPrompts prompts;
        for (size_t i = 0; i < c.boxes; ++i)
            prompts.Answer(IDOK);
        RestoreTree restore(m_hHost);
        EXPECT_EQ(c.want, engine.R_FillDataView(restore.Handle()));
        EXPECT_EQ(c.boxes, prompts.Seen().size());
        EXPECT_TRUE(restore.Tree().GetRootItem() == NULL);
        // Nothing may be left over from a failed read, neither tree items nor entries.
        EXPECT_EQ(0, engine.m_arrBackupTreeItems.GetSize());
    }
}

TEST_F(TreeFileTest, SavedListReadsBackIntoTheSameTree)
{
    CBackupManager& engine = theBackupManager;
    engine.m_arrBackupTreeItems.Add(new CBackupTreeItem("Desktop.kdat", "Desktop", 27));
    engine.m_arrBackupTreeItems.Add(new CBackupTreeItem("Fonts.kdat", "Fonts", 25));
    ASSERT_EQ(0, engine.Backup_SaveTreeFile());
    // The bytes just saved are served as if they had been extracted, so writer and reader are
    // checked against each other here. The tests above pin both to fixed bytes.
    ServeTreeFile(qxtest::ReadFileBytes((WorkFolder() + "\\treeobj.kdat").GetString()));
    RestoreTree restore(m_hHost);
    ASSERT_EQ(0, engine.R_FillDataView(restore.Handle()));
    const std::vector<Shown> want = {
        {"Desktop", 32, 1, 27}, {"Fonts", 14, 1, 25}, {"My Folders", 19, 5, 42}, {"My Programs", 11, 5, 69}};
    EXPECT_EQ(want, Children(restore.Tree(), restore.Tree().GetRootItem()));
}
