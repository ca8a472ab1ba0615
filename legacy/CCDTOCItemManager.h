// The table of contents of a CD backup: index.kix (the discs and their
// files) and indexq.kix (stored path -> global object index). Global indexes
// number the objects of all discs in disc order.
#pragma once
#include <afx.h>

#include <string>
#include <unordered_map>

#include "CCDObject.h"
#include "CCDTOCItem.h"
#include "CZipFileHeader.h"

namespace extractor {

class CCDTOCItemManager : public CObject
{
public:
    CCDTOCItemManager();
    ~CCDTOCItemManager() override;

    void Reset();
    void Serialize(CArchive& ar) override;

    // 1, with the last disc current; 0 when the file cannot be opened or is
    // damaged (nothing of it is kept then).
    int LoadIndex(CString folder);
    // 1 when indexq.kix was read whole; 0 when missing or damaged.
    int LoadPathIndex(CString folder);

    // Case-sensitive; 1 only when the path and its disc were both found.
    int FindPath(CString path, int& index, int& disc);
    BOOL GetObject(CCDObject& out, WORD index);
    BOOL GetFileInfo(CZipFileHeader& out, WORD index);
    int GetObjectSize(int index);
    int IsContinued(int index);
    CString GetVolumeFileName(CString archivePath, int disc);

    int GetDiscOfIndex(int index) const;
    INT_PTR GetDiscRecordCount() const { return m_Discs.GetSize(); }

    CObArray m_Discs;  // owns its CCDTOCItem records
    DWORD m_nDiscCount;
    DWORD m_nCurrentDisc;
    DWORD m_nReserved;

private:
    void DeleteDiscs();
    const CCDObject* ObjectAt(int index) const;

    std::unordered_map<std::string, int> m_PathIndex;
};

}  // namespace extractor
