/*
 * Runs template-based dialogs, modal and modeless. Create and DoModal both load the template and
 * meet in CreateDlgIndirect, which ties the object to the new window; WM_INITDIALOG then leads to
 * OnInitDialog, which fills the controls. DoModal first puts the dialog to AfxPrompt and, if told
 * to show it, disables the owner and runs a message loop over a window created modeless. EndDialog
 * ends that loop through the modal bits in m_nFlags. OnOK saves the controls before ending, and
 * commands the dialog does not handle go on to its parent, thread and application.
 */
#include "afxwin.h"
#include "afxcmn.h"
#include "afxwndstate.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <typeinfo>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

namespace {

// Reads a template's caption: both template forms, bounds-checked.
class TemplateReader
{
public:
    // Keeps the pointer without copying, so the template bytes must outlive the reader.
    TemplateReader(const BYTE* p, DWORD size) : m_p(p), m_size(size) {}

    CString Caption()
    {
        WORD w0 = Word(0);
        WORD w1 = Word(2);
        // DLGTEMPLATEEX: version 1, signature 0xFFFF, help id, ex style,
        // style, item count, x, y, cx, cy. DLGTEMPLATE: style, ex style, item
        // count, x, y, cx, cy.
        const DWORD kExHeaderSize = 26;
        const DWORD kHeaderSize = 18;
        // The fixed fields add up to 2+2+4+4+4+2+8 = 26 bytes in the extended form and 4+4+2+8 =
        // 18 in the plain one. The menu field starts right after them.
        m_off = (w0 == 1 && w1 == 0xFFFF) ? kExHeaderSize : kHeaderSize;
        SkipSzOrOrd();  // menu
        SkipSzOrOrd();  // window class
        std::wstring title;
        for (;;) {
            WORD ch = Word(m_off);
            if (!m_ok || ch == 0)
                break;
            title += static_cast<wchar_t>(ch);
            m_off += 2;
        }
        // A template that ends too early gives an empty caption, not a partial one.
        return m_ok ? CString(title.c_str()) : CString();
    }

private:
    // A sz_Or_Ord field: 0 (none), 0xFFFF and an ordinal, or a string.
    void SkipSzOrOrd()
    {
        WORD w = Word(m_off);
        if (w == 0) {
            m_off += 2;
        } else if (w == 0xFFFF) {
            m_off += 4;
        } else {
            // A string "AB" takes 6 bytes: two units here, then the terminator below. The m_ok
            // test stops the loop at the end of the data.
            while (m_ok && Word(m_off) != 0)
                m_off += 2;
            m_off += 2;
        }
    }

    WORD Word(DWORD off)
    {
        // Subtracting instead of adding 2 to off avoids wrap-around, and needs off > m_size tested
        // first. With 20 bytes, offset 18 is read and 19 is refused. Once m_ok is false, later
        // reads give 0 too.
        if (!m_ok || off > m_size || m_size - off < 2) {
            m_ok = false;
            return 0;
        }
        WORD w;
        // Copied bytewise, so the data needs no particular alignment.
        memcpy(&w, m_p + off, 2);
        return w;
    }

    const BYTE* m_p;
    DWORD m_size;
    DWORD m_off = 0;
    bool m_ok = true;
};

}  // namespace

CDialog::CDialog() : m_lpszTemplateName(NULL), m_nIDHelp(0), m_pParentWnd(NULL)
{
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

// Only the pointer is stored, so the name must stay valid as long as the dialog may use it.
CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_nIDHelp(0), m_pParentWnd(pParentWnd)
{
}

HWND CDialog::PreModal() const
{
    HWND hWnd = m_pParentWnd->GetSafeHwnd();
    if (hWnd == NULL) {
        CWnd* pMain = AfxGetMainWnd();
        // The dialog may itself be the main window and cannot be its own owner.
        if (pMain != this)
            hWnd = pMain->GetSafeHwnd();
    }
    // A child window cannot own a dialog, so this climbs to the top-level window. Its last active
    // popup is then taken, which places the new dialog above one already open.
    while (hWnd != NULL && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    if (hWnd != NULL)
        hWnd = ::GetLastActivePopup(hWnd);
    return hWnd;
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, HWND hWndParent, HINSTANCE hInst)
{
    if (m_hWnd != NULL || lpDialogTemplate == NULL)
        return FALSE;
    // A template may hold any common control; their classes must exist first.
    AfxInitCommonControls(ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES |
                          ICC_INTERNET_CLASSES | ICC_PAGESCROLLER_CLASS | ICC_NATIVEFNTCTL_CLASS);
    // Set before creation because messages, WM_INITDIALOG among them, arrive before the create
    // call returns. A failure takes it back.
    m_nFlags |= WF_ISDIALOG;
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(hInst, lpDialogTemplate, hWndParent, AfxDlgProc, 0);
    // Done on failure as well, so the hook does not stay set for the next window created.
    AfxUnhookWindowCreate();
    if (hWnd == NULL) {
        m_nFlags &= ~WF_ISDIALOG;
        return FALSE;
    }
    return TRUE;
}

// Does not set m_lpszTemplateName; while that is NULL, OnInitDialog skips ExecuteDlgInit.
BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    m_pParentWnd = pParentWnd;
    HWND hWndParent = pParentWnd->GetSafeHwnd();
    return CreateDlgIndirect(lpDialogTemplate, hWndParent, hInst != NULL ? hInst : AfxGetResourceHandle());
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    // Stored before the window exists, since OnInitDialog looks up the initialisation data by this
    // name during creation.
    m_lpszTemplateName = lpszTemplateName;
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    m_pParentWnd = pParentWnd;
    HWND hWndParent = pParentWnd->GetSafeHwnd();
    if (hWndParent == NULL) {
        CWnd* pMain = AfxGetMainWnd();
        if (pMain != this)
            hWndParent = pMain->GetSafeHwnd();
    }
    HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, RT_DIALOG);
    HRSRC hRes = ::FindResourceA(hInst, lpszTemplateName, RT_DIALOG);
    HGLOBAL hTemplate = hRes != NULL ? ::LoadResource(hInst, hRes) : NULL;
    if (hTemplate == NULL)
        return FALSE;
    return CreateDlgIndirect(static_cast<LPCDLGTEMPLATE>(::LockResource(hTemplate)), hWndParent, hInst);
}

CString CDialog::DescribeTemplate() const
{
    CString text;
    if (IS_INTRESOURCE(m_lpszTemplateName))
        text.Format("%s (template %u)", AfxTypeName(typeid(*this)).GetString(),
                    static_cast<UINT>(reinterpret_cast<UINT_PTR>(m_lpszTemplateName)));
    else
        text.Format("%s (template \"%s\")", AfxTypeName(typeid(*this)).GetString(),
                    m_lpszTemplateName != NULL ? m_lpszTemplateName : "");
    return text;
}

// Returns the value given to EndDialog, the answer from AfxPrompt if no window is to be shown, or
// -1 if the template or window cannot be had.
INT_PTR CDialog::DoModal()
{
    HINSTANCE hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC hRes = m_lpszTemplateName != NULL ? ::FindResourceA(hInst, m_lpszTemplateName, RT_DIALOG) : NULL;
    HGLOBAL hTemplate = hRes != NULL ? ::LoadResource(hInst, hRes) : NULL;
    const BYTE* pTemplate = hTemplate != NULL ? static_cast<const BYTE*>(::LockResource(hTemplate)) : NULL;
    // Checked before the prompt seam, so a scripted answer cannot hide a
    // dialog missing from the resources.
    if (pTemplate == NULL) {
        AfxLog("Dialog %s: the template is not in the resources.", DescribeTemplate().GetString());
        return -1;
    }
    CString caption = TemplateReader(pTemplate, ::SizeofResource(hInst, hRes)).Caption();

    // The prompt seam names the dialog by its class.
    CString className = AfxTypeName(typeid(*this));
    HWND hWndParent = PreModal();
    UINT nIDTemplate = IS_INTRESOURCE(m_lpszTemplateName)
                           ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(m_lpszTemplateName))
                           : 0;
    AFX_PROMPT prompt = {AFX_PROMPT::dialog, hWndParent, className, caption, 0, 0, nIDTemplate};
    int nAnswer = AfxPrompt(prompt);
    if (nAnswer != AFX_PROMPT_SHOW)
        return nAnswer;

    BOOL bEnableParent = FALSE;
    // An owner that was already disabled is left so, and bEnableParent stays FALSE; restore then
    // does not enable a window that another modal dialog has disabled.
    if (hWndParent != NULL && hWndParent != ::GetDesktopWindow() && ::IsWindowEnabled(hWndParent)) {
        ::EnableWindow(hWndParent, FALSE);
        bEnableParent = TRUE;
    }
    // The owner is enabled and activated before the dialog is destroyed; otherwise the system
    // could activate a window of another program.
    auto restore = [&]() {
        m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
        if (bEnableParent)
            ::EnableWindow(hWndParent, TRUE);
        if (hWndParent != NULL && m_hWnd != NULL && ::GetActiveWindow() == m_hWnd)
            ::SetActiveWindow(hWndParent);
        DestroyWindow();
    };
    m_nModalResult = -1;
    // Set before creation, so an EndDialog from OnInitDialog is treated as modal. The test after
    // creation then skips the loop.
    m_nFlags |= WF_CONTINUEMODAL;
    try {
        if (!CreateDlgIndirect(reinterpret_cast<LPCDLGTEMPLATE>(pTemplate), hWndParent, hInst)) {
            AfxLog("Dialog %s: the window could not be created (error %lu).", DescribeTemplate().GetString(),
                   static_cast<unsigned long>(::GetLastError()));
        } else {
            if (m_nFlags & WF_CONTINUEMODAL) {
                DWORD dwFlags = MLF_SHOWONIDLE;
                if (GetStyle() & DS_NOIDLEMSG)
                    dwFlags |= MLF_NOIDLEMSG;
                RunModalLoop(dwFlags);
            }
            // Hidden before the owner is enabled again, so the owner gets
            // the activation.
            if (m_hWnd != NULL)
                ::SetWindowPos(m_hWnd, NULL, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
    } catch (...) {
        // An exception takes the same path out, or the owner would stay disabled.
        restore();
        throw;
    }
    restore();
    return m_nModalResult;
}

// The window comes from CreateDialogIndirectParamA, so ::EndDialog alone would not leave the loop
// in DoModal; EndModalLoop does that.
void CDialog::EndDialog(int nResult)
{
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

// ExecuteDlgInit runs before UpdateData because it puts in list items that the exchange may then
// have to select.
BOOL CDialog::OnInitDialog()
{
    // A dialog whose controls cannot be filled ends at once with -1.
    if (m_lpszTemplateName != NULL && !ExecuteDlgInit(m_lpszTemplateName)) {
        AfxLog("Dialog %s: its initialisation data is damaged.", DescribeTemplate().GetString());
        EndDialog(-1);
        return FALSE;
    }
    if (!UpdateData(FALSE)) {
        AfxLog("Dialog %s: its controls could not be filled.", DescribeTemplate().GetString());
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;  // the system gives the focus to the first control
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;  // the user was told; the dialog stays
    EndDialog(IDOK);
}

// Skips UpdateData, so the members keep the values they had.
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::NextDlgCtrl() const
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->GetSafeHwnd()), 1);
}

void CDialog::SetDefID(UINT nID)
{
    ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0);
}

// The result is not a bare id: the low word holds it and the high word holds DC_HASDEFID. It is 0
// if there is no default button.
DWORD CDialog::GetDefID() const
{
    return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    ::MapDialogRect(m_hWnd, lpRect);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Keyboard and mouse input for the dialog or its controls: tabbing,
    // mnemonics, Enter and Esc.
    bool bKey = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
    bool bMouse = pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST;
    if ((!bKey && !bMouse) || m_hWnd == NULL)
        return FALSE;
    // TRUE means the message has been processed and must not be dispatched again.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // Menu items, accelerators and clicks; other notifications stay here.
    WORD nCode = HIWORD(wParam);
    // Code 0 is a menu item or click; code 1 without a control handle is an accelerator. An
    // EN_CHANGE, for example, stops here.
    if (nCode != 0 && !(nCode == 1 && lParam == 0))
        return FALSE;
    return RouteCommandOn(LOWORD(wParam));
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // A non-NULL pHandlerInfo asks who would handle the command, so it is not routed on, nor are
    // codes other than 0.
    if (nCode != 0 || pHandlerInfo != NULL)
        return FALSE;
    return RouteCommandOn(nID);
}

BOOL CDialog::RouteCommandOn(UINT nID)
{
    if (nID == 0 || nID >= 0xF000)
        return FALSE;  // system commands stay with the window
    if (CWnd* pParent = GetParent()) {
        if (pParent->OnCmdMsg(nID, 0, NULL, NULL))
            return TRUE;
    }
    CWinThread* pThread = AfxGetThread();
    if (pThread != NULL && pThread->OnCmdMsg(nID, 0, NULL, NULL))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    // In the main thread the application is the thread object, so the comparison avoids asking it
    // twice.
    return pApp != NULL && pApp != pThread && pApp->OnCmdMsg(nID, 0, NULL, NULL);
}
