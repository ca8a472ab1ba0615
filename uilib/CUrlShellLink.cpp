/*
 * Saves a URL as an Internet shortcut file through the system's COM object. CreateObject obtains
 * three interfaces of that one object: the URL itself, the shell-link properties and the file
 * writer. Create only stores the description; Save passes it to the object and writes the file.
 * COM must be initialized on the calling thread first.
 */
#include <windows.h>

#include "CUrlShellLink.h"

namespace {

// Spelt out here: not every import library carries them.
const CLSID kClsidInternetShortcut = {0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
const IID kIidUniformResourceLocatorA = {0xFBF23B80, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};

}  // namespace

CUrlShellLink::CUrlShellLink() : m_pUrl(NULL)
{
}

CUrlShellLink::~CUrlShellLink()
{
    if (m_pUrl != NULL)
        m_pUrl->Release();
}

BOOL CUrlShellLink::CreateObject()
{
    // One attempt per object: after a failure later calls return FALSE without trying again.
    if (!m_bCreateTried) {
        m_bCreateTried = TRUE;
        if (SUCCEEDED(CreateUrlObject(&m_pUrl)) && m_pUrl != NULL) {
            // A failed query leaves NULL, so the final test demands all three interfaces.
            if (FAILED(m_pUrl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&m_pPersistFile))))
                m_pPersistFile = NULL;
            if (FAILED(m_pUrl->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&m_pShellLink))))
                m_pShellLink = NULL;
        }
    }
    return m_pUrl != NULL && m_pPersistFile != NULL && m_pShellLink != NULL;
}

HRESULT CUrlShellLink::CreateUrlObject(IUniformResourceLocatorA** ppUrl)
{
    return CoCreateInstance(kClsidInternetShortcut, NULL, CLSCTX_INPROC_SERVER, kIidUniformResourceLocatorA,
                            reinterpret_cast<void**>(ppUrl));
}

BOOL CUrlShellLink::Create(const CShellLinkInfo& info)
{
    if (!CreateObject())
        return FALSE;
    m_info = info;
    return TRUE;
}

BOOL CUrlShellLink::Save(const CString& strPath)
{
    if (!CreateObject())
        return FALSE;
    wchar_t wide[MAX_PATH];
    if (!WidePath(strPath, wide))
        return FALSE;
    // The flag supplies the default protocol when the target names none. Only this call and the
    // file write can fail the save; the results of the property setters between them are ignored.
    if (FAILED(m_pUrl->SetURL(m_info.m_strTarget, IURL_SETURL_FL_USE_DEFAULT_PROTOCOL)))
        return FALSE;
    m_pShellLink->SetWorkingDirectory(m_info.m_strWorkingDirectory);
    m_pShellLink->SetIconLocation(m_info.m_strIconLocation, m_info.m_nIconIndex);
    m_pShellLink->SetDescription(m_info.m_strDescription);
    m_pShellLink->SetHotkey(m_info.m_wHotkey);
    m_pShellLink->SetShowCmd(m_info.m_nShowCmd);
    return SUCCEEDED(m_pPersistFile->Save(wide, TRUE));
}
