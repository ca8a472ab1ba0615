// The step the settings handlers share: a group of registry keys exported
// into one REGEDIT4 file of the run's work folder, its paths turned into path
// macros, and the file added to the handler's list.
#pragma once
#include <windows.h>
#include <afx.h>

class CDataBase;
class CRegKeyItemList;

namespace RegistryGroup {

// 0 (also when no file was produced) or 9. An export that produced nothing
// although a key of the group exists is an error line of the run; a group
// whose keys this computer does not have is none.
int Add(CDataBase& handler, CRegKeyItemList& keys, const CString& fileName, int type, BOOL bReport,
        CString* pPath = NULL);

// TRUE when the key ("HKEY_CURRENT_USER\...") exists.
BOOL KeyExists(const CString& key);

}  // namespace RegistryGroup
