#include "CBackupManager.h"

#include <afxwin.h>
#include <shlwapi.h>

#include <vector>

#include "CDlg_RestoreDestinationError.h"

namespace {

const int kCancelled = 9;

CString WithBackslash(const CString& folder)
{
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '\\')
        return folder;
    return folder + "\\";
}

// The shell's path functions work in place; give them room beyond the
// text for the terminator.
std::vector<char> PathBuffer(const CString& path)
{
    std::vector<char> buf(static_cast<size_t>(path.GetLength()) + MAX_PATH, '\0');
    memcpy(buf.data(), path.GetString(), path.GetLength());
    return buf;
}

// A drive path ("E:\...") or a network path ("\\server\share..."): anything
// else would be taken from the current drive or folder, which may be the
// very place the files came from.
BOOL IsFullPath(const CString& path)
{
    if (path.GetLength() >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        path[2] == '\\')
        return TRUE;
    return path.GetLength() > 2 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
}

// FALSE when the user cancels the restore; nothing is asked in an unattended
// run, where the question becomes an error line and the answer is cancel.
BOOL AskRestoreDestination(CBackupManager& engine, const CString& originalPath, const CString& root,
                           CString& location)
{
    if (engine.m_bUnattendedRun) {
        engine.AddLogText("Destination device not ready or does not exist: " + root + " (" + originalPath + ")", 1);
        return FALSE;
    }
    CDlg_RestoreDestinationError dlg(AfxGetMainWnd());
    dlg.m_csOriginalPath = originalPath;
    dlg.m_csDrive = root;
    // An answer given without the dialog on screen carries no folder.
    if (dlg.DoModal() != IDOK || dlg.m_csNewLocation.IsEmpty())
        return FALSE;
    location = dlg.m_csNewLocation;
    return TRUE;
}

}  // namespace

int CBackupManager::R_GetTargetFolder(CString sourcePath, CString* target, int mode, CString newFolder)
{
    std::vector<char> buf = PathBuffer(sourcePath);
    ::PathRemoveFileSpecA(buf.data());
    const CString folder = buf.data();
    LPCSTR pszBelow = ::PathSkipRootA(folder);
    const CString below = pszBelow != NULL ? pszBelow : "";

    CString result;
    if ((mode == 1 || mode == 2) && !IsFullPath(newFolder)) {
        // No target: the item is not restored, and the run says why.
        AddLogText("The restore folder \"" + newFolder + "\" is not a full path; not restored: " + sourcePath, 1);
    } else if (mode == 1) {
        result = WithBackslash(newFolder) + below;
    } else if (mode == 2) {
        result = newFolder;
    } else if (mode == 0) {
        std::vector<char> rootBuf = PathBuffer(folder);
        ::PathStripToRootA(rootBuf.data());
        const CString root = rootBuf.data();
        CString redirected;
        if (m_lstCheckedRoots.Find(root) != NULL) {
            result = folder;
        } else if (m_mapRedirectedRoots.Lookup(root, redirected)) {
            result = WithBackslash(redirected) + below;
        } else if (::PathFileExistsA(root)) {
            m_lstCheckedRoots.AddTail(root);
            result = folder;
        } else {
            CString location;
            if (!AskRestoreDestination(*this, sourcePath, root, location))
                return kCancelled;
            m_mapRedirectedRoots.SetAt(root, location);
            result = WithBackslash(location) + below;
        }
    } else {
        result = folder;
    }
    if (target != NULL)
        *target = result;
    return 0;
}
