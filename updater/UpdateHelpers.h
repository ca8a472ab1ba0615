// Small file, process and path helpers of the update run.
#pragma once
#include <windows.h>

#include <afx.h>

// The part after the last backslash (after the last slash when there is
// none); folder, when given, receives the part up to and including it.
CString SplitFileName(CString path, CString* folder);
// Clears the read-only, hidden and system attributes.
BOOL ClearFileAttributes(CString path);
// Starts the command line and waits for its end; FALSE only when it cannot
// be started.
BOOL RunProgramAndWait(CString commandLine);
// -1 for a folder or a missing file.
LONGLONG GetFileSize64(CString path);

// A version text as one number: the first three parts (split at '.', else at
// ','), 16 bits each, from the top; missing parts count 0, later ones none.
ULONGLONG VersionValue(const CString& text);

// A name that names one file in a folder: not empty, no '\', '/' or ':', not
// "." or "..".
BOOL IsBareFileName(const CString& name);
// The full path with "." and ".." resolved; empty when it cannot be made.
CString CanonicalPath(const CString& path);
// TRUE when path lies below folder (both canonical, compared without case).
BOOL IsPathBelow(const CString& path, const CString& folder);
// The system folder's regsvr32 with the target quoted; bUnregister adds "/u".
CString RegisterCommand(const CString& target, BOOL bUnregister);
// A status text of the download engine with everything from its first digit
// on replaced by "brannock servers...", so no address or number shows.
CString RewriteStatusText(const CString& text);
