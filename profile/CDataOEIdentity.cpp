#include "CDataOEIdentity.h"

#include "CBackupManager.h"
#include "CDlg_AutoClose.h"
#include "CGlobals.h"
#include "MailProgramClose.h"
#include "resource.h"

CDataOEIdentity::CDataOEIdentity(const CString& name, const CString& id)
    : m_strName(name), m_strId(id), m_bTaken(FALSE), m_pTarget(NULL)
{
}

void CDataOEIdentity::SetTargetIdentity(CDataOEIdentity* pIdentity)
{
    if (m_pTarget != NULL)
        m_pTarget->m_bTaken = FALSE;
    m_pTarget = pIdentity;
    if (m_pTarget != NULL)
        m_pTarget->m_bTaken = TRUE;
}

BOOL CloseOutlookExpress(BOOL bUnattended)
{
    const CMRegistryData& settings = theGlobals.m_Registry;
    CMailProgramClose program = {CDlg_AutoClose::kOutlookExpress,
                                 IDS_TREE_OUTLOOK_EXPRESS,
                                 IDS_OE_CLOSE_QUESTION,
                                 IDS_MAIL_CLOSE_CAPTION,
                                 settings.AutoCloseOE,
                                 settings.OECloseTime,
                                 &CDlg_AutoClose::FindOutlookExpressWindow};
    return MailProgramMayGoOn(CloseMailProgram(program, bUnattended, theBackupManager.IsOFMActive()));
}
