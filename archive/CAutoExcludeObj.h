// One auto-exclude rule of the engine: a path pattern and what it is for.
#pragma once
#include <windows.h>
#include <afx.h>

class CAutoExcludeObj : public CObject
{
    DECLARE_SERIAL(CAutoExcludeObj)
public:
    CAutoExcludeObj();
    CAutoExcludeObj(CString pattern, CString description);
    ~CAutoExcludeObj() override;

    void Serialize(CArchive& ar) override;

    DWORD m_dwReserved;  // kept as read, always written as 0
    CString m_csPattern;
    CString m_csDescription;
};
