/*
 * Shows the messages of one mail folder file in a sortable list with an HTML preview below it, and
 * saves or prints them. OpenFolder reads the header and the message count, then FillMessageList
 * adds the rows. A row carries a Row object with the message's index in the file, because sorting
 * changes row positions. Selecting a row leads through RowIndex and PreviewMessage to ReadText,
 * which saving uses too. The caller sets m_strFolderFile and the texts to display before DoModal;
 * the file stays open until OnDestroy.
 */
#include "CDlg_ViewFolderEmails.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <string.h>
#include <time.h>

#include "CCheckListCtrl.h"
#include "CCheckListRow.h"
#include "CColorScheme.h"
#include "CDbx5.h"
#include "CGlobals.h"
#include "CHtmlCtrl.h"
#include "FileFunctions.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CDlg_ViewFolderEmails, CResizableDialog)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_CLOSE()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_VFE_LIST, &CDlg_ViewFolderEmails::OnItemChanged)
    ON_BN_CLICKED(IDC_VFE_SAVE, &CDlg_ViewFolderEmails::OnSave)
    ON_BN_CLICKED(IDC_VFE_PRINT, &CDlg_ViewFolderEmails::OnPrint)
    ON_BN_CLICKED(IDC_VFE_PRINT_PREVIEW, &CDlg_ViewFolderEmails::OnPrintPreview)
END_MESSAGE_MAP()

namespace {

const int kGradientEndSlot = 17;  // the caption panel's gradient pair is 16 and 17
const int kPanelTextSlot = 8;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// Compares only the part before the first dot, trimmed and in upper case, because Windows reserves
// these names with an extension too: "con.txt" and "COM1" match, "COM0" and "COM10" do not.
BOOL IsDeviceName(const CString& name)
{
    CString stem = name;
    const int dot = stem.Find('.');
    if (dot >= 0)
        stem = stem.Left(dot);
    stem.Trim();
    stem.MakeUpper();
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* n : kNames)
        if (stem == n)
            return TRUE;
    if (stem.GetLength() == 4 && (stem.Left(3) == "COM" || stem.Left(3) == "LPT") && stem[3] >= '1' && stem[3] <= '9')
        return TRUE;
    return FALSE;
}

BOOL HasEmlExtension(const CString& name)
{
    return name.GetLength() >= 4 && name.Right(4).CompareNoCase(".eml") == 0;
}

// Converts 100-nanosecond ticks since 1601 to seconds since 1970: kEpoch plus 50,000,000 ticks
// gives 5. Earlier times give 0, since the unsigned subtraction would wrap around.
time_t FileTimeToTime(const FILETIME& ft)
{
    const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const ULONGLONG kEpoch = 116444736000000000ULL;
    return ticks < kEpoch ? 0 : static_cast<time_t>((ticks - kEpoch) / 10000000ULL);
}

}  // namespace

CDlg_ViewFolderEmails::CDlg_ViewFolderEmails(CWnd* pParent)
    : CResizableDialog(IDD_VIEW_FOLDER_EMAILS, pParent), m_pList(NULL), m_pPreview(NULL), m_bOpen(FALSE),
      m_nRoot(0), m_nMessageCount(0), m_nPreviewSize(0), m_nAttachments(0)
{
}

CDlg_ViewFolderEmails::~CDlg_ViewFolderEmails()
{
    for (Row* p : m_rows)
        delete p;
}

// Makes a file name from a subject by dropping control characters and those Windows forbids. For a
// single message the text from the last dot on is replaced by the extension: "Re: v1.2" becomes
// "Re v1.eml". With several messages it is kept, giving "Re v1.2.eml".
CString CDlg_ViewFolderEmails::MessageFileName(CString subject, BOOL bSeveral)
{
    CString name;
    for (int i = 0; i < subject.GetLength(); ++i) {
        const char c = subject[i];
        // The cast keeps characters above 127, negative in a signed char, from counting as control
        // characters.
        if (strchr(":\\/*?<>|\"", c) != NULL || static_cast<unsigned char>(c) < 32)
            continue;
        name += c;
    }
    if (!bSeveral) {
        const int dot = name.ReverseFind('.');
        if (dot >= 0)
            name = name.Left(dot);
    }
    if (name.IsEmpty() || IsDeviceName(name))
        name = "_" + name;
    if (!bSeveral || !HasEmlExtension(name))
        name += ".eml";
    return name;
}

BOOL CDlg_ViewFolderEmails::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    CRect rect;
    GetDlgItem(IDC_VFE_LIST_PLACE)->GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_pList = new CCheckListCtrl;
    m_pList->Create(this, rect,
                    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, IDC_VFE_LIST);
    m_pList->AddColumn(Text(IDS_VFE_FROM), 100);
    m_pList->AddColumn(Text(IDS_VFE_SUBJECT), 150);
    m_pList->AddColumn(Text(IDS_VFE_ACCOUNT), 100);
    m_pList->AddColumn(Text(IDS_VFE_RECEIVED), 100);
    m_pList->SetCompareFunc(&CDlg_ViewFolderEmails::CompareRows);
    m_pList->m_bSortEnabled = TRUE;
    GetDlgItem(IDC_VFE_PREVIEW_PLACE)->GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_pPreview = new CHtmlCtrl;
    m_pPreview->CreateHtmlWnd(rect, this, IDC_VFE_PREVIEW, WS_CHILD | WS_VISIBLE | WS_BORDER);
    AddAnchor(GetDlgItem(IDOK)->m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_VFE_SAVE)->m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_VFE_PRINT)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_VFE_PRINT_PREVIEW)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    CenterWindow(GetDesktopWindow());
    Layout();
    // Needs the list created above, and sets the m_nMessageCount that the count text below shows.
    OpenFolder();
    m_strMessageCount.Format("%d Message(s)", m_nMessageCount);
    GetDlgItem(IDC_VFE_SAVE)->EnableWindow(FALSE);
    SetDlgItemText(IDC_VFE_FOLDER_NAME, m_strFolderName);
    SetDlgItemText(IDC_VFE_COUNT, m_strMessageCount);
    SetDlgItemText(IDC_VFE_FILE_NAME, m_strFileName);
    SetDlgItemText(IDC_VFE_FILE_SIZE, m_strFileSize);
    return TRUE;
}

void CDlg_ViewFolderEmails::OpenFolder()
{
    m_nMessageCount = 0;
    if (m_strFolderFile.IsEmpty() || !m_file.Open(m_strFolderFile, CFile::modeRead | CFile::shareDenyNone))
        return;
    // Set before the contents are read, so that OnDestroy closes the file even if reading it
    // fails.
    m_bOpen = TRUE;
    try {
        CDbx5Header header;
        header.Read(m_file);
        m_nRoot = header.GetDword(CDbx5Header::kMessageRoot);
        const DWORD count = header.GetDword(CDbx5Header::kMessageCount);
        // The header's count only once the tree behind it has been read.
        CDbx5IndexTree tree(m_file, m_nRoot, count);
        m_nMessageCount = static_cast<int>(tree.GetCount());
    } catch (const CDbx5Exception&) {
        // An unreadable file counts as empty, and a count of 0 makes ReadText refuse every index.
        m_nMessageCount = 0;
        return;
    }
    FillMessageList();
}

void CDlg_ViewFolderEmails::FillMessageList()
{
    CWaitCursor wait;
    m_pList->SetRedraw(FALSE);
    try {
        CDbx5IndexTree tree(m_file, m_nRoot, static_cast<DWORD>(m_nMessageCount));
        for (int i = 0; i < m_nMessageCount; ++i) {
            CDbx5MessageRecord record(m_file, tree.GetEntry(i));
            // m_rows owns the Row and the list item only borrows it. A time of 0 stays when the
            // record has no received date.
            Row* pRow = new Row{0, static_cast<DWORD>(i)};
            m_rows.push_back(pRow);
            // The item value stays 0 until the end of the loop body. If a field read throws before
            // that, the row has no Row: RowIndex returns -1 for it and CompareRows takes its time
            // as 0.
            const int row = m_pList->AddItem(record.GetFieldText(CDbx5MessageRecord::kSender), 0);
            if (record.HasField(CDbx5MessageRecord::kSubject))
                m_pList->SetItemText(record.GetFieldText(CDbx5MessageRecord::kSubject), row, 1);
            if (record.HasField(CDbx5MessageRecord::kAccount))
                m_pList->SetItemText(record.GetFieldText(CDbx5MessageRecord::kAccount), row, 2);
            FILETIME ft;
            if (record.GetFieldFileTime(CDbx5MessageRecord::kReceived, ft)) {
                const time_t t = FileTimeToTime(ft);
                pRow->received = static_cast<DWORD>(t);
                char text[64] = "";
                if (const struct tm* local = localtime(&t))
                    strftime(text, sizeof(text), "%m/%d/%Y %I:%M %p", local);
                m_pList->SetItemText(text, row, 3);
            }
            m_pList->SetItemValue(row, reinterpret_cast<DWORD_PTR>(pRow));
        }
    } catch (const CDbx5Exception&) {
        // The rows read so far stay.
    }
    m_pList->SetRedraw(TRUE);
}

// Sorts the received column by the stored time, not by its text, where "12/31/2003" would come
// after "01/01/2004". Other columns use the list's own comparison. Times 100 and 200 give -1
// ascending and 1 descending.
int CALLBACK CDlg_ViewFolderEmails::CompareRows(LPARAM lRow1, LPARAM lRow2, LPARAM lColumn)
{
    try {
        if (lColumn != 3)
            return CCheckListCtrl::CompareRows(lRow1, lRow2, lColumn);
        const Row* p1 = reinterpret_cast<const Row*>(reinterpret_cast<CCheckListRow*>(lRow1)->m_dwValue);
        const Row* p2 = reinterpret_cast<const Row*>(reinterpret_cast<CCheckListRow*>(lRow2)->m_dwValue);
        const DWORD t1 = p1 != NULL ? p1->received : 0;
        const DWORD t2 = p2 != NULL ? p2->received : 0;
        if (t1 == t2)
            return 0;
        const int ascending = t1 < t2 ? -1 : 1;
        return CCheckListCtrl::m_bSortDescending ? -ascending : ascending;
    } catch (...) {
        // No exception may pass through the sort that calls this function; the pair counts as
        // equal instead.
        return 0;
    }
}

void CDlg_ViewFolderEmails::Layout()
{
    if (m_pList == NULL || m_pPreview == NULL)
        return;
    CRect client;
    GetClientRect(&client);
    // For a client area of 600 by 510, work runs from 70 to 470 and h is 200. The list then covers
    // 70 to 250 and the preview 290 to 470; the lower half of the gap, 270 to 290, is the
    // HeaderBand.
    CRect work(client.left + 10, client.top + 70, client.right - 10, client.bottom - 40);
    const int h = work.Height() / 2;
    m_pList->MoveWindow(work.left, work.top, work.Width(), h - 20);
    m_pPreview->MoveWindow(work.left, work.bottom - h + 20, work.Width(), h - 20);
    Invalidate();
}

void CDlg_ViewFolderEmails::OnSize(UINT nType, int cx, int cy)
{
    CResizableDialog::OnSize(nType, cx, cy);
    Layout();
}

// The 20 pixels directly above the preview, in client coordinates. Taking them from the preview's
// window keeps the band in step with Layout.
CRect CDlg_ViewFolderEmails::HeaderBand() const
{
    CRect band;
    if (m_pPreview == NULL || m_pPreview->m_hWnd == NULL)
        return band;
    m_pPreview->GetWindowRect(&band);
    ScreenToClient(&band);
    return CRect(band.left, band.top - 20, band.right, band.top);
}

void CDlg_ViewFolderEmails::OnPaint()
{
    CResizableDialog::OnPaint();
    if (m_pPreview == NULL)
        return;
    CClientDC dc(this);
    const CRect band = HeaderBand();
    dc.FillSolidRect(band, theColors.GetColor(kGradientEndSlot));
    // Without a subject the band stays plain, with no size or attachment count either.
    if (m_strPreviewSubject.IsEmpty())
        return;
    CString left, right, count;
    AfxFormatString1(left, IDS_VFE_HEADER_SUBJECT, m_strPreviewSubject);
    count.Format("%d", m_nAttachments);
    AfxFormatString2(right, IDS_VFE_HEADER_SIZE, theGlobals.FormatSize(m_nPreviewSize), count);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(theColors.GetColor(kPanelTextSlot));
    CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    CRect half(band.left + 4, band.top, band.CenterPoint().x - 4, band.bottom);
    dc.DrawText(left, half, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    half = CRect(band.CenterPoint().x + 4, band.top, band.right - 4, band.bottom);
    dc.DrawText(right, half, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.SelectObject(pOld);
}

// Maps a list row to the message's index in the file, as the two differ once the list is sorted;
// -1 when the row has no Row.
int CDlg_ViewFolderEmails::RowIndex(int row) const
{
    const Row* pRow = reinterpret_cast<const Row*>(m_pList->GetItemValue(row));
    return pRow != NULL ? static_cast<int>(pRow->index) : -1;
}

void CDlg_ViewFolderEmails::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* pInfo = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Only a row that becomes the sole selection is previewed; deselecting or selecting several
    // leaves the current preview in place.
    if (pInfo->iItem >= 0 && (pInfo->uNewState & LVIS_SELECTED) && m_pList->GetSelectedCount() == 1) {
        InvalidateRect(HeaderBand());
        PreviewMessage(RowIndex(pInfo->iItem));
    }
    if (CWnd* pSave = GetDlgItem(IDC_VFE_SAVE))
        pSave->EnableWindow(m_pList->GetSelectedCount() > 0);
    *pResult = 0;
}

// FALSE means that the message could not be read; TRUE with bHasText FALSE means that its record
// has no text. The index tree is built anew from the file on each call, so only m_nRoot and
// m_nMessageCount must stay valid.
BOOL CDlg_ViewFolderEmails::ReadText(int index, std::string& text, BOOL& bHasText)
{
    bHasText = FALSE;
    if (!m_bOpen || index < 0 || index >= m_nMessageCount)
        return FALSE;
    try {
        CDbx5IndexTree tree(m_file, m_nRoot, static_cast<DWORD>(m_nMessageCount));
        CDbx5MessageRecord record(m_file, tree.GetEntry(index));
        if (!record.HasField(CDbx5MessageRecord::kText))
            return TRUE;
        CDbx5MessageText message(m_file, record.GetFieldInt(CDbx5MessageRecord::kText));
        message.RemoveCarriageReturns();
        text.assign(message.GetText(), message.m_nLength);
        bHasText = TRUE;
        return TRUE;
    } catch (const CDbx5Exception&) {
        return FALSE;
    }
}

void CDlg_ViewFolderEmails::PreviewMessage(int index)
{
    CWaitCursor wait;
    if (index < 0 || index >= m_nMessageCount)
        return;
    std::string text;
    BOOL bHasText = FALSE;
    // A failed read keeps the previous preview, its file and its header values.
    if (!ReadText(index, text, bHasText)) {
        InvalidateRect(HeaderBand());
        return;
    }
    // Cleared before the early returns below, so that a message without text does not keep the
    // previous subject and size.
    m_strPreviewSubject.Empty();
    m_nPreviewSize = 0;
    m_nAttachments = 0;
    CString path = theGlobals.GetTempFilePath(CString(), CString());
    // A dot counts only after the last backslash: "C:\a.b\tmp" becomes "C:\a.b\tmp.eml", and
    // "C:\t\x1.tmp" becomes "C:\t\x1.eml".
    const int dot = path.ReverseFind('.');
    if (dot > path.ReverseFind('\\'))
        path = path.Left(dot);
    path += ".eml";
    // Each new preview deletes the file of the one before; OnDestroy deletes the last.
    if (!m_strPreviewPath.IsEmpty())
        ::DeleteFileA(m_strPreviewPath);
    m_strPreviewPath = path;
    if (!bHasText)
        return;
    if (!theGlobals.WriteFileData(path, text.data(), static_cast<UINT>(text.size())))
        return;
    m_pPreview->Navigate2(path);
    const int row = m_pList->GetSelectedItem();
    if (row >= 0) {
        m_strPreviewSubject = m_pList->GetItemText(row, 1);
        m_nPreviewSize = static_cast<int>(text.size());
        // The count is the number of times this lower-case word occurs in the raw text; each
        // search resumes 10 characters on, the length of the word.
        for (size_t at = text.find("attachment"); at != std::string::npos; at = text.find("attachment", at + 10))
            m_nAttachments++;
        InvalidateRect(HeaderBand());
    }
}

BOOL CDlg_ViewFolderEmails::SaveMessage(CString path, int index)
{
    std::string text;
    BOOL bHasText = FALSE;
    if (!ReadText(index, text, bHasText))
        return FALSE;
    // A message without text is no failure: no file is written, and SaveSelected does not report
    // it.
    if (!bHasText)
        return TRUE;
    return theGlobals.WriteFileData(path, text.data(), static_cast<UINT>(text.size()));
}

// The target is a complete file path for one selected row but a folder for several, where each
// name comes from the subject column. Failed messages are collected and reported together at the
// end, so one failure does not stop the rest.
void CDlg_ViewFolderEmails::SaveSelected(const CString& target)
{
    CWaitCursor wait;
    CString failed;
    std::vector<int> rows;
    for (int row = 0; row < m_pList->GetItemCount(); ++row)
        if (m_pList->IsItemSelected(row))
            rows.push_back(row);
    for (int row : rows) {
        const int index = RowIndex(row);
        if (index < 0 || index >= m_nMessageCount)
            break;
        CString path = target;
        if (rows.size() > 1) {
            path = theGlobals.GetUniqueFileName(target + "\\" + MessageFileName(m_pList->GetItemText(row, 1), TRUE));
            if (!HasEmlExtension(path))
                path += ".eml";
        }
        if (!SaveMessage(path, index))
            failed += m_pList->GetItemText(row, 1) + "\n";
    }
    if (!failed.IsEmpty()) {
        CString text;
        AfxFormatString1(text, IDS_VFE_NOT_SAVED, failed);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
    }
}

void CDlg_ViewFolderEmails::OnSave()
{
    const int selected = static_cast<int>(m_pList->GetSelectedCount());
    // One message asks for a file name, several for a folder, matching how SaveSelected reads its
    // target.
    if (selected == 1) {
        const int row = m_pList->GetSelectedItem();
        if (RowIndex(row) < 0 || RowIndex(row) >= m_nMessageCount)
            return;
        CFileDialog dialog(FALSE, ".eml", MessageFileName(m_pList->GetItemText(row, 1), FALSE),
                           OFN_EXPLORER | OFN_OVERWRITEPROMPT, "e-mail (*.eml)|*.eml||", AfxGetMainWnd());
        if (dialog.DoModal() == IDOK)
            SaveSelected(dialog.GetPathName());
    } else if (selected > 1) {
        const CString folder = theGlobals.BrowseForFolder(CString());
        if (!folder.IsEmpty())
            SaveSelected(folder);
    }
}

void CDlg_ViewFolderEmails::OnPrint()
{
    if (m_pList == NULL || m_pPreview == NULL || m_pList->GetSelectedItem() < 0)
        return;
    CWaitCursor wait;
    // Prints the page the preview control holds, not a message read anew from the folder file.
    m_pPreview->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT);
}

void CDlg_ViewFolderEmails::OnPrintPreview()
{
    if (m_pList == NULL || m_pPreview == NULL || m_pList->GetSelectedItem() < 0)
        return;
    CWaitCursor wait;
    m_pPreview->ExecWB(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_DODEFAULT);
}

void CDlg_ViewFolderEmails::OnClose()
{
    // Closing the window gives the same result as the OK button.
    EndDialog(IDOK);
}

void CDlg_ViewFolderEmails::OnDestroy()
{
    CResizableDialog::OnDestroy();
    // The pointers become NULL after the deletion because Layout, OnPaint and the print handlers
    // test them.
    if (m_pPreview != NULL) {
        m_pPreview->DestroyWindow();
        delete m_pPreview;
        m_pPreview = NULL;
    }
    if (m_pList != NULL) {
        m_pList->DestroyWindow();
        delete m_pList;
        m_pList = NULL;
    }
    if (m_bOpen) {
        m_file.Close();
        m_bOpen = FALSE;
    }
    // The last preview file goes with the dialog.
    if (!m_strPreviewPath.IsEmpty())
        ::DeleteFileA(m_strPreviewPath);
    // The rows go after the list whose items point to them; clearing the vector keeps the
    // destructor from deleting them again.
    for (Row* p : m_rows)
        delete p;
    m_rows.clear();
}
