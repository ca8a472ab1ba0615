#include "CDataMSN.h"

CDataMSN::CDataMSN() : m_nSelectedUser(-1)
{
}

CString CDataMSN::GetUser(int index) const
{
    if (index < 0 || index >= GetUserCount())
        return CString();
    return m_arrUsers[index];
}

void CDataMSN::AddUser(const CString& name)
{
    m_arrUsers.Add(name);
}

void CDataMSN::ClearUsers()
{
    m_arrUsers.RemoveAll();
    m_nSelectedUser = -1;
}

BOOL CDataMSN::SelectUser(int index)
{
    if (index < 0 || index >= GetUserCount())
        return FALSE;
    m_nSelectedUser = index;
    return TRUE;
}
