// The address book of a previous-version backup: the first stored book
// goes back onto the one this computer uses.
#pragma once
#include "CDataBase.h"

namespace extractor {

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

}  // namespace extractor
