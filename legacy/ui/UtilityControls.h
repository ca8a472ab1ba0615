// The restore utility's UI classes under the names its pages use. Each is the
// project's class of uilib/ or shell/, or a subclass that gives it the
// utility's behaviour; none is a copy. Pages include this header only and
// name the classes as extractor::ui::X.
#pragma once
#include <windows.h>
#include <afxwin.h>
#include <afxcmn.h>

#include "../CRegistry.h"
#include "CCaptionPanel.h"
#include "CCheckListCtrl.h"
#include "CCheckStateString.h"
#include "CGradientBandPanel.h"
#include "CGradientFillPanel.h"
#include "CImageButton.h"
#include "CItemsTreeWnd.h"
#include "CKProgressCtrlX.h"
#include "CKProgressCtrlXEX.h"
#include "CRestoreShellListCtrl.h"
#include "CRestoreShellTreeCtrl.h"
#include "CSAStatusLog.h"
#include "CShellFolderItem.h"
#include "CShellTreeCtrl.h"
#include "CVersionInfo.h"

namespace extractor {
namespace ui {

// Resources of the utility's own module that these classes load.
enum : UINT
{
    kCheckImagesBitmap = 380,  // the six check-box images, 16 pixels wide, magenta mask
    kHandCursor = 131,
    kShellTreeMenu = 163,  // its first popup: Open, Explorer, Properties
    kCmdShellOpen = 32774,
    kCmdShellExplorer = 32772,
    kCmdShellProperties = 32773,
};

// Sent by a parent-background button to its parent: wParam a memory CDC* of
// the parent's client size to paint the parent's background into.
const UINT WM_PAINT_PARENT_BACKGROUND = 2033;
// Sent by every check tree to its parent on a right click on an item (wParam
// the item, lParam its data).
const UINT WM_TREE_RCLICK = WM_ITEMSTREE_RCLICK;
// The WM_NOTIFY code (and wParam) of a check changed by click or space.
const UINT kCheckChangedCode = ITN_CHECKCHANGED;

// ---- buttons, check trees, progress bars and the registry wrapper ----------

class CImageButton : public ::CImageButton
{
public:
    CImageButton();
    ~CImageButton() override;

    // The utility's hand cursor (cursor 131), loaded once for all buttons.
    void SetMouseCursorHand();
    // The face shows the parent's background, which the parent paints on
    // WM_PAINT_PARENT_BACKGROUND; a parent that does not leaves it unpainted.
    void SetParentBackground(BOOL bOn);

    void PaintBackground(CDC* pDC, CRect& rc, UINT nState) override;

protected:
    void FreeBackground();

    BOOL m_bParentBackground;
    CDC m_dcBackground;  // the cached picture under the button
    CBitmap m_bmpBackground;
    CBitmap* m_pOldBackground;
};

// The check tree: check boxes always (bitmap 380), a right click never
// changes a mark, a checked ancestor stays checked when its last set child
// is unchecked.
class CItemsTreeWnd : public ::CItemsTreeWnd
{
public:
    CItemsTreeWnd();
};

using CCheckStateString = ::CCheckStateString;

// The bars format their text anew at each paint; nothing reads it back.
class CKProgressCtrlX : public ::CKProgressCtrlX
{
private:
    using ::CKProgressCtrlX::GetProgressText;
};

class CKProgressCtrlXEX : public ::CKProgressCtrlXEX
{
private:
    using ::CKProgressCtrlXEX::GetProgressText;
};

// Texts of up to 200 bytes with their terminator; ReadPtr of up to 4096.
class CRegistry : public ::extractor::CRegistry
{
public:
    explicit CRegistry(HKEY hKey = HKEY_CURRENT_USER);
};

// ---- the check list and the caption panels ---------------------------------

// Check boxes from bitmap 380 once switched on, a box strip from the row's
// left edge to its icon's width, no empty-list text.
class CCheckListCtrl : public ::CCheckListCtrl
{
public:
    CCheckListCtrl();
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};

// What the utility's three panels share: the band is always the top strip of
// the band height, the help button takes 20 pixels and the frame width off
// its right, and the panels have no background colour of their own.
template <class TPanel>
class CUtilityPanel : public TPanel
{
public:
    void SetRect(int left, int top, int right, int bottom)
    {
        this->m_rcOuter.SetRect(left, top, right, bottom);
        const int bw = this->m_nBorderWidth;
        int bandRight = right;
        if (this->m_btnHelp.m_hWnd != NULL)
            bandRight -= ::CCaptionPanel::kHelpButtonSize + bw;
        this->m_rcBand.SetRect(left + bw, top + bw, bandRight - bw, top + this->m_nBandHeight);
        if (!this->m_bTitleRectFixed)
            this->m_rcTitle.SetRect(this->m_rcBand.left + 2, this->m_rcBand.top + 3, this->m_rcBand.right - 2,
                                    this->m_rcBand.bottom);
    }
    void SetRectFromDlgItem(UINT id, CWnd* pParent)
    {
        if (pParent == NULL || pParent->GetDlgItem((int)id) == NULL)
            return;
        TPanel::SetRectFromDlgItem(id, pParent, FALSE, FALSE, 0);
        const CRect rc = this->m_rcOuter;
        SetRect(rc.left, rc.top, rc.right, rc.bottom);
    }
    // The frame is drawn with the frame pen and the brush the DC holds.
    void SetColors(COLORREF text, COLORREF frame, COLORREF bandFill)
    {
        this->m_clrText = text;
        this->m_clrFrame = frame;
        this->m_clrBand = bandFill;
        this->m_bFrameKeepsBrush = TRUE;
    }

protected:
    CUtilityPanel() { this->m_bFrameKeepsBrush = TRUE; }
};

class CCaptionPanel : public CUtilityPanel<::CCaptionPanel>
{
};

// Its band is always a gradient, also in high contrast.
class CGradientBandPanel : public CUtilityPanel<::CGradientBandPanel>
{
public:
    void DrawBody() override;
};

// Its title has a black shadow one pixel right and down.
class CGradientFillPanel : public CUtilityPanel<::CGradientFillPanel>
{
public:
    void DrawTitle() override;
};

// ---- My Folders tree and list, and the folder tree of Specify File Location -

// The file-aware check rules of the utility's folder trees, whose items carry
// CShellFolderItem records with CShellFileItem entries. An item's state is
// its state-image index; a file entry keeps its own state.
class CFolderCheckRules
{
public:
    enum Recompute
    {
        kArchivedFolders,  // the My Folders tree
        kShellFolders      // the shell tree of Specify File Location
    };

    CFolderCheckRules(CTreeCtrl& tree, Recompute recompute) : m_tree(tree), m_recompute(recompute) {}

    // Action 0 check, 1 uncheck, 2 toggle, 3 recompute, with the walk of the
    // ancestors. 0 for no item, else 1.
    int CheckItem(HTREEITEM hItem, int nAction);
    // The folder's check carried to its sub-folders and every file below it.
    void CheckChildrenAndFiles(HTREEITEM hFolder);
    // Some file entry of the folder is in state 2 or 4.
    BOOL HasCheckedFile(HTREEITEM hItem) const;
    // Every entry in 2 or 4 and, with sub-folders, the first one checked.
    BOOL AllFilesChecked(HTREEITEM hItem) const;
    // No entry in 2, 3 or 4 in the item, the items after it at its level and
    // everything below them.
    BOOL NoCheckedFileBelow(HTREEITEM hFirst) const;

    int GetState(HTREEITEM hItem) const;
    CShellFolderItem* GetRecord(HTREEITEM hItem) const;

private:
    void SetState(HTREEITEM hItem, int nState);
    int Recomputed(HTREEITEM hItem, int nState) const;
    BOOL AnyFileIn(HTREEITEM hItem, int nState1, int nState2) const;
    void WalkUnchecked(HTREEITEM hItem);
    void WalkChecked(HTREEITEM hItem);
    void SetFileStates(HTREEITEM hItem, int nState);

    CTreeCtrl& m_tree;
    Recompute m_recompute;
};

class CRestoreShellTreeCtrl : public ::CRestoreShellTreeCtrl
{
public:
    CRestoreShellTreeCtrl();

    BOOL CheckItem(HTREEITEM hItem, CheckType nType) override;
    void CheckChildrenAndFiles(HTREEITEM hFolder);
    BOOL HasCheckedFile(HTREEITEM hItem) const;
    BOOL AllFilesChecked(HTREEITEM hItem) const;
    BOOL NoCheckedFileBelow(HTREEITEM hFirst) const;

protected:
    CFolderCheckRules Rules() const;
};

class CRestoreShellListCtrl : public ::CRestoreShellListCtrl
{
public:
    CRestoreShellListCtrl();
    // Also shows the system's small icons; the folder icon is the utility's.
    BOOL Create(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID);
    void SetTree(CRestoreShellTreeCtrl* pTree);
    BOOL FillFromTreeItem(CObArray* pFiles, HTREEITEM hFolder);  // a CShellFolderItem
    // Row -1: the first selected row. 0, or -1 when there is no row.
    int ApplyCheckToTree(int nRow);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    CRestoreShellTreeCtrl* m_pUtilityTree = NULL;
};

// The desktop's tree with files as entries of their folders, the utility's
// check rules, menu 163 and the fixed placeholder text.
class CShellTreeCtrl : public ::CShellTreeCtrl
{
public:
    CShellTreeCtrl();

    BOOL CheckItem(HTREEITEM hItem, CheckType nType) override;
    BOOL PopulateItem(HTREEITEM hItem) override;

protected:
    afx_msg void OnUtilityOpen();
    afx_msg void OnUtilityExplorer();
    DECLARE_MESSAGE_MAP()

    void RunExplorer(const CString& prefix);
};

// ---- the status log and the version reader ----------------------------------

using CSAStatusLog = ::CSAStatusLog;
using CVersionInfo = ::CVersionInfo;

}  // namespace ui
}  // namespace extractor
