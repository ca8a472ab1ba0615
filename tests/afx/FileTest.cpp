/*
 * Runs the file, text file, memory file and folder search classes through their normal work and
 * their failures. Results on disk are compared with what the C runtime or the system reports for
 * the same path, so a mistake that a class makes both when writing and when reading still shows.
 * PutFile prepares contents without the classes under test, DiskBytes reads back what reached the
 * disk, and FileCause turns a thrown file exception into a number to compare. A file has to be
 * closed, by Close or at the end of a block, before its bytes are checked, which explains the
 * inner scopes.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// The file's bytes as the C runtime reads them.
std::string DiskBytes(const std::string& path)
{
    // Binary mode matters here: text mode would turn "\r\n" into "\n" and hide the very bytes the
    // line end test compares. A file that cannot be opened gives "<missing>", which keeps it apart
    // from an empty file, whose result is "".
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == NULL)
        return "<missing>";
    char buf[4096];
    size_t n;
    // A file of 5000 bytes takes reads of 4096 and 904, then a read of 0 ends the loop. Appending
    // n bytes rather than a C string keeps embedded zeros.
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

// ASSERT_NE returns from the function it stands in, so this helper has to be void. The failure is
// recorded, but the calling test goes on after the call.
void PutFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The cause of the file exception fn throws, or -1.
template <typename Fn>
int FileCause(Fn fn, CString* pMessage = NULL)
{
    // Exceptions other than CFileException pass through to the caller; MemFile's growth test
    // therefore has its own catch for CMemoryException.
    try {
        fn();
    } catch (CFileException* e) {
        // The cause and the message are copied out first, because Delete ends the exception
        // object's life.
        int cause = e->m_cause;
        if (pMessage != NULL) {
            char text[512];
            e->GetErrorMessage(text, sizeof(text));
            *pMessage = text;
        }
        e->Delete();
        return cause;
    }
    return -1;
}

}  // namespace

TEST(File, WriteSeekReadAndLength)
{
    std::string dir = qxtest::TestFolder();
    std::string path = dir + "\\notes.txt";
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    f.Write("hello world", 11);
    EXPECT_EQ(11u, f.GetLength());
    EXPECT_EQ(11u, f.GetPosition());
    // Seek answers the new position from the start of the file, whatever the origin: offset 6 is
    // the "w" of "world".
    EXPECT_EQ(6u, f.Seek(6, CFile::begin));
    char buf[16] = {};
    // Ten bytes are asked for but five remain, so the read comes up short without an exception.
    // The zeroed buffer ends the string for the comparison. At the end of the file the next read
    // gives 0.
    EXPECT_EQ(5u, f.Read(buf, 10));
    EXPECT_STREQ("world", buf);
    EXPECT_EQ(0u, f.Read(buf, 10));
    // The position stands at 11 after the reads, so going back 8 gives 3.
    EXPECT_EQ(3u, f.Seek(-8L, CFile::current));
    EXPECT_EQ(11u, f.SeekToEnd());
    // Cuts "hello world" down to "hello", which is what the disk must hold after Close.
    f.SetLength(5);
    EXPECT_EQ(5u, f.GetLength());
    EXPECT_TRUE(f.GetFileName() == "notes.txt");
    EXPECT_TRUE(f.GetFileTitle() == "notes");
    char full[MAX_PATH];
    // The system works out the full path, so the comparison holds whether or not the test folder's
    // path is relative.
    GetFullPathNameA(path.c_str(), MAX_PATH, full, NULL);
    EXPECT_TRUE(f.GetFilePath() == full);

    CFileStatus st;
    ASSERT_TRUE(f.GetStatus(st));
    EXPECT_EQ(5u, st.m_size);
    EXPECT_STREQ(full, st.m_szFullName);
    f.Close();
    EXPECT_EQ(CFile::hFileNull, f.m_hFile);
    EXPECT_EQ("hello", DiskBytes(path));

    // Open without truncation keeps the contents; modeCreate alone empties the file.
    {
        // The block ends keep's life and closes its handle before DiskBytes opens the same path.
        CFile keep(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        keep.SeekToEnd();
        keep.Write("!", 1);
    }
    EXPECT_EQ("hello!", DiskBytes(path));
    CFile(path.c_str(), CFile::modeCreate | CFile::modeWrite).Close();
    EXPECT_EQ("", DiskBytes(path));
}

TEST(File, OpenFailuresNameTheFile)
{
    std::string dir = qxtest::TestFolder();
    std::string locked = dir + "\\locked.dat";
    // The holder has to stay open for the whole test: its exclusive share mode is what makes the
    // third case fail.
    CFile holder(locked.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
    struct Case { const char* name; std::string path; UINT flags; int cause; LONG osError; } const kCases[] = {
        {"missing file", dir + "\\absent.txt", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {"missing folder", dir + "\\nowhere\\x.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath,
         ERROR_PATH_NOT_FOUND},
        {"opened exclusively", locked, CFile::modeRead | CFile::shareDenyNone, CFileException::sharingViolation,
         ERROR_SHARING_VIOLATION},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CFile f;
        CFileException e;
        // Given an exception object, Open fills it and returns FALSE instead of throwing, so both
        // the portable cause and the system's error code can be compared.
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e));
        EXPECT_EQ(c.cause, e.m_cause);
        EXPECT_EQ(c.osError, e.m_lOsError);
        char text[512];
        e.GetErrorMessage(text, sizeof(text));
        EXPECT_NE(nullptr, strstr(text, c.path.c_str())) << text;

        // The constructor throws the same.
        CString message;
        // The lambda builds a CFile whose constructor has to throw. Had it succeeded, FileCause
        // would give -1 and the comparison would fail.
        EXPECT_EQ(c.cause, FileCause([&] { CFile g(c.path.c_str(), c.flags); }, &message));
        EXPECT_GE(message.Find(c.path.c_str()), 0);
    }
}

TEST(File, RenameRemoveAndStatus)
{
    std::string dir = qxtest::TestFolder();
    std::string a = dir + "\\a.txt", b = dir + "\\b.txt";
    PutFile(a, "abc");
    CFile::Rename(a.c_str(), b.c_str());
    EXPECT_EQ("abc", DiskBytes(b));
    // The first rename moved a.txt away, so the same call now fails for want of its source.
    EXPECT_EQ(CFileException::fileNotFound, FileCause([&] { CFile::Rename(a.c_str(), b.c_str()); }));

    // Times and attributes go out and come back as the system reports them.
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(b.c_str(), st));
    EXPECT_EQ(3u, st.m_size);
    // The status from GetStatus is changed in two members and handed back whole, so the remaining
    // members go back as they were read.
    st.m_mtime = CTime(2004, 5, 6, 7, 8, 10);
    st.m_attribute = CFile::readOnly;
    CFile::SetStatus(b.c_str(), st);
    EXPECT_NE(0u, GetFileAttributesA(b.c_str()) & FILE_ATTRIBUTE_READONLY);
    WIN32_FILE_ATTRIBUTE_DATA fad;
    ASSERT_TRUE(GetFileAttributesExA(b.c_str(), GetFileExInfoStandard, &fad));
    // Reading the time through the system proves that SetStatus changed the file; GetStatus alone
    // could repeat the same conversion mistake in reverse.
    EXPECT_TRUE(CTime(fad.ftLastWriteTime) == CTime(2004, 5, 6, 7, 8, 10));
    CFileStatus back;
    ASSERT_TRUE(CFile::GetStatus(b.c_str(), back));
    EXPECT_TRUE(back.m_mtime == st.m_mtime);
    EXPECT_NE(0, back.m_attribute & CFile::readOnly);

    // Clearing read-only goes first, so the times of a read-only file can change.
    back.m_attribute = CFile::normal;
    // The file is still read-only from the first SetStatus, so this call has to change both the
    // attribute and the time.
    back.m_mtime = CTime(2010, 1, 2, 3, 4, 6);
    CFile::SetStatus(b.c_str(), back);
    ASSERT_TRUE(CFile::GetStatus(b.c_str(), st));
    EXPECT_TRUE(st.m_mtime == back.m_mtime);
    EXPECT_EQ(0, st.m_attribute & CFile::readOnly);

    // Works because read-only was cleared above; Windows refuses to delete a file that has that
    // attribute.
    CFile::Remove(b.c_str());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(b.c_str()));
    EXPECT_FALSE(CFile::GetStatus(b.c_str(), st));
    EXPECT_EQ(CFileException::fileNotFound, FileCause([&] { CFile::Remove(b.c_str()); }));
}

TEST(StdioFile, TextModeLineEnds)
{
    std::string dir = qxtest::TestFolder();
    std::string text = dir + "\\text.txt", bin = dir + "\\bin.txt";
    {
        // Both files are closed at the end of this block, which writes out buffered text before
        // DiskBytes looks. They differ in typeText and typeBinary, the choice that decides whether
        // "\n" becomes "\r\n".
        CStdioFile f(text.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("first\nsecond\n");
        // A line this long checks that ReadString into a CString returns it in one piece, however
        // the reading is buffered.
        f.WriteString(std::string(300, 'L').c_str());
        f.WriteString("\n");
        CStdioFile g(bin.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        g.WriteString("a\nb");
    }
    EXPECT_EQ("first\r\nsecond\r\n" + std::string(300, 'L') + "\r\n", DiskBytes(text));
    EXPECT_EQ("a\nb", DiskBytes(bin));

    CStdioFile f(text.c_str(), CFile::modeRead | CFile::typeText);
    CString line;
    std::vector<std::string> lines;
    // This form drops the newline, and the end of the file shows in the return value, not in the
    // text.
    while (f.ReadString(line))
        lines.push_back(line.GetString());
    EXPECT_EQ((std::vector<std::string>{"first", "second", std::string(300, 'L')}), lines);

    // The buffer form keeps the newline.
    f.SeekToBegin();
    char buf[64];
    // Reading starts again at the top, since the loop above ran to the end of the file. The line
    // fits in the 64 bytes with its newline and the closing zero.
    ASSERT_NE(nullptr, f.ReadString(buf, sizeof(buf)));
    EXPECT_STREQ("first\n", buf);
    f.Close();

    // A last line without a newline still counts; nothing after it.
    PutFile(text, "x\r\n\r\ny");
    CStdioFile h(text.c_str(), CFile::modeRead | CFile::typeText);
    lines.clear();
    // The middle line is empty yet has to count as read: "x\r\n\r\ny" gives "x", "" and "y". A
    // loop that stopped at empty text would lose the "y".
    while (h.ReadString(line))
        lines.push_back(line.GetString());
    EXPECT_EQ((std::vector<std::string>{"x", "", "y"}), lines);
}

TEST(MemFile, GrowsAttachesAndDetaches)
{
    CMemFile f(16);
    std::string data;
    // The pattern repeats after 23 bytes, which shares no factor with the 7 byte writes or the 16
    // byte growth step, so a piece put in the wrong place shows up in the comparison.
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>('a' + i % 23);
    // 142 writes of 7 bytes make 994, and the last one writes the remaining 6. The block has to
    // grow many times while keeping its contents.
    for (size_t off = 0; off < data.size(); off += 7)
        f.Write(data.data() + off, static_cast<UINT>(std::min<size_t>(7, data.size() - off)));
    EXPECT_EQ(1000u, f.GetLength());
    f.SeekToBegin();
    std::string back(1000, '\0');
    EXPECT_EQ(1000u, f.Read(&back[0], 2000));
    EXPECT_EQ(data, back);

    // Writing past the end leaves zeros in the gap.
    f.Seek(1004, CFile::begin);
    // The file ended at 1000, so bytes 1000 to 1003 form the gap and "z" is byte 1004. Five back
    // from the end is 1000 again, the start of the gap.
    f.Write("z", 1);
    EXPECT_EQ(1005u, f.GetLength());
    f.Seek(-5L, CFile::end);
    char tail[5];
    EXPECT_EQ(5u, f.Read(tail, 5));
    // memcmp is needed because a string comparison would stop at the first zero.
    EXPECT_EQ(0, memcmp(tail, "\0\0\0\0z", 5));
    f.SetLength(10);
    EXPECT_EQ(10u, f.GetLength());
    // Detach hands the block to the caller, who frees it with free, and leaves the file empty.
    BYTE* detached = f.Detach();
    ASSERT_NE(nullptr, detached);
    EXPECT_EQ(0, memcmp(detached, data.data(), 10));
    free(detached);
    EXPECT_EQ(0u, f.GetLength());

    // A fixed block is the file; it cannot grow.
    BYTE block[4] = {'w', 'x', 'y', 'z'};
    // No growth step is given, so the file works directly in the caller's block and is limited to
    // its 4 bytes.
    CMemFile fixed(block, sizeof(block));
    EXPECT_EQ(4u, fixed.GetLength());
    fixed.Seek(2, CFile::begin);
    fixed.Write("Y", 1);
    EXPECT_EQ('Y', block[2]);
    bool threw = false;
    try {
        // The position is 3 after the "Y", so five more bytes would end at 8, past the block.
        fixed.Write("12345", 5);
    } catch (CMemoryException* e) {
        threw = true;
        e->Delete();
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(CFileException::badSeek, FileCause([&] { fixed.Seek(-1L, CFile::begin); }));
}

TEST(FileFind, WalksAFolder)
{
    std::string dir = qxtest::TestFolder();
    PutFile(dir + "\\a.txt", "12345");
    PutFile(dir + "\\b.dat", "");
    PutFile(dir + "\\hidden.txt", "h");
    PutFile(dir + "\\ro.txt", "r");
    ASSERT_TRUE(CreateDirectoryA((dir + "\\sub").c_str(), NULL));
    SetFileAttributesA((dir + "\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((dir + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    char full[MAX_PATH];
    GetFullPathNameA(dir.c_str(), MAX_PATH, full, NULL);
    struct Seen { std::string name; bool dir, dots, hidden, readOnly; ULONGLONG size; };
    std::vector<Seen> seen;
    CFileFind ff;
    BOOL working = ff.FindFile((dir + "\\*.*").c_str());
    ASSERT_TRUE(working);
    // FindFile only starts the search; FindNextFile has to run before an entry can be read. It
    // returns FALSE already when it loads the last entry, so the body handles the entry first and
    // the loop tests the result afterwards.
    while (working) {
        working = ff.FindNextFile();
        std::string name = ff.GetFileName().GetString();
        // The double negation turns any nonzero BOOL into true, so the fields compare cleanly with
        // the wanted table.
        seen.push_back({name, !!ff.IsDirectory(), !!ff.IsDots(), !!ff.IsHidden(), !!ff.IsReadOnly(), ff.GetLength()});
        EXPECT_TRUE(ff.GetRoot() == full);
        EXPECT_TRUE(ff.GetFilePath() == CString(full) + "\\" + name.c_str());
        if (name == "a.txt") {
            EXPECT_TRUE(ff.GetFileTitle() == "a");
            // Times as the system reports them for the path.
            WIN32_FILE_ATTRIBUTE_DATA fad;
            ASSERT_TRUE(GetFileAttributesExA(ff.GetFilePath(), GetFileExInfoStandard, &fad));
            FILETIME ft;
            ASSERT_TRUE(ff.GetLastWriteTime(&ft));
            EXPECT_EQ(0, CompareFileTime(&ft, &fad.ftLastWriteTime));
            CTime t;
            ASSERT_TRUE(ff.GetLastWriteTime(t));
            EXPECT_TRUE(t == CTime(fad.ftLastWriteTime));
        }
    }
    EXPECT_FALSE(ff.FindNextFile());
    // The system promises no order for the entries, so they are sorted by name to line up with
    // kWant.
    std::sort(seen.begin(), seen.end(), [](const Seen& x, const Seen& y) { return x.name < y.name; });
    const Seen kWant[] = {
        {".", true, true, false, false, 0},
        {"..", true, true, false, false, 0},
        {"a.txt", false, false, false, false, 5},
        {"b.dat", false, false, false, false, 0},
        {"hidden.txt", false, false, true, false, 1},
        {"ro.txt", false, false, false, true, 1},
        {"sub", true, false, false, false, 0},
    };
    ASSERT_EQ(std::size(kWant), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(kWant[i].name);
        EXPECT_EQ(kWant[i].name, seen[i].name);
        EXPECT_EQ(kWant[i].dir, seen[i].dir);
        EXPECT_EQ(kWant[i].dots, seen[i].dots);
        EXPECT_EQ(kWant[i].hidden, seen[i].hidden);
        EXPECT_EQ(kWant[i].readOnly, seen[i].readOnly);
        // The size reported for a folder depends on the file system, so sizes are compared for
        // files alone.
        if (!kWant[i].dir) {
            EXPECT_EQ(kWant[i].size, seen[i].size);
        }
    }

    // A mask, and a pattern that matches nothing.
    int count = 0;
    working = ff.FindFile((dir + "\\*.txt").c_str());
    while (working) {
        working = ff.FindNextFile();
        ++count;
    }
    // a.txt, hidden.txt and ro.txt: a hidden file is found like the others.
    EXPECT_EQ(3, count);
    EXPECT_FALSE(ff.FindFile((dir + "\\*.none").c_str()));
    // GetLastError has to come right after the failed search, before another system call can
    // replace the code.
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_TRUE(ff.GetFileName().IsEmpty());
    // Without read-only the file can be deleted again when the folder is cleared.
    SetFileAttributesA((dir + "\\ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}
