/*
 * Holds one entry of an update list, finds the installed file it means, decides whether to replace
 * it and then does so. SetField fills the entry; CheckNeedsUpdate calls BuildLocalPath, which sets
 * m_strLocalFilePath, and then decides by the action letter, the version or the date. Apply works
 * on m_strLocalFilePath, so the path must have been built successfully before. The install folder,
 * the shared folders and the macros must be set before the check, since the path and its
 * permission depend on them.
 */
#include "CXMLFileObj.h"

#include <stdlib.h>

#include "CBackupFilterManager.h"
#include "CFileVersionInfo.h"
#include "CRegistry.h"
#include "CUpdateSystem.h"
#include "UpdateHelpers.h"

IMPLEMENT_DYNCREATE(CXMLFileObj, CObject)

namespace {

const char kAppPathsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const int kFileTypeComponent = 3;  // a self-registering COM server

// "d/m/yyyy"; FALSE for a text that names no day.
BOOL ParseListedDate(const CString& text, CTime& date)
{
    // "5/3/2010" gives 5 March 2010. "3/2010" ends with n = 2 and is refused, and a part that is
    // no number becomes 0 and fails the range test.
    int parts[3] = {0, 0, 0};
    int n = 0;
    int start = 0;
    while (n < 3) {
        int end = text.Find('/', start);
        parts[n++] = atoi(end < 0 ? text.Mid(start) : text.Mid(start, end - start));
        if (end < 0)
            break;
        start = end + 1;
    }
    if (n < 3 || parts[0] < 1 || parts[0] > 31 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1971 ||
        parts[2] > 3000)
        return FALSE;
    date = CTime(parts[2], parts[1], parts[0], 0, 0, 0);
    return date.GetTime() > 0;
}

}  // namespace

CXMLFileObj::CXMLFileObj()
    : m_tModification(0), m_bNeedsUpdate(FALSE), m_bRestartNeeded(FALSE), m_pMacros(NULL), m_pSystem(NULL)
{
}

void CXMLFileObj::SetField(CString name, CString value)
{
    name.Trim();
    value.Trim();
    if (name.CompareNoCase("filename") == 0) {
        m_strFileName = value;
    } else if (name.CompareNoCase("localpath") == 0) {
        m_strLocalPath = value;
    } else if (name.CompareNoCase("regkey") == 0) {
        m_strRegKey = value;
    } else if (name.CompareNoCase("downloadlocation") == 0) {
        m_strDownloadLocation = value;
    } else if (name.CompareNoCase("updateaction") == 0) {
        m_strUpdateAction = value;
    } else if (name.CompareNoCase("version") == 0) {
        m_strVersion = value;
    } else if (name.CompareNoCase("filetypeid") == 0) {
        m_strFileTypeId = value;
    } else if (name.CompareNoCase("modificationdt") == 0) {
        m_strModificationDt = value;
        // Reset first, because ParseListedDate leaves the date alone when it refuses a text;
        // otherwise the day of an earlier value would remain.
        m_tModification = CTime(0);
        if (!value.IsEmpty())
            ParseListedDate(value, m_tModification);
    }
}

BOOL CXMLFileObj::IsAction(char action) const
{
    // Only a one-letter action matches, in either case, so callers pass a capital; "RX" or an
    // empty text matches no action.
    return m_strUpdateAction.GetLength() == 1 && toupper(static_cast<unsigned char>(m_strUpdateAction[0])) == action;
}

int CXMLFileObj::GetFileType() const
{
    return m_strFileTypeId.IsEmpty() ? 0 : atoi(m_strFileTypeId);
}

BOOL CXMLFileObj::BuildLocalPath()
{
    // The name is joined to a folder and used as the package's entry name.
    if (!IsBareFileName(m_strFileName))
        return FALSE;
    CString folder;
    if (!m_strLocalPath.IsEmpty()) {
        m_strLocalPath.MakeUpper();
        folder = m_strLocalPath;
        if (m_pMacros != NULL)
            m_pMacros->ExpandMacros(folder, FALSE, FALSE);
    } else {
        // Without a listed folder, the "Path" value under the App Paths key named by m_strRegKey
        // supplies it; if that cannot be read, the file cannot be located.
        CRegistry reg(NULL);
        if (!reg.Open(HKEY_LOCAL_MACHINE, CString(kAppPathsKey) + m_strRegKey, KEY_READ) ||
            !reg.Read("Path", folder))
            return FALSE;
    }
    if (folder.Right(1) != "\\")
        folder += "\\";
    // Dots are resolved before the permission test, so "C:\App\..\Other\a.dll" is judged as
    // "C:\Other\a.dll". A path too long to resolve comes back empty and is refused.
    m_strLocalFilePath = CanonicalPath(folder + m_strFileName);
    return IsAllowedTarget();
}

// A list comes from the network: it may reach the program's own folder and,
// for replacements, the shared program folders, and nothing else.
BOOL CXMLFileObj::IsAllowedTarget() const
{
    // An unset install folder refuses every target, the shared folders included.
    if (m_strLocalFilePath.IsEmpty() || m_strInstallFolder.IsEmpty())
        return FALSE;
    if (IsPathBelow(m_strLocalFilePath, m_strInstallFolder))
        return TRUE;
    // Tested before the shared folders, so a deletion can reach only the program's own folder.
    if (IsAction('D'))
        return FALSE;
    for (INT_PTR i = 0; i < m_arrSharedFolders.GetSize(); i++) {
        if (IsPathBelow(m_strLocalFilePath, m_arrSharedFolders[i]))
            return TRUE;
    }
    return FALSE;
}

BOOL CXMLFileObj::CheckNeedsUpdate()
{
    m_bNeedsUpdate = FALSE;
    // FALSE means that the entry cannot be used; "no update needed" is TRUE with m_bNeedsUpdate
    // left FALSE.
    if (!BuildLocalPath())
        return FALSE;
    if (IsAction('N')) {
        m_bNeedsUpdate = TRUE;
        return TRUE;
    }
    if (!IsAction('R'))
        return TRUE;  // "D" deletes during the installation; anything else does nothing
    // A listed version decides alone: the date is not consulted even when the installed file has
    // no version.
    if (!m_strVersion.IsEmpty())
        return DecideByVersion();
    if (!m_strModificationDt.IsEmpty())
        return DecideByDate();
    return TRUE;
}

BOOL CXMLFileObj::DecideByVersion()
{
    CFileVersionInfo info;
    if (!info.Load(m_strLocalFilePath))
        return TRUE;  // no file or no version: nothing to compare with
    m_bNeedsUpdate = VersionValue(m_strVersion) > VersionValue(info.GetProductVersion());
    return TRUE;
}

BOOL CXMLFileObj::DecideByDate()
{
    CFileStatus status;
    // A missing file fails the check here, while DecideByVersion accepts it and leaves the
    // decision at no update.
    if (!CFile::GetStatus(m_strLocalFilePath, status))
        return FALSE;
    if (m_tModification.GetTime() <= 0)
        return TRUE;  // a date that names no day decides nothing
    // The file's time is cut to midnight because the list names only a day. A file from 14:30 on
    // the listed day is not older than it and stays; one from 23:59 the day before is replaced.
    CTime day(status.m_mtime.GetYear(), status.m_mtime.GetMonth(), status.m_mtime.GetDay(), 0, 0, 0);
    m_bNeedsUpdate = day < m_tModification;
    return TRUE;
}

BOOL CXMLFileObj::Apply(CString cacheFolder)
{
    CUpdateSystem& sys = m_pSystem != NULL ? *m_pSystem : CUpdateSystem::Default();
    // The name is appended directly, so cacheFolder must end with a backslash.
    const CString source = cacheFolder + m_strFileName;
    const CString& target = m_strLocalFilePath;
    // A component is unregistered while the old file is still in place and registered again after
    // the move, so each command loads the file it is meant for.
    const BOOL bComponent = GetFileType() == kFileTypeComponent;
    const BOOL bExists = GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES;

    if (IsAction('N') || IsAction('R')) {
        if (!bExists)
            return TRUE;  // nothing installed to replace
        // Unregistered only when there is something to unregister.
        if (bComponent && !sys.RunProgramAndWait(RegisterCommand(target, TRUE)))
            return FALSE;
        m_bRestartNeeded = FALSE;
        // MoveFileEx cannot replace a read-only file. MOVEFILE_COPY_ALLOWED below lets the cache
        // folder lie on another volume.
        ClearFileAttributes(target);
        if (sys.MoveFileEx(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
            return !bComponent || sys.RunProgramAndWait(RegisterCommand(target, FALSE));
        }
        if (!sys.MoveFileEx(source, target, MOVEFILE_DELAY_UNTIL_REBOOT)) {
            // The old file stays: it must not stay unregistered.
            if (bComponent)
                sys.RunProgramAndWait(RegisterCommand(target, FALSE));
            return FALSE;
        }
        m_bRestartNeeded = TRUE;
        // The file name is part of the value name, so several components of one run do not
        // overwrite each other's command.
        if (bComponent && !sys.WriteRunOnce("Kelvane" + m_strFileName, RegisterCommand(target, FALSE)))
            return FALSE;
        return TRUE;
    }
    if (IsAction('D')) {
        if (!bExists)
            return TRUE;
        // DeleteFile refuses a read-only file, so the attributes go first. If the file still
        // cannot be deleted, it is scheduled for deletion at the next start; only when both fail
        // does the entry fail.
        ClearFileAttributes(target);
        if (!sys.DeleteFile(target) && !sys.MoveFileEx(target, NULL, MOVEFILE_DELAY_UNTIL_REBOOT))
            return FALSE;
        return TRUE;
    }
    return TRUE;
}
