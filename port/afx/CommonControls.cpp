// The smaller common controls: run-time classes and the few calls that do
// more than forward one message.
#include "afxcmn.h"

#include <atomic>

// Defines the run-time classes of five common controls and the calls that need more than one
// message. AfxInitCommonControls remembers in a process-wide mask which window classes are
// registered. The other functions convert between the callers' types and the packed words or
// structures the controls use.
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

void AfxInitCommonControls(DWORD dwIccFlags)
{
    static std::atomic<DWORD> s_dwDone {0};
    // With 0x3 done, a request for 0x6 leaves 0x4 to register.
    DWORD dwNew = dwIccFlags & ~s_dwDone.load();
    if (dwNew == 0)
        return;
    INITCOMMONCONTROLSEX icc = {sizeof(icc), dwNew};
    // The bits are recorded only on success, so a failed registration is tried again at the next
    // call.
    if (::InitCommonControlsEx(&icc))
        s_dwDone |= dwNew;
}

void CSpinButtonCtrl::GetRange(int& nLower, int& nUpper) const
{
    DWORD dw = (DWORD)SendMessage(UDM_GETRANGE);
    // The lower limit is in the high word. The cast to short restores the sign: 0xFFFB becomes -5.
    nLower = (short)HIWORD(dw);
    nUpper = (short)LOWORD(dw);
}

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const
{
    SYSTEMTIME st = {};
    DWORD dwResult = GetTime(&st);
    // timeDest keeps its old value when the control holds no date.
    if (dwResult == GDT_VALID)
        timeDest = CTime(st);
    return dwResult;
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew)
{
    if (pTimeNew == NULL)
        return SetTime((LPSYSTEMTIME)NULL);
    SYSTEMTIME st = {};
    if (!pTimeNew->GetAsSystemTime(st))
        return FALSE;
    return SetTime(&st);
}

BOOL CAnimateCtrl::Open(LPCSTR lpszFileName)
{
    // A clip in the resource chain ("AVI" type) wins over a file of that name.
    HINSTANCE hInst = NULL;
    if (lpszFileName != NULL) {
        HINSTANCE h = AfxFindResourceHandle(lpszFileName, "AVI");
        // A numeric id cannot be a file name, so it takes the module without a lookup.
        if (IS_INTRESOURCE(lpszFileName) || ::FindResourceA(h, lpszFileName, "AVI") != NULL)
            hInst = h;
    }
    return (BOOL)SendMessage(ACM_OPENA, (WPARAM)hInst, (LPARAM)lpszFileName);
}

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam)
{
    TCITEM item = {};
    item.mask = nMask;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(nItem, &item);
}
