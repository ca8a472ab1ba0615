/*
 * Keeps catalogue records as a tree: a node array owns its nodes and deletes them, and a node
 * holds its segments in such an array. Storing and loading use the same field order, followed by a
 * child count and the children. Storing recurses through Serialize, while loading recurses through
 * Load, which carries the depth needed to limit nesting.
 */
#include "CCatalogNode.h"

namespace {

// Segments are children of a file node and have none of their own; a deeper
// nesting only comes from a damaged file and would exhaust the stack.
const int kMaxNodeDepth = 4;

}  // namespace

CCatalogNodeArray::~CCatalogNodeArray()
{
    RemoveAllNodes();
}

CCatalogNode* CCatalogNodeArray::GetNode(INT_PTR index) const
{
    return static_cast<CCatalogNode*>(GetAt(index));
}

void CCatalogNodeArray::RemoveAllNodes()
{
    for (INT_PTR i = 0; i < GetSize(); ++i)
        delete GetNode(i);
    RemoveAll();
}

void CCatalogNodeArray::DeleteAt(INT_PTR index)
{
    // RemoveAt drops only the pointer, so the node has to be deleted while the index still finds
    // it.
    delete GetNode(index);
    RemoveAt(index);
}

CCatalogNode::CCatalogNode()
    : m_dwRun(0), m_dwDisk(static_cast<DWORD>(-1)), m_byReserved(0), m_dwState(kAdded),
      m_dwLastWriteTime(0), m_dwSizeLow(0), m_dwSizeHigh(0), m_dwItemType(0), m_dwDirectory(0),
      m_dwSegment(0), m_dwReserved(0)
{
}

ULONGLONG CCatalogNode::GetFileSize() const
{
    return (static_cast<ULONGLONG>(m_dwSizeHigh) << 32) | m_dwSizeLow;
}

ULONGLONG CCatalogNode::GetStoredLength() const
{
    ULONGLONG length = GetFileSize();
    for (INT_PTR i = 0; i < m_Segments.GetSize(); ++i)
        length += m_Segments.GetNode(i)->GetFileSize();
    return length;
}

void CCatalogNode::SetFileSize(ULONGLONG size)
{
    // Splits the size at 32 bits: 5,000,000,000 gives 705,032,704 in the low part and 1 in the
    // high part.
    m_dwSizeLow = static_cast<DWORD>(size);
    m_dwSizeHigh = static_cast<DWORD>(size >> 32);
}

void CCatalogNode::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        Load(ar, 0);
        return;
    }
    ar << m_dwReserved << m_csName << m_csEntryName << m_csSourcePath << m_csArchiveFile
       << m_dwDisk << m_byReserved << m_dwLastWriteTime << m_dwSizeLow << m_dwSizeHigh
       << m_dwItemType << m_csStoredName << m_dwSegment << m_dwState << m_dwRun << m_dwDirectory;
    ar << static_cast<DWORD>(m_Segments.GetSize());
    for (INT_PTR i = 0; i < m_Segments.GetSize(); ++i)
        m_Segments.GetNode(i)->Serialize(ar);
}

void CCatalogNode::Load(CArchive& ar, int depth)
{
    ar >> m_dwReserved >> m_csName >> m_csEntryName >> m_csSourcePath >> m_csArchiveFile
       >> m_dwDisk >> m_byReserved >> m_dwLastWriteTime >> m_dwSizeLow >> m_dwSizeHigh
       >> m_dwItemType >> m_csStoredName >> m_dwSegment >> m_dwState >> m_dwRun >> m_dwDirectory;
    DWORD children = 0;
    ar >> children;
    // The root has depth 0, so with a limit of 4 a node at depth 3 may exist but must have no
    // children.
    if (children != 0 && depth + 1 >= kMaxNodeDepth)
        AfxThrowArchiveException(CArchiveException::badIndex, NULL);
    // Children are appended as they are read: a count from a damaged file
    // never sizes an allocation.
    for (DWORD i = 0; i < children; ++i) {
        CCatalogNode* child = new CCatalogNode;
        // The child is not in the array yet, so a throw while it loads must free it here; children
        // it has already read go with it through its own array's destructor.
        try {
            child->Load(ar, depth + 1);
        } catch (...) {
            delete child;
            throw;
        }
        m_Segments.Add(child);
    }
}
