// The restore stub carries no delivery: no upload library, mail client or
// recording engine is linked or loaded. The engine's backup side still names
// them, so the stub gives the engine these forms instead, each of which fails
// at once; the restore never reaches them.
#include <afxwin.h>

#include "CBackupManager.h"
#include "CDlg_CDCopy_Rodod.h"
#include "CDlg_EraseDisc.h"
#include "CRododEngine.h"
#include "resource.h"

namespace {

const int kUploadFailed = 42;

}  // namespace

int CBackupManager::Zip_UploadToFTP(CString)
{
    return kUploadFailed;
}

void CBackupManager::MapFTPSettings(CFTPSettings&, const CString&) {}

BOOL CBackupManager::AddFTPFiles(CFTPSettings&, const CString&)
{
    return FALSE;
}

BOOL CBackupManager::SendEmail(CString, int, CString, CString, CString, CString, CString, CString* error)
{
    if (error != NULL)
        error->Empty();
    return FALSE;
}

BOOL CBackupManager::SendReportMail(BOOL, int, int)
{
    return FALSE;
}

// The recording engine: there are no recorders.
CRododEngine::CRododEngine()
{
    memset(m_arrCurrentUnits, 0, sizeof(m_arrCurrentUnits));
}

CRododEngine::~CRododEngine() {}

int CRododEngine::Initialize()
{
    return 0;
}

BOOL CRododEngine::Uninitialize()
{
    return TRUE;
}

BOOL CRododEngine::EnumerateUnits()
{
    return FALSE;
}

BOOL CRododEngine::GetDiscInfo2(DWORD*, DWORD*, DWORD*, DWORD*, DWORD*)
{
    return FALSE;
}

BOOL CRododEngine::GetDiscSpace(DWORD*, ULONGLONG*, ULONGLONG*, ULONGLONG*)
{
    return FALSE;
}

// The disc dialogs end at once without writing or erasing anything.
BEGIN_MESSAGE_MAP(CDlg_CDCopy_Rodod, CDialog)
END_MESSAGE_MAP()

CDlg_CDCopy_Rodod::CDlg_CDCopy_Rodod(CWnd* pParent) : CDialog(IDD_CD_COPY, pParent) {}

INT_PTR CDlg_CDCopy_Rodod::DoModal()
{
    return IDCANCEL;
}

void CDlg_CDCopy_Rodod::SetSourcePath(CString) {}

BOOL CDlg_CDCopy_Rodod::OnInitDialog()
{
    EndDialog(IDCANCEL);
    return TRUE;
}

void CDlg_CDCopy_Rodod::OnOK()
{
    EndDialog(IDCANCEL);
}

void CDlg_CDCopy_Rodod::OnCancel()
{
    EndDialog(IDCANCEL);
}

BEGIN_MESSAGE_MAP(CDlg_EraseDisc, CDialog)
END_MESSAGE_MAP()

CDlg_EraseDisc::CDlg_EraseDisc(CWnd* pParent) : CDialog(IDD_ERASE_DISC, pParent) {}

void CDlg_EraseDisc::CheckSelectedDisc() {}

BOOL CDlg_EraseDisc::OnInitDialog()
{
    EndDialog(IDCANCEL);
    return TRUE;
}

void CDlg_EraseDisc::DoDataExchange(CDataExchange*) {}

void CDlg_EraseDisc::OnOK()
{
    EndDialog(IDCANCEL);
}

void CDlg_EraseDisc::OnCancel()
{
    EndDialog(IDCANCEL);
}
