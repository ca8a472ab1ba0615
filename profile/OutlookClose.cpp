/*
 * Fills a CMailProgramClose with Outlook's texts, settings and window finder, and reduces the
 * result of CloseMailProgram to whether the work may go on. That is also TRUE while the Open File
 * Manager is active, although Outlook then keeps running.
 */
#include <windows.h>

#include "CBackupManager.h"
#include "CDataOLManager.h"
#include "CDlg_AutoClose.h"
#include "CGlobals.h"
#include "MailProgramClose.h"
#include "resource.h"

BOOL IsOutlookRunning()
{
    return ::FindWindowA(NULL, "Microsoft Outlook") != NULL;
}

BOOL CloseOutlook(BOOL bUnattended)
{
    const CMRegistryData& settings = theGlobals.m_Registry;
    // Filled by position, so the values must follow the order of the struct's members.
    CMailProgramClose program = {CDlg_AutoClose::kOutlook,
                                 IDS_PROGRAM_OUTLOOK,
                                 IDS_OL_CLOSE_QUESTION,
                                 IDS_MAIL_CLOSE_CAPTION,
                                 settings.AutoCloseOL,
                                 settings.OLCloseTime,
                                 &CDlg_AutoClose::FindOutlookWindow};
    return MailProgramMayGoOn(CloseMailProgram(program, bUnattended, theBackupManager.IsOFMActive()));
}
