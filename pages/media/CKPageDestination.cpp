/*
 * Gives destination sub-pages a traced default for both ends of a visit: the job manager loads the
 * fields on activation, and LeaveWithJobData decides whether the page may be left.
 */
#include "CKPageDestination.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CTraceScope.h"

CKPageDestination::CKPageDestination(UINT nIDTemplate, UINT nTitleID, const char* lpszClassName)
    : CKPageFrame(nIDTemplate, KPageCaption::SubPage, nTitleID, lpszClassName)
{
}

void CKPageDestination::OnSetActive()
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnSetActive"));
    theBackupManager.m_ProjectDataManager.UpdateWndData();
}

BOOL CKPageDestination::OnKillActive(int, UINT)
{
    CTraceScope scope(theGlobals.m_pLogger, TraceName("OnKillActive"));
    return LeaveWithJobData();
}
