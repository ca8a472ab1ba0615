/*
 * Walks a folder on top of CFileFind, whose m_pNextInfo holds the entry after the current one.
 * Unwanted files are dropped from that slot before they can become current. SetFolder must come
 * before FindFirst.
 */
#include <windows.h>

#include "CMaskFileFind.h"

#include "WildcardMatch.h"

void CMaskFileFind::SetMask(CString strMask)
{
    m_strMask = strMask.IsEmpty() ? CString("*.*") : strMask;
}

BOOL CMaskFileFind::FindFirst()
{
    // Lists everything, since a mask in the pattern would hide sub-folders.
    m_strPattern = m_strFolder + "\\*.*";
    if (!FindFile(m_strPattern))
        return FALSE;
    return SkipUnwanted();
}

BOOL CMaskFileFind::FindNextMatch()
{
    if (!FindNextFile())
        return FALSE;
    return SkipUnwanted();
}

BOOL CMaskFileFind::SkipUnwanted()
{
    for (;;) {
        WIN32_FIND_DATAA* pNext = static_cast<WIN32_FIND_DATAA*>(m_pNextInfo);
        if (pNext == NULL)
            return FALSE;
        const char* name = pNext->cFileName;
        bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
        if (dots || (pNext->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return TRUE;
        if (MatchFileMaskList(m_strFolder + "\\" + name, m_strMask))
            return TRUE;
        // Overwrites the waiting entry in place, so the current entry stays readable during the
        // skipping.
        if (!::FindNextFileA(m_hContext, pNext)) {
            m_pNextInfo = NULL;
            return FALSE;
        }
    }
}
