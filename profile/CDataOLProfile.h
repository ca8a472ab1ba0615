// One MAPI profile of Outlook: its check-box tree of personal folder files,
// Outlook folders and settings exports (item types 4 to 13), the backup of
// what is ticked, and on restore the rebuild of the profile's registry key
// with its accounts and a profile file for the restored personal folders.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

#include "CDataBase.h"

class CItemsTreeWnd;
struct COLFileEntry;

class CDataOLProfile : public CObject, public CDataBase
{
    DECLARE_DYNCREATE(CDataOLProfile)
public:
    enum
    {
        kTypeBranch = 1,
        kTypePST = 4,
        kTypeLocal = 5,
        kTypeRoaming = 6,
        kTypeForms = 7,
        kTypeStationery = 8,
        kTypeSignatures = 9,
        kTypeProfileAccounts = 10,
        kTypeAccounts = 11,
        kTypeOptions = 12,
        kTypeCategories = 13,
        kNotSelected = 6,
        kStopped = 9,
        kNoHiddenTree = 32,
        kExportEstimate = 1067,
    };

    CDataOLProfile();
    ~CDataOLProfile() override;
    void Serialize(CArchive&) override {}

    BOOL FillBackupData(HWND hTree);
    BOOL ReadPSTPaths();
    BOOL GetPSTDisplayName(CString accountKey, CString& name);
    ULONGLONG GetSelectedSize(int* pCount);
    // 0, 6 not ticked in the main data tree, 9 stopped, 32 no hidden tree.
    int BuildSelectedItems();
    void SaveCheckState();
    BOOL FillRestoreData(HWND hTree);
    // 0, or 9 when Outlook could not be closed.
    int R_StartRestore();
    // Mode 0 new profile, 1 overwrite, 2 append.
    BOOL R_CreateProfile_Reg(int restoreMode);

    // "ol." + the name as one component + ".xdat".
    CString GetDataFileName() const;
    CItemsTreeWnd* GetTree() const;
    void SetTree(HWND hTree);
    void ClearPSTFiles();

    CString m_strProfileKey;
    CString m_strProfileName;
    int m_nSpare;
    CItemsTreeWnd* m_pTree;
    HWND m_hTree;
    CString m_strDataFileName;
    CString m_strAccountsSectionKey;
    CString m_strSettingsName;
    CStringList m_lstPSTPaths;
    CPtrArray m_arrPSTFiles;       // COLFileEntry*, owned
    CStringArray m_arrMissingPST;  // named by the profile, not on disk
    CString m_strAccountsFile;
    int m_bPSTRestored;

    static const char kAccountsSection[];
    static const char kProfileSection[];
    static const char kServiceSection[];

private:
    HTREEITEM InsertItem(const CString& text, HTREEITEM hParent, DWORD_PTR data, int type, const CString& checkString);
    void AddFileChildren(HTREEITEM hParent, const CPtrArray& entries, int type, BOOL bSkipPST);
    // The restore entry of one archived record; FALSE when it was refused.
    BOOL AddRestoreEntry(const class CObjectInfo& item, const CString& folder, BOOL bUnique);
};
