#include "CDataOEIdentity.h"

CDataOEIdentity::CDataOEIdentity(const CString& name, const CString& id)
    : m_strName(name), m_strId(id), m_bTaken(FALSE), m_pTarget(NULL)
{
}

void CDataOEIdentity::SetTargetIdentity(CDataOEIdentity* pIdentity)
{
    if (m_pTarget != NULL)
        m_pTarget->m_bTaken = FALSE;
    m_pTarget = pIdentity;
    if (m_pTarget != NULL)
        m_pTarget->m_bTaken = TRUE;
}
