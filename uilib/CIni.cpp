/*
 * Moves strings between callers and one ini file, going to the profile functions on every call and
 * keeping nothing but the path in memory. The path has to be set first: without it a read gives
 * the default and a write returns FALSE. The key test runs through the string read and so follows
 * the same rules.
 */
#include "CIni.h"

namespace {

const DWORD kBufferStep = 512;
// A default no stored value can plausibly equal.
const char kAbsent[] = "{63788286-AE30-4D6B-95DF-3B451C1C79F9}";

}  // namespace

CIni::CIni()
{
}

CIni::~CIni()
{
}

void CIni::SetPathName(const char* szPath)
{
    m_strPath = szPath != NULL ? szPath : "";
}

CString CIni::GetString(const char* szSection, const char* szKey, const char* szDefault) const
{
    CString def = szDefault != NULL ? szDefault : "";
    if (szSection == NULL || szKey == NULL || m_strPath.IsEmpty())
        return def;
    // The profile function truncates silently; grow until the text is shorter
    // than the buffer.
    for (DWORD size = kBufferStep;; size += kBufferStep)
    {
        CString text;
        // A full buffer reports size - 1, so a value of 511 characters also takes a second round,
        // with 1024.
        DWORD got = ::GetPrivateProfileStringA(szSection, szKey, def, text.GetBuffer(size), size,
                                               m_strPath);
        text.ReleaseBuffer(static_cast<int>(got));
        if (got < size - 1)
            return text;
    }
}

BOOL CIni::WriteString(const char* szSection, const char* szKey, const char* szValue) const
{
    if (szSection == NULL || szKey == NULL || m_strPath.IsEmpty())
        return FALSE;
    // NULL is turned into an empty string because the profile function would delete the key on
    // NULL.
    return ::WritePrivateProfileStringA(szSection, szKey, szValue != NULL ? szValue : "", m_strPath);
}

BOOL CIni::IsKeyExist(const char* szSection, const char* szKey) const
{
    if (szSection == NULL || szKey == NULL)
        return FALSE;
    return GetString(szSection, szKey, kAbsent) != kAbsent;
}
