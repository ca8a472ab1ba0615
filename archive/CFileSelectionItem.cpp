/*
 * Stores one tree entry's check state and path behind a leading word; a default-built item starts
 * with check state 1.
 */
#include "CFileSelectionItem.h"

IMPLEMENT_SERIAL(CFileSelectionItem, CObject, 0)

namespace {

const DWORD kUnchecked = 1;

}  // namespace

CFileSelectionItem::CFileSelectionItem() : m_nCheckState(kUnchecked)
{
}

CFileSelectionItem::CFileSelectionItem(const CString& path, int checkState)
    : m_strPath(path), m_nCheckState(static_cast<DWORD>(checkState))
{
}

CFileSelectionItem::~CFileSelectionItem()
{
}

void CFileSelectionItem::Serialize(CArchive& ar)
{
    // Leaving this word out in either direction would shift the two values behind it.
    DWORD dwLeading = 0;  // written as 0, skipped when read
    if (ar.IsStoring())
        ar << dwLeading << m_nCheckState << m_strPath;
    else
        ar >> dwLeading >> m_nCheckState >> m_strPath;
}
