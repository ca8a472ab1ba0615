// The archive's own control files: the archive information file, the
// tree-item list and every handler's ".kdat" list. Each is stored at the
// archive root under its own name and counts in no run total.
#pragma once
#include <afx.h>

#include "CDataBase.h"

class CDataMainFiles : public CDataBase
{
public:
    CDataMainFiles();
    ~CDataMainFiles() override;

    int BuildSelectedItems();  // 0
    int ClearAll();            // 0
    // 0 added, 6 empty or missing path, 9 the stat failed. An empty name
    // stores the file under its own file name.
    int AddMainFile(CString strPath, CString strName);
};
