/*
 * Checks how lists of shell selection records are stored, by comparing records built in memory
 * with hand-assembled archive bytes, reading those bytes back, and importing an older layout into
 * the current one. The byte builders are the fixed reference, so a change in the order or width of
 * a stored field shows up even when storing and loading still agree with each other.
 * StoreSelection and LoadSelection wrap the MFC archive, and a Selection owns the records on
 * either side. The path given for a load matters, because the file's name decides which layout is
 * read.
 */
#include "CBackupManager.h"
#include "CFileSelectionItem.h"
#include "CShellSelectionItem.h"
#include "OwnedObjectList.h"

#include <gtest/gtest.h>

#include <string>

#include "ArchiveTestSupport.h"
#include "TestSupport.h"

using archtest::Str;
using archtest::U16;
using archtest::U32;

namespace {

// In an MFC archive this tag announces a class met for the first time; its schema number, name
// length and name follow. Later objects of that class store 0x8000 plus the class's number, so
// class 3 gives 0x8003. Classes and objects draw their numbers from one counter that starts at 1.
const unsigned kNewClassTag = 0xFFFF;

// One shell item of 4 bytes and the terminator.
const std::string kPidlBytes("\x06\x00" "ABCD" "\x00\x00", 8);

// Gives 12 bytes: 08 00 00 00, then the 8 of kPidlBytes. That constant is built with an explicit
// length because it contains zero bytes; as a plain C string it would end after the 06. The
// leading 6 counts its own two bytes and the four letters.
std::string StoredPidl()
{
    return U32(8) + kPidlBytes;  // byte count, then the list with its terminator
}

// Uses CoTaskMemAlloc because item-id lists belong to the COM task allocator and are released with
// CoTaskMemFree. Memory from new or from a string's buffer must not be put in a record instead.
LPITEMIDLIST NewPidl()
{
    LPITEMIDLIST p = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(kPidlBytes.size()));
    memcpy(p, kPidlBytes.data(), kPidlBytes.size());
    return p;
}

// A null list becomes a readable text, so a comparison with kPidlBytes fails with a clear message
// instead of reading through a null pointer.
std::string PidlBytes(LPCITEMIDLIST pidl)
{
    return pidl == NULL ? std::string("<null>")
                        : std::string(reinterpret_cast<const char*>(pidl), CPidl::GetSize(pidl));
}

// Owns the records of a selection list.
struct Selection
{
    CObArray list;
    // CObArray holds bare pointers and does not delete its elements. As a destructor this also
    // runs when an ASSERT leaves the test early.
    ~Selection() { DeleteOwnedObjects(list); }
    CShellSelectionItem* Item(INT_PTR i) const { return static_cast<CShellSelectionItem*>(list[i]); }
};

// Serves the file list and the sub-folder list alike, since both hold CFileSelectionItem records.
// The cast and the index are unchecked, so callers assert the list's size first.
CFileSelectionItem* FileAt(const CObArray& list, INT_PTR i)
{
    return static_cast<CFileSelectionItem*>(list[i]);
}

void StoreSelection(const std::string& path, const CObArray& list)
{
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    StoreOwnedObjects(ar, list);
    // Flushes the archive's buffer into the file. The file is declared before the archive and so
    // outlives it, which the flush needs.
    ar.Close();
}

// The archive exception's cause, -1 when the file read.
int LoadSelection(const std::string& path, Selection& sel)
{
    // Opened outside the try block, so a file that cannot be opened raises out of this function
    // and is not mistaken for an archive error.
    CFile file(path.c_str(), CFile::modeRead);
    try {
        CArchive ar(&file, CArchive::load);
        LoadOwnedObjects(ar, sel.list, RUNTIME_CLASS(CShellSelectionItem));
    } catch (CArchiveException* e) {
        // The cause is copied before Delete frees the exception object. This handler must also
        // stay ahead of the CException one, which would otherwise catch archive exceptions as well
        // and lose their cause.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CException* e) {
        e->Delete();
        return archtest::kOtherException;
    }
    return -1;
}

// Two folders in the current layout: the first with two files and one
// sub-folder, the second with empty lists and no item-id list.
std::string CurrentLayoutBytes()
{
    // The object numbers in the remarks follow from the order of writing: each new class takes a
    // number, then each object does. Inserting a record or a class before another one shifts the
    // later numbers, and the 0x8001 and 0x8003 tags must then be worked out again.
    return U16(2)                                                              // records
           + U16(kNewClassTag) + U16(0) + U16(19) + "CShellSelectionItem"      // class 1, record = object 2
           + U32(0)                                                            // leading word
           + U32(3)                                                            // check state
           + U32(0)                                                            // sub-folder flag
           + U32(2)                                                            // files mode
           + Str("C:\\Data")                                                   // path
           + StoredPidl()                                                      // item-id list
           + U16(2)                                                            // file list: 2
           + U16(kNewClassTag) + U16(0) + U16(18) + "CFileSelectionItem"       // class 3, object 4
           + U32(0) + U32(1) + Str("a.txt")                                    // leading word, state, name
           + U16(0x8003)                                                       // class 3, object 5
           + U32(0) + U32(2) + Str("b.txt")
           + U16(1)                                                            // sub-folder list: 1
           + U16(0x8003)                                                       // class 3, object 6
           + U32(0) + U32(2) + Str("C:\\Data\\Sub")
           + U16(0x8001)                                                       // class 1, object 7
           + U32(0) + U32(2) + U32(1) + U32(3) + Str("C:\\Other")
           + U32(0)                                                            // no item-id list
           + U16(0) + U16(0);                                                  // both lists empty
}

TEST(SelectionFile, CurrentLayoutBytes)
{
    std::string path = qxtest::TestFolder() + "\\ShellV2.xsel";
    Selection sel;
    // The two records differ in every field that is set, so two swapped fields cannot cancel out.
    // The first uses states 3, 1 and 2 and has an item-id list; the second has the flag set, files
    // mode 3 and no list.
    CShellSelectionItem* pData = new CShellSelectionItem("C:\\Data", 3);
    pData->m_nFilesMode = 2;
    pData->m_pidl.m_pidl = NewPidl();
    pData->m_arrFiles.Add(new CFileSelectionItem("a.txt", 1));
    pData->m_arrFiles.Add(new CFileSelectionItem("b.txt", 2));
    pData->m_arrSubFolders.Add(new CFileSelectionItem("C:\\Data\\Sub", 2));
    // From here the Selection owns the record, and through it the nested file records.
    sel.list.Add(pData);
    CShellSelectionItem* pOther = new CShellSelectionItem("C:\\Other", 2);
    pOther->m_bSubFoldersUnchecked = 1;
    pOther->m_nFilesMode = 3;
    sel.list.Add(pOther);
    StoreSelection(path, sel.list);
    // Compared before anything is loaded, so a mistake made the same way in storing and loading is
    // still caught.
    EXPECT_EQ(CurrentLayoutBytes(), qxtest::ReadFileBytes(path));

    Selection back;
    ASSERT_EQ(-1, LoadSelection(path, back));
    // The size is asserted rather than expected, because the lines below index the list without a
    // check of their own.
    ASSERT_EQ(2, back.list.GetSize());
    CShellSelectionItem* p = back.Item(0);
    EXPECT_STREQ("C:\\Data", p->m_strPath);
    EXPECT_EQ(3u, p->m_nCheckState);
    EXPECT_EQ(2u, p->m_nFilesMode);
    EXPECT_EQ(kPidlBytes, PidlBytes(p->m_pidl.m_pidl));
    ASSERT_EQ(2, p->m_arrFiles.GetSize());
    EXPECT_STREQ("b.txt", FileAt(p->m_arrFiles, 1)->m_strPath);
    EXPECT_EQ(2u, FileAt(p->m_arrFiles, 1)->m_nCheckState);
    ASSERT_EQ(1, p->m_arrSubFolders.GetSize());
    EXPECT_STREQ("C:\\Data\\Sub", FileAt(p->m_arrSubFolders, 0)->m_strPath);
    EXPECT_EQ(1u, back.Item(1)->m_bSubFoldersUnchecked);
    EXPECT_EQ(nullptr, back.Item(1)->m_pidl.m_pidl);
}

// A default-constructed record starts in state 1, not 0, so code that leaves the state alone still
// stores a meaningful value.
TEST(SelectionFile, NewFileRecordIsUnchecked)
{
    EXPECT_EQ(1u, CFileSelectionItem().m_nCheckState);
}

TEST(SelectionFile, TheFileNameChoosesTheLayout)
{
    std::string folder = qxtest::TestFolder();
    struct Case
    {
        const char* name;
        bool current;
    };
    // The whole file name is compared without regard to case. "sHELL.XSEL" still selects the old
    // layout, while "MyShell.xsel" does not, although it ends in the same letters.
    const Case kCases[] = {
        {"ShellV2.xsel", true},
        {"Shell.xsel", false},
        {"sHELL.XSEL", false},
        {"MyShell.xsel", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "\\" + c.name;
        qxtest::WriteFileBytes(path, CurrentLayoutBytes());
        Selection sel;
        int cause = LoadSelection(path, sel);
        // The order of the conditions matters: the cause and the size are tested before any item
        // is touched. For the old-layout names it is enough that these bytes do not come out as
        // the right two records, whether the load fails or yields other values.
        bool readRight = cause == -1 && sel.list.GetSize() == 2 && sel.Item(0)->m_strPath == "C:\\Data" &&
                         sel.Item(1)->m_strPath == "C:\\Other";
        EXPECT_EQ(c.current, readRight);
        // Two of the names differ only in case and denote the same file on Windows. Deleting it
        // lets the next case create the file under its own spelling.
        DeleteFileA(path.c_str());
    }

    // Not a file: the current layout.
    std::string bytes = CurrentLayoutBytes();
    // CMemFile reads straight from the string's buffer and does not take it over, so bytes must
    // stay alive and unchanged until the archive is done.
    CMemFile mem(reinterpret_cast<BYTE*>(&bytes[0]), static_cast<UINT>(bytes.size()));
    CArchive ar(&mem, CArchive::load);
    Selection sel;
    LoadOwnedObjects(ar, sel.list, RUNTIME_CLASS(CShellSelectionItem));
    ASSERT_EQ(2, sel.list.GetSize());
    EXPECT_STREQ("C:\\Other", sel.Item(1)->m_strPath);
}

// A "V1" record with two old file names and two sub-item lists, and an older
// record that starts with its path.
std::string OldLayoutBytes()
{
    // The first string of a record tells the two old forms apart: "V1" means that state, flag,
    // mode and names come before the path, anything else is the path itself. Old file names are
    // plain strings and take no object numbers, so the second record can still refer to class 1.
    return U16(2)                                                          // records
           + U16(kNewClassTag) + U16(0) + U16(19) + "CShellSelectionItem"  // class 1
           + Str("V1")                                                     // marker
           + U32(3)                                                        // old check state
           + U32(0)                                                        // sub-folder flag
           + U32(2)                                                        // files mode
           + U16(2) + Str("a.txt") + Str("b.txt")                          // old file names
           + Str("C:\\Data")                                               // path
           + StoredPidl()                                                  // item-id list
           + U32(2)                                                        // sub-item lists: 2, untagged
           + StoredPidl() + U32(0)
           + U16(0x8001)                                                   // class 1
           + Str("C:\\Old")                                                // no marker: the path
           + U32(2) + U32(1) + U32(0)                                      // old state, flag, files mode
           + U16(0);                                                       // no old file names
}

// What the import writes for OldLayoutBytes.
std::string ConvertedBytes()
{
    // The old state moves into the current state field, and each old name becomes a file record
    // with state 2. The two sub-item lists are not carried over, hence the zero sub-folder count.
    // The second record has no item-id list in the old form, so a zero length is written for it.
    return U16(2)
           + U16(kNewClassTag) + U16(0) + U16(19) + "CShellSelectionItem"
           + U32(0) + U32(3) + U32(0) + U32(2) + Str("C:\\Data") + StoredPidl()
           + U16(2)                                                       // old names, now state 2
           + U16(kNewClassTag) + U16(0) + U16(18) + "CFileSelectionItem"
           + U32(0) + U32(2) + Str("a.txt")
           + U16(0x8003) + U32(0) + U32(2) + Str("b.txt")
           + U16(0)                                                       // no sub-folders
           + U16(0x8001)
           + U32(0) + U32(2) + U32(1) + U32(0) + Str("C:\\Old") + U32(0) + U16(0) + U16(0);
}

TEST(SelectionFile, OldLayoutIsReadAndConverted)
{
    std::string folder = qxtest::TestFolder();
    std::string oldPath = folder + "\\Shell.xsel";
    std::string newPath = folder + "\\ShellV2.xsel";
    qxtest::WriteFileBytes(oldPath, OldLayoutBytes());

    // This load checks the reading step alone. The import below starts again from the path and
    // does not use these records.
    Selection old;
    ASSERT_EQ(-1, LoadSelection(oldPath, old));
    ASSERT_EQ(2, old.list.GetSize());
    CShellSelectionItem* p = old.Item(0);
    EXPECT_STREQ("C:\\Data", p->m_strPath);
    // Reading leaves the old values in their own members; turning them into current ones is the
    // import's work.
    EXPECT_EQ(3u, p->m_nOldCheckState);
    EXPECT_EQ(2u, p->m_nFilesMode);
    ASSERT_EQ(2, p->m_arrOldFiles.GetSize());
    EXPECT_STREQ("b.txt", p->m_arrOldFiles[1]);
    EXPECT_EQ(kPidlBytes, PidlBytes(p->m_pidl.m_pidl));
    ASSERT_EQ(2, p->m_arrOldSubItems.GetSize());
    EXPECT_EQ(kPidlBytes, PidlBytes(static_cast<CPidl*>(p->m_arrOldSubItems[0])->m_pidl));
    CShellSelectionItem* pOlder = old.Item(1);
    EXPECT_STREQ("C:\\Old", pOlder->m_strPath);
    EXPECT_EQ(nullptr, pOlder->m_pidl.m_pidl);
    EXPECT_EQ(1u, pOlder->m_bSubFoldersUnchecked);
    // The form without a marker stores neither an item-id list nor sub-item lists, so both must be
    // empty after loading.
    EXPECT_EQ(0, pOlder->m_arrOldSubItems.GetSize());

    ASSERT_TRUE(theBackupManager.QXR4_ImportData_ShellSel(oldPath.c_str(), newPath.c_str()));
    EXPECT_EQ(ConvertedBytes(), qxtest::ReadFileBytes(newPath));
}

TEST(SelectionFile, DamagedFilesAreReportedNeverTrusted)
{
    std::string folder = qxtest::TestFolder();
    std::string current = CurrentLayoutBytes();
    // Position just behind the 18 letters of the first "CFileSelectionItem", which is where the
    // first file record's leading word begins.
    size_t firstFile = current.find("CFileSelectionItem") + 18;
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The first case keeps everything before the second file's tag. The second keeps the first
    // file record whole: 4 bytes of leading word, 4 of state and 6 for "a.txt" with its length
    // byte. The numbers placed under the high bit are 2, taken by the outer record, and 4, taken
    // by the first file record, while the file class is 3.
    const Case kCases[] = {
        // The file list's second element points back at the outer record.
        {"record of another class in a file list", current.substr(0, current.find(U16(0x8003))) + U16(0x8002)},
        // The sub-folder list reuses a file record of the file list.
        {"one record in two lists", current.substr(0, firstFile + 4 + 4 + 6) + U16(0x8003) + U32(0) + U32(2) +
                                        Str("b.txt") + U16(1) + U16(0x8004)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string path = folder + "\\ShellV2.xsel";
        qxtest::WriteFileBytes(path, c.bytes);
        Selection sel;
        int cause = LoadSelection(path, sel);
        EXPECT_TRUE(cause == CArchiveException::badIndex || cause == CArchiveException::badClass) << cause;
        // A failed load must leave no half-read records in the caller's list.
        EXPECT_EQ(0, sel.list.GetSize());
    }

    // Tries each proper prefix, from the empty file to one that lacks just the last byte of the
    // final list count. No prefix may pass as a complete file, so the layout has no optional tail.
    for (size_t cut = 0; cut < current.size(); cut++) {
        SCOPED_TRACE(cut);
        std::string path = folder + "\\ShellV2.xsel";
        qxtest::WriteFileBytes(path, current.substr(0, cut));
        Selection sel;
        EXPECT_NE(-1, LoadSelection(path, sel));
        EXPECT_EQ(0, sel.list.GetSize());
    }
}

TEST(SelectionFile, ImportOfDamagedOrMissingFilesWritesNothing)
{
    std::string folder = qxtest::TestFolder();
    std::string oldPath = folder + "\\Shell.xsel";
    std::string newPath = folder + "\\ShellV2.xsel";
    std::string old = OldLayoutBytes();
    for (size_t cut = 0; cut < old.size(); cut++) {
        SCOPED_TRACE(cut);
        qxtest::WriteFileBytes(oldPath, old.substr(0, cut));
        // Known content in the target shows that a failed import neither truncates nor replaces a
        // file that is already there.
        qxtest::WriteFileBytes(newPath, "previous");
        archtest::CapturedLog log;
        EXPECT_FALSE(theBackupManager.QXR4_ImportData_ShellSel(oldPath.c_str(), newPath.c_str()));
        EXPECT_EQ("previous", qxtest::ReadFileBytes(newPath));
        EXPECT_TRUE(log.Has("Failed to import: " + oldPath)) << log.m_text;
    }

    {
        // A source that cannot be opened is logged with a different message from one that opens
        // but cannot be read.
        archtest::CapturedLog log;
        EXPECT_FALSE(theBackupManager.QXR4_ImportData_ShellSel((folder + "\\none.xsel").c_str(), newPath.c_str()));
        EXPECT_TRUE(log.Has("failed to open Version 4.0 Shell Tree Data")) << log.m_text;
    }
    {
        // The loop above left the source one byte short. It is made whole again so that the
        // missing target folder is the sole reason for failure.
        qxtest::WriteFileBytes(oldPath, old);
        archtest::CapturedLog log;
        EXPECT_FALSE(theBackupManager.QXR4_ImportData_ShellSel(oldPath.c_str(),
                                                               (folder + "\\no such folder\\ShellV2.xsel").c_str()));
        EXPECT_TRUE(log.Has("Failed to save selections")) << log.m_text;
    }
}

}  // namespace
