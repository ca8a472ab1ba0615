// My Folders of a previous-version backup: the folder tree of the restore
// page from "MyFiles.kdat", and the target folder of each checked file
// (original place, the same path under an alternate folder, or one folder).
#pragma once
#include <afxcoll.h>

#include <functional>
#include <memory>
#include <vector>

#include "CDataBase.h"

class CItemsTreeWnd;

namespace extractor {

// One file of a folder's file list.
struct CShellFileEntry
{
    HTREEITEM hFolder;
    CString strName;
    CString strTreePath;
    UINT nCheck;  // a check state of the tree (2 or 4: restore it)
    DWORD nSize;
    CAddInfo* pRecord;  // owned by the item list
};
typedef std::vector<CShellFileEntry> CShellFileList;

// The restore-destination question for a missing drive: TRUE with the
// chosen location for OK, FALSE for "Cancel Restore".
typedef std::function<BOOL(const CString& original, const CString& root, CString& chosen)> DestinationPrompt;
DestinationPrompt SetDestinationPrompt(DestinationPrompt prompt);

class CDataShellFolders : public CDataBase
{
public:
    enum { locationOriginal = 0, locationAlternate = 1, locationSingle = 2 };

    CDataShellFolders();
    ~CDataShellFolders() override;

    int Initialize() override;
    void ClearAll() override;
    void SetShellTree(CItemsTreeWnd* pTree) { m_pTree = pTree; }
    int FillRestoreData(HTREEITEM parent);
    int FillTree(HWND tree, HTREEITEM parent) override;  // the tree filler of this handler
    virtual HTREEITEM InsertPathEx(HWND tree, CString path, HTREEITEM parent, int level, CAddInfo* pRecord);
    int R_StartRestore() override;
    int GetRestoreFolder(CString path, CString& folder);
    // The file list of a folder item; NULL for other items.
    CShellFileList* GetFileList(HTREEITEM item);

    CStringList m_KnownRoots;
    CMapStringToString m_ReplacementRoots;
    CItemsTreeWnd* m_pTree;
    int m_nLocationType;
    CString m_strAlternateFolder;

private:
    std::vector<std::unique_ptr<CShellFileList>> m_FileLists;
};

}  // namespace extractor
