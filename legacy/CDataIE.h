// Browser settings of a previous-version backup: the settings export
// (imported after the restore) and the cookies.
#pragma once
#include <vector>

#include "CDataBase.h"

namespace extractor {

class CDataIE : public CDataBase
{
public:
    enum { typeSettings = 52, typeCookies = 53, typeHistory = 54 };
    CDataIE();
    int Initialize() override;
    // Rows for the settings and the cookies present, all checked.
    int FillRestoreList();
    int R_StartRestore() override;

    struct Row
    {
        DWORD type;
        BOOL checked;
    };
    std::vector<Row> m_Rows;
    CString m_strCookiesFolder;
};

}  // namespace extractor
