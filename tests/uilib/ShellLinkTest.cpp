/*
 * Shortcuts are described in a CShellLinkInfo, handed to a link object with Create and written
 * with Save, then checked by means that do not depend on the classes under test. File shortcuts
 * are read back through the shell's link object and from raw header bytes, Internet shortcuts
 * through a recording fake and the profile API. Create comes before Save, and the COM helpers pair
 * CoInitialize with CoUninitialize around their own work. The last test leaves the shell out and
 * pins the byte layout that CShellLinkInfo serializes.
 */
#include <afxwin.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "CShellLink.h"
#include "CShellLinkInfo.h"
#include "CUrlShellLink.h"
#include "TestSupport.h"

namespace {

// Holds what LoadLink read. The strings are copies, but pidl is memory from the shell that the
// caller must release with CoTaskMemFree. While ok is false the other fields keep these initial
// values.
struct ReadLink
{
    bool ok = false;
    std::string path;
    std::string args;
    std::string dir;
    std::string desc;
    std::string icon;
    int iconIndex = -1;
    WORD hotkey = 0;
    LPITEMIDLIST pidl = NULL;
};

// Reads a .lnk back through the shell's own link object.
ReadLink LoadLink(const std::string& file)
{
    ReadLink r;
    CoInitialize(NULL);
    IShellLinkA* link = NULL;
    IPersistFile* persist = NULL;
    // Widens byte by byte without a code page, so the path has to be plain ASCII.
    std::wstring wide(file.begin(), file.end());
    // The order matters: each call uses the pointer the one before it filled in, and && stops at
    // the first failure. Whatever was obtained by then is released below.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(wide.c_str(), STGM_READ))) {
        char buf[MAX_PATH * 2] = {};
        // SLGP_RAWPATH returns the path as stored, with environment variables unexpanded. The
        // buffer is made of chars, so its size in bytes is also the character count the getters
        // expect.
        link->GetPath(buf, sizeof(buf), NULL, SLGP_RAWPATH);
        r.path = buf;
        // Emptied before each getter, so that one which fails without writing gives an empty
        // string instead of the previous field's text.
        buf[0] = 0;
        link->GetArguments(buf, sizeof(buf));
        r.args = buf;
        buf[0] = 0;
        link->GetWorkingDirectory(buf, sizeof(buf));
        r.dir = buf;
        buf[0] = 0;
        link->GetDescription(buf, sizeof(buf));
        r.desc = buf;
        buf[0] = 0;
        link->GetIconLocation(buf, sizeof(buf), &r.iconIndex);
        r.icon = buf;
        link->GetHotkey(&r.hotkey);
        link->GetIDList(&r.pidl);
        r.ok = true;
    }
    // Both interfaces have to go before CoUninitialize, which may unload the server that
    // implements them.
    if (persist != NULL)
        persist->Release();
    if (link != NULL)
        link->Release();
    CoUninitialize();
    return r;
}

std::string ModulePath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(NULL, path, MAX_PATH);
    return path;
}

std::string FolderOf(const std::string& path)
{
    // "C:\bin\t.exe" gives "C:\bin", without the trailing backslash. A path with no backslash
    // comes back whole, because rfind then returns npos.
    return path.substr(0, path.rfind('\\'));
}

}  // namespace

// Each field gets a value that differs from its default, so a setter that was skipped shows up
// when the file is read back.
TEST(ShellLink, SavedLinkReadsBackThroughTheShell)
{
    std::string folder = qxtest::TestFolder();
    std::string program = ModulePath();
    CShellLinkInfo info;
    EXPECT_EQ(info.m_nShowCmd, SW_SHOW);
    info.m_strTarget = program.c_str();
    info.m_strArguments = "-e -job \"Daily Backup\" -novalidate";
    info.m_strDescription = "Run the job";
    info.m_strWorkingDirectory = FolderOf(program).c_str();
    info.m_strIconLocation = program.c_str();
    info.m_nIconIndex = 2;
    // The key goes in the low byte and the modifiers in the high byte: 'Q' is 0x51 and Ctrl+Alt is
    // 2 | 4, which makes 0x0651.
    info.m_wHotkey = MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT);
    info.m_nShowCmd = SW_SHOWMAXIMIZED;
    std::string file = folder + "\\Daily Backup.lnk";
    {
        // The inner scope destroys the link before the file is read, so the checks see what
        // reached the disk and not what the object still remembers.
        CShellLink link;
        ASSERT_TRUE(link.Create(info));
        info.m_strArguments = "changed after Create";  // the link keeps its own copy
        ASSERT_TRUE(link.Save(file.c_str()));
    }
    ReadLink r = LoadLink(file);
    ASSERT_TRUE(r.ok);
    // Paths are compared without regard to case, as the file system does. The arguments and the
    // description must match exactly.
    EXPECT_STRCASEEQ(r.path.c_str(), program.c_str());
    EXPECT_EQ(r.args, "-e -job \"Daily Backup\" -novalidate");
    EXPECT_EQ(r.desc, "Run the job");
    EXPECT_STRCASEEQ(r.dir.c_str(), FolderOf(program).c_str());
    EXPECT_STRCASEEQ(r.icon.c_str(), program.c_str());
    EXPECT_EQ(r.iconIndex, 2);
    EXPECT_EQ(r.hotkey, MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT));
    CoTaskMemFree(r.pidl);

    // Wine's reader drops the show command, so it is read from the file's
    // header as the link format lays it out.
    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The fixed header is 0x4C, or 76, bytes long and starts the file.
    BYTE header[0x4C] = {};
    DWORD n = 0;
    ReadFile(h, header, sizeof(header), &n, NULL);
    CloseHandle(h);
    // A short read stops the test here, before zeros left in the buffer could be taken for header
    // fields.
    ASSERT_EQ(n, sizeof(header));
    DWORD headerSize, iconIndex, showCmd;
    WORD hotkey;
    // Copied out with memcpy so that no unaligned or wrongly typed pointer is dereferenced. The
    // fields are little-endian, as is the machine.
    memcpy(&headerSize, header + 0x00, 4);  // 0x4C
    memcpy(&iconIndex, header + 0x38, 4);
    memcpy(&showCmd, header + 0x3C, 4);
    memcpy(&hotkey, header + 0x40, 2);
    EXPECT_EQ(headerSize, 0x4Cu);
    EXPECT_EQ(iconIndex, 2u);
    EXPECT_EQ(showCmd, static_cast<DWORD>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(hotkey, MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT));
}

// The target string stays empty and the item is named by its ID list alone, so the saved link can
// lead to the folder only if that list was written.
TEST(ShellLink, ItemIdListWinsOverAnEmptyTarget)
{
    std::string folder = qxtest::TestFolder();
    std::string target = folder + "\\target folder";
    // The folder has to exist before its name can be parsed into an ID list. The result is not
    // checked because an existing folder serves as well; if there is none, the parse below fails.
    CreateDirectoryA(target.c_str(), NULL);
    std::wstring wide(target.begin(), target.end());
    CShellLinkInfo info;
    ASSERT_TRUE(SUCCEEDED(SHParseDisplayName(wide.c_str(), NULL, &info.m_pidl, 0, NULL)));
    std::string file = folder + "\\to folder.lnk";
    CShellLink link;
    ASSERT_TRUE(link.Create(info));
    // The pointers must differ while ILIsEqual finds the same contents, which together show a deep
    // copy.
    EXPECT_NE(link.GetInfo().m_pidl, info.m_pidl);  // a copy of its own
    EXPECT_TRUE(ILIsEqual(link.GetInfo().m_pidl, info.m_pidl));
    ASSERT_TRUE(link.Save(file.c_str()));

    ReadLink r = LoadLink(file);
    ASSERT_TRUE(r.ok);
    ASSERT_NE(r.pidl, nullptr);
    char path[MAX_PATH] = {};
    // Turning the list back into a path checks its meaning, without relying on the shell returning
    // the same bytes.
    EXPECT_TRUE(SHGetPathFromIDListA(r.pidl, path));
    EXPECT_STRCASEEQ(path, target.c_str());
    CoTaskMemFree(r.pidl);

    CShellLink tooLong;
    ASSERT_TRUE(tooLong.Create(info));
    // A name of MAX_PATH + 10, or 270, characters is refused with FALSE, although Create succeeded
    // with the same info.
    EXPECT_FALSE(tooLong.Save(CString('x', MAX_PATH + 10)));
}

// Wine's Internet shortcut object has no IShellLinkA; Windows' has.
bool PlatformUrlObjectIsComplete()
{
    const CLSID kClsid = {0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
    CoInitialize(NULL);
    IUnknown* url = NULL;
    IShellLinkA* link = NULL;
    // Asks for IUnknown first, so an object without IShellLinkA is still created and fails at the
    // second step. Either failure gives false, and the null checks below release just what was
    // obtained.
    bool complete = SUCCEEDED(CoCreateInstance(kClsid, NULL, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                               reinterpret_cast<void**>(&url))) &&
                    SUCCEEDED(url->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&link)));
    if (link != NULL)
        link->Release();
    if (url != NULL)
        url->Release();
    CoUninitialize();
    return complete;
}

// An Internet shortcut object of our own with all three interfaces, which
// records what it is told: Wine's has no IShellLinkA.
class FakeUrlObject : public IUniformResourceLocatorA, public IPersistFile, public IShellLinkA
{
public:
    std::string url;
    DWORD urlFlags = 0;
    HRESULT urlResult = S_OK;
    std::wstring savedTo;
    BOOL remember = FALSE;
    HRESULT saveResult = S_OK;
    // The marker tells "SetArguments was never called" apart from "called with an empty string",
    // which an empty initial value could not do.
    std::string workingDirectory, description, iconLocation, arguments = "<never set>";
    int iconIndex = -1, showCmd = -1;
    WORD hotkey = 0;
    // Starts at zero because the object lives on the test's stack. Release only counts down and
    // never deletes, so a final value of zero means every AddRef was matched.
    LONG refs = 0;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown is reachable through three bases, so the cast has to name one. Using the same
        // base each time gives the object a single COM identity.
        if (riid == IID_IUnknown)
            *ppv = static_cast<IUniformResourceLocatorA*>(this);
        else if (riid == IID_IPersistFile)
            *ppv = static_cast<IPersistFile*>(this);
        else if (riid == IID_IShellLinkA)
            *ppv = static_cast<IShellLinkA*>(this);
        else
            return *ppv = NULL, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }

    // Records the call before returning the result chosen by the test, so a call that is made to
    // fail is still visible.
    STDMETHODIMP SetURL(LPCSTR u, DWORD flags) override { url = u, urlFlags = flags; return urlResult; }
    STDMETHODIMP GetURL(LPSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP InvokeCommand(PURLINVOKECOMMANDINFOA) override { return E_NOTIMPL; }

    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    // The name is copied into savedTo, so it stays readable after the caller's buffer is gone.
    STDMETHODIMP Save(LPCOLESTR file, BOOL r) override { savedTo = file, remember = r; return saveResult; }
    STDMETHODIMP SaveCompleted(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

    // The getters fail with E_NOTIMPL, and so do SetIDList, SetRelativePath and SetPath, which
    // record nothing. Only the setters that the tests check succeed.
    STDMETHODIMP GetPath(LPSTR, int, WIN32_FIND_DATAA*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDList(PIDLIST_ABSOLUTE*) override { return E_NOTIMPL; }
    STDMETHODIMP SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
    STDMETHODIMP GetDescription(LPSTR, int) override { return E_NOTIMPL; }
    STDMETHODIMP SetDescription(LPCSTR s) override { description = s; return S_OK; }
    STDMETHODIMP GetWorkingDirectory(LPSTR, int) override { return E_NOTIMPL; }
    STDMETHODIMP SetWorkingDirectory(LPCSTR s) override { workingDirectory = s; return S_OK; }
    STDMETHODIMP GetArguments(LPSTR, int) override { return E_NOTIMPL; }
    STDMETHODIMP SetArguments(LPCSTR s) override { arguments = s; return S_OK; }
    STDMETHODIMP GetHotkey(WORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetHotkey(WORD w) override { hotkey = w; return S_OK; }
    STDMETHODIMP GetShowCmd(int*) override { return E_NOTIMPL; }
    STDMETHODIMP SetShowCmd(int n) override { showCmd = n; return S_OK; }
    STDMETHODIMP GetIconLocation(LPSTR, int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP SetIconLocation(LPCSTR s, int i) override { iconLocation = s, iconIndex = i; return S_OK; }
    STDMETHODIMP SetRelativePath(LPCSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Resolve(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetPath(LPCSTR) override { return E_NOTIMPL; }
};

// Replaces just the creation step, so the rest of CUrlShellLink runs unchanged against the fake.
// The object is held by reference and must outlive the link.
class FakeUrlShellLink : public CUrlShellLink
{
public:
    explicit FakeUrlShellLink(FakeUrlObject& object) : m_object(object) {}

protected:
    HRESULT CreateUrlObject(IUniformResourceLocatorA** ppUrl) override
    {
        // The pointer handed out carries a reference of its own, which the link has to release.
        m_object.AddRef();
        *ppUrl = &m_object;
        return S_OK;
    }

private:
    FakeUrlObject& m_object;
};

TEST(ShellLink, UrlShortcutFailsWithoutAllThreeInterfaces)
{
    // The failure can be provoked only where the object lacks an interface, so elsewhere the test
    // is skipped.
    if (PlatformUrlObjectIsComplete())
        GTEST_SKIP() << "the platform's Internet shortcut object is complete";
    std::string file = qxtest::TestFolder() + "\\Site.url";
    CShellLinkInfo info;
    info.m_strTarget = "http://127.0.0.1/";
    CUrlShellLink link;
    EXPECT_FALSE(link.Create(info));
    EXPECT_FALSE(link.Create(info));  // the first outcome stands
    EXPECT_FALSE(link.Save(file.c_str()));
    // The failed Save must not leave even an empty file behind.
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Runs the same info twice: first against the fake, which shows the calls made, then against the
// platform's object where it is complete, which shows the file written.
TEST(ShellLink, UrlShortcutIgnoresArguments)
{
    std::string folder = qxtest::TestFolder();
    std::string file = folder + "\\Site.url";
    CShellLinkInfo info;
    info.m_strTarget = "http://127.0.0.1/help/index.html";
    info.m_strArguments = "--never-written";
    info.m_strWorkingDirectory = "C:\\Help";
    info.m_strDescription = "Help pages";
    info.m_strIconLocation = "C:\\Help\\help.ico";
    info.m_nIconIndex = 2;
    info.m_wHotkey = MAKEWORD('H', HOTKEYF_CONTROL);
    info.m_nShowCmd = SW_SHOWMAXIMIZED;
    {
        // The link sits in the inner scope so that it is destroyed first. The fake is then still
        // alive and its reference count can be read.
        FakeUrlObject object;
        {
            FakeUrlShellLink link(object);
            ASSERT_TRUE(link.Create(info));
            ASSERT_TRUE(link.Save(file.c_str()));
            EXPECT_EQ("http://127.0.0.1/help/index.html", object.url);
            EXPECT_EQ(static_cast<DWORD>(IURL_SETURL_FL_USE_DEFAULT_PROTOCOL), object.urlFlags);
            EXPECT_EQ(std::wstring(file.begin(), file.end()), object.savedTo);
            EXPECT_TRUE(object.remember);
            EXPECT_EQ("<never set>", object.arguments);
            EXPECT_EQ("C:\\Help", object.workingDirectory);
            EXPECT_EQ("Help pages", object.description);
            EXPECT_EQ("C:\\Help\\help.ico", object.iconLocation);
            EXPECT_EQ(2, object.iconIndex);
            EXPECT_EQ(MAKEWORD('H', HOTKEYF_CONTROL), object.hotkey);
            EXPECT_EQ(SW_SHOWMAXIMIZED, object.showCmd);

            // The failures are provoked one at a time: here the URL is accepted and the file save
            // fails, and further down the URL is refused.
            object.saveResult = E_FAIL;
            EXPECT_FALSE(link.Save(file.c_str()));
            object.saveResult = S_OK;
            object.urlResult = E_INVALIDARG;
            // Still holds the name from the earlier saves, so without clearing it the check for
            // "not saved" could not pass.
            object.savedTo.clear();
            EXPECT_FALSE(link.Save(file.c_str()));
            EXPECT_TRUE(object.savedTo.empty()) << "nothing saved without its URL";
        }
        EXPECT_EQ(0, object.refs) << "every interface released";
    }

    // The platform's own object writes the file; Wine's cannot (no IShellLinkA).
    if (!PlatformUrlObjectIsComplete())
        return;
    CUrlShellLink link;
    ASSERT_TRUE(link.Create(info));
    ASSERT_TRUE(link.Save(file.c_str()));

    // An Internet shortcut is an ini file: read it with the profile API.
    char url[256] = {};
    // The empty default means a file without the key gives "" and fails the comparison.
    GetPrivateProfileStringA("InternetShortcut", "URL", "", url, sizeof(url), file.c_str());
    EXPECT_STREQ(url, "http://127.0.0.1/help/index.html");
    std::vector<char> all(8192);
    DWORD n = GetPrivateProfileSectionA("InternetShortcut", all.data(), static_cast<DWORD>(all.size()),
                                        file.c_str());
    // The section comes back as strings separated by NULs. Building the string with the length n
    // keeps them all, so the search covers every entry and not just the first.
    EXPECT_EQ(std::string(all.data(), n).find("never-written"), std::string::npos);
}

// Pins the stored form byte by byte, because files already written depend on the order and width
// of the fields.
TEST(ShellLinkInfo, StoredFormAndRoundTrip)
{
    CShellLinkInfo info;
    info.m_strTarget = "T";
    info.m_strArguments = "A";
    info.m_strDescription = "";
    info.m_wHotkey = 0x0351;
    info.m_strIconLocation = "I";
    // The icon index and the ID list are set although they are not stored: if either were written,
    // the length check below would fail.
    info.m_nIconIndex = 7;
    info.m_nShowCmd = 3;
    info.m_strWorkingDirectory = "W";
    info.m_strExtra = "X";
    // A minimal list: one item whose size field is 4, counting itself and two data bytes, then a
    // zero size that ends the list.
    info.m_pidl = ILClone(reinterpret_cast<LPCITEMIDLIST>("\x04\x00\x01\x02\x00\x00"));

    CMemFile file;
    {
        // The archive buffers its output and flushes it when destroyed, so it has to leave scope
        // before the file is measured.
        CArchive ar(&file, CArchive::store);
        info.Serialize(ar);
    }
    // Each short string is one length byte followed by its characters, without a terminator; an
    // empty one is the single byte 0. The total is 17 bytes.
    const BYTE kWant[] = {
        0x01, 'T',               // target
        0x01, 'A',               // arguments
        0x00,                    // description
        0x51, 0x03,              // hot key, 16-bit
        0x01, 'I',               // icon location
        0x03, 0x00, 0x00, 0x00,  // show command, 32-bit
        0x01, 'W',               // working folder
        0x01, 'X',               // further text
    };
    // The length is settled first, so that the read below fills the whole array.
    ASSERT_EQ(file.GetLength(), sizeof(kWant));
    BYTE got[sizeof(kWant)];
    file.SeekToBegin();
    file.Read(got, sizeof(got));
    EXPECT_EQ(memcmp(got, kWant, sizeof(kWant)), 0);

    // The comparison left the position at the end, so the file is rewound before loading.
    file.SeekToBegin();
    CShellLinkInfo back;
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    EXPECT_STREQ(back.m_strTarget, "T");
    EXPECT_STREQ(back.m_strArguments, "A");
    EXPECT_EQ(back.m_wHotkey, 0x0351);
    EXPECT_STREQ(back.m_strIconLocation, "I");
    EXPECT_EQ(back.m_nShowCmd, 3);
    EXPECT_STREQ(back.m_strWorkingDirectory, "W");
    EXPECT_STREQ(back.m_strExtra, "X");
    EXPECT_EQ(back.m_nIconIndex, 0);  // neither stored
    EXPECT_EQ(back.m_pidl, nullptr);
}
