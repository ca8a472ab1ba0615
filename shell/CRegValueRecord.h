// One value of a registry key as the value listing shows it: its name, its
// data as text and its registry type.
#pragma once
#include <windows.h>
#include <afx.h>

class CRegValueRecord
{
public:
    CRegValueRecord() : m_dwType(REG_SZ) {}
    CRegValueRecord(const CString& name, const CString& data, DWORD type)
        : m_strName(name), m_strData(data), m_dwType(type)
    {
    }

    CString m_strName;
    CString m_strData;
    DWORD m_dwType;
};
