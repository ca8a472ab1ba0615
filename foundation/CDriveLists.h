// Root paths ("C:\") of the computer's CD-ROM, removable and fixed drives, in
// the order the system lists them. Read directly by their users.
#pragma once
#include <windows.h>
#include <afx.h>

class CDriveLists {
public:
    CDriveLists() {}
    virtual ~CDriveLists() {}

    // Only the drive type is asked, so a CD-ROM drive without a disc is listed too.
    void Refresh();

    CStringArray m_CDRomDrives;
    CStringArray m_RemovableDrives;
    CStringArray m_FixedDrives;

protected:
    // The system's drive list and drive types; tests answer in their place.
    virtual DWORD QueryDriveStrings(DWORD size, char* buffer);
    virtual UINT QueryDriveType(const char* root);
};
