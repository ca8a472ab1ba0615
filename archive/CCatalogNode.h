#pragma once
#include <afx.h>

// One record of the catalogue: an object the job has stored. Only the fields
// the archive layer reads so far.
class CCatalogNode : public CObject
{
public:
    CCatalogNode();
    ~CCatalogNode() override;

    ULONGLONG GetFileSize() const { return (static_cast<ULONGLONG>(m_dwSizeHigh) << 32) | m_dwSizeLow; }

    CString m_csName;       // the object's name in the catalogue (the key)
    CString m_csEntryName;  // the name under which its data is stored
    CString m_csStoredName; // the name the caller gave when it was stored
    DWORD m_dwSizeLow;
    DWORD m_dwSizeHigh;
};
