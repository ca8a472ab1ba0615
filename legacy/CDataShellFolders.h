// My Folders of a previous-version backup: the folder tree of the restore
// page from "MyFiles.kdat", and the target folder of each checked file
// (original place, the same path under an alternate folder, or one folder).
#pragma once
#include <afxcoll.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "CDataBase.h"
#include "CShellFolderItem.h"

class CItemsTreeWnd;

namespace extractor {

// One file of a folder's file list: its folder item, name, tree path, check
// state (2 or 4: restore it) and size, and the stored record behind it.
class CShellFileEntry : public CShellFileItem
{
public:
    explicit CShellFileEntry(CAddInfo* pRecord) : m_pRecord(pRecord) {}
    CAddInfo* m_pRecord;  // owned by the item list
};
// A folder item's data: its file entries, owned. The My Folders tree owns the
// lists of its items and frees them with the items; for any other tree the
// handler keeps them.
typedef CShellFolderItem CShellFileList;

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
    std::vector<std::unique_ptr<CShellFileList>> m_FileLists;  // those no tree owns
    std::set<const CShellFileList*> m_Made;                    // every list of the current fill
};

}  // namespace extractor
