/*
 * Loads a file's version block into the process heap, copies its numbers and three of its texts
 * into member arrays, and answers the getters from those arrays. All reading happens in the
 * constructor, and a step that fails leaves its members zero or empty. Since the getters do not
 * touch the block, they keep working after Close.
 */
#include "CModuleVersion.h"

CModuleVersion::CModuleVersion(LPCSTR lpszPath)
    : m_pVersionInfo(NULL),
      m_wFileVersion{},
      m_wProductVersion{},
      m_dwFileFlagsMask(0),
      m_dwFileFlags(0),
      m_dwFileOS(0),
      m_dwFileType(0),
      m_szPath{},
      m_szCompanyName{},
      m_szProductName{},
      m_szFileDescription{}
{
    if (lpszPath == NULL)
        return;
    lstrcpynA(m_szPath, lpszPath, kMaxPath);

    DWORD dwHandle = 0;
    DWORD dwSize = GetFileVersionInfoSizeA(m_szPath, &dwHandle);
    if (dwSize == 0)
        return;
    // The process heap, not the CRT's: this runs inside the crash filter.
    m_pVersionInfo = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, dwSize));
    if (m_pVersionInfo == NULL)
        return;
    if (!GetFileVersionInfoA(m_szPath, dwHandle, dwSize, m_pVersionInfo))
    {
        // Drops the block at once, so a failed load leaves no half-filled data behind.
        Close();
        return;
    }

    VS_FIXEDFILEINFO* pFixed = NULL;
    UINT nLen = 0;
    // pFixed points into the block itself, so the values have to be copied out before Close frees
    // it.
    if (VerQueryValueA(m_pVersionInfo, "\\", reinterpret_cast<void**>(&pFixed), &nLen) &&
        pFixed != NULL && nLen >= sizeof(VS_FIXEDFILEINFO))
    {
        // Each DWORD packs two numbers, high word first: MS 0x00050001 with LS 0x0A280884 gives 5,
        // 1, 2600, 2180.
        m_wFileVersion[0] = HIWORD(pFixed->dwFileVersionMS);
        m_wFileVersion[1] = LOWORD(pFixed->dwFileVersionMS);
        m_wFileVersion[2] = HIWORD(pFixed->dwFileVersionLS);
        m_wFileVersion[3] = LOWORD(pFixed->dwFileVersionLS);
        m_wProductVersion[0] = HIWORD(pFixed->dwProductVersionMS);
        m_wProductVersion[1] = LOWORD(pFixed->dwProductVersionMS);
        m_wProductVersion[2] = HIWORD(pFixed->dwProductVersionLS);
        m_wProductVersion[3] = LOWORD(pFixed->dwProductVersionLS);
        m_dwFileFlagsMask = pFixed->dwFileFlagsMask;
        m_dwFileFlags = pFixed->dwFileFlags;
        m_dwFileOS = pFixed->dwFileOS;
        m_dwFileType = pFixed->dwFileType;
    }

    ReadText("CompanyName", m_szCompanyName);
    ReadText("ProductName", m_szProductName);
    ReadText("FileDescription", m_szFileDescription);
}

// Looked up under the first translation the file lists.
void CModuleVersion::ReadText(LPCSTR lpszName, LPSTR lpszOut) const
{
    // Cleared first so that each early return below leaves an empty text.
    lpszOut[0] = '\0';
    if (m_pVersionInfo == NULL)
        return;
    WORD* pTranslation = NULL;
    UINT nLen = 0;
    if (!VerQueryValueA(m_pVersionInfo, "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&pTranslation), &nLen) ||
        pTranslation == NULL || nLen < 2 * sizeof(WORD))
        return;
    char szQuery[128];
    // Language and code page name the string table as eight hex digits, zero-padded: 0x0409 and
    // 0x04B0 give \StringFileInfo\040904b0\CompanyName.
    wsprintfA(szQuery, "\\StringFileInfo\\%04x%04x\\%s", pTranslation[0], pTranslation[1], lpszName);
    char* pText = NULL;
    if (VerQueryValueA(m_pVersionInfo, szQuery, reinterpret_cast<void**>(&pText), &nLen) && pText != NULL)
        lstrcpynA(lpszOut, pText, kMaxText);
}

void CModuleVersion::GetFileVersion(WORD* pwVersion) const
{
    if (pwVersion != NULL)
        CopyMemory(pwVersion, m_wFileVersion, sizeof(m_wFileVersion));
}

void CModuleVersion::GetProductVersion(WORD* pwVersion) const
{
    if (pwVersion != NULL)
        CopyMemory(pwVersion, m_wProductVersion, sizeof(m_wProductVersion));
}

BOOL CModuleVersion::CopyText(LPCSTR lpszText, LPSTR lpszBuffer, int nSize)
{
    if (lpszBuffer == NULL)
        return FALSE;
    if (nSize <= 0)
        return TRUE;
    ZeroMemory(lpszBuffer, nSize);
    // With nSize 10 at most 8 characters are copied and the last two bytes stay zero. With nSize 1
    // the limit is -1, so the loop does not run and the text is empty.
    int nMax = nSize - 2;
    for (int i = 0; i < nMax && lpszText[i] != '\0'; ++i)
        lpszBuffer[i] = lpszText[i];
    return TRUE;
}

BOOL CModuleVersion::GetCompanyName(LPSTR lpszBuffer, int nSize) const
{
    return CopyText(m_szCompanyName, lpszBuffer, nSize);
}

BOOL CModuleVersion::GetProductName(LPSTR lpszBuffer, int nSize) const
{
    return CopyText(m_szProductName, lpszBuffer, nSize);
}

BOOL CModuleVersion::GetFileDescription(LPSTR lpszBuffer, int nSize) const
{
    return CopyText(m_szFileDescription, lpszBuffer, nSize);
}

// May be called repeatedly: the pointer is reset, so the destructor does not free the block twice.
void CModuleVersion::Close()
{
    if (m_pVersionInfo != NULL)
        HeapFree(GetProcessHeap(), 0, m_pVersionInfo);
    m_pVersionInfo = NULL;
}
