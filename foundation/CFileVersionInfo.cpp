/*
 * Loads a file's version resource into memory and answers queries from that copy. Open and Load
 * both go through Read and differ only in what they require of the resource; the getters then look
 * up strings or fixed numbers in m_block, and give an empty string or FALSE while it is empty. A
 * new Open or Load drops the former block even when it fails.
 */
#include <windows.h>

#include "CFileVersionInfo.h"

namespace {

CString VersionText(DWORD dwMS, DWORD dwLS)
{
    CString text;
    // 0x00050001 and 0x0A280000 give "5,1,2600,0".
    text.Format("%u,%u,%u,%u", HIWORD(dwMS), LOWORD(dwMS), HIWORD(dwLS), LOWORD(dwLS));
    return text;
}

const DWORD kFallbackTranslation = MAKELONG(1252, 0);  // language 0, code page 1252

}  // namespace

BOOL CFileVersionInfo::Open(LPCSTR lpszPath)
{
    return Read(lpszPath, TRUE);
}

BOOL CFileVersionInfo::Load(LPCSTR lpszPath)
{
    return Read(lpszPath, FALSE);
}

BOOL CFileVersionInfo::Read(LPCSTR lpszPath, BOOL bNeedTranslation)
{
    m_block.clear();
    m_dwDefaultTranslation = 0;
    DWORD dwHandle = 0;
    DWORD nSize = GetFileVersionInfoSizeA(lpszPath, &dwHandle);
    if (nSize == 0)
        return FALSE;
    // Kept local until the checks have passed, so that IsOpen is TRUE only after a successful
    // read.
    std::vector<BYTE> block(nSize);
    if (!GetFileVersionInfoA(lpszPath, 0, nSize, block.data()))
        return FALSE;
    VS_FIXEDFILEINFO* pFixed = NULL;
    UINT nLen = 0;
    if (!bNeedTranslation && (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&pFixed), &nLen) ||
                              pFixed == NULL))
        return FALSE;
    WORD* pTranslation = NULL;
    nLen = 0;
    // The table holds the language first and the code page second, and only its first entry is
    // used. 0x0409 and 0x04B0 become 0x040904B0, the order in which string tables are named.
    if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pTranslation),
                       &nLen) &&
        pTranslation != NULL && nLen >= 2 * sizeof(WORD))
        m_dwDefaultTranslation = MAKELONG(pTranslation[1], pTranslation[0]);
    else if (bNeedTranslation)
        return FALSE;
    else
        m_dwDefaultTranslation = kFallbackTranslation;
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
    // Eight hex digits with leading zeros: the fallback translation gives "000004e4".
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
