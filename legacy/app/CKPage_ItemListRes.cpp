/*
 * Gives several data types one kind of page: a check list whose rows are bound to flags in the
 * backup handlers. A derived page supplies its rows through LoadRows, and the base fills the list
 * from them once, on the first activation. Each row carries a pointer to its handler's flag, and
 * the ticks are written through it in ApplyChoices, when the page is left or a run is prepared.
 * Derived pages add their own buttons through OnPageButton and finish their controls in AfterFill.
 * The handler's storage must therefore stay in place after LoadRows.
 */
#include "CKPage_ItemListRes.h"

#include "AppResource.h"
#include <commdlg.h>

#include "CBackupManager.h"
#include "COutsideActions.h"
#include "CProjectDataManager.h"
#include "CDlg_MsnUsers.h"
#include "Globals.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kClearAll = 1000;
const UINT kSelectAll = 1001;
// LVS_SHAREIMAGELISTS keeps the control from destroying its image lists when it is destroyed
// itself.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                         LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED;
const int kUnchecked = 1;
const int kChecked = 2;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_ItemListRes, CKPage_ItemResBase)
    ON_BN_CLICKED(kClearAll, &CKPage_ItemListRes::OnClearAll)
    ON_BN_CLICKED(kSelectAll, &CKPage_ItemListRes::OnSelectAll)
    ON_BN_CLICKED(1002, &CKPage_ItemListRes::OnButton1002)
    ON_BN_CLICKED(1003, &CKPage_ItemListRes::OnButton1003)
    ON_BN_CLICKED(1056, &CKPage_ItemListRes::OnButton1056)
    ON_BN_CLICKED(1207, &CKPage_ItemListRes::OnButton1207)
    ON_BN_CLICKED(1209, &CKPage_ItemListRes::OnButton1209)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CKPage_ItemListRes::CKPage_ItemListRes(UINT nTemplate, UINT nCaption, int nCaptionHeight, UINT nPlace,
                                       std::vector<Column> columns)
    : CKPage_ItemResBase(nTemplate, nCaption, nCaptionHeight), m_nPlace(nPlace), m_Columns(std::move(columns))
{
}

BOOL CKPage_ItemListRes::OnInitDialog()
{
    CKPage_ItemResBase::OnInitDialog();
    // Not every template has these two buttons, so each is looked for before it is subclassed.
    if (GetDlgItem(kClearAll) != NULL)
        SubclassButton(m_btnClear, this, kClearAll);
    if (GetDlgItem(kSelectAll) != NULL)
        SubclassButton(m_btnSelect, this, kSelectAll);
    // With a single column, the header doesn't act as a button.
    const DWORD style = kListStyle | (m_Columns.size() == 1 ? LVS_NOSORTHEADER : 0);
    if (m_List.Create(this, PlaceOf(this, m_nPlace), style, IDC_X_CHECK_LIST)) {
        m_List.EnableCheckBoxes(TRUE);
        for (const Column& c : m_Columns)
            m_List.AddColumn(c.nText != 0 ? Res(c.nText) : CString(c.pszText), c.nWidth);
    }
    return TRUE;
}

void CKPage_ItemListRes::OnSetActive()
{
    if (!m_bFirstActivation || m_List.GetSafeHwnd() == NULL)
        return;
    CWaitCursor wait;
    // Kept for the page's life, because ApplyChoices writes through the pointers in these rows.
    m_Rows = LoadRows();
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        // The item's value is its index in m_Rows, which still finds the right row if the list
        // order changes.
        const int row = m_List.AddItem(m_Rows[i].strText, static_cast<DWORD_PTR>(i));
        if (m_Columns.size() > 1)
            m_List.SetItemText(m_Rows[i].strDetail, row, 1);
        // The box's state image is the check state plus one.
        m_List.SetItemState(row, INDEXTOSTATEIMAGEMASK((*m_Rows[i].pChecked ? kChecked : kUnchecked) + 1),
                            LVIS_STATEIMAGEMASK);
    }
    AfterFill();
}

// Until this runs, a tick exists only in the list control and the handler's flag keeps its earlier
// value.
void CKPage_ItemListRes::ApplyChoices()
{
    if (m_List.GetSafeHwnd() == NULL)
        return;
    for (int row = 0; row < m_List.GetItemCount(); ++row) {
        // The stored index is used and not the row number, as the two need not agree.
        const size_t i = static_cast<size_t>(m_List.GetItemValue(row));
        if (i < m_Rows.size())
            *m_Rows[i].pChecked = m_List.GetCheck(row) == kChecked;
    }
}

// Returning TRUE lets the page change go ahead.
BOOL CKPage_ItemListRes::OnKillActive(int, UINT)
{
    ApplyChoices();
    return TRUE;
}

void CKPage_ItemListRes::OnClearAll()
{
    if (m_List.GetSafeHwnd() != NULL)
        m_List.SetCheckAll(CCheckListCtrl::CHECK_OP_UNCHECK);
}

void CKPage_ItemListRes::OnSelectAll()
{
    if (m_List.GetSafeHwnd() != NULL)
        m_List.SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
}

// Hides the list without touching its ticks. A button the template lacks has no window and is
// passed over.
void CKPage_ItemListRes::ShowList(BOOL bShow)
{
    for (CWnd* pWnd : {static_cast<CWnd*>(&m_List), static_cast<CWnd*>(&m_btnClear), static_cast<CWnd*>(&m_btnSelect)})
        if (pWnd->GetSafeHwnd() != NULL)
            pWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CKPage_ItemListRes::OnDestroy()
{
    // The list goes first, while its parent page still exists.
    if (m_List.GetSafeHwnd() != NULL)
        m_List.DestroyWindow();
    CKPage_ItemResBase::OnDestroy();
}

namespace {

// "C:\Fonts\arial.ttf" gives "arial.ttf". A path without a backslash is returned whole, and one
// that ends in a backslash gives an empty name.
CString RecordName(const CAddInfo& record)
{
    const int slash = record.m_strPath.ReverseFind('\\');
    return slash >= 0 ? record.m_strPath.Mid(slash + 1) : record.m_strPath;
}

// Lists the stored browser parts. Rows that are not cookies share one settings label.
class CKPage_ItemIESettingsRes : public CKPage_ItemListRes
{
public:
    CKPage_ItemIESettingsRes() : CKPage_ItemListRes(IDD_X_ITEM_IE, 416, 21, 1073, {{431, NULL, 350}}) {}

protected:
    std::vector<Row> LoadRows() override
    {
        std::vector<Row> rows;
        theBackupManager.IE_FillRestoreView();
        // Taken by reference, since the address of checked must be that of the handler's own row
        // and not of a copy.
        for (CDataIE::Row& r : theBackupManager.m_IE.m_Rows)
            rows.push_back({r.type == CDataIE::typeCookies ? "Cookies" : "Internet Explorer Settings", "", &r.checked});
        return rows;
    }
};

// Works as the browser page does, with labels looked up from the group type.
class CKPage_ItemWinSettingsRes : public CKPage_ItemListRes
{
public:
    CKPage_ItemWinSettingsRes() : CKPage_ItemListRes(IDD_X_ITEM_WINSETTINGS, 415, 21, 1073, {{432, NULL, 350}}) {}

protected:
    std::vector<Row> LoadRows() override
    {
        std::vector<Row> rows;
        // The handler's rows are built before any address is taken, because building them later
        // would leave the pointers dangling.
        theBackupManager.WinSettings_FillRestoreView();
        for (CDataWinSettings::Row& r : theBackupManager.m_WinSettings.m_Rows)
            rows.push_back({Res(CDataWinSettings::GroupLabel(r.type)), "", &r.checked});
        return rows;
    }
};

// Each row's check sits in a vector<BOOL> of the handler.
std::vector<CKPage_ItemListRes::Row> RecordRows(CSortedObArray& records, std::vector<BOOL>& checks, BOOL withSize)
{
    std::vector<CKPage_ItemListRes::Row> rows;
    // Stops at the shorter of the two: five records with four checks give four rows, so no row
    // lacks a flag.
    for (INT_PTR i = 0; i < records.GetSize() && static_cast<size_t>(i) < checks.size(); ++i) {
        const CAddInfo& record = *static_cast<CAddInfo*>(records.GetAt(i));
        // With sizes, the row shows the file name and a formatted size. Without them, it shows the
        // record's full path and an empty detail.
        rows.push_back({withSize ? RecordName(record) : record.m_strPath,
                        withSize ? theGlobals.FormatSize(record.m_nSize) : CString(),
                        reinterpret_cast<BOOL*>(&checks[static_cast<size_t>(i)])});
    }
    return rows;
}

// The registry page: View opens the selected key's stored file in notepad;
// Export copies it beside the chosen name and moves the copy over that
// file, so nothing else in the folder is written.
class CKPage_ItemRegistryRes : public CKPage_ItemListRes
{
public:
    CKPage_ItemRegistryRes() : CKPage_ItemListRes(IDD_X_ITEM_REGISTRY, 398, 21, 1073, {{429, NULL, 350}}) {}

protected:
    // These ids match the message map entries of the base class.
    enum { kView = 1002, kExport = 1003 };
    std::vector<Row> LoadRows() override
    {
        theBackupManager.Registry_FillRestoreView();
        return RecordRows(theBackupManager.m_Registry.m_ItemList, theBackupManager.m_Registry.m_RowChecked, FALSE);
    }
    BOOL OnInitDialog() override
    {
        CKPage_ItemListRes::OnInitDialog();
        SubclassButton(m_btnView, this, kView);
        SubclassButton(m_btnExport, this, kExport);
        return TRUE;
    }
    void OnPageButton(UINT id) override
    {
        if (id == kView)
            OnView();
        else if (id == kExport)
            OnExport();
    }
    // The selected row's stored file on disk; "" without a row or a file.
    CString SelectedFile()
    {
        const int row = m_List.GetSafeHwnd() != NULL ? m_List.GetSelectedItem() : -1;
        CSortedObArray& records = theBackupManager.m_Registry.m_ItemList;
        // RecordRows keeps the records' order from index 0, so the row's value also indexes the
        // record list.
        const INT_PTR index = row >= 0 ? static_cast<INT_PTR>(m_List.GetItemValue(row)) : -1;
        if (index < 0 || index >= records.GetSize())
            return CString();
        const CString member = static_cast<CAddInfo*>(records.GetAt(index))->m_strMember;
        CString path = theProjectManager.GetMemberFile(member, "", TRUE);
        // A file already on disk is used as it is, so viewing a key and then exporting it extracts
        // it once.
        if (path.IsEmpty() || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
            CStringArray names;
            names.Add(member);
            // A run closes the archive behind it.
            if (!theProjectManager.m_bCDMode && theBackupManager.m_ZipArchive.IsClosed()) {
                CString backup = theProjectManager.GetBackupFile();
                theBackupManager.R_LocateFileAndOpenZip(backup);
            }
            theBackupManager.Zip_ExtractFiles(names, "");
            path = theProjectManager.GetMemberFile(member, "", TRUE);
            // A zip member is extracted under its file name only.
            if (!theProjectManager.m_bCDMode && ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
                path = theProjectManager.GetWorkFolder() + "\\" + member.Mid(member.ReverseFind('\\') + 1);
        }
        // The file's presence decides the outcome, as the result of the extraction isn't looked
        // at.
        return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? path : CString();
    }
    void OnView()
    {
        const CString path = SelectedFile();
        if (path.IsEmpty())
            return;
        char windows[MAX_PATH] = "";
        ::GetWindowsDirectoryA(windows, MAX_PATH);
        // The path is quoted so that one with spaces reaches notepad as a single argument.
        GetOutsideActions().Execute(GetSafeHwnd(), "open", CString(windows) + "\\notepad.exe", "\"" + path + "\"",
                                    SW_SHOWNORMAL);
    }
    void OnExport()
    {
        // Checked before the dialog, so the user isn't asked for a file name when no key is
        // selected.
        if (m_List.GetSafeHwnd() == NULL || m_List.GetSelectedItem() < 0)
            return;
        char file[MAX_PATH] = "";
        OPENFILENAMEA ofn = {};
        ofn.lStructSize = sizeof(ofn);
        CWnd* pMain = AfxGetMainWnd();
        ofn.hwndOwner = pMain != NULL ? pMain->GetSafeHwnd() : NULL;
        // The literal's own terminator supplies the second NUL that closes the filter list.
        ofn.lpstrFilter = "Registry Files (*.reg)\0*.reg\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrDefExt = "reg";
        ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT;
        if (!::GetSaveFileNameA(&ofn))
            return;
        const CString source = SelectedFile();
        const CString target = file;
        // "D:\keys.reg" is first written as "D:\keys.reg.qxrtmp". Being in the same folder, the
        // copy can then be renamed over the target, which keeps its old content until the copy is
        // complete.
        const CString temporary = target + ".qxrtmp";
        // The conditions run in order, so the move is tried only after a full copy. A failure at
        // any step removes the temporary file and leads to the same message.
        if (source.IsEmpty() || !::CopyFileA(source, temporary, FALSE) ||
            !::MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ::DeleteFileA(temporary);
            AfxMessageBox(IDS_X_EXPORT_FAILED, MB_OK | MB_ICONERROR);
        }
    }

    CImageButton m_btnView;
    CImageButton m_btnExport;
};

// The two-column page: file name and size.
class CKPage_ItemFontsRes : public CKPage_ItemListRes
{
public:
    CKPage_ItemFontsRes() : CKPage_ItemListRes(IDD_X_ITEM_FONTS, 172, 20, IDC_X_LIST_PLACE, {{583, NULL, 250}, {584, NULL, 100}}) {}

protected:
    std::vector<Row> LoadRows() override
    {
        theBackupManager.Fonts_FillRestoreView();
        return RecordRows(theBackupManager.m_Fonts.m_ItemList, theBackupManager.m_Fonts.m_RowChecked, TRUE);
    }
    void AfterFill() override
    {
        CString total;
        // Counted from the list itself, which is why it waits for AfterFill.
        total.Format("%d %s", m_List.GetItemCount(), static_cast<LPCSTR>(Res(585)));
        SetDlgItemText(1095, total);
    }
};

// MSN 8 (template 363): the stored parts, the user they go to, and a full
// restore that hides the list. "&Change User" makes the chosen user the
// restore target.
class CKPage_ItemMSNRes : public CKPage_ItemListRes
{
public:
    CKPage_ItemMSNRes() : CKPage_ItemListRes(IDD_X_ITEM_MSN, 455, 21, 1073, {{456, NULL, 350}}) { SetRedLabel(kHint); }

protected:
    enum { kTarget = 1208, kChangeUser = 1207, kSelected = 1209, kFull = 1056, kHint = 1116 };
    std::vector<Row> LoadRows() override
    {
        std::vector<Row> rows;
        theBackupManager.MSN_FillRestoreView();
        for (CDataMSN::Row& r : theBackupManager.m_MSN.m_Rows)
            rows.push_back({Res(CDataMSN::RowLabel(r.type)), "", &r.checked});
        return rows;
    }
    void AfterFill() override
    {
        SetDlgItemText(kTarget, theBackupManager.MSN_GetSignInName(-1));
        // The two radios' ids are not in order, so no CheckRadioButton range.
        CheckDlgButton(kSelected, BST_CHECKED);
        // Both radios are set before OnChoice, which reads kFull to decide what to show.
        CheckDlgButton(kFull, BST_UNCHECKED);
        OnChoice();
    }
    void OnPageButton(UINT id) override
    {
        if (id == kSelected || id == kFull)
            OnChoice();
        else if (id == kChangeUser)
            OnChangeUser();
    }
    void OnChoice()
    {
        const BOOL all = IsDlgButtonChecked(kFull) == BST_CHECKED;
        ShowList(!all);
        SetDlgItemText(kHint, Res(all ? 464 : 463));
        // Passed on at once, unlike the row ticks, which wait for ApplyChoices.
        theBackupManager.MSN_SetRestoreAll(all);
    }
    void OnChangeUser()
    {
        CDlg_MsnUsers dlg(AfxGetMainWnd());
        // A cancelled dialog or an index outside the user list leaves the restore target as it
        // was.
        if (dlg.DoModal() != IDOK || dlg.m_nSelected < 0 ||
            dlg.m_nSelected >= theBackupManager.m_MSN.m_Users.GetSize())
            return;
        theBackupManager.m_MSN.m_nCurrentUser = dlg.m_nSelected;
        // Read again after the current user has changed, so the label follows the new target.
        SetDlgItemText(kTarget, theBackupManager.MSN_GetSignInName(-1));
    }
};

}  // namespace

// The page classes are local to this source, so other code makes them through these functions. The
// result is a new object, and the caller has to give it an owner.
CKPage_ItemListRes* CreateMSNPage() { return new CKPage_ItemMSNRes; }

CKPage_ItemListRes* CreateIESettingsPage() { return new CKPage_ItemIESettingsRes; }
CKPage_ItemListRes* CreateWinSettingsPage() { return new CKPage_ItemWinSettingsRes; }
CKPage_ItemListRes* CreateRegistryPage() { return new CKPage_ItemRegistryRes; }
CKPage_ItemListRes* CreateFontsPage() { return new CKPage_ItemFontsRes; }

}  // namespace extractor
