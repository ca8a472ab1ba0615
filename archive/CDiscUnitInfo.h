// One CD/DVD recorder unit as the recording-engine wrapper lists it. Not
// stored anywhere.
#pragma once
#include <windows.h>
#include <afx.h>

class CDiscUnitInfo : public CObject
{
    DECLARE_SERIAL(CDiscUnitInfo)
public:
    CDiscUnitInfo();
    CDiscUnitInfo(const CDiscUnitInfo& other);
    ~CDiscUnitInfo() override;
    CDiscUnitInfo& operator=(const CDiscUnitInfo& other);

    CString m_csDriveLetter;  // the letter alone
    CString m_csRoot;         // the letter followed by ":\"
    CString m_csDisplayText;  // "%c: " then "(h%d id%d) %s"
    DWORD m_dwUnitAddress;    // host in bits 24-31, id in 16-23, letter in 0-7
    DWORD m_dwUnitType;       // the recording engine's unit-type code
};
