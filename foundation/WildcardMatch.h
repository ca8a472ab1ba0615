// Matching of file names against wildcard masks ("*" any run, "?" any byte).
#pragma once
#include <windows.h>

// Without bCaseSensitive only ASCII letters fold. "*.*" matches every name,
// with or without a dot, and "readme.*" also matches "readme".
BOOL WildcardMatch(const char* pszMask, const char* pszName, BOOL bCaseSensitive);

// TRUE when the path's file name matches one of the ";"-separated masks (taken
// exactly as written, case-insensitive). FALSE for an existing folder or an
// empty list.
BOOL MatchFileMaskList(const char* pszPath, const char* pszMasks);
