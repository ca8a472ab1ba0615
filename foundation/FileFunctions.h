// Small file, folder, number and thread helpers used all over the program.
// None keeps state; failures are reported through the result only.
#pragma once
#include <windows.h>
#include <afx.h>

#include <functional>

// Formats a number text with the user's locale; digits -1 keeps as many
// decimals as the input has. The input comes back unchanged on failure.
CString FormatNumberLocale(CString number, int digits);
void SecondsToHMS(double seconds, int* h, int* m, int* s);
__int64 MakeInt64(DWORD high, DWORD low);
void SplitInt64(const __int64* value, DWORD* high, DWORD* low);
// TRUE when the text changes on its way to the OEM code page.
BOOL HasNonOemChars(const CString& text);

// Creates the folder and its missing parents: 0 when it exists afterwards,
// -1 when it cannot be created. The current directory is left alone.
int CreateFolder(CString path);
// With bForce clears read-only and hidden first. Errors are ignored.
void DeleteFileForce(const CString& path, BOOL bForce);
// The time is taken as local time. It is set before the attributes, so a
// read-only attribute cannot keep the time from being written.
BOOL SetFileTimeAndAttributes(const CString& path, const CTime* time, const DWORD* attributes);
BOOL RenameFile(CString from, CString to);
// Stores a serialized file through a temporary file in the target's folder that
// replaces the target only when the whole store succeeded: a failed write leaves
// the earlier file as it was. pFile (closed) is the file class to write with;
// NULL: a plain CFile.
BOOL StoreFileReplacing(const CString& path, const std::function<void(CArchive&)>& store, CFile* pFile = NULL);
// TRUE when a file or folder of that path exists.
BOOL PathExists(const CString& path);

// Parts of a backslash path: the folder (empty without one) and the last name.
CString FolderPart(const CString& path);
CString FileNamePart(const CString& path);
// The name below the folder; a name without folder stays bare, never rooted.
CString JoinFolder(const CString& folder, const CString& name);

BOOL IsThreadRunning(HANDLE hThread);
// Runs the thread's messages for ms milliseconds or until *pStop is set;
// WM_CLOSE and WM_QUIT set it.
void PumpMessagesFor(DWORD ms, UINT* pStop);
