// The Outlook Express identities of the current user, kept in the registry
// under HKEY_CURRENT_USER\Identities, one key per identity named by its GUID,
// and, on the restore side, the identities found in the archive. The manager
// owns both lists.
#pragma once
#include <afx.h>
#include <commctrl.h>

class CDataOEIdentity;
class CObArray;

class CDataOEManager
{
public:
    CDataOEManager();
    virtual ~CDataOEManager();
    CDataOEManager(const CDataOEManager&) = delete;
    CDataOEManager& operator=(const CDataOEManager&) = delete;

    // ClearAll, then ReadIdentities.
    int Initialize();
    void ClearAll();
    // 0 (also when already read), 28 no Identities key, 29 no identity in it.
    int ReadIdentities();
    // One checkable item per identity below the Outlook Express item.
    int FillDataView(HTREEITEM hParent, HWND hTree);
    // Backs up every selected identity: 0, 9 stopped, or an identity's code.
    int BuildSelectedItems();
    int GetItemCount();
    ULONGLONG GetItemsSize();
    int CollectItems(CObArray& out);
    void SaveCheckState();
    BOOL IsAvailable() const { return GetIdentityCount() > 0; }

    // Restore side: an identity found in the archive.
    CDataOEIdentity* AddIdentity(CString userName, CString id);
    void ClearArchived();
    int GetArchivedCount() const { return static_cast<int>(m_arrArchived.GetSize()); }
    CDataOEIdentity* GetArchived(int index) const;

    // Starts the program of msimn.exe's App Paths entry (through the
    // outside-actions seam); nothing when there is none.
    void StartOutlookExpress();

    // The list as read before; kept for the restore dialogs.
    void LoadIdentities();
    void ClearIdentities() { ClearAll(); }
    int GetIdentityCount() const { return static_cast<int>(m_arrIdentities.GetSize()); }
    CDataOEIdentity* GetIdentity(int index) const;

    // TRUE when an identity of that name exists, in the list or in the
    // registry (names compared without regard to case).
    BOOL IdentityExists(CString name);
    // A whole new identity: key with Username and User ID, store folder, the
    // "5.0" key with Store Root, read back. Its index, or -1 with nothing
    // left behind.
    int CreateIdentity(CString name, CString& id);
    // The same with a unique name made from "Kelvane Backup Identity".
    int CreateDefaultIdentity(CString& name, CString& id);

    static const char kIdentitiesKey[];

    CString m_strDefaultUserId;

private:
    CPtrArray m_arrIdentities;  // CDataOEIdentity*, owned
    CPtrArray m_arrArchived;    // CDataOEIdentity*, owned
};
