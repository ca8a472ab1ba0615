/*
 * Add exports, then collapses macros, then lists the file, and empties the caller's key list on
 * both ways out; KeyExists lets it tell a failed export from keys that are simply absent.
 */
#include "RegistryGroup.h"

#include "CBackupManager.h"
#include "CDataBase.h"
#include "CDataRegFile.h"
#include "CRegKeyItemList.h"
#include "FileFunctions.h"

namespace RegistryGroup {

BOOL KeyExists(const CString& key)
{
    HKEY hRoot = NULL;
    CString subKey;
    if (!HKeyFromName(key, hRoot, subKey))
        return FALSE;
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(hRoot, subKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    ::RegCloseKey(hKey);
    return TRUE;
}

int Add(CDataBase& handler, CRegKeyItemList& keys, const CString& fileName, int type, BOOL bReport, CString* pPath)
{
    CDataRegFile regFile{CString()};
    regFile.SetFileName(fileName);
    regFile.SetKeyList(&keys);
    const CString path = regFile.ExportKeyList(TRUE);
    // Detaches the caller's list, so regFile keeps no pointer to it when the list is emptied
    // below.
    regFile.SetKeyList(NULL);
    if (pPath != NULL)
        *pPath = path;
    if (path.IsEmpty()) {
        // One existing key is enough for the error line, so the loop stops at the first.
        for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
            if (KeyExists(keys.GetItem(i)->m_strKey)) {
                theBackupManager.AddLogText("Failed to export the registry keys of " + fileName, 1);
                break;
            }
        }
        keys.RemoveAll();
        return 0;
    }
    regFile.CollapseMacrosInFile(path, CString());
    keys.RemoveAll();
    // Any result of AddFileItem other than 9 becomes 0.
    return handler.AddFileItem(path, type, NULL, CString(), NULL, bReport, CString(), FileNamePart(path), NULL) == 9
               ? 9
               : 0;
}

}  // namespace RegistryGroup
