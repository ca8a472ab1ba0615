// One registry key of a program definition: the whole key (with or without
// its sub-keys) or only the named values of it.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

class CDataApp_Registry : public CObject
{
    DECLARE_SERIAL(CDataApp_Registry)
public:
    CDataApp_Registry();

    // Key path, int32 include sub-keys, the value names.
    void Serialize(CArchive& ar) override;

    CString m_csKeyPath;  // begins with the root key's name (HKEY_CURRENT_USER\...)
    BOOL m_bIncludeSub;
    CStringArray m_arrValueNames;  // not empty: only these values are saved
};
