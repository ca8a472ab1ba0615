// One installed program of the suite, read from its update descriptor, with
// the entries of its update list.
#pragma once
#include <windows.h>

#include <afx.h>
#include <afxcoll.h>

class CBackupFilterManager;
class CUpdateSystem;
class CXMLFileObj;

class CUpdateObj : public CObject
{
    DECLARE_DYNCREATE(CUpdateObj)

public:
    CUpdateObj();
    ~CUpdateObj() override;

    // The cache folder, the UNID and name (the folder alone for an empty
    // name); the folder is created when missing.
    CString GetCachePath(CString name);
    CString GetListUrl() const { return m_strListUrl; }
    // Reads "Update.xml" from the cache and decides every entry. FALSE: the
    // list cannot be read, has no entry, names a file that cannot be located
    // or lies outside what the program may change; nothing was decided then.
    BOOL ParseUpdateList();
    // Extracts fileName from the package into folder. FALSE when the package
    // is no zip archive, lacks the file, the file cannot be written, or is a
    // program file whose signature does not verify.
    BOOL InstallFromPackage(CString package, CString folder, CString fileName);
    // Puts every extracted file in place and carries out "D" entries; the
    // first failure stops the program's installation.
    BOOL ApplyUpdates(CString cacheFolder);

    CXMLFileObj* GetFile(INT_PTR i) const;
    INT_PTR GetFileCount() const { return m_arrFiles.GetSize(); }
    void RemoveAllFiles();

    // From the descriptor.
    CString m_strProgramName;
    CString m_strUNID;
    CString m_strVersion;
    CString m_strRegKey;
    CString m_strListUrl;
    CObArray m_arrFiles;  // of CXMLFileObj, owned

    CString m_strCacheRoot;  // the update cache; a folder per UNID below it
    CBackupFilterManager* m_pMacros;
    CUpdateSystem* m_pSystem;

    // The folder the program is installed in ("App Paths" of its RegKey);
    // empty when it cannot be found.
    CString GetInstallFolder() const;
};
