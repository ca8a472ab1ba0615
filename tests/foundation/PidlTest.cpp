/*
 * Checks that CPidl writes a shell item list to an MFC archive and reads it back unchanged, and
 * that ConcatPidls joins two lists. The stored form is a DWORD byte count followed by the list
 * with its two-byte terminator. Store and Load run Serialize over a memory file, so tests can
 * compare the exact bytes or hand in damaged ones. Hand-built lists pin the layout, and lists
 * parsed from real files show that the shell still understands the result.
 */
#include <afx.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "CPidl.h"
#include "TestSupport.h"

namespace {

std::vector<BYTE> Store(CPidl& pidl)
{
    CMemFile file;
    {
        // The archive buffers its output, so it must go out of scope before the file's length is
        // taken, or bytes would be missing.
        CArchive ar(&file, CArchive::store);
        pidl.Serialize(ar);
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Loads pidl from the bytes; FALSE when the archive refused them.
// With pNext, a DWORD that follows the stored list is read too.
BOOL Load(CPidl& pidl, std::vector<BYTE> bytes, DWORD* pNext = NULL)
{
    // The file reads straight from the vector's memory; bytes is passed by value and outlives both
    // file and archive.
    CMemFile file(bytes.empty() ? NULL : bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        pidl.Serialize(ar);
        if (pNext != NULL)
            ar >> *pNext;
        ar.Close();
    } catch (CArchiveException* e) {
        // MFC throws exceptions by pointer, and the handler has to release them.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// Returns a list the caller owns, or NULL when the shell cannot resolve the path. Each char is
// widened on its own, which suits ASCII paths.
LPITEMIDLIST ParsePath(const std::string& path)
{
    std::wstring wide(path.begin(), path.end());
    LPITEMIDLIST pidl = NULL;
    if (FAILED(SHParseDisplayName(wide.c_str(), NULL, &pidl, 0, NULL)))
        return NULL;
    return pidl;
}

std::string PathOf(LPCITEMIDLIST pidl)
{
    char path[MAX_PATH] = {};
    return SHGetPathFromIDListA(pidl, path) ? path : "<none>";
}

}  // namespace

TEST(Pidl, StoredForms)
{
    CPidl none;
    EXPECT_EQ(Store(none), (std::vector<BYTE>{0, 0, 0, 0}));  // no list: a count of 0 alone

    CPidl one;
    one.m_pidl = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(22));
    BYTE* p = reinterpret_cast<BYTE*>(one.m_pidl);
    p[0] = 20;  // item byte count, the count itself included
    p[1] = 0;
    // Different values in bytes 2 to 19 make a shifted or cut copy show up in the comparison.
    for (int i = 2; i < 20; i++)
        p[i] = static_cast<BYTE>(i);
    p[20] = p[21] = 0;  // terminator
    std::vector<BYTE> want = {22, 0, 0, 0};  // DWORD byte count: the item and the terminator
    want.insert(want.end(), p, p + 22);
    EXPECT_EQ(Store(one), want);
    EXPECT_EQ(CPidl::GetSize(one.m_pidl), 22u);

    CPidl back;
    ASSERT_TRUE(Load(back, want));
    ASSERT_NE(back.m_pidl, nullptr);
    EXPECT_EQ(memcmp(back.m_pidl, p, 22), 0);
    // A count of 0 replaces the list loaded before with none.
    ASSERT_TRUE(Load(back, {0, 0, 0, 0}));
    EXPECT_EQ(back.m_pidl, nullptr);
}

TEST(Pidl, RealShellItemSurvivesTheRoundTrip)
{
    std::string folder = qxtest::TestFolder();
    std::string file = folder + "\\item.txt";
    // The file must exist before ParsePath, which has the shell look it up.
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    CPidl pidl;
    pidl.m_pidl = ParsePath(file);
    ASSERT_NE(pidl.m_pidl, nullptr);
    std::vector<BYTE> bytes = Store(pidl);
    // The 4 is the DWORD count in front of the list.
    ASSERT_EQ(bytes.size(), 4 + ILGetSize(pidl.m_pidl));
    CPidl back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_TRUE(ILIsEqual(back.m_pidl, pidl.m_pidl));
    EXPECT_EQ(PathOf(back.m_pidl), PathOf(pidl.m_pidl));
}

TEST(Pidl, DamagedStoredForms)
{
    struct Case
    {
        const char* name;
        std::vector<BYTE> bytes;
        BOOL loads;
        UINT listSize;  // 0: no list
    };
    // A count of 6 fits a 4-byte item plus terminator. With a count of 4, the same item leaves no
    // room for the terminator, and an item claiming 9 bytes overruns the data; both are refused.
    const Case kCases[] = {
        {"only the terminator", {2, 0, 0, 0, 0, 0}, TRUE, 0},
        {"bytes after the terminator", {6, 0, 0, 0, 4, 0, 9, 9, 0, 0}, TRUE, 6},
        {"terminator missing", {4, 0, 0, 0, 4, 0, 9, 9}, FALSE, 0},
        {"item runs past the end", {4, 0, 0, 0, 9, 0, 0, 0}, FALSE, 0},
        {"short read", {8, 0, 0, 0, 4, 0, 9, 9}, FALSE, 0},
        {"count cut short", {8, 0}, FALSE, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CPidl pidl;
        // The old list carries 7 in byte 2, where the stored cases have 9, so a refused load that
        // still changed the list would be noticed.
        pidl.m_pidl = ILClone(reinterpret_cast<LPCITEMIDLIST>("\x04\x00\x07\x07\x00\x00"));
        ASSERT_EQ(Load(pidl, c.bytes), c.loads);
        if (!c.loads) {
            // The previous list is kept.
            ASSERT_NE(pidl.m_pidl, nullptr);
            EXPECT_EQ(reinterpret_cast<BYTE*>(pidl.m_pidl)[2], 7);
        } else if (c.listSize == 0) {
            EXPECT_EQ(pidl.m_pidl, nullptr);
        } else {
            EXPECT_EQ(CPidl::GetSize(pidl.m_pidl), c.listSize);
        }
    }
    // Every stored byte is consumed, the ones past the terminator too.
    CPidl pidl;
    DWORD next = 0;
    // The four bytes after the list read as 0xDDCCBBAA in little-endian order; one byte too few or
    // too many taken by Serialize would shift them.
    ASSERT_TRUE(Load(pidl, {6, 0, 0, 0, 4, 0, 9, 9, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD}, &next));
    EXPECT_EQ(next, 0xDDCCBBAAu);
}

TEST(Pidl, ConcatPidls)
{
    std::string folder = qxtest::TestFolder();
    std::string file = folder + "\\joined.txt";
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
    LPITEMIDLIST full = ParsePath(file);
    ASSERT_NE(full, nullptr);

    // ILRemoveLastID shortens a list in place, so it works on a clone and full stays whole for the
    // comparison.
    LPITEMIDLIST parent = ILClone(full);
    ILRemoveLastID(parent);
    // ILFindLastID points into full and allocates nothing, so that argument is not freed below.
    LPITEMIDLIST joined = ConcatPidls(parent, ILFindLastID(full));
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(ILIsEqual(joined, full));
    EXPECT_EQ(PathOf(joined), file);

    // With one side NULL the result is still a new allocation, never the argument itself, so both
    // are freed separately.
    LPITEMIDLIST copy = ConcatPidls(full, NULL);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, full);
    EXPECT_EQ(ILGetSize(copy), ILGetSize(full));
    EXPECT_EQ(memcmp(copy, full, ILGetSize(full)), 0);
    LPITEMIDLIST copy2 = ConcatPidls(NULL, full);
    EXPECT_TRUE(ILIsEqual(copy2, full));

    // Nothing to join gives NULL, and a list holding just its terminator counts as nothing.
    EXPECT_EQ(ConcatPidls(NULL, NULL), nullptr);
    const BYTE kEmpty[2] = {0, 0};
    EXPECT_EQ(ConcatPidls(reinterpret_cast<LPCITEMIDLIST>(kEmpty), NULL), nullptr);

    CoTaskMemFree(copy2);
    CoTaskMemFree(copy);
    CoTaskMemFree(joined);
    CoTaskMemFree(parent);
    CoTaskMemFree(full);
}
