// The previous version's file-filter rule, read from its job files only.
#pragma once
#include <windows.h>
#include <afx.h>

class CWildCardFolder : public CObject
{
    DECLARE_SERIAL(CWildCardFolder)
public:
    CWildCardFolder();
    ~CWildCardFolder() override;

    // Reads the rule; storing writes nothing.
    void Serialize(CArchive& ar) override;

    DWORD m_dwReserved;
    CString m_csReserved;
    CString m_csIncludeMasks;
    CString m_csExcludeMasks;
    int m_nMode;
    BOOL m_bFlag;
};
