// One file of a CD backup's table of contents.
#pragma once
#include <afx.h>

namespace extractor {

class CCDObject : public CObject
{
    DECLARE_SERIAL(CCDObject)
public:
    CCDObject();
    CCDObject(const CCDObject& other);
    CCDObject& operator=(const CCDObject& other);
    void Serialize(CArchive& ar) override;

    CString m_strSplitName;    // common name of the pieces of a split file
    CString m_strName;         // stored path
    CString m_strRestoreName;  // with a disc path: the name to restore under
    CString m_strDiscPath;     // the file on the disc when it differs
    DWORD m_nSize;
    DWORD m_tModified;         // 32-bit time_t
    DWORD m_nDisc;             // zero-based; low 16 bits used
};

}  // namespace extractor
