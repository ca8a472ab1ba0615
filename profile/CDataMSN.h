// The MSN handler: the MSN users of this Windows user, read from the
// registry, and for the current one two parts in a check list: the local
// mail store files (item type 65, by the user's file prefix) and the user's
// MSN registry key exported as "MSNSettings.reg" (66). On restore the mail
// files go into this computer's MSN data folder and the settings file into a
// temporary folder, from which the engine imports it.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "CDataBase.h"

class CCheckListCtrl;

// One MSN user.
class CDataMSNItem : public CObject
{
    DECLARE_DYNCREATE(CDataMSNItem)

public:
    CString m_strGUID;
    CString m_strDataFolder;
    CString m_strSignInName;
};

class CDataMSN : public CDataBase
{
public:
    enum
    {
        kType = 64,
        kTypeMail = 65,
        kTypeSettings = 66,
        kRowImage = 29,
        kNothingToDo = 6,
        kStopped = 9,
        kNotAvailable = 49,
    };
    static const char kUsersKey[];
    static const char kSettingsFile[];

    CDataMSN();
    ~CDataMSN() override;

    int Initialize();
    void ClearAll();
    BOOL IsAvailable() const { return m_bAvailable; }
    // 0 when at least one user was read, else 49.
    int ReadUsers();

    int GetUserCount() const { return static_cast<int>(m_arrUsers.GetSize()); }
    // The sign-in name; "" for an index outside the list.
    CString GetUser(int index) const { return GetSignInName(index); }
    // Appends a user of this sign-in name with this computer's data folder;
    // MSN is then available.
    void AddUser(const CString& signInName, const CString& guid = CString());
    void SetCurrentUser(int index);
    int GetCurrentUser() const { return m_nCurrentUser; }
    // index -1: the current user; "" past the end.
    CString GetSignInName(int index) const;
    CString GetUserGUID(int index) const;
    // "name@host.com" -> "name-host-com": the start of the user's mail files.
    static CString MailPrefix(const CString& signInName);

    // The current user's rows; 0, or 49 when MSN is not available.
    int FillBackupData(HWND hList);
    int AddListRow(CString text, int value);
    BOOL CountMailFiles(ULONGLONG& size, int& count, CString prefix, CString folder);
    BOOL FindMailFiles(CString folder, CStringArray& paths, CString prefix, BOOL bFullPaths);
    ULONGLONG GetSelectedSize() const { return m_ullSelectedSize; }
    int GetSelectedCount() const { return m_nSelectedCount; }

    // 0 done, 6 nothing to do, 9 stopped.
    int BuildSelectedItems();
    int BuildUserItems(int rowValue);

    void SaveCheckState();
    BOOL LoadCheckState();

    // TRUE when the restore rows were filled.
    int FillRestoreData(HWND hList);
    void SetRestoreAll(BOOL bAll) { m_bRestoreAll = bAll; }
    BOOL GetRestoreAll() const { return m_bRestoreAll; }
    int R_StartRestore();
    void R_ResetStoreRoot(int index);
    // The same for the user of this sign-in name, which must be one plain
    // key name; FALSE when it is not.
    BOOL R_ResetStoreRootOf(const CString& signInName);

    CCheckListCtrl* GetList() const;

private:
    CDataMSN(const CDataMSN&) = delete;
    CDataMSN& operator=(const CDataMSN&) = delete;

    CDataMSNItem* User(int index) const;
    void SetList(HWND hList);

    CObArray m_arrUsers;  // CDataMSNItem*, owned
    BOOL m_bAvailable;
    int m_nCurrentUser;
    CCheckListCtrl* m_pList;
    HWND m_hList;
    ULONGLONG m_ullSelectedSize;
    int m_nSelectedCount;
    BOOL m_bRestoreAll;
};
