// A file or folder that a run script names for My Folders: either a folder
// (with or without its sub-folders) or a single file.
#pragma once
#include <windows.h>
#include <afx.h>

class CDataShellItem : public CObject
{
    DECLARE_SERIAL(CDataShellItem)
public:
    CDataShellItem();
    ~CDataShellItem() override;

    void Serialize(CArchive& ar) override;

    CString m_csFolderPath;
    CString m_csFilePath;
    DWORD m_bRecurse;
    DWORD m_dwReserved;  // always 0
};
