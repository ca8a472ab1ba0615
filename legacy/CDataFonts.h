// Fonts, the address book and the browser settings of a previous-version
// backup: stored files copied into one folder of this computer each.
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

class CDataWAB : public CDataBase
{
public:
    CDataWAB();
    int Initialize() override;
    void FindWabFile();
    int FillRestoreData();
    int R_StartRestore() override;

    CString m_strWabFile;        // the current address book, full path
    CString m_strWabFileName;
    CString m_strBackedUpName;   // file name of the stored book
};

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
