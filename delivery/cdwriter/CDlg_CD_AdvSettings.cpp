/*
 * Offers the write speeds the recorder reports for the disc in the drive and stores the picked one
 * in the job's data. The list is filled once, while the dialog opens, so the caller has to set the
 * recorder index before that. Entries carry their raw speed as item data, which lets OK read back
 * a number and leave the text alone. Speed 0 stands for the drive's own choice.
 */
#include "CDlg_CD_AdvSettings.h"

#include "CBackupManager.h"
#include "CGlobals.h"
#include "CRododEngine.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

const char kHelpTopic[] = "help/Backup/where%20to%20backup/CD-DVD/cd-dvd.htm";
// A unit whose speed the recording engine cannot set.
const DWORD kNoSpeedControlUnit = 0xFFFFFFFF;

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_CD_AdvSettings, CDialog)
    ON_MESSAGE(WM_HELP, &CDlg_CD_AdvSettings::OnHelpInfoMessage)
END_MESSAGE_MAP()

CDlg_CD_AdvSettings::CDlg_CD_AdvSettings(CWnd* pParent) : CDialog(IDD_CD_ADV_SETTINGS, pParent)
{
}

BOOL CDlg_CD_AdvSettings::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow(CWnd::GetDesktopWindow());
    // Shown and painted before the drive is queried, so the user sees the dialog while the disc is
    // being read.
    ShowWindow(SW_SHOW);
    UpdateWindow();
    FillSpeedCombo();
    return TRUE;
}

void CDlg_CD_AdvSettings::FillSpeedCombo()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDlg_CD_AdvSettings::FillSpeedCombo");
    CWaitCursor wait;
    CBackupManager& engine = theBackupManager;
    // A recorder that is gone offers nothing rather than a stranger's speeds.
    if (m_nUnitIndex < 0 || m_nUnitIndex >= engine.m_arrCDUnits.GetSize())
        return;
    const CDiscUnitInfo unit(*engine.m_arrCDUnits[m_nUnitIndex]);
    SetDlgItemText(IDC_CD_ADV_UNIT, unit.m_csDisplayText);
    // The combo stays empty here, so OnOK finds no selection and leaves the speed stored in the
    // job as it was.
    if (unit.m_dwUnitType == kNoSpeedControlUnit) {
        engine.ShowMessage(IDS_CD_NO_SPEED_CONTROL);
        return;
    }

    HWND hList = ::GetDlgItem(m_hWnd, IDC_CD_ADV_SPEED);
    CString driveChoice;
    driveChoice.LoadString(IDS_CD_DRIVE_SPEED);
    LRESULT first = ::SendMessageA(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(driveChoice.GetString()));
    ::SendMessageA(hList, CB_SETITEMDATA, first, 0);
    ::SendMessageA(hList, CB_SETCURSEL, first, 0);

    const CProjectDataManager& job = engine.m_ProjectDataManager;
    LRESULT remembered = CB_ERR;
    DWORD address = unit.m_dwUnitAddress;
    DWORD medium = 0;
    // Without a readable disc the drive's own choice stays the sole entry and m_nMediumType keeps
    // its 0.
    if (engine.m_CDEngine.GetDiscInfo2(&address, &medium, NULL, NULL, NULL)) {
        m_nMediumType = static_cast<int>(medium);
        CDWordArray speeds;
        engine.m_CDEngine.GetSpeedList(&address, speeds);
        for (INT_PTR i = 0; i < speeds.GetSize(); ++i) {
            const DWORD v = speeds[i];
            CString text;
            // Speeds are in hundredths of 1x: 1600 is shown as 16.0x.
            text.Format(" %2d.%1dx", static_cast<int>(v / 100), static_cast<int>(v % 100));
            LRESULT item = ::SendMessageA(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
            ::SendMessageA(hList, CB_SETITEMDATA, item, v);
            // The same number on another medium type is no match; the selection then falls back to
            // the drive's own choice.
            if (v == job.m_dwDiscCopyCache && job.m_nDiscCopyMediaType == m_nMediumType)
                remembered = item;
        }
    }
    if (::SendMessageA(hList, CB_GETCOUNT, 0, 0) > 0)
        ::SendMessageA(hList, CB_SETCURSEL, remembered != CB_ERR ? remembered : first, 0);
}

void CDlg_CD_AdvSettings::OnOK()
{
    HWND hList = ::GetDlgItem(m_hWnd, IDC_CD_ADV_SPEED);
    const LRESULT selected = ::SendMessageA(hList, CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR) {
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        const DWORD speed = static_cast<DWORD>(::SendMessageA(hList, CB_GETITEMDATA, selected, 0));
        job.m_dwDiscCopyCache = speed;
        // The drive's own choice belongs to no medium, so it is stored with type -1.
        job.m_nDiscCopyMediaType = speed != 0 ? m_nMediumType : -1;
    }
    CDialog::OnOK();
}

LRESULT CDlg_CD_AdvSettings::OnHelpInfoMessage(WPARAM, LPARAM)
{
    theGlobals.ShowHelp(kHelpTopic);
    return TRUE;
}
