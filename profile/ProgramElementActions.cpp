// What a program's shortcut and ini elements do after a restore and when the
// program is removed again. The element classes themselves live in the
// definition library, which knows nothing of path macros.
#include <shlwapi.h>

#include "CBackupFilterManager.h"
#include "CDataApp_IniFiles.h"
#include "CDataApp_Links.h"
#include "CGlobals.h"
#include "CIniLineFile.h"
#include "CShellLink.h"
#include "CShellLinkInfo.h"
#include "CUrlShellLink.h"
#include "FileFunctions.h"

namespace {

const char kCommonPrograms[] = "$$P_COMMON_PROGRAMS$$";
const char kCommonStartMenu[] = "$$P_COMMON_STARTMENU$$";

// The paths go to the shared filter manager first, because the macros are expanded against them.
// They stay set there after the call.
CString Expand(CString text, const CString& programFolder, const CString& programFile)
{
    theFilterManager.SetAppPath(programFolder, programFile);
    theFilterManager.ExpandMacros(text, TRUE, FALSE);
    return text;
}

// The save path with the extension its kind of shortcut must have.
CString WithLinkExtension(const CString& path, BOOL bURL)
{
    const char* extension = bURL ? ".url" : ".lnk";
    // Points at the end of the path when there is no extension, so "Tool" becomes "Tool.lnk" and
    // "Tool.txt" has its ending replaced.
    CString current = ::PathFindExtensionA(path);
    if (current.CompareNoCase(extension) == 0)
        return path;
    return path.Left(path.GetLength() - current.GetLength()) + extension;
}

BOOL SaveLink(const CShellLinkInfo& info, BOOL bURL, CString path, CStringArray* pCreated)
{
    // Done first, so the folder check, the save and the recorded path all use the same final name.
    path = WithLinkExtension(path, bURL);
    CString folder = FolderPart(path);
    if (!folder.IsEmpty() && !PathExists(folder))
        CreateFolder(folder);
    CUrlShellLink urlLink;
    CShellLink shellLink;
    // The reference binds to one of the two locals without copying, so the URL object is not cut
    // down to its base class.
    CShellLink& link = bURL ? urlLink : shellLink;
    if (!link.Create(info) || !link.Save(path))
        return FALSE;
    // Recorded only after a successful save, so the list names files that were really written.
    if (pCreated)
        pCreated->Add(path);
    return TRUE;
}

}  // namespace

BOOL CDataApp_Links::CreateLink(const CString& programFolder, const CString& programFile, CStringArray* pCreated)
{
    // Built once and used for both copies of an all-users shortcut.
    CShellLinkInfo info;
    info.m_strTarget = Expand(m_csTarget, programFolder, programFile);
    info.m_strIconLocation = Expand(m_csIconLocation, programFolder, programFile);
    info.m_strWorkingDirectory = Expand(m_csWorkingDir, programFolder, programFile);
    info.m_strDescription = m_csComment;
    info.m_nShowCmd = m_nShowCmd;
    info.m_nIconIndex = m_nIconIndex;
    // A URL shortcut keeps its arguments as written; only those of a file shortcut have macros
    // expanded.
    info.m_strArguments = m_bURL ? m_csArguments : Expand(m_csArguments, programFolder, programFile);

    // Looks at the save path before expansion, since the macros are what tells an all-users
    // shortcut apart.
    BOOL bCommon = theGlobals.m_bNT && (m_csSavePath.Find(kCommonPrograms) >= 0 ||
                                        m_csSavePath.Find(kCommonStartMenu) >= 0);
    BOOL bSaved = SaveLink(info, m_bURL, Expand(m_csSavePath, programFolder, programFile), pCreated);
    if (bCommon) {
        // The second copy goes to the user's own menu: "$$P_COMMON_PROGRAMS$$\Tool" turns into
        // "$$P_PROGRAMS$$\Tool".
        CString userPath = m_csSavePath;
        userPath.Replace(kCommonPrograms, "$$P_PROGRAMS$$");
        userPath.Replace(kCommonStartMenu, "$$P_STARTMENU$$");
        // SaveLink stands before the && so that the user's copy is tried even when the common one
        // failed. The result is TRUE only when both were saved.
        bSaved = SaveLink(info, m_bURL, Expand(userPath, programFolder, programFile), pCreated) && bSaved;
    }
    return bSaved;
}

// Gives the paths CreateLink would write to, without touching the disk or checking that the files
// exist. It repeats CreateLink's rules for the extension and the second copy, so a change to one
// belongs in the other.
void CDataApp_Links::GetLinkPaths(const CString& programFolder, const CString& programFile, CStringArray& paths)
{
    paths.Add(WithLinkExtension(Expand(m_csSavePath, programFolder, programFile), m_bURL));
    if (theGlobals.m_bNT && (m_csSavePath.Find(kCommonPrograms) >= 0 || m_csSavePath.Find(kCommonStartMenu) >= 0)) {
        CString userPath = m_csSavePath;
        userPath.Replace(kCommonPrograms, "$$P_PROGRAMS$$");
        userPath.Replace(kCommonStartMenu, "$$P_STARTMENU$$");
        paths.Add(WithLinkExtension(Expand(userPath, programFolder, programFile), m_bURL));
    }
}

BOOL CDataApp_Links::DeleteLink(const CString& programFolder, const CString& programFile)
{
    CString path = Expand(m_csSavePath, programFolder, programFile);
    if (PathExists(path))
        ::DeleteFileA(path);
    // The result tells whether the path is free now, so a file that was absent from the start
    // gives TRUE.
    return !PathExists(path);
}

BOOL CDataApp_IniFiles::WriteValue(const CString& programFolder, const CString& programFile)
{
    // Only the file name has its macros expanded; section, name and value are passed on as they
    // stand.
    CIniLineFile ini(Expand(m_csIniFile, programFolder, programFile));
    return ini.SetValue(m_csSection, m_csValueName, m_csValue);
}

BOOL CDataApp_IniFiles::RemoveValue(const CString& programFolder, const CString& programFile)
{
    // Needs the same program folder and file as WriteValue did, or a macro in the path leads to a
    // different ini file.
    CIniLineFile ini(Expand(m_csIniFile, programFolder, programFile));
    return ini.RemoveValue(m_csSection, m_csValueName);
}
