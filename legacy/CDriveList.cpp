/*
 * Asks the system for its drive roots and sorts the CD-ROM and removable ones into two lists,
 * rebuilt on each Refresh.
 */
#include "CDriveList.h"

#include <string.h>

namespace extractor {

BOOL CDriveList::Refresh()
{
    m_CDRomDrives.RemoveAll();
    m_RemovableDrives.RemoveAll();
    char buffer[256 + 2] = "";
    const DWORD n = QueryDriveStrings(256, buffer);
    // A result above 256 is the size needed, not text copied; the lists then stay empty. The two
    // spare bytes leave room for both terminators even when n is 256.
    if (n == 0 || n > 256)
        return TRUE;
    buffer[n] = 0;
    buffer[n + 1] = 0;
    for (const char* p = buffer; *p != 0; p += strlen(p) + 1) {
        switch (QueryDriveType(p)) {
        case DRIVE_CDROM:
            m_CDRomDrives.Add(p);
            break;
        case DRIVE_REMOVABLE:
            m_RemovableDrives.Add(p);
            break;
        }
    }
    return TRUE;
}

DWORD CDriveList::QueryDriveStrings(DWORD size, char* buffer)
{
    return ::GetLogicalDriveStringsA(size, buffer);
}

UINT CDriveList::QueryDriveType(const char* root)
{
    return ::GetDriveTypeA(root);
}

}  // namespace extractor
