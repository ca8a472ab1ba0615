/*
 * Stores and loads one script-named item through MFC serialization; both directions must keep the
 * same field order.
 */
#include "CDataShellItem.h"

IMPLEMENT_SERIAL(CDataShellItem, CObject, 0)

CDataShellItem::CDataShellItem() : m_bRecurse(0), m_dwReserved(0)
{
}

CDataShellItem::~CDataShellItem()
{
}

void CDataShellItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_csFolderPath << m_csFilePath << m_bRecurse << m_dwReserved;
    else
        ar >> m_csFolderPath >> m_csFilePath >> m_bRecurse >> m_dwReserved;
}
