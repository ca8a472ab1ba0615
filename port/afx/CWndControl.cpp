// Hosting a dispatch control in a window: the control object is made by
// class id and called through IDispatch; its window is a plain child that
// keeps the id, style and place the caller asked for.
#include "afxwin.h"

#include <oleauto.h>
#include <stdarg.h>

#include <vector>

IMPLEMENT_DYNAMIC(COleException, CException)

BOOL COleException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext != NULL)
        *pnHelpContext = 0;
    if (lpszError == NULL || nMaxError == 0)
        return FALSE;
    char* text = NULL;
    // The system allocates the text, hence the LocalFree below. Inserts are ignored because no
    // arguments are supplied for them.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               NULL, (DWORD)m_sc, 0, reinterpret_cast<LPSTR>(&text), 0, NULL);
    // The copy is cut to nMaxError with its terminator. The fallback needs 20 characters plus one,
    // so a buffer below 32 gets an empty string instead.
    if (n != 0 && text != NULL)
        lstrcpynA(lpszError, text, (int)nMaxError);
    else
        wsprintfA(lpszError, nMaxError >= 32 ? "OLE error 0x%08lX" : "", (unsigned long)m_sc);
    if (text != NULL)
        ::LocalFree(text);
    return TRUE;
}

void AfxThrowOleException(SCODE sc)
{
    // Thrown as a pointer to a heap object, which the catcher must dispose of.
    throw new COleException(sc);
}

BOOL CWnd::CreateControl(REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID)
{
    // The object comes before the window, so an unknown class leaves no window behind. An earlier
    // control is released only once both steps have worked; the new reference then passes to
    // m_pCtrlDispatch.
    IDispatch* pDispatch = NULL;
    if (FAILED(::CoCreateInstance(clsid, NULL, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&pDispatch))) ||
        pDispatch == NULL)
        return FALSE;
    if (!CreateEx(0, AfxRegisterWndClass(0), lpszWindowName, dwStyle, rect, pParentWnd, nID)) {
        pDispatch->Release();
        return FALSE;
    }
    if (m_pCtrlDispatch != NULL)
        m_pCtrlDispatch->Release();
    m_pCtrlDispatch = pDispatch;
    return TRUE;
}

namespace {

// Clears the argument variants however the call ends.
struct Arguments
{
    std::vector<VARIANT> values;
    ~Arguments()
    {
        for (VARIANT& v : values)
            ::VariantClear(&v);
    }
};

}  // namespace

// pbParamInfo holds one VARTYPE byte per variable argument and ends at a zero byte. The caller's
// arguments must match it exactly, and pvRet must point to the C++ type that vtRet selects in the
// final switch.
void CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...)
{
    if (m_pCtrlDispatch == NULL)
        AfxThrowOleException(E_UNEXPECTED);
    const size_t count = pbParamInfo != NULL ? strlen(reinterpret_cast<const char*>(pbParamInfo)) : 0;
    Arguments args;
    // New elements are zeroed, which is VT_EMPTY, so the destructor can clear slots not yet filled
    // when a bad type throws halfway.
    args.values.resize(count);
    va_list list;
    va_start(list, pbParamInfo);
    // IDispatch takes the arguments last first.
    for (size_t i = 0; i < count; ++i) {
        // With two arguments, the first goes to values[1] and the second to values[0].
        VARIANT& v = args.values[count - 1 - i];
        ::VariantInit(&v);
        switch (pbParamInfo[i]) {
        case VT_I2:
            v.vt = VT_I2;
            // A short travels through the ellipsis as an int.
            v.iVal = (short)va_arg(list, int);
            break;
        case VT_I4:
            v.vt = VT_I4;
            v.lVal = va_arg(list, long);
            break;
        case VT_R8:
            v.vt = VT_R8;
            v.dblVal = va_arg(list, double);
            break;
        case VT_BSTR: {
            LPCSTR text = va_arg(list, LPCSTR);
            v.vt = VT_BSTR;
            // The variant owns this string; the Arguments destructor frees it.
            v.bstrVal = CString(text != NULL ? text : "").AllocSysString();
            break;
        }
        case VT_BOOL:
            v.vt = VT_BOOL;
            // VARIANT_TRUE is -1, so a BOOL of 1 cannot be stored directly.
            v.boolVal = va_arg(list, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        default:
            va_end(list);
            AfxThrowOleException(DISP_E_BADVARTYPE);
        }
    }
    va_end(list);

    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {};
    params.rgvarg = count ? args.values.data() : NULL;
    params.cArgs = (UINT)count;
    // A property put must name its new value. Named arguments come first in rgvarg, so the value
    // has to be the caller's last argument.
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    ::VariantInit(&result);
    // Zeroed so that the strings can be freed even when Invoke fills in nothing. They are dropped;
    // the caller learns only hr.
    EXCEPINFO excep = {};
    UINT argErr = 0;
    HRESULT hr = m_pCtrlDispatch->Invoke(dwDispID, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &params,
                                         vtRet == VT_EMPTY ? NULL : &result, &excep, &argErr);
    ::SysFreeString(excep.bstrSource);
    ::SysFreeString(excep.bstrDescription);
    ::SysFreeString(excep.bstrHelpFile);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    if (vtRet == VT_EMPTY || pvRet == NULL) {
        ::VariantClear(&result);
        return;
    }
    // Converts in place, so a control that answers with VT_I2 still satisfies a caller asking for
    // VT_I4.
    hr = ::VariantChangeType(&result, &result, 0, vtRet);
    if (FAILED(hr)) {
        ::VariantClear(&result);
        AfxThrowOleException(hr);
    }
    switch (vtRet) {
    case VT_I2:
        *static_cast<short*>(pvRet) = result.iVal;
        break;
    case VT_I4:
        *static_cast<long*>(pvRet) = result.lVal;
        break;
    case VT_R8:
        *static_cast<double*>(pvRet) = result.dblVal;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(pvRet) = result.boolVal != VARIANT_FALSE;
        break;
    // The CString makes its own copy, so clearing the result below does not affect it.
    case VT_BSTR:
        *static_cast<CString*>(pvRet) = CString(result.bstrVal);
        break;
    default:
        ::VariantClear(&result);
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
    ::VariantClear(&result);
}
