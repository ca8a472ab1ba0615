// Windows settings of a previous-version backup: registry exports per
// settings group with the files some groups need (cursors, sounds, phone
// books, the wallpaper).
#pragma once
#include <vector>

#include "CDataBase.h"

namespace extractor {

class CDataWinSettings : public CDataBase
{
public:
    CDataWinSettings();
    // One row per group present, in the order the groups first occur, all
    // checked.
    int FillRestoreList();
    int R_StartRestore() override;
    static UINT GroupLabel(DWORD type);  // 0 for a type that is no group

    struct Row
    {
        DWORD type;
        BOOL checked;
    };
    std::vector<Row> m_Rows;
};

}  // namespace extractor
