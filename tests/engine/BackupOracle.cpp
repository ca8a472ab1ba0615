/*
 * Copies a test's archive, its source folder and the facts to check them against into the folder
 * named by QX_BACKUP_ORACLE. The entries of one hand-over share the check's name as stem and
 * differ by suffix. Those left under the same stem go first, so a second hand-over of one name
 * replaces the first.
 */
#include "BackupOracle.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "CGlobals.h"
#include "TestSupport.h"

void CopyTree(const CString& from, const CString& to)
{
    DWORD attributes = GetFileAttributesA(from);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CopyFileA(from, to, FALSE);
        // CopyFileA carries the attributes over, and a read-only copy could not be overwritten
        // later.
        SetFileAttributesA(to, FILE_ATTRIBUTE_NORMAL);
        return;
    }
    CreateDirectoryA(to, NULL);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(from + "\\*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        CString name = fd.cFileName;
        if (name != "." && name != "..")
            CopyTree(from + "\\" + name, to + "\\" + name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

namespace {

// A run whose checks never ran (its test program failed) leaves its hand-over
// behind; copying over it would mix two runs' files.
void RemoveEarlierHandOver(const CString& dir, const CString& name)
{
    WIN32_FIND_DATAA fd;
    // The dot keeps names with a common start apart: "plain.*" leaves plain2.v00 alone.
    HANDLE h = FindFirstFileA(dir + "\\" + name + ".*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString path = dir + "\\" + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // RemoveDirectoryA takes only an empty folder, so the contents go first.
            theGlobals.DeleteFolderContents(path, TRUE, TRUE);
            RemoveDirectoryA(path);
        } else {
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

}  // namespace

void HandOverBackup(const BackupHandOver& handOver)
{
    // Tested before the environment, so missing lines fail the test even where no oracle folder is
    // set.
    if (handOver.mainData == NULL) {
        ADD_FAILURE() << handOver.name << ": no maindata.ini lines to compare with";
        return;
    }
    const char* dir = getenv("QX_BACKUP_ORACLE");
    if (dir == NULL || *dir == '\0')
        return;
    SHCreateDirectoryExA(NULL, dir, NULL);
    RemoveEarlierHandOver(dir, handOver.name);
    CString base = CString(dir) + "\\" + handOver.name;
    for (size_t i = 0; i < handOver.files.size(); ++i) {
        CString suffix;
        // The index keeps the volume order in the name: files[0] becomes .v00, files[11] .v11.
        suffix.Format(".v%02d", static_cast<int>(i));
        CopyTree(handOver.files[i], base + suffix);
    }
    CopyTree(handOver.source, base + ".src");
    qxtest::WriteFileBytes((base + ".ini").GetString(), handOver.mainData);
    if (handOver.password != NULL)
        qxtest::WriteFileBytes((base + ".password").GetString(), handOver.password);
    // The file is empty: its presence alone carries the flag.
    if (handOver.bEnciphered)
        qxtest::WriteFileBytes((base + ".kenc").GetString(), "");
    if (handOver.only != NULL)
        qxtest::WriteFileBytes((base + ".only").GetString(), handOver.only);
}
