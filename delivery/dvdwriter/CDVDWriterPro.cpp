/*
 * Drives an ActiveX DVD writer control through an MFC window: Create binds the window to the
 * control's class id, and the other calls go out by dispatch id through InvokeHelper. Create must
 * succeed first, because InvokeHelper needs a live control behind the window.
 */
#include "CDVDWriterPro.h"

IMPLEMENT_DYNCREATE(CDVDWriterPro, CWnd)

namespace {

enum DispId {
    kDriveCount = 23,
    kDriveLetter = 24,
    kSelectDrive = 27,
    kSelectedDriveType = 30,
    kInitDrives = 66,
};

}  // namespace

const CLSID& CDVDWriterPro::GetClsid()
{
    // {D74B49A9-A604-431C-B948-B35C164DFDE0}
    static const CLSID clsid = {0xD74B49A9, 0xA604, 0x431C, {0xB9, 0x48, 0xB3, 0x5C, 0x16, 0x4D, 0xFD, 0xE0}};
    return clsid;
}

BOOL CDVDWriterPro::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                           UINT nID, CCreateContext*)
{
    // The class name and the create context are ignored: the class id alone decides what is
    // created.
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CDVDWriterPro::InitDrives(BOOL bFlag)
{
    // The parameter string must match the arguments that follow it, since the compiler cannot
    // check a variadic call.
    static const BYTE params[] = VTS_BOOL;
    BOOL result = FALSE;
    InvokeHelper(kInitDrives, DISPATCH_METHOD, VT_BOOL, &result, params, bFlag);
    return result;
}

long CDVDWriterPro::GetDriveCount()
{
    long result = 0;
    InvokeHelper(kDriveCount, DISPATCH_METHOD, VT_I4, &result, NULL);
    return result;
}

CString CDVDWriterPro::GetDriveLetter(long nIndex)
{
    static const BYTE params[] = VTS_I4;
    CString result;
    // For VT_BSTR, InvokeHelper expects a CString to fill, not a raw BSTR.
    InvokeHelper(kDriveLetter, DISPATCH_METHOD, VT_BSTR, &result, params, nIndex);
    return result;
}

BOOL CDVDWriterPro::SelectDrive(long nIndex)
{
    static const BYTE params[] = VTS_I4;
    BOOL result = FALSE;
    InvokeHelper(kSelectDrive, DISPATCH_METHOD, VT_BOOL, &result, params, nIndex);
    return result;
}

long CDVDWriterPro::GetSelectedDriveType()
{
    long result = 0;
    InvokeHelper(kSelectedDriveType, DISPATCH_METHOD, VT_I4, &result, NULL);
    return result;
}
