// Registry keys of a previous-version backup: one exported registry file per
// key, put into a fresh temporary folder for the import after the restore.
#pragma once
#include <vector>

#include "CDataBase.h"

namespace extractor {

class CDataRegistry : public CDataBase
{
public:
    CDataRegistry();
    // One row per stored key, all checked.
    int FillRestoreList();
    int R_StartRestore() override;

    std::vector<BOOL> m_RowChecked;  // the page's check list, one row per record
};

}  // namespace extractor
