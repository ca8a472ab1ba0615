// The update tests' world: the test HTTP server that run_with_server.sh
// starts beside the program, the signed fixtures, package zips, descriptors
// and "App Paths" entries of test programs, and a fingerprint of a folder
// tree to show that a failed run changed nothing.
#pragma once
#include <windows.h>

#include <afx.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppDataRedirect.h"

namespace updtest {

class HttpServer
{
public:
    // FALSE when the program runs without the server.
    static bool Available();
    static int Port();
    static int SecurePort();
    static int SilentPort();
    // "http://127.0.0.1:<port>/" + path.
    static std::string Url(const std::string& path);
    // Empties the root, the request log and the faults.
    static void Reset();
    // path -> fault, see http_server.py.
    static void Fault(const std::string& path, const std::string& fault);
    static std::vector<std::string> Requests();
    static void Put(const std::string& path, const std::string& bytes);
    static std::string Get(const std::string& path);
};

// A file of bin\updater-fixtures.
std::string Fixture(const char* name);

struct ZipEntry
{
    std::string name;
    std::string data;
    SYSTEMTIME time;  // local, as the DOS time keeps it
    DWORD attributes;
};
// A package written by the program's zip library.
std::string MakeZip(const std::vector<ZipEntry>& entries);
ZipEntry Entry(const std::string& name, const std::string& data, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE);

// Every file below a folder: relative name -> bytes, attributes and times.
std::map<std::string, std::string> TreeFingerprint(const std::string& folder);

// A test machine for one test: the update cache in the test's folder, no
// descriptors but those the test writes, and "App Paths" entries that go
// away with it.
class UpdateWorld
{
public:
    UpdateWorld();
    ~UpdateWorld();
    UpdateWorld(const UpdateWorld&) = delete;
    UpdateWorld& operator=(const UpdateWorld&) = delete;

    const std::string& Folder() const { return m_folder; }
    // An install folder of a program with the "App Paths" entry regKey.
    std::string Install(const std::string& regKey);
    void Descriptor(const std::string& file, const std::string& name, const std::string& unid,
                    const std::string& regKey, const std::string& listUrl);
    // Serves an Update.xml made of the entries (each a "<file>...</file>").
    std::string ServeList(const std::string& path, const std::vector<std::string>& files);

private:
    std::string m_folder;
    std::vector<std::string> m_regKeys;
    std::unique_ptr<qxtest::AppDataRedirect> m_appData;
};

std::string FileEntry(const std::string& fields);
std::string Field(const std::string& name, const std::string& value);

// Sets a file's modification time (local time).
void SetModified(const std::string& path, WORD year, WORD month, WORD day, WORD hour);

}  // namespace updtest
