// One entry of treeobj.kdat: a data type (or an identity) present in the
// backup.
#pragma once
#include <afx.h>

namespace extractor {

class CBackupTreeItem : public CObject
{
    DECLARE_SERIAL(CBackupTreeItem)
public:
    CBackupTreeItem();
    void Serialize(CArchive& ar) override;

    CString m_strText;     // label; an identity's name is also its list member
    CString m_strText2;    // kept as read
    DWORD m_nType;
};

}  // namespace extractor
