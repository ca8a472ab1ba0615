/*
 * Turns a read request of the zip library into a message box and its answer into go on (true) or
 * stop (false). The volume number and the file name shown come from members of the base class.
 */
#include "CDiskChangeCallback.h"

#include <afxwin.h>

#include "Globals.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

bool CDiskChangeCallback::Callback(int iCode)
{
    CString text;
    switch (iCode) {
    case kVolumeNeeded:
        text.Format(Res(IDS_X_INSERT_DISK_NUMBER), static_cast<int>(m_uDiskNeeded));
        return PromptBox(text, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    case kFileMissing:
    case kStoredFileMissing:
        // Both missing-file codes get the same question; closing the box counts as Cancel and
        // gives false.
        AfxFormatString1(text, IDS_X_INSERT_CD_FILE, m_szExternalFile);
        return PromptBox(text + "\n\n" + Res(IDS_X_OPEN_BACKUP_FAILED), MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY;
    default:
        // The writing requests do not arise: the utility never writes archives.
        return false;
    }
}

}  // namespace extractor
