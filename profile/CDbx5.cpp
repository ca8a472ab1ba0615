/*
 * Reads dbx mail store files and shows the folders listed in one as a check-box tree.
 * CDbx5FolderReader::Read drives the work: the header gives the root and size of an index tree,
 * the index tree gives the file offset of each record, and each record becomes an entry that
 * FillTree places below its parent. Message texts are chains of blocks, addressed by file offset
 * as well. Offsets and lengths from the file are checked against its real length before data is
 * read through them. A violation throws CDbx5Exception, on which Read stops but keeps the entries
 * it has.
 */
#include "CDbx5.h"

#include <afxwin.h>
#include <afxcmn.h>

#include <algorithm>
#include <memory>
#include <string.h>

#include "CGlobals.h"
#include "CItemsTreeWnd.h"
#include "CTreeItemData.h"
#include "SafeNames.h"
#include "resource.h"

namespace {

const char kReadObject[] = "Error reading object from input stream !";
const char kTooManyToRead[] = "To many values to read !";
const char kReadNode[] = "Error reading node from input stream !";
const char kWrongMarker[] = "Wrong object marker !";
const char kWrongParent[] = "Wrong parent !";
const char kWrongEntries[] = "Wrong value for entries !";
const char kTooMany[] = "To many values !";
const char kWrongCount[] = "Wrong number of values found!";
const char kWrongIndex[] = "Wrong index !";
const char kReadStream[] = "Error reading from input stream !";
const char kIndexTooBig[] = "Index to big !";
const char kNoText[] = "No text found !";
// Faults the format's own texts do not name.
const char kTreeTooDeep[] = "Index tree too deep !";
const char kNodeTwice[] = "Index tree node used twice !";
const char kRecordTooLong[] = "Record beyond the end of the file !";
const char kIndexBeyondBody[] = "Index entries beyond the record !";
const char kFieldOutside[] = "Field data outside the record !";
const char kTextLoops[] = "Text chain loops !";
const char kTextTooLong[] = "Text beyond the end of the file !";

// 24 bytes of node header and 51 entries of 12 bytes: 24 + 612 = 636.
const int kNodeSize = 636;
const int kMaxNodeEntries = 51;
const int kRecordHeader = 12;
const int kBlockHeader = 16;

// Marked as not returning so that functions with a result, such as FileLength, may end in a call
// to it.
[[noreturn]] void Fail(const char* text)
{
    throw CDbx5Exception(text);
}

DWORD Dword(const BYTE* p)
{
    // Put together byte by byte, low byte first, so p needs no alignment. The top byte is cast
    // before the shift, because 0x80 and above would not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Turns the library's exception into CDbx5Exception, the only type Read catches.
ULONGLONG FileLength(CFile& file)
{
    try {
        return file.GetLength();
    } catch (CException* e) {
        e->Delete();
        Fail(kReadStream);
    }
}

// Reads up to n bytes at the offset; the number read (0 on any failure).
UINT ReadAt(CFile& file, ULONGLONG offset, void* buffer, UINT n)
{
    try {
        file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
        UINT total = 0;
        // Read may deliver less than asked for, so it is repeated until n bytes are there or the
        // file ends. A short total is no error here; callers needing all n bytes compare the
        // result.
        while (total < n) {
            const UINT got = file.Read(static_cast<BYTE*>(buffer) + total, n - total);
            if (got == 0)
                break;
            total += got;
        }
        return total;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

// These texts are also keys: ReadFolderEntry compares them with its own literals, so changing one
// only here makes it miss that field without any error.
const char* const kFieldNames[CDbx5Record::kFields] = {
    "folder index", "index of the parent folder", "folder name (newsgroup name)", "dbx file name", "id 04",
    "registry key of the account", "flags", "messages in the folder", "unread messages in the folder",
    "index for subfolders of 'local folders'", "local folder value", "id 0b", "id 0c",
    "max message index on server", "min message index on server", "id 0f", "max message index local",
    "min message index local", "messages to download", "id 13", "id 14", "id 15", "id 16", "id 17", "id 18",
    "id 19", "id 1a", "id 1b", "watched messages", "id 1d", "id 1e", "id 1f"};
const int kFieldKinds[CDbx5Record::kFields] = {1, 1, 4, 4, 1, 4, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1,
                                               1, 1, 1, 8, 0, 8, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};

const char* TableName(int n)
{
    if (n < 0 || n >= CDbx5Record::kFields)
        Fail(kWrongIndex);
    return kFieldNames[n];
}

int TableKind(int n)
{
    if (n < 0 || n >= CDbx5Record::kFields)
        Fail(kWrongIndex);
    return kFieldKinds[n];
}

}  // namespace

// ---- header ----

CDbx5Header::CDbx5Header()
{
    memset(m_data, 0, sizeof(m_data));
}

void CDbx5Header::Read(CFile& file)
{
    memset(m_data, 0, sizeof(m_data));
    // Only a read without a single byte fails. In a shorter file the missing part stays zero, and
    // Read takes a zero count or root as a store without folders.
    if (ReadAt(file, 0, m_data, kSize) == 0)
        Fail(kReadObject);
}

DWORD CDbx5Header::GetDword(int offset) const
{
    if (offset < 0 || offset + 4 > kSize)
        return 0;
    return Dword(m_data + offset);
}

// ---- index tree ----

CDbx5IndexTree::CDbx5IndexTree(CFile& file, DWORD root, DWORD count)
    : m_file(file), m_nFileLength(FileLength(file)), m_nRoot(root), m_nCount(count)
{
    // Each value is a 12-byte node entry somewhere in the file.
    if (static_cast<ULONGLONG>(count) * 12 > m_nFileLength)
        Fail(kTooManyToRead);
    // The check above limits this allocation: a file of 1200 bytes allows at most 100 values. The
    // root is read as a node with parent 0 that must deliver exactly count values.
    m_values.assign(count, 0);
    ReadNode(root, 0, 0, count, 0);
}

DWORD CDbx5IndexTree::GetEntry(int n) const
{
    if (n < 0 || static_cast<DWORD>(n) >= m_nCount)
        Fail(kWrongIndex);
    return m_values[n];
}

// Writes the values of the subtree at offset into m_values from position first on, in order: the
// left child, then each entry's value followed by that entry's child. With first = 0 and a left
// child of 3 values, that child fills 0 to 2, the first entry's value goes to 3, its child of 2
// values fills 4 and 5, and the next value goes to 6.
void CDbx5IndexTree::ReadNode(DWORD offset, DWORD parent, ULONGLONG first, ULONGLONG expected, int depth)
{
    // The positions are 64-bit, so adding a count from the file cannot wrap around and slip past
    // this test.
    if (m_nCount < first + expected)
        Fail(kTooManyToRead);
    // Each level keeps a whole node on the stack, so the depth has a limit of its own.
    if (depth >= kMaxDepth)
        Fail(kTreeTooDeep);
    // A node met twice (two entries sharing a child) would be walked again
    // and again.
    if (std::find(m_nodesRead.begin(), m_nodesRead.end(), offset) != m_nodesRead.end())
        Fail(kNodeTwice);
    m_nodesRead.push_back(offset);
    BYTE node[kNodeSize];
    if (offset == 0 || static_cast<ULONGLONG>(offset) + kNodeSize > m_nFileLength ||
        ReadAt(m_file, offset, node, kNodeSize) != kNodeSize)
        Fail(kReadNode);
    // A node starts with its own file offset and names its parent's at 0x0C. An offset leading to
    // other data is noticed here, before any of its counts are used.
    if (Dword(node) != offset)
        Fail(kWrongMarker);
    if (Dword(node + 0x0C) != parent)
        Fail(kWrongParent);
    const int entries = node[0x11];
    // The byte could say up to 255, but entries beyond the 51st would lie outside the buffer.
    if (entries > kMaxNodeEntries)
        Fail(kWrongEntries);
    ULONGLONG n = 0;
    const DWORD left = Dword(node + 0x08);
    if (left != 0) {
        const DWORD leftCount = Dword(node + 0x14);
        ReadNode(left, offset, first, leftCount, depth + 1);
        n = leftCount;
    }
    for (int i = 0; i < entries; ++i) {
        const BYTE* entry = node + 0x18 + i * 12;
        const DWORD value = Dword(entry);
        const DWORD child = Dword(entry + 4);
        const DWORD childCount = Dword(entry + 8);
        // A zero value takes no place in m_values, but the entry's child is still followed.
        if (value != 0) {
            // Children test their range on entry; a single value needs its own test before it is
            // written.
            if (m_nCount < first + n + 1)
                Fail(kTooMany);
            m_values[static_cast<size_t>(first + n)] = value;
            n++;
        }
        if (child != 0) {
            ReadNode(child, offset, first + n, childCount, depth + 1);
            n += childCount;
        }
    }
    // The number announced by the parent must be met exactly, or the positions of everything after
    // this subtree would be wrong.
    if (n != expected)
        Fail(kWrongCount);
}

// ---- records ----

CDbx5Record::CDbx5Record(CFile& file, DWORD offset)
    : m_nOffset(offset), m_nBodyLength(0), m_wKept(0), m_nEntries(0), m_nKept(0), m_dwMask(0)
{
    memset(m_pData, 0, sizeof(m_pData));
    memset(m_nLength, 0, sizeof(m_nLength));
    memset(m_bDirect, 0, sizeof(m_bDirect));
    const ULONGLONG length = FileLength(file);
    BYTE head[kRecordHeader];
    if (static_cast<ULONGLONG>(offset) + kRecordHeader > length ||
        ReadAt(file, offset, head, kRecordHeader) != kRecordHeader)
        Fail(kReadStream);
    if (Dword(head) != offset)
        Fail(kWrongMarker);
    m_nBodyLength = Dword(head + 4);
    m_wKept = static_cast<WORD>(head[8] | (head[9] << 8));
    m_nEntries = head[10];
    m_nKept = head[11];
    // The subtraction cannot go below zero, because the header was already found to lie inside the
    // file.
    if (static_cast<ULONGLONG>(m_nBodyLength) > length - offset - kRecordHeader)
        Fail(kRecordTooLong);
    if (static_cast<DWORD>(m_nEntries) * 4 > m_nBodyLength)
        Fail(kIndexBeyondBody);
    // Sized once and not touched again, as m_pData will point into this buffer. The pointers from
    // GetFieldData therefore last no longer than the record.
    m_body.resize(m_nBodyLength);
    if (m_nBodyLength > 0 && ReadAt(file, static_cast<ULONGLONG>(offset) + kRecordHeader, m_body.data(),
                                    m_nBodyLength) != m_nBodyLength)
        Fail(kReadStream);

    const BYTE* body = m_body.data();
    const DWORD dataStart = static_cast<DWORD>(m_nEntries) * 4;
    const DWORD dataLength = m_nBodyLength - dataStart;
    int previous = -1;  // the last indirect field in entry order
    DWORD previousOffset = 0;
    for (int i = 0; i < m_nEntries; ++i) {
        const DWORD word = Dword(body + i * 4);
        // The low 7 bits of an entry are the field number, bit 7 marks a direct value, and the
        // upper 24 bits are that value or an offset into the data behind the index. 0x00000581 is
        // field 1 with the value 5; 0x00000C02 is field 2, with its data at offset 12.
        const int n = word & 0x7F;
        if (n >= kFields)
            Fail(kIndexTooBig);
        if (word & 0x80) {
            // Skips the byte with the field number; the three value bytes follow it.
            m_pData[n] = body + i * 4 + 1;
            m_nLength[n] = 3;
            m_bDirect[n] = TRUE;
        } else {
            const DWORD at = word >> 8;
            // Offsets may not decrease, because a length is the distance to the next offset. One
            // equal to dataLength is allowed and gives an empty field.
            if (at > dataLength || (previous >= 0 && at < previousOffset))
                Fail(kFieldOutside);
            if (previous >= 0)
                m_nLength[previous] = static_cast<int>(at - previousOffset);
            m_pData[n] = body + dataStart + at;
            // The length is not known until the next indirect field or the end of the data. With
            // 20 bytes of data and fields at 0 and 12, the lengths become 12 and 8.
            m_nLength[n] = 0;
            m_bDirect[n] = FALSE;
            previous = n;
            previousOffset = at;
        }
        m_dwMask |= 1u << n;
    }
    if (previous >= 0)
        m_nLength[previous] = static_cast<int>(dataLength - previousOffset);
}

// The plain record has no names or kinds; the folder and message records override both with the
// shared tables.
const char* CDbx5Record::GetFieldName(int) const
{
    return NULL;
}

int CDbx5Record::GetFieldKind(int) const
{
    return 0;
}

void CDbx5Record::CheckIndex(int n) const
{
    if (n < 0 || n >= kFields)
        Fail(kIndexTooBig);
}

BOOL CDbx5Record::HasField(int n) const
{
    CheckIndex(n);
    return m_pData[n] != NULL;
}

BOOL CDbx5Record::HasIntField(int n) const
{
    CheckIndex(n);
    // A direct field always holds a number; an indirect one needs four bytes to do so.
    return m_pData[n] != NULL && (m_bDirect[n] || m_nLength[n] >= 4);
}

const BYTE* CDbx5Record::GetFieldData(int n, int& length) const
{
    CheckIndex(n);
    length = m_nLength[n];
    return m_pData[n];
}

// An absent field and one too short both give 0, so a caller that must tell them from a stored 0
// asks HasIntField first.
DWORD CDbx5Record::GetFieldInt(int n) const
{
    CheckIndex(n);
    const BYTE* p = m_pData[n];
    if (p == NULL)
        return 0;
    // A direct value has 24 bits and ends at 16777215. An index of -1, which FillTree looks for,
    // can therefore come only from an indirect field.
    if (m_bDirect[n])
        return p[0] | (p[1] << 8) | (p[2] << 16);
    return m_nLength[n] >= 4 ? Dword(p) : 0;
}

CString CDbx5Record::GetFieldText(int n) const
{
    CheckIndex(n);
    const BYTE* p = m_pData[n];
    if (p == NULL)
        return CString();
    const int length = m_nLength[n];
    int end = 0;
    // The text may lack a closing null, so the end of the field stops the search as well.
    while (end < length && p[end] != 0)
        end++;
    return CString(reinterpret_cast<const char*>(p), end);
}

BOOL CDbx5Record::GetFieldFileTime(int n, FILETIME& time) const
{
    CheckIndex(n);
    const BYTE* p = m_pData[n];
    // A direct field has three bytes and can never hold a time. On FALSE the caller's time is left
    // as it was.
    if (p == NULL || m_bDirect[n] || m_nLength[n] < 8)
        return FALSE;
    time.dwLowDateTime = Dword(p);
    time.dwHighDateTime = Dword(p + 4);
    return TRUE;
}

const char* CDbx5FolderRecord::GetFieldName(int n) const
{
    return TableName(n);
}

int CDbx5FolderRecord::GetFieldKind(int n) const
{
    return TableKind(n);
}

const char* CDbx5MessageRecord::GetFieldName(int n) const
{
    return TableName(n);
}

int CDbx5MessageRecord::GetFieldKind(int n) const
{
    return TableKind(n);
}

// ---- message text ----

CDbx5MessageText::CDbx5MessageText(CFile& file, DWORD offset) : m_nOffset(offset), m_nLength(0)
{
    const ULONGLONG fileLength = FileLength(file);
    struct Block
    {
        DWORD offset;
        DWORD count;
    };
    // The chain is walked twice: first the headers alone are checked and the lengths added up,
    // then the texts are read into one buffer of the final size.
    std::vector<Block> blocks;
    ULONGLONG total = 0;
    for (DWORD at = offset; at != 0;) {
        // A block that points back to an earlier one would keep the walk going forever.
        for (const Block& b : blocks) {
            if (b.offset == at)
                Fail(kTextLoops);
        }
        BYTE head[kBlockHeader];
        if (static_cast<ULONGLONG>(at) + kBlockHeader > fileLength || ReadAt(file, at, head, kBlockHeader) != kBlockHeader)
            Fail(kReadStream);
        if (Dword(head) != at)
            Fail(kWrongMarker);
        // A block header holds its own offset at 0, the length of its text at 8 and the offset of
        // the next block at 12, where 0 ends the chain. A block at 0x100 has its text from 0x110
        // on.
        const DWORD count = Dword(head + 8);
        if (static_cast<ULONGLONG>(at) + kBlockHeader + count > fileLength)
            Fail(kTextTooLong);
        total += count;
        // Separate blocks cannot hold more text than the file has bytes, so this also limits the
        // allocation below.
        if (total > fileLength)
            Fail(kTextTooLong);
        blocks.push_back({at, count});
        at = Dword(head + 12);
    }
    // Also the outcome for offset 0, where the loop above never runs.
    if (total == 0)
        Fail(kNoText);
    m_text.resize(static_cast<size_t>(total) + 1, 0);
    size_t filled = 0;
    for (const Block& b : blocks) {
        if (b.count == 0)
            continue;
        if (ReadAt(file, static_cast<ULONGLONG>(b.offset) + kBlockHeader, m_text.data() + filled, b.count) != b.count)
            Fail(kReadStream);
        filled += b.count;
    }
    m_text[filled] = '\0';
    m_nLength = static_cast<int>(filled);
}

void CDbx5MessageText::RemoveCarriageReturns()
{
    // The closing null below needs at least one element.
    if (m_text.empty())
        return;
    size_t kept = 0;
    for (int i = 0; i < m_nLength; ++i) {
        // Packs the text in place. kept never overtakes i, so no character is overwritten before
        // it was read.
        if (m_text[i] != '\r')
            m_text[kept++] = m_text[i];
    }
    m_text[kept] = '\0';
    m_nLength = static_cast<int>(kept);
}

// Expects the text with its carriage returns, so it has to run before RemoveCarriageReturns: an
// empty line is known by a line feed two characters before the current one. "A: b\r\n\r\nHi\r\n"
// has line feeds at 5, 7 and 11; the one at 7 finds the one at 5 and starts the body, which gives
// 2 header and 2 body lines.
void CDbx5MessageText::CountLines(int& headerLines, int& bodyLines) const
{
    headerLines = bodyLines = 0;
    if (m_nLength == 0)
        return;
    headerLines = 1;
    bool inBody = false;
    for (int i = 0; i < m_nLength; ++i) {
        if (m_text[i] != '\n')
            continue;
        if (!inBody && i >= 2 && m_text[i - 2] == '\n')
            inBody = true;
        if (inBody)
            bodyLines++;
        else
            headerLines++;
    }
}

// ---- folder list ----

CDbx5FolderReader::CDbx5FolderReader() : m_pTree(NULL), m_nStateImage(0), m_pTreeItems(NULL)
{
}

CDbx5FolderReader::~CDbx5FolderReader()
{
    Clear();
}

// The reader owns its entries, while the item data made in InsertEntry points to them without
// owning them; nothing may use that data after this. Read does not call it and only appends, so
// entries of an earlier read remain until then.
void CDbx5FolderReader::Clear()
{
    for (CDbx5FolderEntry* p : m_entries)
        delete p;
    m_entries.clear();
}

int CDbx5FolderReader::SetPaths(CString foldersFile, CString storeFolder, CPtrArray* pTreeItems)
{
    m_strFoldersFile = foldersFile;
    // Full paths are made by simply joining folder and name, so the folder needs its closing
    // backslash.
    if (!storeFolder.IsEmpty() && storeFolder[storeFolder.GetLength() - 1] != '\\')
        storeFolder += '\\';
    m_strStoreFolder = storeFolder;
    m_pTreeItems = pTreeItems;
    return 1;
}

BOOL CDbx5FolderReader::ReadFolders(CItemsTreeWnd* pTree, HTREEITEM hParent, int nStateImage)
{
    return Read(pTree, hParent, nStateImage, NULL);
}

BOOL CDbx5FolderReader::ReadFoldersFiltered(CItemsTreeWnd* pTree, HTREEITEM hParent, int nStateImage,
                                            const CStringArray& files)
{
    return Read(pTree, hParent, nStateImage, &files);
}

// TRUE does not promise a complete list: after a format error the message is kept in
// m_strLastError and the entries read before it still go into the tree. FALSE means no path, a
// file that cannot be opened, or a header without folders.
BOOL CDbx5FolderReader::Read(CItemsTreeWnd* pTree, HTREEITEM hParent, int nStateImage, const CStringArray* pFiles)
{
    m_strLastError.Empty();
    if (m_strFoldersFile.IsEmpty())
        return FALSE;
    CFile file;
    if (!file.Open(m_strFoldersFile, CFile::modeRead | CFile::shareDenyNone))
        return FALSE;
    m_nStateImage = nStateImage;
    try {
        CDbx5Header header;
        header.Read(file);
        const DWORD count = header.GetDword(CDbx5Header::kFolderCount);
        const DWORD root = header.GetDword(CDbx5Header::kFolderRoot);
        if (count == 0 || root == 0) {
            file.Close();
            return FALSE;
        }
        CDbx5IndexTree tree(file, root, count);
        for (DWORD i = 0; i < tree.GetCount(); ++i) {
            CDbx5FolderRecord record(file, tree.GetEntry(static_cast<int>(i)));
            // Held by a smart pointer until it joins m_entries, so an entry is freed when the
            // filter skips it or reading it throws.
            std::unique_ptr<CDbx5FolderEntry> entry(new CDbx5FolderEntry);
            ReadFolderEntry(record, *entry);
            // The filter applies only to entries with a file name. A folder without one stays in,
            // since it may be the parent of wanted folders.
            if (pFiles != NULL && entry->m_bHasFile && !theGlobals.FindInArray(*pFiles, entry->m_strFileName, NULL))
                continue;
            m_entries.push_back(entry.release());
        }
    } catch (const CDbx5Exception& e) {
        m_strLastError = e.m_strMessage;
        AfxMessageBox(e.m_strMessage, MB_OK);
    }
    file.Close();
    if (pTree != NULL) {
        m_pTree = pTree;
        FillTree(hParent);
    }
    return TRUE;
}

void CDbx5FolderReader::ReadFolderEntry(const CDbx5FolderRecord& record, CDbx5FolderEntry& entry)
{
    for (int n = 0; n < CDbx5Record::kFields; ++n) {
        if (!record.HasField(n))
            continue;
        const CString name = record.GetFieldName(n);
        // An integer too short to hold one counts as absent.
        const bool isInt = name == "folder index" || name == "index of the parent folder" ||
                           name == "messages in the folder";
        if (isInt && !record.HasIntField(n))
            continue;
        if (name == "folder name (newsgroup name)") {
            entry.m_strName = record.GetFieldText(n);
            entry.m_bHasName = TRUE;
        } else if (name == "folder index") {
            entry.m_nIndex = static_cast<int>(record.GetFieldInt(n));
        } else if (name == "dbx file name") {
            entry.m_strFileName = record.GetFieldText(n);
            entry.m_bHasFile = TRUE;
        } else if (name == "index of the parent folder") {
            entry.m_nParent = static_cast<int>(record.GetFieldInt(n));
        } else if (name == "messages in the folder") {
            entry.m_nMessages = static_cast<int>(record.GetFieldInt(n));
        }
    }
    // Only a bare name stays in the store folder.
    if (entry.m_bHasFile && IsSafeRelativeName(entry.m_strFileName, FALSE)) {
        // For any other name the full path and size keep their initial values, although the name
        // itself has been stored.
        entry.m_strFullPath = m_strStoreFolder + entry.m_strFileName;
        entry.m_nFileSize = theGlobals.GetFileSize(entry.m_strFullPath);
        if (entry.m_nFileSize < 0)
            entry.m_nFileSize = 0;
    }
}

HTREEITEM CDbx5FolderReader::InsertEntry(HTREEITEM hParent, size_t i, std::vector<bool>& inserted)
{
    // Marked before its children are looked up, so an entry that names itself or a descendant as
    // parent is not inserted again.
    inserted[i] = true;
    CDbx5FolderEntry* pEntry = m_entries[i];
    HTREEITEM hItem = m_pTree->InsertItem(pEntry->m_strName, hParent, TVI_LAST);
    if (m_nStateImage)
        m_pTree->SetItemState(hItem, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK);
    if (m_pTreeItems != NULL) {
        // The item data refers to the entry and is collected in the caller's array, which must
        // still exist at this point. Without an array the tree items get no data.
        CTreeItemData* pData = new CTreeItemData{reinterpret_cast<DWORD_PTR>(pEntry), 18};
        m_pTreeItems->Add(pData);
        m_pTree->SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pData));
    }
    m_pTree->SetCheckStringState(hItem, pEntry->m_strFullPath);
    return hItem;
}

void CDbx5FolderReader::FillTree(HTREEITEM hParent)
{
    CString rootText;
    rootText.LoadString(IDS_OE_ROOT);
    HTREEITEM hRoot = m_pTree->InsertItem(rootText, hParent, TVI_LAST);
    m_pTree->SetItemState(hRoot, INDEXTOSTATEIMAGEMASK(CItemsTreeWnd::CHECK_UNCHECKED), TVIS_STATEIMAGEMASK);
    m_pTree->SetCheckStringState(hRoot, rootText);
    // Each entry goes in once: parent cycles and repeated folder indexes end.
    std::vector<bool> inserted(m_entries.size(), false);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Only entries with parent -1 start a branch. Given index/parent pairs 0/-1, 4/0 and 7/9,
        // the first goes below the root, the second below the first, and the third does not
        // appear, because no entry has index 9.
        if (m_entries[i]->m_nParent != -1 || inserted[i])
            continue;
        HTREEITEM hItem = InsertEntry(hRoot, i, inserted);
        FillBranch(hItem, m_entries[i]->m_nIndex, inserted);
    }
    m_pTree->Expand(hRoot, TVE_EXPAND);
    // Comes after the branches are filled: the root was inserted unchecked, so the toggle changes
    // it, and the following call then has children to work on.
    m_pTree->CheckItem(hRoot, CItemsTreeWnd::CT_TOGGLE);
    m_pTree->CheckItemChildern(hRoot);
}

// Searches the whole list at every level, so a child may stand before its parent in the file. If
// two entries share an index, the children go to the one reached first. Each call deeper has
// marked one more entry, which ends the recursion.
void CDbx5FolderReader::FillBranch(HTREEITEM hItem, int folderIndex, std::vector<bool>& inserted)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (inserted[i] || m_entries[i]->m_nParent != folderIndex)
            continue;
        HTREEITEM hChild = InsertEntry(hItem, i, inserted);
        FillBranch(hChild, m_entries[i]->m_nIndex, inserted);
    }
}
