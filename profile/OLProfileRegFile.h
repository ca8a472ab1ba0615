// The accounts file of an Outlook profile restored under a new name.
#pragma once
#include <afx.h>

// In every key line ("[" or "[-", HKEY_CURRENT_USER, the profiles key) the
// component right after the profiles key becomes newName when it is oldName;
// other parts of the paths, value names and data stay. The file keeps its
// encoding (ANSI or UTF-16) and is replaced through a temporary file beside
// it. FALSE, with the file unchanged, when it cannot be read or replaced.
BOOL RenameProfileInRegFile(const CString& path, const CString& profilesKey, const CString& oldName,
                            const CString& newName);
