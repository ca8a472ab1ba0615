// What a registry file from an archive may do once imported: write below the
// keys its item was made from, and nothing else. Deletions are never taken
// from an archive, and a file whose text the registry editors could read in
// more than one way is not imported at all.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

enum RegImportCheck
{
    kRegImportOk,
    kRegImportUnreadable,  // the file cannot be read
    kRegImportNotRegFile,  // no registry file header, or text that is not plain lines
    kRegImportDeletes,     // a "[-key]" section or a "name"=- line
    kRegImportOutside,     // a key section outside every allowed key
    kRegImportMacro,       // a path macro that was not expanded
};

// keys: full key names ("HKEY_CURRENT_USER\Software\X"); a section may name
// one of them or a key below it. bExpanded: path macros were expanded in the
// file, so one left over was unknown here. pDetail receives the offending
// key or line.
RegImportCheck CheckRegFileImport(const CString& path, const CStringArray& keys, BOOL bExpanded, CString* pDetail);

// The roots a whole-registry export may hold.
void AddRegistryRoots(CStringArray& keys);

// The key name a registry item's tree path gives, or "" when it names none.
CString RegistryKeyOfTreePath(const CString& treePath);
