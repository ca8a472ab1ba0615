// One file-filter rule of My Folders, kept in the job's filter map under the
// folder it applies to.
#pragma once
#include <windows.h>
#include <afx.h>

class CFileFiltersObj : public CObject
{
    DECLARE_SERIAL(CFileFiltersObj)
public:
    enum Mode
    {
        MODE_INCLUDE = 0,  // only files matching the include masks are taken
        MODE_EXCLUDE = 1,  // files matching the exclude masks are left out
    };

    CFileFiltersObj();
    ~CFileFiltersObj() override;

    void Serialize(CArchive& ar) override;
    void CopyFrom(const CFileFiltersObj& other);

    DWORD m_dwReserved;         // kept as read
    CString m_csReserved;       // only the previous-version import fills it
    CString m_csIncludeMasks;
    CString m_csExcludeMasks;
    int m_nMode;
    BOOL m_bFlag;               // check box of the rule dialog; not used by the filter test
};
