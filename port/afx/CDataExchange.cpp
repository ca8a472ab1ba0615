// Data exchange between members and controls: CDataExchange, UpdateData and
// the DDX_/DDV_ functions. Parse and range failures tell the user through
// AfxMessageBox (so the prompt seam sees them) and end the transfer.
#include "afxwin.h"
#include "afxwndstate.h"

#include <errno.h>
#include <float.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A TRUE direction reads controls into members, FALSE fills controls from members. Until a Prepare
// call records a control, Fail has nothing to focus and DDV_MaxChars sends no limit.
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(NULL), m_bEditLastControl(FALSE)
{
}

namespace {

// The program asks for a control its template does not have.
class CMissingControlException : public CNotSupportedException
{
public:
    explicit CMissingControlException(int nIDC) : m_nIDC(nIDC) {}
    // UpdateData shows this text in its message box. The help context is cleared even when FALSE
    // is returned.
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext) override
    {
        if (pnHelpContext != NULL)
            *pnHelpContext = 0;
        // Without room for a terminator nothing can be written; FALSE makes UpdateData use its own
        // fallback text.
        if (lpszError == NULL || nMaxError == 0)
            return FALSE;
        snprintf(lpszError, nMaxError, "Data exchange: the dialog has no control with id %d.", m_nIDC);
        return TRUE;
    }

private:
    int m_nIDC;
};

}  // namespace

// Besides finding the control, this records it for Fail and DDV_MaxChars. A DDV_ call must
// therefore directly follow the DDX_ call of its own control, or the focus or limit goes to
// another one.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
    if (hWndCtrl == NULL) {
        AfxLog("Data exchange: the dialog has no control with id %d.", nIDC);
        throw new CMissingControlException(nIDC);
    }
    m_hWndLastControl = hWndCtrl;
    // Clears what an earlier PrepareEditCtrl left, so that Fail does not send EM_SETSEL to a
    // button or list.
    m_bEditLastControl = FALSE;
    return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND hWndCtrl = PrepareCtrl(nIDC);
    // Has to come after PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return hWndCtrl;
}

// Ends the transfer by throwing, in both directions. The message must be shown before this call,
// because UpdateData swallows a CUserException without a word.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl != NULL) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the whole text, so the user's next typing replaces the
        // rejected entry.
        if (m_bEditLastControl)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

// Returns FALSE when DoDataExchange throws a CException. Nothing is rolled back: members stored
// before the failing field keep their new values.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    // Filling the controls makes them send notifications (EN_CHANGE...);
    // OnCommand drops them while this runs.
    AfxWndThreadState& ts = AfxGetWndThreadState();
    // The destructor puts back the previous handle on normal and exceptional exits alike. A nested
    // UpdateData thus returns the lock to the outer one instead of clearing it.
    struct Lockout
    {
        AfxWndThreadState& ts;
        HWND hOld;
        ~Lockout() { ts.hLockoutNotifyWindow = hOld; }
    } lockout{ts, ts.hLockoutNotifyWindow};
    // Must follow the initialisation of lockout, which saves the old handle.
    ts.hLockoutNotifyWindow = m_hWnd;
    // The CUserException handler has to stand before that of its base CException; otherwise a
    // failed entry would bring up a second message box.
    try {
        DoDataExchange(&dx);
        return TRUE;
    } catch (CUserException* e) {
        e->Delete();  // the user has been told
    } catch (CException* e) {
        char text[512] = "";
        if (!e->GetErrorMessage(text, sizeof(text)) || text[0] == '\0')
            lstrcpynA(text, "Internal application error.", sizeof(text));
        e->Delete();
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
    return FALSE;
}

namespace {

CString WindowText(HWND hWnd)
{
    CString text;
    // The reported length leaves out the terminator, hence the extra 1 passed to GetWindowTextA.
    // It may also be larger than the real text; ReleaseBuffer then cuts the string at the
    // terminator.
    int nLen = ::GetWindowTextLengthA(hWnd);
    ::GetWindowTextA(hWnd, text.GetBufferSetLength(nLen), nLen + 1);
    text.ReleaseBuffer();
    return text;
}

// Leaves the control alone when the text is already there (no flicker, no
// notification).
void SetWindowTextIfChanged(HWND hWnd, LPCSTR lpszNew)
{
    if (WindowText(hWnd) != lpszNew)
        ::SetWindowTextA(hWnd, lpszNew);
}

// Callers depend on this not returning: they go on without a return or else of their own. The box
// comes first because it takes the focus while open; Fail then moves the focus to the control.
[[noreturn]] void FailWithMessage(CDataExchange* pDX, LPCSTR lpszText)
{
    AfxMessageBox(lpszText, MB_ICONEXCLAMATION);
    pDX->Fail();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Optional blanks, an optional sign, digits, optional blanks; nothing else.
bool ParseInteger(LPCSTR psz, long long minVal, long long maxVal, long long& value)
{
    while (IsBlank(*psz))
        ++psz;
    bool bNegative = false;
    // Either sign is stepped over, but only a minus sets the flag.
    if (*psz == '-' || *psz == '+')
        bNegative = *psz++ == '-';
    // Demands a digit right here, which refuses an empty text, a lone "-" and "- 5".
    if (*psz < '0' || *psz > '9')
        return false;
    unsigned long long magnitude = 0;
    while (*psz >= '0' && *psz <= '9') {
        magnitude = magnitude * 10 + static_cast<unsigned>(*psz++ - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the text is: the
        // largest value reached is 4294967296 * 10 + 9. The limit leaves room for both 4294967295
        // and the magnitude of -2147483648.
        if (magnitude > 0xFFFFFFFFull + 1)
            return false;
    }
    while (IsBlank(*psz))
        ++psz;
    if (*psz != '\0')
        return false;
    // The sign is applied in 64 bits, so -2147483648 can be formed and compared with INT_MIN
    // without overflow.
    long long v = bNegative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (v < minVal || v > maxVal)
        return false;
    // Written on success only; a refused text leaves the caller's variable alone.
    value = v;
    return true;
}

bool ParseReal(LPCSTR psz, double& value)
{
    while (IsBlank(*psz))
        ++psz;
    if (*psz == '\0')
        return false;
    char* end = NULL;
    // strtod does not clear errno on success, so an old ERANGE would make a good number fail.
    errno = 0;
    double v = strtod(psz, &end);
    // An unmoved end pointer means no number was found; ERANGE refuses values such as "1e999".
    if (end == psz || errno == ERANGE)
        return false;
    while (IsBlank(*end))
        ++end;
    if (*end != '\0')
        return false;
    value = v;
    return true;
}

const char kEnterInteger[] = "Please enter an integer.";
const char kEnterPositive[] = "Please enter a positive integer.";
const char kEnterByte[] = "Please enter an integer between 0 and 255.";
const char kEnterNumber[] = "Please enter a number.";
// AfxFormatStrings puts its arguments in place of %1 and %2, so the minimum is passed first.
const char kIntegerRange[] = "Please enter an integer between %1 and %2.";
const char kNumberRange[] = "Please enter a number between %1 and %2.";
const char kMaxChars[] = "Please enter no more than %1 characters.";

// The format must suit T, since value goes through a variadic Format call. The limits must lie
// within T, which is what keeps the cast after parsing from losing digits.
template <typename T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, long long minVal, long long maxVal, LPCSTR lpszFormat,
                 LPCSTR lpszError)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        // On failure this throws, so value keeps its old contents.
        if (!ParseInteger(WindowText(hWndCtrl), minVal, maxVal, v))
            FailWithMessage(pDX, lpszError);
        value = static_cast<T>(v);
    } else {
        CString text;
        text.Format(lpszFormat, value);
        SetWindowTextIfChanged(hWndCtrl, text);
    }
}

// nDigits counts significant digits, not decimals: with 15 of them 0.1 is shown as "0.1", without
// the binary rounding tail.
void TextReal(CDataExchange* pDX, int nIDC, double& value, int nDigits)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        if (!ParseReal(WindowText(hWndCtrl), value))
            FailWithMessage(pDX, kEnterNumber);
    } else {
        CString text;
        text.Format("%.*g", nDigits, value);
        SetWindowTextIfChanged(hWndCtrl, text);
    }
}

// Out of range while filling the controls is the program's business, not the
// user's: only a save fails.
void FailRange(CDataExchange* pDX, LPCSTR lpszFormat, LPCSTR lpszMin, LPCSTR lpszMax)
{
    if (!pDX->m_bSaveAndValidate) {
        AfxLog("Data exchange: a member is out of its range.");
        return;
    }
    LPCSTR args[2] = {lpszMin, lpszMax};
    CString text;
    AfxFormatStrings(text, lpszFormat, args, 2);
    FailWithMessage(pDX, text);
}

// long long holds the full range of the int, UINT, long, DWORD, BYTE and short callers, so signed
// and unsigned values share one comparison: a UINT of 4294967295 stays positive.
void CheckIntRange(CDataExchange* pDX, long long value, long long minVal, long long maxVal)
{
    if (value >= minVal && value <= maxVal)
        return;
    CString sMin;
    CString sMax;
    sMin.Format("%lld", minVal);
    sMax.Format("%lld", maxVal);
    FailRange(pDX, kIntegerRange, sMin, sMax);
}

void CheckRealRange(CDataExchange* pDX, double value, double minVal, double maxVal, int nDigits)
{
    // Written as a test for being inside, so a NaN, which fails both comparisons, counts as out of
    // range.
    if (value >= minVal && value <= maxVal)
        return;
    CString sMin;
    CString sMax;
    sMin.Format("%.*g", nDigits, minVal);
    sMax.Format("%.*g", nDigits, maxVal);
    FailRange(pDX, kNumberRange, sMin, sMax);
}

// If the class name cannot be read, the buffer stays empty and does not match.
bool IsClass(HWND hWnd, LPCSTR lpszClass)
{
    char name[32] = "";
    ::GetClassNameA(hWnd, name, sizeof(name));
    return lstrcmpiA(name, lpszClass) == 0;
}

}  // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = WindowText(hWndCtrl);
    else
        SetWindowTextIfChanged(hWndCtrl, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    TextInteger(pDX, nIDC, value, INT_MIN, INT_MAX, "%d", kEnterInteger);
}

// The parser accepts a minus sign; the lower bound of 0 is what refuses "-1".
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    TextInteger(pDX, nIDC, value, 0, UINT_MAX, "%u", kEnterPositive);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    TextInteger(pDX, nIDC, value, LONG_MIN, LONG_MAX, "%ld", kEnterInteger);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value)
{
    TextInteger(pDX, nIDC, value, 0, 0xFFFFFFFFll, "%lu", kEnterPositive);
}

// Works on a UINT copy because the shared code formats with "%u". A failed save throws before the
// copy is stored back; a fill stores the same value again.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    UINT v = value;
    TextInteger(pDX, nIDC, v, 0, 255, "%u", kEnterByte);
    value = static_cast<BYTE>(v);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    int v = value;
    TextInteger(pDX, nIDC, v, SHRT_MIN, SHRT_MAX, "%d", kEnterInteger);
    value = static_cast<short>(v);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    TextReal(pDX, nIDC, value, DBL_DIG);
}

// Six digits keep a float of 0.1, widened to double, from appearing as 0.100000001490116.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    double v = value;
    TextReal(pDX, nIDC, v, FLT_DIG);
    value = static_cast<float>(v);
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageA(hWndCtrl, BM_GETCHECK, 0, 0));
    } else {
        // A fill can change the member: a value of 5, outside the three button states, becomes
        // BST_UNCHECKED.
        if (value < BST_UNCHECKED || value > BST_INDETERMINATE)
            value = BST_UNCHECKED;
        ::SendMessageA(hWndCtrl, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// The member is the zero-based position of the checked button in its group, or -1 for none. nIDC
// must name the first control of the group; filling with -1 clears the radio buttons.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group runs from nIDC to the next control with WS_GROUP; controls
    // in it that are not radio buttons are skipped.
    int iButton = 0;
    // The body runs before the WS_GROUP test because the first button normally has that style
    // itself and would end the loop at once.
    do {
        if (::SendMessageA(hWndCtrl, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                // The first checked button wins, should several be checked.
                if (::SendMessageA(hWndCtrl, BM_GETCHECK, 0, 0) != BST_UNCHECKED && value == -1)
                    value = iButton;
            } else {
                ::SendMessageA(hWndCtrl, BM_SETCHECK, iButton == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            // Counts radio buttons only: with a radio, a label and a radio, the last one has index
            // 1.
            ++iButton;
        }
        hWndCtrl = ::GetWindow(hWndCtrl, GW_HWNDNEXT);
    } while (hWndCtrl != NULL && !(::GetWindowLongA(hWndCtrl, GWL_STYLE) & WS_GROUP));
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Attaches on the first pass, whichever its direction. Later passes stop here and leave the
    // recorded last control as it was.
    if (rControl.m_hWnd != NULL)
        return;
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWndCtrl))
        AfxThrowNotSupportedException();
}

// CB_ERR is -1, so no selection is saved as -1, and filling with -1 clears the selection.
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(hWndCtrl, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(hWndCtrl, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // Saves text, so an entry typed by the user need not be in the list.
        value = WindowText(hWndCtrl);  // the edit part, or the selected item of a drop list
    } else if (::SendMessageA(hWndCtrl, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value))) == CB_ERR) {
        SetWindowTextIfChanged(hWndCtrl, value);  // ignored by a drop list
    }
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = WindowText(hWndCtrl);
        return;
    }
    // Matches the whole string, ignoring case, where CB_SELECTSTRING in DDX_CBString accepts a
    // prefix: "Red" there can select "Redwood". Starting at -1 searches the list from its top.
    LRESULT i = ::SendMessageA(hWndCtrl, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value)));
    if (i == CB_ERR)
        SetWindowTextIfChanged(hWndCtrl, value);
    else
        ::SendMessageA(hWndCtrl, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(hWndCtrl, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(hWndCtrl, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // With nothing selected the member ends up empty, not with its old text.
        value.Empty();
        LRESULT i = ::SendMessageA(hWndCtrl, LB_GETCURSEL, 0, 0);
        if (i != LB_ERR) {
            LRESULT nLen = ::SendMessageA(hWndCtrl, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            if (nLen != LB_ERR) {
                ::SendMessageA(hWndCtrl, LB_GETTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(value.GetBufferSetLength(static_cast<int>(nLen))));
                value.ReleaseBuffer();
            }
        }
    } else {
        // When no item matches, the selection is cleared with -1, as a list box has no edit part
        // to take the text.
        LRESULT i = ::SendMessageA(hWndCtrl, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value)));
        ::SendMessageA(hWndCtrl, LB_SETCURSEL, static_cast<WPARAM>(i == LB_ERR ? -1 : i), 0);
    }
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    CheckIntRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    CheckIntRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    CheckIntRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    CheckIntRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    CheckIntRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    CheckIntRange(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    CheckRealRange(pDX, value, minVal, maxVal, DBL_DIG);
}

// Bounds are printed with the float's six digits, so a limit of 0.1f reads "0.1" in the message.
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal)
{
    CheckRealRange(pDX, value, minVal, maxVal, FLT_DIG);
}

// Works in both directions: a fill makes the control itself limit typing, and a save checks the
// length. A text of exactly nChars passes.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString sMax;
            sMax.Format("%d", nChars);
            LPCSTR args[1] = {sMax};
            CString text;
            AfxFormatStrings(text, kMaxChars, args, 1);
            FailWithMessage(pDX, text);
        }
    } else if (pDX->m_hWndLastControl != NULL) {
        // A combo box has its own limit message; EM_LIMITTEXT is meant for edit controls.
        UINT nLimit = IsClass(pDX->m_hWndLastControl, "ComboBox") ? CB_LIMITTEXT : EM_LIMITTEXT;
        ::SendMessageA(pDX->m_hWndLastControl, nLimit, static_cast<WPARAM>(nChars), 0);
    }
}
