/*
 * Keeps the backup catalogue in memory as an owned list of nodes plus a map from node name to list
 * index, and moves it to and from index.kix. Open loads an earlier catalogue, BeginRun advances
 * the run number, and the Add methods stamp new nodes with the current archive, run and disk, so
 * these must be set beforehand. SaveToArchive then writes the catalogue, and CommitJobFolderCopy
 * settles the pending copy in the job folder. Map values are positions in m_Nodes, so whatever
 * deletes nodes must rebuild the map before names are looked up again.
 */
#include "CDBManager.h"

#include <utility>
#include <vector>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "FileFunctions.h"
#include "CLogger.h"
#include "CObjectInfo.h"
#include "CTraceScope.h"
#include "CZipArchiveEx.h"
#include "CZipAddNewFileInfo.h"
#include "CZipFileHeader.h"

namespace {

const UINT kArchiveBufferSize = 4096;
const UINT kInitialMapSize = 17;
const char kCatalogueName[] = "index.kix";
// Item type given to the catalogue's own node; PurgeStaleEntries passes over nodes of this type.
const int kControlFileType = 76;
const UINT IDS_DELETING_FILES = 412;
const UINT IDS_CATALOGUE_NOT_STORED = 88;
// The job folder's copy is written beside its place and takes it only once
// the archive it describes is finished.
const char kPendingCopySuffix[] = ".new";
const int kStatusString = 2;
const int kStatusDeleteStep = 9;

// The name under which the data lies when it was stored under another file
// name (an encrypted or segmented entry) in the record's folder.
CString EntryName(const CString& archivePath, const CString& storedName)
{
    return JoinFolder(FolderPart(archivePath), FileNamePart(storedName));
}

}  // namespace

CDBManager::CDBManager() : m_mapPath(10)
{
    // The bucket count can only be chosen while the map is empty, so it is set before any node is
    // entered.
    m_mapPath.InitHashTable(kInitialMapSize);
    Reset();
}

CDBManager::~CDBManager()
{
    RemoveAll();
}

// Clears the counters and paths but leaves the nodes, the map and m_JobData alone; RemoveAll is
// the call for the first two. Run numbers start at -1 so that the first BeginRun gives run 0.
void CDBManager::Reset()
{
    m_dwRunCount = 0;
    m_nRunNumber = -1;
    m_nSessionNumber = -1;
    m_dwReservedCounter = 0;
    m_nDiskNumber = -1;
    m_nPrevRunNumber = -1;
    m_dwJobTime = 0;
    m_dwReserved = 0;
    m_csArchivePath.Empty();
    m_csCataloguePath.Empty();
}

// Nodes and map are emptied together, since an index without its node means nothing.
void CDBManager::RemoveAll()
{
    m_Nodes.RemoveAllNodes();
    m_mapPath.RemoveAll();
}

// After loading a catalogue of run 4, the previous run is 4 and the new one 5. On a fresh
// catalogue the previous run becomes -1, which PurgeStaleEntries takes as having nothing to
// compare with.
void CDBManager::BeginRun()
{
    m_nPrevRunNumber = m_nRunNumber;
    ++m_nRunNumber;
}

CDBManager& CDBManager::operator=(const CProjectData& job)
{
    m_JobData = job;
    return *this;
}

// Copies the object's properties and stamps the node with the archive, run and disk current at
// this moment. The names and the state are left to the caller, because they differ between whole
// files and pieces.
void CDBManager::FillNode(CCatalogNode* pNode, CObjectInfo* pInfo, const CString& storedName, int segment)
{
    pNode->m_csSourcePath = pInfo->m_strSourcePath;
    pNode->SetFileSize(pInfo->GetFileSize());
    pNode->m_dwLastWriteTime = pInfo->m_tLastWrite;
    pNode->m_dwItemType = pInfo->m_nItemType;
    pNode->m_dwDirectory = pInfo->m_bDirectory;
    pNode->m_csStoredName = storedName;
    pNode->m_dwSegment = static_cast<DWORD>(segment);
    // Only the file name is kept, without its folder; RenameArchiveFile compares against this same
    // short form.
    pNode->m_csArchiveFile = FileNamePart(m_csArchivePath);
    pNode->m_dwRun = static_cast<DWORD>(m_nRunNumber);
    pNode->m_dwDisk = static_cast<DWORD>(m_nDiskNumber);
}

void CDBManager::Enter(const CString& name, int index)
{
    m_mapPath.SetAt(name, index);
    // A run adds its files one by one: the table grows with them, or every
    // lookup would walk chains as long as the catalogue.
    const INT_PTR count = m_mapPath.GetCount();
    // The limit is an average of two names per bucket. With 17 buckets the 35th name triggers a
    // rebuild, and a table size for 70 names is requested.
    if (count > 2 * static_cast<INT_PTR>(m_mapPath.GetHashTableSize())) {
        std::vector<std::pair<CString, int>> entries;
        entries.reserve(static_cast<size_t>(count));
        for (POSITION pos = m_mapPath.GetStartPosition(); pos != NULL;) {
            CString key;
            int value = -1;
            m_mapPath.GetNextAssoc(pos, key, value);
            entries.emplace_back(key, value);
        }
        // The map must be empty before InitHashTable may change its size, which is why the pairs
        // were first copied out.
        m_mapPath.RemoveAll();
        m_mapPath.InitHashTable(static_cast<UINT>(theGlobals.GetHashTableSize(static_cast<int>(count) * 2, 0)));
        for (const auto& entry : entries)
            m_mapPath.SetAt(entry.first, entry.second);
    }
}

// The result may be an existing node rather than the one just made, so callers must go on with the
// returned pointer.
CCatalogNode* CDBManager::AddNode(CObjectInfo* pInfo, CString storedName, int segment)
{
    return EnterNode(MakeNode(pInfo, storedName, segment));
}

// The caller owns the returned node until EnterNode takes it. Its state is not set here, because
// only EnterNode knows whether the name is new.
CCatalogNode* CDBManager::MakeNode(CObjectInfo* pInfo, CString storedName, int segment)
{
    CString name = pInfo->GetArchivePath();
    CCatalogNode* pNode = new CCatalogNode;
    if (!name.IsEmpty()) {
        // The data lies under the record's own archive path, a substitute
        // name included; the node is known by the name the user sees.
        const CString& archivePath = pInfo->m_strArchivePath;
        if (!storedName.IsEmpty() && storedName != name)
            pNode->m_csEntryName = EntryName(archivePath, storedName);
        else
            pNode->m_csEntryName = archivePath;
        pNode->m_csName = name;
    } else {
        // An object without an archive path is known by its bare source file name, both to the
        // user and in the archive.
        pNode->m_csName = pNode->m_csEntryName = FileNamePart(pInfo->m_strSourcePath);
    }
    FillNode(pNode, pInfo, storedName, segment);
    return pNode;
}

// Either adds pNode to the list or empties it into the node of the same name and deletes it. In
// both cases the caller must not use its own pointer afterwards unless it is the one returned.
CCatalogNode* CDBManager::EnterNode(CCatalogNode* pNode)
{
    int index = -1;
    // The index is checked against the list as well, so a map entry that points past the end
    // counts as an unknown name and the node is appended.
    if (m_mapPath.Lookup(pNode->m_csName, index) && index >= 0 && index < GetNodeCount()) {
        // The node already known takes the new one's content, pieces
        // included, and keeps its place (and the pointers held to it).
        CCatalogNode* pKept = m_Nodes.GetNode(index);
        // m_csName is not copied: the lookup has just matched it, and the map entry stays valid
        // because the index does not change.
        pKept->m_csEntryName = pNode->m_csEntryName;
        pKept->m_csSourcePath = pNode->m_csSourcePath;
        pKept->m_csArchiveFile = pNode->m_csArchiveFile;
        pKept->m_dwRun = pNode->m_dwRun;
        pKept->m_dwDisk = pNode->m_dwDisk;
        pKept->m_dwLastWriteTime = pNode->m_dwLastWriteTime;
        pKept->m_dwSizeLow = pNode->m_dwSizeLow;
        pKept->m_dwSizeHigh = pNode->m_dwSizeHigh;
        pKept->m_dwItemType = pNode->m_dwItemType;
        pKept->m_dwDirectory = pNode->m_dwDirectory;
        pKept->m_csStoredName = pNode->m_csStoredName;
        pKept->m_dwSegment = pNode->m_dwSegment;
        // The old pieces are released first, then the new piece pointers are appended to the kept
        // node.
        pKept->m_Segments.RemoveAllNodes();
        pKept->m_Segments.Append(pNode->m_Segments);
        // The base class call drops the pointers without deleting the pieces, which now belong to
        // pKept. Without it, deleting pNode would destroy them too.
        pNode->m_Segments.CObArray::RemoveAll();
        delete pNode;
        pKept->m_dwState = CCatalogNode::kUpdated;
        return pKept;
    }
    pNode->m_dwState = CCatalogNode::kAdded;
    // Add returns the position of the new node, and that is the value the map stores for its name.
    Enter(pNode->m_csName, static_cast<int>(m_Nodes.Add(pNode)));
    return pNode;
}

// Pieces go into the parent's own array and not into m_Nodes or the map, so FindNode does not
// return them and the node count does not include them. The parent owns the new piece.
CCatalogNode* CDBManager::AddSegmentNode(CCatalogNode* pParent, CObjectInfo* pInfo, CString segmentName,
                                         int segment)
{
    CCatalogNode* pNode = new CCatalogNode;
    CString name = pInfo->GetArchivePath();
    if (!name.IsEmpty()) {
        pNode->m_csName = name;
        pNode->m_csEntryName =
            segmentName.IsEmpty() ? pInfo->m_strArchivePath : EntryName(pInfo->m_strArchivePath, segmentName);
    } else {
        pNode->m_csName = pNode->m_csEntryName = FileNamePart(pInfo->m_strSourcePath);
    }
    FillNode(pNode, pInfo, segmentName, segment);
    pNode->m_dwState = CCatalogNode::kAdded;
    // Overrides the value FillNode took from the object: a piece is never marked as a directory.
    pNode->m_dwDirectory = 0;
    pParent->m_Segments.Add(pNode);
    return pNode;
}

// Unlike EnterNode, this does not look for an existing node. A repeated name appends another node,
// and the map then leads to the newest one while the earlier one stays in the list.
CCatalogNode* CDBManager::AddFileNode(CString path, int type, CString name, CString storedName)
{
    CCatalogNode* pNode = new CCatalogNode;
    if (!name.IsEmpty()) {
        pNode->m_csName = name;
        if (!storedName.IsEmpty() && storedName != name)
            pNode->m_csEntryName = EntryName(name, storedName);
        else
            pNode->m_csEntryName = name;
    } else {
        pNode->m_csName = pNode->m_csEntryName = FileNamePart(path);
    }
    pNode->m_csSourcePath = path;
    time_t modified = 0;
    __int64 size = theGlobals.GetFileSizeAndTime(path, &modified);
    // A zero or negative size result is recorded as 0, so a negative value cannot turn into a huge
    // unsigned size.
    pNode->SetFileSize(size > 0 ? static_cast<ULONGLONG>(size) : 0);
    pNode->m_dwLastWriteTime = static_cast<DWORD>(modified);
    pNode->m_dwItemType = static_cast<DWORD>(type);
    pNode->m_dwState = CCatalogNode::kAdded;
    pNode->m_dwSegment = 0;
    pNode->m_csStoredName = storedName;
    pNode->m_csArchiveFile = FileNamePart(m_csArchivePath);
    pNode->m_dwRun = static_cast<DWORD>(m_nRunNumber);
    pNode->m_dwDisk = static_cast<DWORD>(m_nDiskNumber);
    Enter(pNode->m_csName, static_cast<int>(m_Nodes.Add(pNode)));
    return pNode;
}

// Marks an object as seen in this run without storing it again. The current run number is what
// keeps PurgeStaleEntries from treating the entry as stale. FALSE means the name is not in the
// map.
BOOL CDBManager::SetNodeState(CObjectInfo* pInfo, int state)
{
    CCatalogNode* pNode = FindNode(pInfo->GetArchivePath());
    if (pNode == NULL)
        return FALSE;
    pNode->m_dwState = static_cast<DWORD>(state);
    pNode->m_dwRun = static_cast<DWORD>(m_nRunNumber);
    return TRUE;
}

void CDBManager::PurgeStaleEntries(BOOL bDeleteFromArchive)
{
    // With no previous run, no entry can be stale.
    if (m_nPrevRunNumber == -1)
        return;
    CTraceScope scope(theGlobals.m_pLogger, "CDBManager::PurgeStaleEntries");
    CBackupManager& engine = theBackupManager;
    const CProjectData& job = engine.m_ProjectDataManager;
    const BOOL bZip = job.GetCompressionType() == 1;
    CStringArray names;
    CDWordArray removeIndexes;  // highest index first
    // Walking from the end collects the indexes in falling order, so the later deletions do not
    // shift the positions still waiting in the list.
    for (INT_PTR i = m_Nodes.GetSize() - 1; i >= 0; --i) {
        CCatalogNode* pNode = m_Nodes.GetNode(i);
        // With previous run 4, a node stamped 5 was stored or confirmed in this run and is
        // skipped, while one stamped 4 or lower is examined.
        if (pNode->m_dwItemType == kControlFileType || static_cast<int>(pNode->m_dwRun) > m_nPrevRunNumber)
            continue;
        if (!pNode->m_csSourcePath.IsEmpty() && PathExists(pNode->m_csSourcePath))
            continue;
        // The mark is set even when nothing is to be deleted from the archive; RemoveDeletedNodes
        // can drop such nodes later.
        pNode->m_dwState = CCatalogNode::kRemoved;
        if (!bDeleteFromArchive)
            continue;
        // A zip entry is found by the name it lies under (a substitute
        // name is no node's name); the copy's deletion finds the node.
        names.Add(bZip ? engine.Zip_LookupName(pNode->m_csEntryName) : pNode->m_csName);
        engine.m_Notifier.SendNotify(kStatusString, IDS_DELETING_FILES);
        engine.m_Notifier.SendNotify(kStatusDeleteStep, 0);
        // When each run has its own archive, the node stays in the list with its removed state
        // instead of being deleted below.
        if (!job.m_bNewArchiveEachRun)
            removeIndexes.Add(static_cast<DWORD>(i));
    }
    if (names.GetSize() == 0)
        return;
    if (bZip)
        engine.m_ZipArchive.DeleteFiles(names);
    else
        engine.m_ZipArchive.DeleteFiles_NoComp(names);
    // The nodes go after the archive deletion, because deleting copied files still needs to find
    // them by name.
    for (INT_PTR i = 0; i < removeIndexes.GetSize(); ++i)
        m_Nodes.DeleteAt(static_cast<INT_PTR>(removeIndexes[i]));
    // Deletions shift the indexes behind them, so a map in use is rebuilt; a catalogue opened
    // without one stays without.
    if (removeIndexes.GetSize() > 0 && HasPathMap())
        CreateMap();
}

BOOL CDBManager::RemoveDeletedNodes()
{
    BOOL bRemoved = FALSE;
    // Runs backwards so that a deletion moves only nodes that have already been examined.
    for (INT_PTR i = m_Nodes.GetSize() - 1; i >= 0; --i) {
        if (m_Nodes.GetNode(i)->m_dwState == CCatalogNode::kRemoved) {
            m_Nodes.DeleteAt(i);
            bRemoved = TRUE;
        }
    }
    // Indices behind a removed node moved: the map must follow them.
    if (bRemoved && HasPathMap()) {
        // Cleared here because CreateMap returns early on an empty list and would otherwise leave
        // the names of deleted nodes in the map.
        m_mapPath.RemoveAll();
        CreateMap();
    }
    return TRUE;
}

// Rebuilds the map from the list order. If two nodes share a name, the later one wins, since Enter
// overwrites the index. An empty list gives FALSE and leaves the map as it was.
BOOL CDBManager::CreateMap()
{
    if (m_Nodes.GetSize() == 0)
        return FALSE;
    m_mapPath.RemoveAll();
    int count = GetNodeCount();
    CTraceScope scope(theGlobals.m_pLogger, "CDBManager::CreateMap");
    scope.Log(CLogger::LOG_INFO, scope.FormatString("Init Map hash Table %d", count));
    m_mapPath.InitHashTable(static_cast<UINT>(theGlobals.GetHashTableSize(count, 0)));
    for (int i = 0; i < count; ++i)
        Enter(m_Nodes.GetNode(i)->m_csName, i);
    return TRUE;
}

CCatalogNode* CDBManager::FindNode(CString name)
{
    int index = -1;
    CString archiveFile;
    return FindNodeIndex(name, index, archiveFile) == 0 ? m_Nodes.GetNode(index) : NULL;
}

// Searches through the map alone: when the map is empty, the answer is kNotFound even if nodes are
// loaded. On a miss index is -1 and archiveFile is empty, so no old value remains in the caller's
// variables.
int CDBManager::FindNodeIndex(CString name, int& index, CString& archiveFile)
{
    index = -1;
    archiveFile.Empty();
    int found = -1;
    if (m_mapPath.IsEmpty() || !m_mapPath.Lookup(name, found) || found < 0 || found >= GetNodeCount())
        return kNotFound;
    index = found;
    archiveFile = m_Nodes.GetNode(found)->m_csArchiveFile;
    return 0;
}

CCatalogNode* CDBManager::GetNode(int index) const
{
    if (index < 0 || index >= GetNodeCount())
        return NULL;
    return m_Nodes.GetNode(index);
}

BOOL CDBManager::GetFileHeader(CZipFileHeader& header, int index) const
{
    const CCatalogNode* pNode = GetNode(index);
    if (pNode == NULL)
        return FALSE;
    // The header keeps 32 bits; a bigger size is held at the top, never wrapped.
    ULONGLONG size = pNode->GetFileSize();
    header.m_uUncomprSize = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(size);
    header.SetFileName(pNode->m_csEntryName);
    return TRUE;
}

void CDBManager::RenameArchiveFile(CObArray* pNodes, CString oldPath, CString newPath)
{
    if (oldPath == newPath)
        return;
    CString oldName = FileNamePart(oldPath);
    CString newName = FileNamePart(newPath);
    // Every entry and piece of the catalogue, earlier runs' too: a volume
    // renamed is renamed for all of them.
    auto rename = [&](CCatalogNode* pNode) {
        if (pNode == NULL)
            return;
        if (pNode->m_csArchiveFile == oldName)
            pNode->m_csArchiveFile = newName;
        for (INT_PTR j = 0; j < pNode->m_Segments.GetSize(); ++j) {
            CCatalogNode* pPiece = pNode->m_Segments.GetNode(j);
            if (pPiece != NULL && pPiece->m_csArchiveFile == oldName)
                pPiece->m_csArchiveFile = newName;
        }
    };
    for (INT_PTR i = 0; i < m_Nodes.GetSize(); ++i)
        rename(m_Nodes.GetNode(i));
    // The caller's list may share nodes with the catalogue. Those already carry the new name and
    // no longer match, so visiting them twice changes nothing.
    if (pNodes != NULL) {
        for (INT_PTR i = 0; i < pNodes->GetSize(); ++i) {
            CCatalogNode* pNode = static_cast<CCatalogNode*>(pNodes->GetAt(i));
            if (pNode != NULL && pNode->m_csArchiveFile == oldName)
                pNode->m_csArchiveFile = newName;
        }
    }
    // For "D:\b\a1.zip" and old name "a1.zip", tail is 11 - 6 = 5, so the folder part "D:\b\" is
    // kept and the new name is appended.
    int tail = m_csArchivePath.GetLength() - oldName.GetLength();
    if (!oldName.IsEmpty() && tail >= 0 && m_csArchivePath.Mid(tail) == oldName)
        m_csArchivePath = m_csArchivePath.Left(tail) + newName;
}

// The order and width of the fields are the file format, so the storing and loading halves must
// change together. The disk number, previous run, catalogue path and map are not stored.
void CDBManager::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dwReserved << m_dwRunCount << static_cast<DWORD>(m_nRunNumber) << m_dwReservedCounter
           << static_cast<DWORD>(m_nSessionNumber) << m_dwJobTime << m_csArchivePath;
        m_JobData.Serialize(ar);
        ar << static_cast<DWORD>(m_Nodes.GetSize());
        for (INT_PTR i = 0; i < m_Nodes.GetSize(); ++i)
            m_Nodes.GetNode(i)->Serialize(ar);
        return;
    }
    DWORD run = 0, session = 0, count = 0;
    ar >> m_dwReserved >> m_dwRunCount >> run >> m_dwReservedCounter >> session >> m_dwJobTime
       >> m_csArchivePath;
    // A run or session number of -1 is stored as 0xFFFFFFFF and becomes -1 again through this
    // cast.
    m_nRunNumber = static_cast<int>(run);
    m_nSessionNumber = static_cast<int>(session);
    m_JobData.Serialize(ar);
    ar >> count;
    // Nodes are appended as they are read: a count from a damaged file never
    // sizes an allocation.
    for (DWORD i = 0; i < count; ++i) {
        CCatalogNode* pNode = new CCatalogNode;
        // Until Add succeeds in taking the node, the array does not own it, so a failed read must
        // free it here before passing the exception on.
        try {
            pNode->Serialize(ar);
        } catch (...) {
            delete pNode;
            throw;
        }
        // Loading appends to whatever the list already holds; Open therefore empties the catalogue
        // first.
        m_Nodes.Add(pNode);
    }
}

BOOL CDBManager::WriteFile(const CString& path)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDBManager::WriteFile");
    // Written beside the target and moved over it: the next run starts from
    // the copy in the job folder, so a failed write must leave the old one.
    CString folder = path.Left(path.ReverseFind('\\') + 1);  // a root keeps its backslash
    char temp[MAX_PATH];
    CFile file;
    // The 0 makes Windows pick a unique name and create the file, so every later failure has to
    // delete it. Using the target's folder keeps the final move on one volume. For
    // "C:\job\index.kix" the folder is "C:\job\"; a path without a backslash uses the current
    // folder.
    if (!::GetTempFileNameA(folder.IsEmpty() ? "." : folder.GetString(), "kix", 0, temp)) {
        scope.Log(CLogger::LOG_ERROR, "Failed to create index.kix");
        return FALSE;
    }
    if (!file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        ::DeleteFileA(temp);
        scope.Log(CLogger::LOG_ERROR, "Failed to create index.kix");
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store, kArchiveBufferSize);
        Serialize(ar);
        // Closing the archive pushes its buffer into the file, so it must come before Flush and
        // Close. Doing it inside the try block lets a full disk be caught before the old file is
        // replaced.
        ar.Close();
        file.Flush();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing, and it has to be closed before it can be
        // deleted.
        file.Abort();
        ::DeleteFileA(temp);
        scope.Log(CLogger::LOG_ERROR, "Failed to create index.kix");
        return FALSE;
    }
    // Replaces the old catalogue in one step; write-through makes the call wait until the move has
    // reached the disk.
    if (!::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileA(temp);
        scope.Log(CLogger::LOG_ERROR, "Failed to create index.kix");
        return FALSE;
    }
    return TRUE;
}

// Writes the job folder copy first, then the catalogue that goes with the archive. A failed copy
// is only logged, while a failure of the archive's catalogue ends with FALSE. After success the
// caller still has to call CommitJobFolderCopy once the archive is finished.
BOOL CDBManager::SaveToArchive(int backupType, int run, CObArray* pControlNodes)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDBManager::SaveToArchive");
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;

    CString copyPath;
    // Emptied first, so that CommitJobFolderCopy acts only on a copy written by this call.
    job.m_csCatalogueCopyPath.Empty();
    if (theGlobals.m_Registry.EnableCataloging) {
        if (SaveCopyToJobFolder(copyPath, run, TRUE))
            job.m_csCatalogueCopyPath = copyPath;
        else
            engine.AddLogText(copyPath.IsEmpty() ? CString("Failed to create index.kix")
                                                 : "Failed to create index.kix " + copyPath,
                              1);
    }

    // Done after the job folder copy was written, so that copy still lists the removed nodes while
    // the archive's catalogue does not.
    if (backupType == 2)
        RemoveDeletedNodes();

    CString tempPath;
    // Serialized before AddFileNode below, so the stored catalogue has no node for the index.kix
    // being written now.
    if (!SaveToTempFile(tempPath)) {
        engine.AddLogString(IDS_CATALOGUE_NOT_STORED, 1);
        return FALSE;
    }

    CString storedName = kCatalogueName;
    BOOL bTape = job.GetMediaType() == CProjectData::MEDIA_TAPE;
    // For tape nothing is added to the zip archive here; the node is put at the front of the
    // control list instead.
    if (!bTape) {
        CZipAddNewFileInfo info(tempPath, kCatalogueName);
        // An archive that is reused across runs gets its existing index.kix entry replaced rather
        // than a second one beside it.
        if (!job.m_bNewArchiveEachRun)
            info.m_iReplaceIndex = engine.m_ZipArchive.FindFile(kCatalogueName);
        if (!engine.m_ZipArchive.AddNewFile(info)) {
            engine.AddLogString(IDS_CATALOGUE_NOT_STORED, 1);
            return FALSE;
        }
        // The archive may have stored the file under another name, which the node must record;
        // "PARTIAL" is a marker and not a name.
        if (!info.m_szStoredPath.IsEmpty() && info.m_szStoredPath != "PARTIAL")
            storedName = info.m_szStoredPath;
    }

    CCatalogNode* pNode = AddFileNode(tempPath, kControlFileType, kCatalogueName, storedName);
    // The list receives the same pointer that m_Nodes holds and owns, so the node must not be
    // deleted through it.
    if (pControlNodes != NULL) {
        if (bTape)
            pControlNodes->InsertAt(0, pNode);
        else
            pControlNodes->Add(pNode);
    }
    return TRUE;
}

// On success path names an index.kix inside a newly requested temporary folder. If no folder could
// be made, path is left unchanged.
BOOL CDBManager::SaveToTempFile(CString& path)
{
    CString folder = theGlobals.CreateTempFolder(theBackupManager.m_ProjectDataManager.GetWorkFolder());
    if (folder.IsEmpty()) {
        CTraceScope scope(theGlobals.m_pLogger, "CDBManager::SaveToTempFile");
        scope.Log(CLogger::LOG_ERROR, "Failed to create index.kix");
        return FALSE;
    }
    if (folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    path = folder + kCatalogueName;
    return WriteFile(path);
}

// path receives the final place even when bPending puts the file itself at path + ".new". It is
// also filled when writing fails, so the caller can name it in the log; an empty path means no
// place could be determined.
BOOL CDBManager::SaveCopyToJobFolder(CString& path, int run, BOOL bPending)
{
    CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
    // A run that starts a new series of archives begins the numbering again.
    BOOL bDiscWithoutRewrite = job.GetMediaType() == CProjectData::MEDIA_DVDCD && !job.m_bDiscPacketWriting &&
                               !job.m_bDiscErase;
    // With m_bNewArchiveEachRun set, backup type 0, run 0, an unchanged job file name and no
    // write-once disc, this is TRUE. The same job at run 3 gives FALSE. Without
    // m_bNewArchiveEachRun it is TRUE whatever the run.
    BOOL bFirst = !job.m_bNewArchiveEachRun ||
                  (job.m_nBackupType == 0 && run <= 0 && !job.IsJobFileNameChanged() && !bDiscWithoutRewrite);
    path = job.GetCatalogueCopyPath(bFirst);
    if (path.IsEmpty())
        return FALSE;
    return WriteFile(bPending ? path + kPendingCopySuffix : path);
}

BOOL CDBManager::CommitJobFolderCopy(BOOL bFinished)
{
    // A reference to the job's own member: emptying it below also tells the job that there is no
    // new copy.
    CString& path = theBackupManager.m_ProjectDataManager.m_csCatalogueCopyPath;
    // No copy was written, because cataloguing is off or writing failed, so there is nothing to
    // settle.
    if (path.IsEmpty())
        return TRUE;
    const CString pending = path + kPendingCopySuffix;
    if (bFinished && ::MoveFileExA(pending, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return TRUE;
    ::DeleteFileA(pending);
    if (bFinished)
        theBackupManager.AddLogText("Failed to create index.kix " + path, 1);
    path.Empty();
    // Dropping the copy of an unfinished run is the wanted result and gives TRUE; getting here
    // after a finished run means the move failed.
    return !bFinished;
}

// A file that cannot be opened leaves the loaded catalogue as it was, while one that fails during
// reading has already displaced it. m_csCataloguePath changes only on success.
BOOL CDBManager::Open(CString path, BOOL bBuildMap)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDBManager::Open");
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        scope.Log(CLogger::LOG_ERROR, "Failed to open index.kix");
        scope.Log(CLogger::LOG_INFO, std::string(path));
        return FALSE;
    }
    RemoveAll();
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        scope.Log(CLogger::LOG_ERROR, "Failed to open index.kix");
        return FALSE;
    }
    file.Close();
    // Without the map the nodes can be reached by index, but FindNode and SetNodeState find
    // nothing until CreateMap is called.
    if (bBuildMap)
        CreateMap();
    m_csCataloguePath = path;
    return TRUE;
}
