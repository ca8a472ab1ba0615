// Outlook 2000/2002/2003 data of a previous-version backup: personal folder
// files, Outlook's folders and the profile and account exports; after the
// restore the profile is pointed at the restored personal folder file.
#pragma once
#include <afxcoll.h>

#include "CDataBase.h"

class CItemsTreeWnd;

namespace extractor {

class CDataOLManager : public CDataBase
{
public:
    CDataOLManager();
    // 0 with the available flag set when Outlook was found, else 1.
    int Initialize() override;
    // 0 when Outlook's folders and at least one profile were found, else 1.
    int LocateOutlook();
    // 1 at once when Outlook is not available; else 0 or the extraction's result.
    int FillRestoreData();
    int FillRestoreTree(CItemsTreeWnd* pTree);
    int R_StartRestore() override;
    // Points the profile at the restored file; nothing when either is empty.
    void SetProfilePSTPath(CString profile, CString pstPath);

    int m_bAvailable;
    CString m_strStationery;
    CString m_strSignatures;
    CString m_strForms;
    CString m_strLocalFolder;
    CString m_strRoamingFolder;
    int m_nOfficeVersion;
    CString m_strOptionsKey;
    CString m_strCategoriesKey;
    CString m_strAccountsKey;
    CString m_strProfilesKey;
    CStringArray m_Profiles;
    CItemsTreeWnd* m_pTree;
};

}  // namespace extractor
