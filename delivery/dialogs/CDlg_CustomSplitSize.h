// Asks for the volume size of a backup to a local or network folder, as a
// number and a unit ("650 MB"); OK only for 1 MB up to 2 GB.
#pragma once
#include <afxwin.h>

class CDlg_CustomSplitSize : public CDialog
{
public:
    explicit CDlg_CustomSplitSize(CWnd* pParent = NULL);

    // Smallest and largest size accepted, in bytes; both ends pass.
    static const unsigned __int64 kMinSize = 1000000;
    static const unsigned __int64 kMaxSize = 2147483648ull;

    CString m_csSizeText;    // set by the caller before DoModal
    unsigned __int64 m_nSize;  // the parsed size, 0 until OK

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
