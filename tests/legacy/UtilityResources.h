// The utility's own resources for its UI classes (check images 380, cursor
// 131, menu 163), as the resource module while an object of this lives.
#pragma once
#include <afxwin.h>

#include <gtest/gtest.h>

class CUtilityResources
{
public:
    CUtilityResources() : m_hModule(::LoadLibraryA("utility_controls.dll")), m_hPrevious(AfxGetResourceHandle())
    {
        EXPECT_NE(nullptr, m_hModule) << ::GetLastError();
        if (m_hModule != NULL)
            AfxSetResourceHandle(m_hModule);
    }
    ~CUtilityResources()
    {
        AfxSetResourceHandle(m_hPrevious);
        if (m_hModule != NULL)
            ::FreeLibrary(m_hModule);
    }
    CUtilityResources(const CUtilityResources&) = delete;
    CUtilityResources& operator=(const CUtilityResources&) = delete;

    HMODULE Module() const { return m_hModule; }

private:
    HMODULE m_hModule;
    HINSTANCE m_hPrevious;
};
