// The description of a shortcut: what it starts and how. Stored in a fixed
// order; the item-id list and the icon index are not stored.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <afx.h>

class CShellLinkInfo : public CObject
{
    DECLARE_SERIAL(CShellLinkInfo)
public:
    CShellLinkInfo();
    CShellLinkInfo(const CShellLinkInfo& src);
    CShellLinkInfo& operator=(const CShellLinkInfo& src);
    ~CShellLinkInfo() override;

    void Serialize(CArchive& ar) override;

    CString m_strTarget;       // file path; for an Internet shortcut the URL
    LPITEMIDLIST m_pidl;       // owned (shell allocator); used instead of the path when set
    CString m_strArguments;
    CString m_strDescription;
    WORD m_wHotkey;            // as IShellLink::SetHotkey takes it
    CString m_strIconLocation;
    int m_nIconIndex;
    int m_nShowCmd;
    CString m_strWorkingDirectory;
    CString m_strExtra;        // kept and stored; not used for the link itself
};
