#include "CKPage_ItemMyDocuments.h"

#include "CBackupManager.h"
#include "CDataMyDoc.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "DataViewItemPages.h"
#include "RestoreItemPages.h"
#include "resource.h"

namespace {

const int kBrowseImage = 19;

CDataMyDoc& MyDocuments()
{
    return theBackupManager.m_DataMyDoc;
}

}  // namespace

// Backup page.

CKPage_ItemMyDocuments::CKPage_ItemMyDocuments()
    : CKPageItem(IDD_ITEM_MYDOC, IDS_MYDOC_TITLE, "CKPage_ItemMyDocuments", KItemSelection::Tree, IDC_DESK_PLACE,
                 kCategory)
{
}

BOOL CKPage_ItemMyDocuments::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_TEXT)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_TOP_RIGHT);
    return TRUE;
}

void CKPage_ItemMyDocuments::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    CWaitCursor wait;
    MyDocuments().FillBackupData(m_tree.m_hWnd);
}

void CKPage_ItemMyDocuments::AddTotals(ULONGLONG& size, int& count)
{
    MyDocuments().GetSelectedSize(size, count);
}

// Restore page.

BEGIN_MESSAGE_MAP(CKPage_ItemMyDocumentsRes, CKPageItem)
    ON_BN_CLICKED(IDC_DESK_TO_DESKTOP, &CKPage_ItemMyDocumentsRes::OnTargetChanged)
    ON_BN_CLICKED(IDC_DESK_TO_OTHER, &CKPage_ItemMyDocumentsRes::OnTargetChanged)
    ON_BN_CLICKED(IDC_DESK_BROWSE, &CKPage_ItemMyDocumentsRes::OnBrowse)
END_MESSAGE_MAP()

CKPage_ItemMyDocumentsRes::CKPage_ItemMyDocumentsRes()
    : CKPageItem(IDD_ITEM_MYDOC_RES, IDS_MYDOC_TITLE, "CKPage_ItemMyDocumentsRes", KItemSelection::Tree,
                 IDC_DESK_PLACE, -1)
{
}

void CKPage_ItemMyDocumentsRes::DoDataExchange(CDataExchange* pDX)
{
    CKPageItem::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_DESK_TO_DESKTOP, m_nRestoreTo);
    DDX_Text(pDX, IDC_DESK_FOLDER, m_strFolder);
    DDX_Control(pDX, IDC_DESK_BROWSE, m_btnBrowse);
}

BOOL CKPage_ItemMyDocumentsRes::OnInitDialog()
{
    CKPageItem::OnInitDialog();
    theGlobals.StyleNavButton(&m_btnBrowse, kBrowseImage);
    AddAnchor(m_btnSelectAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnClearAll.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(m_btnBrowse.m_hWnd, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_PLACE)->m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_FOLDER)->m_hWnd, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(GetDlgItem(IDC_DESK_TO_DESKTOP)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    AddAnchor(GetDlgItem(IDC_DESK_TO_OTHER)->m_hWnd, ANCHOR_BOTTOM_LEFT);
    return TRUE;
}

void CKPage_ItemMyDocumentsRes::FillSelection()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("FillSelection"));
    MyDocuments().FillRestoreData(m_tree.m_hWnd);
}

void CKPage_ItemMyDocumentsRes::OnTargetChanged()
{
    UpdateData(TRUE);
    const BOOL bOther = m_nRestoreTo == 1;
    GetDlgItem(IDC_DESK_FOLDER)->EnableWindow(bOther);
    m_btnBrowse.EnableWindow(bOther);
    MyDocuments().m_bRestoreElsewhere = bOther;
    MyDocuments().m_strOtherLocation = m_strFolder;
}

void CKPage_ItemMyDocumentsRes::OnBrowse()
{
    const CString folder = theGlobals.BrowseForFolder(CString());
    if (folder.IsEmpty())
        return;
    m_strFolder = folder;
    UpdateData(FALSE);
    OnTargetChanged();
}

BOOL CKPage_ItemMyDocumentsRes::OnKillActive(int, UINT nNewTemplateID)
{
    if (nNewTemplateID != kStartRestorePage)
        return TRUE;
    OnTargetChanged();
    if (m_nRestoreTo == 1 && m_strFolder.IsEmpty()) {
        AfxMessageBox(IDS_INVALID_PATH, MB_OK);
        return FALSE;
    }
    return TRUE;
}

void RegisterMyDocumentsPages()
{
    DataViewItemPage backup = {};
    backup.templateId = IDD_ITEM_MYDOC;
    backup.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemMyDocuments); };
    SetDataViewItemPage(CDataMyDoc::kType, backup);
    RestoreItemPage restore;
    restore.templateId = IDD_ITEM_MYDOC_RES;
    restore.create = [] { return static_cast<CKPageDlg*>(new CKPage_ItemMyDocumentsRes); };
    restore.check = RestoreCheck::AskPage;
    SetRestoreItemPage(CDataMyDoc::kType, restore);
}
