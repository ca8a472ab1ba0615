// Reader of Outlook Express folder files (*.dbx, version 5 and later): the
// file header, the index tree that lists the file's records, the indexed
// records (folders and messages) and the chained blocks of a message's text.
// The files come from anywhere (a backup, another machine), so nothing is
// trusted: every read stays inside the file and inside its record, sizes are
// checked against the bytes the file has before anything is allocated, and
// loops in the data end with an error. Every fault is a CDbx5Exception.
#pragma once
#include <afx.h>
#include <commctrl.h>

#include <vector>

class CItemsTreeWnd;
struct CTreeItemData;

class CDbx5Exception
{
public:
    explicit CDbx5Exception(const CString& message) : m_strMessage(message) {}
    virtual ~CDbx5Exception() {}
    CString m_strMessage;
};

class CDbx5Header
{
public:
    enum
    {
        kSize = 9404,
        kMessageCount = 0xC4,
        kFolderCount = 0xCC,
        kMessageRoot = 0xE4,
        kFolderRoot = 0xEC
    };
    CDbx5Header();
    virtual ~CDbx5Header() {}
    // A file shorter than the header reads its missing bytes as 0; an empty
    // one is an error.
    void Read(CFile& file);
    DWORD GetDword(int offset) const;

    BYTE m_data[kSize];
};

class CDbx5IndexTree
{
public:
    CDbx5IndexTree(CFile& file, DWORD root, DWORD count);
    virtual ~CDbx5IndexTree() {}
    DWORD GetEntry(int n) const;
    DWORD GetCount() const { return m_nCount; }

    enum { kMaxDepth = 16 };

private:
    void ReadNode(DWORD offset, DWORD parent, ULONGLONG first, ULONGLONG expected, int depth);

    CFile& m_file;
    ULONGLONG m_nFileLength;
    DWORD m_nRoot;
    DWORD m_nCount;
    std::vector<DWORD> m_values;
    std::vector<DWORD> m_nodesRead;
};

class CDbx5Record
{
public:
    enum { kFields = 32 };
    CDbx5Record(CFile& file, DWORD offset);
    virtual ~CDbx5Record() {}
    virtual const char* GetFieldName(int n) const;
    virtual int GetFieldKind(int n) const;

    // Data and length of field n (NULL and 0 when absent).
    const BYTE* GetFieldData(int n, int& length) const;
    // A direct field's three bytes, or the 32-bit word of an indirect field
    // at least four bytes long; 0 when absent or shorter.
    DWORD GetFieldInt(int n) const;
    BOOL HasField(int n) const;
    // TRUE when field n holds an integer (direct, or at least four bytes).
    BOOL HasIntField(int n) const;
    // A text field up to its NUL or, without one, to the field's end.
    CString GetFieldText(int n) const;
    // A file time from an indirect field at least 8 bytes long.
    BOOL GetFieldFileTime(int n, FILETIME& time) const;

    DWORD m_nOffset;
    DWORD m_nBodyLength;
    WORD m_wKept;
    BYTE m_nEntries;
    BYTE m_nKept;
    std::vector<BYTE> m_body;
    DWORD m_dwMask;

private:
    void CheckIndex(int n) const;

    const BYTE* m_pData[kFields];
    int m_nLength[kFields];
    BOOL m_bDirect[kFields];
};

// Folder records and message records answer the same field names and kinds.
class CDbx5FolderRecord : public CDbx5Record
{
public:
    CDbx5FolderRecord(CFile& file, DWORD offset) : CDbx5Record(file, offset) {}
    const char* GetFieldName(int n) const override;
    int GetFieldKind(int n) const override;
};

class CDbx5MessageRecord : public CDbx5Record
{
public:
    enum { kReceived = 0x02, kText = 0x04, kSubject = 0x08, kSender = 0x0D, kAccount = 0x1A };
    CDbx5MessageRecord(CFile& file, DWORD offset) : CDbx5Record(file, offset) {}
    const char* GetFieldName(int n) const override;
    int GetFieldKind(int n) const override;
};

class CDbx5MessageText
{
public:
    CDbx5MessageText(CFile& file, DWORD offset);
    virtual ~CDbx5MessageText() {}
    void RemoveCarriageReturns();
    void CountLines(int& headerLines, int& bodyLines) const;
    const char* GetText() const { return m_text.data(); }

    DWORD m_nOffset;
    int m_nLength;

private:
    std::vector<char> m_text;  // m_nLength bytes and a NUL
};

struct CDbx5FolderEntry
{
    CString m_strFileName;   // the record's "dbx file name"; m_bHasFile FALSE when none
    BOOL m_bHasFile = FALSE;
    int m_nIndex = -1;
    int m_nParent = -1;
    int m_nMessages = -1;
    CString m_strName;
    BOOL m_bHasName = FALSE;
    CString m_strFullPath;   // store folder + file name; "" without a (bare) file name
    __int64 m_nFileSize = 0;
};

class CDbx5FolderReader
{
public:
    CDbx5FolderReader();
    virtual ~CDbx5FolderReader();
    CDbx5FolderReader(const CDbx5FolderReader&) = delete;
    CDbx5FolderReader& operator=(const CDbx5FolderReader&) = delete;

    int SetPaths(CString foldersFile, CString storeFolder, CPtrArray* pTreeItems);
    // Reads every folder and, with a tree, fills it below hParent. FALSE when
    // the file cannot be opened or lists no folder. A damaged file is shown
    // through the prompt seam; the folders read before the fault stay.
    BOOL ReadFolders(CItemsTreeWnd* pTree, HTREEITEM hParent, int nStateImage);
    BOOL ReadFoldersFiltered(CItemsTreeWnd* pTree, HTREEITEM hParent, int nStateImage, const CStringArray& files);
    void Clear();

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    const CDbx5FolderEntry* GetEntry(int i) const { return m_entries[i]; }
    // The text of the last reader error ("" when the last read had none).
    const CString& GetLastError() const { return m_strLastError; }

    CString m_strFoldersFile;
    CString m_strStoreFolder;

private:
    BOOL Read(CItemsTreeWnd* pTree, HTREEITEM hParent, int nStateImage, const CStringArray* pFiles);
    void ReadFolderEntry(const CDbx5FolderRecord& record, CDbx5FolderEntry& entry);
    void FillTree(HTREEITEM hParent);
    void FillBranch(HTREEITEM hItem, int folderIndex, std::vector<bool>& inserted);
    HTREEITEM InsertEntry(HTREEITEM hParent, size_t i, std::vector<bool>& inserted);

    CItemsTreeWnd* m_pTree;
    int m_nStateImage;
    std::vector<CDbx5FolderEntry*> m_entries;  // owned
    CPtrArray* m_pTreeItems;                   // CTreeItemData*, freed by the caller
    CString m_strLastError;
};
