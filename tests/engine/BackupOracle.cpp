#include "BackupOracle.h"

#include <shlobj.h>

#include <string>

#include "TestSupport.h"

void CopyTree(const CString& from, const CString& to)
{
    DWORD attributes = GetFileAttributesA(from);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CopyFileA(from, to, FALSE);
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

void HandOverBackup(const BackupHandOver& handOver)
{
    const char* dir = getenv("QX_BACKUP_ORACLE");
    if (dir == NULL || *dir == '\0')
        return;
    SHCreateDirectoryExA(NULL, dir, NULL);
    CString base = CString(dir) + "\\" + handOver.name;
    for (size_t i = 0; i < handOver.files.size(); ++i) {
        CString suffix;
        suffix.Format(".v%02d", static_cast<int>(i));
        CopyTree(handOver.files[i], base + suffix);
    }
    CopyTree(handOver.source, base + ".src");
    qxtest::WriteFileBytes((base + ".ini").GetString(), handOver.mainData);
    if (handOver.password != NULL)
        qxtest::WriteFileBytes((base + ".password").GetString(), handOver.password);
    if (handOver.bEnciphered)
        qxtest::WriteFileBytes((base + ".kenc").GetString(), "");
    if (handOver.only != NULL)
        qxtest::WriteFileBytes((base + ".only").GetString(), handOver.only);
}
