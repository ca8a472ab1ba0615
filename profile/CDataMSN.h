// The MSN data handler's view of this computer's MSN users: their names in a
// fixed order, and the one chosen as the restore's target.
#pragma once
#include <afx.h>

class CDataMSN
{
public:
    CDataMSN();

    int GetUserCount() const { return static_cast<int>(m_arrUsers.GetSize()); }
    // "" for an index outside the list.
    CString GetUser(int index) const;
    void AddUser(const CString& name);
    void ClearUsers();

    // FALSE (and no change) for an index outside the list.
    BOOL SelectUser(int index);
    // -1 while none is chosen.
    int GetSelectedUser() const { return m_nSelectedUser; }

private:
    CStringArray m_arrUsers;
    int m_nSelectedUser;
};
