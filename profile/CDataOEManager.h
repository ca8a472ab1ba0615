// The Outlook Express identities of the current user, kept in the registry
// under HKEY_CURRENT_USER\Identities, one key per identity named by its GUID.
// The manager owns the identity objects it lists.
#pragma once
#include <afx.h>

class CDataOEIdentity;

class CDataOEManager
{
public:
    CDataOEManager();
    ~CDataOEManager();
    CDataOEManager(const CDataOEManager&) = delete;
    CDataOEManager& operator=(const CDataOEManager&) = delete;

    // Rebuilds the list from the registry.
    void LoadIdentities();
    void ClearIdentities();
    int GetIdentityCount() const { return static_cast<int>(m_arrIdentities.GetSize()); }
    CDataOEIdentity* GetIdentity(int index) const;

    // TRUE when an identity of that name exists, in the registry or in the
    // list (names compared without regard to case).
    BOOL IdentityExists(CString name);
    // A new identity: a new GUID, its key with Username, User ID and the
    // store root of its mail, appended to the list. FALSE when the registry
    // refused; id is the new identity's GUID in braces.
    BOOL CreateIdentity(CString name, CString& id);

    // Starts the program of msimn.exe's App Paths entry (through the
    // outside-actions seam); nothing when there is none.
    void StartOutlookExpress();

    static const char kIdentitiesKey[];

private:
    CPtrArray m_arrIdentities;  // CDataOEIdentity*, owned
};
