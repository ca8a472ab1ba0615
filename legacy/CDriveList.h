// Roots ("E:\") of the CD-ROM and of the removable drives, in the order the
// system lists them.
#pragma once
#include <afx.h>

namespace extractor {

class CDriveList
{
public:
    virtual ~CDriveList() {}
    BOOL Refresh();

    CStringArray m_CDRomDrives;
    CStringArray m_RemovableDrives;

protected:
    // The system's answers; tests give their own.
    virtual DWORD QueryDriveStrings(DWORD size, char* buffer);
    virtual UINT QueryDriveType(const char* root);
};

}  // namespace extractor
