// One Outlook Express identity: its mail folder files (listed from its
// Folders.dbx), the folder list itself and five registry parts (accounts,
// rules, blocked senders, preferences, signatures). On the backup side it is
// one of this computer's identities; on the restore side one found in the
// archive, put back into a target identity of this computer.
#pragma once
#include <afx.h>
#include <commctrl.h>

#include "CDataBase.h"
#include "CDbx5.h"

class CItemsTreeWnd;

class CDataOEIdentity : public CDataBase
{
public:
    enum
    {
        kTypeBranch = 1,
        kTypeIdentity = 17,
        kTypeFolder = 18,
        kTypeRules = 19,
        kTypeSignatures = 20,
        kTypePreferences = 21,
        kTypeBlockSenders = 22,
        kTypeAccounts = 23,
        kTypeIdentityAccounts = 24,
    };

    CDataOEIdentity(const CString& name, const CString& id);
    ~CDataOEIdentity() override;

    CString m_strId;               // the GUID in braces: the key below HKEY_CURRENT_USER\Identities
    CString m_strName;             // its Username
    BOOL m_bTaken;                 // the restore target of an archived identity
    CDataOEIdentity* m_pTarget;    // restore side: where this identity goes

    int m_nVersion;
    CString m_strOEKey;            // below HKEY_CURRENT_USER, as all keys here
    CString m_strStoreRoot;        // expanded
    CString m_strFoldersFile;
    CString m_strRulesKey;
    CString m_strBlockSendersKey;
    CString m_strPreferencesKey;
    CString m_strSignaturesKey;
    CString m_strAccountsKey;
    CString m_strIdentityAccountsKey;

    CDbx5FolderReader m_Reader;
    CItemsTreeWnd* m_pTree;

    // Version, store root and keys from the registry. FALSE (the identity is
    // left out) without an Outlook Express key of version 5 or later, or
    // without an absolute store root.
    BOOL ReadIdentityData();
    BOOL FillBackupData(HWND hTree);
    ULONGLONG GetSelectedSize(int* pCount);
    // 0 done, 6 not ticked in the main data tree, 9 stopped, 32 no
    // temporary tree.
    int BuildSelectedItems();
    void SaveCheckState();
    BOOL FillRestoreData(HWND hTree);
    // Makes pIdentity this identity's target; the previous target is free again.
    int SetTargetIdentity(CDataOEIdentity* pIdentity);
    // 0 done, 9 stopped (Outlook Express still running), 1 no target.
    int R_StartRestore();

    // The item-list member and check-state file: id + ".xdat".
    CString ItemListName() const { return m_strId + ".xdat"; }
    // The user name as one archive path component.
    CString ArchiveFolderName() const;

private:
    CItemsTreeWnd* TreeOf(HWND hTree) const;
    int AddRegistryPart(const CString& fileName, const CString& key, int type, HTREEITEM hItem);
};

// Closes a running Outlook Express before its data is read or written (asking
// first unless AutoCloseOE is set or the run is unattended); FALSE when it
// still runs. Left alone while the Open File Manager copies open files.
BOOL CloseOutlookExpress(BOOL bUnattended);

// A string value ("" when the key or the value is missing); expandable
// strings come back as stored.
CString ReadRegistryString(HKEY hRoot, CString key, CString value);
