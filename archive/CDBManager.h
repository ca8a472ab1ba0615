// The catalogue of a backup job (index.kix): every object the job stored, over
// all its runs, with the archive file and disk that hold it. Stored in every
// archive and, when cataloguing is on, as a numbered copy in the job folder.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxtempl.h>

#include "CCatalogNode.h"
#include "CProjectData.h"

class CObjectInfo;
class CZipFileHeader;

class CDBManager : public CObject
{
public:
    enum { kNotFound = 20 };

    CDBManager();
    ~CDBManager() override;
    CDBManager(const CDBManager&) = delete;
    CDBManager& operator=(const CDBManager&) = delete;

    void Reset();
    void RemoveAll();

    void SetDiskNumber(int disk) { m_nDiskNumber = disk; }
    void SetSessionNumber(int number) { m_nSessionNumber = number; }
    void SetArchivePath(CString path) { m_csArchivePath = path; }
    void SetJobTime(time_t t) { m_dwJobTime = static_cast<DWORD>(t); }
    void BeginRun();
    void IncrementRunCount() { ++m_dwRunCount; }
    // Keeps a copy of the job as it is when the catalogue is written.
    CDBManager& operator=(const CProjectData& job);

    CCatalogNode* AddNode(CObjectInfo* pInfo, CString storedName, int segment);
    // A node filled like AddNode's that is not in the catalogue yet: a file
    // stored in pieces enters it only once every piece is stored.
    CCatalogNode* MakeNode(CObjectInfo* pInfo, CString storedName, int segment);
    // Takes pNode over; it replaces the catalogue's node of the same name.
    CCatalogNode* EnterNode(CCatalogNode* pNode);
    CCatalogNode* AddSegmentNode(CCatalogNode* pParent, CObjectInfo* pInfo, CString segmentName,
                                 int segment);
    // A file without a record of its own (the catalogue itself).
    CCatalogNode* AddFileNode(CString path, int type, CString name, CString storedName);
    BOOL SetNodeState(CObjectInfo* pInfo, int state);
    // Entries that this run neither stored nor confirmed and whose source is
    // gone; a file that is still there but failed keeps its entry.
    void PurgeStaleEntries(BOOL bDeleteFromArchive);
    BOOL RemoveDeletedNodes();

    BOOL SaveToArchive(int backupType, int run, CObArray* pControlNodes);
    BOOL SaveToTempFile(CString& path);
    // bPending: written beside its place, for CommitJobFolderCopy.
    BOOL SaveCopyToJobFolder(CString& path, int run, BOOL bPending = FALSE);
    // Puts the copy written by SaveToArchive in its place once the run's
    // archive is finished; drops it otherwise. FALSE, with an error line,
    // when it could not take its place (the previous copy stays).
    BOOL CommitJobFolderCopy(BOOL bFinished);
    BOOL Open(CString path, BOOL bBuildMap);
    BOOL CreateMap();

    CCatalogNode* FindNode(CString name);
    // 0 with the node's index and archive file, kNotFound otherwise.
    int FindNodeIndex(CString name, int& index, CString& archiveFile);
    CCatalogNode* GetNode(int index) const;
    int GetNodeCount() const { return static_cast<int>(m_Nodes.GetSize()); }
    BOOL HasNodes() const { return m_Nodes.GetSize() > 0; }
    BOOL HasPathMap() const { return m_mapPath.GetCount() > 0; }
    // FALSE without a node at index; else the header gets the node's size and
    // entry name, the entry the archive layer then reads.
    BOOL GetFileHeader(CZipFileHeader& header, int index) const;
    // Entries (and pieces) of the catalogue and of pNodes that lie in the
    // volume oldPath now lie in newPath.
    void RenameArchiveFile(CObArray* pNodes, CString oldPath, CString newPath);

    // The stored form of index.kix.
    void Serialize(CArchive& ar) override;

    int GetDiskNumber() const { return m_nDiskNumber; }
    DWORD GetRunCount() const { return m_dwRunCount; }
    int GetRunNumber() const { return m_nRunNumber; }
    int GetSessionNumber() const { return m_nSessionNumber; }
    int GetPreviousRunNumber() const { return m_nPrevRunNumber; }
    CString GetArchivePath() const { return m_csArchivePath; }
    CString GetCataloguePath() const { return m_csCataloguePath; }

    CProjectData m_JobData;
    CCatalogNodeArray m_Nodes;
    int m_nDiskNumber;
    CString m_csCataloguePath;  // the file last opened
    DWORD m_dwRunCount;          // completed runs
    int m_nRunNumber;
    DWORD m_dwReservedCounter;
    int m_nSessionNumber;        // the archive file being written
    DWORD m_dwJobTime;           // time_t
    int m_nPrevRunNumber;        // not stored
    CString m_csArchivePath;    // the archive file being written
    DWORD m_dwReserved;
    CMap<CString, LPCSTR, int, int> m_mapPath;  // node name -> index

private:
    void FillNode(CCatalogNode* pNode, CObjectInfo* pInfo, const CString& storedName, int segment);
    void Enter(const CString& name, int index);
    BOOL WriteFile(const CString& path);
};
