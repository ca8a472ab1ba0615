#include <windows.h>

#include "CFileVersionInfo.h"

namespace {

CString VersionText(DWORD dwMS, DWORD dwLS)
{
    CString text;
    text.Format("%u,%u,%u,%u", HIWORD(dwMS), LOWORD(dwMS), HIWORD(dwLS), LOWORD(dwLS));
    return text;
}

}  // namespace

BOOL CFileVersionInfo::Open(LPCSTR lpszPath)
{
    m_block.clear();
    m_dwDefaultTranslation = 0;
    DWORD dwHandle = 0;
    DWORD nSize = GetFileVersionInfoSizeA(lpszPath, &dwHandle);
    if (nSize == 0)
        return FALSE;
    std::vector<BYTE> block(nSize);
    if (!GetFileVersionInfoA(lpszPath, 0, nSize, block.data()))
        return FALSE;
    WORD* pTranslation = NULL;
    UINT nLen = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pTranslation),
                        &nLen) ||
        pTranslation == NULL || nLen < 2 * sizeof(WORD))
        return FALSE;
    m_dwDefaultTranslation = MAKELONG(pTranslation[1], pTranslation[0]);
    m_block.swap(block);
    return TRUE;
}

CString CFileVersionInfo::GetString(LPCSTR lpszName, DWORD dwTranslation) const
{
    if (!IsOpen())
        return CString();
    if (dwTranslation == 0)
        dwTranslation = m_dwDefaultTranslation;
    CString query;
    query.Format("\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(dwTranslation), lpszName);
    char* pValue = NULL;
    UINT nLen = 0;
    if (!VerQueryValueA(m_block.data(), query, reinterpret_cast<void**>(&pValue), &nLen) || pValue == NULL ||
        nLen == 0)
        return CString();
    return CString(pValue);
}

BOOL CFileVersionInfo::GetFixedInfo(VS_FIXEDFILEINFO* pInfo) const
{
    if (!IsOpen())
        return FALSE;
    VS_FIXEDFILEINFO* pFixed = NULL;
    UINT nLen = 0;
    if (!VerQueryValueA(m_block.data(), "\\", reinterpret_cast<void**>(&pFixed), &nLen) || pFixed == NULL ||
        nLen < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    *pInfo = *pFixed;
    return TRUE;
}

CString CFileVersionInfo::GetFileVersionText() const
{
    VS_FIXEDFILEINFO info;
    if (!GetFixedInfo(&info))
        return CString();
    return VersionText(info.dwFileVersionMS, info.dwFileVersionLS);
}

CString CFileVersionInfo::GetProductVersionText() const
{
    VS_FIXEDFILEINFO info;
    if (!GetFixedInfo(&info))
        return CString();
    return VersionText(info.dwProductVersionMS, info.dwProductVersionLS);
}
