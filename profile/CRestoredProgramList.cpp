/*
 * Keeps program records in an array, an ownership flag for each at the same index, and a map from
 * lower-case name to recorded paths. Load fills all three from two files and Save writes both
 * files again. AddRestored and RemoveAt change memory only, so their effect reaches the disk with
 * the next Save. Loaded records are owned and deleted here; those from AddRestored belong to the
 * caller and must live as long as the list uses them.
 */
#include "CRestoredProgramList.h"

#include <functional>

#include "CDataAppDefinition.h"
#include "FileFunctions.h"

namespace {

const UINT kArchiveBufferSize = 4096;

// "C:\Data\restored.dat" gives "C:\Data". "C:\restored.dat" gives "C:\" with its backslash,
// because "C:" alone means the drive's current folder. A bare file name gives ".".
CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString(".") : path.Left(slash + (slash == 2 && path[1] == ':' ? 1 : 0));
}

BOOL ReadFile(const CString& path, const std::function<void(CArchive&)>& read, BOOL& bExists)
{
    // Taken before the open, so that a caller can tell a file that is missing from one that cannot
    // be opened.
    bExists = ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        ar.m_strFileName = path;
        read(ar);
        ar.Close();
    } catch (CException* e) {
        // MFC throws its exceptions as pointers, and the handler that ends one has to delete it.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

}  // namespace

CRestoredProgramList::CRestoredProgramList()
{
    // The hash table can be sized only while the map is still empty.
    m_mapRecorded.InitHashTable(17);
}

CRestoredProgramList::~CRestoredProgramList()
{
    Clear();
}

CString CRestoredProgramList::RecordedPathsFile(const CString& listPath)
{
    return FolderOf(listPath) + "\\restored_files.dat";
}

CString CRestoredProgramList::Key(CString name)
{
    // The name came in by value, so the caller's string keeps its case.
    name.MakeLower();
    return name;
}

CDataAppDefinition* CRestoredProgramList::GetAt(INT_PTR nIndex) const
{
    return static_cast<CDataAppDefinition*>(m_arrPrograms[nIndex]);
}

void CRestoredProgramList::Clear()
{
    for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); ++i) {
        if (m_arrOwned[i])
            delete m_arrPrograms[i];
    }
    m_arrPrograms.RemoveAll();
    m_arrOwned.RemoveAll();
    POSITION pos = m_mapRecorded.GetStartPosition();
    while (pos != NULL) {
        CString key;
        CObject* pPaths = NULL;
        // This moves pos on before the value is deleted; the map itself is emptied only after the
        // loop.
        m_mapRecorded.GetNextAssoc(pos, key, pPaths);
        delete pPaths;
    }
    m_mapRecorded.RemoveAll();
}

int CRestoredProgramList::Load(const CString& listPath)
{
    // The old records go before anything is read, so a failed load leaves an empty list and not
    // the previous one.
    Clear();
    BOOL bExists = FALSE;
    BOOL bRead = ReadFile(
        listPath,
        [this](CArchive& ar) {
            // The records one at a time: a damaged count runs into the end of
            // the file, not into memory.
            const DWORD_PTR count = ar.ReadCount();
            for (DWORD_PTR i = 0; i < count; ++i) {
                CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CDataAppDefinition));
                // A stored null pointer reads back as NULL. GetAt's callers use the record without
                // a check, so such a file counts as damaged.
                if (pObject == NULL)
                    AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
                m_arrPrograms.Add(pObject);
                m_arrOwned.Add(1);
            }
        },
        bExists);
    if (!bRead) {
        // Drops the records that were read before the failure.
        Clear();
        return bExists ? kDamaged : kMissing;
    }

    BOOL bPathsExist = FALSE;
    BOOL bPathsRead = ReadFile(
        RecordedPathsFile(listPath),
        [this](CArchive& ar) {
            const DWORD_PTR count = ar.ReadCount();
            for (DWORD_PTR i = 0; i < count; ++i) {
                CString name;
                ar >> name;
                CStringArray* pPaths = new CStringArray;
                try {
                    pPaths->Serialize(ar);
                } catch (CException*) {
                    // The array is not in the map yet, so nothing else would free it when the read
                    // throws.
                    delete pPaths;
                    throw;
                }
                CObject* pOld = NULL;
                // Names that differ only in case share one key. The last one read wins, and the
                // earlier array is freed because SetAt would merely overwrite its pointer.
                if (m_mapRecorded.Lookup(Key(name), pOld))
                    delete pOld;
                m_mapRecorded.SetAt(Key(name), pPaths);
            }
        },
        bPathsExist);
    if (!bPathsRead) {
        // Without the paths nothing of the program folders is removed later.
        POSITION pos = m_mapRecorded.GetStartPosition();
        while (pos != NULL) {
            CString key;
            CObject* pPaths = NULL;
            m_mapRecorded.GetNextAssoc(pos, key, pPaths);
            delete pPaths;
        }
        m_mapRecorded.RemoveAll();
    }
    return kLoaded;
}

BOOL CRestoredProgramList::Save(const CString& listPath) const
{
    // The files list goes first; should the list itself then fail, the old
    // files list comes back, so the two never disagree.
    const CString pathsFile = RecordedPathsFile(listPath);
    // Stays empty when there is no files list yet; putBack then deletes the new one instead of
    // restoring an old one.
    CString previous;
    if (::GetFileAttributesA(pathsFile) != INVALID_FILE_ATTRIBUTES) {
        char temp[MAX_PATH] = "";
        // Creates an empty file under a unique name, which is why the copy below must be allowed
        // to overwrite. Being in the same folder, it can be moved back by a rename.
        if (!::GetTempFileNameA(FolderOf(listPath), "qxr", 0, temp))
            return FALSE;
        previous = temp;
        if (!::CopyFileA(pathsFile, previous, FALSE)) {
            ::DeleteFileA(previous);
            return FALSE;
        }
    }
    auto putBack = [&]() {
        if (previous.IsEmpty())
            ::DeleteFileA(pathsFile);
        else if (!::MoveFileExA(previous, pathsFile, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            ::DeleteFileA(previous);
    };
    BOOL bPaths = StoreFileReplacing(pathsFile, [this](CArchive& ar) {
        // In the list's order, for the programs that have paths.
        CStringArray names;
        // The count is stored ahead of the entries, so the names are gathered first. Two records
        // of one name write their paths twice, and Load keeps a single copy.
        for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); ++i) {
            CObject* pPaths = NULL;
            if (m_mapRecorded.Lookup(Key(GetAt(i)->m_csName), pPaths))
                names.Add(GetAt(i)->m_csName);
        }
        ar.WriteCount(names.GetSize());
        for (INT_PTR i = 0; i < names.GetSize(); ++i) {
            CObject* pPaths = NULL;
            m_mapRecorded.Lookup(Key(names[i]), pPaths);
            ar << names[i];
            static_cast<CStringArray*>(pPaths)->Serialize(ar);
        }
    });
    if (!bPaths) {
        // The files list was not replaced, so only the spare copy has to go.
        if (!previous.IsEmpty())
            ::DeleteFileA(previous);
        return FALSE;
    }
    const BOOL bList = StoreFileReplacing(listPath, [this](CArchive& ar) {
        // Load reads exactly this order: the count, then one object per record.
        ar.WriteCount(m_arrPrograms.GetSize());
        for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); ++i)
            ar.WriteObject(m_arrPrograms[i]);
    });
    if (!bList)
        putBack();
    else if (!previous.IsEmpty())
        ::DeleteFileA(previous);
    return bList;
}

void CRestoredProgramList::AddRestored(CDataAppDefinition* pProgram, const CStringArray& paths)
{
    // Runs backwards because RemoveAt shifts the later records down. pProgram must not be a record
    // the list already owns, since it would be deleted here and then added again.
    for (INT_PTR i = m_arrPrograms.GetSize() - 1; i >= 0; --i) {
        if (GetAt(i)->m_csName.CompareNoCase(pProgram->m_csName) == 0)
            RemoveAt(i);
    }
    m_arrPrograms.Add(pProgram);
    // The flag goes in right after the record, since both arrays are read with the same index.
    m_arrOwned.Add(0);
    CStringArray* pPaths = new CStringArray;
    pPaths->Copy(paths);
    m_mapRecorded.SetAt(Key(pProgram->m_csName), pPaths);
}

void CRestoredProgramList::RemoveAt(INT_PTR nIndex)
{
    // Taken before the record that holds the name may be deleted.
    const CString key = Key(GetAt(nIndex)->m_csName);
    if (m_arrOwned[nIndex])
        delete m_arrPrograms[nIndex];
    m_arrPrograms.RemoveAt(nIndex);
    m_arrOwned.RemoveAt(nIndex);
    // Another record of the name (an older file may hold two) keeps them.
    for (INT_PTR i = 0; i < m_arrPrograms.GetSize(); ++i) {
        if (Key(GetAt(i)->m_csName) == key)
            return;
    }
    CObject* pPaths = NULL;
    if (m_mapRecorded.Lookup(key, pPaths)) {
        delete pPaths;
        m_mapRecorded.RemoveKey(key);
    }
}

const CStringArray* CRestoredProgramList::GetRecordedPaths(const CString& name) const
{
    // The array stays the map's property; the pointer is good only until the entry is replaced or
    // removed, or the list is loaded again.
    CObject* pPaths = NULL;
    return m_mapRecorded.Lookup(Key(name), pPaths) ? static_cast<const CStringArray*>(pPaths) : NULL;
}
