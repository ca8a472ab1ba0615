// Checks around every restored file and category: whether an existing file
// is overwritten, kept or first renamed, and what a restored file or category
// needs afterwards.
#include "CBackupManager.h"

#include <sys/stat.h>

#include "CBackupFilterManager.h"
#include "CDataApp_Registry.h"
#include "CDataApplicationObject.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CNTFSStreamSet.h"
#include "CNTFSStreamStore.h"
#include "CObjectInfo.h"
#include "CTraceScope.h"
#include "CTreeItemData.h"
#include "FileFunctions.h"
#include "RegImportCheck.h"
#include "resource.h"

namespace {

// The name only the whole-registry export is stored under.
const char kWholeRegistryFile[] = "allreg.reg";

enum Rule
{
    kKeep,          // the existing file stays, nothing is restored
    kOverwrite,     // restored over it
    kRenameFirst,   // the existing file becomes "<name>.xbak" first
    kOutlookFile,   // ".FAV" deleted and not restored; others renamed first
    kNewerOnly,     // My Folders: restored when the existing file is older
};

// Item types and what an existing file of that type gets.
struct TypeRule
{
    int first;
    int last;
    Rule rule;
};

Rule RuleForType(int type)
{
    const CMRegistryData& settings = theGlobals.m_Registry;
    const TypeRule kRules[] = {
        {4, 9, kOutlookFile},
        {14, 14, kKeep},
        {15, 15, settings.WabSaveBackup ? kRenameFirst : kOverwrite},
        {18, 18, settings.RenameOutlookExpress ? kRenameFirst : kOverwrite},
        {19, 24, kOverwrite},
        {25, 25, kKeep},
        {27, 41, kOverwrite},  // desktop, Eudora's groups and mailboxes
        {42, 42, settings.RestoreFileType == 0 ? kKeep : settings.RestoreFileType == 1 ? kNewerOnly : kOverwrite},
        {43, 43, kOverwrite},
        {47, 54, kOverwrite},
        {56, 60, kOverwrite},
        {64, 68, kOverwrite},
        {86, 86, kOverwrite},
    };
    for (const TypeRule& r : kRules) {
        if (type >= r.first && type <= r.last)
            return r.rule;
    }
    return kKeep;
}

CString Extension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return dot > path.ReverseFind('\\') ? path.Mid(dot) : CString();
}

}  // namespace

BOOL CBackupManager::R_CheckBeforeRestore_File(CObjectInfo* pObject)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_CheckBeforeRestore_File");
    const CString path = pObject->m_strRestorePath;
    if (m_bListTargets && !pObject->m_bDirectory && !m_RestoreListing.MayExist(path)) {
        m_bTargetUnlisted = TRUE;
        return TRUE;
    }
    if (!PathExists(path))
        return TRUE;
    if (pObject->m_bDirectory)
        return FALSE;
    switch (RuleForType(static_cast<int>(pObject->m_nItemType))) {
    case kOverwrite:
        return TRUE;
    case kOutlookFile:
        if (Extension(path).CompareNoCase(".FAV") == 0) {
            ::DeleteFileA(path);
            return FALSE;
        }
        break;
    case kRenameFirst:
        break;
    case kNewerOnly: {
        struct _stat64 status;
        if (_stat64(path, &status) != 0)
            return TRUE;
        return status.st_mtime < static_cast<__time64_t>(pObject->m_tLastWrite);
    }
    case kKeep:
    default:
        return FALSE;
    }

    const CString backup = path + ".xbak";
    if (PathExists(backup))
        ::DeleteFileA(backup);
    CString text;
    if (RenameFile(path, backup)) {
        scope << ("Rename file :" + path) << "to file" << backup;
        AfxFormatString2(text, IDS_RENAMED_FILE, path, backup);
        AddLogText(text, 0);
        return TRUE;
    }
    scope.Log(CLogger::LOG_ERROR, std::string("Failed to rename file : ") + path.GetString() + " to file " +
                                      backup.GetString());
    AfxFormatString2(text, IDS_RENAME_FAILED, path, backup);
    AddLogText(text, 1);
    m_bRestoreErrors = TRUE;
    return FALSE;
}

int CBackupManager::R_CheckAfterRestore_File(CObjectInfo* pObject, DWORD_PTR data, int nUnused)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_CheckAfterRestore_File");
    (void)nUnused;
    CString path = pObject->m_strRestorePath;
    const int type = static_cast<int>(pObject->m_nItemType);

    // Path macros inside a restored settings file become this machine's; a
    // file that could not be rewritten is not imported with the macros in it.
    auto expand = [this, &path](const CString& programFolder, BOOL bAppMacros, BOOL bDoubleBackslash) {
        theFilterManager.SetAppPath(programFolder, CString());
        if (theFilterManager.FilterFile(path, bAppMacros, bDoubleBackslash))
            return TRUE;
        AddLogString(IDS_FILTER_FAILED, 1);
        AddLogText("Refused to import " + path + ": its path macros could not be expanded", 1);
        m_bRestoreErrors = TRUE;
        return FALSE;
    };

    switch (type) {
    case 12:  // Outlook options and categories: below Office's Outlook keys
    case 13: {
        CStringArray keys;
        GetOutlookSettingsKeys(type, keys);
        RunRegistryFile(path, keys);
        break;
    }
    case 43: {  // registry keys: the key the item was exported from
        CStringArray keys;
        const CString key = RegistryKeyOfTreePath(pObject->m_strTreePath);
        if (!key.IsEmpty())
            keys.Add(key);
        else if (FileNamePart(pObject->GetArchivePath()).CompareNoCase(kWholeRegistryFile) == 0)
            AddRegistryRoots(keys);
        RunRegistryFile(path, keys);
        break;
    }
    case 42:  // My Folders: the file's alternate streams
        if (pObject->m_bHasStreams && !pObject->m_strStreamFile.IsEmpty() && R_CanRestoreStreams(path)) {
            CString streams;
            BOOL bRestored = Zip_Extract(streams, pObject->m_strStreamFile, CString(), TRUE) == 0;
            if (bRestored) {
                CNTFSStreamSet set;
                set.SetPath(path);
                bRestored = set.RestoreStreams(streams);
            }
            if (!bRestored)
                AddLogText("Failed to restore the alternate streams of: " + path, 1);
        }
        break;
    case 44: {  // Internet Explorer settings: only below the keys they came from
        CStringArray keys;
        CDataIE::GetKeys(keys);
        if (expand(CString(), FALSE, TRUE))
            RunRegistryFile(path, keys, TRUE);
        break;
    }
    case 49:  // Windows settings, the power group's among them
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59: {
        CStringArray keys;
        CDataWinSettings::GetGroupKeys(type, keys);
        if (expand(CString(), FALSE, TRUE) && !RunRegistryFile(path, keys, TRUE))
            m_bRestoreErrors = TRUE;
        break;
    }
    case 48:  // the wallpaper image
        if (!m_DataWinSettings.R_ApplyWallpaper(path))
            m_bRestoreErrors = TRUE;
        break;
    case 25:  // a font: installed, not only copied
        if (!m_DataFonts.R_InstallFont(path))
            m_bRestoreErrors = TRUE;
        break;
    case 60:  // a cursor scheme: the cursors are reloaded at the end of the run
        m_bCursorChanged = TRUE;
        break;
    case CDataApplicationObject::kTypeProgramReg:
    case CDataApplicationObject::kTypeFilteredFile: {
        // A program's registry file or filtered file: its macros stand for
        // the folder the program was restored to.
        CDataApplicationObject* pProgram = reinterpret_cast<CDataApplicationObject*>(data);
        if (pProgram == NULL)
            break;
        theFilterManager.SetAppPath(pProgram->m_csProgramFolder, pProgram->m_csProgramFile);
        const BOOL bRegistry = type == CDataApplicationObject::kTypeProgramReg;
        if (!theFilterManager.FilterFile(path, TRUE, bRegistry)) {
            AddLogString(IDS_FILTER_FAILED, 1);
            AddLogText((bRegistry ? "Refused to import " : "Failed to expand the path macros of ") + path, 1);
            m_bRestoreErrors = TRUE;
            break;
        }
        if (bRegistry) {
            CStringArray keys;
            for (INT_PTR i = 0; i < pProgram->m_arrRegistryKeys.GetSize(); ++i)
                keys.Add(static_cast<CDataApp_Registry*>(pProgram->m_arrRegistryKeys[i])->m_csKeyPath);
            RunRegistryFile(path, keys, TRUE);
        }
        break;
    }
    case CDataMSN::kTypeSettings:
        R_ImportMsnSettings(pObject);
        break;
    case 19:  // an Outlook Express identity's registry parts
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
        R_ImportIdentityRegFile(pObject, data);
        break;
    default:
        (void)data;
        break;
    }
    return 0;
}

int CBackupManager::R_CheckAfterRestore_Item(CTreeItemData* pItem)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::R_CheckAfterRestore_Item");
    // A program (69) gets its shortcuts, ini values and registrations; an
    // Outlook profile (3) is recreated through its handler; no other
    // category has a closing step.
    if (pItem != NULL && pItem->type == CDataOLManager::kTypeProfile) {
        R_CreateOutlookProfile(pItem);
        return 0;
    }
    if (pItem == NULL || pItem->type != CDataApplicationObject::kTypeProgramUnit || pItem->data == 0)
        return 0;
    CDataApplicationObject* pProgram = reinterpret_cast<CDataApplicationObject*>(pItem->data);
    // Only a program whose files are in place becomes removable: a run
    // stopped before this step records nothing, so a later removal never
    // takes files the run did not write.
    m_DataMyPrograms.RecordRestored(pProgram);
    CString text;
    AfxFormatString1(text, IDS_CREATING_SHORTCUTS, pProgram->m_csName);
    AddLogText(text, 0);
    AddLogText(CString(), 0);
    if (m_Notifier.m_pWnd != NULL && ::IsWindow(m_Notifier.m_pWnd->m_hWnd))
        m_Notifier.SendNotify(13, reinterpret_cast<LPARAM>(new CString(text)));
    // Each failure is an error line of the run already.
    const int links = pProgram->R_CreateLinks();
    const int values = pProgram->R_WriteIniValues();
    const int registered = pProgram->R_RegisterFiles();
    if (!links || !values || !registered)
        m_bRestoreErrors = TRUE;
    return 0;
}

BOOL CBackupManager::R_CanRestoreStreams(CString path)
{
    if (!theGlobals.m_bNT)
        return FALSE;
    return GetNTFSStreamStore().SupportsNamedStreams(path);
}
