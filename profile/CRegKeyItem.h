#pragma once
#include <afx.h>
#include <afxcoll.h>

// One registry key to put into a merged .reg file.
class CRegKeyItem : public CObject
{
public:
    CRegKeyItem() {}
    explicit CRegKeyItem(const CString& strKey, BOOL bWholeKey = TRUE) : m_strKey(strKey), m_bWholeKey(bWholeKey) {}

    CString m_strKey;            // full name starting with the root, "HKEY_CURRENT_USER\..."
    BOOL m_bWholeKey = TRUE;     // with values and sub-keys; FALSE: this key's values only
    CStringArray m_arValueNames; // when not empty, only these values
};
