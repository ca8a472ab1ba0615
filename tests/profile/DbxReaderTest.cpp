// The Outlook Express folder-file reader over the files that make_dbx.py
// writes from the file layout: good stores, the layout's edge cases and files
// with one fault each. Every fault is a reader text, never a crash, a hang or
// an allocation the file cannot back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "CDbx5.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "HandlerTestFixture.h"
#include "TestSupport.h"

namespace {

std::string Fixtures()
{
    // getenv gives NULL when the variable is not set, and a std::string must not be built from
    // NULL. The empty result is what SetUp checks for.
    const char* root = getenv("QX_DBX_FIXTURES");
    std::string path = root != NULL ? root : "";
    // Expected paths are compared as plain strings, so the separators have to be the same
    // throughout: C:/a/b becomes C:\a\b.
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// Every text the reader may end with.
const std::set<std::string> kReaderTexts = {
    "Error reading object from input stream !", "Error allocating memory !", "To many values to read !",
    "Error reading node from input stream !", "Wrong object marker !", "Wrong parent !",
    "Wrong value for entries !", "To many values !", "Wrong number of values found!", "Wrong index !",
    "Error reading from input stream !", "Index to big !", "No text found !", "Index tree too deep !",
    "Index tree node used twice !", "Record beyond the end of the file !", "Index entries beyond the record !",
    "Field data outside the record !", "Text chain loops !", "Text beyond the end of the file !"};

// Owns the tree control and the item records that a folder reader hands out through m_items. A
// reader stays with its test, and since the items also lead to the reader's entries, it has to
// live while item data is read.
class DbxReaderTest : public HandlerTestFixture
{
protected:
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a missing setting gives
        // one clear message and not a row of files that cannot be opened.
        ASSERT_FALSE(Fixtures().empty()) << "QX_DBX_FIXTURES is not set";
        ASSERT_TRUE(m_tree.Create(WS_CHILD | TVS_HASLINES, CRect(0, 0, 200, 200), CWnd::FromHandle(m_hHost), 5001));
        m_tree.Intilize();
    }
    void TearDown() override
    {
        FreeItems();
        m_tree.DestroyWindow();
        HandlerTestFixture::TearDown();
    }
    void FreeItems()
    {
        // The array holds void pointers, so each is cast back to its type for delete; RemoveAll
        // alone would drop the pointers and leak the records.
        for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
            delete static_cast<CTreeItemData*>(m_items[i]);
        m_items.RemoveAll();
    }

    // The tree as "text{child,child}".
    std::string Outline(HTREEITEM hItem)
    {
        std::string out;
        // Walks the siblings from hItem on and calls itself for children, so A with child B,
        // followed by C, gives "A{B},C". A NULL item gives an empty string, which is what the
        // cases with an empty tree expect.
        for (; hItem != NULL; hItem = m_tree.GetNextSiblingItem(hItem)) {
            if (!out.empty())
                out += ",";
            out += m_tree.GetItemText(hItem).GetString();
            if (HTREEITEM hChild = m_tree.GetChildItem(hItem))
                out += "{" + Outline(hChild) + "}";
        }
        return out;
    }

    // Reads a folders file with the store folder given; the shown error
    // texts are collected.
    BOOL ReadFolders(CDbx5FolderReader& reader, const std::string& file, const std::string& store,
                     std::vector<std::string>& shown)
    {
        // From here until the tree is emptied, its items point at freed records, so no item data
        // may be read in between.
        FreeItems();
        m_tree.DeleteAllItems();
        reader.Clear();
        reader.SetPaths((Fixtures() + "\\" + file).c_str(), (Fixtures() + "\\" + store).c_str(), &m_items);
        qxtest::StrayDialogProbe probe;
        qxtest::ScriptedPrompts prompts;
        // Four answers are queued although a case expects one prompt at most, so a second prompt
        // would still be answered and would show up in the collected texts.
        for (int i = 0; i < 4; ++i)
            prompts.Answer(IDOK);
        const BOOL result = reader.ReadFolders(&m_tree, TVI_ROOT, 1);
        // Appends to the caller's vector without clearing it, so each read needs a fresh one.
        for (const qxtest::SeenPrompt& p : prompts.Seen())
            shown.push_back(p.text);
        return result;
    }

    CItemsTreeWnd m_tree;
    CPtrArray m_items;
};

// The nine folders nested by their parent index. Missing is listed although its message file does
// not exist.
const char kGoodOutline[] =
    "Outlook Express Root{Local Folders{Inbox{Projects{Archive 2004},Missing},Outbox,Sent Items,Deleted Items,"
    "Drafts}}";

}  // namespace

TEST_F(DbxReaderTest, FolderFiles)
{
    struct Case
    {
        const char* file;
        // Not a sign of a clean read: the result is also TRUE when an error text was shown,
        // because the root item was put in. The two FALSE cases show no text and leave the tree
        // empty.
        BOOL want;
        const char* error;  // shown through the prompt seam; "" none
        int entries;
        // NULL leaves the tree unchecked, while "" demands an empty one.
        const char* outline;  // "" no item at all
    };
    // Where the fault stops the index from being read, there are no entries and only the root
    // item; a fault in the third record keeps the two before it. The entry count and the tree can
    // differ: parent_cycle.dbx has five entries, but only Local Folders and Inbox reach the tree.
    const Case kCases[] = {
        {"store\\Folders.dbx", TRUE, "", 9, kGoodOutline},
        {"folders\\many.dbx", TRUE, "", 199, NULL},
        {"folders\\empty.dbx", TRUE, "Error reading object from input stream !", 0, "Outlook Express Root"},
        {"folders\\count0.dbx", FALSE, "", 0, ""},
        {"folders\\root0.dbx", FALSE, "", 0, ""},
        {"folders\\entries52.dbx", TRUE, "Wrong value for entries !", 0, "Outlook Express Root"},
        {"folders\\fewer_values.dbx", TRUE, "Wrong number of values found!", 0, "Outlook Express Root"},
        {"folders\\node_marker.dbx", TRUE, "Wrong object marker !", 0, "Outlook Express Root"},
        {"folders\\node_parent.dbx", TRUE, "Wrong parent !", 0, "Outlook Express Root"},
        {"folders\\huge_count.dbx", TRUE, "To many values to read !", 0, "Outlook Express Root"},
        {"folders\\root_outside.dbx", TRUE, "Error reading node from input stream !", 0, "Outlook Express Root"},
        {"folders\\short_header.dbx", TRUE, "Error reading node from input stream !", 0, "Outlook Express Root"},
        {"folders\\deep.dbx", TRUE, "Index tree too deep !", 0, "Outlook Express Root"},
        {"folders\\node_loop.dbx", TRUE, "Index tree node used twice !", 0, "Outlook Express Root"},
        // A damaged third record: the two folders before it stay.
        {"folders\\huge_body.dbx", TRUE, "Record beyond the end of the file !", 2,
         "Outlook Express Root{Local Folders{Inbox}}"},
        {"folders\\index_beyond_body.dbx", TRUE, "Index entries beyond the record !", 2, NULL},
        {"folders\\record_marker.dbx", TRUE, "Wrong object marker !", 2, NULL},
        {"folders\\indirect_outside.dbx", TRUE, "Field data outside the record !", 2, NULL},
        {"folders\\indirect_decreasing.dbx", TRUE, "Field data outside the record !", 2, NULL},
        {"folders\\field_number_32.dbx", TRUE, "Index to big !", 2, NULL},
        {"folders\\unterminated.dbx", TRUE, "", 2, "Outlook Express Root{Local Folders{Unterminated}}"},
        // Rings and self-parents stay out; each folder goes in once.
        {"folders\\parent_cycle.dbx", TRUE, "", 5, "Outlook Express Root{Local Folders{Inbox}}"},
        {"folders\\duplicate_index.dbx", TRUE, "", 5,
         "Outlook Express Root{Local Folders{Twin one{Child{Loop back{Twin two}}}}}"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        CDbx5FolderReader reader;
        std::vector<std::string> shown;
        EXPECT_EQ(c.want, ReadFolders(reader, c.file, "store", shown));
        // Comparing whole vectors also checks that the text was shown once and that nothing else
        // was shown.
        if (*c.error != '\0')
            EXPECT_EQ(std::vector<std::string>{c.error}, shown);
        else
            EXPECT_TRUE(shown.empty()) << shown.front();
        EXPECT_EQ(c.entries, reader.GetEntryCount());
        if (c.outline != NULL)
            EXPECT_EQ(c.outline, Outline(m_tree.GetRootItem()));
    }
}

TEST_F(DbxReaderTest, FolderEntriesPathsAndTree)
{
    CDbx5FolderReader reader;
    std::vector<std::string> shown;
    ASSERT_TRUE(ReadFolders(reader, "store\\Folders.dbx", "store", shown));
    const std::string store = Fixtures() + "\\store\\";
    struct Want
    {
        const char* name;
        int index, parent, messages;
        const char* file;  // NULL: none
        bool exists;
    };
    const Want kWant[] = {
        {"Local Folders", 1, -1, -1, NULL, false},  {"Inbox", 2, 1, 4, "Inbox.dbx", true},
        {"Outbox", 3, 1, 0, "Outbox.dbx", true},    {"Sent Items", 4, 1, 1, "Sent Items.dbx", true},
        {"Projects", 5, 2, 2, "Projects.dbx", true}, {"Archive 2004", 6, 5, 0, "Archive 2004.dbx", true},
        {"Deleted Items", 7, 1, 0, "Deleted Items.dbx", true}, {"Drafts", 8, 1, 0, "Drafts.dbx", true},
        {"Missing", 9, 2, 0, "Missing.dbx", false},
    };
    ASSERT_EQ(9, reader.GetEntryCount());
    // Entries are expected in the order of their folder index, which is not the order of the tree:
    // Drafts is the eighth entry, while Archive 2004, the sixth, lies two levels below Inbox.
    for (int i = 0; i < 9; ++i) {
        const CDbx5FolderEntry* e = reader.GetEntry(i);
        const Want& w = kWant[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.name, std::string(e->m_strName));
        EXPECT_EQ(w.index, e->m_nIndex);
        EXPECT_EQ(w.parent, e->m_nParent);
        EXPECT_EQ(w.messages, e->m_nMessages);
        // A folder without a file name is different from one whose file is gone: the first has no
        // path at all, the second, Missing, keeps its full path and gets size 0.
        if (w.file == NULL) {
            EXPECT_FALSE(e->m_bHasFile);
            EXPECT_EQ("", std::string(e->m_strFullPath));
            EXPECT_EQ(0, e->m_nFileSize);
        } else {
            EXPECT_EQ(store + w.file, std::string(e->m_strFullPath));
            const std::string bytes = qxtest::ReadFileBytes(store + w.file);
            // The size is taken from the fixture on disk, so the table need not change when the
            // generated files do.
            EXPECT_EQ(w.exists ? static_cast<__int64>(bytes.size()) : 0, e->m_nFileSize);
        }
    }
    // Every item checked, folder items carrying their entry as type 18.
    int items = 0;
    for (HTREEITEM h = m_tree.GetRootItem(); h != NULL; h = m_tree.GetNextItemEx(h)) {
        EXPECT_TRUE(m_tree.IsItemChecked(h)) << m_tree.GetItemText(h).GetString();
        // The root item stands for no folder, so the type and entry checks below do not hold for
        // it.
        if (h == m_tree.GetRootItem())
            continue;
        const CTreeItemData* pData = reinterpret_cast<const CTreeItemData*>(m_tree.GetItemData(h));
        ASSERT_TRUE(pData != NULL);
        EXPECT_EQ(18, pData->type);
        // data holds the address of an entry inside the reader. The equal names show that each
        // item leads to its own entry and not to a neighbour's.
        EXPECT_EQ(std::string(m_tree.GetItemText(h)),
                  std::string(reinterpret_cast<const CDbx5FolderEntry*>(pData->data)->m_strName));
        items++;
    }
    EXPECT_EQ(9, items);
    // One record per folder; the root item adds none.
    EXPECT_EQ(9, m_items.GetSize());
}

// Only a bare file name gets a path in the store folder (and a size).
TEST_F(DbxReaderTest, FileNamesThatLeaveTheStoreGetNoPath)
{
    CDbx5FolderReader reader;
    std::vector<std::string> shown;
    ASSERT_TRUE(ReadFolders(reader, "folders\\names.dbx", "store", shown));
    ASSERT_EQ(8, reader.GetEntryCount());
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(std::string(reader.GetEntry(i)->m_strName));
        EXPECT_EQ("", std::string(reader.GetEntry(i)->m_strFullPath));
        EXPECT_EQ(0, reader.GetEntry(i)->m_nFileSize);
    }
    // The eighth name is the control. It gets a path and a size, so the seven empty paths come
    // from their names and not from a store folder that could not be found.
    EXPECT_EQ(Fixtures() + "\\store\\Inbox.dbx", std::string(reader.GetEntry(7)->m_strFullPath));
    EXPECT_LT(0, reader.GetEntry(7)->m_nFileSize);
}

TEST_F(DbxReaderTest, FieldLengthsAndIntegers)
{
    CFile file;
    ASSERT_TRUE(file.Open((Fixtures() + "\\folders\\lengths.dbx").c_str(), CFile::modeRead | CFile::shareDenyNone));
    CDbx5Header header;
    header.Read(file);
    // The header has to be read first, since it supplies the root offset and the count the tree is
    // built from; the tree in turn supplies the offset of each record.
    CDbx5IndexTree tree(file, header.GetDword(CDbx5Header::kFolderRoot), header.GetDword(CDbx5Header::kFolderCount));
    CDbx5FolderRecord record(file, tree.GetEntry(0));
    // Starts at a value no field can have, so the checks show that the call really wrote the
    // length.
    int length = -1;
    EXPECT_TRUE(record.GetFieldData(2, length) != NULL);
    EXPECT_EQ(10, length);
    EXPECT_TRUE(record.GetFieldData(3, length) != NULL);
    EXPECT_EQ(15, length);
    EXPECT_EQ(5u, record.GetFieldInt(0));
    // An absent field reads as 0 and does not throw, so the integer alone cannot tell it from a
    // stored 0. GetFieldData can: it returns NULL and sets the length to 0.
    EXPECT_EQ(0u, record.GetFieldInt(7));
    EXPECT_TRUE(record.GetFieldData(7, length) == NULL);
    EXPECT_EQ(0, length);
    EXPECT_STREQ("folder index", record.GetFieldName(0));
    EXPECT_EQ(4, record.GetFieldKind(3));
    // The file holds a single record, so index 1 is the first one out of range.
    EXPECT_THROW(tree.GetEntry(1), CDbx5Exception);
    try {
        record.GetFieldInt(32);
        // Reached only if nothing was thrown. The try block is used because EXPECT_THROW would
        // check the type but not the text, and the two calls with 32 end in different texts.
        ADD_FAILURE() << "no exception";
    } catch (const CDbx5Exception& e) {
        EXPECT_EQ("Index to big !", std::string(e.m_strMessage));
    }
    try {
        record.GetFieldName(32);
        ADD_FAILURE() << "no exception";
    } catch (const CDbx5Exception& e) {
        EXPECT_EQ("Wrong index !", std::string(e.m_strMessage));
    }
    file.Close();

    // An integer field too short to hold one counts as absent.
    CDbx5FolderReader reader;
    std::vector<std::string> shown;
    ASSERT_TRUE(ReadFolders(reader, "folders\\short_int.dbx", "store", shown));
    ASSERT_EQ(1, reader.GetEntryCount());
    // The field that is too short leaves the index at -1, while the message count of the same
    // record is still read.
    EXPECT_EQ(-1, reader.GetEntry(0)->m_nIndex);
    EXPECT_EQ(9, reader.GetEntry(0)->m_nMessages);
}

namespace {

// One message as the tests compare it. A failed text is noted here and not in the error of the
// whole file, so the other fields stay usable.
struct ReadMessage
{
    std::string subject, sender, account;
    bool dated = false;
    std::string text;   // carriage returns removed
    std::string error;  // of the text
};

// Reads a message folder the way the message viewer does; error is the text
// that ended the tree or a record.
std::vector<ReadMessage> ReadMessages(const std::string& path, std::string& error)
{
    std::vector<ReadMessage> out;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone)) {
        // Not one of the reader's texts, so a fixture that cannot be opened fails the caller's
        // check and is not taken for an empty folder.
        error = "<cannot open>";
        return out;
    }
    try {
        CDbx5Header header;
        header.Read(file);
        CDbx5IndexTree tree(file, header.GetDword(CDbx5Header::kMessageRoot),
                            header.GetDword(CDbx5Header::kMessageCount));
        for (DWORD i = 0; i < tree.GetCount(); ++i) {
            CDbx5MessageRecord record(file, tree.GetEntry(static_cast<int>(i)));
            ReadMessage m;
            m.subject = record.GetFieldText(CDbx5MessageRecord::kSubject);
            m.sender = record.GetFieldText(CDbx5MessageRecord::kSender);
            m.account = record.GetFieldText(CDbx5MessageRecord::kAccount);
            FILETIME ft;
            m.dated = record.GetFieldFileTime(CDbx5MessageRecord::kReceived, ft) != FALSE;
            // Asked first because GetFieldInt gives 0 for an absent field, and the text would then
            // be read from offset 0, where the file header is.
            if (record.HasField(CDbx5MessageRecord::kText)) {
                // The inner try keeps one bad text from ending the loop. In text_huge_block.dbx
                // the text of message 0 fails and all four messages are still returned.
                try {
                    CDbx5MessageText text(file, record.GetFieldInt(CDbx5MessageRecord::kText));
                    // Has to come before the copy, so that the characters and m_nLength both
                    // describe the text without carriage returns.
                    text.RemoveCarriageReturns();
                    m.text.assign(text.GetText(), text.m_nLength);
                } catch (const CDbx5Exception& e) {
                    m.error = e.m_strMessage;
                }
            }
            out.push_back(m);
        }
    } catch (const CDbx5Exception& e) {
        // Messages read before the fault stay in the result, so a caller can get both messages and
        // an error.
        error = e.m_strMessage;
    }
    file.Close();
    return out;
}

}  // namespace

TEST_F(DbxReaderTest, MessageFiles)
{
    struct Case
    {
        const char* file;
        const char* error;  // of the tree; "" none
        int messages;
        int textError;      // index of the message whose text fails, -1 none
        const char* textErrorText;
    };
    // Faults of the index tree end the file with no message at all; faults of a text belong to one
    // message and leave the count at 4. Here count0.dbx ends with a text, while the folder file of
    // the same name only made ReadFolders return FALSE.
    const Case kCases[] = {
        {"inbox.dbx", "", 4, -1, ""},
        {"count0.dbx", "To many values to read !", 0, -1, ""},
        {"huge_count.dbx", "To many values to read !", 0, -1, ""},
        {"text_loop.dbx", "", 4, 3, "Text chain loops !"},
        {"text_self.dbx", "", 4, 3, "Text chain loops !"},
        {"text_huge_block.dbx", "", 4, 0, "Text beyond the end of the file !"},
        {"text_next_outside.dbx", "", 4, 3, "Error reading from input stream !"},
        {"text_empty.dbx", "", 4, 1, "No text found !"},
        {"without_text.dbx", "", 4, -1, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        std::string error;
        const std::vector<ReadMessage> messages = ReadMessages(Fixtures() + "\\messages\\" + c.file, error);
        EXPECT_EQ(c.error, error);
        ASSERT_EQ(static_cast<size_t>(c.messages), messages.size());
        for (int i = 0; i < c.messages; ++i) {
            // Every message is checked, so a fault in one text must not show up as an error of
            // another.
            EXPECT_EQ(i == c.textError ? c.textErrorText : "", messages[i].error) << i;
            // Two messages are left out: the one whose text fails, and message 2 of
            // without_text.dbx, which has no text. All others have to start with the header line,
            // hence position 0.
            if (i != c.textError && !(std::string(c.file) == "without_text.dbx" && i == 2))
                EXPECT_EQ(0u, messages[i].text.find("From: ")) << i;
        }
    }
    std::string error;
    const std::vector<ReadMessage> inbox = ReadMessages(Fixtures() + "\\messages\\inbox.dbx", error);
    ASSERT_EQ(4u, inbox.size());
    EXPECT_EQ("Quarterly report", inbox[0].subject);
    EXPECT_EQ("Ann Example", inbox[0].sender);
    EXPECT_EQ("Work", inbox[0].account);
    EXPECT_TRUE(inbox[0].dated);
    EXPECT_FALSE(inbox[2].dated);
    EXPECT_EQ("Say \"hello\"", inbox[2].subject);
    // The long text spans several blocks and comes back whole, without CRs.
    EXPECT_EQ(std::string::npos, inbox[3].text.find('\r'));
    // The line feed directly after CON would not match if the carriage return were still between
    // them.
    EXPECT_NE(std::string::npos, inbox[3].text.find("Subject: CON\n"));
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "Long line 7. ";
    // The body is 200 times 13 characters, so the last 2601 including the line feed are compared.
    // A text shorter than that would make the start wrap round and substr throw.
    EXPECT_EQ(body + "\n", inbox[3].text.substr(inbox[3].text.size() - body.size() - 1));

    const std::vector<ReadMessage> crlf = ReadMessages(Fixtures() + "\\messages\\crlf.dbx", error);
    ASSERT_EQ(1u, crlf.size());
    EXPECT_EQ("a\nb\n", crlf[0].text);
}

TEST_F(DbxReaderTest, CountsLinesOfHeaderAndBody)
{
    CFile file;
    ASSERT_TRUE(file.Open((Fixtures() + "\\messages\\inbox.dbx").c_str(), CFile::modeRead | CFile::shareDenyNone));
    CDbx5Header header;
    header.Read(file);
    CDbx5IndexTree tree(file, header.GetDword(CDbx5Header::kMessageRoot), header.GetDword(CDbx5Header::kMessageCount));
    CDbx5MessageRecord record(file, tree.GetEntry(1));
    // The lines are counted on the text as it was read, with RemoveCarriageReturns not called.
    CDbx5MessageText text(file, record.GetFieldInt(CDbx5MessageRecord::kText));
    int headerLines = 0, bodyLines = 0;
    text.CountLines(headerLines, bodyLines);
    EXPECT_EQ(7, headerLines);  // six header lines and the blank line's line end
    EXPECT_EQ(2, bodyLines);
    file.Close();
}

// Every cut of the good files ends with a result or a reader text.
TEST_F(DbxReaderTest, EveryTruncationEnds)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((Fixtures() + "\\truncated\\*.dbx").c_str(), &fd);
    // Fatal, because without a first match fd holds nothing and the loop below would use it.
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    int files = 0;
    // The test comes at the end because FindFirstFileA has already filled fd with the first file;
    // a plain while loop would skip it.
    do {
        const std::string name = fd.cFileName;
        SCOPED_TRACE(name);
        files++;
        // The first eight characters, "folders_", tell cut folder files from cut message files,
        // which need the other reader.
        if (name.compare(0, 8, "folders_") == 0) {
            CDbx5FolderReader reader;
            std::vector<std::string> shown;
            ReadFolders(reader, "truncated\\" + name, "store", shown);
            // A cut may end in any of the known texts or in none, so only membership is checked,
            // letter for letter.
            for (const std::string& s : shown)
                EXPECT_EQ(1u, kReaderTexts.count(s)) << s;
            // The whole store has nine folders, and a cut must not make the reader come up with
            // more.
            EXPECT_GE(9, reader.GetEntryCount());
        } else {
            std::string error;
            const std::vector<ReadMessage> messages = ReadMessages(Fixtures() + "\\truncated\\" + name, error);
            EXPECT_TRUE(error.empty() || kReaderTexts.count(error) == 1) << error;
            for (const ReadMessage& m : messages)
                EXPECT_TRUE(m.error.empty() || kReaderTexts.count(m.error) == 1) << m.error;
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // Guards against a folder with only a few cuts, which would pass the loop while testing next
    // to nothing.
    EXPECT_LT(100, files);
}
