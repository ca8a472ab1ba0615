// MSN 8 data of a previous-version backup for one MSN user of this
// computer: mail store, address book, settings with rules, accounts.
#pragma once
#include <afxcoll.h>

#include <vector>

#include "CDataBase.h"

namespace extractor {

class CDataMSN : public CDataBase
{
public:
    enum { typeMail = 73, typeSettings = 74, typeAccounts = 75, typeAddressBook = 76 };
    static const char kUsersKey[];

    CDataMSN();
    // 19 without an MSN user on this computer, else 0.
    int Initialize() override;
    int ReadUsers();
    int IsAvailable() const { return m_bAvailable; }
    int SetRestoreAll(int all) { return m_nRestoreAll = all; }
    CString GetSignInName(int index = -1) const;
    CString GetUserGuid(int index = -1) const;
    // Deletes the user's mail "Store Root", so that MSN builds it anew.
    void R_ResetStoreRoot(int index = -1);
    // One row per part present, all checked; 19 when not available.
    int FillRestoreList();
    int R_StartRestore() override;
    static UINT RowLabel(DWORD type);

    struct Row
    {
        DWORD type;
        BOOL checked;
    };
    std::vector<Row> m_Rows;
    int m_nCurrentUser;
    CStringArray m_Guids;
    CStringArray m_StoreFolders;
    CStringArray m_Users;
    CString m_strSettingsTreePath;
    int m_nRestoreAll;
    int m_bAvailable;

private:
    int UserIndex(int index) const { return index == -1 ? m_nCurrentUser : index; }
};

}  // namespace extractor
