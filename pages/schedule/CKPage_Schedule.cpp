/*
 * Reports the schedule page to the wizard's side bar, lays out its caption and guards the way to
 * the start page. The job question is put only on that one move; other moves pass at once.
 */
#include "CKPage_Schedule.h"

#include "CCaptionPanel.h"
#include "CDlg_RunNowOrSave.h"
#include "CGlobals.h"
#include "CTraceScope.h"
#include "CWizardHost.h"
#include "resource.h"

namespace {

const UINT kStartPage = 2039;
const int kBackupPages = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CKPage_Schedule, CKPageFrame)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CKPage_Schedule::CKPage_Schedule()
    : CKPageFrame(IDD_SCHEDULE_PAGE, KPageCaption::TopLevel, IDS_WHERE_TO_BACKUP, "CKPage_Schedule")
{
}

void CKPage_Schedule::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    if (CWizardHost* pWizard = GetWizardHost())
        pWizard->UpdateSideBarPage(kBackupPages, IDD_SCHEDULE_PAGE);
}

// Of the question's answers, only IDOK lets the move go on; anything else keeps the page active.
BOOL CKPage_Schedule::OnKillActive(int, UINT nNewTemplateID)
{
    if (nNewTemplateID != kStartPage)
        return TRUE;
    CDlg_RunNowOrSave question(this);
    return question.DoModal() == IDOK;
}

// WM_SIZE can arrive before the dialog is initialised, hence the m_bInitDone test.
void CKPage_Schedule::OnSize(UINT nType, int cx, int cy)
{
    CKPageDlgBase::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED || !m_bInitDone)
        return;
    // Unlike the other top-level pages, the caption sits closer to the top.
    CCaptionPanel& caption = GetCaptionPanel();
    caption.SetTitleRect(5, 5, cx, 26);
    caption.SetRect(0, 0, cx, 30, FALSE);
    caption.PlaceHelpButton();
}
