/*
 * Tests the wrapper for shell file operations, first its path lists alone, then real work on a
 * small tree in the test folder. The second test is a chain: the move takes what the copy made,
 * the rename works on the moved file, and the delete clears both results, so the steps cannot be
 * reordered.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "CShellFileOp.h"
#include "TestSupport.h"

namespace {

// Suppresses prompts, progress and error boxes so that the tests run unattended; a failure then
// shows only in the return value.
const FILEOP_FLAGS kQuiet = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_SILENT | FOF_NOERRORUI;

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFile(const std::string& path, const std::string& text)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, NULL);
    CloseHandle(h);
}

// src\a.txt, src\sub\b.txt
std::string MakeTree(const std::string& folder)
{
    std::string src = folder + "\\src";
    // CreateDirectoryA makes one level at a time, so src must come before src\sub, and both before
    // their files.
    CreateDirectoryA(src.c_str(), NULL);
    CreateDirectoryA((src + "\\sub").c_str(), NULL);
    MakeFile(src + "\\a.txt", "a");
    MakeFile(src + "\\sub\\b.txt", "b");
    return src;
}

// Copies a double-terminated list with all its zeros, so that its exact bytes can be compared. "a"
// and "b" give 2 + 2 bytes plus the closing zero, 5 in all; a NULL list gives an empty string.
std::string List(const char* p)
{
    std::string s;
    if (p == NULL)
        return s;
    do {
        s.append(p, strlen(p) + 1);
        p += strlen(p) + 1;
    } while (*p != 0);
    return s + '\0';
}

}  // namespace

TEST(ShellFileOp, ListsGrowDoubleTerminated)
{
    CShellFileOp op;
    EXPECT_EQ(op.GetList(FALSE), nullptr);
    op.AddFile(FALSE, "a");
    op.AddFile(FALSE, "b");
    // The length is given because a string built from the bare literal would stop at the first
    // zero.
    EXPECT_EQ(List(op.GetList(FALSE)), std::string("a\0b\0\0", 5));
    op.AddFile(TRUE, "C:\\target dir");
    EXPECT_EQ(List(op.GetList(TRUE)), std::string("C:\\target dir\0\0", 15));

    op.Reserve(FALSE, 100);
    EXPECT_EQ(List(op.GetList(FALSE)), std::string("a\0b\0\0", 5));  // kept across growth
    op.ClearList(FALSE);
    EXPECT_EQ(op.GetList(FALSE), nullptr);
    op.AddFile(FALSE, "c");
    EXPECT_EQ(List(op.GetList(FALSE)), std::string("c\0\0", 3));

    op.SetFlags(kQuiet);
    EXPECT_EQ(op.GetFlags(), kQuiet);
}

TEST(ShellFileOp, CopyMoveRenameDelete)
{
    std::string folder = qxtest::TestFolder();
    std::string src = MakeTree(folder);

    CShellFileOp copy;
    copy.SetFlags(kQuiet);
    copy.AddFile(FALSE, (src + "\\a.txt").c_str());
    copy.AddFile(FALSE, (src + "\\sub").c_str());
    copy.AddFile(TRUE, (folder + "\\copy").c_str());
    copy.SetTitle("Copying");
    ASSERT_EQ(copy.Copy(), 0);
    EXPECT_FALSE(copy.AnyOperationsAborted());
    EXPECT_TRUE(Exists(folder + "\\copy\\a.txt"));
    EXPECT_TRUE(Exists(folder + "\\copy\\sub\\b.txt"));
    EXPECT_TRUE(Exists(src + "\\a.txt"));

    CShellFileOp move;
    move.SetFlags(kQuiet);
    move.AddFile(FALSE, (folder + "\\copy\\sub").c_str());
    // The target does not exist, so the folder itself takes the new name and b.txt lands directly
    // in moved, not in moved\sub.
    move.AddFile(TRUE, (folder + "\\moved").c_str());
    ASSERT_EQ(move.Move(), 0);
    EXPECT_TRUE(Exists(folder + "\\moved\\b.txt"));
    EXPECT_FALSE(Exists(folder + "\\copy\\sub"));

    // Constructed with an operation, it runs at once: 4 is rename.
    CShellFileOp rename(NULL, 4, (folder + "\\moved\\b.txt").c_str(), (folder + "\\moved\\c.txt").c_str(), kQuiet,
                        "");
    EXPECT_TRUE(Exists(folder + "\\moved\\c.txt"));
    EXPECT_FALSE(Exists(folder + "\\moved\\b.txt"));

    CShellFileOp del;
    del.SetFlags(kQuiet);
    del.AddFile(FALSE, (folder + "\\copy").c_str());
    del.AddFile(FALSE, (folder + "\\moved").c_str());
    // The flags lack FOF_ALLOWUNDO, so the folders are deleted outright and do not go to the
    // recycle bin.
    ASSERT_EQ(del.Delete(), 0);
    EXPECT_FALSE(Exists(folder + "\\copy"));
    EXPECT_FALSE(Exists(folder + "\\moved"));
    EXPECT_TRUE(Exists(src + "\\sub\\b.txt"));

    CShellFileOp missing;
    missing.SetFlags(kQuiet);
    missing.AddFile(FALSE, (folder + "\\no such file").c_str());
    missing.AddFile(TRUE, (folder + "\\x").c_str());
    EXPECT_NE(missing.Copy(), 0);
}
