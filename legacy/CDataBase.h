// The base of the utility's data handlers: the item list of a ".kdat"
// member, the restore list built from the user's choice, and the mode.
#pragma once
#include <afx.h>
#include <commctrl.h>

#include "CAddInfo.h"
#include "CSortedObArray.h"

namespace extractor {

class CDataBase : public CObject
{
public:
    CDataBase();
    ~CDataBase() override;

    virtual int GetItemCount();
    virtual void ClearAll();
    virtual int Initialize();
    // 1 when the whole list was read; 0 (list empty) when the file cannot be
    // opened or is damaged.
    virtual int LoadDataInitilizationFile(CString path);
    virtual int FillTree(HWND tree, HTREEITEM parent);
    virtual HTREEITEM InsertPath(HWND tree, CString path, HTREEITEM parent, int level);
    virtual ULONGLONG GetItemsSize();
    virtual ULONGLONG GetRestoreSize();
    virtual int R_StartRestore();

    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }

    // Extracts and loads the handler's list (mode 1 only): 0, or the
    // extraction's result.
    int LoadList();

    // Adds a restore entry for record at target. A target that is not a full
    // drive or UNC path, or holds "." or ".." components, is kept with an
    // empty target: the run refuses it with a report line.
    CAddInfo* AddRestoreEntry(const CAddInfo& record, const CString& target, DWORD type);

    CString m_strListName;
    CPtrArray m_TreeData;
    CSortedObArray m_ItemList;
    CSortedObArray m_RestoreList;
    int m_nMode;
};

// TRUE for a full drive ("C:\...") or UNC ("\\server\share\...") path
// without "." or ".." components.
BOOL IsFullTargetPath(const CString& path);
// folder\name for a single name from a record; empty (refused by the run)
// without a folder or for a name that would leave it.
CString TargetBelow(const CString& folder, const CString& name);
// Reads a CObArray of objects of one class from path. On damage or a
// foreign class: FALSE, out left empty, message 128 once for member.
BOOL LoadObjectList(const CString& path, const CString& member, CRuntimeClass* pClass, CObArray& out);

}  // namespace extractor
