/*
 * Fills the details page from the selected program and colours its restore note. SetProgram writes
 * the texts and works out m_bFileMissing; OnCtlColor reads that flag whenever the note is painted,
 * so the flag carries the result from selection to drawing.
 */
#include "CKPage_MyProgramsResDetails.h"

#include "AppResource.h"
#include "CDataApplicationObject.h"
#include "UtilityLook.h"

namespace extractor {

namespace {

const UINT kName = 1120;
const UINT kVersion = 1121;
const UINT kHomePage = 1113;
const UINT kRestoreInfo = 1123;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_MyProgramsResDetails, CKPage_MyProgramsResInfo)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKPage_MyProgramsResDetails::CKPage_MyProgramsResDetails()
    : CKPage_MyProgramsResInfo(IDD_X_PROGRAM_DETAILS), m_pProgram(NULL), m_bFileMissing(FALSE)
{
}

void CKPage_MyProgramsResDetails::SetProgram(CDataApplicationObject* pProgram)
{
    m_pProgram = pProgram;
    // Without a window only the pointer is kept, and nothing here fills the texts later, so call
    // this again once the page is created.
    if (pProgram == NULL || GetSafeHwnd() == NULL)
        return;
    SetDlgItemText(kName, pProgram->m_csName);
    CString version;
    AfxFormatString1(version, IDS_X_PROGRAM_VERSION, pProgram->m_csMinVersion);
    SetDlgItemText(kVersion, version);
    SetDlgItemText(kHomePage, pProgram->m_csZadaPageText.IsEmpty() ? pProgram->m_csZadaPageURL
                                                                   : pProgram->m_csZadaPageText);
    SetDlgItemText(kRestoreInfo, pProgram->m_csRestoreNote);
    m_bFileMissing = pProgram->m_bPathMustExist &&
                     ::GetFileAttributesA(pProgram->m_csProgramFile) == INVALID_FILE_ATTRIBUTES;
    // The note was set while the flag still held the previous program's result, so a repaint is
    // needed to ask for the colour again.
    Invalidate();
}

HBRUSH CKPage_MyProgramsResDetails::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH hBrush = CKPage_MyProgramsResInfo::OnCtlColor(pDC, pWnd, nCtlColor);
    if (pWnd != NULL && pWnd->GetDlgCtrlID() == static_cast<int>(kRestoreInfo))
        pDC->SetTextColor(m_bFileMissing ? RGB(255, 0, 0) : RGB(0, 0, 0));
    return hBrush;
}

}  // namespace extractor
