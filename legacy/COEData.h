// One Outlook Express identity of a previous-version backup: its stored
// folders and registry exports, and the identity of this computer it goes
// back into.
#pragma once
#include "CDataBase.h"

class CItemsTreeWnd;

namespace extractor {

class COEData : public CDataBase
{
public:
    COEData();
    // name: the identity's key in the backup (also its list member).
    void SetIdentity(CString name, CString id);
    // The identity's list into the tree, every item checked; 1, or the
    // extraction's result.
    int FillRestoreData(CItemsTreeWnd* pTree);
    void SetTargetIdentity(CString id, int index);
    int R_StartRestore() override;
    // The key without its extension: the old identity's id in its exports.
    CString GetKeyStem() const;

    CString m_strName;
    CString m_strId;
    CString m_strTargetId;
    CString m_strTargetStore;
    int m_nTargetIndex;
    // This computer's keys of an identity of that name (not used by the restore).
    CString m_strOEKey;
    CString m_strFoldersFile;
    CString m_strRulesKey;
    CString m_strBlockSendersKey;
    CString m_strMailKey;
    CString m_strSignaturesKey;
    CString m_strAccountsKey;
    CItemsTreeWnd* m_pTree;
};

}  // namespace extractor
