// Eudora mail of a previous-version backup: categories of stored files and
// single mail files, restored below this computer's Eudora data folder.
#pragma once
#include "CDataBase.h"

class CItemsTreeWnd;

namespace extractor {

class CDataEudora : public CDataBase
{
public:
    CDataEudora();
    int FillRestoreData();
    int FillRestoreTree(CItemsTreeWnd* pTree);
    int R_StartRestore() override;
    void AddTypeItems(int type, CString dataFolder);
    // This computer's data folder, searched once; empty without Eudora.
    CString GetDataFolder();
    BOOL IsAvailable() { return !GetDataFolder().IsEmpty(); }
    void SetDataFolder(CString folder);

    CItemsTreeWnd* m_pTree;
    CString m_strDataFolder;
    BOOL m_bSearched;

private:
    void AddEntry(const CAddInfo& record, const CString& dataFolder);
};

}  // namespace extractor
