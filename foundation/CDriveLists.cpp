/*
 * Sorts the system's drive roots into three lists by drive type. Refresh empties the lists first,
 * so a failed query leaves them empty.
 */
#include "CDriveLists.h"

#include <string.h>

namespace {
const DWORD kDriveBufferSize = 256;
}

void CDriveLists::Refresh()
{
    m_CDRomDrives.RemoveAll();
    m_RemovableDrives.RemoveAll();
    m_FixedDrives.RemoveAll();

    char buf[kDriveBufferSize + 2] = {};
    DWORD n = QueryDriveStrings(kDriveBufferSize, buf);
    // A result above the size is the length needed, with no list delivered.
    if (n == 0 || n > kDriveBufferSize)
        return;
    // The roots lie end to end, each with its own null; an empty string ends the list.
    for (const char* p = buf; *p; p += strlen(p) + 1) {
        switch (QueryDriveType(p)) {
        case DRIVE_CDROM: m_CDRomDrives.Add(p); break;
        case DRIVE_REMOVABLE: m_RemovableDrives.Add(p); break;
        case DRIVE_FIXED: m_FixedDrives.Add(p); break;
        default: break;  // network, RAM disk, unknown
        }
    }
}

DWORD CDriveLists::QueryDriveStrings(DWORD size, char* buffer)
{
    return GetLogicalDriveStringsA(size, buffer);
}

UINT CDriveLists::QueryDriveType(const char* root)
{
    return GetDriveTypeA(root);
}
