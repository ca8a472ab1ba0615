/*
 * Stores and loads a key with its check state; both branches must keep the same field order.
 */
#include "CCheckStateString.h"

IMPLEMENT_SERIAL(CCheckStateString, CObject, 0)

void CCheckStateString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strKey;
        ar << static_cast<LONG>(m_nCheckState);
    } else {
        LONG nState = 0;
        ar >> m_strKey;
        ar >> nState;
        m_nCheckState = static_cast<int>(nState);
    }
}
