// The Outlook Express identities of this computer: read from the registry,
// and new ones created for a restore.
#pragma once
#include <afxcoll.h>

#include "CDataBase.h"

namespace extractor {

class CDataOEManager : public CDataBase
{
public:
    static const char kIdentitiesKey[];

    CDataOEManager();
    // Reads the identities; the read's result (FALSE without "Identities").
    int Initialize() override;
    BOOL ReadIdentities();
    // The new identity's index; its registry keys and store folder exist
    // afterwards (a value that cannot be written is skipped). -1 when no id
    // can be made.
    int CreateIdentity(CString name, CString& id);
    // Named from string 177, made unique among this computer's user names.
    int CreateDefaultIdentity(CString& name, CString& id);
    void ResetFlags();
    int GetCount() const { return static_cast<int>(m_Ids.GetSize()); }
    // A string value below HKEY_CURRENT_USER; empty when missing.
    static CString ReadRegString(CString key, CString value);

    CStringArray m_Ids;    // key names, GUIDs in braces
    CStringArray m_Names;  // user names
    CByteArray m_Taken;    // 1 for an identity chosen as a restore target
    int m_bAvailable;
};

// "Store Root" of the identity's newest Outlook Express version (above 4),
// expanded; empty when there is none.
CString GetIdentityStoreRoot(CString id);

}  // namespace extractor
