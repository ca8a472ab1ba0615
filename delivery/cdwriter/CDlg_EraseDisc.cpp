/*
 * Lets the user pick a recorder, checks its disc and erases it through the recording engine.
 * CheckSelectedDisc is the gate: it sets m_nSelectedUnit to a usable recorder index or to -1, and
 * the Erase handler starts only with a usable one. During the erase this window is the engine's
 * progress window, and its timer messages drive the engine's polling until the erase ends.
 * Messages are handled meanwhile, so m_bBusy keeps a second erase, a close and the normal cursor
 * out.
 */
#include "CDlg_EraseDisc.h"

#include "CBackupManager.h"
#include "CColorScheme.h"
#include "CGlobals.h"
#include "CRododEngine.h"
#include "resource.h"

UINT CDlg_EraseDisc::s_nAnimationPeriod = 55;

namespace {

const char kHelpTopic[] = "help/Backup/where%20to%20backup/CD-DVD/erasing.htm";
// The scheme's progress gradient pair.
const int kSlotProgressFirst = 19;
const int kSlotProgressSecond = 20;
// The controls disabled during an erase. IDCANCEL is among them, and OnCancel looks at its state
// to decide about Escape and the title bar.
const int kInputs[] = {IDC_ERASE_BUTTON, IDCANCEL, IDC_ERASE_UNIT, IDC_ERASE_MODE_QUICK, IDC_ERASE_MODE_FULL};

}  // namespace

BEGIN_MESSAGE_MAP(CDlg_EraseDisc, CDialog)
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_HELP, &CDlg_EraseDisc::OnHelpInfoMessage)
    ON_BN_CLICKED(IDC_ERASE_BUTTON, &CDlg_EraseDisc::OnEraseButton)
    ON_CBN_SELCHANGE(IDC_ERASE_UNIT, &CDlg_EraseDisc::OnSelChangeUnit)
END_MESSAGE_MAP()

CDlg_EraseDisc::CDlg_EraseDisc(CWnd* pParent) : CDialog(IDD_ERASE_DISC, pParent)
{
}

void CDlg_EraseDisc::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_ERASE_MODE_QUICK, m_nEraseMode);
}

BOOL CDlg_EraseDisc::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_ctlProgress.SubclassDlgItem(IDC_ERASE_PROGRESS, this);
    m_ctlProgress.SetGradientColorsEx(3, theColors[kSlotProgressFirst], theColors[kSlotProgressSecond],
                                      theColors[kSlotProgressFirst]);
    m_ctlProgress.SendMessage(PBM_SETRANGE32, 0, 100);
    m_ctlProgress.SetPos(100);
    m_ctlProgress.SetShape(NULL);
    m_ctlProgress.SetTextFormat(NULL, PBS_TEXTMASK);
    m_ctlProgress.ModifyBarStyle(0, PBS_SNAKE | PBS_RUBBER_BAR);
    ShowWindow(SW_SHOW);
    RedrawWindow();

    CBackupManager& engine = theBackupManager;
    // The engine has told the user why it cannot start.
    if (!engine.InitCDEngine()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    engine.DVD_InitCDDrives(FALSE);
    HWND hList = ::GetDlgItem(m_hWnd, IDC_ERASE_UNIT);
    // The item data holds the recorder index, so CheckSelectedDisc does not depend on the order of
    // the combo entries.
    for (INT_PTR i = 0; i < engine.m_arrCDUnits.GetSize(); ++i) {
        LRESULT item = ::SendMessageA(hList, CB_ADDSTRING, 0,
                                      reinterpret_cast<LPARAM>(engine.m_arrCDUnits[i]->m_csDisplayText.GetString()));
        ::SendMessageA(hList, CB_SETITEMDATA, item, static_cast<LPARAM>(i));
    }
    ::SendMessageA(hList, CB_SETCURSEL, 0, 0);
    CheckSelectedDisc();
    return TRUE;
}

void CDlg_EraseDisc::SetStatus(UINT stringId)
{
    CString text;
    text.LoadString(stringId);
    SetDlgItemText(IDC_ERASE_STATUS, text);
}

void CDlg_EraseDisc::EnableInputs(BOOL bEnable)
{
    for (int id : kInputs) {
        HWND hCtrl = ::GetDlgItem(m_hWnd, id);
        if (hCtrl != NULL)
            ::EnableWindow(hCtrl, bEnable);
    }
}

void CDlg_EraseDisc::CheckSelectedDisc()
{
    // Brings the mode radio buttons into m_nEraseMode as well; the Erase handler relies on this
    // call for the current mode.
    UpdateData(TRUE);
    CBackupManager& engine = theBackupManager;
    HWND hList = ::GetDlgItem(m_hWnd, IDC_ERASE_UNIT);
    HWND hErase = ::GetDlgItem(m_hWnd, IDC_ERASE_BUTTON);
    // Cleared first, so the early return and both refusals below leave no unit selected.
    m_nSelectedUnit = -1;
    const LRESULT selected = ::SendMessageA(hList, CB_GETCURSEL, 0, 0);
    const INT_PTR index =
        selected != CB_ERR ? static_cast<INT_PTR>(::SendMessageA(hList, CB_GETITEMDATA, selected, 0)) : -1;
    if (index < 0 || index >= engine.m_arrCDUnits.GetSize()) {
        ::EnableWindow(hErase, FALSE);
        return;
    }
    // A local copy, because the engine takes the address by pointer.
    DWORD address = engine.m_arrCDUnits[index]->m_dwUnitAddress;
    DWORD erasable = 0;
    if (!engine.m_CDEngine.GetDiscInfo(&address, NULL, NULL, &erasable, NULL, NULL, NULL)) {
        ::EnableWindow(hErase, FALSE);
        SetStatus(IDS_CD_DISC_UNREADABLE);
    } else if (!erasable) {
        ::EnableWindow(hErase, FALSE);
        SetStatus(IDS_CD_NOT_REWRITABLE);
    } else {
        m_nSelectedUnit = static_cast<int>(index);
        ::EnableWindow(hErase, TRUE);
        SetStatus(IDS_CD_READY_TO_ERASE);
    }
}

void CDlg_EraseDisc::OnSelChangeUnit()
{
    CheckSelectedDisc();
}

void CDlg_EraseDisc::OnEraseButton()
{
    if (m_bBusy)
        return;
    // The disc may have been changed since the drive was selected, so it is read again just before
    // the erase.
    CheckSelectedDisc();
    if (m_nSelectedUnit < 0)
        return;
    CBackupManager& engine = theBackupManager;
    CRododEngine& cd = engine.m_CDEngine;
    EnableInputs(FALSE);
    SetStatus(IDS_CD_ERASING);
    // Set before EraseDisc, which dispatches messages while it waits; handlers called from there
    // must already see the dialog as busy.
    m_bBusy = TRUE;
    m_ctlProgress.SetAnimationStep(2);
    m_ctlProgress.SetTimer(GRADIENT_ANIMATION_TIMER, s_nAnimationPeriod, NULL);

    // Must come before EraseDisc: the engine starts its timer on this window, and OnTimer answers
    // it with UpdateProgress.
    cd.SetWindow(m_hWnd);
    const BOOL bErased = cd.EraseDisc(engine.m_arrCDUnits[m_nSelectedUnit]->m_dwUnitAddress, m_nEraseMode != 0);
    m_bBusy = FALSE;
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL && pMain != this)
        pMain->EndWaitCursor();
    m_ctlProgress.KillTimer(GRADIENT_ANIMATION_TIMER);

    if (bErased) {
        AfxMessageBox(IDS_CD_ERASE_DONE, MB_OK | MB_ICONINFORMATION);
        m_bErased = TRUE;
        // Posted, so this handler returns before the dialog ends. OnOK accepts it because
        // m_bErased is already set; the inputs stay disabled until then.
        PostMessage(WM_COMMAND, IDOK);
        return;
    }
    AfxMessageBox(IDS_CD_ERASE_FAILED, MB_OK | MB_ICONERROR);
    // Enables everything first, then lets the disc check turn Erase off again if the disc cannot
    // be used. The other order would leave Erase enabled for an unsuitable disc.
    EnableInputs(TRUE);
    CheckSelectedDisc();
}

void CDlg_EraseDisc::OnOK()
{
    // Only a finished erase closes the dialog this way, never the Enter key.
    if (m_bErased)
        EndDialog(IDOK);
}

void CDlg_EraseDisc::OnCancel()
{
    // Escape and the title bar close only what Cancel could close.
    HWND hCancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    if (!m_bBusy && hCancel != NULL && ::IsWindowEnabled(hCancel))
        CDialog::OnCancel();
}

void CDlg_EraseDisc::OnTimer(UINT_PTR nIDEvent)
{
    // This poll is what notices the end of the erase and lets EraseDisc return.
    if (nIDEvent == kDiscTimerId)
        theBackupManager.m_CDEngine.UpdateProgress();
    Default();
}

BOOL CDlg_EraseDisc::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Returning TRUE stops further processing, which would otherwise put the normal cursor back on
    // each mouse move.
    if (m_bBusy) {
        ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        return TRUE;
    }
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

LRESULT CDlg_EraseDisc::OnHelpInfoMessage(WPARAM, LPARAM)
{
    theGlobals.ShowHelp(kHelpTopic);
    return TRUE;
}

void CDlg_EraseDisc::OnDestroy()
{
    CRododEngine& cd = theBackupManager.m_CDEngine;
    // Detaches the engine from this window, but leaves it alone if another window has been set
    // since.
    if (cd.GetWindow() == m_hWnd)
        cd.SetWindow(NULL);
    CDialog::OnDestroy();
}
