// What the desktop and My Documents handlers share: a user folder walked into
// a check-box tree, the ticked items of that tree added to the backup, and
// the place below a destination root where a stored item of a user folder
// (desktop, favourites, My Documents) comes back.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>
#include <commctrl.h>

class CDataBase;
class CItemsTreeWnd;
class CObjectInfo;

namespace UserFolderTree {

enum
{
    kImageFolder = 19,
    kImageFile = 39,
};

// Inserts the entries of folder below hParent, every one ticked: folders
// first, files last. Each item gets a record {index in paths, type} in
// records and its full path as its check key. Shortcut files (".lnk") are
// left out unless bShortcuts.
void Fill(CItemsTreeWnd* pTree, HTREEITEM hParent, const CString& folder, int type, BOOL bShortcuts,
          CStringArray& paths, CPtrArray& records);

// Adds every ticked item of the type to the handler's list, in tree order,
// named by its path below folder; the folder goes into each record's extra
// text. 0, or 9 when the run was stopped or an item could not be read.
int AddChecked(CDataBase& handler, CItemsTreeWnd* pTree, const CStringArray& paths, const CString& folder,
               int type);

// The part of a stored item's path below the destination root: its source
// path below the folder of its extra text, else its archive name below the
// type's folder. FALSE, with an error line of the run, when that part is
// empty or would leave the root.
BOOL RelativePart(const CObjectInfo& item, int type, CString& relative);

// A copy of the item to be restored below root; NULL (with an error line)
// when the item cannot go there.
CObjectInfo* RestoreCopy(const CObjectInfo& item, int type, const CString& root);

// The restore tree of a handler's stored list: the list extracted and read
// into the handler, the tree built from its tree paths, every root expanded
// and ticked with all below it. FALSE (tree empty) when the list cannot be
// extracted or read; a damaged list is reported.
BOOL FillRestoreTree(CDataBase& handler, CItemsTreeWnd* pTree, const char* dataFile);

}  // namespace UserFolderTree
