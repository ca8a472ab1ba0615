/*
 * Writes and reads a leading DWORD, two strings and the type in one fixed order.
 */
#include "CBackupTreeItem.h"

IMPLEMENT_SERIAL(CBackupTreeItem, CObject, 0)

CBackupTreeItem::CBackupTreeItem() : m_nType(0), m_hTreeItem(0)
{
}

CBackupTreeItem::CBackupTreeItem(const CString& dataFileName, const CString& displayName, int type)
    : m_strDataFileName(dataFileName), m_strDisplayName(displayName), m_nType(static_cast<DWORD>(type)),
      m_hTreeItem(0)
{
}

void CBackupTreeItem::Serialize(CArchive& ar)
{
    DWORD dwLeading = 0;  // written as 0, skipped when read
    if (ar.IsStoring())
        ar << dwLeading << m_strDataFileName << m_strDisplayName << m_nType;
    else
        ar >> dwLeading >> m_strDataFileName >> m_strDisplayName >> m_nType;
    // Storing clears this too, so code that still needs the value after a save must set it again.
    m_hTreeItem = 0;
}
