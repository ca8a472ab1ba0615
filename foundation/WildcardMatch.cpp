/*
 * Matches names against masks without recursion: the part before the first star has to fit
 * position by position, and after it only the latest star is retried. The list function cuts the
 * list at its semicolons and tries mask after mask on the last path component until one fits.
 */
#include <windows.h>

#include "WildcardMatch.h"

#include <ctype.h>
#include <shlwapi.h>
#include <string.h>

#include <string>

namespace {

bool SameChar(char m, char n, BOOL bCaseSensitive)
{
    if (m == '?')
        return n != 0;
    if (bCaseSensitive)
        return m == n;
    return toupper(static_cast<unsigned char>(m)) == toupper(static_cast<unsigned char>(n));
}

}  // namespace

BOOL WildcardMatch(const char* pszMask, const char* pszName, BOOL bCaseSensitive)
{
    const char* m = pszMask;
    const char* n = pszName;
    while (*n != 0 && *m != '*') {
        if (!SameChar(*m, *n, bCaseSensitive))
            return FALSE;
        m++;
        n++;
    }
    // From the first "*" on: on a mismatch retry with the last "*" eating one
    // more name character.
    const char* mAfterStar = m;
    const char* nRetry = n;
    while (*n != 0) {
        if (*m == '*') {
            if (*++m == 0)
                return TRUE;
            mAfterStar = m;
            nRetry = n + 1;
        } else if (SameChar(*m, *n, bCaseSensitive)) {
            m++;
            n++;
        } else {
            // Mask "*ab" on "aab": 'b' fails on the second 'a', so the mask goes back to 'a' and
            // the name to index 1, where "ab" fits.
            m = mAfterStar;
            n = nRetry++;
        }
    }
    while (*m == '*')
        m++;
    // With "*.*" and "readme" the name runs out while ".*" is left, which still counts as a match.
    return *m == 0 || strcmp(m, ".*") == 0;
}

BOOL MatchFileMaskList(const char* pszPath, const char* pszMasks)
{
    if (PathIsDirectoryA(pszPath) || pszMasks == NULL || *pszMasks == 0)
        return FALSE;
    const char* pszName = PathFindFileNameA(pszPath);
    const char* p = pszMasks;
    for (const char* semi = strchr(p, ';'); semi != NULL; semi = strchr(p, ';')) {
        if (WildcardMatch(std::string(p, semi).c_str(), pszName, FALSE))
            return TRUE;
        p = semi + 1;
    }
    // The last mask has no semicolon after it; if it is empty it fits only an empty name.
    return WildcardMatch(p, pszName, FALSE);
}
