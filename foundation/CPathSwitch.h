// One switch of a command line held by CPathParser: its sign, its name
// (without signs and blanks) and its value.
#pragma once
#include <windows.h>
#include <afx.h>

class CPathSwitch
{
public:
    CPathSwitch() : m_cSwitch('/') {}
    CPathSwitch(char cSwitch, const CString& name, const CString& value)
        : m_cSwitch(cSwitch), m_strName(name), m_strValue(value)
    {
    }
    virtual ~CPathSwitch();
    CPathSwitch(const CPathSwitch&) = default;
    CPathSwitch& operator=(const CPathSwitch&) = default;

    char m_cSwitch;  // '/' or '-'
    CString m_strName;
    CString m_strValue;
};
