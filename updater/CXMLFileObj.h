// One "file" entry of a program's update list: what the list says about the
// file, where it is installed, and what this run decided and did with it.
#pragma once
#include <windows.h>

#include <afx.h>

class CBackupFilterManager;
class CUpdateSystem;

class CXMLFileObj : public CObject
{
    DECLARE_DYNCREATE(CXMLFileObj)

public:
    CXMLFileObj();

    // One name/value pair of the entry; names without regard to case, unknown
    // names ignored, a later value replaces an earlier one.
    void SetField(CString name, CString value);
    // FALSE when the file cannot be located, or lies where no list may reach.
    BOOL BuildLocalPath();
    // Decides whether the file needs an update; FALSE: the list is unusable.
    // Only reads: nothing on disk changes here.
    BOOL CheckNeedsUpdate();
    // Puts the extracted file from cacheFolder in place (or deletes the file
    // for a "D" entry). FALSE: the installation of this program stops.
    BOOL Apply(CString cacheFolder);

    BOOL IsAction(char action) const;
    int GetFileType() const;

    // As listed.
    CString m_strFileName;
    CString m_strLocalPath;
    CString m_strRegKey;
    CString m_strDownloadLocation;
    CString m_strUpdateAction;
    CString m_strVersion;
    CString m_strModificationDt;
    CString m_strFileTypeId;
    CTime m_tModification;  // 00:00:00 local time of the listed day; 0 without one

    CString m_strLocalFilePath;  // the installed file
    CString m_strPackagePath;    // the downloaded package
    BOOL m_bNeedsUpdate;
    BOOL m_bRestartNeeded;

    // Set by the program's record before the decision: where its list may
    // install (the program's own folder) and replace (also below these).
    CString m_strInstallFolder;
    CStringArray m_arrSharedFolders;
    CBackupFilterManager* m_pMacros;
    CUpdateSystem* m_pSystem;

private:
    BOOL IsAllowedTarget() const;
    BOOL DecideByVersion();
    BOOL DecideByDate();
};
