/*
 * Parses the typed size when OK is pressed and closes only if the result is in range; after a
 * refusal the dialog stays open and m_nSize keeps its earlier value.
 */
#include "CDlg_CustomSplitSize.h"

#include "CGlobals.h"
#include "resource.h"

CDlg_CustomSplitSize::CDlg_CustomSplitSize(CWnd* pParent) : CDialog(IDD_CUSTOM_SPLIT_SIZE, pParent), m_nSize(0) {}

void CDlg_CustomSplitSize::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_SPLIT_SIZE, m_csSizeText);
}

void CDlg_CustomSplitSize::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    unsigned __int64 size = theGlobals.ParseSize(m_csSizeText);
    // 2147483648 still passes; 999999 and 2147483649 are refused.
    if (size < kMinSize || size > kMaxSize) {
        AfxMessageBox(IDS_BAD_SPLIT_SIZE, MB_OK | MB_ICONEXCLAMATION);
        GetDlgItem(IDC_SPLIT_SIZE)->SetFocus();
        return;
    }
    m_nSize = size;
    EndDialog(IDOK);
}
