/*
 * Reads the two index files of a CD backup and answers questions about single files by a global
 * index. LoadIndex fills the disc records; LoadPathIndex fills the map through which FindPath
 * turns a stored path into such an index. Both read into a temporary and take it over only after a
 * complete read, so a damaged file leaves the held data untouched. Lookups walk the discs in
 * order, so reordering m_Discs would change what an index means.
 */
#include "CCDTOCItemManager.h"

#include "Globals.h"

namespace extractor {

namespace {

const char kIndexFile[] = "index.kix";
const char kPathIndexFile[] = "indexq.kix";
const char kOpenFailed[] = "Fail to create or open current playlist file";

CString InFolder(const CString& folder, const char* name)
{
    CString path = folder;
    if (!path.IsEmpty() && path.Right(1) != "\\")
        path += "\\";
    return path + name;
}

}  // namespace

CCDTOCItemManager::CCDTOCItemManager() : m_nDiscCount(0), m_nCurrentDisc(0), m_nReserved(0)
{
}

CCDTOCItemManager::~CCDTOCItemManager()
{
    DeleteDiscs();
}

void CCDTOCItemManager::DeleteDiscs()
{
    // The array holds plain pointers and RemoveAll frees no objects, so the records are deleted
    // first.
    for (INT_PTR i = 0; i < m_Discs.GetSize(); ++i)
        delete m_Discs.GetAt(i);
    m_Discs.RemoveAll();
}

void CCDTOCItemManager::Reset()
{
    DeleteDiscs();
    m_PathIndex.clear();
    m_nDiscCount = 0;
    m_nCurrentDisc = 0;
    m_nReserved = 0;
}

void CCDTOCItemManager::Serialize(CArchive& ar)
{
    DWORD reserved = 0;
    if (ar.IsStoring()) {
        ar << reserved << m_nDiscCount << m_nCurrentDisc << m_nReserved << static_cast<DWORD>(m_Discs.GetSize());
        for (INT_PTR i = 0; i < m_Discs.GetSize(); ++i)
            m_Discs.GetAt(i)->Serialize(ar);
        return;
    }
    DWORD count = 0;
    ar >> reserved >> m_nDiscCount >> m_nCurrentDisc >> m_nReserved >> count;
    DeleteDiscs();
    for (DWORD i = 0; i < count; ++i) {
        CCDTOCItem* pDisc = new CCDTOCItem;
        // Added before it is read: if Serialize throws, the array already owns the record and the
        // destructor frees it.
        m_Discs.Add(pDisc);
        pDisc->Serialize(ar);
    }
}

int CCDTOCItemManager::LoadIndex(CString folder)
{
    CString path = InFolder(folder, kIndexFile);
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        DebugPrintf(kOpenFailed);
        return 0;
    }
    CCDTOCItemManager loaded;
    try {
        CArchive ar(&file, CArchive::load);
        ar.m_strFileName = path;
        loaded.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        DebugPrintf("%s: %s", kOpenFailed, kIndexFile);
        ReportDamagedMember(kIndexFile);
        return 0;
    }
    // Only a whole table replaces the one held; the path index stays.
    DeleteDiscs();
    // Append copies only the pointers. They are taken out of loaded at once, or its destructor
    // would delete the records this object now holds.
    m_Discs.Append(loaded.m_Discs);
    loaded.m_Discs.RemoveAll();
    m_nDiscCount = loaded.m_nDiscCount;
    m_nReserved = loaded.m_nReserved;
    m_nCurrentDisc = m_nDiscCount - 1;
    return 1;
}

int CCDTOCItemManager::LoadPathIndex(CString folder)
{
    CString path = InFolder(folder, kPathIndexFile);
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        DebugPrintf(kOpenFailed);
        return 0;
    }
    std::unordered_map<std::string, int> loaded;
    try {
        CArchive ar(&file, CArchive::load);
        ar.m_strFileName = path;
        const DWORD_PTR count = ar.ReadCount();
        for (DWORD_PTR i = 0; i < count; ++i) {
            CString key;
            int index = 0;
            ar >> key >> index;
            loaded[std::string(key.GetString(), key.GetLength())] = index;  // the last one read wins
        }
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        DebugPrintf("%s: %s", kOpenFailed, kPathIndexFile);
        ReportDamagedMember(kPathIndexFile);
        return 0;
    }
    m_PathIndex.swap(loaded);
    return 1;
}

int CCDTOCItemManager::GetDiscOfIndex(int index) const
{
    if (index < 0)
        return -1;
    // Disc sizes are summed until the index falls below the sum. With discs of 3 and 5 objects,
    // index 4 is not below 3 but is below 8, so the result is disc 1. Empty discs are passed over.
    INT_PTR first = 0;
    for (INT_PTR d = 0; d < m_Discs.GetSize(); ++d) {
        const INT_PTR n = static_cast<const CCDTOCItem*>(m_Discs.GetAt(d))->m_Objects.GetSize();
        if (index < first + n)
            return static_cast<int>(d);
        first += n;
    }
    return -1;
}

const CCDObject* CCDTOCItemManager::ObjectAt(int index) const
{
    if (index < 0)
        return NULL;
    // Same walk as GetDiscOfIndex. The returned pointer belongs to the disc record and dies with
    // it on a reload or Reset.
    INT_PTR first = 0;
    for (INT_PTR d = 0; d < m_Discs.GetSize(); ++d) {
        const CCDTOCItem* pDisc = static_cast<const CCDTOCItem*>(m_Discs.GetAt(d));
        const INT_PTR n = pDisc->m_Objects.GetSize();
        if (index < first + n)
            return static_cast<const CCDObject*>(pDisc->m_Objects.GetAt(index - first));
        first += n;
    }
    return NULL;
}

int CCDTOCItemManager::FindPath(CString path, int& index, int& disc)
{
    index = -1;
    disc = -1;
    auto it = m_PathIndex.find(std::string(path.GetString(), path.GetLength()));
    if (it == m_PathIndex.end())
        return 0;
    index = it->second;
    // The map comes from its own file, so its index may lie beyond the discs held; disc is then -1
    // and the result 0, though index keeps the mapped number.
    disc = GetDiscOfIndex(index);
    return index >= 0 && disc >= 0 ? 1 : 0;
}

BOOL CCDTOCItemManager::GetObject(CCDObject& out, WORD index)
{
    const CCDObject* p = ObjectAt(index);
    if (p == NULL)
        return FALSE;
    out = *p;
    return TRUE;
}

BOOL CCDTOCItemManager::GetFileInfo(CZipFileHeader& out, WORD index)
{
    CCDObject object;
    if (!GetObject(object, index))
        return FALSE;
    out.SetFileName(object.m_strName);
    out.m_uUncomprSize = object.m_nSize;
    out.SetTime(static_cast<time_t>(object.m_tModified));
    out.m_uDiskStart = static_cast<WORD>(object.m_nDisc & 0xFFFF);
    return TRUE;
}

int CCDTOCItemManager::GetObjectSize(int index)
{
    const CCDObject* p = ObjectAt(index);
    return p == NULL ? 0 : static_cast<int>(p->m_nSize);
}

int CCDTOCItemManager::IsContinued(int index)
{
    const CCDObject* p = ObjectAt(index);
    // Indexes run across discs, so the next piece may be the first object of the following disc.
    const CCDObject* pNext = index >= 0 ? ObjectAt(index + 1) : NULL;
    if (p == NULL || pNext == NULL || p->m_strSplitName.IsEmpty())
        return 0;
    return p->m_strSplitName == pNext->m_strSplitName ? 1 : 0;
}

CString CCDTOCItemManager::GetVolumeFileName(CString archivePath, int disc)
{
    CString base = archivePath;
    const int dot = base.ReverseFind('.');
    const int slash = base.ReverseFind('\\');
    // A dot before the last backslash belongs to a folder name: "C:\v1.2\Backup" is kept whole.
    if (dot > slash)
        base = base.Left(dot);
    CString ext;
    // Only the last disc gets .qxr. With m_nDiscCount 3 and "Backup.qxr", discs 0, 1 and 2 give
    // "Backup.000", "Backup.001" and "Backup.qxr".
    if (static_cast<DWORD>(disc + 1) == m_nDiscCount)
        ext = ".qxr";
    else
        ext.Format(".%.3d", disc);
    return base + ext;
}

}  // namespace extractor
