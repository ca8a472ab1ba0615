// Writes a shell link (.lnk) from a CShellLinkInfo through the shell's link
// object. Used once: Create, Save, destroy. Failures return FALSE and show
// nothing.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include "CShellLinkInfo.h"

class CShellLink
{
public:
    CShellLink();
    virtual ~CShellLink();
    CShellLink(const CShellLink&) = delete;
    CShellLink& operator=(const CShellLink&) = delete;

    // The link object is created on the first call only; later calls reuse
    // that outcome. On success the description is copied.
    virtual BOOL Create(const CShellLinkInfo& info);
    virtual BOOL Save(const CString& strPath);

    const CShellLinkInfo& GetInfo() const { return m_info; }

protected:
    virtual BOOL CreateObject();
    // strPath as UTF-16; FALSE when it does not fit MAX_PATH.
    static BOOL WidePath(const CString& strPath, wchar_t (&wide)[MAX_PATH]);

    CShellLinkInfo m_info;
    IShellLinkA* m_pShellLink;
    IPersistFile* m_pPersistFile;
    BOOL m_bCreateTried;
    BOOL m_bComInitialized;
};
