// The Eudora handler: Eudora's data folder as a check-box tree with two
// roots, the groups of settings files (item types 29 to 40) and the mailbox
// folders (".fol") and mailboxes (".mbx", type 41). The ticked groups and
// mailboxes are stored with their path below the folder the tree was filled
// from and come back below this computer's Eudora data folder.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>
#include <commctrl.h>

#include "CDataBase.h"

class CItemsTreeWnd;

// One file or mailbox folder found on disk.
struct CProfileFileRecord
{
    CString m_strFileName;
    CString m_strFullPath;
    ULONGLONG m_ullSize = 0;
    DWORD m_dwReserved1 = 0;
    DWORD m_dwReserved2 = 0;
    CString m_strReserved;
};

class CDataEudora : public CDataBase
{
public:
    enum
    {
        kType = 28,
        kFirstGroup = 29,
        kLastGroup = 40,
        kGroupCount = kLastGroup - kFirstGroup + 1,
        kTypeMailbox = 41,
        kNothingToDo = 6,
        kStopped = 9,
        kNoHiddenTree = 32,
    };
    static const char kAppPathsKey[];

    CDataEudora();
    ~CDataEudora() override;

    int Initialize();
    // Forgets the tree and frees every record; the data folder stays known.
    void ClearAll();
    // The data folder named by Eudora's "deudora.ini", or empty.
    CString GetDataFolder();
    BOOL IsAvailable() { return !GetDataFolder().IsEmpty(); }
    // Looked for again at the next call (Eudora installed or moved since).
    void ForgetDataFolder() { m_strDataFolder.Empty(); }

    // Builds the backup tree from folder (a mail folder or the path of its
    // "in.mbx"); empty: the stored store path or the data folder. 0.
    int FillBackupData(HWND hTree, CString folder);
    void CollectSettingsFiles(CString folder);
    void BuildTree();
    void AddMailboxes(HTREEITEM hParent, CString folder);
    void AddFiles(CStringArray& paths, CPtrArray& list);
    void AddFolderFiles(CString folder, CPtrArray& list, CString mask);
    void AddFolderTree(CString folder, CPtrArray& list, CString mask);
    CProfileFileRecord* AddFileRecord(CString path, CPtrArray& list);

    void SaveCheckState();
    BOOL LoadCheckState();
    // Count and size of a group's files; 0 for other types.
    ULONGLONG GetTypeSize(int type, int& count);

    // 0 done, 6 nothing to do, 9 stopped, 32 no hidden tree, 1 the item list
    // could not be written.
    int BuildSelectedItems();

    BOOL FillRestoreData(HWND hTree);
    void SetRestoreAll(BOOL bAll) { m_bRestoreAll = bAll; }
    BOOL GetRestoreAll() const { return m_bRestoreAll; }
    int R_StartRestore();
    void R_RestoreGroup(int type, CString dataFolder);

    CItemsTreeWnd* GetTree() const;
    const CString& GetTreeFolder() const { return m_strTreeFolder; }
    const CPtrArray& GetGroup(int type) const { return m_arrGroups[type - kFirstGroup]; }

private:
    CDataEudora(const CDataEudora&) = delete;
    CDataEudora& operator=(const CDataEudora&) = delete;

    void SetTree(HWND hTree);
    void FreeRecords();
    HTREEITEM InsertNode(HTREEITEM hParent, const CString& text, DWORD_PTR data, int type, const CString& key);
    void AddRestoreEntry(const CObjectInfo& item, const CString& dataFolder);

    CString m_strProgramFolder;
    CItemsTreeWnd* m_pTree;
    HWND m_hTree;
    CString m_strDataFolder;
    CString m_strTreeFolder;
    BOOL m_bRestoreAll;
    CPtrArray m_arrGroups[kGroupCount];  // CProfileFileRecord*, owned
    CPtrArray m_arrMailboxes;            // CProfileFileRecord*, owned
};
