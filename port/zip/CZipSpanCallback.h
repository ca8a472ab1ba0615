// Asked when the archive needs another volume or a stored file is missing.
// The code is the number of bytes needed on a new volume when positive;
// negative codes give the reason (-3: the volume could not be labelled,
// -6: a stored file is missing). FALSE stops the operation.
#pragma once
#include <afx.h>

class CZipSpanCallback
{
public:
    CZipSpanCallback() : m_uDiskNeeded(0) {}
    virtual ~CZipSpanCallback() {}

    virtual bool Callback(int iCode) = 0;

    CString m_szExternalFile;  // the volume or file asked for
    CString m_szLastVolume;    // the volume in use before the request
    DWORD m_uDiskNeeded;       // 1-based number of the volume asked for
};
