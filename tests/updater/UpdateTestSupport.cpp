/*
 * Builds the surroundings an update test runs in and takes them down again. HttpServer makes no
 * requests itself: it steers the server through files below the folder named by QX_HTTP_WORK, with
 * content under root, faults in state\control.json and the request log in state\requests.log. An
 * UpdateWorld has to exist before descriptors or served files are written, because its constructor
 * redirects the application data, empties the shared Update folder and resets the server. The
 * update manager it clears is global, so two worlds alive at once would disturb each other.
 */
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "CUpdateManager.h"
#include "CZipArchive.h"
#include "TestSupport.h"

namespace updtest {

namespace {

std::string Work()
{
    const char* work = getenv("QX_HTTP_WORK");
    return work != NULL ? work : "";
}

int PortAt(int index)
{
    return qxtest::PortFromEnvironment("QX_HTTP_PORTS", index);
}

using qxtest::RemoveTree;

std::string Backslashes(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Both root and a non-empty relative must end in a backslash, since names are simply joined. A
// folder gets the fixed value "folder" under a key such as "sub\", so empty folders count but
// their times do not.
void Walk(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + relative + "*").c_str(), &fd);
    // A missing folder adds nothing and so looks the same as an empty one.
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[relative + name + "\\"] = "folder";
            Walk(root, relative + name + "\\", out);
            continue;
        }
        std::ostringstream s;
        // The last write time is part of the value, so a file rewritten with the same bytes still
        // changes the fingerprint.
        s << std::hex << fd.dwFileAttributes << " " << fd.ftLastWriteTime.dwHighDateTime << ":"
          << fd.ftLastWriteTime.dwLowDateTime << " ";
        out[relative + name] = s.str() + qxtest::ReadFileBytes(root + relative + name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

}  // namespace

bool HttpServer::Available()
{
    return Port() != 0 && !Work().empty();
}

int HttpServer::Port()
{
    return PortAt(0);
}

int HttpServer::SecurePort()
{
    return PortAt(1);
}

int HttpServer::SilentPort()
{
    return PortAt(2);
}

std::string HttpServer::Url(const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(Port()) + "/" + path;
}

// Needs Available() to hold: with an empty work folder these paths would start at the root of the
// current drive.
void HttpServer::Reset()
{
    std::string root = Work() + "\\root";
    RemoveTree(root);
    CreateDirectoryA(root.c_str(), NULL);
    DeleteFileA((Work() + "\\state\\requests.log").c_str());
    qxtest::WriteFileBytes(Work() + "\\state\\control.json", "{}");
}

void HttpServer::Fault(const std::string& path, const std::string& fault)
{
    std::string control = qxtest::ReadFileBytes(Work() + "\\state\\control.json");
    if (control.empty() || control == "<missing>" || control == "{}")
        control = "{}";
    // The JSON grows as text: "{}" loses its brace and becomes {"a": "x"}, and a second fault
    // makes it {"a": "x","b": "y"}. Path and fault go in unescaped, so they must hold no quotes or
    // backslashes.
    control.pop_back();
    if (control.size() > 1)
        control += ",";
    control += "\"" + path + "\": \"" + fault + "\"}";
    qxtest::WriteFileBytes(Work() + "\\state\\control.json", control);
}

std::vector<std::string> HttpServer::Requests()
{
    std::vector<std::string> lines;
    // Without a log, as right after Reset, the stream fails to open and the list is empty.
    std::ifstream in(Work() + "\\state\\requests.log");
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

void HttpServer::Put(const std::string& path, const std::string& bytes)
{
    // Slashes are converted first because the parent folder is cut at the last backslash:
    // "a/b.xml" creates root\a.
    std::string full = Backslashes(Work() + "\\root\\" + path);
    SHCreateDirectoryExA(NULL, full.substr(0, full.rfind('\\')).c_str(), NULL);
    qxtest::WriteFileBytes(full, bytes);
}

std::string HttpServer::Get(const std::string& path)
{
    return qxtest::ReadFileBytes(Backslashes(Work() + "\\root\\" + path));
}

std::string Fixture(const char* name)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(NULL, path, MAX_PATH);
    // Built from the program's own folder, so the current directory does not matter.
    std::string dir = path;
    return dir.substr(0, dir.rfind('\\') + 1) + "updater-fixtures\\" + name;
}

ZipEntry Entry(const std::string& name, const std::string& data, DWORD attributes)
{
    ZipEntry e;
    e.name = name;
    e.data = data;
    // The zero after the month is the day of the week, which SystemTimeToFileTime ignores. The
    // even second survives the two-second steps of a DOS time.
    e.time = {2004, 3, 0, 5, 13, 45, 20, 0};  // 5 March 2004 13:45:20
    e.attributes = attributes;
    return e;
}

std::string MakeZip(const std::vector<ZipEntry>& entries)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + "upd-package.zip";
    DeleteFileA(path.c_str());
    {
        // The inner block ends the archive object's life before the file is read back and deleted.
        CZipArchive zip;
        zip.Open(path.c_str(), CZipArchive::zipCreate);
        for (const ZipEntry& e : entries) {
            CZipFileHeader header;
            header.SetFileName(e.name.c_str());
            FILETIME local, utc;
            SystemTimeToFileTime(&e.time, &local);
            LocalFileTimeToFileTime(&local, &utc);
            header.SetTime(utc);
            header.SetSystemAttr(e.attributes);
            zip.OpenNewFile(header, 6);
            zip.WriteNewFile(e.data.data(), static_cast<DWORD>(e.data.size()));
            zip.CloseNewFile();
        }
        zip.Close();
    }
    std::string bytes = qxtest::ReadFileBytes(path);
    DeleteFileA(path.c_str());
    return bytes;
}

std::map<std::string, std::string> TreeFingerprint(const std::string& folder)
{
    std::map<std::string, std::string> out;
    Walk(folder + "\\", "", out);
    return out;
}

UpdateWorld::UpdateWorld() : m_folder(qxtest::TestFolder())
{
    // Must come before the first GetSharedFolder call, so that the tree removed below is the
    // test's own and not the user's.
    m_appData.reset(new qxtest::AppDataRedirect(m_folder + "\\appdata"));
    std::string descriptors = CUpdateManager::GetSharedFolder("Update").GetString();
    RemoveTree(descriptors);
    SHCreateDirectoryExA(NULL, descriptors.c_str(), NULL);
    // The manager and the restart flag outlive a test, so what an earlier one left is cleared
    // here.
    theUpdateManager.RemoveAllPrograms();
    theUpdateManager.GetAbortEvent().Reset();
    theUpdateManager.SetSystem(NULL);
    g_bRestartNeeded = FALSE;
    if (HttpServer::Available())
        HttpServer::Reset();
}

UpdateWorld::~UpdateWorld()
{
    theUpdateManager.RemoveAllPrograms();
    theUpdateManager.SetSystem(NULL);
    // The redirect is a member and is destroyed after this body, so the path still leads into the
    // test's folder.
    RemoveTree(CUpdateManager::GetSharedFolder("Update").GetString());
    for (const std::string& key : m_regKeys)
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kAppPaths + key).c_str());
}

// Creates the folder and the registry entry but no program file. Writing below HKEY_LOCAL_MACHINE
// needs administrator rights.
std::string UpdateWorld::Install(const std::string& regKey)
{
    std::string folder = m_folder + "\\install-" + regKey;
    CreateDirectoryA(folder.c_str(), NULL);
    HKEY hKey = NULL;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kAppPaths + regKey).c_str(), 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL);
    std::string program = folder + "\\" + regKey;
    // The size counts the terminating zero, which belongs to a REG_SZ value.
    RegSetValueExA(hKey, NULL, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                   static_cast<DWORD>(program.size() + 1));
    RegSetValueExA(hKey, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(hKey);
    // Remembered so that the destructor can delete the key.
    m_regKeys.push_back(regKey);
    return folder;
}

void UpdateWorld::Descriptor(const std::string& file, const std::string& name, const std::string& unid,
                             const std::string& regKey, const std::string& listUrl)
{
    std::string text = "[Main]\r\nProgramName=" + name + "\r\nUNID=" + unid + "\r\nVersion=1.0\r\nRegKey=" + regKey +
                       "\r\nls=" + listUrl + "\r\n";
    qxtest::WriteFileBytes(CUpdateManager::GetSharedFolder("Update").GetString() + std::string("\\") + file, text);
}

std::string UpdateWorld::ServeList(const std::string& path, const std::vector<std::string>& files)
{
    // The entries are inserted as they are, and an empty vector still gives a well-formed list.
    std::string xml = "<?xml version=\"1.0\"?>\r\n<updates>\r\n";
    for (const std::string& f : files)
        xml += f + "\r\n";
    xml += "</updates>\r\n";
    HttpServer::Put(path, xml);
    return HttpServer::Url(path);
}

std::string FileEntry(const std::string& fields)
{
    return "<file>" + fields + "</file>";
}

// The value is not escaped, so a caller has to write & or < as an entity.
std::string Field(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">";
}

void SetModified(const std::string& path, WORD year, WORD month, WORD day, WORD hour)
{
    SYSTEMTIME st = {year, month, 0, day, hour, 0, 0, 0};
    FILETIME local, utc;
    SystemTimeToFileTime(&st, &local);
    LocalFileTimeToFileTime(&local, &utc);
    // Asking for attribute access alone, with sharing, also works on a read-only file. The file
    // must already exist.
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, 0, NULL);
    SetFileTime(h, NULL, NULL, &utc);
    CloseHandle(h);
}

}  // namespace updtest
