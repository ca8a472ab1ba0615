// What copy-mode spanning asks of a removable volume: its free space and a
// new label. Tests install their own media instead of touching real drives.
#pragma once
#include <afx.h>

class CZipVolumeMedia
{
public:
    virtual ~CZipVolumeMedia() {}

    // Free bytes available to the caller on the volume of root; 0 when unknown.
    virtual ULONGLONG GetFreeBytes(const CString& root);
    virtual BOOL SetLabel(const CString& root, const CString& label);

    // The media in use; NULL restores the system's.
    static CZipVolumeMedia* Current();
    static void SetCurrent(CZipVolumeMedia* pMedia);
    // The root of the volume that holds path ("E:\", "\\server\share\").
    static CString RootOf(const CString& path);
};
