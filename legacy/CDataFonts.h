// Fonts of a previous-version backup: the checked fonts copied into this
// computer's fonts folder.
#pragma once
#include <vector>

#include "CDataBase.h"

namespace extractor {

class CDataFonts : public CDataBase
{
public:
    CDataFonts();
    int Initialize() override;
    BOOL HasFontsFolder() const { return !m_strFontsFolder.IsEmpty(); }
    // 14 when the fonts folder is unknown; one row per record, all checked.
    int FillRestoreList();
    int R_StartRestore() override;

    CString m_strFontsFolder;
    std::vector<BOOL> m_RowChecked;  // the page's check list, one row per record
};

}  // namespace extractor
