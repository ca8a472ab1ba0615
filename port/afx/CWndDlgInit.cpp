// Initialisation data of a dialog template (resource type 240): the strings
// that fill its combo and list boxes. Entries, unaligned and little-endian:
//   u16 control id (0 ends the list), u16 message, u32 data length, data.
#include "afxwin.h"

#include <string.h>

namespace {

const LPCSTR kRtDlgInit = MAKEINTRESOURCEA(240);
const DWORD kEntryHeaderSize = 8;
// Message numbers of 16-bit Windows that old scripts still carry.
const WORD kWin16LbAddString = 0x0401;
const WORD kWin16CbAddString = 0x0403;
const WORD kAfxCbAddString = 0x1234;  // for extended combo boxes

}  // namespace

BOOL CWnd::ExecuteDlgInit(LPCSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, kRtDlgInit);
    HRSRC hRes = ::FindResourceA(hInst, lpszResourceName, kRtDlgInit);
    if (hRes == NULL)
        return TRUE;  // nothing to fill
    HGLOBAL hData = ::LoadResource(hInst, hRes);
    if (hData == NULL)
        return FALSE;
    return ExecuteDlgInit(::LockResource(hData), ::SizeofResource(hInst, hRes));
}

BOOL CWnd::ExecuteDlgInit(LPVOID lpResource, DWORD dwSize)
{
    if (lpResource == NULL)
        return TRUE;
    const BYTE* p = static_cast<const BYTE*>(lpResource);
    DWORD off = 0;
    BOOL bSuccess = TRUE;
    while (dwSize - off >= 2) {
        WORD nIDC;
        memcpy(&nIDC, p + off, 2);
        if (nIDC == 0)
            break;
        if (dwSize - off < kEntryHeaderSize)
            return FALSE;  // damaged
        WORD nMsg;
        DWORD dwLen;
        memcpy(&nMsg, p + off + 2, 2);
        memcpy(&dwLen, p + off + 4, 4);
        off += kEntryHeaderSize;
        if (dwLen > dwSize - off)
            return FALSE;
        if (nMsg == kWin16LbAddString)
            nMsg = LB_ADDSTRING;
        else if (nMsg == kWin16CbAddString)
            nMsg = CB_ADDSTRING;
        if (nMsg == LB_ADDSTRING || nMsg == CB_ADDSTRING) {
            // The text may lack its terminator.
            CString text(reinterpret_cast<LPCSTR>(p + off), static_cast<int>(dwLen));
            int nul = text.Find('\0');
            if (nul >= 0)
                text = text.Left(nul);
            LRESULT r = ::SendDlgItemMessageA(m_hWnd, nIDC, nMsg, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(text)));
            if (r == LB_ERR || r == LB_ERRSPACE)
                bSuccess = FALSE;
        } else if (nMsg == kAfxCbAddString) {
            COMBOBOXEXITEMA item = {};
            item.mask = CBEIF_TEXT;
            item.iItem = -1;
            CString text(reinterpret_cast<LPCSTR>(p + off), static_cast<int>(dwLen));
            int nul = text.Find('\0');
            if (nul >= 0)
                text = text.Left(nul);
            item.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(text));
            if (::SendDlgItemMessageA(m_hWnd, nIDC, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)) == -1)
                bSuccess = FALSE;
        }
        off += dwLen;
    }
    return bSuccess;
}
