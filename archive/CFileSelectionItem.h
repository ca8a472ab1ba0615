// One file or sub-folder of a selected folder with its tree check state.
#pragma once
#include <windows.h>
#include <afx.h>

class CFileSelectionItem : public CObject
{
    DECLARE_SERIAL(CFileSelectionItem)
public:
    CFileSelectionItem();
    CFileSelectionItem(const CString& path, int checkState);
    ~CFileSelectionItem() override;

    void Serialize(CArchive& ar) override;

    CString m_strPath;     // a file's name, or a sub-folder's full path
    DWORD m_nCheckState;   // the tree's check-state code, stored as it is
};
