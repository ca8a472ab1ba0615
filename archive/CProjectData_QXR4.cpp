/*
 * Reads job records in the QXR 4.0 format and turns them into current CProjectData jobs.
 * LoadProject opens the file and calls Serialize, which uses the leading text and version number
 * to decide which field groups follow; ConvertToProjectData then copies the result into a job. The
 * stream carries no field names, so the order and type of the reads are the format itself, and
 * moving one shifts all that follow. The class only reads: storing writes nothing. It owns the
 * filter rules in its map.
 */
#include "CProjectData_QXR4.h"

#include "CFileFiltersObj.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CProjectData.h"
#include "CTraceScope.h"
#include "CWildCardFolder.h"

IMPLEMENT_SERIAL(CProjectData_QXR4, CObject, VERSIONABLE_SCHEMA | 3)

namespace {

const char kFileName[] = "ProjectData.xdat";
const char kVersionMarker[] = "V1";
const char kMakerWebAddress[] = "http://www.brannock.com";
const UINT kArchiveBufferSize = 4096;

// Fields this program does not take over are read to keep the position.
void SkipText(CArchive& ar)
{
    CString unused;
    ar >> unused;
}

void SkipWord(CArchive& ar)
{
    DWORD unused = 0;
    ar >> unused;
}

}  // namespace

// These values matter after loading too, because older records lack some groups. A version 1
// record has no group C, so it keeps "2 GB" and compression 1, and a version 2 record has no purge
// fields, so it keeps 7 days and 5 runs.
CProjectData_QXR4::CProjectData_QXR4()
    : m_csFileName(kFileName),
      m_bUnsupportedVersion(FALSE),
      m_dwTime(0),
      m_nLevel(0),
      m_nMedia(0),
      m_nBackupType(0),
      m_nDriveIndex(0),
      m_nUnitIndex(0),
      m_bSfx(FALSE),
      m_bFtp(FALSE),
      m_nFtpPort(21),
      m_nProxyPort(21),
      m_bPassive(FALSE),
      m_bUseProxy(FALSE),
      m_dwFtpReserved(0),
      m_bPreConfig(FALSE),
      m_bKeepLocal(FALSE),
      m_bProxyLogon(FALSE),
      m_bTimeStamp(FALSE),
      m_nTimeStampFormat(0),
      m_csGroupCText("2 GB"),
      m_nCompression(1),
      m_nSecurity(0),
      m_bMailReport(FALSE),
      m_nReportCondition(0),
      m_bShutdown(FALSE),
      m_bWholeRegistry(FALSE),
      m_bIE1(TRUE),
      m_bIE2(TRUE),
      m_bPacketWriting(FALSE),
      m_bShortcut(FALSE),
      m_bErase(FALSE),
      m_nPurgeMode(0),
      m_nPurgeDays(7),
      m_nPurgeRuns(5)
{
    for (BOOL& flag : m_bWin)
        flag = TRUE;
}

CProjectData_QXR4::~CProjectData_QXR4()
{
    ClearFilters();
}

// The map stores plain pointers and RemoveAll does not delete what they point to, so the rules are
// deleted first. GetNextAssoc has already moved on when the rule is deleted.
void CProjectData_QXR4::ClearFilters()
{
    POSITION pos = m_mapFilters.GetStartPosition();
    while (pos != NULL)
    {
        CString key;
        CObject* pRule = NULL;
        m_mapFilters.GetNextAssoc(pos, key, pRule);
        delete pRule;
    }
    m_mapFilters.RemoveAll();
}

// Common to all record layouts. The skipped entries must keep their kind as well as their place,
// since a text is stored with its length and a word takes four bytes.
void CProjectData_QXR4::ReadGroupA(CArchive& ar)
{
    ar >> m_csName >> m_csDescription;
    for (int i = 0; i < 5; i++)
        SkipText(ar);
    ar >> m_dwTime;
    SkipWord(ar);
    SkipWord(ar);
    ar >> m_nLevel >> m_nMedia >> m_csSplit;
    SkipWord(ar);
    SkipText(ar);
    ar >> m_nBackupType;
    SkipWord(ar);
    SkipText(ar);
    SkipWord(ar);
    ar >> m_csDrive >> m_csReserved >> m_nDriveIndex >> m_nUnitIndex;
    SkipWord(ar);
    SkipWord(ar);
    ar >> m_csPassword;
    SkipText(ar);
}

void CProjectData_QXR4::ReadGroupB(CArchive& ar)
{
    ar >> m_bSfx >> m_bFtp >> m_csFtpHost >> m_csFtpUser >> m_csFtpPassword >> m_csFtpFolder >> m_csProxyHost;
    ar >> m_nFtpPort >> m_nProxyPort >> m_bPassive >> m_bUseProxy >> m_dwFtpReserved >> m_bPreConfig >> m_bKeepLocal;
    ar >> m_bProxyLogon >> m_csProxyPassword >> m_csProxyUser >> m_bTimeStamp;
    SkipText(ar);
    ar >> m_nTimeStampFormat;
}

void CProjectData_QXR4::ReadGroupC(CArchive& ar)
{
    ar >> m_csGroupCText;
    SkipWord(ar);
    SkipText(ar);
    ar >> m_nCompression;
    SkipWord(ar);
    ar >> m_nSecurity >> m_bMailReport >> m_nReportCondition >> m_bShutdown;
}

// Both lists are read into locals and dropped on return. They close the records that have no
// marker or are of version 1 or 2.
void CProjectData_QXR4::ReadGroupD(CArchive& ar)
{
    CStringList first, second;
    first.Serialize(ar);
    second.Serialize(ar);
}

void CProjectData_QXR4::ReadGroupE(CArchive& ar)
{
    ar >> m_bWholeRegistry >> m_bIE1;
    SkipWord(ar);
    ar >> m_bIE2;
    for (BOOL& flag : m_bWin)
        ar >> flag;
    ar >> m_bPacketWriting >> m_bShortcut;
    SkipWord(ar);
    ar >> m_bErase >> m_nPurgeMode >> m_nPurgeDays >> m_nPurgeRuns;
}

void CProjectData_QXR4::ReadGroupF(CArchive& ar)
{
    // Loading a CStringList appends to what it already holds, so a second load would otherwise
    // double the keys.
    m_listRegistry.RemoveAll();
    m_listRegistry.Serialize(ar);
    ClearFilters();
    // Reads the layout that CMapStringToOb itself uses, a count followed by pairs of key and
    // object, but by hand so that each rule can be checked.
    for (DWORD_PTR n = ar.ReadCount(); n > 0; n--)
    {
        CString key;
        ar >> key;
        // Passing the class makes the archive throw if the stored object is of another kind. The
        // static_cast in ConvertToProjectData relies on this.
        CObject* pRule = ar.ReadObject(RUNTIME_CLASS(CWildCardFolder));
        // An empty entry is dropped together with its key, so later code finds no NULL rules in
        // the map.
        if (pRule == NULL)
            continue;
        // A back-reference would share one rule between two keys.
        POSITION pos = m_mapFilters.GetStartPosition();
        while (pos != NULL)
        {
            CString other;
            CObject* pOther = NULL;
            m_mapFilters.GetNextAssoc(pos, other, pOther);
            // With one rule under two keys, ClearFilters would delete it twice.
            if (pOther == pRule)
                AfxThrowArchiveException(CArchiveException::badIndex);
        }
        CObject* pOld = NULL;
        if (m_mapFilters.Lookup(key, pOld))
            delete pOld;
        m_mapFilters.SetAt(key, pRule);
    }
}

void CProjectData_QXR4::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        return;
    CString first;
    ar >> first;
    // A record without the marker begins directly with the output path, so the text just read is
    // already that field. Such a record holds only groups A and D.
    if (first != kVersionMarker)
    {
        m_csOutput = first;
        ReadGroupA(ar);
        ReadGroupD(ar);
        return;
    }
    DWORD version = 0;
    ar >> version;
    // Nothing more is read from an unknown version, because its layout cannot be known. The flag
    // carries the refusal to LoadProject, as Serialize has no return value.
    if (version < 1 || version > 3)
    {
        m_bUnsupportedVersion = TRUE;
        CString text = CString("Unsupported version, please download the latest version\nFrom ") + kMakerWebAddress;
        AfxMessageBox(text, MB_OK);
        return;
    }
    ar >> m_csOutput;
    ReadGroupA(ar);
    ReadGroupB(ar);
    // Version 1 reads groups A, B and D, version 2 reads A, B, C and D, and version 3 reads A, B,
    // C, E and F.
    if (version >= 2)
        ReadGroupC(ar);
    if (version <= 2)
    {
        ReadGroupD(ar);
        return;
    }
    ReadGroupE(ar);
    ReadGroupF(ar);
}

BOOL CProjectData_QXR4::LoadProject(CString folder)
{
    CTraceScope scope(theGlobals.m_pLogger, "CProjectData_QXR4::LoadProject");
    CString path = folder;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\')
        path += '\\';
    path += m_csFileName;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
    {
        scope << "Failed to open QXR 4.0 Job: " + path;
        return FALSE;
    }
    // Cleared so that a refusal from an earlier load with the same object does not spoil this one.
    m_bUnsupportedVersion = FALSE;
    CArchive ar(&file, CArchive::load, kArchiveBufferSize);
    // Called directly, so the file is expected to start with the record's own fields and no MFC
    // class header. A damaged or short file makes the archive throw, and the exception passes to
    // the caller instead of becoming FALSE.
    Serialize(ar);
    ar.Close();
    // A record of an unknown version is not imported at all.
    return !m_bUnsupportedVersion;
}

int CProjectData_QXR4::ConvertToProjectData(CProjectData& job)
{
    // Must come first: the assignments below overwrite the defaults, and fields the old format
    // does not supply keep them.
    job.LoadDefaults();
    job.m_bImportedSelection = TRUE;
    job.m_bRecomputeTree = TRUE;

    job.m_csJobName = m_csName;
    job.m_csDescription = m_csDescription;
    // Set to the same text as the description, so that a comparison of the two shows no edit right
    // after the import.
    job.m_csGeneratedDescription = m_csDescription;
    job.m_tCreationTime = CTime(static_cast<__time64_t>(m_dwTime));
    job.m_tJobTime = job.m_tCreationTime;
    job.m_bTimeStamp = m_bTimeStamp;
    job.m_nTimeStampFormat = m_nTimeStampFormat;
    job.m_nPurgeMode = m_nPurgeMode;
    job.m_nPurgeDays = m_nPurgeDays;
    job.m_nPurgeRuns = m_nPurgeRuns;
    // The old format marks FTP by a separate flag that overrides the media number. With m_nMedia
    // at 2 and m_bFtp at 1 the job becomes an FTP job; with m_bFtp at 0 it keeps 2.
    job.m_nMediaType = m_bFtp == 1 ? CProjectData::MEDIA_FTP : m_nMedia;
    job.m_csJobOutputFilePath = m_csOutput;
    job.m_csLocalLanPath = m_csOutput;
    job.m_bDesktopShortcut = m_bShortcut;
    job.m_bSelfExtracting = m_bSfx;
    job.m_csSplitSize = m_csSplit;
    job.m_nRemovableDriveIndex = m_nDriveIndex;
    job.m_csRemovableDrive = m_csDrive;
    job.m_csFTPHost = m_csFtpHost;
    job.m_csFTPUser = m_csFtpUser;
    job.m_csFTPPassword = m_csFtpPassword;
    job.m_csFTPFolder = m_csFtpFolder;
    job.m_csFTPProxyHost = m_csProxyHost;
    job.m_nFTPPort = m_nFtpPort;
    job.m_nFTPProxyPort = m_nProxyPort;
    job.m_bFTPPassive = m_bPassive;
    job.m_bFTPUseProxy = m_bUseProxy;
    job.m_dwReserved37 = m_dwFtpReserved;
    job.m_bFTPUsePreConfig = m_bPreConfig;
    job.m_bFTPKeepLocally = m_bKeepLocal;
    job.m_bFTPProxyLogon = m_bProxyLogon;
    job.m_csFTPProxyPassword = m_csProxyPassword;
    job.m_csFTPProxyUser = m_csProxyUser;
    job.m_nDiscUnitIndex = m_nUnitIndex;
    job.m_csReserved49 = m_csReserved;
    job.m_bDiscPacketWriting = m_bPacketWriting;
    job.m_bDiscErase = m_bErase;
    job.m_nBackupType = m_nBackupType;
    job.m_nCompressionType = m_nCompression;
    job.m_nCompressionLevel = m_nLevel;
    job.m_nSecurity = m_nSecurity;
    job.m_csPassword = m_csPassword;
    job.m_bMailReport = m_bMailReport;
    job.m_nReportCondition = m_nReportCondition;
    job.m_bShutdownAfterRun = m_bShutdown;
    job.m_bWholeRegistry = m_bWholeRegistry;
    job.m_bIESettings = m_bIE1;
    job.m_bIECookies = m_bIE2;
    for (int i = 0; i < CProjectData::kWinSettingsGroups; i++)
        job.m_bWinSettingsGroups[i] = m_bWin[i];

    // Adding at the head while walking from the head reverses the order: A, B, C is added as C, B,
    // A.
    for (POSITION pos = m_listRegistry.GetHeadPosition(); pos != NULL;)
        job.m_listRegistryKeys.AddHead(m_listRegistry.GetNext(pos));
    POSITION pos = m_mapFilters.GetStartPosition();
    while (pos != NULL)
    {
        CString key;
        CObject* pObject = NULL;
        m_mapFilters.GetNextAssoc(pos, key, pObject);
        const CWildCardFolder* pOld = static_cast<const CWildCardFolder*>(pObject);
        // Each rule is copied into a new object because the old ones are deleted with this
        // importer, while the job's map must keep its own.
        CFileFiltersObj* pRule = new CFileFiltersObj;
        pRule->m_dwReserved = pOld->m_dwReserved;
        pRule->m_csReserved = pOld->m_csReserved;
        pRule->m_csIncludeMasks = pOld->m_csIncludeMasks;
        pRule->m_csExcludeMasks = pOld->m_csExcludeMasks;
        pRule->m_nMode = pOld->m_nMode;
        pRule->m_bFlag = pOld->m_bFlag;
        job.m_mapFileFilters.SetAt(key, pRule);
    }
    return 1;
}
