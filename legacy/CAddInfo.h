// One stored file, folder or setting of a previous-version item list.
#pragma once
#include <afx.h>

namespace extractor {

class CAddInfo : public CObject
{
    DECLARE_SERIAL(CAddInfo)
public:
    CAddInfo();
    void Serialize(CArchive& ar) override;

    CString m_strPath;      // full path on the machine it came from
    CString m_strMember;    // entry name in the archive
    DWORD m_bFolder;
    DWORD m_nSize;
    CString m_strTreePath;  // place in the restore tree, backslash-separated
    DWORD m_nType;

    // Only in memory.
    int m_nIndex;           // -1 until looked up in the open archive
    CString m_strTarget;
    CString m_strTargetName;
};

}  // namespace extractor
