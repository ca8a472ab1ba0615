// The desktop of a previous-version backup: the checked items of its tree go
// back to this desktop or to an alternative folder.
#pragma once
#include "CDataBase.h"

class CItemsTreeWnd;

namespace extractor {

class CDataDesktop : public CDataBase
{
public:
    CDataDesktop();
    int FillRestoreData();
    int FillRestoreTree(CItemsTreeWnd* pTree);
    HTREEITEM InsertPath(HWND tree, CString path, HTREEITEM parent, int level) override;
    void SetRestoreLocation(int alternative, CString folder);
    int R_StartRestore() override;

    CString m_strDesktopFolder;
    CString m_strAlternativeFolder;
    int m_bRestoreToAlternative;
    CItemsTreeWnd* m_pTree;
};

}  // namespace extractor
