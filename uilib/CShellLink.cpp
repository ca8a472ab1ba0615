/*
 * Fills the shell's link object from a stored description and has it write the link file. Create
 * and Save both go through CreateObject, which gets the two COM interfaces at the first call;
 * Create then copies the description, and Save passes it on field by field before writing through
 * IPersistFile.
 */
#include <windows.h>

#include "CShellLink.h"

CShellLink::CShellLink()
    : m_pShellLink(NULL), m_pPersistFile(NULL), m_bCreateTried(FALSE), m_bComInitialized(FALSE)
{
    // S_FALSE, for COM already initialized on this thread, also counts as success and needs its
    // own CoUninitialize; a failed call must not be balanced.
    m_bComInitialized = SUCCEEDED(CoInitialize(NULL));
}

CShellLink::~CShellLink()
{
    // The interfaces must go before CoUninitialize, which may unload the code behind them.
    if (m_pPersistFile != NULL)
        m_pPersistFile->Release();
    if (m_pShellLink != NULL)
        m_pShellLink->Release();
    if (m_bComInitialized)
        CoUninitialize();
}

BOOL CShellLink::CreateObject()
{
    if (!m_bCreateTried) {
        m_bCreateTried = TRUE;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                       reinterpret_cast<void**>(&m_pShellLink))) &&
            FAILED(m_pShellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&m_pPersistFile))))
            m_pPersistFile = NULL;
    }
    return m_pShellLink != NULL && m_pPersistFile != NULL;
}

BOOL CShellLink::Create(const CShellLinkInfo& info)
{
    if (!CreateObject())
        return FALSE;
    m_info = info;
    return TRUE;
}

BOOL CShellLink::WidePath(const CString& strPath, wchar_t (&wide)[MAX_PATH])
{
    // Length -1 converts the terminator too, so at most 259 UTF-16 units of path fit.
    return MultiByteToWideChar(CP_ACP, 0, strPath, -1, wide, MAX_PATH) != 0;
}

BOOL CShellLink::Save(const CString& strPath)
{
    if (!CreateObject())
        return FALSE;
    wchar_t wide[MAX_PATH];
    if (!WidePath(strPath, wide))
        return FALSE;
    if (m_info.m_pidl != NULL)
        m_pShellLink->SetIDList(m_info.m_pidl);
    else
        m_pShellLink->SetPath(m_info.m_strTarget);
    m_pShellLink->SetWorkingDirectory(m_info.m_strWorkingDirectory);
    m_pShellLink->SetIconLocation(m_info.m_strIconLocation, m_info.m_nIconIndex);
    m_pShellLink->SetDescription(m_info.m_strDescription);
    m_pShellLink->SetArguments(m_info.m_strArguments);
    m_pShellLink->SetHotkey(m_info.m_wHotkey);
    m_pShellLink->SetShowCmd(m_info.m_nShowCmd);
    return SUCCEEDED(m_pPersistFile->Save(wide, TRUE));
}
