/*
 * Passes the chosen source path to the compiler object and shows what comes back. The controls and
 * the string members are kept alike by UpdateData, with TRUE to read the window and FALSE to write
 * it, so a member set in code shows up only after the second form. OnCompile runs the compiler on
 * the window's own thread, and ShowResult turns its code and report into the text of the result
 * field.
 */
#include "CScriptCompilerDlg.h"

#include <afxdlgs.h>
#include <shlwapi.h>

#include "CKException.h"
#include "COutsideActions.h"
#include "KScriptResource.h"

namespace {

// Pairs of a shown text and a pattern, divided by bars; the double bar ends the list.
const char kFilter[] = "Program Definition File(XML) (*.xml)|*.xml||";
const char kHelpTopic[] = "help.chm::/KScript/introduction.html";

}  // namespace

BEGIN_MESSAGE_MAP(CScriptCompilerDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_KS_BROWSE, &CScriptCompilerDlg::OnBrowse)
    ON_BN_CLICKED(IDC_KS_COMPILE, &CScriptCompilerDlg::OnCompile)
    ON_BN_CLICKED(IDC_KS_HELP, &CScriptCompilerDlg::OnHelp)
END_MESSAGE_MAP()

CScriptCompilerDlg::CScriptCompilerDlg(CWnd* pParent)
    : CDialog(IDD_KS_MAIN, pParent), m_bUnique(FALSE), m_hIcon(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_KS_MAINFRAME)))
{
}

void CScriptCompilerDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KS_SOURCE, m_csSourcePath);
    DDX_Text(pDX, IDC_KS_RESULT, m_csResult);
    DDX_Text(pDX, IDC_KS_OUTPUT, m_csOutputPath);
    DDX_Check(pDX, IDC_KS_UNIQUE, m_bUnique);
}

BOOL CScriptCompilerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString about;
    about.LoadString(IDS_KS_ABOUTBOX);
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    // Without the about text in the string table the system menu stays as it is.
    if (pSysMenu != NULL && !about.IsEmpty()) {
        pSysMenu->AppendMenu(MF_SEPARATOR);
        pSysMenu->AppendMenu(MF_STRING, IDM_KS_ABOUTBOX, about);
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    return TRUE;
}

void CScriptCompilerDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of a system command for itself, so they are masked off:
    // 0x0012 still matches 0x0010.
    if ((nID & 0xFFF0) == IDM_KS_ABOUTBOX) {
        CDialog about(IDD_KS_ABOUTBOX, this);
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CScriptCompilerDlg::OnPaint()
{
    // Only the minimized window draws its own icon; otherwise the dialog paints as usual.
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(m_hWnd, &ps);
    ::SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(hDC), 0);
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    // Centres the icon: a client width of 36 with an icon of 32 gives (36 - 32 + 1) / 2 = 2.
    int x = (rect.right - rect.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rect.bottom - rect.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(hDC, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &ps);
}

HCURSOR CScriptCompilerDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CScriptCompilerDlg::OnBrowse()
{
    CFileDialog dialog(TRUE, ".xml", "", OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    m_csSourcePath = dialog.GetPathName();
    UpdateData(FALSE);
}

void CScriptCompilerDlg::OnCompile()
{
    UpdateData(TRUE);
    if (!::PathFileExistsA(m_csSourcePath)) {
        AfxMessageBox(IDS_KS_NO_SOURCE, MB_OK);
        return;
    }
    // Clears the last outcome on screen before the work starts, so that it can't be taken for the
    // new one.
    m_csResult.Empty();
    m_csOutputPath.Empty();
    UpdateData(FALSE);

    m_Compiler.SetInputFile(m_csSourcePath);
    // Must follow SetInputFile, because the empty name makes the compiler derive the output from
    // the input path.
    m_Compiler.GetOutputName(CString(), m_bUnique);
    m_csOutputPath = m_Compiler.GetOutputFile();
    UpdateData(FALSE);

    CString report;
    int code;
    try {
        code = m_Compiler.Compile(report);
    } catch (CException* e) {
        // Nothing may leave a window procedure; a failure of the library
        // (memory) is the output's failure.
        e->Delete();
        code = 1;
    }
    ShowResult(code, report);
}

void CScriptCompilerDlg::ShowResult(int code, CString report)
{
    // The report is empty for codes 0 and 1, so their texts come from the string table, as strings
    // 103 and 104.
    m_csResult = report.IsEmpty() ? kscript::CKException::CodeToText(code) : report;
    UpdateData(FALSE);
    if (code != 0)
        AfxMessageBox("Error", MB_OK);
}

void CScriptCompilerDlg::OnHelp()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(NULL, path, MAX_PATH);
    CString topic(path);
    // The topic lies beside the program: C:\KS\KScript.exe gives C:\KS\help.chm followed by the
    // page inside it.
    topic = topic.Left(topic.ReverseFind('\\') + 1) + kHelpTopic;
    GetOutsideActions().DisplayHelpTopic(::GetDesktopWindow(), topic);
}
