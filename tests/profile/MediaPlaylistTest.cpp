// Playlists as players write them (M3U with #EXTINF lines, PLS, WPL with its
// processing instruction and head): what is read of them, and what is written.
// The written files are left for Python and xmllint (playlist_check.py).
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDataMediaPlaylist.h"
#include "CItemsTreeWnd.h"
#include "CMediaPlaylist.h"
#include "FileFunctions.h"
#include "HandlerTestFixture.h"
#include "TestSupport.h"

namespace {

// Turns the MFC array into a vector, which EXPECT_EQ can compare element by element and print when
// it fails.
std::vector<std::string> ToVector(const CStringArray& a)
{
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        v.push_back(a[i].GetString());
    return v;
}

class MediaPlaylistTest : public HandlerTestFixture
{
protected:
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        // Songs and Lists are sibling folders, so a playlist in Lists reaches the songs as
        // ..\Songs\a.mp3. MakeFile creates Songs on the way, while Lists has no file yet and is
        // created by hand.
        m_a = MakeFile("Music\\Songs\\a.mp3", "song a");
        m_b = MakeFile("Music\\Songs\\b.mp3", "song b");
        m_lists = Folder() + "\\Music\\Lists";
        CreateDirectoryA(m_lists, NULL);
    }
    // The path from the drive's root, as a line beginning with a backslash.
    static std::string DriveRelative(const CString& path) { return path.Mid(2).GetString(); }

    CString m_a, m_b, m_lists;
};

TEST_F(MediaPlaylistTest, ImportTakesWhatEachFormatListsAndSkipsAddressesAndMissingFiles)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> media;
    };
    const std::string a = m_a.GetString(), b = m_b.GetString();
    // In player.m3u the blank line, the address and the two missing files are dropped. In gap.pls
    // there is no File2, so reading stops after File1 and b is not taken, although NumberOfEntries
    // says 3. In url.pls an address is skipped without ending the list, and the result keeps the
    // playlist's order, b before a. In player.wpl the media element without src and the missing
    // gone.mp3 are dropped. The .xpl file is read as the same kind of XML.
    const std::vector<Case> cases = {
        {"player.m3u",
         "#EXTM3U\r\n#EXTINF:215,Band - A\r\n..\\Songs\\a.mp3\r\n#EXTINF:180,Band - B\r\n" + DriveRelative(m_b) +
             "\r\n\r\nhttp://radio.example.org/live.mp3\r\nmissing.mp3\r\n\\no\\such\\file.mp3\r\n"
             "Q:\\elsewhere\\c.mp3\r\n",
         // A drive-absolute line is taken as it is.
         {a, b, "Q:\\elsewhere\\c.mp3"}},
        {"gap.pls", "[playlist]\r\nFile1=" + a + "\r\nFile3=" + b + "\r\nNumberOfEntries=3\r\nVersion=2\r\n", {a}},
        {"url.pls",
         "[playlist]\r\nFile1=http://radio.example.org/live\r\nFile2=..\\Songs\\b.mp3\r\nFile3=" + a +
             "\r\nNumberOfEntries=3\r\nVersion=2\r\n",
         {b, a}},
        {"player.wpl",
         "<?wpl version=\"1.0\"?>\r\n<smil>\r\n    <head>\r\n        <meta name=\"Generator\" "
         "content=\"Player -- 9.0\"/>\r\n        <title>Mix</title>\r\n    </head>\r\n    <body>\r\n        "
         "<seq>\r\n            <media src=\"..\\Songs\\a.mp3\"/>\r\n            <media src=\"" +
             b + "\" tid=\"{0A1B}\"/>\r\n            <media/>\r\n            <media "
                 "src=\"..\\Songs\\gone.mp3\"/>\r\n        </seq>\r\n    </body>\r\n</smil>\r\n",
         {a, b}},
        {"other.xpl", "<smil><body><seq><media src=\"" + a + "\"/></seq></body></smil>", {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = m_lists + "\\" + c.name;
        // The playlist is written to disk inside m_lists because its relative entries are resolved
        // from the folder it lies in.
        qxtest::WriteFileBytes(path.GetString(), c.text);
        CStringArray media;
        EXPECT_TRUE(CMediaPlaylist().Import(path, media));
        EXPECT_EQ(c.media, ToVector(media));
    }

    // One array is passed to the three failing imports and has to be still empty at the end, so a
    // failed import adds nothing to the caller's list.
    CStringArray media;
    EXPECT_FALSE(CMediaPlaylist().Import(m_lists + "\\missing.m3u", media));
    // The text is the path of an existing song, so the refusal comes from the .txt extension and
    // not from the content.
    qxtest::WriteFileBytes(std::string(m_lists) + "\\notes.txt", a);
    EXPECT_FALSE(CMediaPlaylist().Import(m_lists + "\\notes.txt", media));
    // This file is complete XML but has no body and so no list of media, which counts as a failure
    // and not as an empty playlist.
    qxtest::WriteFileBytes(std::string(m_lists) + "\\broken.wpl", "<smil><head/></smil>");
    EXPECT_FALSE(CMediaPlaylist().Import(m_lists + "\\broken.wpl", media));
    EXPECT_TRUE(media.IsEmpty());
}

TEST_F(MediaPlaylistTest, M3ULinesAreRelativeToThePlaylistWhereTheyCanBe)
{
    struct Case
    {
        const char* folder;
        const char* media;
        const char* line;
    };
    const Case cases[] = {
        {"C:\\Music\\Lists", "C:\\Music\\Songs\\a.mp3", "\\Music\\Songs\\a.mp3"},
        {"C:\\Music\\Lists", "C:\\Music\\Lists\\sub\\c.mp3", "sub\\c.mp3"},
        {"C:\\Music\\Lists", "C:\\Music\\Lists\\d.mp3", "d.mp3"},
        {"C:\\Music\\Lists", "D:\\Other\\e.mp3", "D:\\Other\\e.mp3"},
        {"C:\\Music\\Lists\\Deep", "C:\\f.mp3", "\\f.mp3"},
        {"C:\\Music", "C:\\Video\\.hidden.mp3", "\\Video\\.hidden.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        EXPECT_STREQ(c.line, CMediaPlaylist::M3ULine(c.folder, c.media));
    }
}

TEST_F(MediaPlaylistTest, ExportsWriteEveryMediaFileAndReadBack)
{
    // The files have to exist, since reading a playlist back drops relative entries whose file is
    // missing. The folder "Rock & Roll" puts an ampersand in the path, which has to be escaped in
    // the WPL's XML and come back unchanged.
    const CString c = MakeFile("Music\\Lists\\sub\\c.mp3", "song c");
    const CString amp = MakeFile("Music\\Rock & Roll\\d.mp3", "song d");
    CStringArray media;
    media.Add(m_a);
    media.Add(c);
    media.Add(amp);

    const CString out = Folder() + "\\Out\\Lists";  // made by the export
    for (const char* name : {"mix.m3u", "mix.pls", "mix.wpl"}) {
        SCOPED_TRACE(name);
        const CString path = out + "\\" + name;
        // Asserted, because reading back a playlist that was not written would only add a second,
        // misleading failure.
        ASSERT_TRUE(CMediaPlaylist().Export(path, media));
        CStringArray back;
        EXPECT_TRUE(CMediaPlaylist().Import(path, back));
        // Compares the order as well as the paths, for the relative lines of the M3U and the full
        // paths of the PLS alike.
        EXPECT_EQ(ToVector(media), ToVector(back));
    }
    // The exact bytes are checked, including an #EXTINF line without length or title before each
    // entry. The media lines come from M3ULine, whose own rules are tested above.
    EXPECT_EQ("#EXTM3U\r\n#EXTINF : \r\n" + std::string(CMediaPlaylist::M3ULine(out, m_a)) +
                  "\r\n#EXTINF : \r\n" + std::string(CMediaPlaylist::M3ULine(out, c)) + "\r\n#EXTINF : \r\n" +
                  std::string(CMediaPlaylist::M3ULine(out, amp)) + "\r\n",
              qxtest::ReadFileBytes(std::string(out) + "\\mix.m3u"));
    // The PLS holds full paths numbered from 1, a count that matches them, and an empty line at
    // the end.
    EXPECT_EQ("[playlist]\r\nFile1=" + std::string(m_a) + "\r\nFile2=" + std::string(c) + "\r\nFile3=" +
                  std::string(amp) + "\r\nNumberOfEntries=3\r\nVersion=2\r\n\r\n",
              qxtest::ReadFileBytes(std::string(out) + "\\mix.pls"));

    // For Python and xmllint: the files and the media they must list.
    const std::string oracle = qxtest::OracleFolder();
    // With no oracle folder set, the outside check is skipped and the test still passes on the
    // checks above.
    if (!oracle.empty()) {
        std::string expected;
        // One full path per line, in playlist order; the same list applies to the three formats.
        for (INT_PTR i = 0; i < media.GetSize(); ++i)
            expected += std::string(media[i]) + "\n";
        for (const char* name : {"mix.m3u", "mix.pls", "mix.wpl"}) {
            // FALSE lets the copy overwrite a playlist left in the oracle folder by an earlier
            // run.
            CopyFileA(out + "\\" + name, CString(oracle.c_str()) + "\\" + name, FALSE);
            qxtest::WriteFileBytes(oracle + "\\" + name + ".expect", expected);
        }
        // M3U lines are relative to the playlist's folder: Python resolves
        // them from this folder as a player would.
        qxtest::WriteFileBytes(oracle + "\\mix.m3u.folder", std::string(out) + "\n");
    }
}

TEST_F(MediaPlaylistTest, FailedExportsLeaveTheOldFile)
{
    // An empty list is refused before a file appears, so the caller is not left with a playlist
    // that lists nothing.
    CStringArray none;
    EXPECT_FALSE(CMediaPlaylist().ExportM3U(m_lists + "\\empty.m3u", none));
    EXPECT_FALSE(CMediaPlaylist().ExportPLS(m_lists + "\\empty.pls", none));
    EXPECT_FALSE(PathExists(m_lists + "\\empty.m3u"));
    EXPECT_FALSE(PathExists(m_lists + "\\empty.pls"));
    CStringArray media;
    media.Add(m_a);
    // A bare file name has no folder to make the M3U lines relative to, and .txt is not a playlist
    // format, so both exports are refused.
    EXPECT_FALSE(CMediaPlaylist().ExportM3U("nofolder.m3u", media));
    EXPECT_FALSE(CMediaPlaylist().Export(m_lists + "\\mix.txt", media));

    // Another program holds the playlist open: the new one cannot replace it.
    const CString held = m_lists + "\\held.m3u";
    qxtest::WriteFileBytes(held.GetString(), "#EXTM3U\r\nold.mp3\r\n");
    // A share mode of 0 keeps others from opening, replacing or deleting the file until the handle
    // is closed.
    HANDLE h = CreateFileA(held, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_FALSE(CMediaPlaylist().ExportM3U(held, media));
    // The handle has to be closed before the file is read back, as its share mode would block that
    // read too.
    CloseHandle(h);
    EXPECT_EQ("#EXTM3U\r\nold.mp3\r\n", qxtest::ReadFileBytes(held.GetString()));
    WIN32_FIND_DATAA fd;
    // No match gives INVALID_HANDLE_VALUE, which is the wanted result. The message reads fd only
    // when the check fails, and by then FindFirstFileA has filled it.
    HANDLE find = FindFirstFileA(m_lists + "\\*.tmp", &fd);
    EXPECT_EQ(INVALID_HANDLE_VALUE, find) << "a temporary file was left: " << fd.cFileName;
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

}  // namespace

namespace {

// The job's playlists: kept from one run of the program to the next, and
// not emptied by a save that happens before they were read.
TEST_F(MediaPlaylistTest, TheJobKeepsItsPlaylists)
{
    const CString m3u = m_lists + "\\one.m3u";
    qxtest::WriteFileBytes(m3u.GetString(), "#EXTM3U\r\n..\\Songs\\a.mp3\r\n..\\Songs\\b.mp3\r\n");
    CItemsTreeWnd tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(m_hHost), 5020));
    tree.EnableCheckBoxs(TRUE);
    tree.Intilize();

    CDataMediaPlaylist handler;
    EXPECT_TRUE(handler.AddPlaylistFile(m3u));
    // Windows paths ignore case, so the upper-case spelling names the same file and must not be
    // added twice.
    CString other = m3u;
    other.MakeUpper();
    EXPECT_FALSE(handler.AddPlaylistFile(other));  // once, whatever its case
    // The handler works on a tree it does not own; it is given the window handle before the state
    // is saved.
    handler.SetTree(tree.m_hWnd);
    handler.SaveCheckState();

    // The next run: the playlist with its two media, ticked as saved.
    CDataMediaPlaylist next;
    // A new handler starts with no playlists of its own, so the one it shows after FillBackupData
    // has to come from what the first handler saved.
    next.SetTree(tree.m_hWnd);
    next.FillBackupData();
    ASSERT_EQ(1, next.m_lstPlaylists.GetCount());
    // The playlist is a top-level item, and its media, with their resolved full paths, are its
    // children.
    HTREEITEM hList = tree.GetRootItem();
    ASSERT_TRUE(hList != NULL);
    EXPECT_STREQ(m3u, tree.GetItemText(hList));
    HTREEITEM hMedia = tree.GetChildItem(hList);
    ASSERT_TRUE(hMedia != NULL);
    EXPECT_STREQ(m_a, tree.GetItemText(hMedia));
    EXPECT_TRUE(tree.IsItemChecked(hList));

    // A save before anything was read leaves the job's list alone.
    CDataMediaPlaylist unread;
    // This handler never loaded the list, so its own is empty. If the save wrote that out, the
    // stored playlist would be lost; the fresh handler below still finds it.
    unread.SaveCheckState();
    CDataMediaPlaylist again;
    again.LoadCheckState();
    EXPECT_EQ(1, again.m_lstPlaylists.GetCount());
    // The control is destroyed while its C++ object still exists and before TearDown destroys the
    // host window, its parent.
    tree.DestroyWindow();
}

}  // namespace
