/*
 * Shows the restored programs whose records allow removal and takes the selected one off the
 * computer. OnInitDialog creates the list control and FillList loads the records into m_Programs,
 * giving each row the index of its record. OnUninstall asks first, then UninstallProgram removes
 * the program, drops its record, saves the file and fills the list again. The constructor has to
 * choose the record class before that first load, because UninstallProgram works only on records
 * that are CDataApplicationObject.
 */
#include "CDlg_UninstallRestored.h"

#include <shellapi.h>
#include <shlobj.h>

#include "CCheckListCtrl.h"
#include "CDataApplicationObject.h"
#include "CProjectDataManager.h"
#include "resource.h"

namespace {

const int kColumnWidth = 320;

// The index has a meaning only in the system's small image list, which OnInitDialog attaches to
// the list control.
int SmallIconOf(const CString& path)
{
    SHFILEINFOA info = {};
    return ::SHGetFileInfoA(path, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON) != 0 ? info.iIcon
                                                                                                   : -1;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_UninstallRestored, CDialog)
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_UNINSTALL_BUTTON, &CDlg_UninstallRestored::OnUninstall)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_UNINSTALL_LIST, &CDlg_UninstallRestored::OnItemChanged)
END_MESSAGE_MAP()

CDlg_UninstallRestored::CDlg_UninstallRestored(CWnd* pParent)
    : CDialog(IDD_UNINSTALL_PROGRAMS, pParent), m_bListDamaged(FALSE), m_pList(NULL)
{
    // The records are read as program objects, which know how to remove
    // themselves.
    CDataApplicationObject::UseForLoadedDefinitions();
}

CDlg_UninstallRestored::~CDlg_UninstallRestored()
{
    // Still set only if OnDestroy has not run, as that handler deletes the control and clears the
    // pointer.
    delete m_pList;
}

CString CDlg_UninstallRestored::ListPath() const
{
    // Load and Save both take their path from here, so a removal is written to the file the
    // records came from.
    return m_csListPath.IsEmpty() ? GetRestoredListPath() : m_csListPath;
}

BOOL CDlg_UninstallRestored::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rect;
    if (CWnd* pPlace = GetDlgItem(IDC_UNINSTALL_PLACE)) {
        pPlace->GetWindowRect(&rect);
        // The placeholder's rectangle comes in screen coordinates, but a child window is placed in
        // those of its parent.
        ScreenToClient(&rect);
    }
    m_pList = new CCheckListCtrl;
    // LVS_SHAREIMAGELISTS keeps the control from destroying the image list with itself; the list
    // set below belongs to the system.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                        LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED;
    // The dialog opens even without a list. FillList, UpdateButton and OnUninstall therefore test
    // m_pList for NULL.
    if (!m_pList->Create(this, rect, style, IDC_UNINSTALL_LIST)) {
        delete m_pList;
        m_pList = NULL;
    } else {
        // The system's small icons, as the shell gives them for the desktop.
        char desktop[MAX_PATH] = "";
        ::SHGetSpecialFolderPathA(NULL, desktop, CSIDL_DESKTOPDIRECTORY, FALSE);
        SHFILEINFOA info = {};
        HIMAGELIST hImages = reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfoA(desktop, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        if (hImages != NULL)
            ListView_SetImageList(m_pList->m_hWnd, hImages, LVSIL_SMALL);
        m_pList->EnableCheckBoxes(FALSE);
        CString column;
        column.LoadString(IDS_UNINSTALL_COLUMN);
        m_pList->AddColumn(column, kColumnWidth);
    }
    FillList();
    // Needed although FillList ends with the same call: it returns earlier when the file is
    // damaged or there is no list control.
    UpdateButton();
    return TRUE;
}

void CDlg_UninstallRestored::FillList()
{
    // The rows go before Load changes the records their values point to.
    if (m_pList != NULL)
        m_pList->DeleteAllItems();
    m_bListDamaged = FALSE;
    if (m_Programs.Load(ListPath()) == CRestoredProgramList::kDamaged) {
        // Nothing is listed, and the file is left for someone to look at.
        m_bListDamaged = TRUE;
        CString text;
        AfxFormatString1(text, IDS_RESTORED_LIST_DAMAGED, ListPath());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return;
    }
    if (m_pList == NULL)
        return;
    // Skipped records make row and index differ: if record 1 of 0, 1 and 2 may not be removed,
    // rows 0 and 1 hold the values 0 and 2.
    for (INT_PTR i = 0; i < m_Programs.GetCount(); ++i) {
        const CDataAppDefinition* pRecord = m_Programs.GetAt(i);
        if (!pRecord->m_bUninstall)
            continue;
        const CString& location = pRecord->m_csProgramFile;
        const int icon = ::GetFileAttributesA(location) != INVALID_FILE_ATTRIBUTES ? SmallIconOf(location) : -1;
        LVITEMA item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = m_pList->GetItemCount();
        item.pszText = const_cast<LPSTR>(pRecord->m_csName.GetString());
        item.iImage = icon;
        const int row = m_pList->InsertItem(&item);
        if (row >= 0)
            m_pList->SetItemValue(row, static_cast<DWORD_PTR>(i));
    }
    UpdateButton();
}

void CDlg_UninstallRestored::UpdateButton()
{
    if (CWnd* pButton = GetDlgItem(IDC_UNINSTALL_BUTTON))
        pButton->EnableWindow(m_pList != NULL && m_pList->GetSelectedItem() >= 0);
}

void CDlg_UninstallRestored::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pChange = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if (pChange->iItem >= 0 && (pChange->uChanged & LVIF_STATE) != 0)
        UpdateButton();
    *pResult = 0;
}

BOOL CDlg_UninstallRestored::UninstallProgram(INT_PTR nIndex)
{
    CWaitCursor wait;
    CDataApplicationObject* pProgram =
        dynamic_cast<CDataApplicationObject*>(m_Programs.GetAt(nIndex));
    // The record is dropped only after Uninstall succeeds. If it fails, m_Programs and the file
    // stay as they were and the program can be tried again.
    if (pProgram == NULL || !pProgram->Uninstall(m_Programs.GetRecordedPaths(pProgram->m_csName)))
        return FALSE;
    m_Programs.RemoveAt(nIndex);
    // The program is gone; a list that cannot be written still names it,
    // which a later attempt finds harmless.
    if (m_bListDamaged || !m_Programs.Save(ListPath()))
        return FALSE;
    // Records behind the removed one have moved down: with record 0 gone, the former record 2 is
    // number 1 while its row still holds 2. Filling again renews the values.
    FillList();
    return TRUE;
}

void CDlg_UninstallRestored::OnUninstall()
{
    const int row = m_pList != NULL ? m_pList->GetSelectedItem() : -1;
    if (row < 0)
        return;
    const INT_PTR index = static_cast<INT_PTR>(m_pList->GetItemValue(row));
    if (index < 0 || index >= m_Programs.GetCount())
        return;
    // Copied now, because the closing message needs the name after the record has left the list.
    const CString name = m_Programs.GetAt(index)->m_csName;
    CString text;
    AfxFormatString1(text, IDS_UNINSTALL_ASK, name);
    // No is the default button, so pressing Enter by habit removes nothing.
    if (AfxMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    const BOOL bDone = UninstallProgram(index);
    AfxFormatString1(text, bDone ? IDS_UNINSTALL_DONE : IDS_UNINSTALL_FAILED, name);
    AfxMessageBox(text, MB_OK);
    UpdateButton();
}

void CDlg_UninstallRestored::OnClose()
{
    // Closing the window gives IDOK, where the default handling of a dialog would send Cancel.
    EndDialog(IDOK);
}

void CDlg_UninstallRestored::OnDestroy()
{
    CDialog::OnDestroy();
    if (m_pList != NULL) {
        m_pList->DestroyWindow();
        delete m_pList;
        // Cleared so that the destructor does not delete the control a second time.
        m_pList = NULL;
    }
}
