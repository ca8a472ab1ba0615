/*
 * Keeps one archive record and decides the name its data gets inside the archive. SetSourcePath
 * has to run before SetArchivePath, because it registers the path with the global backup manager
 * and marks repeats, and the naming relies on that mark as well as on the folder flag and the
 * job's media and compression. Where a generated name replaces the original, the original is kept
 * in m_strGivenName for the restore side.
 */
#include <windows.h>
#include <objbase.h>

#include "CObjectInfo.h"

#include "CBackupManager.h"
#include "FileFunctions.h"

IMPLEMENT_SERIAL(CObjectInfo, CObject, 0)

namespace {

const int kMediaFtp = 2;
const int kMediaDisc = 3;
const int kPlainCopy = 0;
const int kMaxDiscFileName = 60;  // longer names are renamed on plain-copy discs
const char kSubstituteFolder[] = "KRename\\";

}  // namespace

CObjectInfo::CObjectInfo()
    : m_dwStatus(0),
      m_bDirectory(0),
      m_dwSizeLow(0),
      m_dwSizeHigh(0),
      m_nSize(0),
      m_nItemType(0),
      m_tLastWrite(0),
      m_dwAttributes(0),
      m_bHasStreams(0),
      m_bRestoreUnderGivenName(FALSE),
      m_bDuplicate(0),
      m_bCatalogOnly(0),
      m_bInSourceMap(FALSE)
{
}

CObjectInfo::~CObjectInfo()
{
    // SetSourcePath handed the manager this very pointer, so the entry is withdrawn before the
    // record dies.
    if (m_bInSourceMap)
        theBackupManager.ForgetSourcePath(m_strSourcePath, this);
}

void CObjectInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dwStatus << m_strSourcePath << m_strArchivePath << m_bDirectory << m_strTreePath << m_nItemType
           << m_dwSizeLow << m_dwSizeHigh << m_tLastWrite << m_bHasStreams << m_strStreamFile << m_strGivenName
           << m_dwAttributes << m_strExtra;
        return;
    }
    ar >> m_dwStatus >> m_strSourcePath >> m_strArchivePath >> m_bDirectory >> m_strTreePath >> m_nItemType >>
        m_dwSizeLow >> m_dwSizeHigh >> m_tLastWrite >> m_bHasStreams >> m_strStreamFile >> m_strGivenName >>
        m_dwAttributes >> m_strExtra;
    // Zero makes GetFileSize rebuild the size from the two halves just loaded.
    m_nSize = 0;
}

void CObjectInfo::SetSourcePath(CString path)
{
    if (m_bInSourceMap) {
        // The old entry is withdrawn while m_strSourcePath still holds the path it was registered
        // under.
        theBackupManager.ForgetSourcePath(m_strSourcePath, this);
        m_bInSourceMap = FALSE;
    }
    m_strSourcePath = path;
    // A repeat is not registered, so the first record remains the map's entry and can lend its
    // archive name.
    if (theBackupManager.FindSourcePath(path) != NULL) {
        m_bDuplicate = 1;
        return;
    }
    theBackupManager.AddSourcePath(path, this);
}

void CObjectInfo::GetJobStorage(int& media, int& compression)
{
    const CProjectData& job = theBackupManager.m_ProjectDataManager;
    media = job.GetMediaType();
    compression = job.GetCompressionType();
}

void CObjectInfo::SetArchivePath(CString name)
{
    if (name.IsEmpty())
        return;

    // The first record's name is taken as it is at this moment, so that record needs its archive
    // path before its duplicates ask for theirs.
    if (m_bDuplicate) {
        CObjectInfo* pFirst = theBackupManager.FindSourcePath(m_strSourcePath);
        if (pFirst != NULL && pFirst != this) {
            m_strArchivePath = pFirst->m_strArchivePath;
            return;
        }
    }

    int media = 0;
    int compression = 1;
    GetJobStorage(media, compression);

    // Only the file name counts, not its folder: 60 characters are kept, 61 are replaced.
    BOOL bLongName = media == kMediaDisc && compression == kPlainCopy &&
                     FileNamePart(name).GetLength() > kMaxDiscFileName;

    BOOL bNonOem = HasNonOemChars(name);
    // Spaces change in the folder part only: "My Docs\a b.txt" is stored as "My_Docs\a b.txt".
    if (media == kMediaFtp && !m_bDirectory && compression == kPlainCopy && !bNonOem) {
        CString folder = FolderPart(name);
        folder.Replace(" ", "_");
        m_strArchivePath = JoinFolder(folder, FileNamePart(name));
        return;
    }

    // Such characters may sit anywhere in the path, so the whole of it is replaced. The long-name
    // case below keeps the folder and replaces just the file name.
    if (bNonOem) {
        m_strGivenName = name;
        m_strArchivePath = CString(kSubstituteFolder) + NewBareGuid();
    } else if (bLongName) {
        m_strGivenName = name;
        m_strArchivePath = JoinFolder(FolderPart(name), NewBareGuid());
    } else {
        m_strArchivePath = name;
    }
}

CString CObjectInfo::GetArchivePath() const
{
    return m_strGivenName.IsEmpty() ? m_strArchivePath : m_strGivenName;
}

void CObjectInfo::SetRestorePath(CString path)
{
    m_strRestorePath = path;
    m_bRestoreUnderGivenName = !m_strGivenName.IsEmpty();
}

// The pointer leads into m_strGivenName and is good only until that string changes or the record
// is deleted.
LPCSTR CObjectInfo::GetRestoreName() const
{
    return m_bRestoreUnderGivenName && !m_strGivenName.IsEmpty() ? m_strGivenName.GetString() : NULL;
}

void CObjectInfo::SetFileSize(ULONGLONG size, DWORD low, DWORD high)
{
    m_nSize = size;
    m_dwSizeLow = low;
    m_dwSizeHigh = high;
    // A size of 5368709120 splits into low 1073741824 and high 1.
    if (low == 0 && high == 0 && size != 0) {
        m_dwSizeLow = static_cast<DWORD>(size);
        m_dwSizeHigh = static_cast<DWORD>(size >> 32);
    }
}

// Not const because the result is cached. Zero means not yet built, so an empty file is simply
// worked out again on each call.
ULONGLONG CObjectInfo::GetFileSize()
{
    if (m_nSize == 0)
        m_nSize = (static_cast<ULONGLONG>(m_dwSizeHigh) << 32) | m_dwSizeLow;
    return m_nSize;
}

void CObjectInfo::ApplyFileAttributes(CString path)
{
    CTime time(static_cast<__time64_t>(m_tLastWrite));
    DWORD attributes = m_dwAttributes;
    SetFileTimeAndAttributes(path, &time, &attributes);
}

// The duplicate mark and the source-map flag are not taken over: the map's entry belongs to the
// other record.
void CObjectInfo::CopyFrom(const CObjectInfo& other)
{
    m_strSourcePath = other.m_strSourcePath;
    m_strArchivePath = other.m_strArchivePath;
    m_bDirectory = other.m_bDirectory;
    m_strTreePath = other.m_strTreePath;
    m_nItemType = other.m_nItemType;
    m_dwSizeLow = other.m_dwSizeLow;
    m_dwSizeHigh = other.m_dwSizeHigh;
    m_nSize = 0;
    m_tLastWrite = other.m_tLastWrite;
    m_bHasStreams = other.m_bHasStreams;
    m_strStreamFile = other.m_strStreamFile;
    m_strGivenName = other.m_strGivenName;
    m_dwAttributes = other.m_dwAttributes;
    m_strExtra = other.m_strExtra;
}

CString CObjectInfo::NewBareGuid()
{
    GUID g = {};
    if (FAILED(::CoCreateGuid(&g)))
        AfxThrowMemoryException();  // the only way it fails; a repeated name would overwrite another entry
    CString text;
    // The fixed widths keep leading zeros, so the length is 8 + 4 + 4 + 16 = 32 digits for every
    // value.
    text.Format("%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned long>(g.Data1), g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
    return text;
}
