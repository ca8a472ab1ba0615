// The main window's menu commands, keyboard commands and help topics.
#include "CQXRProDlg.h"

#include <string.h>

#include "CBackupManager.h"
#include "CDlg_About.h"
#include "CDlg_ImageChoice.h"
#include "CGlobals.h"
#include "CKPageDlg.h"
#include "CLogger.h"
#include "COutsideActions.h"
#include "CProjectData.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "LaterDialogs.h"
#include "SideBarPanels.h"
#include "resource.h"

namespace {

// Home-page commands.
const UINT kHomeBackup = 2000;
// These are WM_COMMAND ids handled by the home page, not page ids, though the numbers overlap:
// 2001 here is a command, while kHomePage's 2001 is a template id. Never pass one of them to
// GoToPage.
const UINT kHomeRestore = 2001;
const UINT kHomeCatalogue = 2002;
const UINT kHomeModifyJob = 2003;
const UINT kHomeSchedule = 2089;
// The catalogue's answer that restores the chosen items.
const int kCatalogueRestore = 2000;

struct HelpTopic
{
    UINT id;
    const char* topic;
};

// RunCommand searches this table before its switch, so an id listed here would hide a case with
// the same id there. Two ids may share a topic, as 32872 and 32876 do.
const HelpTopic kHelpTopics[] = {
    {32796, "help/Backup/The%20Backup%20Job/newjob.htm"},
    {32797, "help/Backup/The%20Backup%20Job/KRunScript/about.htm"},
    {32858, "help/Backup/The%20Backup%20Job/edit.htm"},
    {32859, "help/Backup/EXE/howtoexe.htm"},
    {32860, "help/Backup/Managing%20open%20files/openfiles.htm"},
    {32861, "help/Backup/The%20Backup%20Job/purging.htm"},
    {32862, "help/Backup/where%20to%20backup/changing.htm"},
    {32863, "help/Backup/where%20to%20backup/CD-DVD/cd-dvd.htm"},
    {32864, "help/Backup/where%20to%20backup/Local/local.htm"},
    {32865, "help/Backup/where%20to%20backup/FTP/ftp.htm"},
    {32866, "help/Backup/quickbackup.htm"},
    {32867, "help/Backup/The%20Backup%20Job/shortcut.htm"},
    {32868, "help/Restore/restore.htm"},
    {32869, "help/Restore/My%20Profile/oe.htm"},
    {32870, "help/Restore/My%20Profile/outlookres.htm"},
    {32871, "help/Restore/My%20Profile/oeview.htm"},
    {32872, "help/Cataloging/extract.htm"},
    {32873, "help/Restore/select.htm"},
    {32874, "help/howto.htm"},
    {32875, "help/Backup/Scheduling%20Unattended%20Backups/howtosched.htm"},
    {32876, "help/Cataloging/extract.htm"},
};

// Pages on which the Ctrl shortcuts for the backup steps work. Page 2039 is a target of Ctrl+5 but
// is not listed, so on that page the shortcuts do nothing.
const UINT kBackupPages[] = {2002, 2022, 2031, 2033, 2174, 2186, 2243};

BOOL IsBackupPage(UINT pageId)
{
    for (UINT id : kBackupPages) {
        if (id == pageId)
            return TRUE;
    }
    return FALSE;
}

}  // namespace

BOOL CQXRProDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menu items and keys (code 0 or 1 without a control); control
    // notifications go their own way.
    if (lParam == 0 && HIWORD(wParam) <= 1 && RunCommand(LOWORD(wParam)))
        return TRUE;
    // An id that RunCommand does not know still has to reach the usual MFC command routing.
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CQXRProDlg::Confirm(UINT stringId)
{
    if (GetCurrentPageId() == kHomePage)
        return TRUE;
    return AfxMessageBox(stringId, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// Sending runs the command before this returns; posting lets the caller finish first. Without a
// home page window the command is logged and dropped, and the caller is not told.
void CQXRProDlg::SendToHomePage(UINT command, BOOL post)
{
    HWND hHome = m_Pages.GetSafeHwnd() != NULL ? m_Pages.GetPageDlgHandle(kHomePage) : NULL;
    if (hHome == NULL) {
        if (theGlobals.m_pLogger != NULL)
            theGlobals.m_pLogger->Log(CLogger::LOG_INFO, "No home page for its command");
        return;
    }
    if (post)
        ::PostMessageA(hHome, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    else
        ::SendMessageA(hHome, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// TRUE means that the id was recognised, not that something was done: a cancelled question or a
// dropped home-page command also gives TRUE. FALSE comes from the default case alone and makes
// OnCommand pass the message on.
BOOL CQXRProDlg::RunCommand(UINT id)
{
    for (const HelpTopic& help : kHelpTopics) {
        if (help.id == id) {
            theGlobals.ShowHelp(help.topic);
            return TRUE;
        }
    }
    switch (id) {
    case ID_CMD_BACKUP:
        if (Confirm(IDS_CONFIRM_BACKUP))
            SendToHomePage(kHomeBackup, FALSE);
        return TRUE;
    case ID_CMD_RESTORE:
        if (Confirm(IDS_CONFIRM_RESTORE))
            SendToHomePage(kHomeRestore, FALSE);
        return TRUE;
    case ID_CMD_EXIT:
        SendMessage(WM_CLOSE);
        return TRUE;
    case ID_CMD_TEST:
        RunLaterDialog(LaterDialog::Test);
        return TRUE;
    case ID_CMD_HELP:
        theGlobals.ShowHelp(CString());
        return TRUE;
    case ID_CMD_WELCOME:
        RunLaterDialog(LaterDialog::Welcome);
        return TRUE;
    case ID_CMD_SCHEDULE:
        RunLaterDialog(LaterDialog::Scheduler);
        return TRUE;
    case ID_CMD_EXTRACT_EXE:
        RunLaterDialog(LaterDialog::ExtractFromExe);
        return TRUE;
    case ID_CMD_ERASE_DISC:
        RunLaterDialog(LaterDialog::EraseDisc);
        return TRUE;
    case ID_CMD_UNINSTALL:
        RunLaterDialog(LaterDialog::Uninstall);
        return TRUE;
    // When the job page 2002 is current and its inner page host shows page 2009, the command goes
    // to that page as 2010. In every other situation one of the lookups yields NULL and the
    // separate dialog opens.
    case ID_CMD_MANAGE_JOBS: {
        HWND hJobPage = GetCurrentPageId() == 2002 ? m_Pages.GetPageDlgHandle(2002) : NULL;
        // FromHandlePermanent finds only windows with a lasting C++ object and makes no temporary
        // wrapper. The cast below is unchecked, so control 0xFFFF of page 2002 has to be a
        // CKPropertiesPages.
        CWnd* pJobPage = hJobPage != NULL ? CWnd::FromHandlePermanent(hJobPage) : NULL;
        CKPropertiesPages* pInner =
            pJobPage != NULL ? static_cast<CKPropertiesPages*>(pJobPage->GetDlgItem(0xFFFF)) : NULL;
        HWND hEdit = pInner != NULL && pInner->GetCurrentPageDlg() == 2009 ? pInner->GetPageDlgHandle(2009) : NULL;
        if (hEdit != NULL)
            ::SendMessageA(hEdit, WM_COMMAND, MAKEWPARAM(2010, 0), 0);
        else
            RunLaterDialog(LaterDialog::ManageJobs);
        return TRUE;
    }
    case ID_CMD_PREFERENCES:
        RunLaterDialog(LaterDialog::Preferences);
        return TRUE;
    // These ids count as handled without doing anything, which keeps them away from
    // CDialog::OnCommand.
    case ID_CMD_NONE_1:
    case ID_CMD_NONE_2:
    case ID_CMD_NONE_3:
    case ID_CMD_NONE_4:
    case ID_CMD_NONE_5:
        return TRUE;
    case ID_CMD_WEB_SITE:
        theGlobals.OpenURL(kMakerWebSite, FALSE);
        return TRUE;
    case ID_CMD_ABOUT:
        ShowAboutBox();
        return TRUE;
    case ID_CMD_SUPPORT:
        theGlobals.OpenURL(kMakerSupportPage, FALSE);
        return TRUE;
    case ID_CMD_HOME_CATALOGUE:
        SendToHomePage(kHomeCatalogue, FALSE);
        return TRUE;
    case ID_CMD_MY_BACKUPS: {
        const CString folder = GetDefaultBackupFolder();
        // The folder may not exist yet, so it is created before it is shown.
        CreateFolder(folder);
        theGlobals.ExploreFolder(folder);
        return TRUE;
    }
    case ID_CMD_RESTORE_OPEN:
        // The question comes before the pages and the side bar are touched, so Cancel leaves the
        // running wizard as it was.
        if (!Confirm(IDS_CONFIRM_RESTORE))
            return TRUE;
        ResetPages(0);
        UpdateSideBar(2, FALSE);
        // The host has no page 2257: the backup is opened on the choose-backup page.
        GoToPage(2054);
        return TRUE;
    case ID_CMD_CATALOGUE:
        // Only the answer 2000 starts a restore; after any other result the current page and side
        // bar stay.
        if (RunLaterDialog(LaterDialog::Catalogue) == kCatalogueRestore) {
            ResetPages(0);
            UpdateSideBar(2, FALSE);
            GoToPage(2058);
        }
        return TRUE;
    case ID_CMD_IMPORT:
        theBackupManager.LaunchImportTool(CString());
        return TRUE;
    default:
        return FALSE;
    }
}

// Tries the Alt keys, then the Ctrl keys, then F1. An Alt key that finds no match falls through,
// so with both modifiers down it can still match a Ctrl key. FALSE leaves the key to the
// application's normal handling.
BOOL CQXRProDlg::HandleAccelerator(UINT virtualKey)
{
    const BOOL alt = s_fnIsKeyDown(VK_MENU);
    const BOOL ctrl = s_fnIsKeyDown(VK_CONTROL);
    const UINT page = GetCurrentPageId();

    if (alt) {
        switch (virtualKey) {
        case VK_LEFT:
            m_Pages.GoPreviousPage();
            return TRUE;
        case VK_RIGHT:
            m_Pages.GoNextPage();
            return TRUE;
        // Alt+K is swallowed without an action.
        case 'K':
            return TRUE;
        case VK_F4:
            SendMessage(WM_CLOSE);
            return TRUE;
        default:
            break;
        }
        // These letters act on the home page alone. On other pages they fall through, and unless
        // Ctrl is down too the key is reported as unused.
        if (page == kHomePage) {
            UINT command = 0;
            switch (virtualKey) {
            case 'B': command = kHomeBackup; break;
            case 'R': command = kHomeRestore; break;
            case 'C': command = kHomeCatalogue; break;
            case 'E': command = kHomeModifyJob; break;
            case 'S': command = kHomeSchedule; break;
            case 'Q': {
                // GetPanelWnd gives NULL unless the side bar is in view 0, and the key is then
                // swallowed. Otherwise the message imitates a click on the saved-jobs button; it
                // is posted because that handler runs a popup menu, which should not start inside
                // the key handling.
                HWND hTools = m_SideBar.GetPanelWnd(IDD_PANEL_TOOLS);
                if (hTools != NULL)
                    ::PostMessageA(hTools, WM_COMMAND, MAKEWPARAM(IDC_TOOLS_SAVED_JOBS, BN_CLICKED),
                                   (LPARAM)::GetDlgItem(hTools, IDC_TOOLS_SAVED_JOBS));
                return TRUE;
            }
            default: break;
            }
            if (command != 0) {
                SendToHomePage(command, TRUE);
                return TRUE;
            }
        }
    }
    if (ctrl) {
        switch (virtualKey) {
        case 'A': {
            CDlg_ImageChoice choice;
            choice.DoModal();
            return TRUE;
        }
        case 'G':
            GetOutsideActions().Execute(NULL, "open", theGlobals.GetSharedFolder("KelvaneUpdateA.exe"), NULL,
                                        SW_SHOWNORMAL);
            return TRUE;
        case 'P':
            // Going through RunCommand keeps the key and the menu item on one path.
            RunCommand(ID_CMD_PREFERENCES);
            return TRUE;
        case 'T':
            RunCommand(ID_CMD_TEST);
            return TRUE;
        default:
            break;
        }
        if (IsBackupPage(page)) {
            // Zero means that no digit matched, which works because no page has the id 0.
            UINT target = 0;
            switch (virtualKey) {
            // Same choice as the side bar's OnJobInfo: with a loaded job Ctrl+1 leads to 2243,
            // without one to 2002.
            case '1': target = theBackupManager.m_ProjectDataManager.m_dwLoadedJob ? 2243 : 2002; break;
            case '2': target = 2174; break;
            case '3': target = 2022; break;
            case '4': target = 2033; break;
            case '5': target = 2039; break;
            case '6': target = 2031; break;
            case '7': target = 2186; break;
            // On the job page both keep their meaning in its edit fields.
            case 'S':
                if (page == 2002)
                    return FALSE;
                // The result can be ignored, since SaveCurrentJob reports a failure itself.
                SaveCurrentJob();
                return TRUE;
            case 'C':
                if (page == 2002)
                    return FALSE;
                // The scheduler is given the job by name, so it opens only once the job has been
                // saved.
                if (SaveCurrentJob())
                    RunLaterDialog(LaterDialog::Scheduler, theBackupManager.m_ProjectDataManager.GetJobName());
                return TRUE;
            case 'H':
                // The two job pages lead home at once; the || skips the question for them. The key
                // counts as used even after Cancel.
                if (page == 2002 || page == 2243 ||
                    AfxMessageBox(IDS_CONFIRM_HOME, MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                    GoToPage(kHomePage);
                return TRUE;
            default:
                break;
            }
            if (target != 0) {
                // Posted, so the page switch happens after this key has been dealt with; the page
                // id travels in lParam.
                m_Pages.PostMessage(WM_KPAGES_GOTOPAGE, 0, (LPARAM)target);
                return TRUE;
            }
        }
    }
    if (virtualKey == VK_F1) {
        theGlobals.ShowHelp(CString());
        return TRUE;
    }
    return FALSE;
}

// Takes over the memory block in lParam and frees it, even when it cannot be locked or its text is
// not understood. The sender must not free or use it afterwards.
LRESULT CQXRProDlg::OnLinkCommand(WPARAM, LPARAM lParam)
{
    HGLOBAL hBlock = (HGLOBAL)lParam;
    if (hBlock == NULL)
        return 0;
    CString text;
    if (const char* p = static_cast<const char*>(::GlobalLock(hBlock))) {
        // The length is capped by the block size, so a text without a terminating zero is not read
        // past its end.
        text = CString(p, static_cast<int>(strnlen(p, ::GlobalSize(hBlock))));
        ::GlobalUnlock(hBlock);
    }
    ::GlobalFree(hBlock);
    // "KEVENT:<keyword>:<path>"
    const int first = text.Find(':');
    // A missing first colon also gives -1 here, so the one test below covers both colons.
    const int second = first >= 0 ? text.Find(':', first + 1) : -1;
    if (second < 0)
        return 0;
    const CString keyword = text.Mid(first + 1, second - first - 1);
    if (keyword.CompareNoCase("KHelp") != 0)
        return 0;
    // "KEVENT:" has 7 characters and "KHelp:" 6, so the path starts at index 13. From
    // "KEVENT:KHelp:help/my%20page.htm" this leaves "help/my page.htm" after the replacement;
    // other escapes stay as they are.
    CString path = text.Mid(13);
    path.Replace("%20", " ");
    theGlobals.ShowHelp(path);
    return 0;
}
