/*
 * Stores and loads a tree entry through an MFC archive; both branches must keep the same field
 * order.
 */
#include "CBackupTreeItem.h"

namespace extractor {

IMPLEMENT_SERIAL(CBackupTreeItem, CObject, 0)

CBackupTreeItem::CBackupTreeItem() : m_nType(0)
{
}

void CBackupTreeItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_strText << m_strText2 << m_nType;
    else
        ar >> m_strText >> m_strText2 >> m_nType;
}

}  // namespace extractor
