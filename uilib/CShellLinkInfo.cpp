/*
 * Copies and stores a shortcut description that owns its item-id list. Copying duplicates the list
 * through CopyIdList, so each object frees its own; Serialize writes and reads its fields in the
 * same order.
 */
#include <windows.h>

#include "CShellLinkInfo.h"

#include <string.h>

IMPLEMENT_SERIAL(CShellLinkInfo, CObject, 0)

namespace {

LPITEMIDLIST CopyIdList(LPCITEMIDLIST pidl)
{
    if (pidl == NULL)
        return NULL;
    UINT n = ILGetSize(pidl);
    LPITEMIDLIST p = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(n));
    if (p == NULL)
        AfxThrowMemoryException();
    memcpy(p, pidl, n);
    return p;
}

}  // namespace

CShellLinkInfo::CShellLinkInfo() : m_pidl(NULL), m_wHotkey(0), m_nIconIndex(0), m_nShowCmd(SW_SHOW)
{
}

// Delegates first so that m_pidl is NULL when the assignment frees it.
CShellLinkInfo::CShellLinkInfo(const CShellLinkInfo& src) : CShellLinkInfo()
{
    *this = src;
}

CShellLinkInfo& CShellLinkInfo::operator=(const CShellLinkInfo& src)
{
    if (this == &src)
        return *this;
    // Copied before the old list is freed: if the allocation throws, this object is still
    // unchanged.
    LPITEMIDLIST pidl = CopyIdList(src.m_pidl);
    CoTaskMemFree(m_pidl);
    m_pidl = pidl;
    m_strTarget = src.m_strTarget;
    m_strArguments = src.m_strArguments;
    m_strDescription = src.m_strDescription;
    m_wHotkey = src.m_wHotkey;
    m_strIconLocation = src.m_strIconLocation;
    m_nIconIndex = src.m_nIconIndex;
    m_nShowCmd = src.m_nShowCmd;
    m_strWorkingDirectory = src.m_strWorkingDirectory;
    m_strExtra = src.m_strExtra;
    return *this;
}

CShellLinkInfo::~CShellLinkInfo()
{
    CoTaskMemFree(m_pidl);
}

void CShellLinkInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strTarget << m_strArguments << m_strDescription << m_wHotkey << m_strIconLocation
           << static_cast<LONG>(m_nShowCmd) << m_strWorkingDirectory << m_strExtra;
    } else {
        // Read through a LONG because it is stored as one. Loading leaves m_pidl and m_nIconIndex
        // as they were.
        LONG nShowCmd = 0;
        ar >> m_strTarget >> m_strArguments >> m_strDescription >> m_wHotkey >> m_strIconLocation >> nShowCmd >>
            m_strWorkingDirectory >> m_strExtra;
        m_nShowCmd = static_cast<int>(nShowCmd);
    }
}
