/*
 * Reads a file's version resource into one buffer and answers queries from it. Load fills
 * m_versionData, then notes where the fixed block and the translation table lie inside it;
 * GetStringValue builds its lookup path from the first translation. The stored pointers refer into
 * the buffer, so they are valid only until the next Load or the object's end.
 */
#include "CVersionInfo.h"

CVersionInfo::CVersionInfo()
    : m_wLanguage(0), m_wCodePage(kDefaultCodePage), m_pTranslations(NULL), m_nTranslationCount(0),
      m_pFixedInfo(NULL)
{
}

CVersionInfo::~CVersionInfo()
{
    Reset();
}

void CVersionInfo::Reset()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. The pointers
    // below would dangle if they kept their values.
    std::vector<BYTE>().swap(m_versionData);
    m_wLanguage = 0;
    m_wCodePage = kDefaultCodePage;
    m_pTranslations = NULL;
    m_nTranslationCount = 0;
    m_pFixedInfo = NULL;
}

BOOL CVersionInfo::Load(const CString& path)
{
    Reset();
    DWORD dwHandle = 0;
    DWORD nSize = ::GetFileVersionInfoSizeA(path, &dwHandle);
    if (nSize == 0)
        return FALSE;
    m_versionData.resize(nSize);
    void* pRoot = NULL;
    UINT nRootLen = 0;
    if (!::GetFileVersionInfoA(path, 0, nSize, m_versionData.data()) ||
        !::VerQueryValueA(m_versionData.data(), "\\", &pRoot, &nRootLen) || pRoot == NULL ||
        nRootLen < sizeof(VS_FIXEDFILEINFO))
    {
        Reset();
        return FALSE;
    }
    m_pFixedInfo = static_cast<const VS_FIXEDFILEINFO*>(pRoot);

    void* pTable = NULL;
    UINT nTableLen = 0;
    // More than 3 bytes means at least one whole 4-byte entry; a table of 10 bytes counts as 2.
    // The table is optional: without it Load still succeeds and the defaults stay.
    if (::VerQueryValueA(m_versionData.data(), "\\VarFileInfo\\Translation", &pTable, &nTableLen) &&
        pTable != NULL && nTableLen > 3)
    {
        m_pTranslations = static_cast<const DWORD*>(pTable);
        m_nTranslationCount = static_cast<int>(nTableLen / 4);
        const WORD* pFirst = static_cast<const WORD*>(pTable);
        m_wLanguage = pFirst[0];
        m_wCodePage = pFirst[1];
    }
    return TRUE;
}

CString CVersionInfo::GetStringValue(const CString& name)
{
    if (m_versionData.empty())
        return CString();
    CString subBlock;
    // Language 0x0409 with code page 1252 gives "\StringFileInfo\040904e4\ProductVersion"; the
    // defaults give "000004e4".
    subBlock.Format("\\StringFileInfo\\%04x%04x\\%s", m_wLanguage, m_wCodePage, name.GetString());
    void* pValue = NULL;
    UINT nLen = 0;
    if (!::VerQueryValueA(m_versionData.data(), subBlock, &pValue, &nLen) || pValue == NULL)
        return CString();
    // nLen counts the terminator; a value that ends at the block's end has
    // none to stop at.
    const char* pText = static_cast<const char*>(pValue);
    const BYTE* pFirst = reinterpret_cast<const BYTE*>(pText);
    const BYTE* pEnd = m_versionData.data() + m_versionData.size();
    // Reading stops at the buffer's end: with 10 bytes left and nLen 20, nMax becomes 10.
    size_t nMax = nLen;
    if (pFirst >= m_versionData.data() && pFirst < pEnd && static_cast<size_t>(pEnd - pFirst) < nMax)
        nMax = static_cast<size_t>(pEnd - pFirst);
    return CString(pText, static_cast<int>(strnlen(pText, nMax)));
}

CString CVersionInfo::GetProductVersionAsString()
{
    return GetStringValue("ProductVersion");
}
