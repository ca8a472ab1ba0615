/*
 * Turns error codes into text for messages and reports. An exception keeps only its code and
 * detail; the wording is looked up when GetCodeText or GetReport asks for it, so it comes from the
 * resources in use at that moment. Both go through CodeToText, which holds the fatal texts itself
 * and finds the script texts through a table of string ids. Engine result codes and system errors
 * take separate routes, LoadErrorString and GetLastErrorText, and need no exception object.
 */
#include "CKException.h"

#include "resource.h"

IMPLEMENT_DYNAMIC(CKException, CException)

namespace {

// Added to an engine code to get its string id: code 5 reads string 544.
const int kEngineErrorStringBase = 539;

struct CodeString
{
    int code;
    UINT id;
};

// Run-script codes; string 878 is not used.
const CodeString kCodeStrings[] = {
    {200, IDS_KRS_NO_SCRIPT},        {201, IDS_KRS_NO_BACKUP_TAG},     {202, IDS_KRS_NO_MAIN_TAG},
    {203, IDS_KRS_NO_JOB_NAME},      {204, IDS_KRS_NO_JOB_TYPE},       {205, IDS_KRS_BAD_INTEGER},
    {206, IDS_KRS_BAD_BOOLEAN},      {207, IDS_KRS_NO_MEDIA_TAG},      {208, IDS_KRS_NO_LOCALLAN_TAG},
    {209, IDS_KRS_NO_REMOVABLE_TAG}, {210, IDS_KRS_NO_FTP_TAG},        {211, IDS_KRS_NO_DVDCD_TAG},
    {212, IDS_KRS_NO_TAPE_TAG},      {213, IDS_KRS_BAD_MEDIA_TYPE},    {214, IDS_KRS_NO_DATA_TAG},
    {215, IDS_KRS_NO_MYFOLDERS_TAG}, {216, IDS_KRS_NO_MYPROFILE_TAG},  {217, IDS_KRS_JOB_NOT_LOADED},
    {218, IDS_KRS_BAD_COMMAND_LINE}, {219, IDS_KRS_NO_OE_TAG},         {220, IDS_KRS_NO_PLAYLIST_TAG},
    {221, IDS_KRS_NO_REGISTRY_TAG},  {222, IDS_KRS_NO_OUTLOOK_TAG},    {223, IDS_KRS_NO_MSN_TAG},
    {224, IDS_KRS_NO_EUDORA_TAG},    {225, IDS_KRS_NO_SETTINGS_TAG},   {226, IDS_KRS_BAD_PASSWORD},
    {227, IDS_KRS_NO_MYPROGRAMS_TAG},
};

// A missing string gives the empty text.
CString LoadResourceString(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

// TRUE tells MFC that the object is on the heap, so Delete() frees it; create it with new.
CKException::CKException(int code, CString detail) : CException(TRUE), m_nCode(code), m_strDetail(detail)
{
}

CKException::~CKException() = default;

CString CKException::GetCodeText() const
{
    return CodeToText(m_nCode);
}

CString CKException::GetReport() const
{
    CString report;
    if (m_strDetail.IsEmpty())
        report.Format("%s", (LPCSTR)GetCodeText());
    else
        report.Format("%s\r\nIn Line:\r\n%s", (LPCSTR)GetCodeText(), (LPCSTR)m_strDetail);
    return report;
}

CString CKException::CodeToText(int code)
{
    switch (code) {
    case 100:
        return "unknown error";
    case 101:
        return "Fatel Error must terminate the application, but try to clean first";
    case 102:
        return "Fatel Error must terminate the application without cleaning";
    }
    // A code found neither above nor in the table, such as 300, ends in the general text below.
    for (const CodeString& c : kCodeStrings) {
        if (c.code == code)
            return LoadResourceString(c.id);
    }
    return "Unknown error";
}

CString CKException::FormatCode(int code)
{
    CString text;
    text.Format("%s", (LPCSTR)CodeToText(code));
    return text;
}

CString CKException::GetLastErrorText()
{
    // Read before anything else, since a later system call may overwrite it.
    DWORD error = ::GetLastError();
    if (error == 0)
        return CString();
    LPSTR buffer = NULL;
    // The system allocates the buffer and stores its address in the pointer, hence the cast and
    // the LocalFree. IGNORE_INSERTS is needed because some messages contain placeholders such as
    // %1 and no arguments are given.
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               NULL, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                               reinterpret_cast<LPSTR>(&buffer), 0, NULL);
    CString text;
    if (n > 0 && buffer != NULL)
        text = CString(buffer, static_cast<int>(n));
    if (buffer != NULL)
        ::LocalFree(buffer);
    return text;
}

CString LoadErrorString(int code)
{
    return LoadResourceString(static_cast<UINT>(code + kEngineErrorStringBase));
}
