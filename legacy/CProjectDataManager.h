// The utility's job manager: the state of the backup being restored, the
// work folder for extracted members and the member look-up that every
// handler uses, for zip archives and CD folders alike.
#pragma once
#include <afx.h>
#include <commctrl.h>

#include "CDriveList.h"
#include "CProjectData.h"

namespace extractor {

class CProjectDataManager : public CProjectData
{
public:
    CProjectDataManager();
    ~CProjectDataManager() override;

    int InitializeOnStartup();
    void Clear();
    void ResetRunState();
    // Clears the backup state that an archive pick sets.
    void ResetBackupState();

    CString GetPassword() const { return m_strZipPassword; }
    void SetPassword(CString password) { m_strZipPassword = password; }
    void SetBackupFile(CString path);
    CString GetBackupFile() const { return m_strBackupFile; }

    CString GetWorkFolder();
    int DeleteWorkFolder();
    // Local path of a member, "" when missing. In CD mode the disc is asked
    // for until it is there; Abort raises CZipException 117.
    CString GetMemberFile(CString member, CString altName, BOOL decipher);
    CString GetAppDataPath(CString name);
    BOOL SaveRestoreReport(CString html);
    void ShowRestoreReport();

    HIMAGELIST m_hImageList;
    BOOL m_bRunFlags[9];
    CDriveList m_DriveList;
    CString m_strPstDestination;
    BOOL m_bCDMode;
    int m_nVolumeCount;
    BOOL m_bPasswordProtected;
    CString m_strArchivePassword;  // key of the ".bf0" members
    BOOL m_bDisc;
    CString m_strWorkFolder;
    CString m_strBackupFile;       // last volume in zip mode, disc root in CD mode

private:
    void LoadImageList();
};

extern CProjectDataManager theProjectManager;

CString GetRestoredListPath();

}  // namespace extractor
