// Writes an Internet shortcut (.url) whose target is the URL. Arguments and
// an item-id list in the description are not used.
#pragma once
#include <windows.h>
#include <intshcut.h>

#include "CShellLink.h"

class CUrlShellLink : public CShellLink
{
public:
    CUrlShellLink();
    ~CUrlShellLink() override;

    BOOL Create(const CShellLinkInfo& info) override;
    BOOL Save(const CString& strPath) override;

protected:
    BOOL CreateObject() override;
    // The system's Internet shortcut object; tests hand in one of their own.
    virtual HRESULT CreateUrlObject(IUniformResourceLocatorA** ppUrl);

    IUniformResourceLocatorA* m_pUrl;
};
