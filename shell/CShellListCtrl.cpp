/*
 * Shows the sub-folders and files of one shell-tree folder and sorts them by column. A fill reads
 * child items from the tree and file entries from the record, and gives each row a heap-allocated
 * entry with the item-id list and size that CompareItems needs. The folder of the last fill is
 * remembered so that CheckAll can rebuild the rows and ApplyCheckToTree can pass it to
 * FolderListChecks. The lists share one desktop folder object for comparing names, obtained by the
 * first constructor that succeeds.
 */
#include "CShellListCtrl.h"

#include "CDateTimeFormat.h"
#include "CGlobals.h"
#include "FolderListChecks.h"
#include "CShellFolderItem.h"
#include "CShellTreeCtrl.h"

namespace {

// One desktop folder for the compare function of every shell list, released
// when the program ends.
class CDesktopFolderHolder
{
public:
    ~CDesktopFolderHolder()
    {
        if (m_pFolder != NULL)
            m_pFolder->Release();
    }
    void Obtain()
    {
        if (m_pFolder == NULL)
            ::SHGetDesktopFolder(&m_pFolder);
    }
    IShellFolder* m_pFolder = NULL;
};

CDesktopFolderHolder g_desktopFolder;

// Each id starts with its own size in bytes and a size of 0 ends the list. With ids of 20 and 30
// bytes the walk finds 30 at offset 20 and moves there, then finds 0 at offset 50 and returns
// offset 20. NULL and an empty list come back unchanged.
LPCITEMIDLIST LastId(LPCITEMIDLIST pidl)
{
    if (pidl == NULL || pidl->mkid.cb == 0)
        return pidl;
    for (;;) {
        auto next = reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const BYTE*>(pidl) + pidl->mkid.cb);
        if (next->mkid.cb == 0)
            return pidl;
        pidl = next;
    }
}

template <typename T>
int Order(T a, T b)
{
    // Compares instead of subtracting, since 1 - 2 in an unsigned type wraps to a huge positive
    // value.
    return a < b ? -1 : (a > b ? 1 : 0);
}

CShellListEntry* EntryOf(LPARAM lRow)
{
    auto* pRow = reinterpret_cast<CCheckListRow*>(lRow);
    // The sort hands over the row, whose value is the entry; a row that has no value yet gives
    // NULL.
    return pRow != NULL ? reinterpret_cast<CShellListEntry*>(pRow->m_dwValue) : NULL;
}

}  // namespace

CShellListCtrl::CShellListCtrl() : m_pFolderItem(NULL), m_hFolderItem(NULL), m_pMalloc(NULL), m_pTree(NULL)
{
    ::SHGetMalloc(&m_pMalloc);
    g_desktopFolder.Obtain();
}

CShellListCtrl::~CShellListCtrl()
{
    if (m_pMalloc != NULL)
        m_pMalloc->Release();
}

BEGIN_MESSAGE_MAP(CShellListCtrl, CCheckListCtrl)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CShellListCtrl::OnItemChanged)
END_MESSAGE_MAP()

BOOL CShellListCtrl::Create(CWnd* pParent, const RECT& rect, DWORD dwStyle, UINT nID)
{
    if (!CCheckListCtrl::Create(pParent, rect, dwStyle, nID))
        return FALSE;
    // The system's image list is shared by every process window: never ours to destroy.
    ModifyStyle(0, LVS_SHAREIMAGELISTS);
    LPITEMIDLIST pidlDesktop = NULL;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(NULL, CSIDL_DESKTOP, &pidlDesktop))) {
        SHFILEINFOA sfi = {};
        const UINT nFlags = SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
        // The call is made for its return value, the system image list; the desktop only serves as
        // an item to ask about. The file rows' icon numbers are indexes into that list.
        auto hSystem = reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidlDesktop), 0, &sfi, sizeof(sfi), nFlags));
        if (hSystem != NULL)
            SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(hSystem));
        CPidl::Free(pidlDesktop);
    }
    SetCompareFunc(&CShellListCtrl::CompareItems);
    return TRUE;
}

BOOL CShellListCtrl::FillFromTreeItem(CShellFolderItem* pFolder, HTREEITEM hFolder)
{
    SetRedraw(FALSE);
    DeleteAllItems();
    // Plain pointers, not owned: Refill needs both the record and the item still to exist.
    m_pFolderItem = pFolder;
    m_hFolderItem = hFolder;

    if (m_pTree != NULL && hFolder != NULL && m_pTree->ItemHasChildren(hFolder)) {
        for (HTREEITEM hChild = m_pTree->GetChildItem(hFolder); hChild != NULL;
             hChild = m_pTree->GetNextSiblingItem(hChild)) {
            CString strText = m_pTree->GetItemText(hChild);
            int nImage = 0;
            int nSelected = 0;
            m_pTree->GetItemImage(hChild, nImage, nSelected);
            int nRow = AddCheckItem(strText, nImage, m_pTree->GetItemCheckState(hChild));
            // No entry is made for a row that was not added, as nothing would free it.
            if (nRow < 0)
                continue;
            SetItemValue(nRow, reinterpret_cast<DWORD_PTR>(new CShellListEntry(
                                   hChild, CShellListEntry::KIND_FOLDER, m_pTree->GetItemPidl(hChild), 0)));
        }
    }

    if (pFolder != NULL) {
        for (INT_PTR i = 0; i < pFolder->GetSize(); ++i) {
            CShellFileItem* pFile = pFolder->GetFile(i);
            int nRow = AddCheckItem(pFile->m_strDisplayName, pFile->m_nIcon, pFile->m_nCheckState);
            if (nRow < 0)
                continue;
            auto* pEntry = new CShellListEntry(pFile, CShellListEntry::KIND_FILE, pFile->m_pidl.m_pidl,
                                               (ULONGLONG)pFile->m_nSize);
            SetItemValue(nRow, reinterpret_cast<DWORD_PTR>(pEntry));
            SetItemText(theGlobals.FormatSize(pFile->m_nSize), nRow, 1);
            SetItemText(pFile->m_strTypeName, nRow, 2);
            if (pFile->m_tModified != 0)
                SetItemText(theDateTimeFormat.FormatDateTime(CTime(pFile->m_tModified)), nRow, 3);
        }
    }
    SetRedraw(TRUE);
    return TRUE;
}

int CShellListCtrl::ApplyCheckToTree(int nRow)
{
    if (nRow == -1) {
        nRow = GetSelectedItem();
        if (nRow < 0)
            return -1;
    }
    CShellListEntry* pEntry = GetEntry(nRow);
    if (pEntry == NULL || m_pTree == NULL)
        return 0;
    FolderListChecks::ApplyRow(*this, *m_pTree, nRow, *pEntry, m_hFolderItem);
    return 0;
}

void CShellListCtrl::CheckAll(int nOp)
{
    FolderListChecks::CheckRows(*this, nOp);
    // The rows are rebuilt here, so entries fetched before the call are out of date afterwards.
    Refill();
}

void CShellListCtrl::Refill()
{
    if (m_pFolderItem != NULL && m_hFolderItem != NULL)
        FillFromTreeItem(m_pFolderItem, m_hFolderItem);
}

int CALLBACK CShellListCtrl::CompareItems(LPARAM lRow1, LPARAM lRow2, LPARAM lColumn)
{
    CShellListEntry* p1 = EntryOf(lRow1);
    CShellListEntry* p2 = EntryOf(lRow2);
    // Handled before the NULL test, so rows without an entry reach CompareRows too; its result is
    // returned without the direction flip below.
    if (lColumn == 2)
        return CompareRows(lRow1, lRow2, lColumn);
    if (p1 == NULL || p2 == NULL)
        return 0;
    int nOrder = 0;
    switch (lColumn) {
    case 0: {
        if (g_desktopFolder.m_pFolder == NULL)
            return 0;
        HRESULT hr = g_desktopFolder.m_pFolder->CompareIDs(0, LastId(p1->m_Pidl.m_pidl), LastId(p2->m_Pidl.m_pidl));
        if (FAILED(hr))
            return 0;
        // The order is the signed low 16 bits of the result: 0xFFFF must read as -1, and without
        // the cast it would be 65535 and sort the wrong way.
        nOrder = Order<short>((short)HRESULT_CODE(hr), 0);
        break;
    }
    case 1:  // whole sizes, so files of 4 GB and more sort by their real size
        // Folder rows were given size 0, so they sort with the empty files.
        nOrder = Order(p1->m_nSize, p2->m_nSize);
        break;
    case 3: {
        // An entry without a file counts as time 0.
        CShellFileItem* pFile1 = p1->GetFile();
        CShellFileItem* pFile2 = p2->GetFile();
        // Unsigned, as the stored times are.
        nOrder = Order<ULONGLONG>(pFile1 != NULL ? (ULONGLONG)pFile1->m_tModified : 0,
                                  pFile2 != NULL ? (ULONGLONG)pFile2->m_tModified : 0);
        break;
    }
    default:
        return 0;
    }
    return m_bSortDescending ? -nOrder : nOrder;
}

void CShellListCtrl::FreeRowValue(DWORD_PTR dwValue)
{
    delete reinterpret_cast<CShellListEntry*>(dwValue);
}

// The owner wants check changes only, through the check notification.
void CShellListCtrl::OnItemChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}
