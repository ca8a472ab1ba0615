// What the desktop and My Documents handlers share: one folder of the user's
// as a check-box tree below one root item; the ticked entries are stored with
// their path below the folder and come back below the same folder of this
// computer or below another one.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>
#include <commctrl.h>

#include "CDataBase.h"

class CItemsTreeWnd;

class CDataUserFolder : public CDataBase
{
public:
    enum
    {
        kNothingChecked = 6,
        kStopped = 9,
        kNoHiddenTree = 32,
    };

    // Count and size of the ticked items (folders count, without size); 1.
    int GetSelectedSize(ULONGLONG& size, int& count);
    void SaveCheckState();
    // 0 done, 6 not ticked in the data view, 9 stopped, 32 no hidden tree,
    // 1 the item list could not be written.
    int BuildSelectedItems();

    // The restore tree of the archive's item list; FALSE (tree empty) when it
    // cannot be extracted or read.
    BOOL FillRestoreData(HWND hTree);
    int R_StartRestore();

    CItemsTreeWnd* GetTree() const;

    CStringArray m_arrPaths;  // full path of every entry of the backup tree

protected:
    struct Kind
    {
        int type;
        int rootImage;
        UINT rootText;
        int folderId;  // CSIDL of the folder
        const char* dataFile;
        const char* selectionFile;
    };
    explicit CDataUserFolder(const Kind& kind);
    ~CDataUserFolder();

    // The folder's place on this computer, without a closing backslash.
    void FindFolder(CString& folder) const;
    void ClearTree();
    int FillBackupTree(HWND hTree, const CString& folder, BOOL bListShortcuts);

    // The folder the backup tree shows, and how a run without a window fills it.
    virtual const CString& Folder() const = 0;
    virtual int FillHiddenTree(HWND hTree) = 0;
    // Where the restore puts the entries: the user's choice or the folder.
    virtual CString RestoreRoot() const = 0;

private:
    CDataUserFolder(const CDataUserFolder&) = delete;
    CDataUserFolder& operator=(const CDataUserFolder&) = delete;

    void SetTree(HWND hTree);

    const Kind m_kind;
    CItemsTreeWnd* m_pTree;
    HWND m_hTree;
};
